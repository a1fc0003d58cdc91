/*
 * Tests the path builders for the data directory (movie, level and desktop level files) and the
 * cache directory (compiled movie, symbol list, per-level texture files and per-image movie
 * textures). It also tests the check that keeps texture cache names inside their own subdirectory.
 * Names with spaces or extra dots are joined exactly as given, and an image id is printed in
 * decimal across the whole 0 to 65535 range.
 */
#include "files/data_layout.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/files/expect_error.h"

using namespace files;

namespace fs = std::filesystem;

namespace {

TEST(DataLayout, NamesEveryFileOfTheDataAndCacheDirectories) {
  const fs::path data = "data";
  EXPECT_EQ(movie_file_path(data), fs::path("data/Main.swf"));
  EXPECT_EQ(level_file_path(data, "Meadow"), fs::path("data/Meadow.lvl"));
  EXPECT_EQ(desktop_level_file_path(data, "Meadow"), fs::path("data/desktop/Meadow.lvl"));
  const fs::path cache = "cache";
  EXPECT_EQ(abc_file_path(cache), fs::path("cache/Main.abc"));
  EXPECT_EQ(symbols_file_path(cache), fs::path("cache/Main/symbols.txt"));
  EXPECT_EQ(texture_cache_path(cache, "level1", "tex0"), fs::path("cache/level1/tex0.tex"));
  EXPECT_EQ(texture_cache_path(cache, "a b", "x.y..z"), fs::path("cache/a b/x.y..z.tex"));
  EXPECT_EQ(texture_cache_path(cache, "...", "..."), fs::path("cache/.../....tex"));
  EXPECT_EQ(swf_image_cache_path(cache, 17), fs::path("cache/Main/17.tex"));
  EXPECT_EQ(swf_image_cache_path(cache, 0), fs::path("cache/Main/0.tex"));
  EXPECT_EQ(swf_image_cache_path(cache, 65535), fs::path("cache/Main/65535.tex"));
}

// Each bad name is tried both as the level part and as the image part. The message quotes the
// name, showing a NUL byte as \x00, and both slash kinds are refused.
TEST(DataLayout, TextureCachePathRefusesNamesThatLeaveTheCacheDirectory) {
  struct Case {
    std::string name;
    std::string shown;  // as the message quotes it
  };
  const Case cases[] = {
      {"", "\"\""},
      {".", "\".\""},
      {"..", "\"..\""},
      {"/etc/passwd", "\"/etc/passwd\""},
      {"/", "\"/\""},
      {"../up", "\"../up\""},
      {"a/b", "\"a/b\""},
      {"a\\b", "\"a\\b\""},
      {std::string("a\0b", 3), "\"a\\x00b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    expect_error<std::runtime_error>([&] { texture_cache_path("cache", c.name, "ok"); },
                                     "bad texture cache level name " + c.shown + ": not a plain file name");
    expect_error<std::runtime_error>(
        [&] { texture_cache_path("cache", "lvl", c.name); },
        "bad texture cache image name " + c.shown + " of level \"lvl\": not a plain file name");
  }
  // The movie's own entries of the cache directory: "Main" holds its images and the symbol list.
  for (const char* name : {"Main", "Main.abc", "Main.abc.part"}) {
    SCOPED_TRACE(name);
    expect_error<std::runtime_error>([&] { texture_cache_path("cache", name, "ok"); },
                                     "bad texture cache level name \"" + std::string(name) +
                                         "\": the movie's own entry in the cache directory");
  }
  // The reserved-name check compares whole names and is case-sensitive, so "main" and "Main.abcd"
  // are ordinary level names.
  EXPECT_EQ(texture_cache_path("cache", "main", "1"), fs::path("cache/main/1.tex"));
  EXPECT_EQ(texture_cache_path("cache", "Main.abcd", "1"), fs::path("cache/Main.abcd/1.tex"));
}

}  // namespace
