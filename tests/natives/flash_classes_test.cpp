// flash.events, flash.ui and flash.display through their registered members and hooks, on a booted
// runtime object (the cursors and the flash stage live there).
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/classes.h"
#include "display/touch.h"
#include "natives/classes.h"
#include "natives/flash_display.h"
#include "natives/flash_events.h"
#include "natives/geom.h"
#include "natives/native_stage.h"
#include "player/runtime_driver.h"
#include "runtime/starling.h"
#include "script/abc_file.h"
#include "script/array.h"
#include "script/function.h"
#include "script/ref.h"
#include "script/vm.h"
#include "tests/support/error_of.h"
#include "tests/support/script_fixture.h"

namespace {

using as3::Value;
using script_test::num;
using script_test::str;

// A quiet NaN for the delta and frame-rate cases; NaN never equals itself, so the tests only pass
// it in and compare the converted result, never the NaN.
const double kNaN = std::nan("");

// Each test boots its own runtime and shuts it down afterwards, so the registered cursors, stage
// listeners, cursor flags and touch queue start fresh in every test.
class FlashClasses : public ::testing::Test {
 protected:
  // The 320 by 200 size is what the stage test expects back from stageWidth, stageHeight and the
  // full-screen sizes.
  void SetUp() override {
    runtime::BootConfig config;
    config.width = 320;
    config.height = 200;
    runtime = player::boot_runtime(vm, config);
  }
  void TearDown() override {
    // The fixture's reference is dropped before shutdown_runtime runs.
    runtime.reset();
    player::shutdown_runtime();
  }

  // Goes through the VM's construct on the class object, as a script `new` would, so construct
  // hooks and the refusal of factory-less classes both apply.
  Value construct(const as3::NativeClass& cls, std::vector<Value> args = {}) {
    return vm.construct(as3::make_object_value(cls.class_object), args);
  }
  // Calls the member's getter directly with the given receiver, skipping property lookup, so
  // receiver checks are reached with any value; an unknown name throws logic_error instead of
  // dereferencing null.
  Value get(const as3::NativeClass& cls, const char* name, const Value& receiver) {
    const as3::NativeMember* m = cls.find_member(name);
    if (!m) throw std::logic_error(std::string("no member ") + name);
    return m->getter(vm, receiver, {});
  }
  void set(const as3::NativeClass& cls, const char* name, const Value& receiver, const Value& value) {
    // The value is passed as a one-element span, the setter's argument list.
    cls.find_member(name)->setter(vm, receiver, std::span<const Value>(&value, 1));
  }
  Value call(const as3::NativeClass& cls, const char* name, const Value& receiver,
             std::vector<Value> args = {}) {
    // The vector converts to the span of arguments the native method takes.
    return cls.find_member(name)->method(vm, receiver, args);
  }
  Value get_static(const as3::NativeClass& cls, const char* name) {
    // Static members get an undefined receiver.
    return cls.find_static_member(name)->getter(vm, Value(), {});
  }
  void set_static(const as3::NativeClass& cls, const char* name, const Value& value) {
    cls.find_static_member(name)->setter(vm, Value(), std::span<const Value>(&value, 1));
  }
  Value call_static(const as3::NativeClass& cls, const char* name, std::vector<Value> args = {}) {
    return cls.find_static_member(name)->method(vm, Value(), args);
  }
  // Uses the script's string conversion, so null reads as "null" and the number 5 as "5" in the
  // comparisons below.
  std::string text(const Value& v) { return as3::to_string(v); }

  // A listener that appends "type target-is-stage" to seen.
  Value recorder() {
    // Each call pushes the event's type plus " stage" when its target is the runtime's native
    // stage and " other" otherwise; a call whose first argument is absent or is no display::Event
    // pushes "no event".
    return as3::make_object_value(as3::make_native_function(
        [this](as3::Vm&, const Value&, std::span<const Value> args) {
          auto* e = args.empty() ? nullptr : args[0].object_as<display::Event>();
          seen.push_back(e ? e->type +
                                 (e->target.object_ptr() == runtime->native_stage.get() ? " stage" : " other")
                           : std::string("no event"));
          return Value();
        },
        1));
  }

