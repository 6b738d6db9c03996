// How many bytes one undecodable piece of UTF-8 spans, so that it becomes
// one "?" on every system.
#pragma once

#include <cstddef>
#include <string_view>

namespace pelavoro {

// The lead byte at the start of `rest` and the continuation bytes after it,
// up to the length the lead byte announces. `rest` is not empty.
inline std::size_t Utf8UnitLength(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  std::size_t unit = 1;
  while (unit < length && unit < rest.size() &&
         (static_cast<unsigned char>(rest[unit]) & 0xC0) == 0x80) {
    ++unit;
  }
  return unit;
}

}  // namespace pelavoro
