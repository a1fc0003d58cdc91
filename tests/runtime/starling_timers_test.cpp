// The runtime object's script timers on game time: ordering, rescheduling, clearing from inside a
// callback, and errors.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/starling.h"
#include "script/abc_file.h"
#include "script/error.h"
#include "script/function.h"
#include "script/ref.h"
#include "script/vm.h"

namespace {

class StarlingTimers : public ::testing::Test {
 protected:
  void SetUp() override { runtime::set_current_starling(starling); }
  void TearDown() override { runtime::set_current_starling(nullptr); }

  // A callback that records its name (and its first argument, when given).
  as3::Value recorder(std::string name) {
    return as3::make_object_value(as3::make_native_function(
        [this, name](as3::Vm&, const as3::Value&, std::span<const as3::Value> args) {
          fired.push_back(args.empty() ? name : name + ":" + as3::to_string(args[0]));
          return as3::Value();
        },
        0));
  }
  as3::Value acting(std::function<void()> body) {
    return as3::make_object_value(as3::make_native_function(
        [body](as3::Vm&, const as3::Value&, std::span<const as3::Value>) {
          body();
          return as3::Value();
        },
        0));
  }
  // Advances game time by dt seconds and runs the timer step.
  void step(double dt) {
    starling->elapsed += dt;
    starling->fire_due_timers();
  }

  as3::Vm vm{as3::AbcFile{}};
  as3::Ref<runtime::Starling> starling = as3::make_ref<runtime::Starling>();
  std::vector<std::string> fired;
};

TEST_F(StarlingTimers, FireByDueTimeThenIdAndOncePerStep) {
  EXPECT_EQ(starling->add_timer(recorder("late"), {}, false, 30), 1u);
  EXPECT_EQ(starling->add_timer(recorder("early"), {}, false, 10), 2u);
  starling->add_timer(recorder("tie-a"), {}, false, 20);
  starling->add_timer(recorder("tie-b"), {as3::Value::number(7)}, false, 20);
  starling->add_timer(recorder("zero"), {}, true, 0);            // an interval below 1 ms counts as 1
  starling->add_timer(recorder("nan"), {}, true, std::nan(""));  // never due
  step(0.05);
  EXPECT_EQ(fired, (std::vector<std::string>{"zero", "early", "tie-a", "tie-b:7", "late"}));
  fired.clear();
  step(0.05);  // the intervals are far behind but fire once per step
  EXPECT_EQ(fired, (std::vector<std::string>{"zero"}));
  EXPECT_EQ(starling->next_timer_id, 7u);
  EXPECT_EQ(starling->timers.size(), 2u);
}

TEST_F(StarlingTimers, ClearedInsideAnotherCallbackOrItselfAndAddedInsideWaits) {
  uint32_t self_id = 0;
  starling->add_timer(acting([&] {
                        fired.push_back("first");
                        starling->timers.erase(2);
                        starling->add_timer(recorder("added"), {}, false, 0);
                      }),
                      {}, false, 0);
  starling->add_timer(recorder("cleared"), {}, false, 0);
  self_id = starling->add_timer(acting([&] {
                                  fired.push_back("self");
                                  starling->timers.erase(self_id);
                                }),
                                {}, true, 0);
  step(0);
  EXPECT_EQ(fired, (std::vector<std::string>{"first", "self"}));
  fired.clear();
  step(0);
  EXPECT_EQ(fired, (std::vector<std::string>{"added"}));
  EXPECT_TRUE(starling->timers.empty());
}

TEST_F(StarlingTimers, ErrorLeavesTheStepAndLaterTimersStayPending) {
  starling->add_timer(as3::Value::number(3), {}, true, 10);  // not a function: fails every firing
  starling->add_timer(recorder("after"), {}, false, 10);
  EXPECT_THROW(step(0.01), as3::Error);  // rescheduled before it failed; "after" not reached
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(starling->timers.at(1).due, 20);
  step(0);
  EXPECT_EQ(fired, (std::vector<std::string>{"after"}));
  EXPECT_THROW(step(0.01), as3::Error);  // and it keeps failing once per step
}

TEST(StarlingGlobal, NullUntilInstalledAndAfterCleared) {
  EXPECT_EQ(runtime::current_starling(), nullptr);
  auto starling = as3::make_ref<runtime::Starling>();
  runtime::set_current_starling(starling);
  EXPECT_EQ(runtime::current_starling(), starling.get());
  runtime::set_current_starling(nullptr);
  EXPECT_EQ(runtime::current_starling(), nullptr);
}

}  // namespace
