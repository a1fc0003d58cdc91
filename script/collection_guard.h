// When a cycle collection may start. A collection clears the references of every object that only
// a cycle keeps alive, so it must not start while anything points at such an object without
// counting: a script frame (its registers and its captured scope chain are plain references into
// the callee), or native code keeping a plain pointer or reference across a call into script. The
// machine collects only after an outermost script call has returned; native code that calls script
// while keeping such pointers marks the section with a CollectionGuard, and the collections that
// come due inside it wait for the next outermost return after it.
//
// The sanitizer build checks the rule: a collection that starts while a script frame or a marked
// section is live ends the program with a message naming both counts.
#pragma once

#include <cstdint>

namespace as3 {

#if defined(__SANITIZE_ADDRESS__)
#define KORVANEL_CHECK_COLLECTIONS 1
#else
#define KORVANEL_CHECK_COLLECTIONS 0
#endif

// What holds back collections on this thread.
struct CollectionHolds {
  uint32_t frames = 0;    // live script frames (counted only where collections are checked)
  uint32_t sections = 0;  // live CollectionGuards
};
inline constinit thread_local CollectionHolds collection_holds;

// A native section that keeps plain pointers to script objects across calls into script: no
// collection starts while it lives.
class CollectionGuard {
 public:
  CollectionGuard() { ++collection_holds.sections; }
  ~CollectionGuard() { --collection_holds.sections; }
  CollectionGuard(const CollectionGuard&) = delete;
  CollectionGuard& operator=(const CollectionGuard&) = delete;
};

// Whether a collection that comes due may run now (no marked section is live).
inline bool collections_allowed() {
  return collection_holds.sections == 0;
}

// Counts a script frame for the check; nothing where collections are not checked.
class ScriptFrameMark {
 public:
#if KORVANEL_CHECK_COLLECTIONS
  ScriptFrameMark() {
    ++collection_holds.frames;
  }
  ~ScriptFrameMark() {
    --collection_holds.frames;
  }
#else
  ScriptFrameMark() = default;
#endif
  ScriptFrameMark(const ScriptFrameMark&) = delete;
  ScriptFrameMark& operator=(const ScriptFrameMark&) = delete;
};

#if KORVANEL_CHECK_COLLECTIONS
// Reports the live frames and sections on the standard error and aborts.
[[noreturn]] void collection_started_while_held();
#endif

// The check at the start of every collection: ends the program if a script frame or a marked
// section is live (where collections are checked; nothing elsewhere).
inline void check_collection_start() {
#if KORVANEL_CHECK_COLLECTIONS
  if (collection_holds.frames != 0 || collection_holds.sections != 0) collection_started_while_held();
#endif
}

// KORVANEL_COLLECT_EVERY_RETURN=1 in the environment at start-up: a full collection after every
// outermost script call, wherever one may run, so that a plain pointer kept across a script call
// meets the collection that would free its object (a test mode; the machine is much slower).
extern const bool collect_every_return;

}  // namespace as3
