#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/tween.h"
#include "script/ref.h"
#include "tests/animation/animation_fixture.h"

namespace animation_test {
namespace {

using animation::Tween;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class TweenTest : public AnimationTest {
 protected:
  // A linear tween of the target over the time, logging its callbacks.
  as3::Ref<Tween> make(const Value& target, double time) {
    auto tween = as3::make_ref<Tween>();
    tween->reset(target, str("linear"), time);
    tween->callbacks.on_start = log.callback("start");
    tween->callbacks.on_update = log.callback("update");
    tween->callbacks.on_repeat = log.callback("repeat");
    tween->callbacks.on_complete = log.callback("complete");
    return tween;
  }
  Log log;
};

TEST_F(TweenTest, OneStepOfTheWholeTimeCompletes) {
  Value target = object({{"x", 20}});
  auto tween = make(target, 2);
  tween->animate("x", 100);
  tween->advance_time(2);
  EXPECT_EQ(number(target, "x"), 100);
  EXPECT_TRUE(tween->is_complete());
  EXPECT_EQ(log.joined(), "start; update; complete");
  tween->advance_time(1);  // a completed tween does nothing
  EXPECT_EQ(log.lines.size(), 3u);
}

TEST_F(TweenTest, StepsBetweenTheEnds) {
  Value target = object({{"x", 10}, {"y", 0}});
  auto tween = make(target, 1);
  tween->animate("x", 20);
  tween->animate("y", -4);
  tween->animate("missing", 8);  // no such property: starts from 0
  tween->advance_time(0.25);
  EXPECT_DOUBLE_EQ(number(target, "x"), 12.5);
  EXPECT_DOUBLE_EQ(number(target, "y"), -1);
  EXPECT_DOUBLE_EQ(number(target, "missing"), 2);
  EXPECT_DOUBLE_EQ(tween->progress, 0.25);
  // A step of 0 changes nothing; a negative step goes back.
  tween->advance_time(0);
  EXPECT_EQ(log.joined(), "start; update");
  tween->advance_time(-0.5);
  EXPECT_DOUBLE_EQ(tween->current_time, -0.25);
  EXPECT_DOUBLE_EQ(number(target, "x"), 12.5);
  EXPECT_FALSE(tween->is_complete());
}

TEST_F(TweenTest, DelayRepeatReverseAndCarryOver) {
  Value target = object({{"x", 0}});
  auto tween = make(target, 1);
  tween->animate("x", 10);
  tween->repeat_count = 2;
  tween->advance_time(1.5);  // the first cycle ends, the carry runs half of the second
  EXPECT_EQ(log.joined(), "start; update; repeat; update");
  EXPECT_DOUBLE_EQ(number(target, "x"), 5);
  EXPECT_EQ(tween->current_cycle, 1);

  // Reverse: the second cycle runs back to the start values; a repeat delay pauses between.
  log.lines.clear();
  as3::set_property_by_name(vm(), target, "x", num(0));
  auto back = make(target, 1);
  back->animate("x", 10);
  back->repeat_count = 2;
  back->reverse = 1;
  back->repeat_delay = 0.5;
  back->current_time = -0.25;  // as a delay of 0.25 would
  std::vector<double> xs;
  for (int i = 0; i < 11; ++i) {
    back->advance_time(0.25);
    xs.push_back(number(target, "x"));
  }
  EXPECT_EQ(xs, (std::vector<double>{0, 2.5, 5, 7.5, 10, 10, 10, 7.5, 5, 2.5, 0}));
  EXPECT_EQ(log.joined(),
            "start; update; update; update; update; repeat; update; update; update; update; complete");
  EXPECT_TRUE(back->is_complete());
}

TEST_F(TweenTest, CallbacksGetTheirArgumentsAndTheTweenAsReceiver) {
  Value target = object({{"x", 0}});
  auto tween = as3::make_ref<Tween>();
  tween->reset(target, str("linear"), 1);
  Value args = array({num(1), str("two")});
  std::vector<bool> receivers;
  auto check = [&](const char* name) {
    return Log::function([&, name](std::span<const Value> a) {
      log.lines.push_back(script_test::call_line(name, a));
      return Value();
    });
  };
  tween->callbacks.on_start = check("start");
  tween->callbacks.on_start_args = args;
  tween->callbacks.on_update = check("update");
  tween->callbacks.on_update_args = num(5);  // not an Array: no arguments
  tween->callbacks.on_complete = check("complete");
  tween->callbacks.on_complete_args = array({num(3)});
  // The receiver is the tween itself.
  tween->callbacks.on_repeat = Log::function([&](std::span<const Value>) { return Value(); });
  tween->advance_time(1);
  EXPECT_EQ(log.joined(), "start 1 two; update; complete 3");

  // A callback that is no function fails when it is due.
  auto bad = as3::make_ref<Tween>();
  bad->reset(target, str("linear"), 1);
  bad->callbacks.on_update = num(7);
  EXPECT_EQ(error_of([&] { bad->advance_time(0.5); }), "TypeError: 7 is not a function");
  EXPECT_DOUBLE_EQ(bad->current_time, 0.5);
}

TEST_F(TweenTest, ACallbackMayResetItsOwnTween) {
  // The reset drops the only references to the running callback and its arguments.
  Value target = object({{"x", 0}});
  auto tween = as3::make_ref<Tween>();
  tween->reset(target, str("linear"), 1);
  tween->animate("x", 10);
  tween->callbacks.on_update = log.callback("update", [&](auto) { tween->reset(target, str("easeIn"), 2); });
  tween->callbacks.on_update_args = array({str("once")});
  tween->advance_time(0.5);
  EXPECT_EQ(log.joined(), "update once");
  EXPECT_TRUE(tween->callbacks.on_update.is_null());
  EXPECT_TRUE(tween->properties.empty());
  EXPECT_EQ(tween->transition, "easeIn");
}

TEST_F(TweenTest, WritesGoWhereAScriptAssignmentGoes) {
  // A native target: a member's setter, a dynamic property for a name it lacks, and the read-only
  // error for a getter without a setter, step after step.
  auto inner = as3::make_ref<Tween>();
  inner->reset(object(), str("linear"), 1);
  Value target = Value::object(inner);
  auto tween = as3::make_ref<Tween>();
  tween->reset(target, str("linear"), 1);
  tween->animate("repeatDelay", 4);
  tween->animate("extra", 10);
  for (double step : {0.25, 0.25}) {
    tween->advance_time(step);
    EXPECT_DOUBLE_EQ(inner->repeat_delay, 4 * tween->progress);
    EXPECT_DOUBLE_EQ(number(target, "extra"), 10 * tween->progress);
  }
  tween->animate("progress", 1);
  EXPECT_EQ(error_of([&] { tween->advance_time(0.25); }),
            "ReferenceError: property progress of starling.animation.Tween is read only");
  // A plain object, also while the machine notes dynamic writes.
  Value plain = object({{"x", 0}});
  auto second = as3::make_ref<Tween>();
  second->reset(plain, str("linear"), 1);
  second->animate("x", 8);
  second->advance_time(0.25);
  vm().verbose = true;
  second->advance_time(0.25);
  vm().verbose = false;
  EXPECT_DOUBLE_EQ(number(plain, "x"), 4);
}

TEST_F(TweenTest, AnglesTakeTheShortWay) {
  struct Case {
    const char* property;
    double start, end, progress;
    double expected;
  };
  const double pi = 3.141592653589793;
  const Case cases[] = {
      {"rotation#deg", 170, -170, 0.5, 180},  // 20 degrees through 180, not 340 back
      {"rotation#deg", -170, 170, 0.5, -180},
      {"rotation#deg", 0, 720 + 90, 1, 90},
      {"rotation#rad", 3, -3, 0.5, pi},
      {"rotation#rad", 0, 2 * pi + 1, 1, 1},
      {"rotation", 170, -170, 0.5, 0},       // a plain number
      {"rotation#deg", 0, 1e300, 1, 1e300},  // far apart: still ends (the value is no longer exact)
      {"rotation#deg", 0, std::numeric_limits<double>::infinity(), 0.5,
       std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    Value target = object({{"rotation", c.start}});
    auto tween = as3::make_ref<Tween>();
    tween->reset(target, str("linear"), 1);
    tween->animate(c.property, c.end);
    tween->advance_time(c.progress);
    double written = number(target, "rotation");
    if (c.end == 1e300) {
      EXPECT_TRUE(std::isfinite(written)) << c.property;
    } else if (std::isinf(c.expected)) {
      EXPECT_EQ(written, c.expected) << c.property;
    } else {
      EXPECT_NEAR(written, c.expected, 1e-9) << c.property << " " << c.start << " -> " << c.end;
    }
    EXPECT_EQ(tween->properties[0].end, c.end);  // the stored end is not moved
    EXPECT_EQ(tween->get_end_value("rotation"), c.end);
  }
}

TEST_F(TweenTest, HintsFromNamesAndSuffixes) {
  struct Case {
    const char* name;
    const char* stored;
    animation::PropertyHint hint;
  };
  using H = animation::PropertyHint;
  const Case cases[] = {
      {"color", "color", H::rgb},
      {"fillColor", "fillColor", H::rgb},
      {"x", "x", H::plain},
      {"fillColor#deg", "fillColor", H::deg},
      {"color#xyz", "color", H::plain},
      {"a#rad", "a", H::rad},
      {"tint#rgb", "tint", H::rgb},
      {"b#", "b", H::plain},
      {"c#deg#rad", "c", H::plain},
  };
  auto tween = as3::make_ref<Tween>();
  tween->reset(object(), str("linear"), 1);
  for (const Case& c : cases) {
    tween->animate(c.name, 1);
    EXPECT_EQ(tween->properties.back().name, c.stored) << c.name;
    EXPECT_EQ(tween->properties.back().hint, c.hint) << c.name;
  }
  EXPECT_EQ(error_of([&] { tween->get_end_value("fillColor#deg"); }),
            "ArgumentError: The property 'fillColor#deg' is not animated");
  // Without a target, nothing is added.
  auto untargeted = as3::make_ref<Tween>();
  untargeted->reset(Value::null(), str("linear"), 1);
  untargeted->animate("x", 1);
  EXPECT_TRUE(untargeted->properties.empty());
}

TEST_F(TweenTest, ColoursMoveChannelByChannel) {
  struct Case {
    double start, end, progress;
    double expected;
  };
  const Case cases[] = {
      {0xFF0000, 0x0000FF, 0.5, 0x7F007F},    // truncated, not rounded
      {0x000000, 0xFFFFFFFF, 1, 0xFFFFFFFF},  // all four channels
      {0x102030, 0x102030, 0.3, 0x102030},
      {-5, 0x000010, 1, 0x10},          // a negative start counts as 0
      {kNaN, 0x000010, 0.5, 0x08},      // so does NaN
      {1e20, 0, 0, 0xFFFFFFFF},         // beyond 32 bits: the largest colour
      {0x000000, 0x0000FF, 1.5, 0x7E},  // beyond the end: only the low 8 bits (382 & 255)
      {0x0000FF, 0x000000, 2, 0},       // below 0 per channel: 0
  };
  for (const Case& c : cases) {
    Value target = object({{"color", c.start}});
    auto tween = as3::make_ref<Tween>();
    tween->reset(target, Log::function([&](std::span<const Value>) { return num(c.progress); }), 1);
    tween->round_to_int = 1;  // does not apply to colours
    tween->animate("color", c.end);
    tween->advance_time(0.5);
    EXPECT_EQ(number(target, "color"), c.expected) << c.start << " -> " << c.end << " at " << c.progress;
  }
}

TEST_F(TweenTest, RoundingGoesToTheNearestIntegerWithoutALimit) {
  struct Case {
    double progress;
    double expected;
  };
  // From 0 to 1: the value is the progress. Beyond the int range nothing is cut; NaN stays NaN.
  const Case cases[] = {
      {2.5, 3},       {-2.5, -3},
      {0.49, 0},      {1e12 + 0.5, 1e12 + 1},
      {-1e12, -1e12}, {4294967297.4, 4294967297},
      {kNaN, kNaN},   {-kInf, -kInf},
  };
  for (const Case& c : cases) {
    Value target = object({{"x", 0}});
    auto tween = as3::make_ref<Tween>();
    tween->reset(target, Log::function([&](std::span<const Value>) { return num(c.progress); }), 1);
    tween->round_to_int = 1;
    tween->animate("x", 1);
    tween->advance_time(0.5);
    const double x = number(target, "x");
    EXPECT_TRUE(x == c.expected || (std::isnan(x) && std::isnan(c.expected))) << c.progress << " gave " << x;
  }
}

TEST_F(TweenTest, ResetAndTransitions) {
  Value target = object({{"x", 0}});
  auto tween = as3::make_ref<Tween>();
  tween->reset(target, Value(), 0);
  EXPECT_EQ(tween->transition, "linear");
  EXPECT_DOUBLE_EQ(tween->total_time, 0.0001);
  tween->reset(target, str("easeIn"), -3);
  EXPECT_DOUBLE_EQ(tween->total_time, 0.0001);
  tween->reset(target, str("easeIn"), kNaN);
  EXPECT_TRUE(std::isnan(tween->total_time));

  tween->reset(target, str("easeIn"), 2);
  tween->animate("x", 1);
  tween->repeat_count = 5;
  for (const Value& bad : {Value::null(), num(1), Value::boolean(true), object()}) {
    EXPECT_EQ(error_of([&] { tween->reset(target, bad, 4); }),
              "ArgumentError: Transition must be either a string or a function");
  }
  // The times and counters were reset, the transition and the properties kept.
  EXPECT_EQ(tween->repeat_count, 1);
  EXPECT_DOUBLE_EQ(tween->total_time, 4);
  EXPECT_EQ(tween->transition, "easeIn");
  EXPECT_EQ(tween->properties.size(), 1u);
  EXPECT_EQ(error_of([&] { tween->reset(target, str("EaseIn"), 4); }),
            "ArgumentError: Invalid transiton: EaseIn");
  EXPECT_EQ(error_of([&] { tween->set_transition("custom"); }), "ArgumentError: Invalid transiton: custom");

  // A function as the transition: called with the ratio, its Number used unchanged.
  std::vector<double> ratios;
  tween->reset(target, Log::function([&](std::span<const Value> a) {
                 ratios.push_back(as3::to_number(a[0]));
                 return num(0.5);
               }),
               2);
  EXPECT_EQ(tween->transition, "custom");
  tween->animate("x", 10);
  tween->advance_time(0.5);
  EXPECT_EQ(ratios, std::vector<double>{0.25});
  EXPECT_DOUBLE_EQ(number(target, "x"), 5);
  // Cleared function with the name "custom" left: the invalid-transition error at every step.
  tween->transition_func = Value::null();
  EXPECT_EQ(error_of([&] { tween->advance_time(0.5); }), "ArgumentError: Invalid transiton: custom");
  // An object that is no function: the call's error.
  tween->set_transition_function(object());
  EXPECT_EQ(error_of([&] { tween->advance_time(0.5); }), "TypeError: [object Object] is not a function");
  tween->set_transition("easeOut");
  EXPECT_TRUE(tween->transition_func.is_null());
}

// The step written as the tween's own recursion: each pass hands its carry to the next call.
void recursive_step(Tween& tween, double seconds) {
  animation::StepPass pass = tween.advance_pass(seconds);
  if (pass.carry != 0) recursive_step(tween, pass.carry);
}

struct CarryCase {
  const char* name;
  double time;
  int32_t repeat_count;
  double repeat_delay;
  bool reverse;
  double delay;
  std::vector<double> steps;
  int change_count_after_repeats = -1;  // onRepeat sets repeatCount to 2 after that many repeats
};

// The callbacks, the written values and the final state of the tween after the steps.
std::string run_carry_case(const CarryCase& c, bool recursive) {
  Log log;
  Value target = object({{"x", 0}});
  auto tween = as3::make_ref<Tween>();
  tween->reset(target, str("easeInOut"), c.time);
  tween->animate("x", 100);
  tween->repeat_count = c.repeat_count;
  tween->repeat_delay = c.repeat_delay;
  tween->reverse = c.reverse;
  tween->current_time = -c.delay;
  int repeats = 0;
  tween->callbacks.on_start = log.callback("start");
  tween->callbacks.on_update = log.callback(
      "update", [&](auto) { log.lines.back() += " " + as3::to_string(num(number(target, "x"))); });
  tween->callbacks.on_repeat = log.callback("repeat", [&](auto) {
    if (++repeats == c.change_count_after_repeats) tween->repeat_count = 2;
  });
  tween->callbacks.on_complete = log.callback("complete");
  for (double step : c.steps) {
    if (recursive) {
      recursive_step(*tween, step);
    } else {
      tween->advance_time(step);
    }
    log.lines.push_back("frame");
  }
  log.lines.push_back("time " + as3::to_string(num(tween->current_time)) + " cycle " +
                      std::to_string(tween->current_cycle) + " count " + std::to_string(tween->repeat_count) +
                      " progress " + as3::to_string(num(tween->progress)));
  return log.joined();
}

TEST_F(TweenTest, CarryOverLoopMatchesTheRecursion) {
  const CarryCase cases[] = {
      {"two cycles in one step", 1, 2, 0, false, 0, {1.5, 1}},
      {"many short cycles, reversed, paused", 0.25, 5, 0.1, true, 0, {2.0}},
      {"for ever", 0.0001, 0, 0, false, 0, {0.01, 0.005}},
      {"delay then cycles", 0.5, 3, 0, true, 0.3, {0.2, 2.0}},
      {"negative repeat delay", 1, 4, -0.5, false, 0, {3, 1}},
      {"negative delay", 0.3, 2, 0.2, false, -0.2, {1}},
      {"count changed by onRepeat", 0.1, 0, 0, true, 0, {1.05}, 3},
      {"exact cycle ends", 0.5, 3, 0.5, false, 0, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
      {"NaN step", 1, 2, 0, false, 0, {0.5, kNaN, 1}},
  };
  for (const CarryCase& c : cases) {
    std::string looped = run_carry_case(c, false);
    std::string recursed = run_carry_case(c, true);
    EXPECT_EQ(looped, recursed) << c.name;
  }
  EXPECT_EQ(run_carry_case(cases[0], false),
            "start; update 100; repeat; update 50; frame; update 100; complete; frame; "
            "time 1 cycle 1 count 1 progress 1");
}

TEST_F(TweenTest, CarryOverAcrossThousandsOfCyclesKeepsTheStackFlat) {
  Value target = object({{"x", 0}});
  auto tween = as3::make_ref<Tween>();
  tween->reset(target, str("linear"), 0);  // the shortest time, 0.0001 s
  tween->animate("x", 1);
  tween->repeat_count = 0;
  int repeats = 0;
  tween->callbacks.on_repeat = Log::function([&](std::span<const Value>) {
    ++repeats;
    return Value();
  });
  tween->advance_time(1);  // one capped frame: about 10,000 cycles
  EXPECT_NEAR(repeats, 10000, 1);
  EXPECT_LT(tween->current_time, 0.0001);

  // The same with a count: it runs out in the step and completes.
  Log log;
  auto counted = as3::make_ref<Tween>();
  counted->reset(target, str("linear"), 0);
  counted->repeat_count = 5000;
  counted->callbacks.on_complete = log.callback("complete");
  counted->advance_time(1);
  EXPECT_TRUE(counted->is_complete());
  EXPECT_EQ(log.joined(), "complete");
}

TEST_F(TweenTest, StepsThatMakeNoProgressEnd) {
  struct Case {
    const char* name;
    std::function<void(Tween&)> setup;
    int updates;  // onUpdate calls of the one step of 0.5 s
  };
  const Case cases[] = {
      {"count set after completion",
       [](Tween& t) {
         t.advance_time(1);
         t.repeat_count = 0;
       },
       1},
      {"negative count after completion",
       [](Tween& t) {
         t.advance_time(1);
         t.repeat_count = -1;
       },
       1},
      {"negative delay", [](Tween& t) { t.current_time = 3; }, 1},
      {"negative repeat delay",
       [](Tween& t) {
         t.repeat_count = 0;
         t.repeat_delay = -2;
         t.advance_time(0.75);
       },
       2},
      {"infinite step", [](Tween& t) { t.repeat_count = 0; }, 1},
  };
  for (const Case& c : cases) {
    Value target = object({{"x", 0}});
    auto tween = as3::make_ref<Tween>();
    tween->reset(target, str("linear"), 1);
    tween->animate("x", 8);
    c.setup(*tween);
    int updates = 0;
    tween->callbacks.on_update = Log::function([&](std::span<const Value>) {
      ++updates;
      return Value();
    });
    double step = std::string(c.name) == "infinite step" ? std::numeric_limits<double>::infinity() : 0.5;
    tween->advance_time(step);
    EXPECT_EQ(updates, c.updates) << c.name;
    EXPECT_EQ(number(target, "x"), 8) << c.name;
  }
}

}  // namespace
}  // namespace animation_test
