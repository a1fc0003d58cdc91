// Writes timeline byte code for the demo's levels: a frame count, then ops frame by frame, each
// frame closed by end_frame() and the timeline by end().
//
//   demo::TimelineCode code(2);
//   code.place({.id = 10, .depth = 0, .kind = demo::kImage, .x = 5, .y = 5}).end_frame();
//   code.remove(0).end_frame().end();
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tests/support/level_writer.h"

namespace demo {

enum Kind : uint8_t { kImage = 0, kTimeline = 1, kShape = 2 };

// Multipliers red, green, blue, alpha, then offsets red, green, blue, alpha.
using ColourTransform = std::array<float, 8>;

// The operands of the place, replace and modify ops. Translation is written when x or y is given,
// scale when scale_x or scale_y is, skew when skew_b or skew_c is; alpha only without a colour
// transform.
struct Placement {
  uint16_t id = 0;  // not written by modify
  uint16_t depth = 0;
  Kind kind = kImage;  // not read by modify
  std::optional<float> x{}, y{};
  std::optional<float> scale_x{}, scale_y{};
  std::optional<float> skew_b{}, skew_c{};
  std::optional<ColourTransform> colour{};
  std::optional<uint8_t> alpha{};
};

class TimelineCode {
 public:
  explicit TimelineCode(uint16_t frames) { out_.u16(frames); }

  TimelineCode& place(const Placement& p) { return object_op(0x01, p); }
  TimelineCode& replace(const Placement& p) { return object_op(0x05, p); }
  TimelineCode& place_named(uint8_t name, const Placement& p) {
    out_.u8(0x0a).u8(name);
    return object_operands(p);
  }
  TimelineCode& modify(const Placement& p) {
    out_.u8(0x02).u16(p.depth).u8(flags(p, 0));
    return fields(p);
  }
  TimelineCode& remove(uint16_t depth) { return op(0x03).u16_(depth); }
  TimelineCode& label(uint8_t name) { return op(0x04).u8_(name); }
  TimelineCode& sound(uint16_t id, uint16_t loops, uint16_t left, uint16_t right) {
    out_.u8(0x06).u16(id).u16(loops).u8(0).u16(left).u16(right);
    return *this;
  }
  TimelineCode& use_global_label_handler() { return op(0x07); }
  // Op 0x08 (name followed by a random number 0 to count) and 0x09 (the name); with `extra`, the
  // flag announces the byte the player skips.
  TimelineCode& random_sound(uint8_t name, uint8_t count, bool extra) {
    op(0x08).u8_(name).u8_(count).u8_(extra ? 1 : 0);
    return extra ? u8_(0x55) : *this;
  }
  TimelineCode& named_sound(uint8_t name, bool extra) {
    op(0x09).u8_(name).u8_(extra ? 1 : 0);
    return extra ? u8_(0x55) : *this;
  }
  TimelineCode& fps(uint8_t rate) { return op(0x1e).u8_(rate); }
  TimelineCode& random_fps(uint8_t base, uint8_t range) { return op(0x1f).u8_(base).u8_(range); }
  TimelineCode& random_fps_from_one(uint8_t range) { return op(0x20).u8_(range); }
  TimelineCode& stop() { return op(0x21); }
  TimelineCode& dispose_self() { return op(0x22); }
  TimelineCode& touchable() { return op(0x23); }
  TimelineCode& hide() { return op(0x24); }
  TimelineCode& show() { return op(0x25); }
  TimelineCode& end_frame() { return op(0x80); }
  TimelineCode& end() { return op(0x00); }

  const Bytes& bytes() const { return out_.bytes(); }

 private:
  TimelineCode& op(uint8_t code) { return u8_(code); }
  TimelineCode& u8_(uint8_t v) {
    out_.u8(v);
    return *this;
  }
  TimelineCode& u16_(uint16_t v) {
    out_.u16(v);
    return *this;
  }
  static uint8_t flags(const Placement& p, uint8_t kind) {
    uint8_t f = kind;
    if (p.x || p.y) f |= 0x08;
    if (p.scale_x || p.scale_y) f |= 0x10;
    if (p.skew_b || p.skew_c) f |= 0x20;
    if (p.colour) f |= 0x40;
    if (p.alpha) f |= 0x80;
    return f;
  }
  TimelineCode& object_op(uint8_t code, const Placement& p) { return op(code).object_operands(p); }
  TimelineCode& object_operands(const Placement& p) {
    out_.u16(p.id).u16(p.depth).u8(flags(p, p.kind));
    return fields(p);
  }
  TimelineCode& fields(const Placement& p) {
    if (p.x || p.y) out_.f32(p.x.value_or(0)).f32(p.y.value_or(0));
    if (p.scale_x || p.scale_y) out_.f32(p.scale_x.value_or(1)).f32(p.scale_y.value_or(1));
    if (p.skew_b || p.skew_c) out_.f32(p.skew_b.value_or(0)).f32(p.skew_c.value_or(0));
    if (p.colour) {
      for (float v : *p.colour)
        out_.f32(v);
    } else if (p.alpha) {
      out_.u8(*p.alpha);
    }
    return *this;
  }

  LeBytes out_;
};

}  // namespace demo
