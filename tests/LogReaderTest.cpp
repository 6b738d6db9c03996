#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <vector>

#include "file/FileFailure.h"
#include "file/FileHandle.h"
#include "log/LogReader.h"
#include "tests/support/ShortReadSource.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

// Every line up to the end of the input, read with a buffer of `bufferSize`
// so that line ends fall across refills, from whole or short reads. Each line
// is kept only after the look-ahead of AtEnd, as a conversion uses it.
std::vector<std::string> ReadAll(std::string_view bytes, std::size_t bufferSize,
                                 bool trickle = false) {
  MemoryByteSource whole(bytes);
  testing::ShortReadSource trickling(bytes, 3);
  LogReader reader(trickle ? static_cast<ByteSource&>(trickling) : whole, bufferSize);
  std::vector<std::string> lines;
  bool atEnd = reader.AtEnd();
  while (!atEnd) {
    const std::string_view line = reader.ReadLine();
    atEnd = reader.AtEnd();
    lines.emplace_back(line);
  }
  return lines;
}

TEST(LogReader, SplitsLinesAtCarriageReturn) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines expected;
  };
  const Case cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},  // last line without CR
      {"A\rB\r", {"A", "B"}},
      {"A\r\r\nB", {"A", "", "B"}},  // CR CR LF: a line, then an empty line
      {"A\nB\r\n", {"A\nB"}},        // a lone LF stays in the line
      {"A\r\n\nB", {"A", "\nB"}},    // only one LF belongs to the CR
      // with short reads of 1, 2, 3 bytes the LF after AB arrives alone
      {"x\r\nAB\r\nCD\r\n", {"x", "AB", "CD"}},
      {"\r\n\r\n", {"", ""}},
      {"A\r\n\x1a"
       "B\r\n",
       {"A"}},  // byte 26 ends the input for good
      {"A\x1a"
       "B",
       {"A"}},
      {"\x1a", {}},
      {std::string("N\0L\r\n", 5), {std::string("N\0L", 3)}},
  };
  for (const auto& c : cases) {
    for (std::size_t bufferSize : {1, 2, 3, 5, 4096}) {
      for (bool trickle : {false, true}) {
        EXPECT_EQ(ReadAll(c.bytes, bufferSize, trickle), c.expected)
            << "input " << ::testing::PrintToString(c.bytes) << ", buffer " << bufferSize
            << (trickle ? ", short reads" : "");
      }
    }
  }
}

TEST(LogReader, AtEndConsumesNothingAndReadingAtEndGivesEmptyLines) {
  MemoryByteSource source(
      "A\r\nB\r\n\x1a"
      "C");
  LogReader reader(source, 2);
  std::string line = "stale";
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_FALSE(reader.AtEnd());
  line = reader.ReadLine();
  EXPECT_EQ(line, "A");
  line = reader.ReadLine();
  EXPECT_EQ(line, "B");
  EXPECT_TRUE(reader.AtEnd());
  line = reader.ReadLine();
  EXPECT_EQ(line, "");
  line = reader.ReadLine();
  EXPECT_EQ(line, "");
  EXPECT_TRUE(reader.AtEnd());
}

TEST(LogReader, LineLongerThanBufferIsWhole) {
  const std::string longLine(1'000'000, 'x');
  EXPECT_EQ(ReadAll(longLine + "\r\nz", 4096), (std::vector<std::string>{longLine, "z"}));
}

TEST(LogReader, CutLinesComeBackWholeFromTheirPieces) {
  const std::string longLine(10'000, 'x');
  const std::string inputs[] = {
      longLine + "\r\nz\r\n" + longLine,
      "ab\r\r\n" + longLine + "\rA\nB\r\n" + longLine + "\x1a" + "after",
      longLine + "\r\n\x1a",
  };
  for (const auto& input : inputs) {
    for (std::size_t limit : {1, 7, 4096, 20'000}) {
      for (std::size_t bufferSize : {16, 4096}) {
        MemoryByteSource source(input);
        LogReader reader(source, bufferSize);
        std::vector<std::string> lines;
        while (!reader.AtEnd()) {
          bool cut = false;
          std::string line(reader.ReadLine(limit, cut));
          // Never more held than the limit and one buffer.
          EXPECT_TRUE(cut ? line.size() >= limit : line.size() < limit + bufferSize)
              << limit << " " << bufferSize;
          for (bool last = !cut; !last;) line += reader.ReadMore(last);
          lines.push_back(line);
        }
        EXPECT_EQ(lines, ReadAll(input, 4096)) << limit << " " << bufferSize;
      }
    }
  }
}

TEST(LogReader, FileSourceFailsAsIoFailureError) {
  testing::TempDir dir;
  EXPECT_THROW(FileByteSource(dir / "missing.log"), IoFailureError);
#ifdef _WIN32
  EXPECT_THROW(FileByteSource(dir.path()), IoFailureError);  // a folder does not open there
#else
  FileByteSource folder(dir.path());  // a folder opens but cannot be read
  LogReader reader(folder);
  EXPECT_THROW(reader.AtEnd(), IoFailureError);
#endif
}

// What a log the person names is, told before any run: a FIFO is taken as
// readable without being opened (nothing is read from its writer).
TEST(LogAccess, AFolderIsNoLogAndAFileThatDoesNotOpenSaysWhy) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "forum.log", "text\r\n");
  struct Row {
    std::filesystem::path path;
    LogAccess access;
    int error;
  };
  std::vector<Row> rows = {
      {dir / "forum.log", LogAccess::Readable, 0},
      {dir / "missing.log", LogAccess::NotOpened, testing::kNoSuchFile},
      {dir.path(), LogAccess::Folder, 0},
  };
#ifndef _WIN32
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  rows.push_back({dir / "pipe", LogAccess::Readable, 0});
#endif
  for (const Row& row : rows) {
    int error = -1;
    EXPECT_EQ(CheckLogAccess(row.path, error), row.access) << row.path;
    EXPECT_EQ(error, row.error) << row.path;
  }
}

}  // namespace
}  // namespace pelavoro
