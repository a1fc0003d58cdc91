/*
 * Encodes timeline ops into the out_ buffer. The constructor writes the frame count first, and
 * each op method appends its opcode and fixed operands, then returns the builder for chaining, so
 * call order is byte order. The place, modify, replace and place_named ops share fields(). It
 * writes a flags byte, then only the value groups that byte announces.
 */
#include "tests/support/timeline_builder.h"

uint8_t PlaceFields::flags() const {
  // Only bits 0-2 of kind are kept, so kind 9 becomes 1. A group bit is set when either half of
  // its pair is given: only .ty = 5 still sets 0x08.
  uint8_t f = static_cast<uint8_t>(kind & 7);
  if (tx || ty) f |= 0x08;
  if (a || d) f |= 0x10;
  if (b || c) f |= 0x20;
  if (color) f |= 0x40;
  if (alpha) f |= 0x80;
  return f;
}

TimelineBuilder::TimelineBuilder(uint16_t frame_count) {
  out_.u16(frame_count);
}

TimelineBuilder& TimelineBuilder::op(uint8_t value) {
  out_.u8(value);
  return *this;
}

TimelineBuilder& TimelineBuilder::raw(const Bytes& b) {
  out_.raw(b);
  return *this;
}

void TimelineBuilder::fields(const PlaceFields& f, bool with_kind) {
  // modify carries no kind, so its bits 0-2 are cleared: with kind 2 and tx given, place writes
  // 0x0A and modify writes 0x08.
  const uint8_t flags = with_kind ? f.flags() : static_cast<uint8_t>(f.flags() & 0xF8);
  out_.u8(flags);
  // A missing half of a pair is written as its identity value: 0 for translation and skew, 1 for
  // scale.
  if (flags & 0x08) out_.f32(f.tx.value_or(0)).f32(f.ty.value_or(0));
  if (flags & 0x10) out_.f32(f.a.value_or(1)).f32(f.d.value_or(1));
  if (flags & 0x20) out_.f32(f.b.value_or(0)).f32(f.c.value_or(0));
  // Colour wins over alpha: with both given the flags byte is 0xC0, but only the eight colour
  // floats follow.
  if (flags & 0x40) {
    for (float v : *f.color)
      out_.f32(v);
  } else if (flags & 0x80) {
    out_.u8(*f.alpha);
  }
}

TimelineBuilder& TimelineBuilder::place(uint16_t object_id, uint16_t depth, const PlaceFields& f) {
  out_.u8(0x01).u16(object_id).u16(depth);
  fields(f, true);
  return *this;
}

TimelineBuilder& TimelineBuilder::modify(uint16_t depth, const PlaceFields& f) {
  out_.u8(0x02).u16(depth);
  fields(f, false);
  return *this;
}

TimelineBuilder& TimelineBuilder::remove(uint16_t depth) {
  out_.u8(0x03).u16(depth);
  return *this;
}

TimelineBuilder& TimelineBuilder::label(uint8_t string_index) {
  out_.u8(0x04).u8(string_index);
  return *this;
}

TimelineBuilder& TimelineBuilder::replace(uint16_t object_id, uint16_t depth, const PlaceFields& f) {
  out_.u8(0x05).u16(object_id).u16(depth);
  fields(f, true);
  return *this;
}

TimelineBuilder& TimelineBuilder::sound(uint16_t sound_id, uint16_t loops, uint16_t left, uint16_t right) {
  // A constant zero byte sits between loops and the left value.
  out_.u8(0x06).u16(sound_id).u16(loops).u8(0).u16(left).u16(right);
  return *this;
}

TimelineBuilder& TimelineBuilder::random_sound(uint8_t string_index, uint8_t count, uint8_t flag) {
  out_.u8(0x08).u8(string_index).u8(count).u8(flag);
  // A nonzero flag appends one more byte, always 0xEE.
  if (flag != 0) out_.u8(0xEE);
  return *this;
}

TimelineBuilder& TimelineBuilder::named_sound(uint8_t string_index, uint8_t flag) {
  out_.u8(0x09).u8(string_index).u8(flag);
  if (flag != 0) out_.u8(0xEE);
  return *this;
}

TimelineBuilder& TimelineBuilder::place_named(uint8_t string_index, uint16_t object_id, uint16_t depth,
                                              const PlaceFields& f) {
  out_.u8(0x0a).u8(string_index).u16(object_id).u16(depth);
  fields(f, true);
  return *this;
}

TimelineBuilder& TimelineBuilder::fps(uint8_t rate) {
  out_.u8(0x1e).u8(rate);
  return *this;
}

TimelineBuilder& TimelineBuilder::random_fps(uint8_t base, uint8_t range) {
  out_.u8(0x1f).u8(base).u8(range);
  return *this;
}

TimelineBuilder& TimelineBuilder::random_fps_from_one(uint8_t range) {
  out_.u8(0x20).u8(range);
  return *this;
}
