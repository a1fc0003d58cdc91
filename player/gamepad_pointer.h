// A gamepad standing in for the mouse: the left stick and the D-pad move the host's pointer, the
// south and east buttons act as the left mouse button.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

namespace player {

// What move_pointer reads of a gamepad in one frame.
struct GamepadState {
  int16_t stick_x = 0;  // left stick, signed 16-bit
  int16_t stick_y = 0;
  bool right = false;  // D-pad
  bool left = false;
  bool down = false;
  bool up = false;
};

class GamepadPointer {
 public:
  GamepadPointer() = default;
  GamepadPointer(const GamepadPointer&) = delete;
  GamepadPointer& operator=(const GamepadPointer&) = delete;
  ~GamepadPointer() { close(); }

  // Opens that device unless a gamepad is open already.
  void open(SDL_JoystickID id);
  // Closes the open gamepad when it is the removed device.
  void on_removed(SDL_JoystickID id);
  void close();
  // Whether this button event is an edge of the left mouse button: the first of south and east
  // going down, or the last of them coming up.
  bool button_as_mouse(int button, bool down);
  // Moves the pointer by the open gamepad's stick and D-pad over dt seconds, clamped to the window;
  // whether it moved.
  bool move_pointer(double& x, double& y, double dt, double width, double height);
  // The same for a given state (a gamepad is assumed open).
  bool move_pointer_by(const GamepadState& state, double& x, double& y, double dt, double width,
                       double height);

  SDL_Gamepad* gamepad = nullptr;
  int32_t held_buttons = 0;
  double dpad_time = 0;  // seconds a D-pad direction has been held
};

}  // namespace player