  // Built from an empty AbcFile, so the definitions the tests look up are the registered native
  // classes.
  as3::Vm vm{as3::AbcFile{}};
  // Gives the tests the native stage, the cursor table, the cursor name and flags, and the touch
  // processor.
  as3::Ref<runtime::Starling> runtime;
  // The recorder's log, compared as a whole so both order and count are checked.
  std::vector<std::string> seen;
};

// Catches a class under the wrong package, name or base: type tests and the base chain depend on it.
TEST_F(FlashClasses, ClassesAreRegisteredUnderTheirNamesAndBases) {
  // Each class is checked three ways: package plus name spells the qualified name, the base
  // pointer is the expected class, and looking the name up in the VM returns this class's own
  // class object.
  struct Case {
    const as3::NativeClass* cls;
    const char* qualified;
    const as3::NativeClass* base;
  } cases[] = {
      {&natives::flash_event_native_class, "flash.events.Event", &as3::object_native_class},
      {&natives::flash_mouse_event_native_class, "flash.events.MouseEvent",
       &natives::flash_event_native_class},
      {&natives::flash_keyboard_event_native_class, "flash.events.KeyboardEvent",
       &natives::flash_event_native_class},
      {&natives::mouse_native_class, "flash.ui.Mouse", &as3::object_native_class},
      {&natives::mouse_cursor_data_native_class, "flash.ui.MouseCursorData", &as3::object_native_class},
      {&natives::multitouch_native_class, "flash.ui.Multitouch", &as3::object_native_class},
      {&natives::bitmap_data_native_class, "flash.display.BitmapData", &as3::object_native_class},
      {&natives::flash_dispatcher_native_class, "flash.events.EventDispatcher",
       &as3::event_dispatcher_native_class},
      {&natives::flash_display_object_native_class, "flash.display.DisplayObject",
       &natives::flash_dispatcher_native_class},
      {&natives::bitmap_native_class, "flash.display.Bitmap", &natives::flash_display_object_native_class},
      {&natives::movie_clip_native_class, "flash.display.MovieClip", &as3::event_dispatcher_native_class},
      {&natives::flash_stage_native_class, "flash.display.Stage", &as3::event_dispatcher_native_class},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.qualified);
    EXPECT_EQ(k.cls->package + "." + k.cls->name, k.qualified);
    EXPECT_EQ(k.cls->base, k.base);
    // Pointer identity, so a second class object registered under the same name would fail here.
    EXPECT_EQ(vm.get_definition(k.qualified).object_ptr(), k.cls->class_object.get());
  }
}

// Catches classes the script could instantiate although they have no factory.
TEST_F(FlashClasses, ClassesWithoutFactoryCannotBeInstantiated) {
  // Each of these must throw a TypeError with exactly this message when a script tries `new`.
  for (const char* name : {"flash.ui.Mouse", "flash.ui.Multitouch", "flash.events.EventDispatcher",
                           "flash.display.DisplayObject", "flash.display.MovieClip", "flash.display.Stage"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_of([&] { vm.construct(vm.get_definition(name), {}); }),
              std::string("TypeError: ") + name + " cannot be instantiated");
  }
}

