/*
 * Pins down how the byte-string helpers and the Shift_JIS second-byte test treat positions, which
 * count from 1, at and beyond the ends of a text.
 */
#include <gtest/gtest.h>

#include "text/ByteString.h"
#include "text/ShiftJis.h"

namespace pelavoro {
namespace {

TEST(ByteString, CutClampsStartAndCount) {
  struct Case {
    std::int64_t start, count;
    std::string expected;
  };
  const Case cases[] = {
      {1, 3, "abc"}, {2, 2, "bc"}, {0, 2, "ab"},  // a start below 1 keeps the count
      {-5, 2, "ab"}, {4, 9, "de"}, {6, 1, ""},    // past the end
      {2, 0, ""},    {2, -1, ""},  {5, 1, "e"},
  };
  // Asking for more than is left gives what there is: start 4, count 9 yields "de".
  for (const auto& c : cases) {
    EXPECT_EQ(Cut("abcde", c.start, c.count), c.expected) << c.start << "," << c.count;
  }
  EXPECT_EQ(Cut("", 1, 5), "");
}

TEST(ByteString, InsertClampsPosition) {
  // The text goes in before the byte at the position, here before "b".
  EXPECT_EQ(Insert("00", "abc", 2), "a00bc");
  EXPECT_EQ(Insert("00", "abc", 1), "00abc");
  EXPECT_EQ(Insert("00", "abc", -3), "00abc");
  EXPECT_EQ(Insert("00", "abc", 4), "abc00");
  EXPECT_EQ(Insert("00", "abc", 24), "abc00");  // past the end appends
  EXPECT_EQ(Insert("", "abc", 2), "abc");
}

TEST(ByteString, TrimRemovesControlBytesButNeverHighBytes) {
  // The length is passed because the literal holds a NUL, which would otherwise end it after six
  // bytes.
  EXPECT_EQ(TrimTrailingBlanks(std::string("ab \t\r\n\0\x1f", 8)), "ab");
  EXPECT_EQ(TrimTrailingBlanks(" a "), " a");
  EXPECT_EQ(TrimTrailingBlanks("\x81\x40"), "\x81\x40");  // ideographic space stays
  EXPECT_EQ(TrimTrailingBlanks("   "), "");
}

TEST(ByteString, DecimalText) {
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(12345), "12345");
  EXPECT_EQ(DecimalText(-7), "-7");
}

// Lead bytes pair up from the left, so one or three before the backslash make it a second byte,
// while two form a character of their own.
TEST(ShiftJis, SecondByteFollowsOddRunOfLeadBytes) {
  EXPECT_FALSE(IsSecondByte("\\#", 1));
  EXPECT_TRUE(IsSecondByte("\x83\\#", 2));
  EXPECT_FALSE(IsSecondByte("\x83\x83\\#", 3));
  EXPECT_TRUE(IsSecondByte("\xe0\x83\x83\\", 4));
  EXPECT_FALSE(IsSecondByte("\xa0\\", 2));  // half-width katakana is no lead byte
  EXPECT_FALSE(IsSecondByte("\xfd\\", 2));
  // A position past the end is answered with false.
  EXPECT_FALSE(IsSecondByte("a", 5));
}

}  // namespace
}  // namespace pelavoro
