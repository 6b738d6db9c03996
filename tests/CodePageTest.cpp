#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/CodePage.h"
#include "text/Cp932Decoder.h"
#include "text/PlainBytesPortable.h"
#include "text/Utf8.h"
#include "text/processor/PlainBytes.h"

namespace pelavoro {
namespace {

// FNV-1a, to compare a whole conversion table with the one glibc gives.
struct Digest {
  std::uint64_t value = 14695981039346656037ULL;
  void Add(std::string_view bytes) {
    for (const char byte : bytes) {
      value = (value ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    }
    value = (value ^ 0xFF) * 1099511628211ULL;  // ends each piece
  }
};

std::string Utf8Of(char32_t character) {
  char bytes[4];
  return std::string(bytes, EncodeUtf8(character, bytes));
}

// Both builds must give the bytes glibc's CP932 converter gives, for every
// byte and byte pair and every character of the BMP (and samples beyond):
// the digests were taken on Linux.
TEST(CodePage, EveryConversionIsGlibcs) {
  Digest decoded;
  for (int byte = 0; byte < 256; ++byte) decoded.Add(Cp932ToUtf8(std::string(1, char(byte))));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      decoded.Add(Cp932ToUtf8(std::string{char(lead), char(trail)}));
    }
  }
  EXPECT_EQ(decoded.value, 17317380311694606822u);

  Digest encoded;
  for (char32_t character = 1; character < 0x110000; ++character) {
    const bool sampled = character < 0x10000 || character % 4096 == 1 ||
                         (character >= 0xE0000 && character <= 0xE0080);
    if ((character >= 0xD800 && character <= 0xDFFF) || !sampled) continue;
    encoded.Add(Utf8ToCp932(Utf8Of(character)));
  }
  // Not UTF-8 at all: an overlong NUL, lone continuation bytes, cut
  // sequences, a surrogate, a code beyond U+10FFFF, bytes no UTF-8 has.
  for (const char* broken : {"\xC0\x80", "\x80", "\xBF\x80z", "a\xE3\x81z", "\xF0\x9F\x98",
                             "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF\xFE"}) {
    encoded.Add(Utf8ToCp932(broken));
  }
  EXPECT_EQ(encoded.value, 13010986543103458664u);
}

TEST(CodePage, Utf8ToCp932) {
  EXPECT_EQ(Utf8ToCp932("[\\#]"), "[\\#]");
  EXPECT_EQ(Utf8ToCp932("[\u00a5#]"), "[\\#]");   // yen sign is byte 92
  EXPECT_EQ(Utf8ToCp932("表"), "\x95\\");         // second byte 92
  EXPECT_EQ(Utf8ToCp932("a\u20acb"), "a?b");      // no code page 932 form
  EXPECT_EQ(Utf8ToCp932("a\xff\xc3z"), "a??z");   // not UTF-8
  EXPECT_EQ(Utf8ToCp932("end\xe3\x81"), "end?");  // cut-off character
  // Each undecodable piece (a lead byte and the continuation bytes it
  // announces) is one "?" on every system.
  EXPECT_EQ(Utf8ToCp932("\xC0\x80"), "??");         // overlong: C0 leads nothing
  EXPECT_EQ(Utf8ToCp932("\x80\xBFz"), "??z");       // lone continuation bytes
  EXPECT_EQ(Utf8ToCp932("\xED\xA0\x80x"), "?x");    // a surrogate
  EXPECT_EQ(Utf8ToCp932("\xF4\x90\x80\x80"), "?");  // beyond U+10FFFF
  EXPECT_EQ(Utf8ToCp932("\xF0\x9F\x98"), "?");      // cut at the end
  EXPECT_EQ(Utf8ToCp932(""), "");
}

// What a prefix loses in the classic form: the characters that become "?",
// each named once, and nothing for what has a form (the yen sign, "?").
TEST(CodePage, CharactersWithoutCp932Form) {
  const struct {
    const char* description;
    std::string_view text;
    std::string_view lacking;
  } cases[] = {
      {"all in code page 932", "【\\#】¥# 表ｶﾅ?", ""},
      {"euro and an emoji", "€😀[\\#]", "€😀"},
      {"each once, in order", "😀a€😀€", "😀€"},
      {"a character at each end", "☃x🍣", "☃🍣"},
      {"bytes that are no UTF-8 name nothing", "\xff\xc3z€", "€"},
      {"empty", "", ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(CharactersWithoutCp932Form(row.text), row.lacking) << row.description;
  }
}

TEST(CodePage, Cp932ToUtf8) {
  EXPECT_EQ(Cp932ToUtf8("\x8e\x52\x93\x63"), "山田");
  EXPECT_EQ(Cp932ToUtf8("\xb6\xc5"), "ｶﾅ");
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a?");  // lead byte at the end
  EXPECT_EQ(Cp932ToUtf8("\xa0x"), "?x");
}

// The mail writer's own decoder gives glibc's characters for every byte and
// byte pair glibc decodes (the half-width katakana range to its ends too).
TEST(CodePage, TheOwnDecoderIsGlibcsForEveryCharacter) {
  std::vector<std::string> inputs;
  for (int byte = 0; byte < 256; ++byte) inputs.emplace_back(1, char(byte));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) inputs.push_back({char(lead), char(trail)});
  }
  std::size_t compared = 0;
  for (const std::string& input : inputs) {
    const std::string glibc = Cp932ToUtf8(input);
    if (glibc.find('?') != std::string::npos) continue;  // no character: each says so its way
    std::string own;
    AppendCp932AsUtf8(own, input);
    ASSERT_EQ(own, glibc) << std::hex << int(static_cast<unsigned char>(input[0]));
    ++compared;
  }
  EXPECT_GT(compared, 7000u);
  std::string own;
  AppendCp932AsUtf8(own, "\xA1\xDF");
  EXPECT_EQ(own, "\uFF61\uFF9F");  // the range's two ends
}

