/*
 * Builds an SWF movie as one growing byte buffer, body_. The constructor seeds it with the frame
 * rectangle, rate and frame count. tag and its wrappers append tag records in call order. fws and
 * zws read body_ without changing it and prefix a signature, version and length, so both can be
 * taken from the same writer.
 */
#include "writers/swf_writer.h"

#include "files/swf_tags.h"
#include "writers/lzma_encode.h"

namespace writers {

SwfWriter::SwfWriter(uint8_t rect_bits) {
  // The rectangle is a 5-bit size field plus four coordinates of rect_bits each, rounded up to
  // whole bytes; with 15 that is 5 + 60 = 65 bits, so (65 + 7) / 8 = 9 bytes.
  const std::size_t rect_bytes = (5 + 4 * std::size_t{rect_bits} + 7) / 8;
  body_.assign(rect_bytes, 0);
  // The size field occupies the top five bits of the first byte; the coordinate bits stay zero.
  body_[0] = static_cast<uint8_t>(rect_bits << 3);
  const Bytes rate_and_count = {0x00, 0x18, 0x01, 0x00};  // 24 fps, one frame
  body_.insert(body_.end(), rate_and_count.begin(), rate_and_count.end());
}

SwfWriter& SwfWriter::tag(uint16_t code, const Bytes& payload, bool long_form) {
  LeBytes out;
  // The short header keeps the length in the low 6 bits, so 63 and above must use the long form;
  // code 82 with a 10-byte payload gives 82 << 6 | 10 = 5258.
  if (long_form || payload.size() >= 63) {
    out.u16(static_cast<uint16_t>(code << 6 | 63)).u32(static_cast<uint32_t>(payload.size()));
  } else {
    out.u16(static_cast<uint16_t>(code << 6 | payload.size()));
  }
  out.raw(payload);
  return raw(out.bytes());
}

SwfWriter& SwfWriter::define_bits_jpeg2(uint16_t id, const Bytes& image) {
  return tag(files::swf_tag::kDefineBitsJpeg2, LeBytes().u16(id).raw(image).bytes());
}

SwfWriter& SwfWriter::symbol_class(const std::vector<std::pair<uint16_t, std::string>>& entries) {
  LeBytes out;
  out.u16(static_cast<uint16_t>(entries.size()));
  for (const auto& [id, name] : entries)
    out.u16(id).raw(name).u8(0);
  return tag(files::swf_tag::kSymbolClass, out.bytes());
}

SwfWriter& SwfWriter::do_abc2(const Bytes& abc, std::string_view name, uint32_t flags) {
  return tag(files::swf_tag::kDoAbc2, LeBytes().u32(flags).raw(name).u8(0).raw(abc).bytes());
}

SwfWriter& SwfWriter::end() {
  return tag(files::swf_tag::kEnd, {});
}

SwfWriter& SwfWriter::raw(const Bytes& bytes) {
  body_.insert(body_.end(), bytes.begin(), bytes.end());
  return *this;
}

Bytes SwfWriter::fws(uint8_t version) const {
  LeBytes out;
  // The length counts the 8 header bytes (signature, version, length) plus the body.
  out.raw("FWS").u8(version).u32(static_cast<uint32_t>(body_.size() + 8)).raw(body_);
  return out.bytes();
}

Bytes SwfWriter::zws(uint8_t version) const {
  const Bytes packed = lzma1_raw_encode(body_);  // 5 property bytes, then the stream
  LeBytes out;
  // The length is the uncompressed total, even though the body follows packed.
  out.raw("ZWS").u8(version).u32(static_cast<uint32_t>(body_.size() + 8));
  // This field excludes the 5 property bytes, which are still written in full just after it.
  out.u32(static_cast<uint32_t>(packed.size() - 5)).raw(packed);
  return out.bytes();
}

Bytes minimal_abc() {
  // minor 16, major 46; int, uint, double, string, namespace, ns-set and multiname pools empty;
  // no methods, metadata, classes, scripts or bodies.
  return {0x10, 0x00, 0x2E, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

}  // namespace writers
