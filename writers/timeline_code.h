// A writer of timeline byte code for test fixtures: the frame count, then ops in stream order.
//
//   TimelineCodeWriter code(1);
//   code.place({.id = 7, .depth = 0, .translate = {{10, 20}}}).end_frame();
//   level.timeline({.timelines = {{3, code.bytes()}}});
//
// The flags byte of a place or modify op follows from the fields given; `flags` replaces it when
// set (for flag combinations a writer would not choose, such as 0x40 with 0x80).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "writers/level_writer.h"

namespace timeline_op {
inline constexpr uint8_t kEnd = 0x00;
inline constexpr uint8_t kPlace = 0x01;
inline constexpr uint8_t kModify = 0x02;
inline constexpr uint8_t kRemove = 0x03;
inline constexpr uint8_t kLabel = 0x04;
inline constexpr uint8_t kPlaceReplacing = 0x05;
inline constexpr uint8_t kSound = 0x06;
inline constexpr uint8_t kGlobalLabelHandler = 0x07;
inline constexpr uint8_t kRandomSound = 0x08;
inline constexpr uint8_t kNamedSound = 0x09;
inline constexpr uint8_t kPlaceNamed = 0x0a;
inline constexpr uint8_t kFps = 0x1e;
inline constexpr uint8_t kRandomFps = 0x1f;
inline constexpr uint8_t kRandomFpsFromOne = 0x20;
inline constexpr uint8_t kStop = 0x21;
inline constexpr uint8_t kRemoveSelf = 0x22;
inline constexpr uint8_t kTouchable = 0x23;
inline constexpr uint8_t kHide = 0x24;
inline constexpr uint8_t kShow = 0x25;
inline constexpr uint8_t kEndFrame = 0x80;
}  // namespace timeline_op

// Kinds of placed object (bits 0-2 of the flags).
enum class Placed : uint8_t { image = 0, timeline = 1, shape = 2 };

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

  TimelineCodeWriter& place(const PlaceFields& f) { return place_op(timeline_op::kPlace, f); }
  TimelineCodeWriter& place_replacing(const PlaceFields& f) {
    return place_op(timeline_op::kPlaceReplacing, f);
  }
  TimelineCodeWriter& place_named(uint8_t string_index, const PlaceFields& f);
  // 0x02: depth, flags (the kind bits are written as given), then the optional fields.
  TimelineCodeWriter& modify(const PlaceFields& f);
  TimelineCodeWriter& remove(uint16_t depth);
  TimelineCodeWriter& label(uint8_t string_index);
  // The movie ops. 0x08 and 0x09 write their extra byte when the flag is not 0.
  TimelineCodeWriter& sound(uint16_t sound_id, uint16_t loops, uint16_t left, uint16_t right);  // 0x06
  TimelineCodeWriter& random_sound(uint8_t string_index, uint8_t count, uint8_t flag = 0);      // 0x08
  TimelineCodeWriter& named_sound(uint8_t string_index, uint8_t flag = 0);                      // 0x09
  TimelineCodeWriter& fps(uint8_t rate);                                                        // 0x1e
  TimelineCodeWriter& random_fps(uint8_t base, uint8_t range);                                  // 0x1f
  TimelineCodeWriter& random_fps_from_one(uint8_t range);                                       // 0x20
  TimelineCodeWriter& stop() { return op(timeline_op::kStop); }
  TimelineCodeWriter& remove_self() { return op(timeline_op::kRemoveSelf); }
  TimelineCodeWriter& make_touchable() { return op(timeline_op::kTouchable); }
  TimelineCodeWriter& hide() { return op(timeline_op::kHide); }
  TimelineCodeWriter& show() { return op(timeline_op::kShow); }
  // An op without operands (0x00, 0x07, 0x21 to 0x25, 0x80, or any value for error cases).
  TimelineCodeWriter& op(uint8_t value);
  TimelineCodeWriter& end_frame() { return op(timeline_op::kEndFrame); }
  TimelineCodeWriter& end() { return op(timeline_op::kEnd); }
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
