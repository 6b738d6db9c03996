// The plain-byte scan one byte at a time: the form for processors without a
// vector form here, and the yardstick the vector forms are tested against.
#pragma once

namespace pelavoro {

// How many of the 16 bytes at `in` come before the first one that is 0x80
// or above or one of `Stops`; 16 when there is none. All 16 must be there.
template <char... Stops>
inline unsigned PlainBytesIn16Portable(const unsigned char* in) {
  unsigned count = 0;
  while (count < 16 && in[count] < 0x80 &&
         ((in[count] != static_cast<unsigned char>(Stops)) && ...)) {
    ++count;
  }
  return count;
}

}  // namespace pelavoro
