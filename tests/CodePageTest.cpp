#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/CodePage.h"
#include "text/Cp932Decoder.h"
#include "text/Utf8.h"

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
