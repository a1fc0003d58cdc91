/*
 * Tests ByteReader, a cursor over a borrowed byte range whose public pos field advances with each
 * read. Typed reads decode little-endian values at any offset. Any read that would pass the end
 * throws "read past end at" with the offset where the read began, and leaves pos where it was.
 */
#include "files/byte_reader.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "tests/files/expect_error.h"

using namespace files;

namespace {

// Offsets 1 and 3 are odd, so the u16 and u32 reads must work without aligned access. bytes(1)
// returns a span into the caller's array, at bytes + 7.
TEST(ByteReader, DecodesLittleEndianAtAnyAlignment) {
  const uint8_t bytes[] = {0xAA, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF};
  ByteReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.u8(), 0xAA);
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.u32(), 0x12345678u);
  EXPECT_EQ(r.pos, 7u);
  EXPECT_EQ(r.remaining(), 1u);
  auto span = r.bytes(1);
  EXPECT_EQ(span.data(), bytes + 7);
  EXPECT_EQ(span.size(), 1u);
}

TEST(ByteReader, ReadsUpToTheEndAndNotBeyond) {
  struct Case {
    const char* what;
    uint32_t size;
    uint32_t start;
    uint32_t n;  // bytes asked for
    bool ok;
  };
  // Each failing case also expects pos to be unchanged, so a caught error leaves the reader at the
  // start of the read that failed.
  const Case cases[] = {
      {"last byte", 5, 4, 1, true},
      {"one past the end", 5, 5, 1, false},
      {"zero bytes at the end", 5, 5, 0, true},
      {"u16 with one byte left", 4, 3, 2, false},
      {"whole span", 4, 0, 4, true},
      {"huge count", 10, 4, 0xFFFFFFFF, false},
      {"zero bytes of empty span", 0, 0, 0, true},
  };
  std::vector<uint8_t> bytes(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteReader r(bytes.data(), c.size);
    r.pos = c.start;
    if (c.ok) {
      EXPECT_EQ(r.read(c.n), bytes.data() + c.start);
      EXPECT_EQ(r.pos, c.start + c.n);
    } else {
      expect_error<std::runtime_error>([&] { r.read(c.n); }, "read past end at " + std::to_string(c.start));
      EXPECT_EQ(r.pos, c.start);
    }
  }
}

TEST(ByteReader, TypedReadFailsAtTheFieldStart) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  ByteReader r(bytes, 4);
  r.pos = 3;
  expect_error<std::runtime_error>([&] { r.u16(); }, "read past end at 3");
  EXPECT_EQ(r.pos, 3u);
}

// A length of 0xFFFFFFFF at pos 4 would wrap to 3 if the end were computed as pos + n in 32 bits,
// and 3 lies inside the 10 bytes. The read must still fail.
TEST(ByteReader, LengthFieldDoesNotWrap) {
  const uint8_t bytes[10] = {0xFF, 0xFF, 0xFF, 0xFF};
  ByteReader r(bytes, sizeof bytes);
  const uint32_t length = r.u32();
  EXPECT_EQ(length, 4294967295u);
  expect_error<std::runtime_error>([&] { r.read(length); }, "read past end at 4");
}

}  // namespace
