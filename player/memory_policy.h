// How the process's allocator treats large blocks that the script world frees.
#pragma once

namespace player {

// Keeps freed memory of large blocks in the process for reuse instead of handing it back to the
// system at once. Growing arrays and strings allocate ever larger blocks and free the old ones;
// with the allocator's defaults each such block is mapped fresh from the system and faulted in
// page by page, which costs more than the script work that fills it. Call once, first thing in
// main; a no-op where the C library offers no such setting.
void keep_freed_memory();

}  // namespace player
