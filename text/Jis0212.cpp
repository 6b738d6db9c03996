#include <algorithm>
#include <array>
#include <iterator>

#include "text/CodePage.h"

namespace pelavoro {
namespace {

struct Jis0212Code {
  std::uint16_t jis;  // second and third byte of the EUC-JP sequence
  std::uint16_t cp932;
};

// Sorted by `jis`.
constexpr Jis0212Code kJis0212Codes[] = {
#include "text/Jis0212Table.inc"
};

}  // namespace

std::uint16_t Jis0212AsCp932(unsigned char second, unsigned char third) {
  const auto jis = static_cast<std::uint16_t>(second << 8 | third);
  const auto* found = std::lower_bound(
      std::begin(kJis0212Codes), std::end(kJis0212Codes), jis,
      [](const Jis0212Code& code, std::uint16_t value) { return code.jis < value; });
  return found != std::end(kJis0212Codes) && found->jis == jis ? found->cp932 : 0;
}

}  // namespace pelavoro
