#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/InputDecoder.h"

namespace pelavoro {
namespace {

struct Case {
  std::string input;
  bool final;
  std::string output;  // code page 932
  std::size_t used;    // bytes of input taken; the rest waits for more
};

// Decodes each case with a fresh decoder into a buffer twice the input's
// size, as the transcoder does.
void Check(InputEncoding encoding, bool lineFeedEnds, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const auto decoder = MakeInputDecoder(encoding);
    std::string buffer(c.input.size() * 2 + 2, '\0');
    char* out = buffer.data();
    char previous = 0;
    Cp932Output output(out, lineFeedEnds, previous);
    const std::size_t used = decoder->Decode(c.input, c.final, output);
    buffer.resize(static_cast<std::size_t>(out - buffer.data()));
    EXPECT_EQ(buffer, c.output) << InputEncodingName(encoding) << " "
                                << ::testing::PrintToString(c.input);
    EXPECT_EQ(used, c.used) << InputEncodingName(encoding) << " "
                            << ::testing::PrintToString(c.input);
  }
}

TEST(InputDecoder, ShiftJisOnlyGetsItsLineEnds) {
  Check(InputEncoding::ShiftJis, true,
        {{"a\nb\r\n\x82\xa0\n", false, "a\r\nb\r\n\x82\xa0\r\n", 8},
         {"\n\n", true, "\r\n\r\n", 2},
         {"\x82", false, "\x82", 1}});  // cut pairs are the line rules' business
  Check(InputEncoding::ShiftJis, false, {{"a\nb", true, "a\nb", 3}});
}

TEST(InputDecoder, Utf8) {
  Check(InputEncoding::Utf8, true,
        {{"あいう\n", true, "\x82\xa0\x82\xa2\x82\xa4\r\n", 10},
         {"ｱ①髙€", true, "\xb1\x87\x40\xfb\xfc?", 12},  // kana, NEC and IBM rows; no euro
         {"a\xe3\x81", false, "a", 1},                  // cut: waits for the rest
         {"a\xe3\x81", true, "a?", 3},                  // ... unless the log ends
         {"\xe3\x81\n", true, "?\r\n", 3},              // never swallows the LF
         {"\xc0\x80\xff", true, "???", 3},
         {"\xf0\x9f\x98\x80x", true, "?x", 5},  // beyond the BMP: none
         // Every lead of four bytes takes its three: one "?" each.
         {"\xf1\x80\x80\x80\xf3\xbf\xbf\xbf\xf4\x8f\xbf\xbfx", true, "???x", 13},
         {"\xf5\x80x", true, "??x", 3}});  // no lead: each byte its own
}

TEST(InputDecoder, EucJp) {
  Check(InputEncoding::EucJp, true,
        {{"\xa4\xa2\x8e\xb1\n", true, "\x82\xa0\xb1\r\n", 5},
         {"\x8f\xf3\xf3", true, "\xfa\x40", 3},  // JIS X 0212 of eucJP-ms
         {"\x8f\xb0\xa1", true, "?", 3},         // JIS X 0212 with no code page 932 form
         {"\xa4", false, "", 0},
         {"\xa4\r\n", true, "?\r\n", 3},
         {"\x8f\xa1\n", true, "?\r\n", 3},
         {"\x8e\xe0", true, "??", 2}});
}

TEST(InputDecoder, Iso2022Jp) {
  Check(InputEncoding::Iso2022Jp, true,
        {{"a\x1b$B$\"\x1b(Bb\n", true,
          "a\x82\xa0"
          "b\r\n",
          11},
         {"\x1b(I1\x1b(B", true, "\xb1", 7},
         {"\x1b$B$\"\n$\"", true, "\x82\xa0\r\n$\"", 8},  // a line end ends the shift
         {"\x1b$B$\r\n", true, "?\r\n", 6},               // half a pair before CR LF
         {"\x1b$\r\n", true, "?\r\n", 4},                 // a cut escape keeps the CR
         {"\x1b$(D0!", true, "?", 6},                     // JIS X 0212: no form
         {"\x1b$", false, "", 0}});
}

}  // namespace
}  // namespace pelavoro
