/*
 * Runs the player one displayed frame at a time: run repeats run_frame until it returns false.
 * Each frame turns SDL events into game input, replays the scripted inputs due at the frame index,
 * checks the stop conditions, advances the game by a fixed step in scripted mode or by the
 * measured interval otherwise, renders the scene and the cursor, writes any screenshot asked for
 * at that frame, follows the stage's full-screen wish, swaps and runs a cycle-collector step.
 * Pointer coordinates are kept in pixels; window-point positions are multiplied by the scale
 * factors read_window_size derives. With statistics on, timings accumulate and are printed every
 * 300 frames.
 */
#include "player/frame_loop.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <utility>

#include "gfx/gfx.h"
#include "natives/native_stage.h"
#include "player/cursor_renderer.h"
#include "player/game.h"
#include "player/gamepad_pointer.h"
#include "player/resident_memory.h"
#include "player/runtime_driver.h"
#include "player/stop_signals.h"
#include "runtime/starling.h"
#include "script/cycle_collector.h"

namespace player {

namespace {

// In scripted mode every frame advances the game by this amount, so 120 frames always advance it
// by 120 × 1/60 = 2 s of steps whatever the real speed.
constexpr double kScriptedStep = 1.0 / 60.0;
// The frames per statistics report; the printed averages divide the sums by it.
constexpr int kStatisticsFrames = 300;

// The processor time this thread has used, in seconds: the frame's own work, without the time it
// waited or other threads (a software renderer's) ran.
double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // 1 s and 500000000 ns give 1.5.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

// SDL letter keycodes are lowercase ASCII, so subtracting 32 gives the uppercase code: SDLK_A (97)
// becomes 65; digits keep 48 to 57. Any other key gives 0, which handle_event does not pass on.
int key_code_for(SDL_Keycode key) {
  if (key >= SDLK_A && key <= SDLK_Z) return static_cast<int>(key) - 32;
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<int>(key);
  switch (key) {
    case SDLK_RETURN:
      return 13;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_SPACE:
      return 32;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_END:
      return 35;
    case SDLK_HOME:
      return 36;
    case SDLK_LEFT:
      return 37;
    case SDLK_UP:
      return 38;
    case SDLK_RIGHT:
      return 39;
    case SDLK_DOWN:
      return 40;
    default:
      return 0;
  }
}

// A positive options.frames makes the run scripted; a scripted run starts with the pointer
// outside, so no cursor is drawn until an input moves it. previous_start_ is taken here, so the
// first interval counts from construction.
FrameLoop::FrameLoop(const Options& options, GameState& game, Gfx& gfx, SDL_Window* window,
                     CursorRenderer& cursor, GamepadPointer& gamepad)
    : options_(options),
      game_(game),
      gfx_(gfx),
      window_(window),
      cursor_(cursor),
      gamepad_(gamepad),
      scripted_(options.frames >= 1),
      pointer_inside_(!scripted_),
      window_full_screen_(options.fullscreen),
      inputs_(options.inputs),
      previous_start_(SDL_GetTicksNS()) {
  // Must come before the centre below, which needs the pixel size: 1280 by 720 pixels start the
  // pointer at (640, 360).
  read_window_size();
  pointer_x_ = pixel_width_ * 0.5;
  pointer_y_ = pixel_height_ * 0.5;
}

// With a window of 800 points that is 1600 pixels wide, scale_x_ is 2 and a mouse event at x 100
// becomes pixel 200; a size of zero points gives scale 1 instead of dividing by zero.
void FrameLoop::read_window_size() {
  int point_width = options_.width;
  int point_height = options_.height;
  pixel_width_ = options_.width;
  pixel_height_ = options_.height;
  SDL_GetWindowSizeInPixels(window_, &pixel_width_, &pixel_height_);
  SDL_GetWindowSize(window_, &point_width, &point_height);
  scale_x_ = point_width > 0 ? static_cast<double>(pixel_width_) / point_width : 1.0;
  scale_y_ = point_height > 0 ? static_cast<double>(pixel_height_) / point_height : 1.0;
}

void FrameLoop::run() {
  // The teardown after the last frame, however it ends, is no frame for the stuck rule.
  struct FramesOver {
    ~FramesOver() { StopSignals::frames_ended(); }
  } frames_over;
  // The body is empty; every step happens inside run_frame.
  while (run_frame()) {
  }
}

bool FrameLoop::run_frame() {
  // A run of 5 scripted frames runs indices 0 to 4 and stops at index 5.
  if (scripted_ && frame_index_ >= options_.frames) return false;
  StopSignals::frame_started();
  // Only this frame's events may ask to quit.
  quit_ = false;
  // The frame's processor time counts its input events and scripted inputs too.
  const double cpu0 = options_.stats ? thread_cpu_seconds() : 0.0;
  SDL_Event event;
  while (SDL_PollEvent(&event))
    handle_event(event);
  replay_inputs();
  Starling* starling = game_.starling.get();
  // The frame ends here, after its input but before any advance or drawing, so nothing of it is
  // shown.
  if (quit_ || StopSignals::requested() || starling->exit_requested) return false;

  const uint64_t t0 = SDL_GetTicksNS();
  const double interval = static_cast<double>(t0 - previous_start_) / 1e9;
  // A 16.7 ms interval gives a step of 0.0167 s; after a 3 s stall the step is capped at 1 s.
  const double step = scripted_ ? kScriptedStep : (interval < 1.0 ? interval : 1.0);
  // When the gamepad moved the pointer, the game sees a move to the new position and the cursor is
  // shown.
  if (gamepad_.move_pointer(pointer_x_, pointer_y_, step, pixel_width_, pixel_height_)) {
    game_.mouse(runtime::MouseAction::move, pointer_x_, pointer_y_);
    pointer_inside_ = true;
  }
  game_.advance(step);

  const uint64_t t1 = SDL_GetTicksNS();
  render(*starling, gfx_);
  draw_cursor();
  // Read after draw_cursor, so the count includes the cursor's quad.
  const int draws = gfx_.draw_count();

  const uint64_t t2 = SDL_GetTicksNS();
  // The shot map is keyed by frame index; the pixels are read before the swap, right after this
  // frame's drawing.
  if (auto shot = options_.shots.find(frame_index_); shot != options_.shots.end()) {
    write_screenshot(shot->second.string());
  }
  // A scripted run never changes the window's full-screen state.
  if (!scripted_) sync_full_screen();
  SDL_GL_SwapWindow(window_);
  // No script runs until the next frame: a step of the cycle collector fits here.
  as3::collect_cycles_between_frames();
  if (options_.stats) {
    const uint64_t t3 = SDL_GetTicksNS();
    draws_.add(draws);
    // The phases: t0 to t1 is input-to-advance, t1 to t2 rendering and cursor, t2 to t3
    // screenshot, full-screen sync, swap and collection; interval is the time from the previous
    // frame's start.
    account_statistics(interval, (t1 - t0) / 1e9, (t2 - t1) / 1e9, (t3 - t2) / 1e9,
                       thread_cpu_seconds() - cpu0);
  }
  // Only a frame that got this far moves the start mark, so a frame that ended early is counted
  // into the next interval.
  previous_start_ = t0;
  ++frame_index_;
  return true;
}

void FrameLoop::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_EVENT_QUIT:
      quit_ = true;
      break;
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED: {
      // Some drivers report the size the window was created with: only a real change reaches the game.
      const int old_width = pixel_width_;
      const int old_height = pixel_height_;
      read_window_size();
      // An unchanged size neither calls resize nor runs the game's onResize.
      if (pixel_width_ == old_width && pixel_height_ == old_height) break;
      game_.resize(pixel_width_, pixel_height_);
      break;
    }
    case SDL_EVENT_WINDOW_MOUSE_LEAVE:
      pointer_inside_ = false;
      break;
    case SDL_EVENT_KEY_DOWN: {
      const SDL_Keycode key = event.key.key;
      // Ctrl+Q quits; Escape in full screen sets the stage back to normal instead of reaching the
      // game as code 27.
      if (key == SDLK_Q && (event.key.mod & SDL_KMOD_CTRL)) {
        quit_ = true;
      } else if (key == SDLK_ESCAPE && window_full_screen_) {
        game_.starling->native_stage->displayState = "normal";
      } else if (const int code = key_code_for(key); code != 0) {
        game_.key_down(code);
      }
      break;
    }
    case SDL_EVENT_MOUSE_WHEEL:
      game_.wheel(event.wheel.y);
      break;
    case SDL_EVENT_MOUSE_MOTION:
      // Motion arrives in window points and is scaled to pixels before the game sees it.
      pointer_x_ = event.motion.x * scale_x_;
      pointer_y_ = event.motion.y * scale_y_;
      game_.mouse(runtime::MouseAction::move, pointer_x_, pointer_y_);
      pointer_inside_ = true;
      break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
      // Only the left button is forwarded; other buttons are ignored.
      if (event.button.button != SDL_BUTTON_LEFT) break;
      pointer_x_ = event.button.x * scale_x_;
      pointer_y_ = event.button.y * scale_y_;
      game_.mouse(
          event.type == SDL_EVENT_MOUSE_BUTTON_DOWN ? runtime::MouseAction::down : runtime::MouseAction::up,
          pointer_x_, pointer_y_);
      break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    case SDL_EVENT_GAMEPAD_BUTTON_UP: {
      const bool down = event.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN;
      // A button the gamepad maps to the mouse presses or releases at the current pointer;
      // otherwise only a Start press acts, by toggling the menu.
      if (gamepad_.button_as_mouse(event.gbutton.button, down)) {
        game_.mouse(down ? runtime::MouseAction::down : runtime::MouseAction::up, pointer_x_, pointer_y_);
        pointer_inside_ = true;
      } else if (down && event.gbutton.button == SDL_GAMEPAD_BUTTON_START) {
        game_.toggle_menu();
      }
      break;
    }
    case SDL_EVENT_GAMEPAD_ADDED:
      gamepad_.open(event.gdevice.which);
      break;
    case SDL_EVENT_GAMEPAD_REMOVED:
      gamepad_.on_removed(event.gdevice.which);
      break;
    default:
      break;
  }
}

