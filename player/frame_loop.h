// The frame loop: events, scripted inputs, the frame advance, drawing, screenshots, full screen and
// statistics, once per displayed frame.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/options.h"

namespace gfx {
class Gfx;
}

namespace player {

using gfx::Gfx;

class CursorRenderer;
class GameState;
class GamepadPointer;

// The window-key code the game receives for an SDL key, or 0 for none.
int key_code_for(SDL_Keycode key);

class FrameLoop {
 public:
  FrameLoop(const Options& options, GameState& game, Gfx& gfx, SDL_Window* window, CursorRenderer& cursor,
            GamepadPointer& gamepad);

  // Runs until a quit request, Ctrl+Q, SIGINT or SIGTERM, the script's exit request or the last
  // scripted frame.
  void run();
  // One iteration of the loop: false, with nothing advanced or drawn, when the loop ends instead.
  bool run_frame();
  // A screenshot could not be written.
  bool screenshot_failed() const { return screenshot_failed_; }

 private:
  void handle_event(const SDL_Event& event);
  void read_window_size();
  void replay_inputs();
  void tap(int32_t frame, const std::string& sensor);
  void write_screenshot(const std::string& path);
  void sync_full_screen();
  void draw_cursor();
  void account_statistics(double interval, double update, double render, double swap, double cpu);

  const Options& options_;
  GameState& game_;
  Gfx& gfx_;
  SDL_Window* window_;
  CursorRenderer& cursor_;
  GamepadPointer& gamepad_;
  const bool scripted_;
  int pixel_width_ = 0;
  int pixel_height_ = 0;
  double scale_x_ = 1;
  double scale_y_ = 1;
  double pointer_x_ = 0;
  double pointer_y_ = 0;
  bool pointer_inside_;
  bool window_full_screen_;
  int32_t frame_index_ = 0;
  std::vector<ScriptedInput> inputs_;
  uint64_t previous_start_;  // SDL ticks (ns) at the start of the previous iteration
  bool screenshot_failed_ = false;
  bool quit_ = false;

  struct Measure {
    double sum = 0;
    double max = 0;
    void add(double v) {
      sum += v;
      if (v > max) max = v;
    }
  };
  int stats_frames_ = 0;
  Measure interval_, update_, render_, swap_, cpu_, draws_;
};

}  // namespace player
