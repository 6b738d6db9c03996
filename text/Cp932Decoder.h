// Code page 932 (Windows Japanese, with the NEC special characters and the
// IBM extensions) decoded to UTF-8 through a table, fast enough for whole
// message texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelavoro {

// Appends `cp932` decoded to UTF-8 to `out`. Half-width katakana stay
// half-width; a byte that starts no character becomes U+FFFD. ASCII bytes,
// CR and LF among them, are copied unchanged.
void AppendCp932AsUtf8(std::string& out, std::string_view cp932);

// The same with LF line ends, in the same pass: a CR right before an LF is
// dropped, any other CR and a lone LF stay. Returns false when `cp932`
// holds an LF that does not come after a CR (a lone LF inside a line).
bool AppendCp932AsUtf8WithLineFeeds(std::string& out, std::string_view cp932);

// Puts the code page 932 form of the Unicode character `codePoint` (one or
// two bytes) at `out` and returns its length; the form is glibc's CP932, so
// a Shift_JIS text decoded to Unicode comes back byte for byte. "?" for a
// character with no form.
std::size_t CodePointAsCp932(char32_t codePoint, char* out);

// The table behind CodePointAsCp932, for loops that look up many characters:
// for each code point below 0x10000, its code page 932 form (a value below
// 0x100 is one byte, above it two), or 0 where CodePointAsCp932 must be asked.
const std::uint16_t* Cp932CodeTable();

// `text` without a last byte that is the first half of a double-byte
// character, as left where a fixed-width field cuts through a character.
std::string_view WithoutCutCharacter(std::string_view text);

}  // namespace pelavoro
