// Code page 932 (Windows Japanese, with the NEC special characters and the
// IBM extensions) decoded to UTF-8 through a table, fast enough for whole
// message texts.
#pragma once

#include <string>
#include <string_view>

namespace pelavoro {

// Appends `cp932` decoded to UTF-8 to `out`. Half-width katakana stay
// half-width; a byte that starts no character becomes U+FFFD. ASCII bytes,
// CR and LF among them, are copied unchanged.
void AppendCp932AsUtf8(std::string& out, std::string_view cp932);

// `text` without a last byte that is the first half of a double-byte
// character, as left where a fixed-width field cuts through a character.
std::string_view WithoutCutCharacter(std::string_view text);

}  // namespace pelavoro
