// display.Radodu: the script members of the star field (class-wide speeds and time, the centre, the
// base scale, and the reset, update and rotation steps).
#include "display/native_classes.h"
#include "game/game_classes.h"
#include "game/stars.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/vm.h"

namespace game {

namespace bind = as3::bind;
using as3::Args;
using as3::Value;
using as3::Vm;

as3::NativeClass radodu_native_class;

namespace {

// A static setter's number: to_number of the value, 0 when it is undefined.
double number_or_zero(const Value& value) {
  return value.is_undefined() ? 0.0 : as3::to_number(value);
}

// speed: added to time, times 20, at every render.
double radodu_speed(Vm&) {
  return Stars::speed;
}
void radodu_set_speed(Vm&, const Value& value) {
  Stars::speed = number_or_zero(value);
}
// rotSpeed: radians added by update and updateRotation.
double radodu_rot_speed(Vm&) {
  return Stars::rot_speed;
}
void radodu_set_rot_speed(Vm&, const Value& value) {
  Stars::rot_speed = number_or_zero(value);
}
// time: the animation time of the shader.
double radodu_time(Vm&) {
  return Stars::time;
}
void radodu_set_time(Vm&, const Value& value) {
  Stars::time = number_or_zero(value);
}
// defaultSpeed, defaultRotSpeed: the values reset() restores.
double radodu_default_speed(Vm&) {
  return Stars::kDefaultSpeed;
}
double radodu_default_rot_speed(Vm&) {
  return Stars::kDefaultRotSpeed;
}
// center(x, y): each 0 when absent; the matrix is not marked.
void radodu_center(Vm&, Stars& stars, Args args) {
  stars.center_x = as3::number_arg(args, 0, 0.0);
  stars.center_y = as3::number_arg(args, 1, 0.0);
}
// reset(): centre, visibility and the class-wide speeds back to their defaults.
void radodu_reset(Vm&, Stars& stars, Args) {
  stars.reset();
}
// update(unused, a, b, c, d, e): each 0 when absent.
void radodu_update(Vm&, Stars& stars, Args args) {
  stars.update(as3::number_arg(args, 1, 0.0), as3::number_arg(args, 2, 0.0), as3::number_arg(args, 3, 0.0),
               as3::number_arg(args, 4, 0.0), as3::number_arg(args, 5, 0.0));
}
// updateRotation(): turns by rotSpeed.
void radodu_update_rotation(Vm&, Stars& stars, Args) {
  stars.rotate_step();
}

}  // namespace

void register_radodu(Vm& vm) {
  as3::NativeClass& cls =
      vm.add_class(radodu_native_class, "display", "Radodu", &display::display_object_native_class, nullptr);
  bind::static_prop(cls, "speed", radodu_speed, radodu_set_speed);
  bind::static_prop(cls, "rotSpeed", radodu_rot_speed, radodu_set_rot_speed);
  bind::static_prop(cls, "time", radodu_time, radodu_set_time);
  bind::static_getter(cls, "defaultSpeed", radodu_default_speed);
  bind::static_getter(cls, "defaultRotSpeed", radodu_default_rot_speed);
  bind::field<Stars>(cls, "centerX", &Stars::center_x);
  bind::field<Stars>(cls, "centerY", &Stars::center_y);
  bind::field<Stars>(cls, "baseScale", &Stars::base_scale);
  bind::method<Stars>(cls, "center", 2, radodu_center);
  bind::method<Stars>(cls, "reset", 0, radodu_reset);
  bind::method<Stars>(cls, "update", 6, radodu_update);
  bind::method<Stars>(cls, "updateRotation", 0, radodu_update_rotation);
}

}  // namespace game