// Catches defaults of the construct hooks: absent, undefined and null arguments, and ignored ones.
TEST_F(FlashClasses, EventConstructorsSetTypeBubblesAndPosition) {
  // Rows: no arguments give type "" and bubbles false; a null type also gives "" and not "null";
  // the number 5 becomes "5"; Event ignores a third argument, so a true there leaves bubbles
  // false; MouseEvent bubbles by default, and undefined in the second place keeps that true while
  // an explicit false clears it.
  struct Case {
    const as3::NativeClass* cls;
    std::vector<Value> args;
    const char* type;
    bool bubbles;
  } cases[] = {
      {&natives::flash_event_native_class, {}, "", false},
      {&natives::flash_event_native_class, {Value::null(), Value::boolean(true)}, "", true},
      {&natives::flash_event_native_class, {num(5)}, "5", false},
      {&natives::flash_event_native_class, {str("x"), Value(), Value::boolean(true)}, "x", false},
      {&natives::flash_mouse_event_native_class, {str("click")}, "click", true},
      {&natives::flash_mouse_event_native_class, {str("x"), Value()}, "x", true},
      {&natives::flash_mouse_event_native_class, {str("x"), Value::boolean(false)}, "x", false},
      // No construct hook: every argument is ignored.
      {&natives::flash_keyboard_event_native_class,
       {str("keyDown"), Value::boolean(true), Value::boolean(false), num(65), num(65)},
       "",
       false},
  };
  for (const Case& k : cases) {
    // The trace shows the class and the number of arguments, which tells apart rows of the same
    // class.
    SCOPED_TRACE(k.cls->name + " " + std::to_string(k.args.size()));
    const Value e = construct(*k.cls, k.args);
    EXPECT_EQ(text(get(natives::flash_event_native_class, "type", e)), k.type);
    EXPECT_EQ(get(natives::flash_event_native_class, "bubbles", e).as_boolean(), k.bubbles);
    // Target and current target stay undefined until a dispatch sets them.
    EXPECT_TRUE(get(natives::flash_event_native_class, "target", e).is_undefined());
    EXPECT_TRUE(get(natives::flash_event_native_class, "currentTarget", e).is_undefined());
  }
  // Even with keyCode 65 in its fourth place the script-made KeyboardEvent reads 0, as it has no
  // construct hook.
  const Value key =
      construct(natives::flash_keyboard_event_native_class, {str("keyDown"), Value(), Value(), num(65)});
  EXPECT_EQ(get(natives::flash_keyboard_event_native_class, "keyCode", key).as_number(), 0);
}

// Catches the type tests of events: a flash.events.Event object is a starling event, the two derived
// classes are themselves and, through their base, flash.events.Event.
TEST_F(FlashClasses, EventTypeTests) {
  const Value plain = construct(natives::flash_event_native_class, {str("x")});
  const Value mouse = construct(natives::flash_mouse_event_native_class, {str("x")});
  // The keyboard event comes from the host-side factory, since its script constructor ignores
  // every argument.
  const Value key = Value::object(natives::new_keyboard_event("keyDown", 65));
  struct Case {
    const Value* value;
    const char* type;
    bool is;
  } cases[] = {
      {&plain, "starling.events.Event", true},    {&plain, "flash.events.Event", false},
      {&plain, "flash.events.MouseEvent", false}, {&mouse, "flash.events.MouseEvent", true},
      {&mouse, "flash.events.Event", true},       {&mouse, "flash.events.KeyboardEvent", false},
      {&key, "flash.events.KeyboardEvent", true}, {&key, "flash.events.Event", true},
  };
  // A failing row prints the event's type and the type it was tested against.
  for (const Case& k : cases)
    EXPECT_EQ(vm.is_type(*k.value, vm.get_definition(k.type)), k.is)
        << text(get(natives::flash_event_native_class, "type", *k.value)) << " is " << k.type;
}

