#include "player/memory_policy.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace player {

void keep_freed_memory() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
  // Blocks below 16 MiB come from the heap rather than from their own mappings (16 MiB is the
  // largest threshold the allocator accepts on 32-bit systems), and the heap's free top goes back
  // to the system only beyond 64 MiB.
  mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace player
