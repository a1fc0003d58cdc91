/*
 * Holds the single process-wide record, built on the first call.
 */
#include "runtime/runtime_globals.h"

namespace runtime {

RuntimeGlobals& runtime_globals() {
  static RuntimeGlobals globals;
  return globals;
}

}  // namespace runtime
