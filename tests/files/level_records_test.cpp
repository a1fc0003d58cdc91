// The record lists of the level files against their parsers and writers: every listed command and
// subcommand has a row below in which the writer writes it and the parser takes it in, and every
// value the lists leave out is refused as unknown.
#include "files/level_records.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/desktop_level_file.h"
#include "files/level_file.h"
#include "tests/support/error_of.h"
#include "writers/level_writer.h"

using namespace files;
using namespace writers;

namespace {

// Each list macro expands to the bare byte values it lists, so these arrays hold exactly the
// values the parsers accept. The #undef keeps the helper macro from leaking past these four
// arrays.
#define KORVANEL_LISTED_VALUE(Name, value) value,
constexpr uint8_t kLevelCommands[] = {KORVANEL_LEVEL_COMMANDS(KORVANEL_LISTED_VALUE)};
constexpr uint8_t kTimelineSubcommands[] = {KORVANEL_TIMELINE_SUBCOMMANDS(KORVANEL_LISTED_VALUE)};
constexpr uint8_t kAtlasSubcommands[] = {KORVANEL_ATLAS_SUBCOMMANDS(KORVANEL_LISTED_VALUE)};
constexpr uint8_t kDesktopCommands[] = {KORVANEL_DESKTOP_COMMANDS(KORVANEL_LISTED_VALUE)};
#undef KORVANEL_LISTED_VALUE

// Only appears in error messages, where the parsers put it before the offset of an unknown
// command, as the last test checks.
const std::string kPath = "data/level1.lvl";

// Takes an unsigned value so the loop over 0 to 255 below can ask about every possible byte
// without a cast.
bool listed(std::span<const uint8_t> list, unsigned value) {
  return std::ranges::find(list, value) != list.end();
}

// A record as a writer makes it and what the parser must have made of it.
template <class Data>
struct RecordCase {
  // Matched by its data pointer, not its contents. A case must therefore use the very span built
  // from the array it belongs to, and two lists with equal bytes still count as different lists.
  std::span<const uint8_t> list;  // the list the record belongs to
  uint8_t value;
  // The whole file as the writer makes it, magic included, ready for the parser.
  Bytes file;
  // Returns true only when the parsed data holds what the writer was given.
  std::function<bool(const Data&)> read;
};

// Every listed value has a case; every case's file parses to what it holds.
template <class Data, class Parse>
void expect_written_and_read(const std::vector<std::span<const uint8_t>>& lists,
                             const std::vector<RecordCase<Data>>& cases, Parse parse) {
  // First pass: each value of each list needs a row naming that same list and value. A row can
  // share its file with other rows, but it cannot stand for two values.
  for (std::span<const uint8_t> list : lists) {
    for (uint8_t value : list) {
      EXPECT_TRUE(std::ranges::any_of(
          cases, [&](const RecordCase<Data>& c) { return c.list.data() == list.data() && c.value == value; }))
          << "no case for the listed value " << int(value);
    }
  }
  // Second pass: each row's file must parse without throwing, and its check must hold. If parse
  // throws, read stays false, so both expectations fail together.
  for (const RecordCase<Data>& c : cases) {
    SCOPED_TRACE(int(c.value));
    bool read = false;
    // "no error" is the text error_of gives when the call throws nothing.
    EXPECT_EQ(error_of([&] { read = c.read(parse(c.file)); }), "no error");
    EXPECT_TRUE(read);
  }
}

TEST(LevelRecords, EveryListedFullFileRecordIsWrittenAndRead) {
  // The atlas file stands for every atlas subcommand row, so it holds a region, a group with
  // labels and two items that differ in every field.
  const AtlasItem item{{1, 2, 3, 4}, 0, {}};
  const AtlasItem extended{{5, 6, 7, 8}, 1, {9, 10, 11, 12}};
  const Atlas atlas{.name = "t",
                    .regions = {{.id = 7, .x = 1, .y = 2, .width = 3, .height = 4}},
                    .groups = {{.name = "g", .items = {item, extended}, .labels = {{1, "l"}}}}};
  const std::span<const uint8_t> command = kLevelCommands, timeline = kTimelineSubcommands,
                                 sub = kAtlasSubcommands;
  using Case = RecordCase<LevelData>;
  // A single timeline record with names and name values. Its file also ends the timeline block, so
  // it serves both the kTimelines command row and the kEnd subcommand row.
  const Bytes names =
      LevelFileWriter().timeline({.object_names = {{1, "o"}}, .name_values = {{"v", 2}}}).bytes();
  auto names_read = [](const LevelData& l) {
    return l.object_names.at(1) == "o" && l.name_values.at("v") == 2;
  };
  // A single atlas record used by the kAtlas row and every atlas subcommand row; atlas_read
  // compares the whole parsed atlas with the one written.
  const Bytes whole_atlas = LevelFileWriter().atlas(atlas).bytes();
  auto atlas_read = [atlas](const LevelData& l) { return l.atlases.size() == 1 && l.atlases[0] == atlas; };
  // The kSkip row writes a skip record followed by a name, so it only passes if the parser steps
  // over the skip and still reads the name after it.
  const std::vector<Case> cases = {
      {command, level_command::kSkip, LevelFileWriter().skip().name("n").bytes(),
       [](const LevelData& l) { return l.name == "n"; }},
      {command, level_command::kName, LevelFileWriter().name("n").bytes(),
       [](const LevelData& l) { return l.name == "n"; }},
      {command, level_command::kSound, LevelFileWriter().sound("s", 3, {9}).bytes(),
       [](const LevelData& l) {
         // The plain sound call must leave flagged false; the kFlaggedSound row checks the
         // opposite with otherwise equal arguments.
         return l.sounds.size() == 1 && l.sounds[0].id == 3 && !l.sounds[0].flagged;
       }},
      {command, level_command::kFlaggedSound, LevelFileWriter().sound("s", 3, {9}, true).bytes(),
       [](const LevelData& l) { return l.sounds.size() == 1 && l.sounds[0].flagged; }},
      {command, level_command::kNamedBlob, LevelFileWriter().named_blob("b", {1, 2}).bytes(),
       [](const LevelData& l) { return l.named_blobs.at("b").size() == 2; }},
      {command, level_command::kImageIds, LevelFileWriter().image_ids({{"i", 7}}).bytes(),
       [](const LevelData& l) { return l.image_ids.at("i") == 7; }},
      {command, level_command::kStrings, LevelFileWriter().strings({{300, "s"}}).bytes(),
       [](const LevelData& l) { return l.strings.at(300) == "s"; }},
      {command, level_command::kTimelines, names, names_read},
      {timeline, timeline_subcommand::kEnd, names, names_read},
      {timeline, timeline_subcommand::kCode,
       LevelFileWriter().timeline({.timelines = {{5, {1, 2, 3}}}}).bytes(),
       [](const LevelData& l) { return l.timelines.at(5).size() == 3; }},
      {timeline, timeline_subcommand::kShape,
       LevelFileWriter().timeline({.shapes = {{.shape_id = 2, .triangle_count = 4}}}).bytes(),
       [](const LevelData& l) {
         // Fields the writer was not given come back as zero: the mesh index and the first index
         // here.
         return l.shape_refs == std::vector<ShapeRef>{{2, 0, 0, 4}};
       }},
      {command, level_command::kAtlas, whole_atlas, atlas_read},
      {sub, atlas_subcommand::kEnd, whole_atlas, atlas_read},
      {sub, atlas_subcommand::kRegion, whole_atlas, atlas_read},
      {sub, atlas_subcommand::kGroup, whole_atlas, atlas_read},
      {sub, atlas_subcommand::kLabels, whole_atlas, atlas_read},
      {sub, atlas_subcommand::kItem, whole_atlas, atlas_read},
      {sub, atlas_subcommand::kExtendedItem, whole_atlas, atlas_read},
  };
  // These are the same span objects the rows were built with, so the pointer match in
  // expect_written_and_read finds them.
  expect_written_and_read({command, timeline, sub}, cases,
                          [](const Bytes& b) { return parse_level_bytes(b, kPath); });
}

TEST(LevelRecords, EveryListedDesktopRecordIsWrittenAndRead) {
  const std::span<const uint8_t> command = kDesktopCommands;
  using Case = RecordCase<DesktopLevelData>;
  // Three default vertices and a single triangle over them.
  const MeshDesc triangle{.vertices = {{}, {}, {}}, .indices = {0, 1, 2}};
  // The kEnd row appends a byte after end(); only one texture comes back, so parsing stops at the
  // end record. The kName row checks that a name before the texture does not disturb reading it.
  const std::vector<Case> cases = {
      {command, desktop_command::kEnd, DesktopLevelFileWriter().texture("a", {1}).end().raw({99}).bytes(),
       [](const DesktopLevelData& l) { return l.textures.size() == 1; }},
      {command, desktop_command::kName, DesktopLevelFileWriter().name("n").texture("a", {1}).bytes(),
       [](const DesktopLevelData& l) { return l.textures.size() == 1; }},
      {command, desktop_command::kTexture, DesktopLevelFileWriter().texture("a", {1, 2}, true).bytes(),
       [](const DesktopLevelData& l) {
         // The third writer argument sets isAtf. The two data bytes must come back with their
         // count unchanged.
         return l.textures.size() == 1 && l.textures[0].isAtf && l.textures[0].data.size() == 2;
       }},
      {command, desktop_command::kMeshes, DesktopLevelFileWriter().meshes({triangle, triangle}).bytes(),
       [](const DesktopLevelData& l) { return l.meshes.size() == 2 && l.meshes[1].indices.size() == 6; }},
  };
  expect_written_and_read({command}, cases,
                          [](const Bytes& b) { return parse_desktop_level_bytes(b, kPath); });
}

TEST(LevelRecords, EveryValueTheListsLeaveOutIsUnknown) {
  // Puts the three-byte file magic before the records, so the first record starts at offset 3, the
  // offset in the expected command errors.
  auto full = [](const LeBytes& records) {
    return error_of([&] { parse_level_bytes(LeBytes().raw("LVL").raw(records.bytes()).bytes(), kPath); });
  };
  // Runs every byte value against each list; a listed value is skipped here because the tests
  // above cover it.
  for (unsigned v = 0; v < 256; ++v) {
    const auto b = static_cast<uint8_t>(v);
    const std::string n = std::to_string(v);
    if (!listed(kLevelCommands, v)) {
      // An unknown top-level command is reported with the path and the offset of its byte.
      EXPECT_EQ(full(LeBytes().u8(b)), kPath + ": command " + n + " at 3");
    }
    if (!listed(kTimelineSubcommands, v)) {
      // The bad byte comes right after kTimelines and a u32 of 0, so it is read as a timeline
      // subcommand. This message carries no path prefix.
      EXPECT_EQ(full(LeBytes().u8(level_command::kTimelines).u32(0).u8(b)), "timeline subcommand " + n);
    }
    if (!listed(kAtlasSubcommands, v)) {
      // An atlas name followed by a block holding only the bad byte. The parser reports it as a
      // region subcommand.
      EXPECT_EQ(full(LeBytes().u8(level_command::kAtlas).text("t").block({b})), "region subcommand " + n);
    }
    if (!listed(kDesktopCommands, v)) {
      // The desktop file uses the same magic, so its unknown command is also reported at offset 3.
      EXPECT_EQ(error_of([&] { parse_desktop_level_bytes(LeBytes().raw("LVL").u8(b).bytes(), kPath); }),
                kPath + ": command " + n + " at 3");
    }
  }
}

}  // namespace