// The decoder takes ASCII 16 bytes at a time and double-byte characters two
// at a time: runs of every length up to well past a block, each ended by
// each kind of byte, must come out as each piece does alone.
struct DecodedPiece {
  std::string cp932;
  std::string utf8;
};

const std::vector<DecodedPiece>& RunEnders() {
  static const std::vector<DecodedPiece> enders = {
      {"\x82\xa0", "あ"},
      {"\x88\x9f\x88\xa0", "亜唖"},            // pairs two at a time
      {"\x82\xa0\x82\xa2\x82\xa4", "あいう"},  // and one left over
      {"\x83\xbf\x84\x40\x82\xa0", "αАあ"},    // two-byte characters among them
      {"\x82\xa0\x81\x7f", "あ\uFFFD\x7f"},    // a lead with no trail after a pair
      {"\xb1\xdf", "ｱﾟ"},
      {"\xa0", "\uFFFD"},
      {"", ""}};
  return enders;
}

TEST(CodePage, TheOwnDecoderTakesRunsOfEveryLength) {
  std::vector<DecodedPiece> pieces;
  for (int length = 0; length <= 40; ++length) {
    for (const DecodedPiece& ender : RunEnders()) {
      const std::string run(static_cast<std::size_t>(length), static_cast<char>('a' + length % 26));
      pieces.push_back({run + ender.cp932, run + ender.utf8});
    }
  }
  pieces.push_back({"\x82", "\uFFFD"});  // a lead byte at the very end
  // The whole, and each run of pieces from the start: the text's end falls
  // at every place of a block.
  std::string input;
  std::string expected;
  for (const DecodedPiece& piece : pieces) {
    input += piece.cp932;
    expected += piece.utf8;
    std::string own;
    AppendCp932AsUtf8(own, input);
    ASSERT_EQ(own, expected) << ::testing::PrintToString(piece.cp932);
  }
}

TEST(CodePage, TheOwnDecoderGivesLineFeedsInTheSamePass) {
  std::string input;
  std::string expected;
  for (int length = 0; length <= 40; ++length) {
    for (const DecodedPiece& ender : RunEnders()) {
      const std::string run(static_cast<std::size_t>(length), 'x');
      input += run + "\r\n" + ender.cp932 + run + "\r";  // a CR that ends no line stays
      expected += run + "\n" + ender.utf8 + run + "\r";
    }
  }
  std::string own;
  EXPECT_TRUE(AppendCp932AsUtf8WithLineFeeds(own, input));
  EXPECT_EQ(own, expected);
  // A lone LF stays, and is told.
  const struct {
    std::string_view cp932;
    std::string_view utf8;
    bool afterReturns;
  } cases[] = {{"a\nb\r\n", "a\nb\n", false},
               {"\r\n\r\n", "\n\n", true},
               {"\n", "\n", false},
               {"\r", "\r", true},
               {"0123456789abcdef\n\r\n", "0123456789abcdef\n\n", false},
               {"\x82\xa0\r\n\x82\xa0\n", "あ\nあ\n", false}};
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(AppendCp932AsUtf8WithLineFeeds(out, c.cp932), c.afterReturns) << c.cp932;
    EXPECT_EQ(out, c.utf8) << c.cp932;
  }
}

// The scan of this processor against the one of a byte at a time, with each
// kind of stop at each place of a block.
TEST(CodePage, PlainByteScanOfThisProcessor) {
  for (const unsigned char stop : {'\r', '\n', '\x1B', '\x80', '\xFF', 'a'}) {
    for (std::size_t at = 0; at < 17; ++at) {
      unsigned char block[16];
      for (std::size_t k = 0; k < 16; ++k) block[k] = static_cast<unsigned char>('A' + k);
      if (at < 16) block[at] = stop;
      EXPECT_EQ((PlainBytesIn16<'\r', '\n'>(block)), (PlainBytesIn16Portable<'\r', '\n'>(block)));
      EXPECT_EQ((PlainBytesIn16<'\n', '\x1B'>(block)),
                (PlainBytesIn16Portable<'\n', '\x1B'>(block)));
      EXPECT_EQ(PlainBytesIn16<>(block), PlainBytesIn16Portable<>(block));
    }
  }
  const unsigned char plain[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                   '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  EXPECT_EQ(PlainBytesIn16Portable<>(plain), 16u);
  const unsigned char high[16] = {'0', '1', '2', 0x80};
  EXPECT_EQ(PlainBytesIn16Portable<>(high), 3u);
}

TEST(CodePage, Jis0212CharactersOfEucJpMs) {
  EXPECT_EQ(Jis0212AsCp932(0xF3, 0xF3), 0xFA40);  // IBM extension
  EXPECT_EQ(Jis0212AsCp932(0xF5, 0xA1), 0xF540);  // user area
  EXPECT_EQ(Jis0212AsCp932(0xFE, 0xFE), 0xF9FC);
  EXPECT_EQ(Jis0212AsCp932(0xA2, 0xB7), 0x8160);  // tilde, as glibc reads it
  EXPECT_EQ(Jis0212AsCp932(0xB0, 0xA1), 0);       // no code page 932 form
  EXPECT_EQ(Jis0212AsCp932(0x41, 0x42), 0);       // no character at all
}

TEST(CodePage, LongTextRoundTrips) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "会議室ログ";
  EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(text)), text);
}

}  // namespace
}  // namespace pelavoro
