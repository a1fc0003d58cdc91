// The SWF tags that the converter's reader (convert/swf_reader.cpp) handles and the movie writer
// (writers/swf_writer.*) writes, by name. A tag is a u16 header (code << 6 | length, a length of
// 63 meaning a u32 length follows) and its payload. X(Name, code) gives the constant
// swf_tag::kName; every other tag is skipped.
#pragma once

#include <cstdint>

#define KORVANEL_SWF_TAGS(X)                                                                    \
  X(End, 0)              /* none: ends the tags */                                              \
  X(DefineBitsJpeg2, 21) /* u16 character id, image data (a PNG when it starts with one) */     \
  X(SymbolClass, 76)     /* u16 count, {u16 character id, NUL-terminated class name} entries */ \
  X(DoAbc2, 82)          /* u32 flags, NUL-terminated name, ABC data */

namespace files::swf_tag {

#define KORVANEL_SWF_TAG_CONSTANT(Name, code) k##Name = code,
enum : uint16_t { KORVANEL_SWF_TAGS(KORVANEL_SWF_TAG_CONSTANT) };
#undef KORVANEL_SWF_TAG_CONSTANT

}  // namespace files::swf_tag
