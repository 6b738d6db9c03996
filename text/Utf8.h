// The UTF-8 form of characters, as the program reads and writes it.
#pragma once

#include <cstddef>
#include <string_view>

namespace pelavoro {

// Bytes of the character that `lead` starts: 1 for ASCII, 2 to 4 for a lead
// byte, 0 for a byte that starts no character.
inline std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

inline bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many bytes one undecodable piece at the start of `rest` spans, so that
// it becomes one "?" on every system: the lead byte and the continuation
// bytes after it, up to the length the lead byte announces. `rest` is not
// empty.
inline std::size_t Utf8UnitLength(std::string_view rest) {
  const std::size_t length = Utf8Length(static_cast<unsigned char>(rest[0]));
  std::size_t unit = 1;
  while (unit < length && unit < rest.size() &&
         IsUtf8Continuation(static_cast<unsigned char>(rest[unit]))) {
    ++unit;
  }
  return unit;
}

// Puts the UTF-8 form of `character` (at most U+10FFFF) at `out`; its length.
inline std::size_t EncodeUtf8(char32_t character, char* out) {
  if (character < 0x80) {
    out[0] = static_cast<char>(character);
    return 1;
  }
  std::size_t length = 0;
  if (character < 0x800) {
    out[length++] = static_cast<char>(0xC0 | character >> 6);
  } else if (character < 0x10000) {
    out[length++] = static_cast<char>(0xE0 | character >> 12);
    out[length++] = static_cast<char>(0x80 | (character >> 6 & 0x3F));
  } else {
    out[length++] = static_cast<char>(0xF0 | character >> 18);
    out[length++] = static_cast<char>(0x80 | (character >> 12 & 0x3F));
    out[length++] = static_cast<char>(0x80 | (character >> 6 & 0x3F));
  }
  out[length++] = static_cast<char>(0x80 | (character & 0x3F));
  return length;
}

// The character that starts `rest` when it is valid UTF-8 (no overlong
// form, no surrogate, nothing beyond U+10FFFF), with its length.
inline bool DecodeUtf8(std::string_view rest, char32_t& character, std::size_t& length) {
  if (rest.empty()) return false;
  const auto lead = static_cast<unsigned char>(rest[0]);
  length = Utf8Length(lead);
  if (length == 0 || rest.size() < length) return false;
  character = lead & (length == 1 ? 0x7F : 0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(rest[i]);
    if (!IsUtf8Continuation(byte)) return false;
    character = character << 6 | (byte & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return character >= kSmallest[length] && character <= 0x10FFFF &&
         !(character >= 0xD800 && character <= 0xDFFF);
}

// Whether all of `text` is well-formed UTF-8.
inline bool IsValidUtf8(std::string_view text) {
  char32_t character = 0;
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size(); at += length) {
    if (!DecodeUtf8(text.substr(at), character, length)) return false;
  }
  return true;
}

}  // namespace pelavoro
