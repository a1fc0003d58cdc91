#include "files/level_list.h"

#include <algorithm>

#include "files/data_layout.h"

namespace files {

namespace fs = std::filesystem;

std::vector<std::string> list_level_names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    // The type the directory listing gave; links and unknown types are resolved through the
    // entry's status, which follows links (a dangling link is "not found", not an error).
    fs::file_type type = entry.symlink_status().type();
    if (type == fs::file_type::none || type == fs::file_type::symlink) {
      type = entry.status().type();
    }
    if (type != fs::file_type::regular) continue;
    if (entry.path().extension() != fs::path(kLevelFileExtension)) continue;
    names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace files
