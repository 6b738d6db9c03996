// Logs that are large or not logs at all: each run ends with its proper
// outcome, in memory that grows with the longest line, not with the log.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <random>
#include <thread>

#include "tests/support/ConverterRun.h"
#include "tests/support/FifoWriter.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

using testing::FileNames;
using testing::ReadBytes;
using testing::RunConverter;
using testing::TempDir;

#if defined(__SANITIZE_ADDRESS__)
// Two routes to the same macro: GCC defines __SANITIZE_ADDRESS__, Clang answers through
// __has_feature. The second test is nested because a preprocessor without __has_feature could not
// parse the call.
#define PELAVORO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELAVORO_SANITIZED 1
#endif
#endif

// The program itself, with room to spare. Under AddressSanitizer freed memory
// is held back on purpose, so peak memory says nothing there.
#ifdef PELAVORO_SANITIZED
constexpr long kBaseKilobytes = 1024 * 1024;
#else
constexpr long kBaseKilobytes = 32 * 1024;
#endif

// What the converter may take whatever the log: its lines are copied in
// pieces.
#ifdef PELAVORO_SANITIZED
constexpr long kFlatKilobytes = kBaseKilobytes;
#else
// 16 MB, far below the 100 MB and 300 MB lines used here, so a converter that held such a line
// whole would exceed it.
constexpr long kFlatKilobytes = 16 * 1024;
#endif

// The first five characters are the message number. Tests build a second header as "00002" +
// kHeader.substr(5), which keeps the columns of the ID, name and subject in place.
const std::string kHeader = "00001/00001 ID00000001Author One       Subject one";
const std::string kDate = "(  8)  97/03/14 12:34";

// Writes `count` copies of `piece` to `path`.
void WriteRepeated(const std::filesystem::path& path, std::string_view head, std::string_view piece,
                   std::size_t count) {
  // Opening truncates, so a second call replaces the earlier log. The stream closes on return,
  // which puts the whole log in place before a converter starts.
  std::ofstream out(path, std::ios::binary);
  out << head;
  for (std::size_t i = 0; i < count; ++i) out.write(piece.data(), static_cast<long>(piece.size()));
}

class ScaleTest : public ::testing::Test {
 protected:
  // Must stay first: log_ and out_ are built from it, and members are initialised in the order
  // they are declared.
  TempDir dir_;
  std::filesystem::path log_ = dir_ / "forum.log";
  std::filesystem::path out_ = dir_ / "out";
  testing::ConverterRun Convert() { return RunConverter(dir_, {log_.string(), out_.string()}); }
};

// A header-shaped line far longer than any header: text, read in pieces.
TEST_F(ScaleTest, HeaderShapedLineOf100MegabytesIsText) {
  // 100 pieces of 1 MB with no line end after them. Nothing precedes the line, so the log holds no
  // message and the status is 1.
  WriteRepeated(log_, kHeader, std::string(1 << 20, 'x'), 100);
  auto run = Convert();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ログファイルではないようです.\n");
  EXPECT_LT(run.peakKilobytes, kFlatKilobytes);

  // After a message, followed by a date line: the message's text.
  const std::string head = kHeader + "\r\n" + kDate + "\r\n\r\n" + "00002" + kHeader.substr(5);
  WriteRepeated(log_, head, std::string(1 << 20, 'x'), 100);
  { std::ofstream(log_, std::ios::binary | std::ios::app) << "\r\n" << kDate << "\r\nend\r\n"; }
  run = Convert();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.peakKilobytes, kFlatKilobytes);
  // One file shows that the long line did not start message 00002, although a date line follows
  // it.
  EXPECT_EQ(FileNames(out_), std::vector<std::string>{"00001.eml"});
  EXPECT_GT(std::filesystem::file_size(out_ / "00001.eml"), 100u << 20);
}

TEST_F(ScaleTest, TextLineOf300MegabytesIsCopiedInPieces) {
  const std::string head = kHeader + "\r\n" + kDate + "\r\n\r\n";
  WriteRepeated(log_, head, std::string(1 << 20, 'x'), 300);
  { std::ofstream(log_, std::ios::binary | std::ios::app) << "\r\nend\r\n"; }
  for (const char* encoding : {"shift_jis", "utf-8"}) {
    // Clears the first encoding's output, so the size and tail below come from this run.
    std::filesystem::remove_all(out_);
    const auto run = RunConverter(dir_, {"--encoding", encoding, log_.string(), out_.string()});
    EXPECT_EQ(run.status, 0) << encoding << run.err;
    EXPECT_LT(run.peakKilobytes, kFlatKilobytes) << encoding;
    const auto size = std::filesystem::file_size(out_ / "00001.eml");
    EXPECT_GT(size, 300u << 20) << encoding;
    std::ifstream in(out_ / "00001.eml", std::ios::binary);
    // The expected tail is exactly 8 bytes: the last x, CR LF, "end", CR LF. Seeking to it spares
    // the test from loading 300 MB.
    in.seekg(-8, std::ios::end);
    std::string tail(8, '\0');
    in.read(tail.data(), 8);
    EXPECT_EQ(tail, "x\r\nend\r\n") << encoding;
  }
}

TEST_F(ScaleTest, EndlessLogRunsFlatUntilStopped) {
  // /dev/zero gives NUL bytes without end and never a line end, so the converter stays inside its
  // first line. SIGTERM is 15, hence the status 128 + 15 = 143.
  const auto started = testing::StartConverter(dir_, {"/dev/zero", out_.string()});
  ::sleep(2);
  ::kill(started.pid, SIGTERM);
  const auto run = testing::WaitForConverter(started);
  EXPECT_EQ(run.status, 143) << run.err;
  EXPECT_LT(run.peakKilobytes, kFlatKilobytes);
  EXPECT_TRUE(FileNames(out_).empty());
}

