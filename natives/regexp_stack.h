// The stack the regular-expression engine matches on. The standard engine recurses once per
// pattern step per byte it consumes, so a match of a long text needs far more stack than the
// script calls leave on the main thread: every match runs on a thread of its own with a large
// stack, made at the first match and kept for the rest of the process.
#pragma once

#include <cstddef>
#include <functional>

namespace natives {

// The largest subject length times (pattern length + 4) that may be matched: 2^19, 32 times what
// the main thread's stack could take.
inline constexpr std::size_t kMaxRegExpWork = std::size_t{1} << 19;

// The matcher thread's stack size: kMaxRegExpWork times the most stack the engine was measured to
// take per unit of work (deeply nested groups: 56 bytes on 32-bit ARM, 144 on x86_64, 336 under
// AddressSanitizer), twice over, plus 8 MiB for what does not grow with the subject (a pattern of
// the engine's largest state count matched against a short text).
std::size_t regexp_stack_size();

// Work up to this many units runs on the caller's own stack (about 1.4 MiB of it at most, under
// AddressSanitizer), sparing a short match the hand-over to the matcher's thread and back, which
// costs far more than the match itself.
inline constexpr std::size_t kMaxRegExpWorkInPlace = std::size_t{1} << 12;

// Runs work, a match of that many units (subject length times (pattern length + 4), at most
// kMaxRegExpWork), and returns once it has finished: in place up to kMaxRegExpWorkInPlace, on the
// matcher's stack beyond, where an exception that work throws is thrown again here. There work
// runs on another thread while the caller waits: it must touch only plain data (strings, the
// compiled expression, match results), never script values, whose owner counts are not atomic.
// One work runs there at a time.
void run_match(std::size_t units, const std::function<void()>& work);

}  // namespace natives
