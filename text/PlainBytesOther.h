// The plain-byte scan of PlainBytes.h on processors without a vector form
// here.
#pragma once

#include "text/PlainBytesPortable.h"

namespace pelavoro {

template <char... Stops>
inline unsigned PlainBytesIn16(const unsigned char* in) {
  return PlainBytesIn16Portable<Stops...>(in);
}

}  // namespace pelavoro