void FrameLoop::draw_cursor() {
  const Starling& starling = *game_.starling;
  // Nothing is drawn while the pointer is outside, the cursor is hidden, or the current cursor
  // name has no registered cursor.
  if (!pointer_inside_ || starling.cursor_hidden) return;
  auto cursor = starling.cursors.find(starling.cursor);
  if (cursor == starling.cursors.end()) return;
  cursor_.draw(cursor->second, pointer_x_, pointer_y_, starling.elapsed);
}

void FrameLoop::replay_inputs() {
  // By index: a tap appends its release, which belongs to a later frame.
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    if (inputs_[i].frame != frame_index_) continue;
    // Copied, since tap's push_back may reallocate inputs_ and leave a reference dangling.
    const ScriptedInput input = inputs_[i];
    if (!input.sensor.empty()) {
      // An entry naming a sensor becomes a tap on it; any other entry replays its mouse action at
      // its own position.
      tap(input.frame, input.sensor);
    } else {
      game_.mouse(input.action, input.x, input.y);
    }
  }
}

void FrameLoop::tap(int32_t frame, const std::string& sensor) {
  // A sensor that cannot be found or is not enabled is reported and skipped, with no mouse events
  // sent.
  const std::optional<std::pair<double, double>> centre = game_.sensor_centre(sensor);
  if (!centre) {
    std::fprintf(stderr, "korvanel: frame %d: no enabled sensor %s\n", frame, sensor.c_str());
    return;
  }
  const auto [x, y] = *centre;
  if (options_.verbose) std::printf("%6d [tap] %s\n", frame, sensor.c_str());
  game_.mouse(runtime::MouseAction::move, x, y);
  game_.mouse(runtime::MouseAction::down, x, y);
  // The release comes six frames later, computed in 64 bits and clamped: frame 100 releases at
  // 106, and a frame two below INT32_MAX releases at INT32_MAX.
  const int64_t release = int64_t{frame} + 6;
  inputs_.push_back(
      {release > INT32_MAX ? INT32_MAX : static_cast<int32_t>(release), runtime::MouseAction::up, x, y, {}});
}

