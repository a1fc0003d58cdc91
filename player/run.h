// The whole life of the player after its command line was accepted.
#pragma once

#include "player/options.h"

namespace player {

// Brings up SDL, the window with its GL ES 2.0 context, the renderer, the audio output (interactive
// runs) and the game state, runs the frame loop, and tears everything down in order. Returns 0, or
// 1 when SDL, the window or the context failed or a screenshot failed. Start-up errors propagate
// after everything acquired so far was released.
int run(const Options& options);

// In sanitizer builds, keeps every library loaded so far mapped for the life of the process (the
// GL drivers' state would otherwise show as leaks once SDL unloads them); nothing otherwise.
void keep_libraries_loaded();

}  // namespace player
