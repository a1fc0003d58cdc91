/*
 * Reads the collect-every-return switch once at start-up and holds the out-of-line parts of the
 * collection checks.
 */
#include "script/collection_guard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/cycle_collector.h"

namespace as3 {

namespace {

bool switched_on(const char* name) {
  const char* value = std::getenv(name);
  // Set means non-empty and not "0": "1" or "yes" turn it on, while "" and "0" leave it off.
  return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace

const bool collect_every_return = switched_on("KORVANEL_COLLECT_EVERY_RETURN");

void collect_at_every_return() {
  if (tracked_objects().enabled) collect_cycles(true);
}

#if KORVANEL_CHECK_COLLECTIONS
void collection_started_while_held() {
  std::fprintf(stderr,
               "korvanel: a cycle collection started while %u script frame(s) and %u native "
               "section(s) holding plain pointers were live\n",
               collection_holds.frames, collection_holds.sections);
  std::abort();
}
#endif

}  // namespace as3
