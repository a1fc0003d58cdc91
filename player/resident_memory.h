// The process's resident memory as the kernel reports it, for the frame statistics.
#pragma once

namespace player {

struct ResidentMemory {
  long current_kb = -1;  // VmRSS; -1 when unknown
  long peak_kb = -1;     // VmHWM; -1 when unknown
};

// Reads /proc/self/status; both fields stay -1 where it cannot be read (a system without /proc).
ResidentMemory read_resident_memory();

}  // namespace player
