/*
 * Checks how DelayedCall and TweenFunction step, by driving advance_time, complete and dispose
 * either directly or through the default juggler. The test then compares what logging callbacks
 * received. Each fixture builds its object with reset and points the call or target at a Log
 * callback, so every call leaves a line such as "call a 2", and log.joined() gives the whole
 * sequence. AnimationTest empties the default juggler around each test, so a test can ask whether
 * a finished object left it. A hand-written recursion over advance_pass serves as the reference
 * for the looping step.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/delayed_call.h"
#include "animation/tween_function.h"
#include "script/ref.h"
#include "tests/animation/animation_fixture.h"

namespace animation_test {
namespace {

using animation::DelayedCall;
using animation::TweenFunction;

class DelayedCallTest : public AnimationTest {
 protected:
  // Builds a DelayedCall whose call logs "call" and then its arguments. repeat_count is assigned
  // after reset, so the test's value replaces whatever reset stores.
  as3::Ref<DelayedCall> make(double delay, int32_t repeat_count, Value args = Value::null()) {
    auto delayed = as3::make_ref<DelayedCall>();
    delayed->reset(log.callback("call"), args, delay);
    delayed->repeat_count = repeat_count;
    return delayed;
  }
  Log log;
};

TEST_F(DelayedCallTest, ResetKeepsTheShortestInterval) {
  // Delays below 0.0001, including 0 and negatives, come out as 0.0001. A longer delay such as 2.0
  // is kept as given.
  for (auto [delay, expected] :
       {std::pair{0.0, 0.0001}, {0.00005, 0.0001}, {0.0001, 0.0001}, {-3.0, 0.0001}, {2.0, 2.0}}) {
    auto delayed = make(delay, 1);
    EXPECT_DOUBLE_EQ(delayed->total_time, expected) << delay;
    EXPECT_EQ(delayed->repeat_count, 1);
  }
}

TEST_F(DelayedCallTest, OneStepMakesEveryCallItCovers) {
  // The array ["a", 2] is spread into the call's arguments, which is why each line reads "call a
  // 2". A 2.5 s step covers two 1 s intervals: two calls, repeat_count goes 3 to 1, and
  // current_time keeps the surplus 0.5. The next 0.5 s makes the third and last call, and the call
  // then leaves the default juggler.
  auto delayed = make(1, 3, array({str("a"), num(2)}));
  animation::default_juggler()->add(delayed);
  delayed->advance_time(2.5);
  EXPECT_EQ(log.joined(), "call a 2; call a 2");
  EXPECT_EQ(delayed->repeat_count, 1);
  EXPECT_DOUBLE_EQ(delayed->current_time, 0.5);
  EXPECT_FALSE(delayed->is_complete());
  delayed->advance_time(0.5);
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_TRUE(delayed->is_complete());
  EXPECT_FALSE(animation::default_juggler()->contains(delayed.get()));
  delayed->advance_time(5);  // finished: nothing more
  EXPECT_EQ(log.lines.size(), 3u);
}

// Zero, negative and NaN steps make no call. A null call is skipped without error and still
// completes the object. A non-function call throws a TypeError only when it falls due.
TEST_F(DelayedCallTest, StepsThatCallNothing) {
  auto delayed = make(1, 1);
  delayed->advance_time(0);
  delayed->advance_time(-1);
  delayed->advance_time(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(log.lines.empty());
  auto silent = as3::make_ref<DelayedCall>();
  silent->reset(Value::null(), Value::null(), 1);
  silent->advance_time(1);  // a null call is skipped
  EXPECT_TRUE(silent->is_complete());
  silent->reset(num(3), Value::null(), 1);
  EXPECT_EQ(error_of([&] { silent->advance_time(1); }), "TypeError: 3 is not a function");
}

TEST_F(DelayedCallTest, RepeatCountsChangedByTheCall) {
  // Set to 1 inside a repeating call: lowered to 0 right after, so it repeats for ever.
  auto for_ever = as3::make_ref<DelayedCall>();
  for_ever->reset(log.callback("f", [&](auto) { for_ever->repeat_count = 1; }), Value::null(), 1);
  for_ever->repeat_count = 3;
  // The callback sets 1 and the step then lowers it to 0, so a single 4 s step afterwards makes
  // four more calls, five in all.
  for_ever->advance_time(1);
  EXPECT_EQ(for_ever->repeat_count, 0);
  for_ever->advance_time(4);
  EXPECT_EQ(log.lines.size(), 5u);
  // Set to 2: the next call is the last.
  log.lines.clear();
  auto twice = as3::make_ref<DelayedCall>();
  twice->reset(log.callback("t", [&](auto) { twice->repeat_count = 2; }), Value::null(), 1);
  twice->repeat_count = 0;
  // Count 0 would repeat, but the callback sets 2 and the step lowers it to 1, so only two calls
  // fit into 10 s.
  twice->advance_time(10);
  EXPECT_EQ(log.joined(), "t; t");
  // The last call set the count to 2 again: finished, though not reported complete.
  EXPECT_DOUBLE_EQ(twice->current_time, twice->total_time);
  EXPECT_FALSE(twice->is_complete());
  // A negative count makes the next call the last, and the call never reports completion.
  auto negative = make(1, -1);
  // The log still holds the two "t" lines, so a size of 3 means the 3 s step made exactly one
  // call.
  negative->advance_time(3);
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_FALSE(negative->is_complete());
}

// With repeat_count 0, complete makes the pending call at once. On a count of 1, the first
// complete makes the last call, and the second adds nothing: "call" from before plus one line
// gives 2.
TEST_F(DelayedCallTest, CompleteMakesThePendingCall) {
  auto delayed = make(2, 0);
  delayed->advance_time(0.5);
  delayed->complete();
  EXPECT_EQ(log.joined(), "call");
  EXPECT_DOUBLE_EQ(delayed->current_time, 0);  // the next interval starts from 0
  auto once = make(2, 1);
  once->complete();
  once->complete();
  EXPECT_EQ(log.lines.size(), 2u);
}

// With made_by_juggler set, call, args and the listeners are cleared before the last call runs.
// The callback still receives the argument 1 but reads null fields.
TEST_F(DelayedCallTest, MadeByAJugglerItClearsBeforeItsLastCall) {
  Value seen_call, seen_args;
  auto delayed = as3::make_ref<DelayedCall>();
  delayed->reset(log.callback("call",
                              [&](auto) {
                                seen_call = delayed->call;
                                seen_args = delayed->args;
                              }),
                 array({num(1)}), 1);
  delayed->made_by_juggler = 1;
  delayed->add_listener("x", log.callback("listener"));
  delayed->advance_time(1);
  EXPECT_EQ(log.joined(), "call 1");
  EXPECT_TRUE(seen_call.is_null() && seen_args.is_null());
  EXPECT_TRUE(delayed->listeners.empty());
}

// The error from a repeating call propagates out of the step. The next step throws nothing, so no
// further call is made.
TEST_F(DelayedCallTest, AThrowingRepeatingCallStopsForGood) {
  auto delayed = as3::make_ref<DelayedCall>();
  delayed->reset(Log::function([](std::span<const Value>) -> Value { throw as3::Error("Error: no"); }),
                 Value::null(), 1);
  delayed->repeat_count = 0;
  EXPECT_EQ(error_of([&] { delayed->advance_time(1); }), "Error: no");
  EXPECT_EQ(error_of([&] { delayed->advance_time(1); }), "no error");
}

// The step written as the recursion: a repeating call hands the time beyond its interval on.
void recursive_step(DelayedCall& delayed, double seconds) {
  bool used_repeat = false;
  // advance_pass returns a negative number when nothing is left to hand on. Otherwise it returns
  // the time beyond the interval, which the next level consumes.
  double surplus = delayed.advance_pass(seconds, used_repeat);
  if (surplus >= 0) recursive_step(delayed, surplus);
}

// Each case runs once through advance_time and once through the recursion. Each call line gets a
// running number, and each step appends "frame current_time repeat_count". The two strings must be
// identical. The cases cover counts of 0, positive and negative, steps shorter than the interval,
// and many intervals per step.
TEST_F(DelayedCallTest, SurplusLoopMatchesTheRecursion) {
  struct Case {
    double delay;
    int32_t repeat_count;
    std::vector<double> steps;
  };
  const Case cases[] = {
      {1, 3, {2.5, 0.5, 1}},  {0.3, 0, {1, 0.05, 2}}, {0.0001, 0, {0.01}},
      {0.25, 5, {1.0, 0.25}}, {1, -2, {3}},           {0.5, 2, {0.25, 0.25, 0.25}},
  };
  for (const Case& c : cases) {
    std::string results[2];
    for (int recursive = 0; recursive < 2; ++recursive) {
      Log calls;
      auto delayed = as3::make_ref<DelayedCall>();
      int n = 0;
      delayed->reset(calls.callback("call", [&](auto) { calls.lines.back() += " " + std::to_string(++n); }),
                     Value::null(), c.delay);
      delayed->repeat_count = c.repeat_count;
      for (double step : c.steps) {
        if (recursive) {
          recursive_step(*delayed, step);
        } else {
          delayed->advance_time(step);
        }
        calls.lines.push_back("frame " + as3::to_string(num(delayed->current_time)) + " " +
                              std::to_string(delayed->repeat_count));
      }
      results[recursive] = calls.joined();
    }
    EXPECT_EQ(results[0], results[1]) << c.delay << " x " << c.repeat_count;
  }
}

TEST_F(DelayedCallTest, HugeStepsEnd) {
  // About ten million intervals, then a step that no longer shrinks when an interval is taken.
  auto delayed = make(0.0001, 0);
  int calls = 0;
  delayed->call = Log::function([&](std::span<const Value>) {
    ++calls;
    return Value();
  });
  delayed->advance_time(1);
  // 1 s over 0.0001 s intervals is about 10000 calls. The tolerance of one absorbs the rounding of
  // the repeated subtraction.
  EXPECT_NEAR(calls, 10000, 1);
  calls = 0;
  // Infinity and 1e300 each make exactly one call, so the loop ends instead of spinning on a step
  // that subtraction cannot reduce.
  delayed->advance_time(std::numeric_limits<double>::infinity());
  EXPECT_EQ(calls, 1);
  calls = 0;
  delayed->advance_time(1e300);
  EXPECT_EQ(calls, 1);
}

// ---- TweenFunction ----

class TweenFunctionTest : public AnimationTest {
 protected:
  // Builds a linear TweenFunction whose target logs "f" and the eased number. on_complete appends
  // "in" or "out" depending on whether the tween was still in the default juggler when it fired.
  as3::Ref<TweenFunction> make(double time, double from, double to) {
    auto tween = as3::make_ref<TweenFunction>();
    tween->reset(log.callback("f"), "linear", time);
    tween->start_value = from;
    tween->end_value = to;
    tween->callbacks.on_start = log.callback("start");
    tween->callbacks.on_update = log.callback("update");
    tween->callbacks.on_complete = log.callback("complete", [this](auto) {
      log.lines.back() += animation::default_juggler()->contains(last_.get()) ? " in" : " out";
    });
    last_ = tween;
    return tween;
  }
  Log log;
  as3::Ref<TweenFunction> last_;
};

TEST_F(TweenFunctionTest, CallsTheFunctionWithTheEasedNumber) {
  auto tween = make(1, 0, 10);
  animation::default_juggler()->add(tween);
  for (int i = 0; i < 5; ++i)
    tween->advance_time(0.25);
  // Going from 0 to 10 in 0.25 s steps gives 2.5, 5, 7.5 and 10. onStart comes first, and "out"
  // shows removal from the default juggler before onComplete. The fifth step, after completion,
  // logs nothing.
  EXPECT_EQ(log.joined(), "start; f 2.5; update; f 5; update; f 7.5; update; f 10; update; complete out");
  EXPECT_TRUE(tween->is_complete());

  log.lines.clear();
  auto rounded = make(1, 0, 10);
  rounded->round_to_int = 1;
  rounded->callbacks.on_start = rounded->callbacks.on_update = rounded->callbacks.on_complete = Value::null();
  for (int i = 0; i < 4; ++i)
    rounded->advance_time(0.25);
  // Rounding turns 2.5 into 3 and 7.5 into 8.
  EXPECT_EQ(log.joined(), "f 3; f 5; f 8; f 10");
  // Numbers beyond the int range round as they are.
  log.lines.clear();
  auto large = make(1, 0, 6e9 + 2);
  large->round_to_int = 1;
  large->callbacks.on_start = large->callbacks.on_update = large->callbacks.on_complete = Value::null();
  for (int i = 0; i < 2; ++i)
    large->advance_time(0.5);
  // Half of 6e9 + 2 is 3000000001, which lies beyond the int32 range yet is passed whole.
  EXPECT_EQ(log.joined(), "f 3000000001; f 6000000002");

  // The surplus of an overshooting step is dropped: the last call passes exactly the end.
  log.lines.clear();
  auto over = make(1, -4, 4);
  over->callbacks.on_update = Value::null();
  over->advance_time(7);
  EXPECT_EQ(log.joined(), "start; f 4; complete out");
  // current_time keeps the full 7 s, though the value passed stops at the end, 4.
  EXPECT_DOUBLE_EQ(over->current_time, 7);
}

TEST_F(TweenFunctionTest, ResetTimesAndDelayedStarts) {
  for (auto [time, expected] : {std::pair{0.00005, 0.0001},
                                {0.0001, 0.0001},
                                {-1.0, 0.0001},
                                {0.0002, 0.0002},
                                {std::numeric_limits<double>::quiet_NaN(), 0.0001}}) {
    // A NaN time falls back to 0.0001 like the other too-short times.
    auto tween = make(time, 0, 1);
    EXPECT_DOUBLE_EQ(tween->total_time, expected) << time;
  }
  // A step ending exactly at 0 calls onStart, and so does the next one.
  auto delayed = make(2, 0, 1);
  delayed->callbacks.on_update = Value::null();
  // Starting at -1 delays the start by 1 s. The first 0.5 s reaches -0.5 and does nothing. The
  // second reaches 0 and logs start and f 0. The third logs start again and f 0.25, which is 0.5 s
  // of 2 s from 0 to 1.
  delayed->current_time = -1;
  delayed->advance_time(0.5);
  EXPECT_TRUE(log.lines.empty());
  delayed->advance_time(0.5);
  delayed->advance_time(0.5);
  EXPECT_EQ(log.joined(), "start; f 0; start; f 0.25");
  delayed->advance_time(0);
  EXPECT_EQ(log.lines.size(), 4u);
}

TEST_F(TweenFunctionTest, ErrorsOfTheStep) {
  auto tween = make(1, 0, 1);
  tween->transition = "null";
  // onStart runs before the transition is looked up, so "start" is logged even though the step
  // fails.
  EXPECT_EQ(error_of([&] { tween->advance_time(0.5); }), "ArgumentError: Invalid transiton: null");
  EXPECT_EQ(log.joined(), "start");
  tween->transition = "linear";
  tween->target = Value::null();
  // A null target fails as a call of null once the transition is valid.
  EXPECT_EQ(error_of([&] { tween->advance_time(0.25); }), "TypeError: null is not a function");
}

TEST_F(TweenFunctionTest, OnCompleteCanRestartItInTheDefaultJuggler) {
  Log restarts;
  auto tween = as3::make_ref<TweenFunction>();
  tween->reset(restarts.callback("f"), "linear", 1);
  // onComplete resets the time and re-adds the tween. It runs after the removal, so the re-add
  // sticks.
  tween->callbacks.on_complete = restarts.callback("complete", [&](auto) {
    tween->current_time = 0;
    animation::default_juggler()->add(tween);
  });
  animation::default_juggler()->add(tween);
  animation::default_juggler()->advance_time(1);
  EXPECT_TRUE(animation::default_juggler()->contains(tween.get()));
}

TEST_F(TweenFunctionTest, DisposeStopsItAtOnce) {
  auto first = make(1, 0, 1);
  auto second = make(1, 0, 1);
  first->callbacks.on_update = first->callbacks.on_start = Value::null();
  second->callbacks.on_update = second->callbacks.on_start = Value::null();
  // The first disposes the second in the same pass, before the second's turn.
  first->target = Log::function([&](std::span<const Value>) {
    second->dispose();
    return Value();
  });
  animation::default_juggler()->add(first);
  animation::default_juggler()->add(second);
  animation::default_juggler()->advance_time(1);
  EXPECT_EQ(log.joined(), "complete out");  // only the first's; the second was never called
  EXPECT_FALSE(animation::default_juggler()->contains(second.get()));
  EXPECT_TRUE(second->target.is_null() && second->callbacks.on_complete.is_null());
  // dispose clears the target and callbacks but keeps total_time.
  EXPECT_DOUBLE_EQ(second->total_time, 1);
}

}  // namespace
}  // namespace animation_test
