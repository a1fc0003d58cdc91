// Main (the game's document-level class, base starling.events.EventDispatcher) and the global
// function log.
#include "game/class_objects.h"
#include "game/classes.h"

#include "natives/native_stage.h"
#include "runtime/starling.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/dynamic_properties.h"
#include "script/event_dispatcher.h"
#include "script/ref.h"
#include "script/vm.h"

namespace game {

namespace bind = as3::bind;
using as3::Args;
using as3::Value;
using as3::Vm;

as3::NativeClass main_native_class;

MainObject::~MainObject() = default;

const as3::NativeClass* MainObject::native_class() const {
  return &main_native_class;
}

namespace {

// mScaleFactor: always 1.
double main_scale_factor(Vm&) {
  return 1.0;
}
// sScreenDPI: always 96.
double main_screen_dpi(Vm&) {
  return 96.0;
}
// logUDP(message): nothing is sent anywhere.
void main_log_udp(Vm&, Args) {}
// stage: the runtime object's flash stage, null without one.
Value main_stage(MainObject&) {
  runtime::Starling* runtime = runtime::current_starling();
  if (!runtime || !runtime->native_stage) return Value::null();
  return as3::make_object_value(runtime->native_stage);
}
// log(message): to the trace sink when there is one; no argument, undefined or null send "".
void global_log(Vm& vm, Args args) {
  if (!vm.trace_sink) return;
  vm.trace_sink(as3::string_or_empty_arg(args, 0));
}

}  // namespace

void register_main(Vm& vm) {
  as3::NativeClass& cls =
      vm.add_class(main_native_class, "", "Main", &as3::event_dispatcher_native_class, nullptr);
  bind::static_getter(cls, "mScaleFactor", main_scale_factor);
  bind::static_getter(cls, "sScreenDPI", main_screen_dpi);
  bind::static_method(cls, "logUDP", 1, main_log_udp);
  bind::getter<MainObject>(cls, "stage", main_stage);
  vm.add_function("", "log", 1, bind::native(global_log));
}

namespace {
// The Main singleton, made by the first main_object_value and kept for the process.
as3::Ref<MainObject>& main_object() {
  static as3::Ref<MainObject> object;
  return object;
}
}  // namespace

Value main_object_value() {
  as3::Ref<MainObject>& object = main_object();
  if (!object) object = as3::make_ref<MainObject>();
  return as3::make_object_value(object);
}

void clear_main_object() {
  as3::ReleaseScope scope;
  if (const as3::Ref<MainObject>& object = main_object()) object->dynamic_properties.reset();
}

}  // namespace game
