#include <gtest/gtest.h>

#include "text/CodePage.h"

namespace pelavoro {
namespace {

TEST(CodePage, Utf8ToCp932) {
  EXPECT_EQ(Utf8ToCp932("[\\#]"), "[\\#]");
  EXPECT_EQ(Utf8ToCp932("[\u00a5#]"), "[\\#]");   // yen sign is byte 92
  EXPECT_EQ(Utf8ToCp932("表"), "\x95\\");         // second byte 92
  EXPECT_EQ(Utf8ToCp932("a\u20acb"), "a?b");      // no code page 932 form
  EXPECT_EQ(Utf8ToCp932("a\xff\xc3z"), "a??z");   // not UTF-8
  EXPECT_EQ(Utf8ToCp932("end\xe3\x81"), "end?");  // cut-off character
  EXPECT_EQ(Utf8ToCp932(""), "");
}

TEST(CodePage, Cp932ToUtf8) {
  EXPECT_EQ(Cp932ToUtf8("\x8e\x52\x93\x63"), "山田");
  EXPECT_EQ(Cp932ToUtf8("\xb6\xc5"), "ｶﾅ");
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a?");  // lead byte at the end
  EXPECT_EQ(Cp932ToUtf8("\xa0x"), "?x");
}

TEST(CodePage, LongTextRoundTrips) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "会議室ログ";
  EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(text)), text);
}

}  // namespace
}  // namespace pelavoro
