// flash.system.Capabilities (a desktop player's fixed answers and the window's size), System
// (collection calls that do nothing, and exit), flash.desktop.NativeApplication (exit) and the
// Steam extension class com.quillanstudio.ANESteam, inert.
#include "natives/flash_system.h"

#include <memory>
#include <string>
#include <utility>

#include "natives/classes.h"
#include "natives/native_stage.h"
#include "runtime/starling.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/ref.h"
#include "script/vm.h"

namespace natives {

namespace bind = as3::bind;
using as3::Args;
using as3::Value;
using as3::Vm;

// Each is filled in by its `vm.add_class` call in `register_system`.
as3::NativeClass capabilities_native_class;
as3::NativeClass system_native_class;
as3::NativeClass native_application_native_class;
as3::NativeClass ane_steam_native_class;

NativeApplication::~NativeApplication() = default;
const as3::NativeClass* NativeApplication::native_class() const {
  return &native_application_native_class;
}

AneSteam::~AneSteam() = default;
const as3::NativeClass* AneSteam::native_class() const {
  return &ane_steam_native_class;
}

namespace {

// A read-only static property answering a copy of the value.
void define_capability(as3::NativeClass& cls, const char* name, Value value) {
  // The lambda owns the moved value, and every read returns a copy of it, so a script cannot
  // change the stored answer.
  bind::static_getter(cls, name, [value = std::move(value)](Vm&) { return value; });
}

// The flash stage's width or height now, or 0 without a runtime object.
double stage_width(Vm&) {
  const runtime::Starling* starling = runtime::current_starling();
  // Both the runtime object and its native stage may be absent; either one missing gives 0.
  // Example: with a 1280 by 720 stage, `screenResolutionX` reads 1280.
  return starling && starling->native_stage ? starling->native_stage->width : 0;
}
double stage_height(Vm&) {
  const runtime::Starling* starling = runtime::current_starling();
  return starling && starling->native_stage ? starling->native_stage->height : 0;
}

// Asks the host to leave its frame loop at the next frame; the exit code is not used.
void request_exit() {
  // With no runtime object this does nothing.
  if (runtime::Starling* starling = runtime::current_starling()) starling->exit_requested = true;
}

// The one application object, made on first use.
Value native_application(Vm&) {
  // A function-local static is built on the first read only, so every later read returns the same
  // object.
  static const as3::Ref<NativeApplication> application = as3::make_ref<NativeApplication>();
  return as3::make_object_value(application);
}

}  // namespace

void register_system(Vm& vm) {
  // Registering the system classes also registers `flash.net.SharedObject`.
  register_shared_object(vm);
  const std::string system_package(as3::package::flash_system);

  as3::NativeClass& capabilities =
      vm.add_class(capabilities_native_class, system_package, "Capabilities", &as3::object_native_class, {});
  define_capability(capabilities, "os", as3::make_string_value("Windows 10"));
  define_capability(capabilities, "screenDPI", Value::number(96));
  define_capability(capabilities, "manufacturer", as3::make_string_value("Adobe Windows"));
  define_capability(capabilities, "playerType", as3::make_string_value("Desktop"));
  define_capability(capabilities, "version", as3::make_string_value("WIN 32,0,0,0"));
  define_capability(capabilities, "language", as3::make_string_value("en"));
  define_capability(capabilities, "isDebugger", Value::boolean(false));
  // These are read on each access, so they follow the stage size as it changes rather than
  // reporting a display size.
  bind::static_getter(capabilities, "screenResolutionX", stage_width);
  bind::static_getter(capabilities, "screenResolutionY", stage_height);

  as3::NativeClass& system =
      vm.add_class(system_native_class, system_package, "System", &as3::object_native_class, {});
  // Both calls accept their arguments and do nothing, and `totalMemory` always reads 0.
  bind::static_method(system, "pauseForGCIfCollectionImminent", 1, [](Vm&, Args) {});
  bind::static_method(system, "gc", 0, [](Vm&, Args) {});
  // The exit-code argument is dropped; only the request flag on the runtime is set.
  bind::static_method(system, "exit", 1, [](Vm&, Args) { request_exit(); });
  bind::static_getter(system, "totalMemory", [](Vm&) { return 0.0; });

  as3::NativeClass& application =
      vm.add_class(native_application_native_class, std::string(as3::package::flash_desktop),
                   "NativeApplication", &as3::event_dispatcher_native_class, {});
  bind::static_getter(application, "nativeApplication", native_application);
  bind::method<NativeApplication>(application, "exit", 1,
                                  [](Vm&, NativeApplication&, Args) { request_exit(); });

  // Unlike the other classes here, this one has a factory, so `new ANESteam()` in script builds an
  // `AneSteam`.
  as3::NativeClass& steam = vm.add_class(ane_steam_native_class, "com.quillanstudio", "ANESteam",
                                         &as3::event_dispatcher_native_class, bind::creates<AneSteam>());
  // `init`, `isReady` and `setAchievement` all answer false and change no state.
  bind::method<AneSteam>(steam, "init", 0, [](Vm&, AneSteam&, Args) { return false; });
  bind::getter<AneSteam>(steam, "isReady", [](AneSteam&) { return false; });
  bind::method<AneSteam>(steam, "setAchievement", 1, [](Vm&, AneSteam&, Args) { return false; });
}

}  // namespace natives
