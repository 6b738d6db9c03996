/*
 * Counts the cores the scheduler allows the caller, falling back on the hardware's count when it
 * can't tell.
 */
#include <sched.h>

#include <thread>

#include "platform/Cores.h"

namespace pelavoro {

std::size_t UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&cores));
  }
  const unsigned known = std::thread::hardware_concurrency();
  // 0 means the count is unknown.
  return known > 0 ? known : 1;
}

}  // namespace pelavoro
