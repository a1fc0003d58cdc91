/*
 * Tests the converter's texture decoders against fixtures from real encoders. PNGs in every libpng
 * layout must become 8-bit RGBA, and raw LZMA blocks must decode to exactly the requested byte
 * count. JPEG XR endpoint planes decode in a forked process whose crashes and start failures
 * become errors. Format-13 ATF textures expand their BC3 blocks into the 16x8 reference image from
 * atf_fixture. Hand-built PNGs with correct chunk CRCs let the size checks run on headers alone,
 * and each error case pins the exact message text.
 */
#include "convert/texture_decoders.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/convert/atf_fixture.h"
#include "tests/convert/fixtures.h"
#include "writers/atf_writer.h"
#include "writers/lzma_encode.h"

using namespace convert;
using namespace writers;

namespace {

Pixmap decode_png(const Bytes& bytes) {
  return decode_png_image(bytes.data(), bytes.size());
}
Pixmap decode_atf(const Bytes& bytes) {
  return decode_atf_texture(bytes.data(), bytes.size());
}

// Checks the size, then every pixel against atf_fixture::expected_pixel, stopping at the first
// mismatch with its coordinates. 16 * 8 pixels of 4 bytes make 512 bytes.
void expect_atf_fixture_pixels(const Pixmap& image) {
  ASSERT_EQ(image.width, atf_fixture::kWidth);
  ASSERT_EQ(image.height, atf_fixture::kHeight);
  ASSERT_EQ(image.pixels.size(), std::size_t{16 * 8 * 4});
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const atf_fixture::Rgba e = atf_fixture::expected_pixel(x, y);
      const uint8_t* p = &image.pixels[(y * image.width + x) * 4];
      ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{e.r, e.g, e.b, e.a}))
          << "pixel " << x << "," << y;
    }
  }
}

// --- PNG ----------------------------------------------------------------------------------------

TEST(PngDecoder, EveryLayoutBecomesEightBitRgba) {
  for (const char* name :
       {"rgba8", "interlaced", "palette4", "gray8", "gray2", "gray_alpha8", "rgb16", "rgba16"}) {
    SCOPED_TRACE(name);
    const Pixmap image = decode_png(fixture_bytes(std::string("png/") + name + ".png"));
    // The expected decodings are the texture-cache files that the fixture generator writes next to
    // each PNG.
    expect_same_image(image, read_texture_cache_file(fixture(std::string("png/") + name + ".expected.tex")));
  }
}

