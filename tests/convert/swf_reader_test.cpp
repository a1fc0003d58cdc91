/*
 * Checks read_swf_file on movies built with SwfWriter and on one from a real compiler. Both the
 * uncompressed FWS form and the LZMA ZWS form must yield the DoABC2 payload and the PNG images
 * that have a class name. zws_file wraps arbitrary LZMA streams, so the announced length,
 * properties and stream can be set independently of each other. The tests cover tag header forms,
 * later tags replacing earlier ones, and the exact error text for truncated, malformed or
 * oversized input.
 */
#include "convert/swf_reader.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tests/convert/fixtures.h"
#include "writers/lzma_encode.h"
#include "writers/swf_writer.h"

using namespace convert;
using namespace writers;

namespace {

// A short ABC payload: the four version bytes that the real-compiler test checks, then filler.
const Bytes kAbc = {0x10, 0x00, 0x2E, 0x00, 1, 2, 3, 0, 4, 5};
// The 8-byte PNG signature followed by two filler bytes.
const Bytes kPngStart = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 9, 9};

SwfContents read(const Bytes& file) {
  return read_swf_file(file.data(), file.size());
}

// A "ZWS" file around a given compressed stream, with the announced file length L.
Bytes zws_file(uint32_t file_length, const Bytes& properties_and_stream) {
  // The header is the signature, version 13, L, then the compressed length, which leaves out the
  // five LZMA property bytes at the start of properties_and_stream.
  LeBytes out;
  out.raw("ZWS").u8(13).u32(file_length).u32(static_cast<uint32_t>(properties_and_stream.size() - 5));
  out.raw(properties_and_stream);
  return out.bytes();
}

