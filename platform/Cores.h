// How many cores this process may run on, for work that can be shared out.
#pragma once

#include <cstddef>

namespace pelavoro {

// At least 1; on Linux the cores of the process's affinity (taskset).
std::size_t UsableCores();

}  // namespace pelavoro
