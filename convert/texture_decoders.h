// Decoders of the game's encoded images into RGBA pixmaps: PNG, and ATF format 13 (BC3 blocks
// stored as two LZMA index streams and two JPEG XR endpoint planes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/pixmap.h"
#include "files/texture_cache.h"

namespace convert {

using files::Pixmap;

// The largest side of an ATF texture we decode (2^13), and the most pixels we accept from a PNG;
// both keep a decoded image at or below 256 MiB.
inline constexpr uint32_t kMaxAtfSideLog2 = 13;
inline constexpr uint64_t kMaxImagePixels = files::kMaxTextureCachePixels;

// Decodes a PNG file to 8-bit RGBA. Errors: "PNG: <libpng's message>", "PNG: image too large".
Pixmap decode_png_image(const uint8_t* data, std::size_t size);

// Decodes the top mip level of an ATF texture of format 13. Errors: "not ATF",
// "ATF format <n> unsupported", "ATF: truncated", "ATF: texture too large",
// "ATF: endpoint plane <w>x<h>", and those of the LZMA and JPEG XR decoders below.
Pixmap decode_atf_texture(const uint8_t* data, std::size_t size);

// Decodes an ATF LZMA block (5 property bytes, raw LZMA1 data) to exactly `expected` bytes.
std::vector<uint8_t> decode_atf_lzma_block(const uint8_t* data, std::size_t length, std::size_t expected);

enum class JpegXrFormat { Gray8, Rgb565 };

struct JpegXrPlane {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytes_per_pixel = 0;  // 1 or 2
  std::vector<uint8_t> pixels;  // rows top-down; 16-bit pixels little-endian
};

// Decodes a JPEG XR image that must have the given pixel format and exactly the expected size;
// the size is checked before any pixel buffer is made. Errors: "JPEG XR: <step>" for the steps
// "stream", "decoder init", "unexpected pixel format" and "decode" (a crash or a hang of the
// library counts as "decode"), "JPEG XR: cannot run the decoder: <reason>" when the decoding
// child process cannot be made or waited for, and
// "ATF: endpoint plane <w>x<h>" for an image of another size.
JpegXrPlane decode_jpeg_xr_plane(const uint8_t* data, std::size_t length, JpegXrFormat format,
                                 int32_t expected_width, int32_t expected_height);

// The BC3 expansion on its own, for bw x bh blocks already unpacked into their streams:
// alpha_indices n * 6 bytes, alpha_endpoints 2n bytes (all a0, then all a1), colour_indices n * 4
// bytes, colour_endpoints 2n little-endian RGB565 values (all c0, then all c1); writes
// (4 bw) x (4 bh) RGBA pixels to out.
void expand_bc3_blocks(const uint8_t* alpha_indices, const uint8_t* alpha_endpoints,
                       const uint8_t* colour_indices, const uint8_t* colour_endpoints, uint32_t bw,
                       uint32_t bh, uint8_t* out);

}  // namespace convert
