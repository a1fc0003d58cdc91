/*
 * Tests the texture cache file: a 16-byte little-endian header of magic, version 1, width and
 * height, followed by width times height times 4 pixel bytes. write_texture_cache_file creates
 * parent directories, writes through a .part file and refuses a symlinked level directory.
 * read_texture_cache_file checks the magic and version, refuses oversized images before reading
 * pixels, ignores trailing bytes and reports each short read by the offset where it failed.
 */
#include "files/texture_cache.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/files/expect_error.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"
#include "writers/level_writer.h"

using namespace files;
using namespace writers;

namespace fs = std::filesystem;

namespace {

// Only the 16 header bytes; callers append any pixels.
Bytes header(uint32_t width, uint32_t height, uint32_t version = 1) {
  return LeBytes().raw("SMTX").u32(version).u32(width).u32(height).bytes();
}

TEST(TextureCache, WritesTheExactFormatAndReadsItBack) {
  TempDir dir;
  const fs::path path = dir / "cache" / "level1" / "tex0.tex";  // parents created by the writer
  Pixmap pixmap{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  write_texture_cache_file(path, pixmap);
  // 24 bytes: the 16-byte header with width 2 and height 1, then 2 * 1 * 4 = 8 pixel bytes exactly
  // as given.
  EXPECT_EQ(slurp(path),
            (Bytes{0x53, 0x4D, 0x54, 0x58, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(fs::exists(dir / "cache" / "level1" / "tex0.tex.part"));
  const Pixmap back = read_texture_cache_file(path);
  EXPECT_EQ(back.width, 2u);
  EXPECT_EQ(back.height, 1u);
  EXPECT_EQ(back.pixels, pixmap.pixels);
}

TEST(TextureCache, EmptyImagesAndTrailingBytes) {
  TempDir dir;
  // A width of 0 means 0 pixel bytes at any height, so the header alone is a complete file.
  Bytes zero_width = header(0, 5);
  write_fixture_file(dir / "zero.tex", zero_width);
  const Pixmap empty = read_texture_cache_file(dir / "zero.tex");
  EXPECT_EQ(empty.width, 0u);
  EXPECT_EQ(empty.height, 5u);
  EXPECT_TRUE(empty.pixels.empty());

  // A 1 x 1 image takes 4 pixel bytes; the second group of four lies past the image and is
  // ignored.
  Bytes trailing = LeBytes().raw(header(1, 1)).raw(Bytes{9, 8, 7, 6}).raw(Bytes{1, 1, 1, 1}).bytes();
  write_fixture_file(dir / "trailing.tex", trailing);
  EXPECT_EQ(read_texture_cache_file(dir / "trailing.tex").pixels, (Bytes{9, 8, 7, 6}));
}

// The header bounds what is read: bytes past the pixels are never read, and an image larger than
// any texture is refused before its pixels are.
TEST(TextureCache, TheHeaderBoundsTheRead) {
  TempDir dir;
  write_fixture_file(dir / "padded.tex", LeBytes().raw(header(1, 1)).raw(Bytes{9, 8, 7, 6}).bytes());
  fs::resize_file(dir / "padded.tex", std::uintmax_t{4} << 30);  // sparse: costs no disk space
  // Only 4 pixel bytes come back from a file of 4 GiB, so the reader asks for just the count the
  // header gives.
  EXPECT_EQ(read_texture_cache_file(dir / "padded.tex").pixels, (Bytes{9, 8, 7, 6}));

  // Each file is resized to hold every pixel byte its header claims, so the refusal comes from the
  // size check and not from a short read.
  for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{8193, 8192}, {1u << 26, 2}}) {
    const fs::path path = dir / "huge.tex";
    write_fixture_file(path, header(width, height));
    fs::resize_file(path, 16 + uint64_t{width} * height * 4);
    expect_error<std::runtime_error>(
        [&] { read_texture_cache_file(path); },
        path.string() + ": image too large (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  }
}

TEST(TextureCache, MalformedFilesAreRefused) {
  TempDir dir;
  const fs::path path = dir / "bad.tex";
  const std::string version_error = path.string() + ": not a texture cache file of this version";
  struct Case {
    const char* what;
    Bytes bytes;
    std::string message;
  };
  // Short reads report the offset of the field that failed: 0 for the magic, 4 for the version, 12
  // for the height and 16 for the pixels. In the wrap cases 2^30 * 4 * 4 = 2^34 bytes becomes 0 in
  // 32 bits, and 2^31 * 2^31 * 4 = 2^64 becomes 0 in 64 bits. Either way the read must still fail
  // at 16.
  const Case cases[] = {
      {"two bytes", {'S', 'M'}, "read past end at 0"},
      {"magic only", {'S', 'M', 'T', 'X'}, "read past end at 4"},
      {"wrong magic", LeBytes().raw("XTMS").u32(1).bytes(), version_error},
      {"version 2", header(1, 1, 2), version_error},
      {"height missing", LeBytes().raw("SMTX").u32(1).u32(1).bytes(), "read past end at 12"},
      {"short pixels", LeBytes().raw(header(2, 2)).raw(Bytes(15)).bytes(), "read past end at 16"},
      // Sizes whose byte count wraps in 32 or 64 bits must not turn into a small read.
      {"byte count wraps to 0 in 32 bits", LeBytes().raw(header(0x40000000, 4)).raw(Bytes(8)).bytes(),
       "read past end at 16"},
      {"byte count wraps to 0 in 64 bits",
       LeBytes().raw(header(0x80000000, 0x80000000)).raw(Bytes(8)).bytes(), "read past end at 16"},
      {"largest sizes", header(0xFFFFFFFF, 0xFFFFFFFF), "read past end at 16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_fixture_file(path, c.bytes);
    expect_error<std::runtime_error>([&] { read_texture_cache_file(path); }, c.message);
  }
}

TEST(TextureCache, MissingFile) {
  TempDir dir;
  expect_error<std::runtime_error>([&] { read_texture_cache_file(dir / "no.tex"); },
                                   "cannot open " + (dir / "no.tex").string());
}

TEST(TextureCache, WriterPropagatesDirectoryErrors) {
  TempDir dir;
  write_fixture_file(dir / "file", {});
  // A regular file where a parent directory should be makes directory creation throw
  // filesystem_error, which the writer passes on.
  EXPECT_THROW(write_texture_cache_file(dir / "file" / "sub" / "x.tex", Pixmap{}), fs::filesystem_error);
}

TEST(TextureCache, WriterRefusesALinkedLevelDirectory) {
  TempDir dir;
  fs::create_directories(dir / "elsewhere");
  fs::create_directories(dir / "cache");
  fs::create_directory_symlink(dir / "elsewhere", dir / "cache" / "lvl");
  expect_error<std::runtime_error>(
      [&] { write_texture_cache_file(dir / "cache" / "lvl" / "t.tex", Pixmap{}); },
      (dir / "cache" / "lvl").string() + ": a symbolic link, not a cache directory");
  // The link is refused before anything is written through it, so its target directory stays
  // empty.
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

}  // namespace
