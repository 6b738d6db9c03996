// Date conversion on any text. Properties: it either refuses with
// nothing or gives "D Mon YYYY HH:MM:00" with a real date.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "messages/LogDate.h"

namespace {

// Empty text is refused too, so a missing field fails like a stray letter.
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes give a year from 1 to 9000: 0x07 0xE8 is 2024, so the year is 2025.
  const int currentYear = 1 + (data[0] << 8 | data[1]) % 9000;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::optional<pelavoro::LogDate> date = pelavoro::ParseLogDate(text, currentYear);
  if (!date) return 0;
  const std::string formatted = pelavoro::MailDate(*date);
  // day, month name, year, time
  const std::size_t space1 = formatted.find(' ');
  // With no space at all, find gives npos, which fails here too.
  FUZZ_CHECK(space1 == 1 || space1 == 2);
  FUZZ_CHECK(AllDigits(formatted.substr(0, space1)) && formatted[0] != '0');
  static constexpr std::array<std::string_view, 12> kMonths{
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  bool knownMonth = false;
  for (auto month : kMonths) knownMonth |= formatted.substr(space1 + 1, 3) == month;
  FUZZ_CHECK(knownMonth);
  // A month name matched, so three characters follow the space and this substr cannot start past
  // the end.
  const std::string_view rest = std::string_view(formatted).substr(space1 + 4);
  // In " 2024 09:05:00" the year starts at 1, the hour at 6 and the minute at 9; testing the size
  // first keeps the indexes in range.
  FUZZ_CHECK(rest.size() == 14 && rest[0] == ' ' && rest[5] == ' ' && rest[8] == ':' &&
             rest[11] == ':' && rest.substr(12) == "00");
  FUZZ_CHECK(AllDigits(rest.substr(1, 4)) && AllDigits(rest.substr(6, 2)) &&
             AllDigits(rest.substr(9, 2)));
  // Both fields are known to be two digits by now, so stoi cannot throw.
  FUZZ_CHECK(std::stoi(std::string(rest.substr(6, 2))) < 24);
  FUZZ_CHECK(std::stoi(std::string(rest.substr(9, 2))) < 60);
  return 0;
}