SwfWriter movie_with_images() {
  SwfWriter swf;
  // The payload of id 3 lacks its last byte, which shows that payloads come back at exactly their
  // tag length.
  swf.define_bits_jpeg2(7, kPngStart)
      .define_bits_jpeg2(3, Bytes(kPngStart.begin(), kPngStart.end() - 1))
      .define_bits_jpeg2(4, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F'})  // a JPEG: skipped
      .define_bits_jpeg2(5, kPngStart)                                    // no class name: dropped
      .do_abc2(kAbc)
      .symbol_class({{7, "b.Seven"}, {3, "a.Three"}, {4, "c.Jpeg"}, {9, "d.NoImage"}})
      .end();
  return swf;
}

TEST(SwfReader, ReadsAbcAndNamedPngsFromBothForms) {
  const SwfWriter swf = movie_with_images();
  for (const Bytes& file : {swf.fws(), swf.zws()}) {
    const SwfContents contents = read(file);
    EXPECT_EQ(contents.abc, kAbc);
    // Only ids 3 and 7 survive; d.NoImage names a character with no image. They come out as 3 then
    // 7, which is neither their definition order nor their SymbolClass order.
    ASSERT_EQ(contents.images.size(), 2u);
    EXPECT_EQ(contents.images[0].id, 3);
    EXPECT_EQ(contents.images[0].class_name, "a.Three");
    EXPECT_EQ(contents.images[0].png, Bytes(kPngStart.begin(), kPngStart.end() - 1));
    EXPECT_EQ(contents.images[1].id, 7);
    EXPECT_EQ(contents.images[1].class_name, "b.Seven");
    EXPECT_EQ(contents.images[1].png, kPngStart);
  }
}

TEST(SwfReader, RectangleWidthPlacesTheFirstTag) {
  // n = 0, 1 and 15 bits per coordinate: rectangles of 1, 2 and 9 bytes.
  for (uint8_t bits : {0, 1, 15, 31}) {
    // The loop also tries n = 31: 5 + 4 * 31 = 129 bits, rounded up to a 17-byte rectangle.
    SwfWriter swf(bits);
    swf.do_abc2(kAbc).end();
    EXPECT_EQ(read(swf.fws()).abc, kAbc) << int{bits};
  }
  SwfWriter swf(15);
  // 5 + 4 * 15 = 65 bits take 9 bytes, and frame rate and frame count add 4 more, giving 13. 0x78
  // is 01111000, with n = 15 in its top five bits.
  EXPECT_EQ(swf.body().size(), 13u);  // first tag at body offset 13 for the first byte 0x78
  EXPECT_EQ(swf.body()[0], 0x78);
}

TEST(SwfReader, LaterTagsReplaceEarlierOnesUntilTheEndTag) {
  SwfWriter swf;
  // The second DoABC2 replaces the first, and the second SymbolClass entry for id 2 replaces the
  // first; the DoABC2 after the end tag is never read.
  swf.do_abc2({1, 2, 3})
      .define_bits_jpeg2(2, kPngStart)
      .symbol_class({{2, "First"}, {2, "Second"}})
      .do_abc2(kAbc, "second", 0)
      .end()
      .do_abc2({9, 9, 9});
  const SwfContents contents = read(swf.fws());
  EXPECT_EQ(contents.abc, kAbc);
  ASSERT_EQ(contents.images.size(), 1u);
  EXPECT_EQ(contents.images[0].class_name, "Second");
}

TEST(SwfReader, LongTagHeaderAndTagsWithoutEndTag) {
  SwfWriter swf;
  // Code 82 shifted left by 6 is 0x1480. The long-length marker 0x3F makes 0x14BF, stored
  // little-endian right after the 13 bytes before the first tag.
  swf.tag(82, LeBytes().u32(1).raw("x").u8(0).raw(kAbc).bytes(), true);  // header 0x14BF
  EXPECT_EQ(swf.body()[13], 0xBF);
  EXPECT_EQ(swf.body()[14], 0x14);
  EXPECT_EQ(read(swf.fws()).abc, kAbc);
}

TEST(SwfReader, EmptyAbcAfterNameIsAllowed) {
  SwfWriter swf;
  // Flags 1, then an empty name, then nothing after its NUL.
  swf.tag(82, {1, 0, 0, 0, 0});
  EXPECT_TRUE(read(swf.fws()).abc.empty());
}

TEST(SwfReader, Errors) {
  const Bytes abc_tag_without_nul = SwfWriter().tag(82, {1, 0, 0, 0, 'a', 'b'}).fws();
  const Bytes abc_tag_too_short = SwfWriter().tag(82, {1, 0, 0, 0}).fws();
  // The zero flag bytes do not end the name; the name "a" that follows them has no terminator.
  const Bytes nul_only_in_flags = SwfWriter().tag(82, {0, 0, 0, 0, 'a'}).fws();
  Bytes truncated_tag = SwfWriter().do_abc2(kAbc).fws();
  truncated_tag.pop_back();
  // SymbolClass with count 1 and id 2, then the name "ab" with no NUL, so reading runs off the
  // 6-byte payload at offset 6.
  const Bytes symbol_name_without_nul = SwfWriter().do_abc2(kAbc).tag(76, {1, 0, 2, 0, 'a', 'b'}).fws();
  // The 16-byte ZWS is one byte short of the 12-byte header plus five property bytes that zws_file
  // writes, and it gets the same message as an unknown signature. L = 7 announces less than the
  // 8-byte header itself.
  const struct {
    const char* name;
    Bytes file;
    std::string message;
  } cases[] = {
      {"seven bytes", {'F', 'W', 'S', 1, 2, 3, 4}, "SWF: truncated"},
      {"zlib movie", {'C', 'W', 'S', 10, 20, 0, 0, 0, 0}, "SWF: only FWS and ZWS files are supported"},
      {"short ZWS",
       {'Z', 'W', 'S', 10, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "SWF: only FWS and ZWS files are supported"},
      {"no tags", SwfWriter().fws(), "SWF: no DoABC2 tag"},
      {"abc after end", SwfWriter().end().do_abc2(kAbc).fws(), "SWF: no DoABC2 tag"},
      {"abc name without NUL", abc_tag_without_nul, "SWF: bad DoABC2 tag"},
      {"abc payload of 4 bytes", abc_tag_too_short, "SWF: bad DoABC2 tag"},
      {"NUL only inside the flags", nul_only_in_flags, "SWF: bad DoABC2 tag"},
      {"tag past the body", truncated_tag, "read past end at 15"},
      {"class name without NUL", symbol_name_without_nul, "read past end at 6"},
      {"ZWS body length 7", zws_file(7, lzma1_raw_encode({1})),
       "cannot create std::vector larger than max_size()"},
      {"ZWS with bad properties", zws_file(20, {0xFF, 0, 0, 1, 0, 1, 2, 3}), "SWF: bad LZMA properties"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { read(c.file); }), c.message) << c.name;
  }
  // A body of 0 bytes ("ZWS" with L = 8) fails on its first byte.
  EXPECT_THROW(read(zws_file(8, lzma1_raw_encode({}))), std::out_of_range);
  // Eight bytes are just the FWS header, so the body is empty and fails on its first read.
  EXPECT_THROW(read(Bytes{'F', 'W', 'S', 9, 8, 0, 0, 0}), std::out_of_range);
}

TEST(SwfReader, ShortOrCorruptLzmaBody) {
  const SwfWriter swf = movie_with_images();
  const Bytes packed = lzma1_raw_encode(swf.body());
  // L counts the 8-byte header, so body + 8 + 10 announces ten bytes more than the stream holds.
  const uint32_t body = static_cast<uint32_t>(swf.body().size());
  // The stream holds fewer bytes than announced.
  EXPECT_EQ(
      error_of([&] { read(zws_file(body + 8 + 10, packed)); }),
      "SWF: LZMA stream decoded to " + std::to_string(body) + " of " + std::to_string(body + 10) + " bytes");
  // A stream cut short decodes to fewer bytes too; input after a full output is ignored.
  const Bytes cut(packed.begin(), packed.begin() + packed.size() / 2);
  // Only the start of the message is checked, because the count reached depends on where the cut
  // falls.
  EXPECT_NE(error_of([&] { read(zws_file(body + 8, cut)); }).find("SWF: LZMA stream decoded to "),
            std::string::npos);
  Bytes extra = packed;
  extra.insert(extra.end(), 100, 0xAB);
  // Once L - 8 bytes have been produced, the 100 appended bytes are never read.
  EXPECT_EQ(read(zws_file(body + 8, extra)).abc, kAbc);
}

TEST(SwfReader, RefusesAnnouncedBodyFarLargerThanItsStream) {
  // 30 bytes announcing 3 GB, and a body just over the absolute cap, both fail before allocating.
  const Bytes tiny = zws_file(0xC0000000u, lzma1_raw_encode({0, 0, 0, 0}));
  EXPECT_NE(error_of([&] { read(tiny); }).find("too large"), std::string::npos);
  const Bytes zeros(static_cast<std::size_t>(kMaxSwfBodySize / 8), 0);
  // L = kMaxSwfBodySize + 9 announces a body one byte over the cap. The padding lengthens the file
  // by kMaxSwfBodySize / kMaxSwfCompressionRatio bytes.
  Bytes big = zws_file(static_cast<uint32_t>(kMaxSwfBodySize + 9), lzma1_raw_encode(zeros, 0));
  big.resize(big.size() + kMaxSwfBodySize / kMaxSwfCompressionRatio, 0);
  EXPECT_NE(error_of([&] { read(big); }).find("too large"), std::string::npos);
}

TEST(SwfReader, RefusesAnUncompressedBodyAboveTheLimit) {
  // Pages of zeros that are never touched cost nothing.
  const std::size_t size = 8 + kMaxSwfBodySize + 1;
  void* memory =
      mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  // Version 11 after the FWS signature; the rest of the anonymous mapping reads as zeros.
  std::memcpy(memory, "FWS\x0b", 4);
  EXPECT_EQ(error_of([&] { read_swf_file(static_cast<const uint8_t*>(memory), size); }),
            "SWF: body of 268435457 bytes too large (limit 268435456)");
  munmap(memory, size);
}

TEST(SwfReader, DictionaryLargerThanTheBodyIsHarmless) {
  // Properties announcing a 4 GiB dictionary; the decoder must not try to reserve it.
  SwfWriter swf;
  swf.do_abc2(kAbc).end();
  Bytes packed = lzma1_raw_encode(swf.body());
  // Bytes 1..4 of the properties hold the dictionary size, here set to its largest value; decoding
  // still succeeds.
  packed[1] = packed[2] = packed[3] = packed[4] = 0xFF;
  EXPECT_EQ(read(zws_file(static_cast<uint32_t>(swf.body().size() + 8), packed)).abc, kAbc);
}

TEST(SwfReader, ReadsAMovieFromARealCompiler) {
  const Bytes fws = fixture_bytes("swf/haxe.fws.swf");
  ASSERT_GT(fws.size(), 8u);
  // The same movie LZMA-compressed, as a "ZWS" file.
  const Bytes zws =
      zws_file(static_cast<uint32_t>(fws.size()), lzma1_raw_encode(Bytes(fws.begin() + 8, fws.end())));
  const Bytes png = fixture_bytes("png/rgba8.png");
  for (const Bytes* file : {&fws, &zws}) {
    const SwfContents contents = read(*file);
    ASSERT_GT(contents.abc.size(), 100u);
    EXPECT_EQ(Bytes(contents.abc.begin(), contents.abc.begin() + 4),
              (Bytes{0x10, 0x00, 0x2E, 0x00}));  // ABC 46.16
    // The block is cut from the file right after the tag's NUL-terminated name.
    const auto at = std::search(fws.begin(), fws.end(), contents.abc.begin(), contents.abc.end());
    ASSERT_NE(at, fws.end());
    // The byte before the found ABC block is the NUL that ends the name.
    EXPECT_EQ(*(at - 1), 0);
    ASSERT_EQ(contents.images.size(), 1u);
    EXPECT_EQ(contents.images[0].class_name, "Logo");
    EXPECT_EQ(contents.images[0].png, png);
  }
  const Bytes cws = fixture_bytes("swf/haxe.cws.swf");
  EXPECT_EQ(Bytes(cws.begin(), cws.begin() + 3), (Bytes{'C', 'W', 'S'}));
  // The zlib-compressed CWS form of the same movie is refused.
  EXPECT_EQ(error_of([&] { read(cws); }), "SWF: only FWS and ZWS files are supported");
}

}  // namespace
