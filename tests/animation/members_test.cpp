/*
 * Exercises the script-facing members of the four starling.animation classes. The fixture's call,
 * get, set, call_static and construct helpers look each member up on its NativeClass and invoke it
 * with a receiver and arguments, as script would. The tests cover class registration, receiver
 * checks, argument conversions (int32 wrapping, booleans, null and undefined), how Juggler.tween
 * reads its properties object, the pool statics, and the order in which juggled tweens clear their
 * references. The native state behind a returned Value is inspected through object_as.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/delayed_call.h"
#include "animation/tween.h"
#include "animation/tween_function.h"
#include "tests/animation/animation_fixture.h"

namespace animation_test {
namespace {

using animation::delayed_call_native_class;
using animation::juggler_native_class;
using animation::tween_function_native_class;
using animation::tween_native_class;

class MembersTest : public AnimationTest {
 protected:
  // A fresh Juggler made through its registered class object, as a script `new Juggler()` would.
  Value juggler() { return construct(juggler_native_class); }
  Log log;
};

TEST_F(MembersTest, ClassesAndReceivers) {
  struct Case {
    const as3::NativeClass* cls;
    const char* name;
    const as3::NativeClass* base;
  };
  const Case cases[] = {
      {&juggler_native_class, "Juggler", &as3::object_native_class},
      {&tween_native_class, "Tween", &as3::event_dispatcher_native_class},
      {&tween_function_native_class, "TweenFunction", &as3::event_dispatcher_native_class},
      {&delayed_call_native_class, "DelayedCall", &as3::event_dispatcher_native_class},
  };
  // For each class, the test checks the package, the name, the base class, and that a constructed
  // object points back to its NativeClass. The VM's definition under the full name must be that
  // class object.
  for (const Case& c : cases) {
    vm();
    EXPECT_EQ(c.cls->package, "starling.animation");
    EXPECT_EQ(c.cls->name, c.name);
    EXPECT_EQ(c.cls->base, c.base);
    Value made = construct(*c.cls);
    EXPECT_EQ(made.object_ptr()->native_class(), c.cls);
    EXPECT_EQ(vm().get_definition(std::string("starling.animation.") + c.name).object_ptr(),
              c.cls->class_object.get());
  }
  // A member called on a receiver of the wrong class, a plain number, or a plain Object raises a
  // TypeError that names the receiver.
  EXPECT_EQ(error_of([&] { call(juggler_native_class, "purge", construct(tween_native_class)); }),
            "TypeError: receiver is starling.animation.Tween");
  EXPECT_EQ(error_of([&] { get(tween_native_class, "progress", num(3)); }), "TypeError: receiver is 3");
  EXPECT_EQ(error_of([&] { tween_native_class.construct_hook(vm(), object(), {}); }),
            "TypeError: receiver is Object");
}

TEST_F(MembersTest, JugglerMembers) {
  Value j = juggler();
  // Numbers, strings and a missing argument are ignored by add, while a plain object throws.
  call(juggler_native_class, "add", j, {num(1)});
  call(juggler_native_class, "add", j, {str("x")});
  call(juggler_native_class, "add", j, {});
  EXPECT_EQ(error_of([&] { call(juggler_native_class, "add", j, {object()}); }),
            "TypeError: object is not animatable");
  EXPECT_FALSE(call(juggler_native_class, "contains", j, {Value::null()}).as_boolean());
  call(juggler_native_class, "add", j, {j});  // itself: refused quietly
  EXPECT_FALSE(call(juggler_native_class, "contains", j, {j}).as_boolean());

  // The argument-less call adds nothing, so elapsedTime ends at 0.5 after both steps.
  call(juggler_native_class, "advanceTime", j, {});
  call(juggler_native_class, "advanceTime", j, {num(0.5)});
  EXPECT_EQ(get(juggler_native_class, "elapsedTime", j).as_number(), 0.5);

  // delayCall and repeatCall.
  EXPECT_TRUE(call(juggler_native_class, "delayCall", j, {Value::null(), num(1)}).is_null());
  // Arguments after the delay become the call's arguments. For repeatCall, the count comes first.
  // Without a count, it repeats for ever (0) and is marked as made by the juggler.
  Value once = call(juggler_native_class, "delayCall", j, {log.callback("once"), num(1), str("a"), num(2)});
  Value thrice =
      call(juggler_native_class, "repeatCall", j, {log.callback("thrice"), num(1), num(3), str("b")});
  Value ever = call(juggler_native_class, "repeatCall", j, {log.callback("ever"), num(1)});
  auto* forever = ever.object_as<animation::DelayedCall>();
  EXPECT_EQ(forever->repeat_count, 0);
  EXPECT_EQ(forever->made_by_juggler, 1);
  EXPECT_TRUE(call(juggler_native_class, "contains", j, {once}).as_boolean());
  // Four 1 s steps: "once" fires in the first, "thrice" in the first three, "ever" in all four.
  // Within a step, calls come in the order they were added.
  for (int i = 0; i < 4; ++i)
    call(juggler_native_class, "advanceTime", j, {num(1)});
  EXPECT_EQ(log.joined(), "once a 2; thrice b; ever; thrice b; ever; thrice b; ever; ever");
  // The repeat count saturates.
  Value big = call(juggler_native_class, "repeatCall", j, {log.callback("big"), num(1), num(1e12)});
  EXPECT_EQ(big.object_as<animation::DelayedCall>()->repeat_count, 2147483647);
  Value nan = call(juggler_native_class, "repeatCall", j, {log.callback("nan"), num(1), num(NAN)});
  EXPECT_EQ(nan.object_as<animation::DelayedCall>()->repeat_count, 0);

  // purge empties the juggler, so even the endless call is gone.
  call(juggler_native_class, "purge", j, {});
  EXPECT_FALSE(call(juggler_native_class, "contains", j, {ever}).as_boolean());
}

TEST_F(MembersTest, JugglerTweenAppliesTheKeysInOrder) {
  Value j = juggler();
  Value target = object({{"x", 0}, {"alpha", 1}});
  // An object literal: its keys in the order they were written.
  Value properties = object();
  // delay, onComplete, onCompleteArgs and transition are read as settings. Every other key becomes
  // an animated property, in insertion order.
  as3::set_property_by_name(vm(), properties, "x", num(10));
  as3::set_property_by_name(vm(), properties, "delay", num(0.5));
  as3::set_property_by_name(vm(), properties, "onComplete", log.callback("done", [&](auto) {
    log.lines.back() += " target " + as3::to_string(get(tween_native_class, "target", Value()));
  }));
  as3::set_property_by_name(vm(), properties, "onCompleteArgs", array({num(7)}));
  as3::set_property_by_name(vm(), properties, "alpha#deg", num(90));
  as3::set_property_by_name(vm(), properties, "totalTime", num(3));  // not special: a property
  as3::set_property_by_name(vm(), properties, "transition", str("easeIn"));
  // The resulting properties are x, then alpha (from "alpha#deg", with the deg hint), then
  // totalTime. The 0.5 delay shows up as current_time -0.5.
  Value tween = call(juggler_native_class, "tween", j, {target, num(1), properties});
  auto* t = tween.object_as<animation::Tween>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->made_by_juggler, 1);
  EXPECT_EQ(t->transition, "easeIn");
  EXPECT_DOUBLE_EQ(t->current_time, -0.5);
  ASSERT_EQ(t->properties.size(), 3u);
  EXPECT_EQ(t->properties[1].name, "alpha");
  EXPECT_EQ(t->properties[1].hint, animation::PropertyHint::deg);
  EXPECT_EQ(t->properties[2].name, "totalTime");
  EXPECT_TRUE(call(juggler_native_class, "containsTweens", j, {target}).as_boolean());
  // containsTweens with no argument answers false.
  EXPECT_FALSE(call(juggler_native_class, "containsTweens", j, {}).as_boolean());
}

TEST_F(MembersTest, JugglerTweenFailsBeforeAdding) {
  Value j = juggler();
  Value properties = object();
  as3::set_property_by_name(vm(), properties, "transition", str("wobble"));
  // The bad transition throws before the tween is added, so the juggler stays empty.
  EXPECT_EQ(error_of([&] {
              call(juggler_native_class, "tween", j, {object(), num(1), properties});
            }),
            "ArgumentError: Invalid transiton: wobble");
  auto* juggler_object = dynamic_cast<animation::Juggler*>(j.object_ptr());
  EXPECT_TRUE(juggler_object->entries.empty());
  // Without a properties object, a plain linear tween.
  Value plain = call(juggler_native_class, "tween", j, {object(), num(2), num(5)});
  EXPECT_EQ(plain.object_as<animation::Tween>()->properties.size(), 0u);
  EXPECT_EQ(juggler_object->entries.size(), 1u);
}

TEST_F(MembersTest, TweenMembers) {
  Value target = object({{"x", 0}, {"y", 0}, {"scaleX", 1}, {"scaleY", 1}, {"alpha", 1}, {"rotation", 0}});
  // Without a third argument, the transition reads "linear", while an explicit null throws.
  Value tween = construct(tween_native_class, {target, num(1)});
  EXPECT_EQ(as3::to_string(get(tween_native_class, "transition", tween)), "linear");
  EXPECT_EQ(error_of([&] {
              construct(tween_native_class, {target, num(1), Value::null()});
            }),
            "ArgumentError: Transition must be either a string or a function");

  // Callback setters: undefined becomes null, except for onRepeat; argument lists must be Arrays.
  set(tween_native_class, "onStart", tween, Value());
  EXPECT_TRUE(get(tween_native_class, "onStart", tween).is_null());
  set(tween_native_class, "onRepeat", tween, Value());
  EXPECT_TRUE(get(tween_native_class, "onRepeat", tween).is_undefined());
  set(tween_native_class, "onStartArgs", tween, num(5));
  EXPECT_TRUE(get(tween_native_class, "onStartArgs", tween).is_null());
  Value list = array({num(1)});
  set(tween_native_class, "onRepeatArgs", tween, list);
  // The setter stores the given Array itself.
  EXPECT_EQ(get(tween_native_class, "onRepeatArgs", tween).object_ptr(), list.object_ptr());
  set(tween_native_class, "onUpdate", tween, num(4));  // kept; fails only when due
  EXPECT_EQ(get(tween_native_class, "onUpdate", tween).as_number(), 4);
  set(tween_native_class, "nextTween", tween, Value());
  EXPECT_TRUE(get(tween_native_class, "nextTween", tween).is_null());

  // transition and transitionFunc.
  Value f = Log::function([](std::span<const Value> a) { return a[0]; });
  set(tween_native_class, "transitionFunc", tween, f);
  // A transition function makes transition read "custom". Setting a transition name clears the
  // function again. An undefined name throws.
  EXPECT_EQ(as3::to_string(get(tween_native_class, "transition", tween)), "custom");
  set(tween_native_class, "transition", tween, str("easeOut"));
  EXPECT_TRUE(get(tween_native_class, "transitionFunc", tween).is_null());
  EXPECT_EQ(error_of([&] { set(tween_native_class, "transition", tween, Value()); }),
            "ArgumentError: Invalid transiton: undefined");

  // The delay moves the current time by the difference: the last one set counts.
  set(tween_native_class, "delay", tween, num(2));
  set(tween_native_class, "delay", tween, num(1));
  // 2 then 1 leaves current_time at -1, not -3: each set shifts the time by the difference from
  // the old delay.
  EXPECT_EQ(get(tween_native_class, "currentTime", tween).as_number(), -1);
  EXPECT_EQ(get(tween_native_class, "delay", tween).as_number(), 1);

  // Counts take the int32 conversion, modulo 2^32; flags convert.
  for (auto [count, expected] : {std::pair{2.7, 2.0},
                                 {-1.0, -1.0},
                                 {1e10, 1410065408.0},
                                 {-1e10, -1410065408.0},
                                 {4294967297.0, 1.0},
                                 {2147483648.0, -2147483648.0},
                                 {-INFINITY, 0.0},
                                 {INFINITY, 0.0},
                                 {NAN, 0.0}}) {
    set(tween_native_class, "repeatCount", tween, num(count));
    // Traced: 1e10 minus 2 times 2^32 is 1410065408, and 2^31 wraps to -2^31. Infinities and NaN
    // give 0.
    EXPECT_EQ(get(tween_native_class, "repeatCount", tween).as_number(), expected) << count;
  }
  set(tween_native_class, "repeatCount", tween, Value());
  // Undefined converts to 0.
  EXPECT_EQ(get(tween_native_class, "repeatCount", tween).as_number(), 0);
  set(tween_native_class, "repeatDelay", tween, str("0.5"));
  // The string "0.5" converts to the number 0.5.
  EXPECT_EQ(get(tween_native_class, "repeatDelay", tween).as_number(), 0.5);
  set(tween_native_class, "reverse", tween, num(1));
  set(tween_native_class, "roundToInt", tween, str(""));
  // 1 converts to true and the empty string to false.
  EXPECT_TRUE(get(tween_native_class, "reverse", tween).as_boolean());
  EXPECT_FALSE(get(tween_native_class, "roundToInt", tween).as_boolean());

  // reset returns the tween; the property helpers.
  Value same = call(tween_native_class, "reset", tween, {target, num(2)});
  EXPECT_EQ(same.object_ptr(), tween.object_ptr());
  // moveTo adds x and y, scaleTo adds scaleX and scaleY, and fadeTo adds alpha. rotateTo gives
  // hint 3 with "deg" and hint 2 with null. animate with a null name adds an entry with an empty
  // name.
  call(tween_native_class, "moveTo", tween, {num(10), num(20)});
  call(tween_native_class, "scaleTo", tween, {num(3)});
  call(tween_native_class, "fadeTo", tween, {num(0)});
  call(tween_native_class, "rotateTo", tween, {num(90), str("deg")});
  call(tween_native_class, "rotateTo", tween, {num(1), Value::null()});
  call(tween_native_class, "animate", tween, {Value::null(), num(5)});
  auto* t = tween.object_as<animation::Tween>();
  std::vector<std::string> names;
  for (const auto& p : t->properties)
    names.push_back(p.name + "/" + std::to_string(static_cast<int>(p.hint)));
  EXPECT_EQ(names, (std::vector<std::string>{"x/0", "y/0", "scaleX/0", "scaleY/0", "alpha/0", "rotation/3",
                                             "rotation/2", "/0"}));
  // getEndValue finds the end set by scaleTo. A name that was never animated throws.
  EXPECT_EQ(call(tween_native_class, "getEndValue", tween, {str("scaleY")}).as_number(), 3);
  EXPECT_EQ(error_of([&] { call(tween_native_class, "getEndValue", tween, {str("z")}); }),
            "ArgumentError: The property 'z' is not animated");

  // 1 s of the 2 s set by reset gives progress 0.5, and the second second completes the tween.
  call(tween_native_class, "advanceTime", tween, {num(1)});
  EXPECT_EQ(get(tween_native_class, "progress", tween).as_number(), 0.5);
  EXPECT_FALSE(get(tween_native_class, "isComplete", tween).as_boolean());
  call(tween_native_class, "advanceTime", tween, {num(1)});
  EXPECT_TRUE(get(tween_native_class, "isComplete", tween).as_boolean());
  EXPECT_EQ(number(target, "x"), 10);
  // Both rotation entries are written, the later last; it read its start (45) after the first wrote
  // it, so its end 1 was moved by whole turns to within half a turn of 45.
  EXPECT_NEAR(number(target, "rotation"), 1 + 14 * 3.141592653589793, 1e-9);
}

TEST_F(MembersTest, TweenPoolMakesNewTweens) {
  Value target = object();
  // Each fromPool call returns a distinct tween that is not marked as made by a juggler. The
  // optional third argument sets the transition.
  Value a = call_static(tween_native_class, "fromPool", {target, num(1)});
  Value b = call_static(tween_native_class, "fromPool", {target, num(1), str("easeIn")});
  EXPECT_NE(a.object_ptr(), b.object_ptr());
  EXPECT_EQ(a.object_as<animation::Tween>()->made_by_juggler, 0);
  EXPECT_EQ(b.object_as<animation::Tween>()->transition, "easeIn");
  call_static(tween_native_class, "toPool", {a});
  // toPool leaves the tween's target in place.
  EXPECT_EQ(get(tween_native_class, "target", a).object_ptr(), target.object_ptr());
}

TEST_F(MembersTest, JuggledTweensClearTheirReferencesBeforeOnComplete) {
  Value target = object({{"x", 0}});
  Value properties = object();
  Value tween;
  std::string seen;
  as3::set_property_by_name(vm(), properties, "x", num(4));
  as3::set_property_by_name(vm(), properties, "onComplete", Log::function([&](std::span<const Value> a) {
                              seen = as3::to_string(get(tween_native_class, "onComplete", tween)) + " " +
                                     as3::to_string(get(tween_native_class, "target", tween)) + " " +
                                     as3::to_string(a[0]);
                              return Value();
                            }));
  as3::set_property_by_name(vm(), properties, "onCompleteArgs", array({str("arg")}));
  // The default juggler is wrapped as a script Value so its members can be called on it.
  Value main = Value::object(animation::default_juggler()->shared_from_this());
  tween = call(juggler_native_class, "tween", main, {target, num(1), properties});
  call(juggler_native_class, "advanceTime", main, {num(1)});
  // Through the default juggler, the tween's onComplete and target already read null when
  // onComplete runs. It still receives its argument, and x has reached 4.
  EXPECT_EQ(seen, "null null arg");
  EXPECT_EQ(number(target, "x"), 4);
}

TEST_F(MembersTest, AScriptStepOfAThousandSecondsEnds) {
  // A zero duration becomes 0.0001 s. With repeatCount 0, a 1000 s step is ten million cycles, and
  // current_time ends below one interval.
  Value tween = construct(tween_native_class, {object({{"x", 0}}), num(0)});
  set(tween_native_class, "repeatCount", tween, num(0));
  call(tween_native_class, "advanceTime", tween, {num(1000)});  // ten million cycles, one after the other
  EXPECT_LT(get(tween_native_class, "currentTime", tween).as_number(), 0.0001);
}

TEST_F(MembersTest, TweenFunctionMembers) {
  Value made = construct(tween_function_native_class, {log.callback("f"), num(1), Value::null()});
  // A null transition reads as "null" and fails only once the tween steps.
  EXPECT_EQ(as3::to_string(get(tween_function_native_class, "transition", made)), "null");
  EXPECT_EQ(error_of([&] { call(tween_function_native_class, "advanceTime", made, {num(0.5)}); }),
            "ArgumentError: Invalid transiton: null");
  // The transition has no setter.
  EXPECT_EQ(error_of([&] { as3::set_property_by_name(vm(), made, "transition", str("linear")); }),
            "ReferenceError: property transition of starling.animation.TweenFunction is read only");

  Value tween = construct(tween_function_native_class);
  // Called before reset, animate leaves end_value at 0, and the time is still the 0.0001 minimum.
  call(tween_function_native_class, "animate", tween, {num(1), num(2)});  // no function yet
  auto* t = tween.object_as<animation::TweenFunction>();
  EXPECT_EQ(t->end_value, 0);
  EXPECT_DOUBLE_EQ(t->total_time, 0.0001);
  Value same = call(tween_function_native_class, "reset", tween, {log.callback("g"), num(2)});
  EXPECT_EQ(same.object_ptr(), tween.object_ptr());
  // reset without a transition gives "linear".
  EXPECT_EQ(t->transition, "linear");
  call(tween_function_native_class, "animate", tween, {num(0), num(10)});
  set(tween_function_native_class, "roundToInt", tween, Value::boolean(true));
  EXPECT_TRUE(get(tween_function_native_class, "roundToInt", tween).as_boolean());
  // 0.3 s of 2 s from 0 to 10 is 1.5, which rounds to 2.
  call(tween_function_native_class, "advanceTime", tween, {num(0.3)});
  EXPECT_EQ(log.joined(), "g 2");
  EXPECT_FALSE(get(tween_function_native_class, "isComplete", tween).as_boolean());
  call(tween_function_native_class, "advanceTime", tween, {num(5)});
  EXPECT_TRUE(get(tween_function_native_class, "isComplete", tween).as_boolean());
  // dispose clears the target.
  call(tween_function_native_class, "dispose", tween, {});
  EXPECT_TRUE(t->target.is_null());
}

TEST_F(MembersTest, DelayedCallMembers) {
  struct Case {
    std::vector<Value> extra;  // the constructor's arguments after the call and the delay
    const char* expected;
  };
  // Only an Array after the delay is spread into the call's arguments. A string or undefined gives
  // a call without arguments.
  const Case cases[] = {
      {{}, "c"},
      {{array({str("a"), str("b")})}, "c a b"},
      {{str("x")}, "c"},
      {{Value()}, "c"},
  };
  for (const Case& c : cases) {
    log.lines.clear();
    std::vector<Value> args{log.callback("c"), num(1)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Value delayed = construct(delayed_call_native_class, args);
    call(delayed_call_native_class, "advanceTime", delayed, {num(1)});
    EXPECT_EQ(log.joined(), c.expected);
    EXPECT_TRUE(get(delayed_call_native_class, "isComplete", delayed).as_boolean());
  }
  Value delayed = construct(delayed_call_native_class, {log.callback("d"), num(2)});
  // totalTime reports the 2 s delay.
  EXPECT_EQ(get(delayed_call_native_class, "totalTime", delayed).as_number(), 2);
  set(delayed_call_native_class, "repeatCount", delayed, num(2.7));
  // 2.7 truncates to 2.
  EXPECT_EQ(get(delayed_call_native_class, "repeatCount", delayed).as_number(), 2);
  set(delayed_call_native_class, "repeatCount", delayed, num(-1));
  log.lines.clear();
  // With a count of -1, complete makes the last call and leaves current_time at the full 2 s.
  // isComplete still reads false.
  call(delayed_call_native_class, "complete", delayed, {});
  EXPECT_EQ(log.joined(), "d");
  EXPECT_EQ(get(delayed_call_native_class, "currentTime", delayed).as_number(), 2);
  EXPECT_FALSE(get(delayed_call_native_class, "isComplete", delayed).as_boolean());
  // The int32 conversion, as for Tween: -Infinity repeats for ever, 2^32 + 1 makes the next call
  // the last.
  for (auto [count, expected] : {std::pair{1e15, -1530494976.0}, {-INFINITY, 0.0}, {4294967297.0, 1.0}}) {
    set(delayed_call_native_class, "repeatCount", delayed, num(count));
    // 1e15 wraps modulo 2^32 to -1530494976, -Infinity gives 0 and 2^32 + 1 gives 1.
    EXPECT_EQ(get(delayed_call_native_class, "repeatCount", delayed).as_number(), expected) << count;
  }
}

}  // namespace
}  // namespace animation_test
