/*
 * Parses a full level file held in memory into LevelData. After the "LVL" magic, a loop reads one
 * command byte per record until the bytes run out, and dispatches to readers for sounds, named
 * blocks, image ids, strings, the timeline section and atlases. Variable-length payloads become
 * spans into the file's bytes, which LevelData owns. The timeline section and each atlas body run
 * to their own End subcommand. Each atlas body gets a separate reader over its block, while one
 * AtlasTotals shared by all atlases feeds the table caps.
 */
#include "files/level_file.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "files/file_io.h"
#include "files/level_reader.h"
#include "files/level_records.h"

namespace files {

namespace fs = std::filesystem;
using level_detail::check_table_size;
using level_detail::read_text;

namespace {

// block: uint32 length, then that many bytes, as a span into the file.
ByteSpan read_block(ByteReader& r) {
  const uint32_t length = r.u32();
  return r.bytes(length);
}

// flagged comes from the command byte, since Sound and FlaggedSound share one payload layout.
SoundEntry read_sound(ByteReader& r, bool flagged) {
  SoundEntry sound;
  sound.name = read_text(r);
  sound.id = r.u16();
  sound.flagged = flagged;
  sound.data = read_block(r);
  return sound;
}

// Entries of the atlas tables over all atlases of the file, for the table cap.
struct AtlasTotals {
  // Running counts over every atlas of the file, so each cap bounds the file's total and not one
  // atlas.
  std::size_t regions = 0;
  std::size_t groups = 0;
  std::size_t items = 0;
  std::size_t labels = 0;
};

// Command Timelines: subrecords up to and including subcommand End.
void read_timeline_section(ByteReader& r, LevelData& level, const fs::path& path) {
  // Consumed only so that the reader stands at the first subrecord.
  r.u32();  // not used
  for (;;) {
    const uint8_t sub = r.u8();
    switch (sub) {
      case timeline_subcommand::kCode: {
        const uint16_t id = r.u16();
        // A later Code record with the same id replaces the earlier span. Because the map is keyed
        // by u16, it cannot exceed 65536 entries, so it needs no cap check.
        level.timelines[id] = read_block(r);
        break;
      }
      case timeline_subcommand::kShape: {
        ShapeRef shape;
        shape.shape_id = r.u16();
        shape.mesh_index = r.u8();
        shape.first_index = r.u32();
        shape.triangle_count = r.u32();
        level.shape_refs.push_back(shape);
        check_table_size(level.shape_refs.size(), "shape references", path);
        break;
      }
      case timeline_subcommand::kEnd: {
        // Counts are only loop bounds: each entry consumes bytes, so a bogus count ends in a
        // read past the end, never in a large allocation.
        const uint32_t names = r.u32();
        for (uint32_t i = 0; i < names; ++i) {
          const uint16_t id = r.u16();
          // Duplicate ids keep the last name; the u16 key bounds the map just as for timelines.
          level.object_names[id] = read_text(r);
        }
        const uint32_t values = r.u32();
        for (uint32_t i = 0; i < values; ++i) {
          const uint8_t value = r.u8();
          // Keyed by the name, so a repeated name overwrites its value and the cap counts distinct
          // names.
          level.name_values[read_text(r)] = value;
          check_table_size(level.name_values.size(), "name values", path);
        }
        // The reader now stands just past the section, where the main loop reads the next command.
        return;
      }
      default:
        throw std::runtime_error("timeline subcommand " + std::to_string(sub));
    }
  }
}

// Command Atlas's body, parsed on its own: offsets in errors count from the body's first byte.
Atlas read_atlas_body(std::string name, ByteSpan body, AtlasTotals& totals, const fs::path& path) {
  Atlas atlas;
  atlas.name = std::move(name);
  // A reader of its own over the block keeps every subrecord inside the body. Its 32-bit size fits
  // because the body lies within a file whose size already passed reader_over.
  ByteReader r(body.data(), static_cast<uint32_t>(body.size()));
  // Collects items from a Group record until a Labels record. Items that come before any Group
  // land in a group with an empty name, and a group still pending at End is not added.
  AtlasGroup pending;
  for (;;) {
    const uint8_t sub = r.u8();
    switch (sub) {
      case atlas_subcommand::kEnd:
        return atlas;
      case atlas_subcommand::kRegion: {
        AtlasRegion region;
        region.id = r.u16();
        region.x = r.u16();
        region.y = r.u16();
        region.width = r.u16();
        region.height = r.u16();
        atlas.regions.push_back(region);
        check_table_size(++totals.regions, "atlas regions", path);
        break;
      }
      case atlas_subcommand::kGroup:
        // Starting a group drops whatever was pending, items included.
        pending = AtlasGroup{};
        pending.name = read_text(r);
        break;
      case atlas_subcommand::kLabels: {
        const uint16_t count = r.u16();
        for (uint32_t i = 0; i < count; ++i) {
          AtlasLabel label;
          label.value = r.u16();
          label.text = read_text(r);
          pending.labels.push_back(std::move(label));
          check_table_size(++totals.labels, "atlas labels", path);
        }
        // Labels closes the group even with a count of zero. Resetting pending makes any following
        // items start a fresh unnamed group.
        atlas.groups.push_back(std::move(pending));
        check_table_size(++totals.groups, "atlas groups", path);
        pending = AtlasGroup{};
        break;
      }
      case atlas_subcommand::kItem: {
        AtlasItem item;
        // Each u16 is widened into a 32-bit slot.
        for (uint32_t& v : item.values)
          v = r.u16();
        item.kind = 0;
        pending.items.push_back(item);
        check_table_size(++totals.items, "atlas items", path);
        break;
      }
      case atlas_subcommand::kExtendedItem: {
        AtlasItem item;
        for (uint32_t& v : item.values)
          v = r.u16();
        item.kind = 1;
        // The extended fields are two u32 then two u16, stored in the same 32-bit array.
        item.extra[0] = r.u32();
        item.extra[1] = r.u32();
        item.extra[2] = r.u16();
        item.extra[3] = r.u16();
        pending.items.push_back(item);
        check_table_size(++totals.items, "atlas items", path);
        break;
      }
      default:
        throw std::runtime_error("region subcommand " + std::to_string(sub));
    }
  }
}

}  // namespace

void check_level_magic(ByteReader& reader, const fs::path& path) {
  const uint8_t* magic = reader.read(3);
  // Compared byte-wise with no terminator, so exactly these three bytes must lead the file.
  if (std::memcmp(magic, "LVL", 3) != 0) {
    throw std::runtime_error(path_to_string(path) + ": bad magic");
  }
}

LevelData parse_level_file(const fs::path& path) {
  return parse_level_bytes(read_whole_file(path, kMaxLevelFileSize), path);
}

LevelData parse_level_bytes(std::vector<uint8_t> bytes, const fs::path& path) {
  LevelData level;
  level.bytes = std::move(bytes);
  ByteReader r = level_detail::reader_over(level.bytes, path);
  check_level_magic(r, path);
  AtlasTotals atlas_totals;
  while (r.pos < r.size) {
    // The position of the command byte itself, for the unknown-command message.
    const uint32_t offset = r.pos;
    const uint8_t command = r.u8();
    switch (command) {
      // A record with no payload: just the command byte.
      case level_command::kSkip:
        break;
      case level_command::kName:
        level.name = read_text(r);
        break;
      case level_command::kSound:
      case level_command::kFlaggedSound:
        level.sounds.push_back(read_sound(r, command == level_command::kFlaggedSound));
        check_table_size(level.sounds.size(), "sounds", path);
        break;
      case level_command::kNamedBlob: {
        std::string name = read_text(r);
        // A repeated name replaces the earlier block, so the cap counts distinct names.
        level.named_blobs[std::move(name)] = read_block(r);
        check_table_size(level.named_blobs.size(), "named blocks", path);
        break;
      }
      case level_command::kImageIds: {
        const uint16_t count = r.u16();
        for (uint32_t i = 0; i < count; ++i) {
          std::string name = read_text(r);
          // A repeated name keeps the last id, so the cap counts distinct names.
          level.image_ids[std::move(name)] = r.u16();
          check_table_size(level.image_ids.size(), "image ids", path);
        }
        break;
      }
      case level_command::kStrings: {
        const uint16_t count = r.u16();
        for (uint32_t i = 0; i < count; ++i) {
          const uint16_t key = r.u16();
          // Keyed by u16, so the map stays within 65536 entries and needs no cap check.
          level.strings[key] = read_text(r);
        }
        break;
      }
      case level_command::kTimelines:
        read_timeline_section(r, level, path);
        break;
      case level_command::kAtlas: {
        std::string name = read_text(r);
        // read_block consumes the whole body from the main reader before the body is parsed, so
        // the main loop continues right after the block.
        level.atlases.push_back(read_atlas_body(std::move(name), read_block(r), atlas_totals, path));
        check_table_size(level.atlases.size(), "atlases", path);
        break;
      }
      default:
        level_detail::unknown_command(path, command, offset);
    }
  }
  // This format has no End command; parsing ends only when the bytes run out.
  return level;
}

}  // namespace files
