// korvanel: the player.
#include <cstdio>
#include <exception>

#include "player/memory_policy.h"
#include "player/options.h"
#include "player/run.h"

int main(int argc, char** argv) {
  player::keep_freed_memory();
  try {
    player::Options options;
    if (!player::read_options(argc, argv, player::process_environment(), options)) {
      std::fputs(player::usage_text(argc > 0 ? argv[0] : "korvanel").c_str(), stderr);
      // The exit code is 2 for a rejected command line and 1 for any exception thrown below, a
      // missing home directory included; otherwise it is whatever run returns.
      return 2;
    }
    return player::run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvanel: %s\n", e.what());
    return 1;
  }
}
