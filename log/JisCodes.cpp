/*
 * Computes the EUC-JP to Shift_JIS pair table at compile time, so the decoders share one constant
 * array; entries the loops don't reach stay 0, which ends a decoder's run of pairs.
 */
#include "log/JisCodes.h"

#include <array>
#include <bit>

namespace pelavoro {
namespace {

constexpr std::array<std::uint16_t, 65536> MakeEucPairs() {
  std::array<std::uint16_t, 65536> pairs{};
  for (unsigned first = 0xA1; first <= 0xFE; ++first) {
    for (unsigned second = 0xA1; second <= 0xFE; ++second) {
      const auto [lead, trail] = JisAsShiftJis(static_cast<unsigned char>(first & 0x7F),
                                               static_cast<unsigned char>(second & 0x7F));
      // Where char is signed, a lead such as 0x82 would sign-extend and overwrite the other byte
      // in the OR below.
      const auto leadByte = static_cast<unsigned char>(lead);
      const auto trailByte = static_cast<unsigned char>(trail);
      if constexpr (std::endian::native == std::endian::little) {
        // The byte first in memory is the low one: A4 A2 is index 0xA2A4, and its form 82 A0 is
        // stored as 0xA082.
        pairs[second << 8 | first] = static_cast<std::uint16_t>(trailByte << 8 | leadByte);
      } else {
        pairs[first << 8 | second] = static_cast<std::uint16_t>(leadByte << 8 | trailByte);
      }
    }
  }
  return pairs;
}

constexpr std::array<std::uint16_t, 65536> kEucPairs = MakeEucPairs();

}  // namespace

const std::uint16_t* EucPairsAsShiftJis() { return kEucPairs.data(); }

}  // namespace pelavoro
