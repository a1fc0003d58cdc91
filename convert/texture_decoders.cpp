/*
 * Turns PNG and ATF format-13 files into RGBA pixmaps. PNG goes through libpng's simplified API,
 * with a guard that frees the png_image on every exit, throws included. An ATF texture is split
 * into four length-prefixed blocks: two LZMA index streams unpacked by decode_atf_lzma_block and
 * two endpoint planes decoded by decode_jpeg_xr_plane, which expand_bc3_blocks then combines into
 * pixels. Size limits are checked before each large buffer is allocated.
 */
#include "convert/texture_decoders.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "convert/lzma_raw.h"

namespace convert {

using namespace files;

namespace {

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

struct PngImageGuard {
  png_image* image;
  ~PngImageGuard() { png_image_free(image); }
};

}  // namespace

Pixmap decode_png_image(const uint8_t* data, std::size_t size) {
  png_image image;
  // libpng's simplified API needs a zeroed struct with its version set before begin_read.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  PngImageGuard guard{&image};
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    throw std::runtime_error(std::string("PNG: ") + image.message);
  }
  const uint64_t pixel_count = uint64_t{image.width} * image.height;
  // Checked after the header is read and before the buffer is made; the format is set only here
  // because begin_read fills it with the file's own format.
  if (pixel_count > kMaxImagePixels) throw std::runtime_error("PNG: image too large");
  image.format = PNG_FORMAT_RGBA;
  Pixmap out;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(static_cast<std::size_t>(pixel_count * 4));
  // A row stride of 0 lets libpng use the tight stride of width * 4 bytes; a 24x24 image fills
  // 2304 bytes.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("PNG: ") + image.message);
  }
  return out;
}

std::vector<uint8_t> decode_atf_lzma_block(const uint8_t* data, std::size_t length, std::size_t expected) {
  if (length < 5) throw std::runtime_error("ATF: short LZMA stream");
  std::vector<uint8_t> out(expected);
  const std::size_t produced = lzma_raw_decode(data, data + 5, length - 5, out.data(), expected, "ATF: ");
  // A short stream is refused, so callers can index the full expected size.
  if (produced != expected) {
    throw std::runtime_error("ATF: LZMA stream decoded to " + std::to_string(produced) + " of " +
                             std::to_string(expected) + " bytes");
  }
  return out;
}

void expand_bc3_blocks(const uint8_t* alpha_indices, const uint8_t* alpha_endpoints,
                       const uint8_t* colour_indices, const uint8_t* colour_endpoints, uint32_t bw,
                       uint32_t bh, uint8_t* out) {
  // The endpoint streams hold all n first endpoints, then all n second ones, hence indices k and n
  // + k.
  const std::size_t n = std::size_t{bw} * bh;
  const std::size_t row_bytes = std::size_t{bw} * 16;  // 4 pixels of 4 bytes per block column
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      const std::size_t k = std::size_t{by} * bw + bx;

      uint32_t alpha[8];
      const uint32_t a0 = alpha_endpoints[k];
      const uint32_t a1 = alpha_endpoints[n + k];
      alpha[0] = a0;
      alpha[1] = a1;
      // a0 > a1 gives eight values with six interpolated (255 and 0 give 218 as alpha[2]);
      // otherwise a0, a1 and four interpolated values are followed by 0 and 255.
      if (a0 > a1) {
        for (uint32_t j = 1; j <= 6; ++j)
          alpha[j + 1] = ((7 - j) * a0 + j * a1) / 7;
      } else {
        for (uint32_t j = 1; j <= 4; ++j)
          alpha[j + 1] = ((5 - j) * a0 + j * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
      }

      uint8_t colour[4][3];
      const uint8_t* e0 = colour_endpoints + 2 * k;
      const uint8_t* e1 = colour_endpoints + 2 * (n + k);
      const uint32_t c0 = uint32_t{e0[0]} | (uint32_t{e0[1]} << 8);
      const uint32_t c1 = uint32_t{e1[0]} | (uint32_t{e1[1]} << 8);
      const uint32_t channels[2][3] = {
          {(c0 >> 11) & 31, (c0 >> 5) & 63, c0 & 31},
          {(c1 >> 11) & 31, (c1 >> 5) & 63, c1 & 31},
      };
      for (int e = 0; e < 2; ++e) {
        // Bit replication widens 5 and 6 bits to 8: red 31 gives 248 + 7 = 255, green 63 gives 252
        // + 3 = 255.
        colour[e][0] = static_cast<uint8_t>(channels[e][0] * 8 + channels[e][0] / 4);
        colour[e][1] = static_cast<uint8_t>(channels[e][1] * 4 + channels[e][1] / 16);
        colour[e][2] = static_cast<uint8_t>(channels[e][2] * 8 + channels[e][2] / 4);
      }
      // The two middle colours are always the 2:1 and 1:2 mixes, whatever the order of c0 and c1.
      for (int c = 0; c < 3; ++c) {
        colour[2][c] = static_cast<uint8_t>((2 * colour[0][c] + colour[1][c]) / 3);
        colour[3][c] = static_cast<uint8_t>((colour[0][c] + 2 * colour[1][c]) / 3);
      }

      const uint8_t* ai = alpha_indices + 6 * k;
      uint64_t alpha_bits = 0;
      // The six index bytes form a 48-bit little-endian value read 3 bits per pixel, and the
      // colour indices 2 bits per pixel, both from the lowest bits in row-major pixel order.
      for (int b = 5; b >= 0; --b)
        alpha_bits = (alpha_bits << 8) | ai[b];
      const uint8_t* ci = colour_indices + 4 * k;
      uint32_t colour_bits =
          uint32_t{ci[0]} | (uint32_t{ci[1]} << 8) | (uint32_t{ci[2]} << 16) | (uint32_t{ci[3]} << 24);

      // Each block row spans four pixel rows of row_bytes.
      uint8_t* block = out + std::size_t{by} * 4 * row_bytes + std::size_t{bx} * 16;
      for (int y = 0; y < 4; ++y) {
        uint8_t* p = block + y * row_bytes;
        for (int x = 0; x < 4; ++x, p += 4) {
          const uint8_t* c = colour[colour_bits & 3];
          colour_bits >>= 2;
          p[0] = c[0];
          p[1] = c[1];
          p[2] = c[2];
          p[3] = static_cast<uint8_t>(alpha[alpha_bits & 7]);
          alpha_bits >>= 3;
        }
      }
    }
  }
}

