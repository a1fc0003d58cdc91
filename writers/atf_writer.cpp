/*
 * Packs BC3 block data into the byte layouts an ATF texture stores and assembles the file. Index
 * arrays become fixed-size little-endian records, one per block, ready for LZMA. Endpoints become
 * two-band PNM images, with every first endpoint in the top half and every second endpoint below,
 * ready for a JPEG XR encoder. atf_file then frames the four encoded blocks behind a 16-byte
 * header.
 */
#include "writers/atf_writer.h"

#include <string>

namespace writers {

Rgb8 expand_rgb565(uint16_t c) {
  const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  // Replicating the top bits into the low bits maps 0 to 0 and full scale to 255: for r=31, 31<<3
  // | 31>>2 = 248 | 7 = 255.
  return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
          static_cast<uint8_t>(b << 3 | b >> 2)};
}

Bytes pack_alpha_indices(const std::vector<Bc3Block>& blocks) {
  Bytes out;
  for (const Bc3Block& block : blocks) {
    uint64_t bits = 0;
    // Looping from pixel 15 down leaves pixel 0 in the lowest 3 bits. 16 x 3 = 48 bits, so the six
    // bytes below emit them all, least significant first.
    for (int i = 15; i >= 0; --i)
      bits = bits << 3 | (block.alpha_index[i] & 7);
    for (int b = 0; b < 6; ++b)
      out.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  }
  return out;
}

Bytes pack_colour_indices(const std::vector<Bc3Block>& blocks) {
  Bytes out;
  for (const Bc3Block& block : blocks) {
    uint32_t bits = 0;
    // Same scheme with 2-bit indices: 16 x 2 = 32 bits fill exactly four bytes, with pixel 0 in
    // bits 0-1.
    for (int i = 15; i >= 0; --i)
      bits = bits << 2 | (block.colour_index[i] & 3);
    for (int b = 0; b < 4; ++b)
      out.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  }
  return out;
}

Bytes pnm_gray(uint32_t width, uint32_t height, const Bytes& pixels) {
  const std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  Bytes out(header.begin(), header.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

Bytes pnm_rgb(uint32_t width, uint32_t height, const Bytes& pixels) {
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  Bytes out(header.begin(), header.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

Bytes alpha_plane_pnm(const std::vector<Bc3Block>& blocks, uint32_t bw, uint32_t bh) {
  Bytes pixels;
  // Every a0 in block order forms the top half and every a1 the bottom half. With bw=2 and bh=1
  // the 2x2 image is rows [a0,a0] and [a1,a1], so blocks must hold bw*bh entries for the header to
  // match the data.
  for (const Bc3Block& block : blocks)
    pixels.push_back(block.a0);
  for (const Bc3Block& block : blocks)
    pixels.push_back(block.a1);
  return pnm_gray(bw, 2 * bh, pixels);
}

Bytes colour_plane_pnm(const std::vector<Bc3Block>& blocks, uint32_t bw, uint32_t bh) {
  Bytes pixels;
  for (int half = 0; half < 2; ++half) {
    for (const Bc3Block& block : blocks) {
      // c0 fills the top half and c1 the bottom half, each expanded to three 8-bit bytes of the P6
      // image.
      const Rgb8 c = expand_rgb565(half == 0 ? block.c0 : block.c1);
      pixels.insert(pixels.end(), {c.r, c.g, c.b});
    }
  }
  return pnm_rgb(bw, 2 * bh, pixels);
}

Bytes atf_file(uint8_t e_w, uint8_t e_h, const std::array<Bytes, 4>& blocks, bool last_runs_to_end,
               uint8_t format) {
  // format lands at offset 12, and e_w and e_h at 13 and 14. Block A's length field starts at
  // offset 16.
  Bytes out = {'A', 'T', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, format, e_w, e_h, 1};
  for (int b = 0; b < 4; ++b) {
    const uint32_t length =
        (b == 3 && last_runs_to_end) ? 0xFFFFFFFFu : static_cast<uint32_t>(blocks[b].size());
    // Lengths are big-endian, unlike the packed index data: a 300-byte block writes 00 00 01 2C.
    for (int s = 24; s >= 0; s -= 8)
      out.push_back(static_cast<uint8_t>(length >> s));
    out.insert(out.end(), blocks[b].begin(), blocks[b].end());
  }
  return out;
}

}  // namespace writers
