// Writes text/Cp932Tables.inc from glibc's CP932 converter: the character
// of every half-width katakana byte and every lead/trail pair, and the form
// glibc gives each of those characters back. The program reads the tables
// as data, so a run pays for no conversion table, and both builds give
// glibc's bytes. Run: pelavoro-make-cp932-tables > text/Cp932Tables.inc
#include <cstdio>
#include <map>
#include <string>

#include "text/CodePage.h"
#include "text/ShiftJis.h"
#include "text/Utf8.h"

namespace {

// The one character of the BMP that `cp932` decodes to; 0 for none or more.
char32_t OneCharacter(const std::string& cp932) {
  const std::string utf8 = pelavoro::Cp932ToUtf8(cp932);
  char32_t character = 0;
  std::size_t length = 0;
  if (utf8 == "?" || !pelavoro::DecodeUtf8(utf8, character, length) || length != utf8.size() ||
      character > 0xFFFF) {
    return 0;
  }
  return character;
}

}  // namespace

int main() {
  std::printf("// Made by pelavoro-make-cp932-tables from glibc's CP932: do not edit.\n");
  std::map<char32_t, unsigned> encoded;  // character -> glibc's code page 932 form
  const auto learn = [&encoded](char32_t character) {
    if (character == 0 || encoded.count(character) != 0) return;
    char utf8[4];
    const std::string back = pelavoro::Utf8ToCp932({utf8, pelavoro::EncodeUtf8(character, utf8)});
    if (back == "?" || back.empty() || back.size() > 2) return;
    encoded[character] = back.size() == 1 ? static_cast<unsigned char>(back[0])
                                          : static_cast<unsigned char>(back[0]) << 8 |
                                                static_cast<unsigned char>(back[1]);
  };
  std::printf("#define PELAVORO_HALF_WIDTH");
  for (int byte = 0xA1; byte <= 0xDF; ++byte) {
    const char32_t character = OneCharacter(std::string(1, static_cast<char>(byte)));
    std::printf("%s0x%04X,", (byte - 0xA1) % 12 == 0 ? " \\\n  " : " ",
                static_cast<unsigned>(character));
    learn(character);
  }
  std::printf("\n#define PELAVORO_PAIRS");
  int count = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!pelavoro::IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char32_t character =
          trail == 0x7F ? 0 : OneCharacter({static_cast<char>(lead), static_cast<char>(trail)});
      std::printf("%s0x%04X,", count++ % 12 == 0 ? " \\\n  " : " ",
                  static_cast<unsigned>(character));
      learn(character);
    }
  }
  std::printf("\n#define PELAVORO_ENCODED");
  count = 0;
  for (const auto& [character, code] : encoded) {
    std::printf("%s{0x%04X, 0x%04X},", count++ % 6 == 0 ? " \\\n  " : " ",
                static_cast<unsigned>(character), code);
  }
  std::printf("\n");
  return 0;
}