// Catches the mouse event's argument positions and the delta's conversion.
TEST_F(FlashClasses, MouseEventPositionAndDelta) {
  // Arguments 4 and 5 are stageX and stageY, and the eleventh is delta; the rows show delta cut
  // toward zero (2.9 to 2, -2.9 to -2), NaN giving 0, and 1e20 and -1e20 clamped to the 32-bit
  // range 2147483647 and -2147483648.
  struct Case {
    std::vector<Value> args;
    double x, y, delta;
  } cases[] = {
      {{str("x"), Value::boolean(false), Value::boolean(false), num(5)}, 5, 0, 0},
      {{str("x"), Value(), Value(), num(1.5), num(-2)}, 1.5, -2, 0},
      {{str("w"), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), num(2.9)},
       0,
       0,
       2},
      {{str("w"), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), num(-2.9)},
       0,
       0,
       -2},
      {{str("w"), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), num(kNaN)},
       0,
       0,
       0},
      {{str("w"), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), num(1e20)},
       0,
       0,
       2147483647},
      {{str("w"), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
        num(-1e20)},
       0,
       0,
       -2147483648.0},
  };
  // localX and localY are checked against the same numbers as stageX and stageY, so both pairs
  // must come from the same arguments.
  const as3::NativeClass& cls = natives::flash_mouse_event_native_class;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.x) + " " + std::to_string(k.delta));
    const Value e = construct(cls, k.args);
    EXPECT_EQ(get(cls, "stageX", e).as_number(), k.x);
    EXPECT_EQ(get(cls, "stageY", e).as_number(), k.y);
    EXPECT_EQ(get(cls, "localX", e).as_number(), k.x);
    EXPECT_EQ(get(cls, "localY", e).as_number(), k.y);
    EXPECT_EQ(get(cls, "delta", e).as_number(), k.delta);
  }
}

// Catches the stop flags set together or apart, and receiver checks along the event classes.
TEST_F(FlashClasses, StopMethodsAndReceiverChecks) {
  const as3::NativeClass& event = natives::flash_event_native_class;
  auto plain = display::make_event("x");
  // stopImmediatePropagation sets both flags, checked on one event; a second event checks that
  // stopPropagation and preventDefault leave the immediate flag clear.
  call(event, "stopImmediatePropagation", Value::object(plain));
  EXPECT_TRUE(plain->stopsPropagation);
  EXPECT_TRUE(plain->stopsImmediatePropagation);
  auto other = display::make_event("x");
  call(event, "stopPropagation", Value::object(other));
  call(event, "preventDefault", Value::object(other));
  EXPECT_TRUE(other->stopsPropagation);
  EXPECT_FALSE(other->stopsImmediatePropagation);

  // The Event members accept every event, a touch event included.
  auto touch = as3::make_ref<display::TouchEvent>("touch", as3::make_array({}), false);
  EXPECT_EQ(text(get(event, "type", Value::object(touch))), "touch");

  // The MouseEvent getters refuse a plain event, and the message names the receiver's class.
  EXPECT_EQ(error_of([&] { get(natives::flash_mouse_event_native_class, "stageX", Value::object(plain)); }),
            "TypeError: receiver is starling.events.Event");
  // A number receiver is named by its value.
  EXPECT_EQ(error_of([&] { get(natives::flash_keyboard_event_native_class, "keyCode", num(1)); }),
            "TypeError: receiver is 1");

  auto key = natives::new_keyboard_event("keyDown", 65);
  // The inherited preventDefault, called through the KeyboardEvent class, marks the default as
  // prevented without stopping propagation.
  call(natives::flash_keyboard_event_native_class, "preventDefault", Value::object(key));
  EXPECT_TRUE(key->defaultPrevented);
  EXPECT_FALSE(key->stopsPropagation);
}

