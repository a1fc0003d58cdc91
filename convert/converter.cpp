/*
 * Converts a game's data directory into a cache in two phases. First it parses the movie file,
 * writes its bytecode, decodes each image into a texture cache file and writes a table from class
 * name to image id. Then it lists the levels, checks all their names, and decodes every texture of
 * every level's desktop file, ATF or PNG, into per-level cache files. A line goes to out for the
 * movie, for each texture and for the total, flushed right away. convert_main turns a wrong
 * argument count into exit status 2 and any std::exception into 1.
 */
#include "convert/converter.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "convert/swf_reader.h"
#include "convert/texture_decoders.h"
#include "files/data_layout.h"
#include "files/desktop_level_file.h"
#include "files/file_io.h"
#include "files/level_list.h"
#include "files/symbol_list.h"
#include "files/texture_cache.h"

namespace convert {

using namespace files;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

void convert_data(const fs::path& data_dir, const fs::path& cache_dir, std::FILE* out) {
  const Clock::time_point t0 = Clock::now();

  SwfContents movie;
  {
    // The raw file lives only in this block, so its bytes are freed once parsed.
    const std::vector<uint8_t> swf = read_whole_file(movie_file_path(data_dir), kMaxMovieFileSize);
    movie = read_swf_file(swf.data(), swf.size());
  }

  fs::create_directories(cache_dir);
  write_file_atomically(abc_file_path(cache_dir), movie.abc.data(), movie.abc.size());

  std::map<std::string, uint16_t> symbols;
  for (const SwfImage& image : movie.images) {
    const fs::path path = swf_image_cache_path(cache_dir, image.id);
    const Pixmap pixmap = decode_png_image(image.png.data(), image.png.size());
    write_texture_cache_file(path, pixmap);
    // A repeated class name keeps the last image's id.
    symbols[image.class_name] = image.id;
  }
  write_symbols_file(cache_dir, symbols);
  // symbols.size() counts distinct class names, which is fewer than the images when names repeat.
  std::fprintf(out, "%s %zu bytes, %zu images\n", kAbcFileName, movie.abc.size(), symbols.size());
  std::fflush(out);
  // Drops the parsed movie before the texture phase.
  movie = SwfContents{};

  // A level's textures go into a directory of its name: one named like the movie's own entries
  // would overwrite them. Refused before any level is converted.
  const std::vector<std::string> levels = list_level_names(data_dir);
  for (const std::string& level : levels)
    check_texture_cache_level_name(level);

  uint32_t total_bytes = 0;
  for (const std::string& level : levels) {
    const DesktopLevelData desktop = parse_desktop_level_file(desktop_level_file_path(data_dir, level));
    for (const DesktopTexture& texture : desktop.textures) {
      const Clock::time_point t1 = Clock::now();
      // The name becomes a file name: check it before decoding anything for it.
      const fs::path path = texture_cache_path(cache_dir, level, texture.name);
      const Pixmap pixmap = texture.isAtf ? decode_atf_texture(texture.data.data(), texture.data.size())
                                          : decode_png_image(texture.data.data(), texture.data.size());
      write_texture_cache_file(path, pixmap);
      const Clock::time_point t2 = Clock::now();
      // Whole milliseconds, truncated: 2,999,999 ns prints as 2 ms.
      const long long ms = std::chrono::duration_cast<std::chrono::nanoseconds>(t2 - t1).count() / 1000000;
      std::fprintf(out, "%s/%s %dx%d %s %lld ms\n", level.c_str(), texture.name.c_str(),
                   static_cast<int>(pixmap.width), static_cast<int>(pixmap.height),
                   texture.isAtf ? "atf" : "png", ms);
      std::fflush(out);
      total_bytes += static_cast<uint32_t>(pixmap.pixels.size());
    }
  }

  const double seconds =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count()) /
      1e9;
  // Shifting by 20 gives whole mebibytes, rounded down: 3,000,000 bytes prints as 2 MB.
  std::fprintf(out, "%zu MB in %.1f s\n", static_cast<std::size_t>(total_bytes >> 20), seconds);
  std::fflush(out);
}

}  // namespace

int convert_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
  if (argc != 3) {
    // Falls back to a fixed program name when argv is empty.
    std::fprintf(err, "usage: %s DATA_DIR CACHE_DIR\n", argc > 0 ? argv[0] : "korvanel-convert");
    return 2;
  }
  try {
    convert_data(fs::path(argv[1]), fs::path(argv[2]), out);
  } catch (const std::exception& e) {
    // Flushes the progress lines before the message, so they come out in order when out and err go
    // to the same place.
    std::fflush(out);
    std::fprintf(err, "korvanel-convert: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace convert
