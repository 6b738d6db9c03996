/*
 * Tells a trail byte from a lead byte by scanning backwards only.
 */
#include "text/ShiftJis.h"

namespace pelavoro {

bool IsSecondByte(std::string_view text, std::size_t position) {
  if (position < 2 || position > text.size()) return false;
  std::size_t run = 0;
  for (std::size_t i = position - 1; i > 0 && IsLeadByte(static_cast<unsigned char>(text[i - 1]));
       --i) {
    ++run;
  }
  // In 81 81 41 the first two pair up (run 2), so 41 stands alone.
  return run % 2 == 1;
}

}  // namespace pelavoro
