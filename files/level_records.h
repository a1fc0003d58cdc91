// The vocabulary of the level files, as lists that their parsers (files/level_file.cpp,
// files/desktop_level_file.cpp) and their writers (writers/level_writer.*) expand: the commands of
// the full and the desktop level file and the subcommands inside the full file's timeline section
// (command Timelines) and atlas bodies (command Atlas).
//
// Each file is "LVL" followed by records, a u8 command and its payload. X(Name, value) gives the
// constant <list>::kName; the comment gives the payload (text: u16 length and the bytes; block:
// u32 length and the bytes). Every other byte value is an unknown command or subcommand.
#pragma once

#include <cstdint>

// Commands of the full level file (level_command::k...).
#define KORVANEL_LEVEL_COMMANDS(X)                                                           \
  X(Skip, 0)          /* none */                                                             \
  X(Name, 1)          /* text */                                                             \
  X(Sound, 15)        /* text name, u16 id, block data */                                    \
  X(FlaggedSound, 17) /* as Sound; the player makes no sound of it */                        \
  X(NamedBlob, 18)    /* text name, block data */                                            \
  X(ImageIds, 30)     /* u16 count, then {text name, u16 id} entries */                      \
  X(Strings, 31)      /* u16 count, then {u16 key, text} entries */                          \
  X(Timelines, 40)    /* u32 (not used), then timeline subrecords up to and including End */ \
  X(Atlas, 102)       /* text atlas name, block atlas body of atlas subrecords up to End */

// Subcommands of the full file's timeline section (timeline_subcommand::k...).
#define KORVANEL_TIMELINE_SUBCOMMANDS(X)                                                             \
  X(End, 0)    /* u32 count, {u16 object id, text name} entries; u32 count, {u8 value, text name} */ \
  X(Code, 11)  /* u16 timeline id, block byte code */                                                \
  X(Shape, 13) /* u16 shape id, u8 mesh index, u32 first index, u32 triangle count */

// Subcommands of an atlas body (atlas_subcommand::k...).
#define KORVANEL_ATLAS_SUBCOMMANDS(X)                                                     \
  X(End, 0)          /* none: the atlas is complete */                                    \
  X(Region, 3)       /* u16 id, u16 x, u16 y, u16 width, u16 height */                    \
  X(Group, 4)        /* text: starts a new pending group */                               \
  X(Labels, 5)       /* u16 count, {u16 value, text} entries; closes the pending group */ \
  X(Item, 6)         /* four u16: an item of kind 0 */                                    \
  X(ExtendedItem, 7) /* four u16, two u32, two u16: an item of kind 1 */

// Commands of the desktop level file (desktop_command::k...).
#define KORVANEL_DESKTOP_COMMANDS(X)                                                               \
  X(End, 0)     /* none: ends the file */                                                          \
  X(Name, 1)    /* text, read and discarded */                                                     \
  X(Texture, 2) /* text name, u8 format (kAtfTexture for ATF, any other PNG), u32 length, bytes */ \
  X(Meshes, 41) /* mesh blocks up to the tag kEndOfMeshes */

namespace files {

#define KORVANEL_LEVEL_RECORD_CONSTANT(Name, value) k##Name = value,

namespace level_command {
enum : uint8_t { KORVANEL_LEVEL_COMMANDS(KORVANEL_LEVEL_RECORD_CONSTANT) };
}  // namespace level_command

namespace timeline_subcommand {
enum : uint8_t { KORVANEL_TIMELINE_SUBCOMMANDS(KORVANEL_LEVEL_RECORD_CONSTANT) };
}  // namespace timeline_subcommand

namespace atlas_subcommand {
enum : uint8_t { KORVANEL_ATLAS_SUBCOMMANDS(KORVANEL_LEVEL_RECORD_CONSTANT) };
}  // namespace atlas_subcommand

namespace desktop_command {
enum : uint8_t { KORVANEL_DESKTOP_COMMANDS(KORVANEL_LEVEL_RECORD_CONSTANT) };
// The format byte of an ATF texture; every other value is PNG.
inline constexpr uint8_t kAtfTexture = 1;
// The mesh tag that ends command Meshes. Any other tag starts a mesh block: u32 vertex count N,
// N 24-byte vertices, u32 index count M, M u16 indices.
inline constexpr uint8_t kEndOfMeshes = 0;
}  // namespace desktop_command

#undef KORVANEL_LEVEL_RECORD_CONSTANT

}  // namespace files
