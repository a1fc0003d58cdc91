// The names of the levels in a data directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace files {

// The stems of the regular files (links followed) ending exactly in ".lvl" directly inside
// directory, sorted by byte order. File-system errors propagate.
std::vector<std::string> list_level_names(const std::filesystem::path& directory);

}  // namespace files