// Catches the host's events: what the listener on the flash stage reads from them.
TEST_F(FlashClasses, HostKeyAndWheelEventsReachStageListeners) {
  natives::NativeStage& stage = *runtime->native_stage;
  // Both listeners go straight on the native stage, so "stage" in the log means the dispatch made
  // the stage the target.
  stage.add_listener("keyDown", recorder());
  stage.add_listener("mouseWheel", recorder());

  auto key = natives::new_keyboard_event("keyDown", 65);
  // Host key events do not bubble; the wheel event below does.
  EXPECT_FALSE(key->bubbles);
  display::dispatch_event(stage, *key);
  const as3::NativeClass& keyboard = natives::flash_keyboard_event_native_class;
  const Value k = Value::object(key);
  // The host factory sets keyCode and charCode from the same code, 65 here, and leaves every
  // modifier false.
  EXPECT_EQ(get(keyboard, "keyCode", k).as_number(), 65);
  EXPECT_EQ(get(keyboard, "charCode", k).as_number(), 65);
  for (const char* modifier : {"ctrlKey", "shiftKey", "altKey"})
    EXPECT_FALSE(get(keyboard, modifier, k).as_boolean()) << modifier;

  // Arguments are type, x, y and delta: 12, 34 and -3 come back as stageX, stageY and delta.
  auto wheel = natives::new_mouse_event("mouseWheel", 12, 34, -3);
  EXPECT_TRUE(wheel->bubbles);
  display::dispatch_event(stage, *wheel);
  EXPECT_EQ(get(natives::flash_mouse_event_native_class, "delta", Value::object(wheel)).as_number(), -3);
  EXPECT_EQ(get(natives::flash_mouse_event_native_class, "stageY", Value::object(wheel)).as_number(), 34);
  // One entry per dispatch, in dispatch order, each with the stage as target.
  EXPECT_EQ(seen, (std::vector<std::string>{"keyDown stage", "mouseWheel stage"}));
  // The dispatch set the targets, which the Event getters read.
  EXPECT_EQ(get(natives::flash_event_native_class, "currentTarget", k).object_ptr(), &stage);
}

// Catches the cursor name's conversions, the hidden flag and the constant answers.
TEST_F(FlashClasses, MouseCursorNameVisibilityAndInputMode) {
  const as3::NativeClass& mouse = natives::mouse_native_class;
  // The cursor name starts as "auto" on a fresh runtime.
  EXPECT_EQ(text(get_static(mouse, "cursor")), "auto");
  set_static(mouse, "cursor", Value::null());
  // Null becomes the empty name, not "null".
  EXPECT_EQ(runtime->cursor, "");
  // A number is stored as its string, read back here as "5".
  set_static(mouse, "cursor", num(5));
  EXPECT_EQ(text(get_static(mouse, "cursor")), "5");
  EXPECT_TRUE(get_static(mouse, "supportsCursor").as_boolean());
  EXPECT_TRUE(get_static(mouse, "supportsNativeCursor").as_boolean());

  // Hiding twice and then showing once leaves the cursor visible: the flag is set, not counted.
  call_static(mouse, "hide");
  call_static(mouse, "hide");
  EXPECT_TRUE(runtime->cursor_hidden);
  call_static(mouse, "show");
  EXPECT_FALSE(runtime->cursor_hidden);

  // The setter takes "gesture" but the getter still answers "touchPoint".
  set_static(natives::multitouch_native_class, "inputMode", str("gesture"));
  EXPECT_EQ(text(get_static(natives::multitouch_native_class, "inputMode")), "touchPoint");

  const Value data = construct(natives::mouse_cursor_data_native_class);
  // The cursor data object is a plain Object, so hotSpot, data and frameRate below are ordinary
  // dynamic properties.
  EXPECT_EQ(data.object_ptr()->native_class(), &as3::object_native_class);
}

