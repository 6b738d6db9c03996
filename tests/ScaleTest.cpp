// Logs that are large or not logs at all: each run ends with its proper
// outcome, in memory that grows with the longest line, not with the log.

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "tests/support/ConverterRun.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

using testing::FileNames;
using testing::ReadBytes;
using testing::RunConverter;
using testing::TempDir;

#if defined(__SANITIZE_ADDRESS__)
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

const std::string kHeader = "00001/00001 ID00000001Author One       Subject one";
const std::string kDate = "(  8)  97/03/14 12:34";

// Writes `count` copies of `piece` to `path`.
void WriteRepeated(const std::filesystem::path& path, std::string_view head, std::string_view piece,
                   std::size_t count) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  for (std::size_t i = 0; i < count; ++i) out.write(piece.data(), static_cast<long>(piece.size()));
}

class ScaleTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::filesystem::path log_ = dir_ / "forum.log";
  std::filesystem::path out_ = dir_ / "out";
  testing::ConverterRun Convert() { return RunConverter(dir_, {log_.string(), out_.string()}); }
};

TEST_F(ScaleTest, OneLineOf100Megabytes) {
  WriteRepeated(log_, kHeader, std::string(1 << 20, 'x'), 100);
  const auto run = Convert();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ログファイルではないようです.\n");
  EXPECT_LT(run.peakKilobytes, 3 * 100 * 1024 + kBaseKilobytes);
}

TEST_F(ScaleTest, RandomBytes) {
  std::mt19937_64 random(20261214);
  std::string bytes(8 << 20, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  testing::WriteBytes(log_, bytes);
  const auto run = Convert();
  EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 2) << run.status << run.err;
  EXPECT_LT(run.peakKilobytes, kBaseKilobytes);
}

TEST_F(ScaleTest, OnlyHeaderLines) {
  WriteRepeated(log_, "", kHeader + "\r\n", 1'000'000);
  const auto run = Convert();
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(FileNames(out_).empty());
  EXPECT_LT(run.peakKilobytes, kBaseKilobytes);
}

TEST_F(ScaleTest, HeaderFollowedByAMillionDateLines) {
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
  EXPECT_EQ(message.size(), block.size() + 2 + 1'000'000 * (kDate.size() + 2));
  EXPECT_TRUE(message.starts_with(block + "\r\n" + kDate + "\r\n"));
  EXPECT_LT(run.peakKilobytes, kBaseKilobytes);
}

TEST_F(ScaleTest, NulBytesInEveryField) {
  const std::string nul(1, '\0');
  const std::string header = "00001/00001 " + nul + "ID" + nul + "      " + nul + "Na" + nul +
                             "me           " + nul + "Sub" + nul + "ject" + nul;
  const std::string date = "(" + nul + " 8)  97/03/14 12:34" + nul + nul + "00000";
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
