// The runtime object: the order of the frame advance, mouse input turned into touches, the stage
// size, the global object's life through boot and shutdown, and the default juggler of each record.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/juggler.h"
#include "display/container.h"
#include "display/touch.h"
#include "natives/native_stage.h"
#include "player/runtime_driver.h"
#include "runtime/runtime_globals.h"
#include "runtime/starling.h"
#include "script/abc_file.h"
#include "script/function.h"
#include "script/ref.h"
#include "script/vm.h"

namespace {

// Each test gets a 320x200 runtime object installed as the current one in SetUp and uninstalled in
// TearDown, so no later test finds a runtime object left behind. Members initialise in declaration
// order, so the Vm exists before the runtime object.
class StarlingRuntime : public ::testing::Test {
 protected:
  void SetUp() override { runtime::set_current_starling(starling); }
  void TearDown() override { runtime::set_current_starling(nullptr); }

  // The callback logs its name with the game time it saw. std::to_string prints six decimals, so
  // 0.5 s is logged as "0.500000", which lets one string check both the call order and the time.
  // The lambda captures this, so the value must not outlive the fixture.
  as3::Value recorder(std::string name) {
    return as3::make_object_value(as3::make_native_function(
        [this, name](as3::Vm&, const as3::Value&, std::span<const as3::Value>) {
          seen.push_back(name + " " + std::to_string(starling->elapsed));
          return as3::Value();
        },
        0));
  }

  as3::Vm vm{as3::AbcFile{}};
  as3::Ref<runtime::Starling> starling = as3::make_ref<runtime::Starling>(320, 200);
  std::vector<std::string> seen;
};

// A one-shot timer with a 0 ms delay and an enterFrame listener both log 0.5, so the time was
// added before either ran. enterFrame is logged before the timer, and the default juggler gains
// exactly the same 0.5 s.
TEST_F(StarlingRuntime, AdvanceAddsTimeThenBroadcastsThenJugglesThenFiresTimers) {
  starling->add_timer(recorder("timer"), {}, false, 0);
  starling->stage->add_listener("enterFrame", recorder("enterFrame"));
  // The default juggler is global, so the test reads its time first and compares the change, not
  // an absolute value.
  const double juggled = animation::default_juggler()->elapsed_time;
  player::advance_time(*starling, 0.5);
  EXPECT_EQ(seen, (std::vector<std::string>{"enterFrame 0.500000", "timer 0.500000"}));
  EXPECT_EQ(animation::default_juggler()->elapsed_time, juggled + 0.5);
  player::advance_time(*starling, 0.25);
  EXPECT_EQ(seen.back(), "enterFrame 0.750000");  // the one-shot timer is gone
}

TEST_F(StarlingRuntime, MouseInputBecomesTouchZero) {
  using runtime::MouseAction;
  struct Case {
    std::vector<MouseAction> actions;
    std::vector<std::string> phases;
  };
  // Each case is a fresh sequence of mouse actions and the touch phases it must queue, in order of
  // arrival. Three actions ending in a release and a move yield four touches, so one of them
  // queues two.
  const Case cases[] = {
      {{MouseAction::move}, {"hover"}},
      {{MouseAction::hover}, {"hover"}},
      {{MouseAction::down, MouseAction::move}, {"began", "moved"}},
      {{MouseAction::down, MouseAction::up, MouseAction::move}, {"began", "ended", "hover", "hover"}},
      {{MouseAction::down, MouseAction::hover}, {"began", "hover"}},
  };
  for (const Case& c : cases) {
    // A new runtime object per case keeps one case's queue out of the next.
    auto fresh = as3::make_ref<runtime::Starling>(10, 10);
    for (const MouseAction action : c.actions)
      fresh->mouse_to_touch(action, 3, 4);
    std::vector<std::string> phases;
    // The queue takes new inputs at the front.
    for (auto it = fresh->touch_processor->queue.rbegin(); it != fresh->touch_processor->queue.rend(); ++it) {
      // Every touch made from the mouse has ID 0 and the position passed in (3, 4).
      EXPECT_EQ(it->touchID, 0);
      EXPECT_EQ(it->globalX, 3);
      EXPECT_EQ(it->globalY, 4);
      phases.push_back(it->phase);
    }
    // &c - cases prints the index of the failing case.
    EXPECT_EQ(phases, c.phases) << &c - cases;
  }
}

TEST_F(StarlingRuntime, StageSizeReachesBothStages) {
  EXPECT_EQ(starling->stage->stage_width, 320);
  EXPECT_EQ(starling->native_stage->height, 200);
  // One call has to update the display stage and the native stage together. The native stage's
  // displayState stays "normal".
  starling->set_stage_size(640, 480);
  EXPECT_EQ(starling->stage->stage_width, 640);
  EXPECT_EQ(starling->stage->stage_height, 480);
  EXPECT_EQ(starling->native_stage->width, 640);
  EXPECT_EQ(starling->native_stage->height, 480);
  EXPECT_EQ(starling->native_stage->displayState, "normal");
}

// boot_runtime installs the object it returns as the current one; shutdown_runtime clears it. The
// watch expires once the local Ref is dropped and shutdown runs, so nothing else may keep it
// alive.
TEST(StarlingBoot, TheGlobalObjectLivesFromBootToShutdown) {
  as3::Vm vm{as3::AbcFile{}};
  // Cleared first so the null check does not depend on what an earlier test left.
  runtime::set_current_starling(nullptr);
  EXPECT_EQ(runtime::current_starling(), nullptr);
  as3::Ref<runtime::Starling> booted = player::boot_runtime(vm, runtime::BootConfig{nullptr, {}, 100, 50});
  EXPECT_EQ(runtime::current_starling(), booted.get());
  EXPECT_EQ(booted->stage->stage_width, 100);
  as3::WeakRef<runtime::Starling> watch = booted;
  booted.reset();
  player::shutdown_runtime();
  EXPECT_EQ(runtime::current_starling(), nullptr);
  EXPECT_TRUE(watch.expired());
}

// Catches a default juggler that outlives its record: what one run left in it would play on in the
// next.
TEST(RuntimeGlobalsRecord, EachRecordMakesItsOwnDefaultJugglerOnFirstUse) {
  // A fresh record makes sure the juggler is created here on first use, not inherited from an
  // earlier test.
  runtime::runtime_globals() = runtime::RuntimeGlobals{};
  animation::Juggler* juggler = animation::default_juggler();
  ASSERT_NE(juggler, nullptr);
  EXPECT_EQ(animation::default_juggler(), juggler) << "one juggler while the record lives";
  // A weak reference to the record's own juggler field shows whether assigning a new record
  // releases it.
  as3::WeakRef<animation::Juggler> watch = runtime::runtime_globals().juggler;
  runtime::runtime_globals() = runtime::RuntimeGlobals{};
  EXPECT_TRUE(watch.expired()) << "a new record releases the old juggler";
  EXPECT_NE(animation::default_juggler(), nullptr);
  // Reset again so this test's juggler is not handed to the next test.
  runtime::runtime_globals() = runtime::RuntimeGlobals{};
}

}  // namespace
