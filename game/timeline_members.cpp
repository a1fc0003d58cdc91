// display.TimelineObject, display.TimelineMovie, display.TimelineSprite and display.TimelineShape2.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "display/classes.h"
#include "game/classes.h"
#include "game/timeline_movie.h"
#include "game/timeline_object.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/ref.h"
#include "script/vm.h"

namespace game {

namespace bind = as3::bind;
using as3::Args;
using as3::Value;
using as3::Vm;

namespace {

const std::string package = "display";

// ---- display.TimelineObject ----

// cursor: reads this object's own value; writing passes the value to every child, last first, as
// their script property (nested timeline objects pass it on in turn) and stores nothing here.
Value object_cursor(TimelineObject& o) {
  return o.cursor;
}
void object_set_cursor(Vm& vm, TimelineObject& o, const Value& v) {
  const std::vector<as3::Ref<display::DisplayObject>> children = o.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    as3::set_property_by_name(vm, Value::object(*it), "cursor", v);
}
// init(): the object's restart (nothing for a plain timeline object).
void object_init(Vm&, TimelineObject& o, Args) {
  o.init();
}
// removeTint().
void object_remove_tint(Vm&, TimelineObject& o, Args) {
  o.remove_tint();
}
// updateTint(r, g, b): each 0 when absent.
void object_update_tint(Vm&, TimelineObject& o, Args args) {
  o.update_tint(as3::number_arg(args, 0, 0), as3::number_arg(args, 1, 0), as3::number_arg(args, 2, 0));
}
// setColorTransform(r, g, b, fourth): r, g, b each 0 when absent; the fourth has no effect.
void object_set_color_transform(Vm&, TimelineObject& o, Args args) {
  o.set_color_transform(as3::number_arg(args, 0, 0), as3::number_arg(args, 1, 0), as3::number_arg(args, 2, 0),
                        as3::bool_arg(args, 3, false));
}

// ---- display.TimelineMovie ----

// A String is a label; anything else (absent included) a frame number through to_int32.
FrameTarget target_arg(Args args) {
  const Value& v = as3::arg(args, 0);
  if (v.is_string()) return v.as_string();
  return as3::to_int32(v);
}

// onFrameLabel: undefined is stored as null; any other value as it comes.
Value movie_on_frame_label(TimelineMovie& m) {
  return m.onFrameLabel;
}
void movie_set_on_frame_label(TimelineMovie& m, const Value& v) {
  m.onFrameLabel = v.is_undefined() ? Value::null() : v;
}
// A method of arity 0 that runs one control of the movie.
void add_control(as3::NativeClass& cls, const char* name, void (*control)(TimelineMovie&)) {
  bind::method<TimelineMovie>(cls, name, 0, [control](Vm&, TimelineMovie& m, Args) { control(m); });
}
// prevFrame(): goto_and_stop(currentFrame - 1); at frame 1 that jumps to the last frame.
void movie_prev_frame(TimelineMovie& m) {
  m.goto_and_stop(static_cast<int32_t>(int64_t{m.currentFrame} - 1));
}
// gotoAndPlay(target), gotoAndStop(target).
void movie_goto_and_play(Vm&, TimelineMovie& m, Args args) {
  m.goto_and_play(target_arg(args));
}
void movie_goto_and_stop(Vm&, TimelineMovie& m, Args args) {
  m.goto_and_stop(target_arg(args));
}
// forwardToFrame(frame): truncated to a 32-bit integer, saturating (NaN and absent give 0).
void movie_forward_to_frame(Vm&, TimelineMovie& m, Args args) {
  m.forward_to_frame(as3::saturating_arg<int32_t>(args, 0, 0));
}
// forwardToLabel(label): the empty label when absent or null.
void movie_forward_to_label(Vm&, TimelineMovie& m, Args args) {
  m.forward_to_label(as3::string_or_empty_arg(args, 0));
}
// speedUp(divisor, fade, rate): each 0 when absent.
void movie_speed_up(Vm&, TimelineMovie& m, Args args) {
  m.speed_up(as3::number_arg(args, 0, 0), as3::number_arg(args, 1, 0), as3::number_arg(args, 2, 0));
}
// advanceTime(seconds): 0 when absent; as the juggler calls it.
void movie_advance_time(Vm&, TimelineMovie& m, Args args) {
  m.advance_time(as3::number_arg(args, 0, 0));
}
// currentFrame: writing jumps there, playing on when the movie plays.
double movie_current_frame(TimelineMovie& m) {
  return m.currentFrame;
}
void movie_set_current_frame(TimelineMovie& m, const Value& v) {
  const FrameTarget target = as3::to_int32(v);
  if (m.playing)
    m.goto_and_play(target);
  else
    m.goto_and_stop(target);
}
// fps: the integer part of the rate; writing sets the rate (to_int32).
double movie_fps(TimelineMovie& m) {
  return std::trunc(m.fps);
}
void movie_set_fps(TimelineMovie& m, const Value& v) {
  m.set_fps(as3::to_int32(v));
}
// totalFrames, isPlaying: read-only.
double movie_total_frames(TimelineMovie& m) {
  return m.totalFrames;
}
bool movie_is_playing(TimelineMovie& m) {
  return m.playing;
}

// ---- display.TimelineSprite ----

// playAll(), stopAll(): the sprite's child movies.
void sprite_play_all(Vm&, TimelineSprite& s, Args) {
  s.play_all();
}
void sprite_stop_all(Vm&, TimelineSprite& s, Args) {
  s.stop_all();
}

}  // namespace

void register_timelines(Vm& vm) {
  as3::NativeClass& object = vm.add_class(timeline_object_native_class, package, "TimelineObject",
                                          &display::sprite_native_class, nullptr);
  bind::field<TimelineObject>(object, "tintR", &TimelineObject::tintR);
  bind::field<TimelineObject>(object, "tintG", &TimelineObject::tintG);
  bind::field<TimelineObject>(object, "tintB", &TimelineObject::tintB);
  bind::field<TimelineObject>(object, "tintRealR", &TimelineObject::tintRealR);
  bind::field<TimelineObject>(object, "tintRealG", &TimelineObject::tintRealG);
  bind::field<TimelineObject>(object, "tintRealB", &TimelineObject::tintRealB);
  bind::field<TimelineObject>(object, "hasTint", &TimelineObject::hasTint);  // the flag alone, not passed on
  bind::prop<TimelineObject>(object, "cursor", object_cursor, object_set_cursor);
  bind::method<TimelineObject>(object, "init", 0, object_init);
  bind::method<TimelineObject>(object, "removeTint", 0, object_remove_tint);
  bind::method<TimelineObject>(object, "updateTint", 3, object_update_tint);
  bind::method<TimelineObject>(object, "setColorTransform", 4, object_set_color_transform);

  as3::NativeClass& movie = vm.add_class(timeline_movie_native_class, package, "TimelineMovie",
                                         &timeline_object_native_class, nullptr);
  bind::prop<TimelineMovie>(movie, "onFrameLabel", movie_on_frame_label, movie_set_on_frame_label);
  add_control(movie, "play", [](TimelineMovie& m) { m.play(); });
  add_control(movie, "playAll", [](TimelineMovie& m) { m.play_all(); });
  add_control(movie, "stop", [](TimelineMovie& m) { m.stop(); });
  add_control(movie, "stopAll", [](TimelineMovie& m) { m.stop_all(); });
  add_control(movie, "nextFrame", [](TimelineMovie& m) { m.next_frame(); });
  add_control(movie, "prevFrame", movie_prev_frame);
  bind::method<TimelineMovie>(movie, "gotoAndPlay", 1, movie_goto_and_play);
  bind::method<TimelineMovie>(movie, "gotoAndStop", 1, movie_goto_and_stop);
  bind::method<TimelineMovie>(movie, "forwardToFrame", 1, movie_forward_to_frame);
  bind::method<TimelineMovie>(movie, "forwardToLabel", 1, movie_forward_to_label);
  bind::method<TimelineMovie>(movie, "speedUp", 3, movie_speed_up);
  bind::method<TimelineMovie>(movie, "advanceTime", 1, movie_advance_time);
  bind::field<TimelineMovie>(movie, "loop", &TimelineMovie::loop);
  bind::prop<TimelineMovie>(movie, "currentFrame", movie_current_frame, movie_set_current_frame);
  bind::prop<TimelineMovie>(movie, "fps", movie_fps, movie_set_fps);
  bind::getter<TimelineMovie>(movie, "totalFrames", movie_total_frames);
  bind::getter<TimelineMovie>(movie, "isPlaying", movie_is_playing);

  as3::NativeClass& sprite = vm.add_class(timeline_sprite_native_class, package, "TimelineSprite",
                                          &timeline_object_native_class, nullptr);
  bind::method<TimelineSprite>(sprite, "playAll", 0, sprite_play_all);
  bind::method<TimelineSprite>(sprite, "stopAll", 0, sprite_stop_all);

  vm.add_class(timeline_shape_native_class, package, "TimelineShape2", &display::display_object_native_class,
               nullptr);
}

}  // namespace game
