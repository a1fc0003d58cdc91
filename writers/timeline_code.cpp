/*
 * Encodes timeline ops into out_, which the constructor starts with the frame count. Each method
 * appends an op byte and then its operands. The place, place_replacing, place_named and modify ops
 * share flags_of and optional_fields. As a result, the flags byte and the fields after it are
 * built from the same PlaceFields, unless f.flags overrides the byte. op, u8, u16 and raw append
 * bytes unchecked.
 */
#include "writers/timeline_code.h"

namespace writers {

namespace place_flag = files::place_flag;
namespace timeline_op = files::timeline_op;

uint8_t TimelineCodeWriter::flags_of(const PlaceFields& f) {
  // An explicit flags value is returned as is, so it can disagree with the fields that
  // optional_fields writes.
  if (f.flags) return *f.flags;
  // The kind fills the low bits, and each optional that is present adds its bit.
  uint8_t flags = static_cast<uint8_t>(f.kind);
  if (f.translate) flags |= place_flag::kTranslate;
  if (f.scale) flags |= place_flag::kScale;
  if (f.skew) flags |= place_flag::kSkew;
  if (f.color) flags |= place_flag::kColorTransform;
  // kAlpha is set only when no color transform is given.
  if (f.alpha && !f.color) flags |= place_flag::kAlpha;
  return flags;
}

void TimelineCodeWriter::optional_fields(const PlaceFields& f) {
  // Fields go out in a fixed order: translate, scale, skew, color, alpha. Pairs are two floats and
  // color is eight.
  if (f.translate) out_.f32(f.translate->first).f32(f.translate->second);
  if (f.scale) out_.f32(f.scale->first).f32(f.scale->second);
  if (f.skew) out_.f32(f.skew->first).f32(f.skew->second);
  if (f.color) {
    for (float v : *f.color)
      out_.f32(v);
  }
  if (f.alpha) out_.u8(*f.alpha);
}

TimelineCodeWriter& TimelineCodeWriter::place_op(uint8_t op, const PlaceFields& f) {
  // Place ops write id before depth.
  out_.u8(op).u16(f.id).u16(f.depth).u8(flags_of(f));
  optional_fields(f);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::place_named(uint8_t string_index, const PlaceFields& f) {
  // The string index sits between the op byte and the id.
  out_.u8(timeline_op::kPlaceNamed).u8(string_index).u16(f.id).u16(f.depth).u8(flags_of(f));
  optional_fields(f);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::modify(const PlaceFields& f) {
  // There is no id here; the target is chosen by depth alone.
  out_.u8(timeline_op::kModify).u16(f.depth).u8(flags_of(f));
  optional_fields(f);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::remove(uint16_t depth) {
  out_.u8(timeline_op::kRemove).u16(depth);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::label(uint8_t string_index) {
  out_.u8(timeline_op::kLabel).u8(string_index);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::op(uint8_t value) {
  out_.u8(value);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::u8(uint8_t v) {
  out_.u8(v);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::u16(uint16_t v) {
  out_.u16(v);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::raw(const Bytes& b) {
  out_.raw(b);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::sound(uint16_t sound_id, uint16_t loops, uint16_t left,
                                              uint16_t right) {
  // A fixed zero byte separates loops from the left value.
  out_.u8(timeline_op::kSound).u16(sound_id).u16(loops).u8(0).u16(left).u16(right);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::random_sound(uint8_t string_index, uint8_t count, uint8_t flag) {
  out_.u8(timeline_op::kRandomSound).u8(string_index).u8(count).u8(flag);
  // The extra byte is appended only for a nonzero flag, and its value is fixed.
  if (flag != 0) out_.u8(0xEE);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::named_sound(uint8_t string_index, uint8_t flag) {
  out_.u8(timeline_op::kNamedSound).u8(string_index).u8(flag);
  if (flag != 0) out_.u8(0xEE);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::fps(uint8_t rate) {
  out_.u8(timeline_op::kFps).u8(rate);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::random_fps(uint8_t base, uint8_t range) {
  out_.u8(timeline_op::kRandomFps).u8(base).u8(range);
  return *this;
}

TimelineCodeWriter& TimelineCodeWriter::random_fps_from_one(uint8_t range) {
  out_.u8(timeline_op::kRandomFpsFromOne).u8(range);
  return *this;
}

}  // namespace writers
