#include "html/SearchText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "html/CodePoints.h"

namespace pelavoro {
namespace {

constexpr std::string_view kHalfWidthKatakana =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    "マミムメモヤユヨラリルレロワン゛゜";

// The full-width forms of the half-width katakana, by code point.
const std::array<char32_t, 63>& HalfWidthCodes() {
  static const std::array<char32_t, 63> codes = [] {
    std::array<char32_t, 63> table{};
    std::size_t at = 0;
    for (char32_t& code : table) {
      std::size_t length = 0;
      code = CodePointAt(kHalfWidthKatakana, at, length);
      at += length;
    }
    return table;
  }();
  return codes;
}

// Characters that Shift_JIS tables map two ways (the JIS one and code page
// 932's: 〜 and ～, − and －, ‖ and ∥, ― and —, ￠ and ¢, ￡ and £, ￢ and ¬;
// with ⁓, another wave dash), each folded into one of its pair, so that
// what a phone's keyboard types finds what the log holds. The full-width ～
// and － fold with the rest of full-width ASCII. search.js is given the
// same table.
constexpr std::array<std::pair<char32_t, char32_t>, 8> kPairs = {{{0x301C, '~'},
                                                                  {0x2053, '~'},
                                                                  {0x2212, '-'},
                                                                  {0x2225, 0x2016},
                                                                  {0x2015, 0x2014},
                                                                  {0xFFE0, 0xA2},
                                                                  {0xFFE1, 0xA3},
                                                                  {0xFFE2, 0xAC}}};

char32_t OneOfAPair(char32_t code) {
  // Kana and kanji, most of what comes here, are none of them.
  if (code < 0x2015 || (code > 0x2225 && code < 0x301C) || (code > 0x301C && code < 0xFFE0) ||
      code > 0xFFE2) {
    return code;
  }
  for (const auto& [from, to] : kPairs) {
    if (code == from) return to;
  }
  return code;
}

}  // namespace

// Bytes a JavaScript string in a <script> element cannot hold as they are.
constexpr std::array<bool, 256> kJsSpecial = [] {
  std::array<bool, 256> special{};
  for (int byte = 0; byte < 32; ++byte) special[byte] = true;
  for (unsigned char byte : std::string_view("\"\\<\x7f")) special[byte] = true;
  return special;
}();

void AppendJsString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!kJsSpecial[byte]) continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  out.append(text.data() + plain, text.size() - plain);
}

