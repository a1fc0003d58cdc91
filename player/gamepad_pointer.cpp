/*
 * Turns a gamepad into a pointer source. The stick axes pass through a dead zone and a squared
 * response, the D-pad adds a speed that ramps up while it is held, and their sum moves a position
 * the caller keeps, clamped to the window. The south and east buttons share one counter, so either
 * one pressing counts as the mouse press and only the last release counts as the release. Only one
 * gamepad is driven: open ignores other devices until on_removed or close clears it.
 */
#include "player/gamepad_pointer.h"

#include <algorithm>
#include <cmath>

namespace player {

namespace {

// A stick axis with a dead zone of 0.2 and a square response beyond it.
double stick_response(int16_t raw) {
  // Worked example: raw 16384 gives a ≈ 0.5, so m = (0.5 − 0.2) / 0.8 = 0.375 and the result is ≈
  // 0.14. Raw −32768 gives |a| slightly above 1, which the clamp caps at 1.
  const double a = raw / 32767.0;
  const double m = std::clamp((std::fabs(a) - 0.2) / 0.8, 0.0, 1.0);
  return std::copysign(m * m, a);
}

}  // namespace

void GamepadPointer::open(SDL_JoystickID id) {
  if (!gamepad) gamepad = SDL_OpenGamepad(id);
}

void GamepadPointer::on_removed(SDL_JoystickID id) {
  if (gamepad && SDL_GetGamepadID(gamepad) == id) {
    SDL_CloseGamepad(gamepad);
    gamepad = nullptr;
    // The release of a button held when the pad vanished never arrives, so the count is cleared
    // here rather than left stuck above zero.
    held_buttons = 0;
  }
}

void GamepadPointer::close() {
  if (gamepad) SDL_CloseGamepad(gamepad);
  gamepad = nullptr;
}

bool GamepadPointer::button_as_mouse(int button, bool down) {
  if (button != SDL_GAMEPAD_BUTTON_SOUTH && button != SDL_GAMEPAD_BUTTON_EAST) return false;
  if (down) return held_buttons++ == 0;
  // A release with no counted press is ignored, for example after a removal reset the count, so
  // the counter never goes negative.
  if (held_buttons == 0) return false;
  return --held_buttons == 0;
}

bool GamepadPointer::move_pointer(double& x, double& y, double dt, double width, double height) {
  if (!gamepad) return false;
  GamepadState state;
  state.stick_x = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTX);
  state.stick_y = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTY);
  state.right = SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_RIGHT);
  state.left = SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_LEFT);
  state.down = SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_DOWN);
  state.up = SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_UP);
  return move_pointer_by(state, x, y, dt, width, height);
}

bool GamepadPointer::move_pointer_by(const GamepadState& state, double& x, double& y, double dt, double width,
                                     double height) {
  double vx = stick_response(state.stick_x);
  double vy = stick_response(state.stick_y);
  // No D-pad direction, or two opposite ones together, is no D-pad input. The ramp restarts, so
  // the next press begins again at speed 0.4.
  if (state.right == state.left && state.down == state.up) {
    dpad_time = 0;
  } else {
    dpad_time += dt;
    // Speed starts at 0.4 and reaches 1 after 0.6 s held. For example, 0.3 s gives 0.7, which is
    // added to the stick's value and clamped to ±1.
    const double speed = std::min(dpad_time + 0.4, 1.0);
    vx = std::clamp((int{state.right} - int{state.left}) * speed + vx, -1.0, 1.0);
    vy = std::clamp((int{state.down} - int{state.up}) * speed + vy, -1.0, 1.0);
  }
  // False lets the caller skip moving the host pointer on a frame without input.
  if (vx == 0 && vy == 0) return false;
  // Both axes move by the window height per second at full deflection.
  x = std::clamp(x + vx * height * dt, 0.0, std::max(width - 1, 0.0));
  y = std::clamp(y + vy * height * dt, 0.0, std::max(height - 1, 0.0));
  return true;
}

}  // namespace player
