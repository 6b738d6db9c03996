// Over many generated logs: every text line that follows a message's date
// line is found, in order, in exactly one message file, and nothing else is
// in the message bodies.

#include <gtest/gtest.h>

#include <map>

#include "bench/LogGenerator.h"
#include "conversion/ConvertLogFile.h"
#include "tests/support/TestSupport.h"
#include "text/Cp932Decoder.h"

namespace pelavoro {
namespace {

// The message text of a message file: what follows its header block.
std::string Body(const std::string& message) {
  constexpr std::string_view kLastHeader = "Content-Transfer-Encoding: 8bit\r\n";
  const std::size_t end = message.find(kLastHeader);
  return end == std::string::npos ? "(no header block)" : message.substr(end + kLastHeader.size());
}

TEST(GeneratedLog, EveryTextLineLandsInItsMessageOnce) {
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    bench::LogShape shape;
    shape.seed = seed;
    shape.sizeBytes = 64 * 1024 + seed * 4096;
    shape.uniqueNumbers = seed % 2 == 0;
    shape.oneMessage = seed % 8 == 0;
    std::string log;
    std::vector<bench::ExpectedMessage> expected;
    bench::GenerateLog(
        shape, [&log](std::string_view piece) { log += piece; }, &expected);

    testing::TempDir dir;
    testing::WriteBytes(dir / "forum.log", log);
    ASSERT_TRUE(std::holds_alternative<MessagesWritten>(
        ConvertLogFile({dir / "forum.log", {dir / "out", ""}})))
        << "seed " << seed;

    // A number that comes again goes to NNNNN-2.eml, NNNNN-3.eml, ...
    std::map<std::string, int> uses;
    std::size_t files = 0;
    for (const auto& message : expected) {
      const int use = ++uses[message.number];
      const std::string name =
          message.number + (use > 1 ? "-" + std::to_string(use) : std::string()) + ".eml";
      std::string body;
      for (const auto& line : message.lines) body += line + "\r\n";
      ASSERT_EQ(Body(testing::ReadBytes(dir / "out" / name)), body)
          << "seed " << seed << ", " << name;
      ++files;
    }
    EXPECT_EQ(testing::FileNames(dir / "out").size(), files) << "seed " << seed;
  }
}

TEST(GeneratedLog, Utf8FormWithLineFeedsConvertsLikeTheOriginal) {
  for (std::uint64_t seed = 31; seed <= 36; ++seed) {
    bench::LogShape shape;
    shape.seed = seed;
    // Some larger than the reader's buffer, so that characters fall across
    // its refills.
    shape.sizeBytes = seed % 2 == 0 ? 96 * 1024 : 900 * 1024;
    std::string log;
    bench::GenerateLog(
        shape, [&log](std::string_view piece) { log += piece; }, nullptr);
    std::string utf8;
    AppendCp932AsUtf8(utf8, log);
    std::erase(utf8, '\r');

    testing::TempDir dir;
    testing::WriteBytes(dir / "forum.log", log);
    testing::WriteBytes(dir / "forum-utf8.log", utf8);
    ASSERT_TRUE(std::holds_alternative<MessagesWritten>(
        ConvertLogFile({dir / "forum.log", {dir / "original", ""}})));
    ASSERT_TRUE(std::holds_alternative<MessagesWritten>(
        ConvertLogFile({dir / "forum-utf8.log", {dir / "utf8", ""}})));
    const auto names = testing::FileNames(dir / "original");
    ASSERT_EQ(testing::FileNames(dir / "utf8"), names) << "seed " << seed;
    for (const auto& name : names) {
      ASSERT_EQ(testing::ReadBytes(dir / "utf8" / name),
                testing::ReadBytes(dir / "original" / name))
          << "seed " << seed << ", " << name;
    }
  }
}

}  // namespace
}  // namespace pelavoro
