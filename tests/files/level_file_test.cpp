/*
 * Tests the level parser, which checks the "LVL" magic and then reads one-byte commands until the
 * bytes run out. Command 0 is skipped, 1 sets the name, 15 and 17 carry sounds, 18 a named block,
 * 30 image ids, 31 strings, 40 a timeline section with its own subcommands, and 102 an atlas whose
 * length-prefixed body is parsed on its own. Sound and named-block data are spans into LevelData's
 * byte buffer, and map tables keep the last entry per key. Atlas-body errors count offsets from
 * the body start, and each table is capped at 65536 entries.
 */
#include "files/level_file.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "files/desktop_level_file.h"
#include "files/file_io.h"
#include "tests/files/expect_error.h"
#include "tests/support/temp_dir.h"
#include "writers/level_writer.h"

using namespace files;
using namespace writers;

namespace fs = std::filesystem;

namespace {

const fs::path kPath = "data/level1.lvl";

LevelData parse(const Bytes& bytes) {
  return parse_level_bytes(bytes, kPath);
}

Bytes span_bytes(ByteSpan span) {
  return Bytes(span.begin(), span.end());
}

// True when the span lies wholly within the level's buffer, which shows the parser returned a view
// into LevelData::bytes.
bool inside(const LevelData& level, ByteSpan span) {
  return span.data() >= level.bytes.data() &&
         span.data() + span.size() <= level.bytes.data() + level.bytes.size();
}

TEST(LevelFile, ParsesEveryRecord) {
  TempDir dir;
  Atlas atlas;
  atlas.name = "tex0";
  // The values 65535 in a region and 4000000000 in the extended item sit at the top of the u16 and
  // u32 ranges, so signed or narrower fields would fail the round trip.
  atlas.regions = {{7, 1, 2, 30, 40}, {8, 65535, 0, 1, 1}};
  AtlasGroup group;
  group.name = "walk";
  AtlasItem plain{{1, 2, 3, 4}, 0, {}};
  AtlasItem extended{{5, 6, 7, 8}, 1, {100000, 4000000000u, 9, 10}};
  group.items = {plain, extended};
  group.labels = {{3, "start"}, {9, "end"}};
  atlas.groups = {group};

  LevelFileWriter w;
  // Two name records: the later one wins, as the level.name check shows.
  w.name("first").name("level1");
  w.sound("boom", 3, {0xFF, 0xFB, 0x90}).sound("music", 4, {1}, /*flagged=*/true);
  w.named_blob("cfg", {9, 8, 7});
  w.image_ids({{"hero", 7}, {"enemy", 8}});
  w.strings({{1, "one"}, {300, "three hundred"}});
  // The u32 that opens command 40 is read and discarded, so its nonzero value must not show up in
  // any parsed table.
  w.timeline({.timelines = {{5, {0x10, 0x20}}, {6, {}}},
              .shapes = {{.shape_id = 2, .mesh_index = 1, .first_index = 6, .triangle_count = 4}},
              .object_names = {{11, "door"}},
              .name_values = {{"door", 3}},
              .unused = 0xDEADBEEF});
  w.atlas(atlas);
  w.write(dir / "level1.lvl");

  const LevelData level = parse_level_file(dir / "level1.lvl");
  EXPECT_EQ(level.bytes, w.bytes());
  EXPECT_EQ(level.name, "level1");
  ASSERT_EQ(level.sounds.size(), 2u);
  EXPECT_EQ(level.sounds[0].name, "boom");
  EXPECT_EQ(level.sounds[0].id, 3);
  EXPECT_FALSE(level.sounds[0].flagged);
  EXPECT_EQ(span_bytes(level.sounds[0].data), (Bytes{0xFF, 0xFB, 0x90}));
  EXPECT_TRUE(inside(level, level.sounds[0].data));
  EXPECT_EQ(level.sounds[1].name, "music");
  EXPECT_TRUE(level.sounds[1].flagged);
  ASSERT_EQ(level.named_blobs.count("cfg"), 1u);
  EXPECT_EQ(span_bytes(level.named_blobs.at("cfg")), (Bytes{9, 8, 7}));
  EXPECT_TRUE(inside(level, level.named_blobs.at("cfg")));
  EXPECT_EQ(level.image_ids, (std::map<std::string, uint16_t>{{"enemy", 8}, {"hero", 7}}));
  EXPECT_EQ(level.strings, (std::map<uint16_t, std::string>{{1, "one"}, {300, "three hundred"}}));
  ASSERT_EQ(level.timelines.size(), 2u);
  EXPECT_EQ(span_bytes(level.timelines.at(5)), (Bytes{0x10, 0x20}));
  EXPECT_TRUE(level.timelines.at(6).empty());
  EXPECT_EQ(level.shape_refs, (std::vector<ShapeRef>{{2, 1, 6, 4}}));
  EXPECT_EQ(level.object_names, (std::map<uint16_t, std::string>{{11, "door"}}));
  EXPECT_EQ(level.name_values, (std::map<std::string, uint8_t>{{"door", 3}}));
  ASSERT_EQ(level.atlases.size(), 1u);
  EXPECT_EQ(level.atlases[0], atlas);
}

// The spans point into LevelData::bytes, and moving a std::vector keeps its heap buffer, so the
// moved level's spans still point into its own bytes.
TEST(LevelFile, SpansSurviveAMove) {
  LevelFileWriter w;
  w.sound("s", 1, {1, 2, 3});
  LevelData first = parse(w.bytes());
  const uint8_t* before = first.sounds[0].data.data();
  LevelData moved = std::move(first);
  EXPECT_EQ(moved.sounds[0].data.data(), before);
  EXPECT_TRUE(inside(moved, moved.sounds[0].data));
}

TEST(LevelFile, MagicOnlyIsAnEmptyLevel) {
  const LevelData level = parse(LevelFileWriter().bytes());
  EXPECT_EQ(level.bytes, (Bytes{'L', 'V', 'L'}));
  EXPECT_TRUE(level.name.empty());
  EXPECT_TRUE(level.sounds.empty());
  EXPECT_TRUE(level.atlases.empty());
  EXPECT_TRUE(level.timelines.empty());
}

TEST(LevelFile, SkipsCommandZeroAnywhere) {
  LevelFileWriter w;
  // Command 0 takes no payload here, so it may appear before, between and after records.
  w.skip().name("a").skip().skip().image_ids({{"x", 1}}).skip();
  const LevelData level = parse(w.bytes());
  EXPECT_EQ(level.name, "a");
  EXPECT_EQ(level.image_ids.at("x"), 1);
}

// Later entries replace earlier ones both within one record and across records. Sounds are
// appended instead, so duplicates remain.
TEST(LevelFile, LaterEntriesReplaceEarlierOnesInMaps) {
  LevelFileWriter w;
  w.image_ids({{"hero", 1}, {"hero", 2}});
  w.strings({{4, "old"}}).strings({{4, "new"}});
  w.named_blob("b", {1}).named_blob("b", {2, 2});
  w.timeline({.timelines = {{3, {1}}, {3, {2}}}, .object_names = {{1, "a"}, {1, "b"}}});
  w.sound("same", 1, {1}).sound("same", 2, {2});
  const LevelData level = parse(w.bytes());
  EXPECT_EQ(level.image_ids.at("hero"), 2);
  EXPECT_EQ(level.strings.at(4), "new");
  EXPECT_EQ(span_bytes(level.named_blobs.at("b")), (Bytes{2, 2}));
  EXPECT_EQ(span_bytes(level.timelines.at(3)), (Bytes{2}));
  EXPECT_EQ(level.object_names.at(1), "b");
  ASSERT_EQ(level.sounds.size(), 2u);  // sounds are a list, not a map
  EXPECT_EQ(level.sounds[1].id, 2);
}

TEST(LevelFile, AtlasGroups) {
  struct Case {
    const char* what;
    Bytes body;
    std::vector<AtlasGroup> groups;
    size_t regions;
  };
  // In the atlas body, 3 adds a region of five u16. 4 names the pending group. 6 adds an item of
  // four u16, and 7 an item of four u16 plus u32, u32, u16, u16 extras. 5 closes the group with a
  // u16 label count, each label a u16 then text. 0 ends the body.
  AtlasGroup walk{"walk", {{{1, 2, 3, 4}, 0, {}}}, {{5, "go"}}};
  AtlasGroup unnamed{"", {{{1, 1, 1, 1}, 1, {2, 3, 4, 5}}}, {}};
  const Case cases[] = {
      {"4, 6, 5 make one group",
       LeBytes()
           .u8(4)
           .text("walk")
           .u8(6)
           .u16(1)
           .u16(2)
           .u16(3)
           .u16(4)
           .u8(5)
           .u16(1)
           .u16(5)
           .text("go")
           .u8(0)
           .bytes(),
       {walk},
       0},
      {"4 then 0 makes none", LeBytes().u8(4).text("lost").u8(0).bytes(), {}, 0},
      {"a second 4 drops the first pending group",
       LeBytes()
           .u8(4)
           .text("lost")
           .u8(6)
           .u16(9)
           .u16(9)
           .u16(9)
           .u16(9)
           .u8(4)
           .text("walk")
           .u8(6)
           .u16(1)
           .u16(2)
           .u16(3)
           .u16(4)
           .u8(5)
           .u16(1)
           .u16(5)
           .text("go")
           .u8(0)
           .bytes(),
       {walk},
       0},
      {"5 without 4 closes an unnamed group; 7 carries extras",
       LeBytes().u8(7).u16(1).u16(1).u16(1).u16(1).u32(2).u32(3).u16(4).u16(5).u8(5).u16(0).u8(0).bytes(),
       {unnamed},
       0},
      {"bytes after 0 are ignored",
       LeBytes().u8(3).u16(1).u16(2).u16(3).u16(4).u16(5).u8(0).u8(99).u8(1).bytes(),
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelData level = parse(LevelFileWriter().atlas_raw("t", c.body).bytes());
    ASSERT_EQ(level.atlases.size(), 1u);
    EXPECT_EQ(level.atlases[0].name, "t");
    EXPECT_EQ(level.atlases[0].groups, c.groups);
    EXPECT_EQ(level.atlases[0].regions.size(), c.regions);
  }
}

TEST(LevelFile, MalformedFilesGiveTheirMessages) {
  const std::string path = kPath.string();
  struct Case {
    const char* what;
    Bytes bytes;
    std::string message;
  };
  auto file = [](const LeBytes& rest) { return LeBytes().raw("LVL").raw(rest.bytes()).bytes(); };
  // In "text bytes cut", command 1 is at 3, the u16 length 5 fills 4 and 5, and the text at 6 has
  // only three of its five bytes. Command 40 reads a u32 at 4, then subcommands from 8: 11 is a
  // u16 id with u32-length data, and 13 a u16, u8, u32, u32 shape record. Subcommand 0 ends them
  // before the u32-counted object-name and name-value lists. Atlas-body offsets restart at 0, so
  // the cut region fails at body offset 5.
  const Case cases[] = {
      {"too short for the magic", {'L', 'V'}, "read past end at 0"},
      {"empty file", {}, "read past end at 0"},
      {"wrong magic", {0x4C, 0x56, 0x58}, path + ": bad magic"},
      {"unknown command 2", file(LeBytes().u8(2)), path + ": command 2 at 3"},
      {"unknown command after a record", file(LeBytes().u8(1).text("ab").u8(0).u8(255)),
       path + ": command 255 at 9"},
      {"unknown command 41 of desktop files", file(LeBytes().u8(41)), path + ": command 41 at 3"},
      {"text length cut", file(LeBytes().u8(1).u8(5)), "read past end at 4"},
      {"text bytes cut", file(LeBytes().u8(1).u16(5).raw("abc")), "read past end at 6"},
      {"sound id missing", file(LeBytes().u8(15).text("s")), "read past end at 7"},
      {"sound block larger than the file", file(LeBytes().u8(17).text("s").u16(1).u32(0xFFFFFFFF).raw("xy")),
       "read past end at 13"},
      {"named blob cut", file(LeBytes().u8(18).text("b").u32(3).u8(1)), "read past end at 11"},
      {"image id count beyond the entries", file(LeBytes().u8(30).u16(3).text("a").u16(1)),
       "read past end at 11"},
      {"string entry cut", file(LeBytes().u8(31).u16(1).u16(4)), "read past end at 8"},
      {"timeline without subcommand 0", file(LeBytes().u8(40).u32(0).u8(11).u16(1).u32(1).u8(0x42)),
       "read past end at 16"},
      {"timeline unused field cut", file(LeBytes().u8(40).u16(0)), "read past end at 4"},
      {"timeline subcommand 200", file(LeBytes().u8(40).u32(0).u8(200)), "timeline subcommand 200"},
      {"shape record cut", file(LeBytes().u8(40).u32(0).u8(13).u16(1).u8(0).u32(0)), "read past end at 16"},
      {"huge object-name count", file(LeBytes().u8(40).u32(0).u8(0).u32(0xFFFFFFFF)), "read past end at 13"},
      {"name-value list cut", file(LeBytes().u8(40).u32(0).u8(0).u32(0).u32(1).u8(1)), "read past end at 18"},
      {"atlas subcommand 1", file(LeBytes().u8(102).text("t").block({1})), "region subcommand 1"},
      {"atlas subcommand 8", file(LeBytes().u8(102).text("t").block({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8})),
       "region subcommand 8"},
      {"empty atlas body", file(LeBytes().u8(102).text("t").block({})), "read past end at 0"},
      {"atlas body ending with a region",
       file(LeBytes().u8(102).text("t").block(LeBytes().u8(3).u16(1).u16(2).u16(3).u16(4).u16(5).bytes())),
       "read past end at 11"},
      {"atlas region cut inside the body",
       file(LeBytes()
                .u8(102)
                .text("t")
                .block(LeBytes().u8(3).u16(1).u16(2).bytes())
                .u16(3)
                .u16(4)
                .u16(5)
                .u8(0)),
       "read past end at 5"},
      {"atlas block larger than the file", file(LeBytes().u8(102).text("t").u32(100).u8(0)),
       "read past end at 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_error<std::runtime_error>([&] { parse(c.bytes); }, c.message);
  }
}

// "LVL" followed by records that fill one table with n entries.
struct TableCase {
  const char* table;
  Bytes (*records)(uint32_t n);
};

// Wraps a body as command 102 for atlas "tex" and appends the closing 0, so callers pass only
// subcommands.
LeBytes atlas_record(const LeBytes& body) {
  return LeBytes().u8(102).text("tex").block(LeBytes(body).u8(0).bytes());
}

const TableCase kTables[] = {
    {"sounds",
     [](uint32_t n) {
       LeBytes b;
       for (uint32_t i = 0; i < n; ++i)
         b.u8(15).text("s").u16(1).block({});
       return b.bytes();
     }},
    {"named blocks",
     [](uint32_t n) {
       LeBytes b;
       for (uint32_t i = 0; i < n; ++i)
         b.u8(18).text(std::to_string(i)).block({});
       return b.bytes();
     }},
    {"image ids",
     [](uint32_t n) {
       LeBytes b;
       for (uint32_t i = 0; i < n; ++i)
         b.u8(30).u16(1).text(std::to_string(i)).u16(1);
       return b.bytes();
     }},
    {"atlases",
     [](uint32_t n) {
       LeBytes b;
       for (uint32_t i = 0; i < n; ++i)
         b.raw(atlas_record(LeBytes()).bytes());
       return b.bytes();
     }},
    {"atlas regions",  // counted over all atlases
     [](uint32_t n) {
       LeBytes first;
       LeBytes second;
       // Odd and even records go to different atlases. At 65537 they split 32768 and 32769, so
       // only the total over all atlases passes the limit.
       for (uint32_t i = 0; i < n; ++i)
         (i % 2 ? first : second).u8(3).u16(1).u16(0).u16(0).u16(1).u16(1);
       return LeBytes().raw(atlas_record(first).bytes()).raw(atlas_record(second).bytes()).bytes();
     }},
    {"atlas groups",
     [](uint32_t n) {
       LeBytes body;
       for (uint32_t i = 0; i < n; ++i)
         body.u8(5).u16(0);
       return atlas_record(body).bytes();
     }},
    {"atlas items",
     [](uint32_t n) {
       LeBytes body;
       for (uint32_t i = 0; i < n; ++i)
         body.u8(6).u16(0).u16(0).u16(0).u16(0);
       return atlas_record(body).bytes();
     }},
    {"atlas labels",
     [](uint32_t n) {
       LeBytes body;
       for (uint32_t i = 0; i < n; ++i)
         body.u8(5).u16(1).u16(0).text("");
       return atlas_record(body).bytes();
     }},
    {"shape references",
     [](uint32_t n) {
       LeBytes b;
       b.u8(40).u32(0);
       for (uint32_t i = 0; i < n; ++i)
         b.u8(13).u16(1).u8(0).u32(0).u32(1);
       // The closing 0 ends the subcommands, and two zero counts give empty object-name and
       // name-value lists.
       return b.u8(0).u32(0).u32(0).bytes();
     }},
    {"name values",
     [](uint32_t n) {
       LeBytes b;
       // One name-value list of n entries, each a u8 value followed by a text name.
       b.u8(40).u32(0).u8(0).u32(0).u32(n);
       for (uint32_t i = 0; i < n; ++i)
         b.u8(1).text(std::to_string(i));
       return b.bytes();
     }},
};

// Real files hold a few thousand entries per table; a hostile file of millions of tiny records
// would make the parser build records many times the file's size.
TEST(LevelFile, TablesHoldAtMost65536Entries) {
  for (const TableCase& c : kTables) {
    SCOPED_TRACE(c.table);
    // At exactly 65536 the parse succeeds, so the limit includes that count.
    const Bytes full = LeBytes().raw("LVL").raw(c.records(65536)).bytes();
    EXPECT_NO_THROW(parse(full));
    const Bytes over = LeBytes().raw("LVL").raw(c.records(65537)).bytes();
    expect_error<std::runtime_error>([&] { parse(over); },
                                     kPath.string() + ": more than 65536 " + std::string(c.table));
  }
}

TEST(LevelFile, FilesAbove256MiBAreRefusedBeforeReading) {
  TempDir dir;
  const fs::path path = dir / "huge.lvl";
  write_fixture_file(path, {'L', 'V', 'L'});
  fs::resize_file(path, kMaxLevelFileSize + 1);  // sparse: costs no disk space
  // Apart from the magic, the file is a sparse run of zero bytes. Both parsers must refuse it by
  // its size and give the same message.
  EXPECT_EQ(kMaxLevelFileSize, 256u << 20);
  const std::string message = path.string() + ": file too large (" + std::to_string(kMaxLevelFileSize + 1) +
                              " bytes, limit " + std::to_string(kMaxLevelFileSize) + ")";
  expect_error<std::runtime_error>([&] { parse_level_file(path); }, message);
  expect_error<std::runtime_error>([&] { parse_desktop_level_file(path); }, message);
}

TEST(LevelFile, FileErrorsPropagate) {
  TempDir dir;
  const fs::path missing = dir / "missing.lvl";
  // The reader's open error and the parser's bad-magic error both reach the caller unchanged.
  expect_error<std::runtime_error>([&] { parse_level_file(missing); }, "cannot open " + missing.string());
  write_fixture_file(dir / "bad.lvl", {'L', 'V', 'X'});
  expect_error<std::runtime_error>([&] { parse_level_file(dir / "bad.lvl"); },
                                   (dir / "bad.lvl").string() + ": bad magic");
}

}  // namespace
