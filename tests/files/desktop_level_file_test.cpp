/*
 * Tests the desktop level parser, which checks the "LVL" magic and then reads one-byte commands.
 * Command 1 carries a name that is not kept, 2 a texture (text name, format byte, u32-length
 * data), and 41 a run of mesh records tagged 1 and closed by tag 0. Command 0 stops parsing. Mesh
 * spans point into the DesktopLevelData's own byte buffer, so that buffer must outlive them.
 * Errors name the path and the offset of a bad command, and each table is capped at 65536 entries.
 */
#include "files/desktop_level_file.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/files/expect_error.h"
#include "tests/support/temp_dir.h"
#include "writers/level_writer.h"

using namespace files;
using namespace writers;

namespace fs = std::filesystem;

namespace {

const fs::path kPath = "data/desktop/level1.lvl";

DesktopLevelData parse(const Bytes& bytes) {
  return parse_desktop_level_bytes(bytes, kPath);
}

Bytes span_bytes(ByteSpan span) {
  return Bytes(span.begin(), span.end());
}

MeshDesc triangle() {
  // Each vertex lists six floats, matching the 24 bytes per vertex that the quad's 4u * 24 check
  // expects.
  return {{{0, 0, 1, 0, 0, 1}, {10, 0, 0, 1, 0, 1}, {0, 10, 0, 0, 1, 0.5f}}, {0, 1, 2}, 1};
}

TEST(DesktopLevelFile, ParsesTexturesAndMeshes) {
  TempDir dir;
  MeshDesc quad{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 0, 2, 3}, 7};
  DesktopLevelFileWriter w;
  w.name("ignored").texture("png", {0x89, 'P'}).texture("atf", {'A', 'T', 'F'}, true);
  w.texture_with_format("other", 2, {1});
  w.meshes({triangle(), quad}).meshes({});
  w.write(dir / "desktop" / "level1.lvl");

  const DesktopLevelData level = parse_desktop_level_file(dir / "desktop" / "level1.lvl");
  EXPECT_EQ(level.bytes, w.bytes());
  ASSERT_EQ(level.textures.size(), 3u);
  EXPECT_EQ(level.textures[0].name, "png");
  EXPECT_FALSE(level.textures[0].isAtf);
  EXPECT_EQ(span_bytes(level.textures[0].data), (Bytes{0x89, 'P'}));
  EXPECT_EQ(level.textures[1].name, "atf");
  EXPECT_TRUE(level.textures[1].isAtf);
  EXPECT_EQ(span_bytes(level.textures[1].data), (Bytes{'A', 'T', 'F'}));
  EXPECT_FALSE(level.textures[2].isAtf);  // any format but 1 is PNG
  ASSERT_EQ(level.meshes.size(), 2u);     // the empty command 41 adds none
  EXPECT_EQ(span_bytes(level.meshes[0].vertices), encode_vertices(triangle().vertices));
  EXPECT_EQ(span_bytes(level.meshes[0].indices), encode_indices({0, 1, 2}));
  EXPECT_EQ(level.meshes[1].vertices.size(), 4u * 24);
  EXPECT_EQ(span_bytes(level.meshes[1].indices), encode_indices(quad.indices));
  const uint8_t* begin = level.bytes.data();
  EXPECT_TRUE(level.meshes[1].indices.data() >= begin &&
              level.meshes[1].indices.data() + level.meshes[1].indices.size() <= begin + level.bytes.size());
}

// The bytes after command 0 would fail as a texture whose name length is 0xFFFF. Getting one
// texture and no meshes therefore shows that parsing stopped at 0, whereas the level parser skips
// 0.
TEST(DesktopLevelFile, CommandZeroEndsTheParse) {
  DesktopLevelFileWriter w;
  w.texture("t", {1}).end().raw({2, 0xFF, 0xFF, 41, 99});
  const DesktopLevelData level = parse(w.bytes());
  EXPECT_EQ(level.textures.size(), 1u);
  EXPECT_TRUE(level.meshes.empty());
}

