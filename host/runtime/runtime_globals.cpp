/*
 * Holds the process's single RuntimeGlobals, built on first use as a function-local static.
 */
#include "host/runtime/runtime_globals.h"

namespace host {

RuntimeGlobals& runtime_globals() {
  static RuntimeGlobals globals;
  return globals;
}

}  // namespace host