TEST_F(ScaleTest, InterruptedRunRemovesTheMessageItWasWriting) {
  // A log fed through a FIFO that never ends, inside the second message;
  // the feeding ends when the converter does.
  testing::FifoWriter fifo(log_);
  const auto started = testing::StartConverter(dir_, {log_.string(), out_.string()});
  // Feeding needs its own thread, since the loop below goes on until the converter is gone while
  // this one must send the signal.
  std::thread feeder([&fifo] {
    if (!fifo.Write(kHeader + "\r\n" + kDate + "\r\n\r\nwhole\r\n" + "00002" + kHeader.substr(5) +
                    "\r\n" + kDate + "\r\n\r\n")) {
      return;
    }
    const std::string endless(1 << 16, 'y');
    // Write returns false once the converter no longer reads, which ends the loop. With no line
    // end in the bytes, the second message is still incomplete when the signal comes.
    while (fifo.Write(endless)) {
    }
  });
  ::sleep(1);
  ::kill(started.pid, SIGINT);
  const auto run = testing::WaitForConverter(started);
  // Join only after the converter has ended, or this would wait for a loop that is still being
  // read. It must also come before fifo goes out of scope, because the thread holds a reference to
  // it.
  feeder.join();
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_EQ(run.err, "変換を中止しました.\n1個のメッセージは書き出し済みです.\n");
  EXPECT_EQ(FileNames(out_), std::vector<std::string>{"00001.eml"});
}

TEST_F(ScaleTest, RandomBytes) {
  // The fixed seed gives the same 8 MB on each run, so a failure can be repeated.
  std::mt19937_64 random(20261214);
  std::string bytes(8 << 20, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  testing::WriteBytes(log_, bytes);
  const auto run = Convert();
  // Which outcome the bytes lead to is left open: written, not a log or a bad date. Status 3, an
  // I/O failure, is not accepted.
  EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 2) << run.status << run.err;
  EXPECT_LT(run.peakKilobytes, kBaseKilobytes);
}

TEST_F(ScaleTest, OnlyHeaderLines) {
  // Each line is 52 bytes with its CR LF, about 52 MB in all and above the 32 MB limit, so storing
  // the pending headers would show. No date line follows a header, so no message begins.
  WriteRepeated(log_, "", kHeader + "\r\n", 1'000'000);
  const auto run = Convert();
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(FileNames(out_).empty());
  EXPECT_LT(run.peakKilobytes, kBaseKilobytes);
}

TEST_F(ScaleTest, HeaderFollowedByAMillionDateLines) {
  // One more than a million, because the first date line completes the header and the other
  // 1,000,000 are text.
  WriteRepeated(log_, kHeader + "\r\n", kDate + "\r\n", 1'000'001);
  const auto run = Convert();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("1個のファイル"));
  ASSERT_EQ(FileNames(out_), std::vector<std::string>{"00001.eml"});
  const std::string message = ReadBytes(out_ / "00001.eml");
  const std::string block =
      "From: Author One <ID00000001@niftyserve.or.jp>\r\nSubject: Subject one\r\n"
      "Date: 14 Mar 1997 12:34:00 +0900\r\nMessage-Id: <00001>\r\n"
      "Content-Type: text/plain; charset=\"Shift_JIS\"\r\nContent-Transfer-Encoding: 8bit\r\n";
  // The 2 is the CR LF of the blank line between headers and text. Each text line is 21 characters
  // plus CR LF, so the text is 23,000,000 bytes and a single lost line would show.
  EXPECT_EQ(message.size(), block.size() + 2 + 1'000'000 * (kDate.size() + 2));
  EXPECT_TRUE(message.starts_with(block + "\r\n" + kDate + "\r\n"));
  EXPECT_LT(run.peakKilobytes, kBaseKilobytes);
}

TEST_F(ScaleTest, NulBytesInEveryField) {
  // Built by length, since a "\0" literal added to a string would count as empty.
  const std::string nul(1, '\0');
  // The NULs take up columns like other characters: the ID field is 10 wide and the name 17. The
  // ID field thus reads NUL, "ID", NUL and six blanks, and is trimmed to NUL and "ID".
  const std::string header = "00001/00001 " + nul + "ID" + nul + "      " + nul + "Na" + nul +
                             "me           " + nul + "Sub" + nul + "ject" + nul;
  // The five digits after the two NULs become the References header, which a plain kDate does not
  // produce.
  const std::string date = "(" + nul + " 8)  97/03/14 12:34" + nul + nul + "00000";
  // The last text line is a lone NUL. It must come out unchanged, as trimming applies to header
  // fields and not to text.
  testing::WriteBytes(log_, testing::CrLfLines({header, date, "a" + nul + "b", nul}));
  const auto run = Convert();
  EXPECT_EQ(run.status, 0);
  // Trailing NULs are trimmed like blanks; inner ones stay.
  EXPECT_EQ(ReadBytes(out_ / "00001.eml"),
            "From: " + nul + "Na" + nul + "me <" + nul + "ID@niftyserve.or.jp>\r\n" +
                "Subject: " + nul + "Sub" + nul + "ject\r\n" +
                "Date: 14 Mar 1997 12:34:00 +0900\r\nMessage-Id: <00001>\r\n" +
                "References: <00000>\r\n" + "Content-Type: text/plain; charset=\"Shift_JIS\"\r\n" +
                "Content-Transfer-Encoding: 8bit\r\n\r\na" + nul + "b\r\n" + nul + "\r\n");
}

}  // namespace
}  // namespace pelavoro
