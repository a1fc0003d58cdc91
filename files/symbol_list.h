// The symbol list "Main/symbols.txt" of the cache directory: lines "<image id>\t<class name>\n".
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace files {

// Writes the list (through a ".part" file and a rename), creating "Main" as needed.
// Throws std::runtime_error "<path of symbols.txt>: write failed".
void write_symbols_file(const std::filesystem::path& cache_dir,
                        const std::map<std::string, uint16_t>& symbols);

// Class name -> path of that image's texture-cache file; empty when the list is missing.
// A bad id text throws std::invalid_argument / std::out_of_range from std::stoi.
std::map<std::string, std::filesystem::path> read_symbols_file(const std::filesystem::path& cache_dir);

}  // namespace files
