// The converter program: fills the cache directory from the game's data directory.
#pragma once

#include <cstdio>

namespace convert {

// Runs the converter with the program's arguments, printing progress lines on out and usage and
// error lines on err. Returns the exit status: 0 on success, 1 after an error, 2 on a usage error.
int convert_main(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace convert