// Catches the reading of the cursor data: hot spot, frames (only BitmapData with an image), rate.
TEST_F(FlashClasses, RegisterCursorReadsHotSpotFramesAndRate) {
  // One shared pixmap, so each kept frame must be that very pointer.
  auto image = as3::make_ref<const files::Pixmap>();
  auto with_image = [&] { return Value::object(as3::make_ref<natives::BitmapData>(1, 1, image)); };
  // A script-made BitmapData has no pixels, so it must be skipped as a frame.
  const Value without_image = construct(natives::bitmap_data_native_class, {num(4), num(4)});
  struct Case {
    const char* name;
    Value hot_spot;
    std::vector<Value> frames;
    bool vector;
    Value rate;
    std::size_t frame_count;
    double hot_x, hot_y, frame_rate;
  } cases[] = {
      {"two",
       Value::object(as3::make_ref<natives::PointObject>(3, 4)),
       {with_image(), with_image()},
       true,
       num(12),
       2,
       3,
       4,
       12},
      {"unset", Value(), {with_image()}, false, Value(), 1, 0, 0, 0},
      {"mixed", str("3,4"), {Value::null(), num(7), without_image, with_image()}, true, num(-5), 1, 0, 0, 0},
      {"infinite", Value(), {}, false, num(HUGE_VAL), 0, 0, 0, 0},
      {"nan", Value(), {}, false, num(kNaN), 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto list = as3::make_array(k.frames);
    // Toggles between a Vector and a plain Array, both of which registerCursor reads.
    list->is_vector = k.vector;
    const Value data = construct(natives::mouse_cursor_data_native_class);
    // An undefined case value leaves the property unset instead of setting it to undefined.
    if (!k.hot_spot.is_undefined()) as3::set_property_by_name(vm, data, "hotSpot", k.hot_spot);
    as3::set_property_by_name(vm, data, "data", Value::object(list));
    if (!k.rate.is_undefined()) as3::set_property_by_name(vm, data, "frameRate", k.rate);
    call_static(natives::mouse_native_class, "registerCursor", {str(k.name), data});
    // ASSERT stops the case before at() could throw on a missing name.
    ASSERT_EQ(runtime->cursors.count(k.name), 1u);
    const runtime::NativeCursor& cursor = runtime->cursors.at(k.name);
    EXPECT_EQ(cursor.frames.size(), k.frame_count);
    for (const auto& frame : cursor.frames)
      EXPECT_EQ(frame, image);
    EXPECT_EQ(cursor.hotX, k.hot_x);
    EXPECT_EQ(cursor.hotY, k.hot_y);
    EXPECT_EQ(cursor.frameRate, k.frame_rate);
  }

  // A second registration replaces the first; unregistering keeps the current name.
  const Value empty = construct(natives::mouse_cursor_data_native_class);
  call_static(natives::mouse_native_class, "registerCursor", {str("two"), empty});
  EXPECT_TRUE(runtime->cursors.at("two").frames.empty());
  runtime->cursor = "two";
  // Unregistering removes the entry but leaves the current cursor name as it was; an unknown name
  // is no error.
  call_static(natives::mouse_native_class, "unregisterCursor", {str("two")});
  call_static(natives::mouse_native_class, "unregisterCursor", {str("never")});
  EXPECT_EQ(runtime->cursors.count("two"), 0u);
  // Five names were registered above; with "two" removed, four remain.
  EXPECT_EQ(runtime->cursors.size(), 4u);
  EXPECT_EQ(runtime->cursor, "two");

  // Without cursor data nothing is registered.
  EXPECT_EQ(error_of([&] {
              // With no data argument the call throws an error whose message starts with
              // "TypeError: " (rfind at position 0 tests the prefix).
              call_static(natives::mouse_native_class, "registerCursor", {str("none")});
            }).rfind("TypeError: ", 0),
            0u);
  EXPECT_EQ(runtime->cursors.count("none"), 0u);
}

// Catches the size defaults of BitmapData and the Bitmap's stored value.
TEST_F(FlashClasses, BitmapDataSizeAndBitmapValue) {
  struct Case {
    std::vector<Value> args;
    double width, height;
  } cases[] = {{{num(16), num(8)}, 16, 8}, {{}, 0, 0}, {{Value(), num(8)}, 0, 8}};
  for (const Case& k : cases) {
    const Value b = construct(natives::bitmap_data_native_class, k.args);
    EXPECT_EQ(get(natives::bitmap_data_native_class, "width", b).as_number(), k.width);
    EXPECT_EQ(get(natives::bitmap_data_native_class, "height", b).as_number(), k.height);
    // Size alone makes no pixel storage.
    EXPECT_EQ(b.object_as<natives::BitmapData>()->pixels, nullptr);
  }

  const as3::NativeClass& bitmap = natives::bitmap_native_class;
  EXPECT_TRUE(get(bitmap, "bitmapData", construct(bitmap)).is_null());  // no script class, no image
  EXPECT_TRUE(get(bitmap, "bitmapData", construct(bitmap, {Value::null()})).is_null());
  // The Bitmap keeps whatever it was given, a number included, without a type check.
  EXPECT_EQ(get(bitmap, "bitmapData", construct(bitmap, {num(5)})).as_number(), 5);
  const Value b = construct(bitmap);
  set(bitmap, "bitmapData", b, str("s"));
  EXPECT_EQ(text(get(bitmap, "bitmapData", b)), "s");
  // A Bitmap is no dispatcher: the inherited members refuse it.
  EXPECT_EQ(error_of([&] { call(as3::event_dispatcher_native_class, "hasEventListener", b, {str("x")}); }),
            "TypeError: receiver is flash.display.Bitmap");
}

// Catches the stage's getters and display state conversions.
TEST_F(FlashClasses, StageReportsSizePointerAndDisplayState) {
  const as3::NativeClass& cls = natives::flash_stage_native_class;
  natives::NativeStage& stage = *runtime->native_stage;
  const Value s = Value::object(runtime->native_stage);
  // The stage's pointer fields are set directly; the mouseX and mouseY getters read them back.
  stage.mouseX = 7;
  stage.mouseY = 9;
  struct Case {
    const char* name;
    double value;
  } cases[] = {{"stageWidth", 320},
               {"stageHeight", 200},
               {"fullScreenWidth", 320},
               {"fullScreenHeight", 200},
               {"contentsScaleFactor", 1},
               {"mouseX", 7},
               {"mouseY", 9},
               {"frameRate", 60}};
  // Stage and full-screen sizes come from the boot config, the scale factor is 1 and the frame
  // rate 60.
  for (const Case& k : cases)
    EXPECT_EQ(get(cls, k.name, s).as_number(), k.value) << k.name;

  // The display state starts as "normal".
  EXPECT_EQ(text(get(cls, "displayState", s)), "normal");
  struct State {
    Value value;
    const char* text;
    bool full;
  } states[] = {{str("fullScreenInteractive"), "fullScreenInteractive", true},
                {str("fullScreen"), "fullScreen", true},
                {Value(), "undefined", false},
                {Value::null(), "null", false}};
  for (const State& k : states) {
    set(cls, "displayState", s, k.value);
    EXPECT_EQ(text(get(cls, "displayState", s)), k.text);
    EXPECT_EQ(stage.wants_full_screen(), k.full) << k.text;
  }
}

// Catches dispatch of non-events, and the hover touch that a "mouseOver" queues without listeners.
TEST_F(FlashClasses, StageDispatchEvent) {
  const as3::NativeClass& cls = natives::flash_stage_native_class;
  natives::NativeStage& stage = *runtime->native_stage;
  const Value s = Value::object(runtime->native_stage);
  stage.add_listener("resize", recorder());
  const Value resize = construct(natives::flash_event_native_class, {str("resize")});
  // A real event returns true and reaches the resize listener; a number or no argument returns
  // false and calls no listener, so the log holds only one entry.
  EXPECT_TRUE(call(cls, "dispatchEvent", s, {resize}).as_boolean());
  EXPECT_FALSE(call(cls, "dispatchEvent", s, {num(5)}).as_boolean());
  EXPECT_FALSE(call(cls, "dispatchEvent", s).as_boolean());
  EXPECT_EQ(seen, (std::vector<std::string>{"resize stage"}));

  // The hover touch takes its position from these stage pointer fields.
  stage.mouseX = 11;
  stage.mouseY = 13;
  // The queue's size is taken first, so the check is for exactly one new entry.
  const std::size_t queued = runtime->touch_processor->queue.size();
  EXPECT_TRUE(
      call(cls, "dispatchEvent", s, {construct(natives::flash_event_native_class, {str("mouseOver")})})
          .as_boolean());
  ASSERT_EQ(runtime->touch_processor->queue.size(), queued + 1);
  const auto& touch = runtime->touch_processor->queue.front();
  // A "mouseOver" with no listener still returns true and queues a hover touch at 11, 13.
  EXPECT_EQ(touch.phase, "hover");
  EXPECT_EQ(touch.globalX, 11);
  EXPECT_EQ(touch.globalY, 13);
}

}  // namespace
