
#include <memory>
#include <string>

#include "animation/classes.h"
#include "animation/juggler.h"
#include "display/classes.h"
#include "display/container.h"
#include "display/touch.h"
#include "natives/geom.h"
#include "natives/native_stage.h"
#include "runtime/starling.h"
#include "script/bind.h"
#include "script/cycle_collector.h"
#include "script/packages.h"
#include "script/ref.h"
#include "script/vm.h"

namespace display {

using as3::Args;
using as3::Value;
using runtime::Starling;

namespace {

// Starling.current, Starling.sCurrent: the host's one runtime object, or null outside a run.
Value starling_current(as3::Vm&) {
  Starling* current = runtime::current_starling();
  return as3::object_or_null(current);
}
// juggler (static and instance): the run's default juggler, or null.
Value starling_juggler(as3::Vm&) {
  animation::Juggler* juggler = animation::default_juggler();
  return as3::object_or_null(juggler);
}
// viewPort: a new Rectangle {0, 0, stage width, stage height} on every read.
Value starling_view_port(Starling& starling) {
  gfx::Rect area{0, 0, 0, 0};
  if (starling.stage) area = gfx::Rect{0, 0, starling.stage->stage_width, starling.stage->stage_height};
  return Value::object(as3::make_ref<natives::RectangleObject>(area));
}
// showFatalError(message): "[Starling] fatal: " and the message's text (none for a missing,
// undefined or null one) to the trace sink, when the host set one.
void starling_show_fatal_error(as3::Vm& vm, Starling&, Args args) {
  if (!vm.trace_sink) return;
  std::string text = "[Starling] fatal: ";
  if (!as3::arg(args, 0).is_nullish()) text += as3::to_string(args[0]);
  vm.trace_sink(text);
}

// Fixed answers of the properties that configure what the player does not have.
Value always_false(Starling&) {
  return Value::boolean(false);
}
void ignore_value(Starling&, const Value&) {}

}  // namespace

void register_starling(as3::Vm& vm) {
  register_dispatcher(vm);
  register_display_object(vm);
  register_containers(vm);
  register_events_classes(vm);
  animation::register_animation(vm);
  register_core(vm);
}

void register_core(as3::Vm& vm) {
  using namespace as3::bind;
  as3::NativeClass& c = vm.add_class(starling_native_class, std::string(as3::package::starling_core),
                                     "Starling", &as3::event_dispatcher_native_class, {});
  static_getter(c, "current", starling_current);
  static_getter(c, "sCurrent", starling_current);
  static_getter(c, "juggler", starling_juggler);
  static_getter(c, "contentScaleFactor", [](as3::Vm&) { return 1.0; });
  static_getter(c, "sHandleLostContext", [](as3::Vm&) { return false; });
  static_getter(c, "multitouchEnabled", [](as3::Vm&) { return false; });

  getter<Starling>(c, "juggler", [](as3::Vm& m, Starling&) { return starling_juggler(m); });
  getter<Starling>(c, "stage", [](Starling& s) { return as3::object_or_null(s.stage); });
  getter<Starling>(c, "nativeStage", [](Starling& s) { return as3::object_or_null(s.native_stage); });
  getter<Starling>(c, "touchProcessor", [](Starling& s) { return as3::object_or_null(s.touch_processor); });
  getter<Starling>(c, "contentScaleFactor", [](Starling&) { return 1.0; });
  getter<Starling>(c, "context", [](Starling&) { return Value::null(); });
  getter<Starling>(c, "viewPort", starling_view_port);
  prop<Starling>(c, "showStats", always_false, ignore_value);
  prop<Starling>(c, "simulateMultitouch", always_false, ignore_value);
  prop<Starling>(c, "enableErrorChecking", always_false, ignore_value);
  prop<Starling>(
      c, "antiAliasing", [](Starling&) { return 0.0; }, ignore_value);
  method<Starling>(c, "showFatalError", 1, starling_show_fatal_error);
  method<Starling>(c, "hasProgram", 1, [](as3::Vm&, Starling&, Args) { return true; });

  vm.add_class(gapless_looped_sound_native_class, "starling.extensions", "GaplessLoopedSound",
               &as3::event_dispatcher_native_class, {});
}

}  // namespace display

// The runtime object's members that reach the display list, the flash stage and its script class.
namespace runtime {

Starling::Starling(double width, double height)
    : stage(display::make_stage(width, height)),
      touch_processor(display::make_touch_processor(stage.get())),
      native_stage(as3::make_ref<natives::NativeStage>(width, height)) {}

void Starling::visit_references(as3::ReferenceVisitor& visitor) const {
  as3::EventDispatcher::visit_references(visitor);
  visitor.visit(stage);
  visitor.visit(touch_processor);
  visitor.visit(native_stage);
  for (const auto& [id, timer] : timers) {
    visitor.visit(timer.closure);
    visitor.visit(timer.args);
  }
}

void Starling::release_references() {
  as3::EventDispatcher::release_references();
  // The stage and the processors stay for the runtime's own teardown; the timers go.
  for (auto& [id, timer] : timers) {
    as3::ReleaseScope::release(timer.closure);
    as3::ReleaseScope::release(timer.args);
  }
}

const as3::NativeClass* Starling::native_class() const {
  return &display::starling_native_class;
}

void Starling::mouse_to_touch(MouseAction action, double x, double y) {
  std::string_view phase = display::phase::hover;
  switch (action) {
    case MouseAction::down:
      button_down = true;
      phase = display::phase::began;
      break;
    case MouseAction::up:
      button_down = false;
      phase = display::phase::ended;
      break;
    case MouseAction::move:
      if (button_down) phase = display::phase::moved;
      break;
    case MouseAction::hover:
      break;
  }
  touch_processor->enqueue(0, std::string(phase), x, y);
  if (action == MouseAction::up) touch_processor->enqueue(0, std::string(display::phase::hover), x, y);
}

void Starling::set_stage_size(double width, double height) {
  stage->stage_width = width;
  stage->stage_height = height;
  native_stage->width = width;
  native_stage->height = height;
}

}  // namespace runtime
