// A writer of timeline byte code: the frame count, then ops (files/timeline_ops.h) in stream order.
//
//   TimelineCodeWriter code(1);
//   code.place({.id = 7, .depth = 0, .translate = {{10, 20}}}).end_frame();
//   level.timeline({.timelines = {{3, code.bytes()}}});
//
// The flags byte of a place or modify op follows from the fields given; `flags` replaces it when
// set (for flag combinations a writer would not choose, such as kColorTransform with kAlpha).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "files/timeline_ops.h"
#include "writers/level_writer.h"

namespace writers {

// Kinds of placed object (bits 0-2 of the flags).
enum class Placed : uint8_t {
  image = files::place_kind::kImage,
  timeline = files::place_kind::kTimeline,
  shape = files::place_kind::kShape
};

struct PlaceFields {
  uint16_t id = 0;
  uint16_t depth = 0;
  Placed kind = Placed::image;
  std::optional<std::pair<float, float>> translate{};  // tx, ty
  std::optional<std::pair<float, float>> scale{};      // a, d
  std::optional<std::pair<float, float>> skew{};       // b, c
  std::optional<std::array<float, 8>> color{};         // multipliers r, g, b, a, then offsets
  std::optional<uint8_t> alpha{};
  std::optional<uint8_t> flags{};  // written instead of the flags the fields imply
};

class TimelineCodeWriter {
 public:
  explicit TimelineCodeWriter(uint16_t frame_count) { out_.u16(frame_count); }

  TimelineCodeWriter& place(const PlaceFields& f) { return place_op(files::timeline_op::kPlace, f); }
  TimelineCodeWriter& place_replacing(const PlaceFields& f) {
    return place_op(files::timeline_op::kPlaceReplacing, f);
  }
  TimelineCodeWriter& place_named(uint8_t string_index, const PlaceFields& f);
  // Modify: depth, flags (the kind bits are written as given), then the optional fields.
  TimelineCodeWriter& modify(const PlaceFields& f);
  TimelineCodeWriter& remove(uint16_t depth);
  TimelineCodeWriter& label(uint8_t string_index);
  // The movie ops. RandomSound and NamedSound write their extra byte when the flag is not 0.
  TimelineCodeWriter& sound(uint16_t sound_id, uint16_t loops, uint16_t left, uint16_t right);
  TimelineCodeWriter& random_sound(uint8_t string_index, uint8_t count, uint8_t flag = 0);
  TimelineCodeWriter& named_sound(uint8_t string_index, uint8_t flag = 0);
  TimelineCodeWriter& fps(uint8_t rate);
  TimelineCodeWriter& random_fps(uint8_t base, uint8_t range);
  TimelineCodeWriter& random_fps_from_one(uint8_t range);
  TimelineCodeWriter& stop() { return op(files::timeline_op::kStop); }
  TimelineCodeWriter& remove_self() { return op(files::timeline_op::kRemoveSelf); }
  TimelineCodeWriter& make_touchable() { return op(files::timeline_op::kTouchable); }
  TimelineCodeWriter& hide() { return op(files::timeline_op::kHide); }
  TimelineCodeWriter& show() { return op(files::timeline_op::kShow); }
  // An op without operands (End, GlobalLabelHandler, Stop to Show, EndFrame, or any value for
  // error cases).
  TimelineCodeWriter& op(uint8_t value);
  TimelineCodeWriter& end_frame() { return op(files::timeline_op::kEndFrame); }
  TimelineCodeWriter& end() { return op(files::timeline_op::kEnd); }
  TimelineCodeWriter& u8(uint8_t v);
  TimelineCodeWriter& u16(uint16_t v);
  TimelineCodeWriter& raw(const Bytes& b);

  static uint8_t flags_of(const PlaceFields& f);
  const Bytes& bytes() const { return out_.bytes(); }
  std::size_t size() const { return out_.size(); }

 private:
  TimelineCodeWriter& place_op(uint8_t op, const PlaceFields& f);
  void optional_fields(const PlaceFields& f);

  LeBytes out_;
};

}  // namespace writers
