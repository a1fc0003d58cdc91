/*
 * Runs the converter's main entry in this process with a built argument list, captures what it
 * writes to its output and error streams, and checks the exit status, the exact messages and the
 * files left in a temporary cache directory. Each test builds its own data directory, holding a
 * movie and level files made by the writers, except one test, which uses the sample data and
 * compares against a stored expected cache. The tests cover usage errors, the stops on a missing
 * or broken input that keep earlier outputs, names that are refused before anything is written,
 * links planted in the cache, and the size count in the summary line.
 */
#include "convert/converter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "convert/texture_decoders.h"
#include "files/symbol_list.h"
#include "tests/convert/fixtures.h"
#include "tests/support/temp_dir.h"
#include "writers/level_writer.h"
#include "writers/swf_writer.h"

using namespace files;
using namespace convert;
using namespace writers;

namespace fs = std::filesystem;

namespace {

// One run of the converter: the value convert_main returned, and the whole text written to its
// output and error streams.
struct ProgramRun {
  int status = 0;
  std::string out;
  std::string err;
};

// Rewinds first because convert_main leaves the position at the end of what it wrote; reads
// 4096-byte chunks until fread gives 0, then closes the stream, so it can be read only once.
std::string read_stream(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, n);
  std::fclose(f);
  return text;
}

// Puts the program name in front as argv[0], so {data, cache} gives argc 3; the pointers point
// into the strings of this local copy of args, which outlives the call, and the trailing null is
// not counted in argc.
ProgramRun convert(std::vector<std::string> args) {
  args.insert(args.begin(), "korvanel-convert");
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ProgramRun run;
  run.status = convert_main(static_cast<int>(args.size()), argv.data(), out, err);
  run.out = read_stream(out);
  run.err = read_stream(err);
  return run;
}

ProgramRun convert(const fs::path& data, const fs::path& cache) {
  return convert({data.string(), cache.string()});
}

// Gives an empty list for a root that does not exist, so a test can compare against a cache that
// was never made; paths are relative, slash-separated and sorted, so directory iteration order
// cannot change the result.
std::vector<std::string> files_under(const fs::path& root) {
  std::vector<std::string> out;
  if (!fs::exists(root)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), root).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A data directory of our own: a movie and desktop level files built here.
void write_movie(const fs::path& data, const SwfWriter& swf) {
  write_fixture_file(data / "Main.swf", swf.fws());
}

// A movie holding only the bytecode and no images.
SwfWriter plain_movie() {
  SwfWriter swf;
  swf.do_abc2(minimal_abc()).end();
  return swf;
}

// Writes the level file in the data directory and its desktop file of the same name under
// desktop/, which holds the textures; a test that writes only the first triggers the missing
// desktop file error.
void write_level(const fs::path& data, const std::string& name, const DesktopLevelFileWriter& desktop) {
  LevelFileWriter().name(name).write(data / (name + ".lvl"));
  desktop.write(data / "desktop" / (name + ".lvl"));
}

