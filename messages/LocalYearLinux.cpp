/*
 * Takes the local year from the system clock.
 */
#include <ctime>

#include "messages/LogDate.h"

namespace pelavoro {

int CurrentLocalYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900: 97 gives 1997.
  return local.tm_year + 1900;
}

}  // namespace pelavoro
