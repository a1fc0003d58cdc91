/*
 * Encodes images with libpng into memory. encode_png sets the header and optional chunks from
 * PngImage, gives libpng row pointers into the image, and collects output through a write callback
 * that appends to a Bytes vector. png_rgba slices a flat RGBA buffer into the per-row form
 * encode_png takes.
 */
#include "writers/png_encode.h"

#include <csetjmp>
#include <stdexcept>

namespace writers {

Bytes encode_png(const PngImage& src) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("libpng: no write struct");
  png_infop info = png_create_info_struct(png);
  Bytes out;
  // libpng reports errors by longjmp back to this point, where the structs are destroyed and the
  // failure becomes an exception. A missing info struct takes the same path.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng write failed");
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, src.width, src.height, src.bit_depth, src.color_type,
               src.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!src.palette.empty()) png_set_PLTE(png, info, src.palette.data(), static_cast<int>(src.palette.size()));
  if (!src.trns.empty()) png_set_tRNS(png, info, src.trns.data(), static_cast<int>(src.trns.size()), nullptr);
  if (src.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  std::vector<png_bytep> rows;
  for (const Bytes& row : src.rows)
    rows.push_back(const_cast<png_bytep>(row.data()));
  png_set_rows(png, info, rows.data());
  // With the identity transform, rows are written as given, so each row must already be packed for
  // the bit depth and colour type.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

PngImage png_rgba(uint32_t width, uint32_t height, const Bytes& rgba) {
  // Any size mismatch is rejected up front: a 2x2 image needs exactly 16 bytes.
  if (rgba.size() != std::size_t{width} * height * 4) throw std::runtime_error("png_rgba: wrong pixel count");
  PngImage image;
  image.width = width, image.height = height;
  const std::size_t row = std::size_t{width} * 4;
  for (uint32_t y = 0; y < height; ++y)
    image.rows.emplace_back(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                            rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
  return image;
}

}  // namespace writers