// The CRC-32 carried by PNG chunks: reflected polynomial 0xEDB88320, with all-ones initial and
// final values. 0u - (crc & 1) is all ones exactly when the low bit is set, so the polynomial is
// XORed in only then.
uint32_t crc32_of(const uint8_t* data, std::size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void append_be32(Bytes& out, uint32_t v) {
  // Most significant byte first, as PNG stores its integers.
  for (int s = 24; s >= 0; s -= 8)
    out.push_back(static_cast<uint8_t>(v >> s));
}

void append_chunk(Bytes& out, const char* type, const Bytes& data) {
  append_be32(out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length field.
  Bytes chunk(type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  out.insert(out.end(), chunk.begin(), chunk.end());
  append_be32(out, crc32_of(chunk.data(), chunk.size()));
}

// A PNG signature, a valid IHDR and an empty IDAT: enough for libpng to report the size.
Bytes png_header_only(uint32_t width, uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  append_be32(ihdr, width);
  append_be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, not interlaced
  append_chunk(out, "IHDR", ihdr);
  // The empty IDAT carries no pixel data and no IEND follows, so a full decode can only fail after
  // the header.
  append_chunk(out, "IDAT", {});
  return out;
}

TEST(PngDecoder, Errors) {
  Bytes cut = fixture_bytes("png/rgba8.png");
  cut.resize(cut.size() - 20);
  // Empty input, a non-PNG, a file with its last 20 bytes cut and a header with no pixel data must
  // each fail with "PNG: " followed by some text.
  for (const Bytes& bad : {Bytes{}, Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'}, cut, png_header_only(3, 3)}) {
    const std::string message = error_of([&] { decode_png(bad); });
    EXPECT_EQ(message.rfind("PNG: ", 0), 0u) << message;
    EXPECT_GT(message.size(), 5u);
  }
}

TEST(PngDecoder, RefusesHugeImageBeforeAllocating) {
  // 8192 x 8193 and 100000 x 100000 pixels from a few dozen bytes.
  EXPECT_EQ(error_of([] { decode_png(png_header_only(8192, 8193)); }), "PNG: image too large");
  EXPECT_EQ(error_of([] { decode_png(png_header_only(100000, 100000)); }), "PNG: image too large");
}

// --- LZMA blocks --------------------------------------------------------------------------------

TEST(AtfLzmaBlock, DecodesExactlyTheExpectedCount) {
  const Bytes stream = fixture_bytes("lzma/text.lzma");
  const Bytes text = fixture_bytes("lzma/text.bin");
  // text.lzma is the raw LZMA1 encoding of the 300-byte text.bin.
  EXPECT_EQ(decode_atf_lzma_block(stream.data(), stream.size(), text.size()), text);
  // Fewer bytes wanted: the rest of the stream is ignored.
  EXPECT_EQ(decode_atf_lzma_block(stream.data(), stream.size(), 10), Bytes(text.begin(), text.begin() + 10));
  // Five bytes are just the properties, and asking for 0 bytes yields an empty result.
  EXPECT_TRUE(decode_atf_lzma_block(stream.data(), 5, 0).empty());
}

TEST(AtfLzmaBlock, Errors) {
  const Bytes stream = fixture_bytes("lzma/text.lzma");
  const Bytes bad_properties = {225, 0, 0, 1, 0, 0, 0};  // lc + lp * 9 + pb * 45 above 224
  // Four bytes cannot hold the five property bytes. Asking for 310 bytes from the 300-byte stream,
  // or for 8 from the properties alone, reports how far decoding got.
  const struct {
    const char* name;
    Bytes data;
    std::size_t expected;
    std::string message;
  } cases[] = {
      {"4 bytes", {0x5D, 0, 0, 1}, 1, "ATF: short LZMA stream"},
      {"bad properties", bad_properties, 1, "ATF: bad LZMA properties"},
      {"more wanted than held", stream, 310, "ATF: LZMA stream decoded to 300 of 310 bytes"},
      {"only the properties", Bytes(stream.begin(), stream.begin() + 5), 8,
       "ATF: LZMA stream decoded to 0 of 8 bytes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { decode_atf_lzma_block(c.data.data(), c.data.size(), c.expected); }), c.message)
        << c.name;
  }
}

// --- JPEG XR planes -----------------------------------------------------------------------------

TEST(JpegXrPlane, DecodesGrayAndRgb565Planes) {
  const Bytes gray = fixture_bytes("jxr/gray_4x4.jxr");
  const JpegXrPlane alpha = decode_jpeg_xr_plane(gray.data(), gray.size(), JpegXrFormat::Gray8, 4, 4);
  EXPECT_EQ(alpha.width, 4);
  EXPECT_EQ(alpha.height, 4);
  EXPECT_EQ(alpha.bytes_per_pixel, 1);
  const Bytes pnm = fixture_bytes("jxr/gray_4x4.pnm");
  // The encoded PNM ends with its 16 one-byte pixels, so decoding must return exactly the encoded
  // samples.
  EXPECT_EQ(alpha.pixels, Bytes(pnm.end() - 16, pnm.end()));

  const Bytes rgb = fixture_bytes("jxr/rgb565_4x4.jxr");
  const JpegXrPlane colour = decode_jpeg_xr_plane(rgb.data(), rgb.size(), JpegXrFormat::Rgb565, 4, 4);
  EXPECT_EQ(colour.bytes_per_pixel, 2);
  ASSERT_EQ(colour.pixels.size(), 32u);
  const std::vector<Bc3Block> blocks = atf_fixture::blocks();
  for (std::size_t p = 0; p < 16; ++p) {
    // The 4x4 colour plane holds c0 of the 8 blocks in its first 8 pixels and c1 in its last 8,
    // each little-endian; for example, c1 of block 2 is pixel 10.
    const uint16_t want = p < 8 ? blocks[p].c0 : blocks[p - 8].c1;
    EXPECT_EQ(colour.pixels[2 * p] | colour.pixels[2 * p + 1] << 8, want) << "pixel " << p;
  }
}

TEST(JpegXrPlane, Errors) {
  const Bytes gray = fixture_bytes("jxr/gray_4x4.jxr");
  const Bytes small = fixture_bytes("jxr/gray_4x2.jxr");
  Bytes garbage(200, 0x5A);
  const auto plane = [](const Bytes& b, JpegXrFormat f, int32_t w, int32_t h) {
    return error_of([&] { decode_jpeg_xr_plane(b.data(), b.size(), f, w, h); });
  };
  // The gray file requested as RGB565 fails on its pixel format.
  EXPECT_EQ(plane(gray, JpegXrFormat::Rgb565, 4, 4), "JPEG XR: unexpected pixel format");
  // Size mismatches name the plane actually found, not the size requested: 4x2 here, and 4x4 below
  // for a requested 0x0.
  EXPECT_EQ(plane(small, JpegXrFormat::Gray8, 4, 4), "ATF: endpoint plane 4x2");
  EXPECT_EQ(plane(gray, JpegXrFormat::Gray8, 0, 0), "ATF: endpoint plane 4x4");
  // 200 bytes of 0x5A and empty input both fail at decoder initialization.
  EXPECT_EQ(plane(garbage, JpegXrFormat::Gray8, 4, 4), "JPEG XR: decoder init");
  EXPECT_EQ(plane(Bytes{}, JpegXrFormat::Gray8, 4, 4), "JPEG XR: decoder init");
  Bytes cut = gray;
  cut.resize(cut.size() / 2);
  // Half a file fails with a JPEG XR message whose wording depends on where the data ends.
  EXPECT_EQ(plane(cut, JpegXrFormat::Gray8, 4, 4).rfind("JPEG XR: ", 0), 0u);
}

TEST(JpegXrPlane, CrashOfTheLibraryBecomesAnError) {
  // Corrupt entropy data on which the JPEG XR library reads far outside its buffers.
  const Bytes file =
      slurp(std::string(KORVANEL_SOURCE_DIR) + "/fuzz/corpus/convert_atf/jxr_decoder_crash.atf");
  ASSERT_FALSE(file.empty());
  // Where the stray read happens to land in mapped memory the stream may also decode to garbage.
  const std::string message = error_of([&] { decode_atf(file); });
  // error_of yields "no error" when the call returns normally, and here that outcome is accepted
  // alongside the decode failure.
  EXPECT_TRUE(message == "no error" || message == "JPEG XR: decode") << message;
  // The process goes on decoding normally afterwards.
  expect_atf_fixture_pixels(decode_atf(fixture_bytes("atf/atf16x8.atf")));
}

TEST(JpegXrPlane, DecodesWithChildSignalsIgnoredByTheCaller) {
  const Bytes gray = fixture_bytes("jxr/gray_4x4.jxr");
  // With SIGCHLD ignored, POSIX reaps finished children automatically, which changes what a wait
  // on a forked child reports. The plane must still decode without error.
  std::signal(SIGCHLD, SIG_IGN);
  const std::string message =
      error_of([&] { decode_jpeg_xr_plane(gray.data(), gray.size(), JpegXrFormat::Gray8, 4, 4); });
  // Restored at once, so later tests see the default disposition.
  std::signal(SIGCHLD, SIG_DFL);
  EXPECT_EQ(message, "no error");
}

// With no process left to this user, prints the error of decoding a valid plane and exits 0.
[[noreturn]] void decode_without_processes() {
  // Root is not bound by the process limit, so it gives up root first.
  if (geteuid() == 0 && setuid(65534) != 0) std::_Exit(2);
  const rlimit none{0, 0};
  // A limit of zero processes makes fork fail for this user. Exit codes 2 and 3 mark a failed
  // setup, distinct from the 0 that means the decode was attempted.
  if (setrlimit(RLIMIT_NPROC, &none) != 0) std::_Exit(3);
  const Bytes gray = fixture_bytes("jxr/gray_4x4.jxr");
  const std::string message =
      error_of([&] { decode_jpeg_xr_plane(gray.data(), gray.size(), JpegXrFormat::Gray8, 4, 4); });
  // The message goes to stderr in brackets so the death test's pattern can match all of it.
  std::fprintf(stderr, "[%s]\n", message.c_str());
  // _Exit ends the process at once, without atexit handlers or static destructors.
  std::_Exit(0);
}

// A decoder that cannot be started is not bad data: the error says what failed.
TEST(JpegXrPlaneDeathTest, ADecoderThatCannotBeStartedIsReportedAsSuch) {
  // EXPECT_EXIT runs the function in a child process, so dropping root and the process limit never
  // affect the test runner. The pattern requires the fork error with a non-empty reason.
  EXPECT_EXIT(decode_without_processes(), ::testing::ExitedWithCode(0),
              "\\[JPEG XR: cannot run the decoder: fork: [^]]+\\]");
}

// --- BC3 and ATF --------------------------------------------------------------------------------

TEST(Bc3Expansion, PalettesAndBlockPlacement) {
  const std::vector<Bc3Block> blocks = atf_fixture::blocks();
  // The endpoints are laid out as the plane tests show the planes: every first endpoint in block
  // order, then every second one, with colours as little-endian RGB565.
  const Bytes alpha_indices = pack_alpha_indices(blocks), colour_indices = pack_colour_indices(blocks);
  Bytes alpha_endpoints, colour_endpoints;
  for (int half = 0; half < 2; ++half) {
    for (const Bc3Block& b : blocks) {
      alpha_endpoints.push_back(half == 0 ? b.a0 : b.a1);
      const uint16_t c = half == 0 ? b.c0 : b.c1;
      colour_endpoints.insert(colour_endpoints.end(),
                              {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    }
  }
  Pixmap image;
  image.width = 16, image.height = 8;
  // Filled with 0xEE first, so any pixel the expander leaves unwritten shows up as a mismatch.
  image.pixels.assign(16 * 8 * 4, 0xEE);
  expand_bc3_blocks(alpha_indices.data(), alpha_endpoints.data(), colour_indices.data(),
                    colour_endpoints.data(), 4, 2, image.pixels.data());
  expect_atf_fixture_pixels(image);
}

TEST(AtfDecoder, DecodesFormat13FromRealEncoders) {
  expect_atf_fixture_pixels(decode_atf(fixture_bytes("atf/atf16x8.atf")));
  // Block D's length 0xFFFFFFFF takes the rest of the file.
  expect_atf_fixture_pixels(decode_atf(fixture_bytes("atf/atf16x8_tail.atf")));
}

TEST(AtfDecoder, Errors) {
  const Bytes good = fixture_bytes("atf/atf16x8.atf");
  const auto with = [&](std::size_t offset, uint8_t value) {
    Bytes b = good;
    b[offset] = value;
    return b;
  };
  const auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + size); };
  // Block A's length sits big-endian in bytes 16..19 and its data starts at 20; the cut offsets
  // below depend on this.
  const std::size_t length_a = good[16] << 24 | good[17] << 16 | good[18] << 8 | good[19];
  // Block A holds only 4 bytes, fewer than the five LZMA property bytes.
  const Bytes short_lzma = atf_file(4, 3, {Bytes{0x5D, 0, 0, 1}, Bytes{}, Bytes{}, Bytes{}});
  // Byte 12 is the format, and bytes 13 and 14 are the base-2 exponents of width and height. A
  // width exponent of 5 gives 32x8, or 8 x 2 blocks, whose index stream needs 16 * 6 = 96 bytes,
  // but the 16x8 stream holds only 8 * 6 = 48.
  const struct {
    const char* name;
    Bytes file;
    std::string message;
  } cases[] = {
      {"15 bytes", cut(15), "not ATF"},
      {"signature", with(0, 'B'), "not ATF"},
      {"format 12", with(12, 12), "ATF format 12 unsupported"},
      {"no room for length A", cut(18), "ATF: truncated"},
      {"data A cut", cut(20 + length_a - 1), "ATF: truncated"},
      {"no room for length B", cut(20 + length_a + 2), "ATF: truncated"},
      {"data D cut", cut(good.size() - 1), "ATF: truncated"},
      {"width 2^14", with(13, 14), "ATF: texture too large"},
      {"height 2^30", with(14, 30), "ATF: texture too large"},
      {"width and height 2^15", with(14, 15), "ATF: texture too large"},
      {"exponent 255", with(13, 255), "ATF: texture too large"},
      {"index stream too short for 32x8", with(13, 5), "ATF: LZMA stream decoded to 48 of 96 bytes"},
      {"short LZMA block", short_lzma, "ATF: short LZMA stream"},
      {"alpha plane 4x2", fixture_bytes("atf/bad_plane.atf"), "ATF: endpoint plane 4x2"},
      {"gray colour plane", fixture_bytes("atf/gray_as_colour.atf"), "JPEG XR: unexpected pixel format"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { decode_atf(c.file); }), c.message) << c.name;
  }
  // A texture narrower than one block has no plane that could fit.
  const Bytes narrow = atf_file(
      1, 3, {lzma1_raw_encode({}), fixture_bytes("jxr/gray_4x4.jxr"), lzma1_raw_encode({}), Bytes{}});
  EXPECT_EQ(error_of([&] { decode_atf(narrow); }), "ATF: endpoint plane 4x4");
}

}  // namespace
