/*
 * Parses an in-memory movie: the header selects a stored body or an LZMA one inflated by
 * inflate_zws, then a single pass over the tags with a ByteReader collects PNG payloads and
 * SymbolClass names, each keyed by character id, plus the ABC data. After the pass, images are
 * paired with names by id; a movie without a DoABC2 tag is refused.
 */
#include "convert/swf_reader.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "convert/lzma_raw.h"
#include "files/byte_reader.h"
#include "files/swf_tags.h"

namespace convert {

using namespace files;

namespace {

uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

std::vector<uint8_t> inflate_zws(const uint8_t* data, std::size_t size) {
  const uint32_t file_length = le32(data + 4);
  if (file_length < 8) throw std::length_error("cannot create std::vector larger than max_size()");
  // The announced length includes the 8-byte header, so 1008 means a 1000-byte body. The LZMA
  // properties sit at bytes 12 to 16 and the data starts at 17; the caller has ensured size >= 17.
  const uint64_t body_size = uint64_t{file_length} - 8;
  const uint64_t compressed = size - 17;
  // Refuse before allocating: a few bytes must not be able to claim gigabytes of output.
  if (body_size > kMaxSwfBodySize || body_size > 4096 + compressed * kMaxSwfCompressionRatio) {
    // Example: 100 compressed bytes allow at most 4096 + 102400 = 106496 body bytes.
    throw std::runtime_error("SWF: announced length " + std::to_string(file_length) + " too large for " +
                             std::to_string(compressed) + " compressed bytes");
  }
  std::vector<uint8_t> body(static_cast<std::size_t>(body_size));
  const std::size_t produced =
      lzma_raw_decode(data + 12, data + 17, size - 17, body.data(), body.size(), "SWF: ");
  if (produced != body.size()) {
    throw std::runtime_error("SWF: LZMA stream decoded to " + std::to_string(produced) + " of " +
                             std::to_string(body.size()) + " bytes");
  }
  return body;
}

// SymbolClass: uint16 count, then {uint16 id, NUL-terminated name} entries.
void read_symbol_class(const uint8_t* payload, uint32_t length, std::map<uint16_t, std::string>& names) {
  ByteReader reader(payload, length);
  const uint16_t count = reader.u16();
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t id = reader.u16();
    const uint32_t start = reader.pos;
    // Reads up to and including the NUL, which the name's length then excludes; a repeated id
    // keeps the last name.
    while (*reader.read(1) != 0) {
    }
    names[id] = std::string(reinterpret_cast<const char*>(payload + start), reader.pos - 1 - start);
  }
}

}  // namespace

SwfContents read_swf_file(const uint8_t* data, std::size_t size) {
  if (size < 8) throw std::runtime_error("SWF: truncated");
  std::vector<uint8_t> body;
  if (std::memcmp(data, "FWS", 3) == 0) {
    if (size - 8 > kMaxSwfBodySize) {
      throw std::runtime_error("SWF: body of " + std::to_string(size - 8) + " bytes too large (limit " +
                               std::to_string(kMaxSwfBodySize) + ")");
    }
    body.assign(data + 8, data + size);
  } else if (std::memcmp(data, "ZWS", 3) == 0 && size >= 17) {
    body = inflate_zws(data, size);
  } else {
    throw std::runtime_error("SWF: only FWS and ZWS files are supported");
  }
  // ByteReader takes a 32-bit size.
  if (body.size() > UINT32_MAX) throw std::runtime_error("SWF: file too large");

  // The frame rectangle's first 5 bits give the bit width of its four coordinates; frame rate
  // and frame count (2 bytes each) follow it.
  const uint32_t first = body.at(0);
  // The rectangle takes 5 + 4n bits with n = first >> 3; first >> 1 is 4n plus at most 3, which
  // cannot carry 12 + 4n past a multiple of 8. Example: first = 0x78 gives n = 15 and (12 + 60) >>
  // 3 = 9 bytes, so tags start at 13. at() throws std::out_of_range on an empty body.
  const uint32_t tags_start = 4 + ((12 + (first >> 1)) >> 3);

  SwfContents contents;
  bool seen_abc = false;
  std::map<uint16_t, std::string> class_names;
  std::map<uint16_t, std::vector<uint8_t>> pngs;
  ByteReader reader(body.data(), static_cast<uint32_t>(body.size()));
  if (tags_start < reader.size) {
    reader.pos = tags_start;
    while (reader.pos < reader.size) {
      // The top 10 bits are the code and the low 6 the length; 63 means a uint32 length follows.
      const uint16_t header = reader.u16();
      const uint32_t code = header >> 6;
      uint32_t length = header & 63;
      if (length == 63) length = reader.u32();
      // Consuming the payload before looking at the code skips unknown tags; End stops the walk
      // even if bytes remain.
      const uint8_t* payload = reader.read(length);
      if (code == swf_tag::kEnd) break;
      if (code == swf_tag::kDefineBitsJpeg2) {
        static const uint8_t png_start[4] = {0x89, 0x50, 0x4E, 0x47};
        // length > 6 covers the 2-byte id and the 4 signature bytes; other payloads are ignored,
        // and a repeated id keeps the last PNG.
        if (length > 6 && std::memcmp(payload + 2, png_start, 4) == 0) {
          const uint16_t id = static_cast<uint16_t>(payload[0] | (payload[1] << 8));
          pngs[id].assign(payload + 2, payload + length);
        }
      } else if (code == swf_tag::kSymbolClass) {
        read_symbol_class(payload, length, class_names);
      } else if (code == swf_tag::kDoAbc2) {
        // uint32 flags, a NUL-terminated name, then the ABC data.
        const void* nul = length > 4 ? std::memchr(payload + 4, 0, length - 4) : nullptr;
        if (nul == nullptr) throw std::runtime_error("SWF: bad DoABC2 tag");
        const uint8_t* abc = static_cast<const uint8_t*>(nul) + 1;
        // Each DoABC2 tag replaces the previous data, so the last one wins.
        contents.abc.assign(abc, payload + length);
        seen_abc = true;
      }
    }
  }
  if (!seen_abc) throw std::runtime_error("SWF: no DoABC2 tag");

  for (auto& [id, png] : pngs) {
    auto name = class_names.find(id);
    // The map keeps images ascending by id; PNGs whose id has no class name are dropped.
    if (name == class_names.end()) continue;
    contents.images.push_back(SwfImage{id, name->second, std::move(png)});
  }
  return contents;
}

}  // namespace convert
