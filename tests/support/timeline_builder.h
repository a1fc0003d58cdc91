// Writer of timeline byte code for test fixtures: the frame count, then ops in stream order.
//
//   TimelineBuilder code(2);
//   code.place(7, 0, {.tx = 10, .ty = 20}).label(3).end_frame();
//   code.modify(0, {.alpha = 128}).end_frame().end();
//   Bytes bytes = code.bytes();
//
// The flags byte of a place or modify op is made from the fields given: the kind in bits 0-2 and one
// bit per group of optional fields. A colour transform and an alpha together give flags 0xC0 and
// only the colour transform is written, as a reader expects. raw() appends bytes as they are.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/level_writer.h"

struct PlaceFields {
  uint8_t kind = 0;  // 0 image, 1 timeline object, 2 shape (3 to 7 are invalid)
  std::optional<float> tx{}, ty{};
  std::optional<float> a{}, d{};
  std::optional<float> b{}, c{};
  std::optional<std::array<float, 8>> color{};  // multipliers r g b a, offsets r g b a
  std::optional<uint8_t> alpha{};
  // The flags byte these fields announce.
  uint8_t flags() const;
};

class TimelineBuilder {
 public:
  explicit TimelineBuilder(uint16_t frame_count);

  TimelineBuilder& end() { return op(0x00); }
  TimelineBuilder& place(uint16_t object_id, uint16_t depth, const PlaceFields& fields = {});    // 01
  TimelineBuilder& modify(uint16_t depth, const PlaceFields& fields = {});                       // 02
  TimelineBuilder& remove(uint16_t depth);                                                       // 03
  TimelineBuilder& label(uint8_t string_index);                                                  // 04
  TimelineBuilder& replace(uint16_t object_id, uint16_t depth, const PlaceFields& fields = {});  // 05
  TimelineBuilder& sound(uint16_t sound_id, uint16_t loops, uint16_t left, uint16_t right);      // 06
  TimelineBuilder& global_label_handler() { return op(0x07); }
  // 08: the extra byte is written when the flag is not 0.
  TimelineBuilder& random_sound(uint8_t string_index, uint8_t count, uint8_t flag = 0);
  TimelineBuilder& named_sound(uint8_t string_index, uint8_t flag = 0);  // 09
  TimelineBuilder& place_named(uint8_t string_index, uint16_t object_id, uint16_t depth,
                               const PlaceFields& fields = {});  // 0a
  TimelineBuilder& fps(uint8_t rate);                            // 1e
  TimelineBuilder& random_fps(uint8_t base, uint8_t range);      // 1f
  TimelineBuilder& random_fps_from_one(uint8_t range);           // 20
  TimelineBuilder& stop() { return op(0x21); }
  TimelineBuilder& remove_self() { return op(0x22); }
  TimelineBuilder& make_touchable() { return op(0x23); }
  TimelineBuilder& hide() { return op(0x24); }
  TimelineBuilder& show() { return op(0x25); }
  TimelineBuilder& end_frame() { return op(0x80); }

  TimelineBuilder& op(uint8_t value);
  TimelineBuilder& raw(const Bytes& b);

  const Bytes& bytes() const { return out_.bytes(); }
  std::size_t size() const { return out_.size(); }

 private:
  void fields(const PlaceFields& f, bool with_kind);

  LeBytes out_;
};
