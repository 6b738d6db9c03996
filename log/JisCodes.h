// JIS X 0208 codes, as EUC-JP and ISO-2022-JP carry them, in Shift_JIS.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace pelavoro {

// The Shift_JIS form of the JIS X 0208 code j1 j2 (0x21-0x7E each).
constexpr std::pair<char, char> JisAsShiftJis(unsigned char j1, unsigned char j2) {
  const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
  const int s2 = j2 + ((j1 & 1) != 0 ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
  return {static_cast<char>(s1), static_cast<char>(s2)};
}

inline bool IsEucByte(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }

// For every two bytes read as one 16-bit number in the machine's order (see
// EucPairAt): when both are EUC-JP bytes (0xA1-0xFE), the Shift_JIS form of
// the JIS X 0208 pair they are, as the two bytes lie in memory; else 0. The
// pairs of a log are found with one load each.
const std::uint16_t* EucPairsAsShiftJis();

// The lead byte of a pair of EucPairsAsShiftJis; 0 for no pair.
constexpr unsigned ShiftJisLeadOf(std::uint16_t pair) {
  if constexpr (std::endian::native == std::endian::little) {
    return pair & 0xFF;
  } else {
    return pair >> 8;
  }
}

// The two bytes at `in` as the index of EucPairsAsShiftJis.
inline std::size_t EucPairAt(const unsigned char* in) {
  std::uint16_t index;
  std::memcpy(&index, in, 2);
  return index;
}

}  // namespace pelavoro
