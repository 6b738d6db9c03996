/*
 * Tests how the fixed-column header and date lines of a log are recognised and cut by byte
 * position. IsHeaderLine accepts a line and reports through its second argument whether it has
 * three-digit numbering. Such a line goes through NormalizeShortHeader into the long layout, which
 * CutHeaderValues can then cut. WidenDateLine does the same for the reply number that ReplyNumber
 * reads.
 */
#include <gtest/gtest.h>

#include "messages/LineRecognition.h"

namespace pelavoro {
namespace {

struct HeaderCase {
  std::string line;
  bool header;
  // Expected to be false for a rejected line too, not only for long numbering.
  bool shortNumbering;
};

TEST(LineRecognition, HeaderLines) {
  // The shortest long header is 12 bytes, "12345/67890 "; the shortest short one is 10, three
  // digits on each side of the slash and three spaces.
  const HeaderCase cases[] = {
      {"12345/67890 ABCDEFGH", true, false},
      {"12345/67890", false, false},  // cut after its eleventh byte
      {"12345/67890 ", true, false},
      {"12345/6789x ABCDEFGH", false, false},
      {"12345/67890XABCDEFGH", false, false},  // no space after the numbers
      {"12345-67890 ABCDEFGH", false, false},
      {"\x82\x4f"
       "2345/67890 ABCDEFGH",
       false, false},  // full-width digit
      {"123/120   ", true, true},
      {"123/120  x", false, false},
      {"123/120   ID", true, true},
      {"123/12    ", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    bool shortNumbering = !c.shortNumbering;  // must be overwritten either way
    EXPECT_EQ(IsHeaderLine(c.line, shortNumbering), c.header) << c.line;
    EXPECT_EQ(shortNumbering, c.shortNumbering) << c.line;
  }
}

TEST(LineRecognition, LongHeaderValues) {
  const HeaderValues values = CutHeaderValues("12345/67890 ABCDEFGH");
  EXPECT_EQ(values.number, "12345");
  EXPECT_EQ(values.memberId, "ABCDEFGH");
  EXPECT_EQ(values.name, "");
  EXPECT_EQ(values.subject, "");

  const std::string subject(110, 's');
  // Counted from 0, the member ID starts at byte 12, the name at 22 and the subject at 39, so 100
  // of the 110 letters fit.
  const HeaderValues full =
      CutHeaderValues("00001/00001 ID01234567NAME             " + subject + "  ");
  EXPECT_EQ(full.memberId, "ID01234567");
  EXPECT_EQ(full.name, "NAME");
  EXPECT_EQ(full.subject, std::string(100, 's'));  // bytes after 139 are ignored
}

TEST(LineRecognition, NormalizeShortHeaderGivesLongLayout) {
  const std::string shortLine = "123/120   ABC01234  Name of author   XSubject";
  const std::string normalized = NormalizeShortHeader(shortLine);
  // The numbers grow from 10 bytes to 12 and the X at byte 37 is dropped, which moves the subject
  // from byte 38 to 39, where the long layout has it.
  EXPECT_EQ(normalized, "00123/00120 ABC01234  Name of author   Subject");
  bool shortNumbering = true;
  EXPECT_TRUE(IsHeaderLine(normalized, shortNumbering));
  EXPECT_FALSE(shortNumbering);
  const HeaderValues values = CutHeaderValues(normalized);
  EXPECT_EQ(values.number, "00123");
  EXPECT_EQ(values.memberId, "ABC01234");
  EXPECT_EQ(values.name, "Name of author");
  EXPECT_EQ(values.subject, "Subject");
  EXPECT_EQ(NormalizeShortHeader("123/120   "), "00123/00120 ");
}

TEST(LineRecognition, DateLines) {
  const std::string date = "(  8)  97/03/14 12:34";
  ASSERT_EQ(date.size(), 21u);
  EXPECT_TRUE(IsDateLine(date));
  EXPECT_TRUE(IsDateLine("(  8)  99/13/45 25:61"));  // sense is checked later
  // Bytes 1 to 6 may hold anything, as may whatever follows byte 20.
  EXPECT_TRUE(IsDateLine("(xxxxxx97/03/14 12:34anything"));
  EXPECT_FALSE(IsDateLine(date.substr(0, 20)));
  EXPECT_FALSE(IsDateLine("[  8)  97/03/14 12:34"));
  EXPECT_FALSE(IsDateLine("(  8)  97-03/14 12:34"));
  EXPECT_FALSE(IsDateLine("(  8)  97/03/14_12:34"));
  EXPECT_FALSE(IsDateLine("(  8)  97/03/14 12.34"));
  EXPECT_FALSE(IsDateLine("(  8)  97/03/1a 12:34"));
  EXPECT_EQ(DateText(date), "97/03/14 12:34");
}

TEST(LineRecognition, ReplyNumberNeedsFiveDigits) {
  const std::string date = "(  8)  97/03/14 12:34";
  EXPECT_EQ(ReplyNumber(date), "");
  EXPECT_EQ(ReplyNumber(date + "  01230"), "01230");
  EXPECT_EQ(ReplyNumber(date + "  01230 more"), "01230");
  EXPECT_EQ(ReplyNumber(date + "  0123"), "");
  EXPECT_EQ(ReplyNumber(date + "  0123x"), "");
}

TEST(LineRecognition, WideningUnderShortNumbering) {
  const std::string date = "(  8)  97/03/14 12:34";
  // The zeros go in at byte 23, after the two blanks, where the five digits must start.
  EXPECT_EQ(WidenDateLine(date + "  120"), date + "  00120");
  EXPECT_EQ(ReplyNumber(WidenDateLine(date + "  120")), "00120");
  EXPECT_EQ(WidenDateLine(date), date + "00");  // shorter than 24: appended
  EXPECT_EQ(DateText(WidenDateLine(date)), "97/03/14 12:34");
}

}  // namespace
}  // namespace pelavoro
