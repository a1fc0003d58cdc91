// Builds SWF movies: frame header, tags (those of files/swf_tags.h), then the "FWS" or "ZWS"
// (LZMA) file.
//
//   SwfWriter swf;
//   swf.do_abc2(abc).define_bits_jpeg2(3, png).symbol_class({{3, "ui.Logo"}}).end();
//   Bytes file = swf.zws();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "writers/level_writer.h"

namespace writers {

class SwfWriter {
 public:
  // The frame rectangle with coordinates of `rect_bits` bits each (all zero), rate and count.
  explicit SwfWriter(uint8_t rect_bits = 15);

  // A tag with its short header, or the long form (length 63 + uint32) when asked or needed.
  SwfWriter& tag(uint16_t code, const Bytes& payload, bool long_form = false);
  SwfWriter& define_bits_jpeg2(uint16_t id, const Bytes& image);
  SwfWriter& symbol_class(const std::vector<std::pair<uint16_t, std::string>>& entries);
  SwfWriter& do_abc2(const Bytes& abc, std::string_view name = "frame1", uint32_t flags = 1);
  SwfWriter& end();
  SwfWriter& raw(const Bytes& bytes);

  const Bytes& body() const { return body_; }
  Bytes fws(uint8_t version = 11) const;
  Bytes zws(uint8_t version = 11) const;  // body compressed by liblzma's raw LZMA1 encoder

 private:
  Bytes body_;
};

// A complete ABC file with empty constant pools and no scripts (version 46.16).
Bytes minimal_abc();

}  // namespace writers
