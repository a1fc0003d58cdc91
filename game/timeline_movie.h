// TimelineMovie: a timeline object that plays its byte code frame by frame, advanced by the default
// juggler while it plays, with the controls the game's script uses to jump, step and speed it up.
//
// Byte code: a u16 frame count, then the frames' ops, each frame closed by EndFrame, the timeline by
// End (the ops in files/timeline_ops.h). The movie reads the code in place from the bytes of the
// level that defined it and holds that level (TimelineObject::level), so the bytes stay valid even
// when the level is unloaded while the movie lives.
//
// Script code that runs inside a frame (label handlers, "complete" listeners, core.Global's
// playSound and onAddNamedObject, script dispose methods) may move, stop, restart or dispose the
// same movie. Every operation that moves the read position counts a new epoch; a running frame or
// seek that sees the epoch change under it ends at once, leaving the state that the inner operation
// established.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include "animation/juggler.h"
#include "files/byte_reader.h"
#include "game/timeline_object.h"
#include "script/value.h"

namespace game {

// A jump target: a frame number counted from 1, or a label.
using FrameTarget = std::variant<int32_t, std::string>;

class TimelineMovie : public TimelineObject, public animation::Animatable {
 public:
  // Records the code and its frame count; plays nothing until init. Throws std::runtime_error
  // "timeline too short" for code of 2 bytes or less and "timeline has no frames" for a frame
  // count of 0.
  TimelineMovie(LevelPtr level, ByteSpan code, double default_fps);
  ~TimelineMovie() override;

  // display.TimelineMovie.
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the frame-label callback.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;
  // Stops, leaves the parent (not disposed), clears name, tint and colour transform, disposes the
  // children, forgets the label handler and the pending label.
  void dispose() override;
  // Back to frame 0 at the default rate, children disposed, display state restored, playing in the
  // default juggler; then frame 1 runs.
  void init() override;
  // Adds the step (and any speed boost) to the time and runs every frame that is due, at most
  // totalFrames + 1 of them before the whole passes left are skipped (landing where running them
  // would), and as many again after that; time beyond those is dropped.
  void advance_time(double seconds) override;
  // Delivers a pending label, then (while playing) runs the ops of one frame.
  void run_frame();
  // The frame rate n (negative counts as 0, which pauses): frame time 1 / n, time at the current
  // frame's end, duration recomputed.
  void set_fps(int32_t rate);

  // ---- Controls ----
  // Replays the byte code to the target without labels, "complete", stop or self-removal; sounds
  // only on the target frame of a playing movie.
  void seek(const FrameTarget& target);
  void goto_and_play(const FrameTarget& target);
  void goto_and_stop(const FrameTarget& target);
  // Runs one frame with all its effects unless at the last frame; a stopped movie stays stopped.
  void next_frame();
  // Runs frames until frame n - 1 or the last frame, never the end op, never backwards. Like
  // next_frame, a stopped movie plays for these frames only and is stopped again afterwards, also
  // when a frame fails.
  void forward_to_frame(int32_t n);
  // Runs frames until the label is pending, at most one pass over the timeline, ending early when a
  // frame leaves the movie stopped.
  void forward_to_label(const std::string& label_text);
  void play();
  void stop();
  // play (even when playing) and play_all on every child movie, last child first; stop_all alike.
  void play_all();
  void stop_all();
  // Frame rate trunc(rate) when rate > 0; boost 1 / divisor per advance, fading over fade x 60
  // advances.
  void speed_up(double divisor, double fade, double rate);
  // Whether the frame number reaches a frame target, or the pending label equals a label target.
  bool at_target(const FrameTarget& target, int32_t frame) const;

  // Seconds of playback at the start of the current frame (0 before frame 1 ran).
  double current_frame_start() const;

  // ---- Fields ----
  bool loop = true;
  as3::Value onFrameLabel;
  ByteSpan code;
  uint32_t read_pos = 2;
  double default_fps;
  double fps = 25;
  bool playing = false;
  int32_t currentFrame = 0;
  std::optional<std::string> label;
  double time = 0;
  double duration = 0;
  int32_t totalFrames = 0;
  double frame_time = 0;
  bool just_looped = false;
  double speed_boost = 0;
  double speed_boost_decay = 0;

 private:
  // The ops of one frame from read_pos; ends at EndFrame, at a stop at End, at RemoveSelf, or when the epoch
  // changes under it.
  void run_ops();
  // The ops that playback and seeking run alike: the place ops (`replay` when seeking), Modify,
  // Label, the frame rates Fps, RandomFps and RandomFpsFromOne, and the display ops. False, with nothing
  // read, for any other op.
  bool run_shared_op(files::ByteReader& reader, uint8_t op, bool replay, uint64_t epoch);
  // The place ops Place, PlaceReplacing and PlaceNamed during playback (seeking: replay, no carry-over, no
  // tint). Stops short when the epoch leaves `epoch`.
  void place(files::ByteReader& reader, uint8_t op, bool replay, uint64_t epoch);
  // The modify op.
  void modify(files::ByteReader& reader);
  void join_juggler();
  void leave_juggler();
  // Runs the frames as a playing movie; one that was stopped is stopped again afterwards (out of
  // the juggler), whether the frames end normally, stop it, restart it or fail.
  void run_frames_playing(const std::function<void()>& frames);

  uint64_t epoch_ = 0;
};

// A new movie over the code at 25 frames per second, not yet started.
as3::Ref<TimelineObject> make_timeline_movie(LevelPtr level, ByteSpan code);

// One number in [0, 1) from two 32-bit words of the generator (the first the low half), as the
// script's Math.random draws it.
double timeline_random(std::mt19937& engine);

// Plays sound id of the asset store with the loops and the left and right levels at volume
// core.Global.globalVolume; an unknown id plays nothing.
void play_timeline_sound(uint16_t sound_id, int32_t loops, double left, double right);
// core.Global.playSound(name, 1).
void call_play_sound(const std::string& name);

}  // namespace game
