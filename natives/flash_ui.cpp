// flash.ui: the cursor state lives in the runtime object, where the host's cursor drawer reads it.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "natives/classes.h"
#include "natives/error_messages.h"
#include "natives/flash_display.h"
#include "natives/geom.h"
#include "runtime/starling.h"
#include "script/args.h"
#include "script/array.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/vm.h"

namespace natives {

namespace bind = as3::bind;
using as3::Args;
using as3::Value;
using as3::Vm;

as3::NativeClass mouse_native_class;
as3::NativeClass mouse_cursor_data_native_class;
as3::NativeClass multitouch_native_class;

namespace {

runtime::Starling& runtime() {
  runtime::Starling* starling = runtime::current_starling();
  if (!starling) as3::raise<ErrorKind::NoRuntimeForCursor>();
  return *starling;
}

// ---- Mouse ----

// The current cursor name.
std::string mouse_get_cursor(Vm&) {
  return runtime().cursor;
}
// Selects the cursor by name; the name need not be registered.
void mouse_set_cursor(Vm&, const Value& v) {
  runtime().cursor = as3::string_or_empty(v);
}
// (name, cursorData): registers, or replaces, the cursor of that name from the data's hotSpot
// (a Point), data (BitmapData images in order) and frameRate (0 unless finite and positive).
void mouse_register_cursor(Vm& vm, Args args) {
  const std::string name = as3::string_or_empty_arg(args, 0);
  const Value data = as3::arg(args, 1);
  runtime::NativeCursor cursor;
  const Value hot_spot = as3::get_property_by_name(vm, data, "hotSpot");
  if (const auto* point = hot_spot.object_as<PointObject>()) {
    cursor.hotX = point->x;
    cursor.hotY = point->y;
  }
  const Value frames = as3::get_property_by_name(vm, data, "data");
  if (const auto* list = frames.object_as<as3::Array>()) {
    for (const Value& element : list->elements) {
      const auto* bitmap = element.object_as<BitmapData>();
      if (bitmap && bitmap->pixels) cursor.frames.push_back(bitmap->pixels);
    }
  }
  const double rate = as3::to_number(as3::get_property_by_name(vm, data, "frameRate"));
  cursor.frameRate = std::isfinite(rate) && rate > 0 ? rate : 0;
  runtime().cursors[name] = std::move(cursor);
}
// (name): forgets the cursor of that name, if any; the current name stays.
void mouse_unregister_cursor(Vm&, Args args) {
  runtime().cursors.erase(as3::string_or_empty_arg(args, 0));
}
// Hides the cursor.
void mouse_hide(Vm&, Args) {
  runtime().cursor_hidden = true;
}
// Shows the cursor again.
void mouse_show(Vm&, Args) {
  runtime().cursor_hidden = false;
}

}  // namespace

void register_ui(Vm& vm) {
  std::string package(as3::package::flash_ui);

  as3::NativeClass& mouse = vm.add_class(mouse_native_class, package, "Mouse", &as3::object_native_class, {});
  bind::static_prop(mouse, "cursor", mouse_get_cursor, mouse_set_cursor);
  bind::static_getter(mouse, "supportsCursor", [](Vm&) { return true; });
  bind::static_getter(mouse, "supportsNativeCursor", [](Vm&) { return true; });
  bind::static_method(mouse, "registerCursor", 2, mouse_register_cursor);
  bind::static_method(mouse, "unregisterCursor", 1, mouse_unregister_cursor);
  bind::static_method(mouse, "hide", 0, mouse_hide);
  bind::static_method(mouse, "show", 0, mouse_show);

  // The script keeps hotSpot, data and frameRate as dynamic properties of a plain object.
  vm.add_class(mouse_cursor_data_native_class, package, "MouseCursorData", &as3::object_native_class,
               bind::creates<as3::Object>());

  as3::NativeClass& multitouch =
      vm.add_class(multitouch_native_class, package, "Multitouch", &as3::object_native_class, {});
  bind::static_prop(
      multitouch, "inputMode", [](Vm&) { return "touchPoint"; }, [](Vm&, const Value&) {});
}

}  // namespace natives
