/*
 * Writes and reads the symbols file of a cache directory. Each line holds a decimal id, a tab and
 * a name, in the map's name order. Writing goes through write_file_atomically. Reading maps each
 * name to the cached image path of its id, not to the id itself.
 */
#include "files/symbol_list.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "files/data_layout.h"
#include "files/file_io.h"

namespace files {

namespace fs = std::filesystem;

void write_symbols_file(const fs::path& cache_dir, const std::map<std::string, uint16_t>& symbols) {
  const fs::path path = symbols_file_path(cache_dir);
  // write_file_atomically creates no directory, so the parent is made here first.
  fs::create_directories(path.parent_path());
  std::string text;
  for (const auto& [name, id] : symbols) {
    text += std::to_string(id);
    text += '\t';
    text += name;
    text += '\n';
  }
  try {
    write_file_atomically(path, text.data(), text.size());
  } catch (const fs::filesystem_error&) {
    throw;  // the rename's own error says more than a generic message
  } catch (const std::runtime_error&) {
    // Other write failures are reported under the symbols file's own path rather than the ".part"
    // path.
    throw std::runtime_error(path_to_string(path) + ": write failed");
  }
}

std::map<std::string, fs::path> read_symbols_file(const fs::path& cache_dir) {
  std::map<std::string, fs::path> symbols;
  std::ifstream in(symbols_file_path(cache_dir));
  // A missing or unopenable file gives an empty map, not an error.
  if (!in) return symbols;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    // Lines without a tab are skipped. A name containing a tab keeps everything after the first
    // one.
    if (line.empty() || tab == std::string::npos) continue;
    // std::stoi throws std::invalid_argument when the text before the tab does not start with a
    // number.
    const int id = std::stoi(line.substr(0, tab));
    // A name listed twice keeps the path from its last line.
    symbols[line.substr(tab + 1)] = swf_image_cache_path(cache_dir, static_cast<uint16_t>(id));
  }
  return symbols;
}

}  // namespace files