// Running out of bytes where a command byte would be read ends the parse normally, even when no
// record follows the magic.
TEST(DesktopLevelFile, EndOfFileBetweenRecordsIsFine) {
  DesktopLevelFileWriter w;
  w.meshes({triangle()});
  EXPECT_EQ(parse(w.bytes()).meshes.size(), 1u);
  EXPECT_TRUE(parse(DesktopLevelFileWriter().bytes()).textures.empty());
}

TEST(DesktopLevelFile, MalformedFilesGiveTheirMessages) {
  const std::string path = kPath.string();
  auto file = [](const LeBytes& rest) { return LeBytes().raw("LVL").raw(rest.bytes()).bytes(); };
  struct Case {
    const char* what;
    Bytes bytes;
    std::string message;
  };
  // Offsets count from the file start: "LVL" fills 0 to 2, the first command sits at 3, and text
  // is a u16 length followed by its bytes. For the cut vertex data, command 41 at 3, tag 1 at 4
  // and the u32 count at 5 to 8 put the 48 needed bytes at 9. Counts of 0xFFFFFFFF vertices or
  // 0x80000001 indices must fail rather than wrap, and reader errors carry no path.
  const Case cases[] = {
      {"too short for the magic", {'L', 'V'}, "read past end at 0"},
      {"wrong magic", {'L', 'V', 'X', 0}, path + ": bad magic"},
      {"unknown command 3", file(LeBytes().u8(3)), path + ": command 3 at 3"},
      {"unknown command 40 after a name", file(LeBytes().u8(1).text("n").u8(40)), path + ": command 40 at 7"},
      {"texture data past the end", file(LeBytes().u8(2).text("t").u8(1).u32(10).raw("abc")),
       "read past end at 12"},
      {"texture format missing", file(LeBytes().u8(2).text("t")), "read past end at 7"},
      {"mesh tags without the closing 0", file(LeBytes().u8(41).u8(1).u32(0).u32(0)), "read past end at 13"},
      {"vertex data cut", file(LeBytes().u8(41).u8(1).u32(2).raw(Bytes(40))), "read past end at 9"},
      // 0x0AAAAAAB * 24 wraps to 8 in 32 bits: the byte size must not wrap.
      {"vertex count wrapping in 32 bits", file(LeBytes().u8(41).u8(1).u32(0x0AAAAAAB).raw(Bytes(16))),
       "read past end at 9"},
      {"huge vertex count", file(LeBytes().u8(41).u8(1).u32(0xFFFFFFFF).raw(Bytes(48))),
       "read past end at 9"},
      {"index count wrapping in 32 bits", file(LeBytes().u8(41).u8(1).u32(0).u32(0x80000001).raw(Bytes(8))),
       "read past end at 13"},
      {"index count missing", file(LeBytes().u8(41).u8(1).u32(0)), "read past end at 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_error<std::runtime_error>([&] { parse(c.bytes); }, c.message);
  }
}

// Mesh blocks are counted per record, all inside one command 41. For both tables 65536 entries
// parse and one more is refused with the table's name.
TEST(DesktopLevelFile, TablesHoldAtMost65536Entries) {
  const struct {
    const char* table;
    Bytes (*records)(uint32_t n);
  } cases[] = {
      {"textures",
       [](uint32_t n) {
         LeBytes b;
         for (uint32_t i = 0; i < n; ++i)
           b.u8(2).text("t").u8(0).u32(0);
         return b.bytes();
       }},
      {"mesh blocks",
       [](uint32_t n) {
         LeBytes b;
         b.u8(41);
         for (uint32_t i = 0; i < n; ++i)
           b.u8(1).u32(0).u32(0);
         return b.u8(0).bytes();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_NO_THROW(parse(LeBytes().raw("LVL").raw(c.records(65536)).bytes()));
    expect_error<std::runtime_error>([&] { parse(LeBytes().raw("LVL").raw(c.records(65537)).bytes()); },
                                     kPath.string() + ": more than 65536 " + std::string(c.table));
  }
}

// The open failure comes from the file reader, so the message lacks the parser's path prefix.
TEST(DesktopLevelFile, MissingFile) {
  TempDir dir;
  const fs::path missing = dir / "desktop" / "x.lvl";
  expect_error<std::runtime_error>([&] { parse_desktop_level_file(missing); },
                                   "cannot open " + missing.string());
}

}  // namespace