Pixmap decode_atf_texture(const uint8_t* data, std::size_t size) {
  if (size < 16 || std::memcmp(data, "ATF", 3) != 0) throw std::runtime_error("not ATF");
  // Byte 12 is the format; bytes 13 and 14, read below, are the base-2 logs of width and height.
  if (data[12] != 13) throw std::runtime_error("ATF format " + std::to_string(data[12]) + " unsupported");

  // Blocks A (alpha indices), B (alpha endpoints), C (colour indices), D (colour endpoints):
  // each a big-endian uint32 length and its data; 0xFFFFFFFF runs to the end of the file.
  const uint8_t* block_data[4];
  std::size_t block_size[4];
  std::size_t pos = 16;
  for (int b = 0; b < 4; ++b) {
    // pos never passes size, since each length is checked against what remains; a block that runs
    // to the end leaves any later block truncated.
    if (size - pos < 4) throw std::runtime_error("ATF: truncated");
    uint64_t length = be32(data + pos);
    pos += 4;
    if (length == 0xFFFFFFFFu) length = size - pos;
    if (length > size - pos) throw std::runtime_error("ATF: truncated");
    block_data[b] = data + pos;
    block_size[b] = static_cast<std::size_t>(length);
    pos += static_cast<std::size_t>(length);
  }

  const uint32_t e_w = data[13];
  const uint32_t e_h = data[14];
  if (e_w > kMaxAtfSideLog2 || e_h > kMaxAtfSideLog2) throw std::runtime_error("ATF: texture too large");
  const uint32_t width = uint32_t{1} << e_w;
  const uint32_t height = uint32_t{1} << e_h;
  const uint32_t bw = width / 4;
  const uint32_t bh = height / 4;
  // Example: e_w = e_h = 5 is a 32x32 texture of 8x8 blocks, so n = 64, index streams of 384 and
  // 256 bytes and endpoint planes of 8x16. At the limit, sides of 2^13 give 256 MiB of output.
  const uint64_t n = uint64_t{bw} * bh;

  // Both LZMA streams are unpacked before either JPEG XR plane, so their errors come first.
  const std::vector<uint8_t> alpha_indices =
      decode_atf_lzma_block(block_data[0], block_size[0], static_cast<std::size_t>(n * 6));
  const std::vector<uint8_t> colour_indices =
      decode_atf_lzma_block(block_data[2], block_size[2], static_cast<std::size_t>(n * 4));
  const int32_t plane_w = static_cast<int32_t>(bw);
  // Each plane stacks the first endpoints of every block above the second ones, hence twice bh
  // rows.
  const int32_t plane_h = static_cast<int32_t>(2 * bh);
  const JpegXrPlane alpha_plane =
      decode_jpeg_xr_plane(block_data[1], block_size[1], JpegXrFormat::Gray8, plane_w, plane_h);
  const JpegXrPlane colour_plane =
      decode_jpeg_xr_plane(block_data[3], block_size[3], JpegXrFormat::Rgb565, plane_w, plane_h);

  Pixmap out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(uint64_t{width} * height * 4));
  expand_bc3_blocks(alpha_indices.data(), alpha_plane.pixels.data(), colour_indices.data(),
                    colour_plane.pixels.data(), bw, bh, out.pixels.data());
  return out;
}

}  // namespace convert
