// The script members where compiled code cannot reach the fault: receiver checks, classes that
// cannot be instantiated, argument defaults, and the registration that boot performs.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/classes.h"
#include "display/touch.h"
#include "player/runtime_driver.h"
#include "runtime/starling.h"
#include "script/ref.h"
#include "script/vm.h"
#include "tests/events/events_fixture.h"

namespace {

using events_test::Value;
using script_test::str;

as3::NativeClass empty_global_class;  // a core.Global without hooks

class Members : public events_test::EventsTest {
 protected:
  void SetUp() override { runtime = player::boot_runtime(machine.vm(), runtime::BootConfig{}); }
  void TearDown() override {
    runtime.reset();
    player::shutdown_runtime();
  }

  Value get(const as3::NativeClass& cls, const char* name, const Value& receiver) {
    return cls.find_member(name)->getter(machine.vm(), receiver, {});
  }
  Value call(const as3::NativeClass& cls, const char* name, const Value& receiver,
             std::vector<Value> args = {}) {
    return cls.find_member(name)->method(machine.vm(), receiver, args);
  }
  Value get_static(const as3::NativeClass& cls, const char* name) {
    return cls.find_static_member(name)->getter(machine.vm(), Value(), {});
  }

  as3::Ref<runtime::Starling> runtime;
};

// Catches the registration order or a class registered under the wrong package, name or base.
TEST_F(Members, BootRegistersEveryStarlingClassUnderItsName) {
  struct Case {
    const as3::NativeClass* cls;
    const char* qualified;
    const as3::NativeClass* base;
  } cases[] = {
      {&display::event_native_class, "starling.events.Event", &as3::object_native_class},
      {&display::enter_frame_event_native_class, "starling.events.EnterFrameEvent",
       &display::event_native_class},
      {&display::touch_native_class, "starling.events.Touch", &as3::object_native_class},
      {&display::touch_event_native_class, "starling.events.TouchEvent", &display::event_native_class},
      {&display::touch_processor_native_class, "starling.events.TouchProcessor", &as3::object_native_class},
      {&display::starling_native_class, "starling.core.Starling", &as3::event_dispatcher_native_class},
      {&display::gapless_looped_sound_native_class, "starling.extensions.GaplessLoopedSound",
       &as3::event_dispatcher_native_class},
      {&display::sprite_native_class, "starling.display.Sprite", &display::container_native_class},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.qualified);
    EXPECT_EQ(k.cls->package + "." + k.cls->name, k.qualified);
    EXPECT_EQ(k.cls->base, k.base);
    EXPECT_EQ(machine->get_definition(k.qualified).object_ptr(), k.cls->class_object.get());
  }
  EXPECT_NE(as3::event_dispatcher_native_class.find_member("addEventListener"), nullptr);
}

// Catches classes the script could construct although only the runtime makes their objects.
TEST_F(Members, NativeOnlyClassesCannotBeInstantiated) {
  for (const char* name : {"starling.events.Touch", "starling.events.TouchEvent",
                           "starling.events.TouchProcessor", "starling.events.EnterFrameEvent",
                           "starling.core.Starling", "starling.extensions.GaplessLoopedSound"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_of([&] { machine->construct(machine->get_definition(name), {}); }),
              std::string("TypeError: ") + name + " cannot be instantiated");
  }
  Value event =
      machine->construct(machine->get_definition("starling.events.Event"), std::vector<Value>{str("x")});
  EXPECT_EQ(event.object_as<display::Event>()->type, "x");
}

// Catches a member that trusts its receiver: each must name the receiver's class, or its text.
TEST_F(Members, MembersCheckTheirReceiver) {
  auto event = display::make_event("e");
  auto quad = display::make_quad(1, 1, 0);
  EXPECT_EQ(error_of([&] { get(display::touch_native_class, "phase", Value::object(event)); }),
            "TypeError: receiver is starling.events.Event");
  EXPECT_EQ(error_of([&] { get(display::touch_native_class, "id", Value::number(3)); }),
            "TypeError: receiver is 3");
  EXPECT_EQ(error_of([&] { get(display::starling_native_class, "stage", Value::object(quad)); }),
            "TypeError: receiver is starling.display.Quad");
  EXPECT_EQ(
      error_of([&] { call(as3::event_dispatcher_native_class, "addEventListener", Value::object(event)); }),
      "TypeError: receiver is starling.events.Event");
  // An EnterFrameEvent is an Event for the Event members.
  auto frame = as3::make_ref<display::EnterFrameEvent>("enterFrame", 0.5);
  EXPECT_EQ(as3::to_string(get(display::event_native_class, "type", Value::object(frame))), "enterFrame");
}

// Catches enqueue defaults that differ from touch 0, the empty phase and (0, 0), and an empty
// phase that runs hooks or hit tests.
TEST_F(Members, EnqueueWithoutArgumentsQueuesAPlainTouchZero) {
  Value processor = Value::object(runtime->touch_processor);
  call(display::touch_processor_native_class, "enqueue", processor);
  call(display::touch_processor_native_class, "enqueue", processor,
       {Value::number(1e12), Value::null(), Value::number(5)});
  ASSERT_EQ(runtime->touch_processor->queue.size(), 2u);
  const display::QueuedTouch& first = runtime->touch_processor->queue.back();
  EXPECT_EQ(first.touchID, 0);
  EXPECT_EQ(first.phase, "");
  EXPECT_EQ(first.globalX, 0);
  const display::QueuedTouch& second = runtime->touch_processor->queue.front();
  EXPECT_EQ(second.touchID, 2147483647);  // saturated, not wrapped
  EXPECT_EQ(second.phase, "");
  EXPECT_EQ(second.globalX, 5);
  // Neither phase calls a hook, but every pass looks core.Global up.
  machine->add_class(empty_global_class, "core", "Global", &as3::object_native_class, {});
  runtime->touch_processor->advance_time(0.1);
  ASSERT_EQ(runtime->touch_processor->currentTouches.size(), 2u);
  EXPECT_EQ(runtime->touch_processor->currentTouches[0]->target, nullptr);
}

// Catches a second owner of the runtime object: Starling.current follows the host's one global.
TEST_F(Members, StarlingCurrentIsTheHostsRuntimeObject) {
  EXPECT_EQ(get_static(display::starling_native_class, "current").object_ptr(), runtime.get());
  EXPECT_EQ(get_static(display::starling_native_class, "sCurrent").object_ptr(), runtime.get());
  as3::WeakRef<runtime::Starling> watch = runtime;
  runtime.reset();
  player::shutdown_runtime();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(get_static(display::starling_native_class, "current").is_null());
}

// Catches a type of null or undefined taken as the text "null" or "undefined", and data passed as
// null turned into undefined (absent means not passed or undefined).
TEST_F(Members, AbsentArgumentsAreOnlyMissingOrUndefinedOnes) {
  auto sprite = as3::make_ref<display::Sprite>();
  Value self = Value::object(sprite);
  std::vector<Value> seen;
  call(as3::event_dispatcher_native_class, "addEventListener", self,
       {Value::null(), function(2, [&](as3::Args args) { seen.assign(args.begin(), args.end()); })});
  EXPECT_TRUE(sprite->has_listener(""));
  call(as3::event_dispatcher_native_class, "dispatchEventWith", self, {str(""), Value(), Value::null()});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].is_null());
  call(as3::event_dispatcher_native_class, "dispatchEventWith", self, {str("")});
  EXPECT_TRUE(seen[1].is_undefined());
  call(as3::event_dispatcher_native_class, "removeEventListeners", self, {Value::null()});
  EXPECT_TRUE(sprite->listeners.empty());
}

}  // namespace