// Zero, one and three arguments each give status 2 and the usage line, and nothing is created, not
// even the data path given as the only argument.
TEST(Converter, UsageErrorTouchesNothing) {
  TempDir dir;
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{(dir / "data").string()},
                           std::vector<std::string>{(dir / "a").string(), (dir / "b").string(), "c"}}) {
    const ProgramRun run = convert(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "usage: korvanel-convert DATA_DIR CACHE_DIR\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Timings vary, so the output lines are matched with \d+ in place of the milliseconds and seconds.
TEST(Converter, SampleDataGivesTheExpectedCache) {
  TempDir dir;
  const ProgramRun run = convert(KORVANEL_SAMPLE_DATA, dir / "cache");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(std::regex_match(run.out, std::regex("Main\\.abc 16 bytes, 3 images\n"
                                                   "alpha/picture 32x32 png \\d+ ms\n"
                                                   "alpha/atf16x8 16x8 atf \\d+ ms\n"
                                                   "beta/stars 64x32 atf \\d+ ms\n"
                                                   "beta/gray 5x2 png \\d+ ms\n"
                                                   "0 MB in \\d+\\.\\d s\n")))
      << run.out;
  const fs::path expected = fixture("sample-cache");
  const std::vector<std::string> names = files_under(dir / "cache");
  ASSERT_EQ(names, files_under(expected));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Texture files are compared as decoded images before their bytes, so a mismatch reports
    // differing pixels and not only differing bytes.
    if (name.ends_with(".tex")) {
      expect_same_image(read_texture_cache_file(dir / "cache" / name),
                        read_texture_cache_file(expected / name));
    }
    EXPECT_EQ(slurp(dir / "cache" / name), slurp(expected / name));
  }
  // A second run over the same cache overwrites it with the same result.
  EXPECT_EQ(convert(KORVANEL_SAMPLE_DATA, dir / "cache").status, 0);
  EXPECT_EQ(files_under(dir / "cache"), names);
}

// Status 1 and no cache directory: the movie is opened before the cache directory is created.
TEST(Converter, MissingMovieFailsBeforeTheCacheIsMade) {
  TempDir dir;
  fs::create_directories(dir / "data");
  const ProgramRun run = convert(dir / "data", dir / "cache");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvanel-convert: cannot open " + (dir / "data" / "Main.swf").string() + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(dir / "cache"));
}

// Ids 4 and 9 both map to ui.Same: both textures are written, the summary counts 1 image, and the
// symbol list keeps the later id, 9.
TEST(Converter, ImagesSharingAClassNameAreAllWrittenAndListedOnce) {
  TempDir dir;
  const Bytes png = fixture_bytes("png/gray8.png");
  SwfWriter swf;
  swf.define_bits_jpeg2(4, png).define_bits_jpeg2(9, png).do_abc2(minimal_abc());
  swf.symbol_class({{4, "ui.Same"}, {9, "ui.Same"}}).end();
  write_movie(dir / "data", swf);
  const ProgramRun run = convert(dir / "data", dir / "cache");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("Main.abc 16 bytes, 1 images\n")) << run.out;
  EXPECT_TRUE(std::regex_match(run.out, std::regex("Main\\.abc 16 bytes, 1 images\n0 MB in \\d+\\.\\d s\n")))
      << run.out;
  EXPECT_EQ(files_under(dir / "cache"),
            (std::vector<std::string>{"Main.abc", "Main/4.tex", "Main/9.tex", "Main/symbols.txt"}));
  const auto symbols = read_symbols_file(dir / "cache");
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols.at("ui.Same"), dir / "cache" / "Main" / "9.tex");
}

// Level a is converted and its texture written before b's desktop file is found missing; the run
// then stops with status 1.
TEST(Converter, MissingDesktopFileStopsAfterEarlierLevels) {
  TempDir dir;
  write_movie(dir / "data", plain_movie());
  write_level(dir / "data", "a", DesktopLevelFileWriter().texture("t", fixture_bytes("png/rgba8.png")));
  LevelFileWriter().name("b").write(dir / "data" / "b.lvl");
  const ProgramRun run = convert(dir / "data", dir / "cache");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvanel-convert: cannot open " + (dir / "data" / "desktop" / "b.lvl").string() + "\n");
  EXPECT_TRUE(std::regex_match(run.out, std::regex("Main\\.abc 16 bytes, 0 images\na/t 5x3 png \\d+ ms\n")))
      << run.out;
  EXPECT_TRUE(fs::exists(dir / "cache" / "a" / "t.tex"));
}

// The ATF copy is cut by 3 bytes: "first" is written, "broken" stops the run with the ATF error,
// and "never" is not reached.
TEST(Converter, BadTextureStopsTheRunAndKeepsEarlierFiles) {
  TempDir dir;
  write_movie(dir / "data", plain_movie());
  Bytes truncated = fixture_bytes("atf/atf16x8.atf");
  truncated.resize(truncated.size() - 3);
  write_level(dir / "data", "lvl",
              DesktopLevelFileWriter()
                  .texture("first", fixture_bytes("atf/atf16x8.atf"), true)
                  .texture("broken", truncated, true)
                  .texture("never", fixture_bytes("png/gray8.png")));
  const ProgramRun run = convert(dir / "data", dir / "cache");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvanel-convert: ATF: truncated\n");
  EXPECT_TRUE(
      std::regex_match(run.out, std::regex("Main\\.abc 16 bytes, 0 images\nlvl/first 16x8 atf \\d+ ms\n")))
      << run.out;
  EXPECT_EQ(files_under(dir / "cache"),
            (std::vector<std::string>{"Main.abc", "Main/symbols.txt", "lvl/first.tex"}));
}