namespace {

// Bytes a folded text may not copy as they are: capital letters, the leads
// of the characters that fold (U+2000..U+2FFF, U+3000..U+3FFF,
// U+F000..U+FFFF), and for a JavaScript string those it escapes.
template <bool kJs>
constexpr std::array<bool, 256> kFoldStart = [] {
  std::array<bool, 256> start{};
  for (int byte = 'A'; byte <= 'Z'; ++byte) start[byte] = true;
  start[0xE2] = start[0xE3] = start[0xEF] = true;
  if (kJs) {
    for (int byte = 0; byte < 256; ++byte) start[byte] = start[byte] || kJsSpecial[byte];
  }
  return start;
}();

// Whether the character of the bytes `lead` (U+2xxx or U+3xxx), `second`
// and `third` is whole and folds to itself: all but the ideographic space,
// the wave dash, the voiced marks and the others of kPairs there.
inline bool FoldsToItself(unsigned char lead, unsigned char second, unsigned char third) {
  if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return false;
  const char32_t code = ((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F);
  static_assert(
      std::none_of(kPairs.begin(), kPairs.end(),
                   [](const auto& pair) { return pair.first >= 0x3040 && pair.first < 0x4000; }),
      "kana and what follows them are taken as folding to themselves");
  if (code >= 0x3040) return code < 0x3099 || code > 0x309C;  // kana, most of them
  if (code == 0x3000) return false;
  return OneOfAPair(code) == code;
}

template <bool kJs>
void Fold(std::string& out, std::string_view text) {
  const std::array<char32_t, 63>& halfWidth = HalfWidthCodes();
  const std::array<bool, 256>& special = kFoldStart<kJs>;
  // Where the last character appended starts, and what it is: a voiced mark
  // may join it.
  std::size_t lastAt = std::string::npos;
  char32_t last = 0;
  const auto put = [&](char32_t code) {
    lastAt = out.size();
    last = code;
    AppendUtf8(out, code);
  };
  for (std::size_t i = 0; i < text.size();) {
    // Most bytes are copied as they are, a run at a time: kana and the
    // other characters of three bytes that fold to themselves with them.
    std::size_t run = i;
    while (run < text.size()) {
      const auto lead = static_cast<unsigned char>(text[run]);
      if (!special[lead]) {
        ++run;
      } else if ((lead == 0xE3 || lead == 0xE2) && run + 2 < text.size() &&
                 FoldsToItself(lead, static_cast<unsigned char>(text[run + 1]),
                               static_cast<unsigned char>(text[run + 2]))) {
        run += 3;
      } else {
        break;
      }
    }
    if (run > i) {
      out.append(text.data() + i, run - i);
      lastAt = std::string::npos;
      // A kana at the run's end may take a voiced mark.
      if (run - i >= 3 && static_cast<unsigned char>(text[run - 3]) == 0xE3 &&
          (static_cast<unsigned char>(text[run - 2]) & 0xC0) == 0x80 &&
          (static_cast<unsigned char>(text[run - 1]) & 0xC0) == 0x80) {
        lastAt = out.size() - 3;
        last = 0x3000 | ((static_cast<unsigned char>(text[run - 2]) & 0x3F) << 6) |
               (static_cast<unsigned char>(text[run - 1]) & 0x3F);
      }
      i = run;
      if (i == text.size()) break;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      lastAt = std::string::npos;
      ++i;
      if (byte >= 'A' && byte <= 'Z') {
        out += static_cast<char>(byte + 32);
      } else {
        AppendJsString(out, std::string_view(text.data() + i - 1, 1));
      }
      continue;
    }
    if (i + 2 >= text.size() || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80 ||
        (static_cast<unsigned char>(text[i + 2]) & 0xC0) != 0x80) {
      out += text[i++];  // no whole character: as it is
      lastAt = std::string::npos;
      continue;
    }
    char32_t code = ((byte & 0x0F) << 12) |
                    ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                    (static_cast<unsigned char>(text[i + 2]) & 0x3F);
    const std::string_view original = text.substr(i, 3);
    i += 3;
    if (code == 0x3000) {
      code = ' ';
    } else if (code >= 0xFF01 && code <= 0xFF5E) {
      code -= 0xFEE0;
      if (code >= 'A' && code <= 'Z') code += 32;
    } else if (code >= 0xFF61 && code <= 0xFF9F) {
      code = halfWidth[code - 0xFF61];
    } else if (code == 0x3099) {
      code = 0x309B;
    } else if (code == 0x309A) {
      code = 0x309C;
    } else if (const char32_t paired = OneOfAPair(code); paired != code) {
      code = paired;
    } else if (code != 0x309B && code != 0x309C) {
      lastAt = out.size();  // folds to itself, as most kana do
      last = code;
      out += original;
      continue;
    }
    if ((code == 0x309B || code == 0x309C) && lastAt != std::string::npos) {
      if (const char32_t voiced = Voiced(last, code == 0x309C); voiced != 0) {
        out.resize(lastAt);
        AppendUtf8(out, voiced);
        lastAt = std::string::npos;
        continue;
      }
    }
    if (code < 0x80) {
      // Full-width ASCII: the character a JavaScript string may escape.
      const char ascii = static_cast<char>(code);
      if (kJs) {
        AppendJsString(out, std::string_view(&ascii, 1));
      } else {
        out += ascii;
      }
      lastAt = std::string::npos;
      continue;
    }
    put(code);
  }
}

}  // namespace

void AppendSearchFolded(std::string& out, std::string_view text) { Fold<false>(out, text); }

void AppendSearchFoldedJs(std::string& out, std::string_view text) { Fold<true>(out, text); }

std::string_view HalfWidthKatakanaTable() { return kHalfWidthKatakana; }

std::string PairedCharactersJs() {
  std::string table = "{";
  for (const auto& [from, to] : kPairs) {
    if (table.size() > 1) table += ",";
    table += std::to_string(static_cast<std::uint32_t>(from)) + ":" +
             std::to_string(static_cast<std::uint32_t>(to));
  }
  return table + "}";
}

}  // namespace pelavoro
