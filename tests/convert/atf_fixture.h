// The 16x8 ATF test texture: eight BC3 blocks (4 across, 2 down) whose expected pixels are known
// from the palette rules without running a decoder. Shared by the fixture generator and the tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "writers/atf_writer.h"

namespace atf_fixture {

inline constexpr uint32_t kWidth = 16, kHeight = 8, kBlocksWide = 4, kBlocksHigh = 2;

// Block 0: alpha endpoints 255, 0 (eight-value palette); colours pure red and 0x8410.
// Block 1: alpha endpoints 0, 255 (six-value palette with 0 and 255); colours black and white,
//          with c0 < c1, which still uses the four-colour palette.
inline constexpr std::array<uint8_t, 8> kAlpha255to0 = {255, 0, 218, 182, 145, 109, 72, 36};
inline constexpr std::array<uint8_t, 8> kAlpha0to255 = {0, 255, 51, 102, 153, 204, 0, 255};
inline constexpr std::array<writers::Rgb8, 4> kRedGrey = {
    {{255, 0, 0}, {132, 130, 132}, {214, 43, 44}, {173, 86, 88}}};
inline constexpr std::array<writers::Rgb8, 4> kBlackWhite = {
    {{0, 0, 0}, {255, 255, 255}, {85, 85, 85}, {170, 170, 170}}};

// Blocks 2 to 7 use only indices 0 and 1, so each pixel is one of the block's endpoints.
inline constexpr std::array<uint16_t, 6> kC0 = {0x07E0, 0x001F, 0x1234, 0xFFE0, 0x8000, 0x0821};
inline constexpr std::array<uint16_t, 6> kC1 = {0xF81F, 0x7BEF, 0xABCD, 0x0010, 0x4208, 0xFFFF};

inline std::vector<writers::Bc3Block> blocks() {
  std::vector<writers::Bc3Block> out(8);
  out[0].a0 = 255, out[0].a1 = 0, out[0].c0 = 0xF800, out[0].c1 = 0x8410;
  out[1].a0 = 0, out[1].a1 = 255, out[1].c0 = 0x0000, out[1].c1 = 0xFFFF;
  for (int i = 0; i < 16; ++i) {
    out[0].alpha_index[i] = static_cast<uint8_t>(i % 8);  // pixel 10's index straddles byte 4
    out[0].colour_index[i] = static_cast<uint8_t>(i % 4);
    out[1].alpha_index[i] = static_cast<uint8_t>((i * 3) % 8);
    out[1].colour_index[i] = static_cast<uint8_t>(3 - i % 4);
  }
  for (int k = 2; k < 8; ++k) {
    out[k].a0 = static_cast<uint8_t>(16 * k);
    out[k].a1 = static_cast<uint8_t>(200 + k);
    out[k].c0 = kC0[k - 2];
    out[k].c1 = kC1[k - 2];
    for (int i = 0; i < 16; ++i) {
      out[k].alpha_index[i] = static_cast<uint8_t>((i + k) % 2);
      out[k].colour_index[i] = static_cast<uint8_t>((i / 4 + k) % 2);
    }
  }
  return out;
}

struct Rgba {
  uint8_t r, g, b, a;
};

// The expected pixel at x, y, taken from the tables above (never from a decoder).
inline Rgba expected_pixel(uint32_t x, uint32_t y) {
  const std::vector<writers::Bc3Block> all = blocks();
  const uint32_t k = (y / 4) * kBlocksWide + x / 4;
  const uint32_t i = (y % 4) * 4 + x % 4;
  const writers::Bc3Block& block = all[k];
  writers::Rgb8 colour{};
  uint8_t alpha = 0;
  if (k == 0) {
    colour = kRedGrey[block.colour_index[i]];
    alpha = kAlpha255to0[block.alpha_index[i]];
  } else if (k == 1) {
    colour = kBlackWhite[block.colour_index[i]];
    alpha = kAlpha0to255[block.alpha_index[i]];
  } else {
    colour = writers::expand_rgb565(block.colour_index[i] == 0 ? block.c0 : block.c1);
    alpha = block.alpha_index[i] == 0 ? block.a0 : block.a1;
  }
  return {colour.r, colour.g, colour.b, alpha};
}

}  // namespace atf_fixture
