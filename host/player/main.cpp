// korvanel: the player.
#include <cstdio>
#include <exception>

#include "host/player/memory_policy.h"
#include "host/player/options.h"
#include "host/player/run.h"

int main(int argc, char** argv) {
  host::keep_freed_memory();
  try {
    host::Options options;
    if (!host::read_options(argc, argv, host::process_environment(), options)) {
      // Bad options print the usage to stderr, named after argv[0] or "korvanel" when argc is 0,
      // and exit with status 2.
      std::fputs(host::usage_text(argc > 0 ? argv[0] : "korvanel").c_str(), stderr);
      return 2;
    }
    return host::run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvanel: %s\n", e.what());
    return 1;
  }
}
