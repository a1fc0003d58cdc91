// Builds ATF textures of format 13: BC3 blocks described by their endpoints and
// indices, packed into the index streams and endpoint planes the file stores, and the file itself.
// The endpoint planes must still be encoded as JPEG XR (8bpp gray and 16bpp RGB565) by a real
// encoder; the helpers give the encoder's input as PNM images.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "writers/level_writer.h"

namespace writers {

struct Bc3Block {
  uint8_t a0 = 0, a1 = 0;                  // alpha endpoints
  uint16_t c0 = 0, c1 = 0;                 // colour endpoints, RGB565
  std::array<uint8_t, 16> alpha_index{};   // 0..7 per pixel, row-major
  std::array<uint8_t, 16> colour_index{};  // 0..3 per pixel, row-major
};

// RGB565 channel expansion to 8 bits by bit replication.
struct Rgb8 {
  uint8_t r, g, b;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};
Rgb8 expand_rgb565(uint16_t c);

// Block A and C contents before compression: 6 and 4 bytes per block, little-endian fields.
Bytes pack_alpha_indices(const std::vector<Bc3Block>& blocks);
Bytes pack_colour_indices(const std::vector<Bc3Block>& blocks);

// Endpoint planes bw x 2bh as PNM (P5 gray of a0/a1, P6 of the expanded c0/c1 colours).
Bytes alpha_plane_pnm(const std::vector<Bc3Block>& blocks, uint32_t bw, uint32_t bh);
Bytes colour_plane_pnm(const std::vector<Bc3Block>& blocks, uint32_t bw, uint32_t bh);
Bytes pnm_gray(uint32_t width, uint32_t height, const Bytes& pixels);
Bytes pnm_rgb(uint32_t width, uint32_t height, const Bytes& pixels);

// The file: "ATF", 9 unused bytes, format, e_w, e_h, 1 unused byte, then blocks A, B, C, D with
// big-endian lengths. With last_runs_to_end, block D's length field is 0xFFFFFFFF.
Bytes atf_file(uint8_t e_w, uint8_t e_h, const std::array<Bytes, 4>& blocks, bool last_runs_to_end = false,
               uint8_t format = 13);

}  // namespace writers
