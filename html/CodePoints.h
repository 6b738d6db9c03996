// A character's code point read from UTF-8 and put back, and the kana a
// voiced mark makes, for the html and search texts, which take each
// character as it comes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelavoro {

inline void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The code point at `text[at]`, and its length in `length`; a byte that
// starts no character counts as itself, one byte long.
inline char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t size = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (at + size > text.size()) size = 1;
  length = size;
  if (size == 1) return lead;
  char32_t code = lead & (0x3F >> (size - 1));
  for (std::size_t i = 1; i < size; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  return code;
}

// The kana `base` with the voiced (`semi` false) or semi-voiced mark, or 0
// when it takes none.
inline char32_t Voiced(char32_t base, bool semi) {
  const bool hiragana = base >= 0x3041 && base <= 0x3096;
  const char32_t kata = hiragana ? base + 0x60 : base;
  char32_t voiced = 0;
  if (kata == 0x30A6 && !semi) {
    voiced = 0x30F4;  // ヴ
  } else if (kata >= 0x30CF && kata <= 0x30DB && (kata - 0x30CF) % 3 == 0) {
    voiced = kata + (semi ? 2 : 1);  // ハ行
  } else if (semi) {
    return 0;
  } else if ((kata >= 0x30AB && kata <= 0x30C1 && (kata - 0x30AB) % 2 == 0) || kata == 0x30C4 ||
             kata == 0x30C6 || kata == 0x30C8) {
    voiced = kata + 1;  // カ行, サ行, タ行
  }
  if (voiced == 0) return 0;
  return hiragana ? voiced - 0x60 : voiced;
}

}  // namespace pelavoro
