// The plain-byte scan of PlainBytes.h with SSE2, which every x86-64 has:
// sixteen bytes compared at once.
#pragma once

#include <emmintrin.h>

#include <bit>

namespace pelavoro {

// How many of the 16 bytes at `in` come before the first one that is 0x80
// or above or one of `Stops`; 16 when there is none. All 16 must be there.
template <char... Stops>
inline unsigned PlainBytesIn16(const unsigned char* in) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  // The top bit of each byte is the first test itself.
  __m128i stops = bytes;
  ((stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Stops)))), ...);
  const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
  return mask == 0 ? 16 : static_cast<unsigned>(std::countr_zero(mask));
}

}  // namespace pelavoro
