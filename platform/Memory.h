// How the C library keeps the memory a run frees.
#pragma once

namespace pelavoro {

// Asks that the memory freed at the end of each log be kept for the next,
// rather than given back to the system and faulted in again: a run over
// many small logs spent a third of its time there. Called once, before a
// run over many logs.
void KeepFreedMemoryForReuse();

}  // namespace pelavoro
