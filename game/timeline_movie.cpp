// Playback of timeline byte code and the movie controls. The ops and their operands are listed in
// files/timeline_ops.h.
#include "game/timeline_movie.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "audio/sound.h"
#include "display/event.h"
#include "files/timeline_ops.h"
#include "game/asset_store.h"
#include "game/classes.h"
#include "runtime/runtime_globals.h"
#include "script/cycle_collector.h"
#include "script/object.h"
#include "script/saturating_cast.h"
#include "script/vm.h"

namespace game {

namespace timeline_op = files::timeline_op;

namespace {

// k frame times; 0 for k = 0 even when the frame time is infinite (rate 0).
double frames_time(double frame_time, double k) {
  return k == 0 ? 0.0 : frame_time * k;
}

// Equal, or both NaN: whether a "complete" listener left the clock alone.
bool same_time(double a, double b) {
  return a == b || (a != a && b != b);
}

[[noreturn]] void read_past_end(uint32_t pos) {
  throw std::runtime_error("read past end at " + std::to_string(pos));
}

[[noreturn]] void unknown_op(uint8_t op) {
  throw std::runtime_error("unknown timeline op " + std::to_string(op));
}

// The next op byte, or the error of a timeline that ends without its end op.
uint8_t next_op(files::ByteReader& reader) {
  if (reader.pos >= reader.size) read_past_end(reader.pos);
  return reader.u8();
}

// core.Global of the running machine, or undefined without one.
as3::Value global_class(as3::Vm*& vm) {
  vm = as3::current_vm;
  return vm ? vm->get_definition("core.Global") : as3::Value();
}

// The operands of a sound op.
struct SoundOperands {
  uint16_t id;
  uint16_t loops;
  uint16_t left;
  uint16_t right;
};
SoundOperands read_sound(files::ByteReader& reader) {
  SoundOperands s{};
  s.id = reader.u16();
  s.loops = reader.u16();
  reader.u8();
  s.left = reader.u16();
  s.right = reader.u16();
  return s;
}
void play_sound_op(const SoundOperands& s) {
  play_timeline_sound(s.id, s.loops, s.left / 32768.0, s.right / 32768.0);
}

// The operands of op RandomSound (name, count) or NamedSound (name; count unused); the flag's
// extra byte is skipped.
struct NamedSound {
  uint8_t name;
  uint8_t count;
};
NamedSound read_named_sound(files::ByteReader& reader, bool counted) {
  NamedSound s{};
  s.name = reader.u8();
  if (counted) s.count = reader.u8();
  if (reader.u8() != 0) reader.u8();
  return s;
}
// Op RandomSound when it plays: name followed by round(r x count).
void play_random_sound(const NamedSound& s) {
  const double r = timeline_random(runtime::runtime_globals().random);
  const auto k = static_cast<int32_t>(std::lround(r * s.count));
  call_play_sound(timeline_store().strings[s.name] + std::to_string(k));
}

// The rate of op RandomFps (base, range) or RandomFpsFromOne (1, range) with the draw r.
int32_t random_rate(double r, double range, double base) {
  return as3::saturating_cast<int32_t>(std::trunc(r * range + base));
}

// The control on every child movie of the parent, last child first, skipping the places that
// the calls before have emptied.
void each_child_movie(display::Container& parent, void (TimelineMovie::*control)()) {
  for (std::size_t i = parent.num_children(); i-- > 0;) {
    if (i >= parent.num_children()) continue;
    if (auto* movie = dynamic_cast<TimelineMovie*>(parent.children()[i].get())) (movie->*control)();
  }
}

}  // namespace

double timeline_random(std::mt19937& engine) {
  const double low = engine();
  const double high = engine();
  const double x = (high * 4294967296.0 + low) * 0x1p-64;
  return x >= 1 ? 1 - 0x1p-53 : x;
}

void play_timeline_sound(uint16_t sound_id, int32_t loops, double left, double right) {
  as3::Ref<audio::Sound> sound = timeline_store().sound_by_id(sound_id);
  if (!sound) return;
  auto transform = as3::make_ref<audio::SoundTransform>();
  as3::Vm* vm = nullptr;
  as3::Value global = global_class(vm);
  transform->volume = vm ? as3::to_number(as3::get_property_by_name(*vm, global, "globalVolume")) : 1.0;
  transform->pan = 0;
  transform->left_to_left = left;
  transform->left_to_right = 0;
  transform->right_to_left = 0;
  transform->right_to_right = right;
  sound->play(0, loops, transform.get());
}

void call_play_sound(const std::string& name) {
  as3::Vm* vm = nullptr;
  as3::Value global = global_class(vm);
  if (!vm) return;
  const as3::Value args[2] = {as3::make_string_value(name), as3::Value::number(1)};
  as3::call_property_by_name(*vm, global, "playSound", args);
}

// ---- Construction and life cycle ----

TimelineMovie::TimelineMovie(LevelPtr level_block, ByteSpan bytes, double rate)
    : code(bytes), default_fps(rate) {
  level = std::move(level_block);
  if (code.size() <= 2) throw std::runtime_error("timeline too short");
  files::ByteReader reader(code.data(), static_cast<uint32_t>(code.size()));
  totalFrames = reader.u16();
  // A looping timeline of no frames would have no duration to advance through.
  if (totalFrames == 0) throw std::runtime_error("timeline has no frames");
}

TimelineMovie::~TimelineMovie() {
  as3::ReleaseScope scope;
  as3::ReleaseScope::release(onFrameLabel);
}

void TimelineMovie::visit_references(as3::ReferenceVisitor& visitor) const {
  TimelineObject::visit_references(visitor);
  visitor.visit(onFrameLabel);
}

void TimelineMovie::release_references() {
  TimelineObject::release_references();
  as3::ReleaseScope::release(onFrameLabel);
}

const as3::NativeClass* TimelineMovie::native_class() const {
  return &timeline_movie_native_class;
}

as3::Ref<TimelineObject> make_timeline_movie(LevelPtr level, ByteSpan code) {
  return as3::make_ref<TimelineMovie>(std::move(level), code, 25.0);
}

void TimelineMovie::join_juggler() {
  if (animation::Juggler* juggler = animation::default_juggler()) juggler->add(shared_from_this());
}

void TimelineMovie::leave_juggler() {
  if (animation::Juggler* juggler = animation::default_juggler()) juggler->remove(this);
}

void TimelineMovie::init() {
  ++epoch_;
  fps = default_fps;
  dispose_children();
  reset_display_state();
  read_pos = 2;
  speed_boost = 0;
  speed_boost_decay = 0;
  touchable = false;
  time = 0;
  currentFrame = 0;
  just_looped = false;
  playing = true;
  reset_tint();
  frame_time = 1.0 / std::trunc(fps);
  duration = frames_time(frame_time, totalFrames);
  join_juggler();
  run_frame();
}

void TimelineMovie::dispose() {
  as3::Ref<as3::Object> keep = weak_from_this().lock();  // the parent may hold the last share
  ++epoch_;
  if (playing) {
    stop();
  }
  name.clear();
  if (hasTint) reset_tint();
  has_color_transform = false;
  if (display::Container* holder = parent()) holder->remove_child(this, false);
  dispose_children();
  {
    as3::ReleaseScope scope;
    as3::ReleaseScope::release(onFrameLabel);
  }
  onFrameLabel = as3::Value::null();
  label.reset();
}

double TimelineMovie::current_frame_start() const {
  return frames_time(frame_time, static_cast<double>(currentFrame) - 1);
}

void TimelineMovie::set_fps(int32_t rate) {
  const int32_t n = std::max(rate, 0);
  fps = n;
  frame_time = 1.0 / n;
  time = frames_time(frame_time, currentFrame);
  duration = frames_time(frame_time, totalFrames);
}

// ---- Playback ----

void TimelineMovie::advance_time(double seconds) {
  if (seconds == 0 || !playing) return;
  if (speed_boost > 0) {
    time += seconds + speed_boost;
    speed_boost = std::max(speed_boost - speed_boost_decay, 0.0);
  } else {
    time += seconds;
  }
  as3::Ref<as3::Object> keep = shared_from_this();
  // A step longer than a pass runs one pass with all its effects, then skips the whole passes left
  // and runs the rest. A pass that ran to the end without stopping or setting the clock only takes
  // the duration off the time, so the skip does that, pass by pass, and the movie lands on the
  // frame and the time of running every frame (beyond kMaxSkippedPasses passes only the phase
  // within a pass is kept). Time left after that, which only a frame count below the frames in
  // the code leaves, is dropped.
  constexpr double kMaxSkippedPasses = 65536;
  const int64_t limit = int64_t{totalFrames} + 1;
  bool skipped = false;
  for (int64_t runs = 0; playing && time > frames_time(frame_time, currentFrame); ++runs) {
    if (runs < limit) {
      run_frame();
      continue;
    }
    if (skipped || currentFrame > totalFrames || !std::isfinite(time)) {
      time = frames_time(frame_time, currentFrame);
      break;
    }
    skipped = true;
    runs = -1;
    // A pass from here comes back to this frame when the time, less the duration, still lies
    // beyond the start of this frame.
    const double frame_start = current_frame_start();
    if ((time - frame_start) / duration > kMaxSkippedPasses)
      time = frame_start + std::fmod(time - frame_start, duration);
    while (time - duration > frame_start)
      time -= duration;
  }
}

void TimelineMovie::run_frame() {
  as3::Ref<as3::Object> keep = shared_from_this();
  if (label && !onFrameLabel.is_nullish()) {
    std::string text = std::move(*label);
    label.reset();
    if (as3::Vm* vm = as3::current_vm) {
      if (vm->verbose && vm->trace_sink) vm->trace_sink("[label] " + name + " " + text);
      const as3::Value handler = onFrameLabel;  // the handler may replace itself
      const as3::Value args[2] = {as3::make_object_value(keep), as3::make_string_value(text)};
      as3::call_function(*vm, handler, as3::Value(), args);
    }
  }
  if (!playing) return;
  run_ops();
}

void TimelineMovie::run_ops() {
  const uint64_t epoch = ++epoch_;
  const LevelPtr bytes_owner = level;  // the code stays valid whatever script does to the level
  AssetStore& store = timeline_store();
  files::ByteReader reader(code.data(), static_cast<uint32_t>(code.size()));
  reader.pos = read_pos;
  bool looped = false;
  for (;;) {
    const uint8_t op = next_op(reader);
    switch (op) {
      case timeline_op::kEndFrame:
        just_looped = false;
        ++currentFrame;
        read_pos = reader.pos;
        return;
      case timeline_op::kEnd: {
        const double before = time;
        if (has_listener("complete")) {
          display::dispatch_event_with(*this, "complete", false, as3::Value());
          if (epoch_ != epoch) return;
        }
        if (!loop) {
          stop();
          read_pos = reader.pos;
          return;
        }
        // A listener that moved the clock keeps the movie on its end op: it runs again next time.
        if (!same_time(time, before)) return;
        if (looped) {
          stop();
          throw std::runtime_error("timeline loops without an end of frame");
        }
        looped = true;
        just_looped = true;
        time -= duration;
        currentFrame = 0;
        reader.pos = 2;
        continue;
      }
      case timeline_op::kSound:
        play_sound_op(read_sound(reader));
        break;
      case timeline_op::kGlobalLabelHandler:
        if (onFrameLabel.is_nullish()) {
          as3::Vm* vm = nullptr;
          as3::Value global = global_class(vm);
          if (vm) onFrameLabel = as3::get_property_by_name(*vm, global, "onGlobalAnimLabel");
        }
        break;
      case timeline_op::kRandomSound:
        play_random_sound(read_named_sound(reader, true));
        break;
      case timeline_op::kNamedSound:
        call_play_sound(store.strings[read_named_sound(reader, false).name]);
        break;
      case timeline_op::kStop:
        stop();
        break;
      case timeline_op::kRemoveSelf:
        remove_and_dispose();
        return;
      default:
        if (!run_shared_op(reader, op, false, epoch)) unknown_op(op);
    }
    if (epoch_ != epoch) return;
  }
}

bool TimelineMovie::run_shared_op(files::ByteReader& reader, uint8_t op, bool replay, uint64_t epoch) {
  switch (op) {
    case timeline_op::kPlace:
    case timeline_op::kPlaceReplacing:
    case timeline_op::kPlaceNamed:
      place(reader, op, replay, epoch);
      return true;
    case timeline_op::kModify:
      modify(reader);
      return true;
    case timeline_op::kLabel:
      label = timeline_store().strings[reader.u8()];
      return true;
    case timeline_op::kFps:
      set_fps(reader.u8());
      return true;
    case timeline_op::kRandomFps: {
      const double base = reader.u8();
      const double range = reader.u8();
      set_fps(random_rate(timeline_random(runtime::runtime_globals().random), range, base));
      return true;
    }
    case timeline_op::kRandomFpsFromOne: {
      const double r = timeline_random(runtime::runtime_globals().random);
      set_fps(random_rate(r, reader.u8(), 1));
      return true;
    }
    default:
      return run_display_op(reader, op);
  }
}

void TimelineMovie::place(files::ByteReader& reader, uint8_t op, bool replay, uint64_t epoch) {
  AssetStore& store = timeline_store();
  const PlaceHeader header = read_place_header(reader, op, store);
  DisplayObjectPtr object;
  if (!replay && just_looped) {
    if (header.depth < num_children()) {
      DisplayObjectPtr child = children()[header.depth];
      if (child->num_id == header.object_id) {
        object = std::move(child);
      } else {
        child->remove_from_parent(true);
        if (epoch_ != epoch) return;
        if (header.depth == num_children()) just_looped = false;
      }
    } else {
      just_looped = false;
    }
  }
  const bool kept = object != nullptr;
  if (!kept) {
    object = acquire_placed_object(store, *this, header.flags, header.object_id, touchable);
    if (epoch_ != epoch) return;
  }
  object->num_id = header.object_id;
  object->set_transformation_matrix(read_timeline_matrix(reader, header.flags));
  read_place_color(reader, header.flags, *object, true);
  if (kept) return;
  if (!replay && hasTint) apply_tint_to(*object);
  if (op == timeline_op::kPlaceReplacing)
    replace_child_at(object, header.depth, true);
  else
    add_child_at(object, header.depth);
  if (op == timeline_op::kPlaceNamed && epoch_ == epoch) {
    object->name = header.name;
    notify_add_named_object(object);
  }
}

void TimelineMovie::modify(files::ByteReader& reader) {
  const uint16_t depth = reader.u16();
  const uint8_t flags = reader.u8();
  display::DisplayObject& child = *children().at(depth);
  patch_timeline_matrix(reader, flags, child.patchable_transformation_matrix());
  read_place_color(reader, flags, child, false);
}

// ---- Controls ----

bool TimelineMovie::at_target(const FrameTarget& target, int32_t frame) const {
  if (const auto* n = std::get_if<int32_t>(&target)) return *n == frame;
  return label && *label == std::get<std::string>(target);
}

void TimelineMovie::seek(const FrameTarget& target) {
  const auto* frame = std::get_if<int32_t>(&target);
  bool restart = true;
  if (frame) {
    if (*frame == currentFrame) return;
    restart = *frame < currentFrame;
  } else if (at_target(target, 0)) {
    return;
  }
  as3::Ref<as3::Object> keep = shared_from_this();
  const LevelPtr bytes_owner = level;
  const uint64_t epoch = ++epoch_;
  if (restart) {
    time = 0;
    read_pos = 2;
    currentFrame = 0;
    dispose_children();
    if (epoch_ != epoch) return;
  }
  // Whether an op of the frame being replayed belongs to the target frame.
  auto target_frame = [&] { return frame ? int64_t{currentFrame} + 1 == *frame : at_target(target, 0); };
  AssetStore& store = timeline_store();
  files::ByteReader reader(code.data(), static_cast<uint32_t>(code.size()));
  reader.pos = read_pos;
  for (bool done = false; !done;) {
    const uint8_t op = next_op(reader);
    switch (op) {
      case timeline_op::kEndFrame:
        ++currentFrame;
        done = at_target(target, currentFrame);
        break;
      case timeline_op::kEnd:
        stop();
        done = true;
        break;
      case timeline_op::kSound: {
        const SoundOperands s = read_sound(reader);
        if (playing && target_frame()) play_sound_op(s);
        break;
      }
      case timeline_op::kRandomSound: {
        const NamedSound s = read_named_sound(reader, true);
        if (playing && target_frame()) play_random_sound(s);
        break;
      }
      case timeline_op::kNamedSound: {
        const NamedSound s = read_named_sound(reader, false);
        if (playing && target_frame()) call_play_sound(store.strings[s.name]);
        break;
      }
      case timeline_op::kGlobalLabelHandler:
      case timeline_op::kStop:
      case timeline_op::kRemoveSelf:
        break;
      default:
        if (!run_shared_op(reader, op, true, epoch)) unknown_op(op);
    }
    if (epoch_ != epoch) return;
  }
  read_pos = reader.pos;
  time = current_frame_start();
}

void TimelineMovie::goto_and_play(const FrameTarget& target) {
  if (!playing) {
    playing = true;
    join_juggler();
  }
  label.reset();
  seek(target);
}

void TimelineMovie::goto_and_stop(const FrameTarget& target) {
  if (playing) {
    stop();
  }
  seek(target);
}

void TimelineMovie::run_frames_playing(const std::function<void()>& frames) {
  if (playing) {
    frames();
    return;
  }
  // A handler that started the movie meanwhile is overruled, and an error leaves it stopped too:
  // a movie marked playing outside the juggler would ignore play() for good.
  playing = true;
  try {
    frames();
  } catch (...) {
    stop();
    throw;
  }
  stop();
}

void TimelineMovie::next_frame() {
  if (currentFrame >= totalFrames) return;
  as3::Ref<as3::Object> keep = shared_from_this();
  run_frames_playing([this] { run_frame(); });
  time = current_frame_start();
}

void TimelineMovie::forward_to_frame(int32_t n) {
  as3::Ref<as3::Object> keep = shared_from_this();
  run_frames_playing([this, n] {
    time = std::min(duration, frame_time * (static_cast<double>(n) - 1));
    const int64_t limit = int64_t{totalFrames} + 1;
    for (int64_t runs = 0; runs < limit && time > frames_time(frame_time, currentFrame); ++runs) {
      run_frame();
      if (!playing) break;
    }
  });
  time = current_frame_start();
}

void TimelineMovie::forward_to_label(const std::string& label_text) {
  as3::Ref<as3::Object> keep = shared_from_this();
  const FrameTarget target = label_text;
  // One pass over every frame at most: a label that never comes ends the search there.
  const int32_t limit = std::max(totalFrames, 1);
  for (int32_t runs = 1;; ++runs) {
    run_frame();
    if (at_target(target, 0) || !playing || runs >= limit) break;
  }
  time = current_frame_start();
}

void TimelineMovie::play() {
  if (playing) return;
  playing = true;
  label.reset();
  time = current_frame_start();
  join_juggler();
}

void TimelineMovie::play_all() {
  playing = true;
  label.reset();
  time = current_frame_start();
  join_juggler();
  each_child_movie(*this, &TimelineMovie::play_all);
}

void TimelineMovie::stop() {
  playing = false;
  leave_juggler();
}

void TimelineMovie::stop_all() {
  stop();
  each_child_movie(*this, &TimelineMovie::stop_all);
}

void TimelineMovie::speed_up(double divisor, double fade, double rate) {
  if (rate > 0) set_fps(as3::saturating_cast<int32_t>(rate));
  speed_boost = divisor > 0 ? 1 / divisor : 0;
  if (fade > 0) speed_boost_decay = speed_boost / (fade * 60);
}

// ---- TimelineSprite's controls of its child movies ----

void TimelineSprite::play_all() {
  each_child_movie(*this, &TimelineMovie::play_all);
}

void TimelineSprite::stop_all() {
  each_child_movie(*this, &TimelineMovie::stop_all);
}

}  // namespace game
