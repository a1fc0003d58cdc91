// Reads the compiled movie: the ABC block of its DoABC2 tag and the PNG images named by classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace convert {

struct SwfImage {
  uint16_t id = 0;
  std::string class_name;
  std::vector<uint8_t> png;  // a complete PNG file
};

struct SwfContents {
  std::vector<uint8_t> abc;      // data of the last DoABC2 tag
  std::vector<SwfImage> images;  // ascending by character id
};

// The largest movie body, uncompressed ("FWS") or as a "ZWS" movie announces it: far above any
// real movie, and small enough for a 32-bit address space. The size a "ZWS" movie announces is
// also held to a multiple of the compressed size.
inline constexpr uint64_t kMaxSwfBodySize = uint64_t{256} << 20;
inline constexpr uint64_t kMaxSwfCompressionRatio = 1024;

// Parses an uncompressed ("FWS") or LZMA-compressed ("ZWS") movie held in memory.
// Errors are std::runtime_error "SWF: ..." (for a body above kMaxSwfBodySize,
// "SWF: body of <n> bytes too large (limit <limit>)" or "SWF: announced length ...") or
// "read past end at <offset>".
SwfContents read_swf_file(const uint8_t* data, std::size_t size);

}  // namespace convert
