// The vocabulary of timeline byte code, as one list that its players (game/'s timeline objects)
// and its writer (writers/timeline_code.*) expand: the ops by name, the flags byte of the place ops
// and the kinds of placed object.
//
// A timeline is a u16 frame count followed by ops, each an op byte and its operands; every frame
// ends with EndFrame and the last frame's EndFrame is followed by End. X(Name, value) gives the
// constant timeline_op::kName; the comment gives the operands in stream order (a string index is
// a u8 into the asset store's string table).
#pragma once

#include <cstdint>

// Every other byte value is an unknown op.
#define KORVANEL_TIMELINE_OPS(X)                                                                 \
  X(End, 0x00)                /* none: "complete", then loop or stop */                          \
  X(Place, 0x01)              /* u16 object id, u16 depth, u8 flags, the fields of the flags */  \
  X(Modify, 0x02)             /* u16 depth, u8 flags, the fields of the flags */                 \
  X(Remove, 0x03)             /* u16 depth */                                                    \
  X(Label, 0x04)              /* u8 string index */                                              \
  X(PlaceReplacing, 0x05)     /* as Place; the child at the depth is disposed */                 \
  X(Sound, 0x06)              /* u16 sound id, u16 loops, u8 (ignored), u16 left, u16 right */   \
  X(GlobalLabelHandler, 0x07) /* none: core.Global.onGlobalAnimLabel becomes the handler */      \
  X(RandomSound, 0x08)        /* u8 string index, u8 count, u8 flag, one more u8 if flag != 0 */ \
  X(NamedSound, 0x09)         /* u8 string index, u8 flag, one more u8 if flag != 0 */           \
  X(PlaceNamed, 0x0a)         /* u8 string index, then as Place */                               \
  X(Fps, 0x1e)                /* u8 rate */                                                      \
  X(RandomFps, 0x1f)          /* u8 base, u8 range */                                            \
  X(RandomFpsFromOne, 0x20)   /* u8 range */                                                     \
  X(Stop, 0x21)               /* none */                                                         \
  X(RemoveSelf, 0x22)         /* none: remove the movie from its parent and dispose it */        \
  X(Touchable, 0x23)          /* none */                                                         \
  X(Hide, 0x24)               /* none */                                                         \
  X(Show, 0x25)               /* none */                                                         \
  X(EndFrame, 0x80)           /* none */

namespace files {

namespace timeline_op {
#define KORVANEL_TIMELINE_OP_CONSTANT(Name, value) k##Name = value,
enum : uint8_t { KORVANEL_TIMELINE_OPS(KORVANEL_TIMELINE_OP_CONSTANT) };
#undef KORVANEL_TIMELINE_OP_CONSTANT
}  // namespace timeline_op

// The flags byte of Place, Modify, PlaceReplacing and PlaceNamed. The fields it announces follow
// it in this order.
namespace place_flag {
inline constexpr uint8_t kKindMask = 0x07;        // a place_kind (Modify ignores these bits)
inline constexpr uint8_t kTranslate = 0x08;       // f32 tx, ty
inline constexpr uint8_t kScale = 0x10;           // f32 a, d
inline constexpr uint8_t kSkew = 0x20;            // f32 b, c
inline constexpr uint8_t kColorTransform = 0x40;  // eight f32: multipliers r, g, b, a, then offsets
inline constexpr uint8_t kAlpha = 0x80;           // u8, only without kColorTransform
}  // namespace place_flag

// The kind bits of a place op's flags; 3 to 7 are an error.
namespace place_kind {
inline constexpr uint8_t kImage = 0;
inline constexpr uint8_t kTimeline = 1;
inline constexpr uint8_t kShape = 2;
}  // namespace place_kind

}  // namespace files
