/*
 * Scans /proc/self/status line by line for VmRSS and VmHWM in kB. A field whose line is absent
 * keeps -1, as does everything when the file cannot be opened.
 */
#include "player/resident_memory.h"

#include <cstdio>

namespace player {

ResidentMemory read_resident_memory() {
  ResidentMemory memory;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return memory;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    long kb = 0;
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) memory.current_kb = kb;
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) memory.peak_kb = kb;
  }
  std::fclose(status);
  return memory;
}

}  // namespace player