// Each name gets a fresh directory; "ok" comes first and is written before the bad name stops the
// run, and the error quotes the bad name.
TEST(Converter, TextureNamesThatWouldLeaveTheLevelDirectoryAreRefused) {
  for (const std::string name : {"../x", "/tmp/korvanel-convert-escape", "", ".", "..", "a/b"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    write_movie(dir / "data", plain_movie());
    write_level(dir / "data", "lvl",
                DesktopLevelFileWriter()
                    .texture("ok", fixture_bytes("png/gray8.png"))
                    .texture(name, fixture_bytes("png/gray8.png")));
    const ProgramRun run = convert(dir / "data", dir / "cache");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("korvanel-convert: ")) << run.err;
    EXPECT_NE(run.err.find("\"" + name + "\""), std::string::npos) << run.err;  // names the texture
    EXPECT_EQ(files_under(dir / "cache"),
              (std::vector<std::string>{"Main.abc", "Main/symbols.txt", "lvl/ok.tex"}));
    // The 3 data files are Main.swf, lvl.lvl and desktop/lvl.lvl.
    EXPECT_EQ(files_under(dir.path()).size(), 6u);  // 3 in the cache, 3 data files
    EXPECT_FALSE(fs::exists("/tmp/korvanel-convert-escape.tex"));
  }
}

// A level named like the movie's entries of the cache directory would overwrite its images
// ("Main") or fail on its bytecode file ("Main.abc"): refused before any level is converted.
TEST(Converter, LevelsNamedLikeTheMoviesEntriesAreRefused) {
  for (const std::string name : {"Main", "Main.abc"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const Bytes png = fixture_bytes("png/gray8.png");
    SwfWriter swf;
    swf.define_bits_jpeg2(1, png).do_abc2(minimal_abc()).symbol_class({{1, "ui.Logo"}}).end();
    write_movie(dir / "data", swf);
    write_level(dir / "data", "a", DesktopLevelFileWriter().texture("t", png));
    write_level(dir / "data", name, DesktopLevelFileWriter().texture("1", fixture_bytes("png/rgba8.png")));
    const ProgramRun run = convert(dir / "data", dir / "cache");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "korvanel-convert: bad texture cache level name \"" + name +
                           "\": the movie's own entry in the cache directory\n");
    // The cache holds only the movie's entries, and Main/1.tex still decodes to the movie's own
    // image, so the level's texture "1" never overwrote it.
    EXPECT_EQ(files_under(dir / "cache"),
              (std::vector<std::string>{"Main.abc", "Main/1.tex", "Main/symbols.txt"}));
    expect_same_image(read_texture_cache_file(dir / "cache" / "Main" / "1.tex"),
                      decode_png_image(png.data(), png.size()));
  }
}

// Links planted in the cache directory: the converter writes through none of them.
TEST(Converter, PlantedLinksInTheCacheAreNotFollowed) {
  // Main.abc.part is planted as a link to a file outside the cache, and lvl as a link to another
  // directory; the run must fail at lvl without writing through either.
  TempDir dir;
  write_movie(dir / "data", plain_movie());
  write_level(dir / "data", "lvl", DesktopLevelFileWriter().texture("t", fixture_bytes("png/gray8.png")));
  const Bytes precious = {'k', 'e', 'e', 'p'};
  write_fixture_file(dir / "precious.txt", precious);
  fs::create_directories(dir / "elsewhere");
  fs::create_directories(dir / "cache");
  fs::create_symlink(dir / "precious.txt", dir / "cache" / "Main.abc.part");
  fs::create_directory_symlink(dir / "elsewhere", dir / "cache" / "lvl");

  const ProgramRun run = convert(dir / "data", dir / "cache");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvanel-convert: " + (dir / "cache" / "lvl").string() +
                         ": a symbolic link, not a cache directory\n");
  EXPECT_EQ(slurp(dir / "precious.txt"), precious);
  // Main.abc is a regular file holding the bytecode, and precious.txt is unchanged, so the
  // bytecode was written without following the planted .part link.
  EXPECT_EQ(fs::symlink_status(dir / "cache" / "Main.abc").type(), fs::file_type::regular);
  EXPECT_EQ(slurp(dir / "cache" / "Main.abc"), minimal_abc());
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

// Uses libpng's simplified writer twice: the first call with a null buffer only reports the size
// needed, the second fills the buffer, and the size it reports is kept.
Bytes opaque_png(uint32_t width, uint32_t height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(std::size_t{width} * height * 4, 200);
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// At four bytes per pixel, big is 4,194,304 bytes and small is 1,044,480, which is 5,238,784 in
// total and is shown as 4.
TEST(Converter, SummaryCountsWholeMebibytesOfLevelTextures) {
  TempDir dir;
  write_movie(dir / "data", plain_movie());
  const Bytes big = opaque_png(1024, 1024);
  write_level(dir / "data", "one",
              DesktopLevelFileWriter().texture("big", big).texture("small", opaque_png(1024, 255)));
  const ProgramRun run = convert(dir / "data", dir / "cache");
  ASSERT_EQ(run.status, 0) << run.err;
  // 4 MiB + 1020 KiB: the remainder is dropped.
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\n4 MB in \\d+\\.\\d s\n$"))) << run.out;
}

}  // namespace
