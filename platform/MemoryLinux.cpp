#include <malloc.h>

#include "platform/Memory.h"

namespace pelavoro {

void KeepFreedMemoryForReuse() {
  // A log's buffers (about 600 KB) come from the heap, not mmap, and the
  // heap's top is given back only above 32 MB.
  ::mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
  ::mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
}

}  // namespace pelavoro
