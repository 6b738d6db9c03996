// The one code page 932 rule the program needs without decoding text: which
// bytes are the second half of a double-byte character.
#pragma once

#include <cstddef>
#include <string_view>

namespace pelavoro {

// True for the bytes 129-159 and 224-252, which start a double-byte character.
constexpr bool IsLeadByte(unsigned char byte) {
  return (byte >= 129 && byte <= 159) || (byte >= 224 && byte <= 252);
}

// True when the byte at `position` (counted from 1) is the second byte of a
// double-byte character: the run of lead-range bytes directly in front of it
// has odd length.
bool IsSecondByte(std::string_view text, std::size_t position);

}  // namespace pelavoro
