// display.Radodu: the script members of the star field (class-wide speeds and time, the centre, the
// base scale, and the reset, update and rotation steps).
#include "display/classes.h"
#include "game/class_objects.h"
#include "game/classes.h"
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

// A class-wide Number over one of the star field's statics: reads it; writing stores to_number of
// the value, 0 when it is undefined.
void add_static_number(as3::NativeClass& cls, const char* name, double& value) {
  bind::static_prop(
      cls, name, [&value](Vm&) { return value; },
      [&value](Vm&, const Value& v) { value = v.is_undefined() ? 0.0 : as3::to_number(v); });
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
  stars.centerX = as3::number_arg(args, 0, 0.0);
  stars.centerY = as3::number_arg(args, 1, 0.0);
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
  add_static_number(cls, "speed", Stars::speed);
  add_static_number(cls, "rotSpeed", Stars::rotSpeed);
  add_static_number(cls, "time", Stars::time);
  bind::static_getter(cls, "defaultSpeed", radodu_default_speed);
  bind::static_getter(cls, "defaultRotSpeed", radodu_default_rot_speed);
  bind::field<Stars>(cls, "centerX", &Stars::centerX);
  bind::field<Stars>(cls, "centerY", &Stars::centerY);
  bind::field<Stars>(cls, "baseScale", &Stars::baseScale);
  bind::method<Stars>(cls, "center", 2, radodu_center);
  bind::method<Stars>(cls, "reset", 0, radodu_reset);
  bind::method<Stars>(cls, "update", 6, radodu_update);
  bind::method<Stars>(cls, "updateRotation", 0, radodu_update_rotation);
}

}  // namespace game