void FrameLoop::write_screenshot(const std::string& path) {
  // An empty buffer makes no surface, and the failure is reported through SDL's last error. Rows
  // are 4 bytes per pixel: 640 pixels wide gives a stride of 2560.
  std::vector<uint8_t> pixels = gfx_.read_pixels(pixel_width_, pixel_height_);
  SDL_Surface* surface = pixels.empty()
                             ? nullptr
                             : SDL_CreateSurfaceFrom(pixel_width_, pixel_height_, SDL_PIXELFORMAT_ABGR8888,
                                                     pixels.data(), pixel_width_ * 4);
  const bool saved = surface && SDL_SaveBMP(surface, path.c_str());
  if (!saved) {
    std::fprintf(stderr, "shot: %s\n", SDL_GetError());
    screenshot_failed_ = true;
  }
  if (surface) SDL_DestroySurface(surface);
}

void FrameLoop::sync_full_screen() {
  // The window changes only when the stage's wish differs from the current state.
  const bool wanted = game_.starling->native_stage->wants_full_screen();
  if (wanted == window_full_screen_) return;
  SDL_SetWindowFullscreen(window_, wanted);
  window_full_screen_ = wanted;
}

void FrameLoop::account_statistics(double interval, double update, double render, double swap, double cpu) {
  interval_.add(interval);
  cpu_.add(cpu);
  update_.add(update);
  render_.add(render);
  swap_.add(swap);
  // FPS is frames over summed intervals: 300 frames in 5 s print 60.0; the other columns are
  // average and maximum in milliseconds.
  if (++stats_frames_ < kStatisticsFrames) return;
  const double n = kStatisticsFrames;
  const ResidentMemory memory = read_resident_memory();
  std::printf(
      "stats: fps %.1f  interval %.1f/%.1f  update %.1f/%.1f  render %.1f/%.1f  swap %.1f/%.1f ms  "
      "draws %.0f/%.0f\n",
      n / interval_.sum, interval_.sum * 1000 / n, interval_.max * 1000, update_.sum * 1000 / n,
      update_.max * 1000, render_.sum * 1000 / n, render_.max * 1000, swap_.sum * 1000 / n, swap_.max * 1000,
      draws_.sum / n, draws_.max);
  // The player's own figures on a line of their own, so that the line above keeps its fields.
  std::printf("process: cpu %.2f/%.2f ms  rss %ld/%ld KB\n", cpu_.sum * 1000 / n, cpu_.max * 1000,
              memory.current_kb, memory.peak_kb);
  std::fflush(stdout);
  stats_frames_ = 0;
  // Every sum and maximum starts again for the next 300 frames.
  interval_ = update_ = render_ = swap_ = cpu_ = draws_ = Measure{};
}

}  // namespace player
