#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/InputDecoder.h"
#include "log/JisCodes.h"
#include "text/Cp932Decoder.h"
#include "text/Utf8.h"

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

// ASCII is taken 16 bytes at a time with its LFs: runs of every length up
// to well past a block, each ended by each kind of byte.
TEST(InputDecoder, AsciiRunsOfEveryLength) {
  const struct {
    InputEncoding encoding;
    std::string character;  // あ
  } encodings[] = {{InputEncoding::Utf8, "\xe3\x81\x82"},
                   {InputEncoding::EucJp, "\xa4\xa2"},
                   {InputEncoding::Iso2022Jp, "\x1b$B$\"\x1b(B"}};
  for (const auto& encoding : encodings) {
    for (const bool lineFeedEnds : {true, false}) {
      const std::string lineFeed = lineFeedEnds ? "\r\n" : "\n";
      const struct {
        std::string input;
        std::string output;
      } enders[] = {{"\n", lineFeed},
                    {"\r\n", "\r\n"},  // a CR already there: none more
                    {"\n\n", lineFeed + lineFeed},
                    {encoding.character, "\x82\xa0"},
                    {"", ""}};
      std::string input;
      std::string output;
      for (int length = 0; length <= 40; ++length) {
        for (const auto& ender : enders) {
          const std::string run(static_cast<std::size_t>(length),
                                static_cast<char>('a' + length % 26));
          input += run + ender.input;
          output += run + ender.output;
        }
      }
      Check(encoding.encoding, lineFeedEnds, {{input, true, output, input.size()}});
    }
  }
  // ESC is an ordinary byte but in ISO-2022-JP.
  const std::string escapes = std::string(20, 'e') + "\x1b" + std::string(20, 'f');
  Check(InputEncoding::Utf8, true, {{escapes, true, escapes, escapes.size()}});
  Check(InputEncoding::EucJp, true, {{escapes, true, escapes, escapes.size()}});
}

// Every JIS X 0208 pair in one run, as EUC-JP and as ISO-2022-JP, and every
// character of three UTF-8 bytes: each as the character alone gives it.
TEST(InputDecoder, EveryPairInOneRun) {
  std::string euc;
  std::string jis = "\x1b$B";
  std::string expected;
  for (int first = 0x21; first <= 0x7E; ++first) {
    for (int second = 0x21; second <= 0x7E; ++second) {
      euc += {static_cast<char>(first | 0x80), static_cast<char>(second | 0x80)};
      jis += {static_cast<char>(first), static_cast<char>(second)};
      const auto [lead, trail] =
          JisAsShiftJis(static_cast<unsigned char>(first), static_cast<unsigned char>(second));
      expected += {lead, trail};
    }
  }
  Check(InputEncoding::EucJp, true, {{euc, true, expected, euc.size()}});
  Check(InputEncoding::Iso2022Jp, true, {{jis, true, expected, jis.size()}});
  std::string utf8;
  std::string cp932;
  for (char32_t character = 0x800; character <= 0xFFFF; ++character) {
    if (character >= 0xD800 && character <= 0xDFFF) continue;
    char bytes[4];
    utf8.append(bytes, EncodeUtf8(character, bytes));
    char code[2];
    cp932.append(code, CodePointAsCp932(character, code));
  }
  Check(InputEncoding::Utf8, true, {{utf8, true, cp932, utf8.size()}});
}

}  // namespace
}  // namespace pelavoro
