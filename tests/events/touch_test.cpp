// Touches and the touch processor: batches, the core.Global hooks, hit tests, hover and hover-out,
// the one touch event per batch, cancelling, and hooks or listeners that change things meanwhile.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/container.h"
#include "display/quad.h"
#include "display/touch.h"
#include "player/runtime_driver.h"
#include "runtime/starling.h"
#include "script/error.h"
#include "script/packages.h"
#include "script/ref.h"
#include "script/vm.h"
#include "tests/events/events_fixture.h"

namespace {

using display::Touch;
using display::TouchEvent;
using display::TouchProcessor;
using events_test::add;
using events_test::Value;
using Strings = std::vector<std::string>;

as3::NativeClass global_class;  // the game's core.Global, as the tests stand in for it

// Touch 0 as a listener saw it.
struct Seen {
  std::string phase;
  double globalX, previousGlobalX;
  const display::DisplayObject* target;
  bool cancelled;
};

std::string name_of(const Value& v) {
  if (auto* object = v.object_as<display::DisplayObject>()) return object->name;
  return v.is_null() ? "null" : as3::to_string(v);
}

class Touches : public events_test::EventsTest {
 protected:
  void SetUp() override {
    if (!with_global) return;
    as3::NativeClass& g = machine->add_class(global_class, "core", "Global", &as3::object_native_class, {});
    g.add_static_method("onMouseDown", 0, [this](as3::Vm&, const Value&, as3::Args) {
      log.push_back("down");
      if (on_down) on_down();
      return Value();
    });
    g.add_static_method("onMouseUp", 1, [this](as3::Vm&, const Value&, as3::Args args) {
      log.push_back("up:" + name_of(as3::arg(args, 0)));
      return Value();
    });
    g.add_static_method("onHover", 1, [this](as3::Vm&, const Value&, as3::Args args) {
      log.push_back("hover:" + name_of(as3::arg(args, 0)));
      return Value();
    });
  }

  // Logs "<listener's object>@<event target>" and the touch of id 0 as the listener sees it.
  void listen(display::DisplayObject& object) {
    std::string name = object.name;
    object.add_listener("touch", function(1, [this, name](as3::Args args) {
                          auto* event = args[0].object_as<TouchEvent>();
                          log.push_back(name + "@" + name_of(event->target));
                          auto* list = event->data.object_as<as3::Array>();
                          for (const Value& element : list->elements) {
                            if (auto* touch = element.object_as<Touch>(); touch && touch->id == 0) {
                              seen.push_back(Seen{touch->phase, touch->globalX, touch->previousGlobalX,
                                                  touch->target.get(), touch->cancelled});
                            }
                          }
                          if (in_listener) in_listener(*event);
                        }));
  }
  void listen_all() {
    listen(*stage);
    listen(*s);
    listen(*qa);
    listen(*qb);
  }
  template <class T>
  as3::Ref<T> named(as3::Ref<T> object, const char* name) {
    object->name = name;
    return object;
  }

  bool with_global = true;
  // stage (100 x 100) > S > [A at (0, 0), B at (20, 0)], both 10 x 10
  as3::Ref<display::Stage> stage = named(display::make_stage(100, 100), "stage");
  as3::Ref<display::Sprite> s = named(add(*stage, as3::make_ref<display::Sprite>()), "S");
  as3::Ref<display::Quad> qa = named(add(*s, display::make_quad(10, 10, 0)), "A");
  as3::Ref<display::Quad> qb = [this] {
    auto q = named(add(*s, display::make_quad(10, 10, 0)), "B");
    q->set_x(20);
    return q;
  }();
  as3::Ref<TouchProcessor> processor = display::make_touch_processor(stage.get());
  std::vector<Seen> seen;
  std::function<void()> on_down;
  std::function<void(TouchEvent&)> in_listener;
};

// Catches an advance that calls hooks, looks up core.Global or dispatches with nothing queued.
TEST_F(Touches, EmptyQueueOnlyAddsTheTimeStep) {
  listen_all();
  processor->advance_time(0.5);
  processor->advance_time(0.25);
  EXPECT_EQ(processor->elapsedTime, 0.75);
  EXPECT_TRUE(log.empty());
}

// Catches the press and the release merged into one batch, the release's hook told the new target
// instead of the pressed one, or the ended touch kept.
TEST_F(Touches, PressAndReleaseInOneFrameGiveThreeBatches) {
  listen(*qa);
  listen(*stage);
  processor->enqueue(0, "began", 5, 5);
  processor->enqueue(0, "ended", 5, 5);
  processor->enqueue(0, "hover", 5, 5);
  processor->advance_time(0.1);
  EXPECT_EQ(log, (Strings{"down", "A@A", "stage@A", "up:A", "A@A", "stage@A", "A@A", "stage@A"}));
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].phase, "began");
  EXPECT_EQ(seen[2].phase, "ended");
  EXPECT_EQ(seen[4].phase, "hover");
  ASSERT_EQ(processor->currentTouches.size(), 1u);
  EXPECT_EQ(processor->currentTouches[0]->phase, "hover");
  EXPECT_EQ(processor->currentTouches[0]->previousGlobalX, 0);  // a new touch
}

// Catches a second press of a held touch taken as a press again, and the same id's next input
// left for the next batch although the press was dropped.
TEST_F(Touches, SecondPressOfAHeldTouchIsDropped) {
  listen(*qa);
  processor->enqueue(0, "began", 5, 5);
  processor->advance_time(0.1);
  log.clear();
  seen.clear();
  processor->enqueue(0, "began", 6, 6);
  processor->enqueue(0, "moved", 7, 7);
  processor->advance_time(0.1);
  EXPECT_EQ(log, (Strings{"A@A"}));  // no onMouseDown, one batch
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].phase, "moved");
  EXPECT_EQ(seen[0].globalX, 7);
  EXPECT_EQ(seen[0].previousGlobalX, 5);
}

// Catches several inputs of one id processed in one batch (losing the intermediate position) and
// a moved touch not made stationary at the start of the next batch.
TEST_F(Touches, EachInputOfOneIdHasItsOwnBatch) {
  listen(*qa);
  processor->enqueue(0, "began", 1, 1);
  processor->advance_time(0.1);
  seen.clear();
  processor->enqueue(0, "moved", 2, 1);
  processor->enqueue(0, "moved", 3, 1);
  processor->advance_time(0.1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].previousGlobalX, 1);
  EXPECT_EQ(seen[0].globalX, 2);
  EXPECT_EQ(seen[1].previousGlobalX, 2);
  EXPECT_EQ(seen[1].globalX, 3);
  EXPECT_EQ(seen[1].phase, "moved");
  EXPECT_EQ(seen[1].target, qa.get());  // a moved touch keeps the press's target
}

// Catches hover-out missing, sent after the new chain, or delivered twice to the objects both
// chains share.
TEST_F(Touches, HoverFromOneObjectToAnotherTellsTheOldChainFirst) {
  listen_all();
  processor->enqueue(0, "hover", 5, 5);
  processor->advance_time(0.1);
  EXPECT_EQ(log, (Strings{"A@A", "S@A", "stage@A"}));  // no onHover: nothing was hovered before
  log.clear();
  processor->enqueue(0, "hover", 25, 5);
  processor->advance_time(0.1);
  EXPECT_EQ(log, (Strings{"hover:B", "A@A", "S@A", "stage@A", "B@B"}));
  log.clear();
  processor->enqueue(0, "hover", 26, 5);
  processor->advance_time(0.1);
  EXPECT_EQ(log, (Strings{"hover:B", "B@B", "S@B", "stage@B"}));  // the same object: no hover-out
}

// Catches a press outside the stage that finds a target, skips its hook, or sends an event.
TEST_F(Touches, PressOutsideTheStageHasNoTarget) {
  listen_all();
  processor->enqueue(0, "began", 500, 500);
  processor->enqueue(0, "ended", 500, 500);
  processor->advance_time(0.1);
  EXPECT_EQ(log, (Strings{"down", "up:null"}));
  EXPECT_TRUE(processor->currentTouches.empty());
}

// Catches an event whose data leaves out touches without input in this batch, or whose timestamp
// is not the latest update's.
TEST_F(Touches, EventDataListsEveryCurrentTouch) {
  std::vector<std::pair<std::size_t, double>> events;  // touches in data, timestamp
  qa->add_listener("touch", function(1, [&](as3::Args args) {
                     auto* event = args[0].object_as<TouchEvent>();
                     events.emplace_back(event->data.object_as<as3::Array>()->elements.size(),
                                         event->timestamp);
                   }));
  processor->enqueue(1, "hover", 50, 50);
  processor->advance_time(1);
  processor->enqueue(0, "hover", 5, 5);
  processor->advance_time(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (std::pair<std::size_t, double>{2, 2.0}));
}

// Catches cancelling that skips the release hook or the listeners, leaves touches or inputs
// behind, or marks hovering touches as cancelled.
TEST_F(Touches, CancellingEndsThePressedTouchAndForgetsEverything) {
  listen(*qa);
  processor->enqueue(0, "began", 5, 5);
  processor->advance_time(0.1);
  processor->enqueue(0, "moved", 6, 6);  // still queued when cancelled
  log.clear();
  seen.clear();
  processor->cancel_touches();
  EXPECT_EQ(log, (Strings{"up:A", "A@A"}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].phase, "ended");
  EXPECT_TRUE(seen[0].cancelled);
  EXPECT_TRUE(processor->currentTouches.empty());
  EXPECT_TRUE(processor->queue.empty());
  processor->advance_time(0.1);
  EXPECT_EQ(log.size(), 2u);
}

// Catches a stop flag that ends every later chain at once, or is forgotten between chains.
TEST_F(Touches, StopPropagationEndsEachLaterChainAtItsFirstNewListener) {
  listen_all();
  in_listener = [](TouchEvent& event) { event.stopsPropagation = true; };
  processor->enqueue(0, "hover", 5, 5);
  processor->enqueue(1, "hover", 25, 5);
  processor->advance_time(0.1);
  EXPECT_EQ(log, (Strings{"A@A", "B@B"}));
}

// Catches hooks or listeners that queue inputs (processed in a later batch of the same advance) or
// cancel the touches, invalidating what the pass walks; and a touched object freed by its listener
// (under the address sanitizer).
TEST_F(Touches, HooksAndListenersMayChangeTheProcessorAndTheTree) {
  listen(*stage);
  on_down = [&] { processor->enqueue(0, "ended", 5, 5); };
  processor->enqueue(0, "began", 5, 5);
  processor->advance_time(0.1);
  EXPECT_EQ(log, (Strings{"down", "stage@A", "up:A", "stage@A"}));

  log.clear();
  on_down = nullptr;
  as3::WeakRef<display::Quad> watch = qa;
  qa->add_listener("touch", function(1, [&](as3::Args) {
                     if (!qa) return;  // reached again by the nested pass
                     qa->remove_from_parent(true);
                     qa.reset();
                     processor->cancel_touches();  // a nested pass over the same touch
                   }));
  processor->enqueue(0, "began", 5, 5);
  processor->enqueue(1, "began", 25, 5);
  processor->advance_time(0.1);
  EXPECT_EQ(log, (Strings{"down", "down", "up:A", "up:B", "stage@A", "stage@A"}));
  EXPECT_TRUE(processor->currentTouches.empty());
  EXPECT_TRUE(watch.expired());
}

class TouchesWithoutGlobal : public Touches {
 protected:
  TouchesWithoutGlobal() { with_global = false; }
};

// Catches a missing core.Global that is ignored, or a failure that loses the queued inputs of the
// batches not yet run.
TEST_F(TouchesWithoutGlobal, MissingCoreGlobalFailsAndKeepsLaterInputs) {
  processor->enqueue(0, "hover", 5, 5);
  processor->enqueue(0, "began", 5, 5);
  EXPECT_EQ(error_of([&] { processor->advance_time(0.1); }), "ReferenceError: core.Global is not defined");
  EXPECT_EQ(processor->queue.size(), 1u);
}

// The road of one left click through the runtime object: the mouse becomes touch 0, the frame
// advance processes it, the listener runs and reaches its target. Catches a wrong phase from the
// mouse conversion, the release's hover missing, or the enterFrame broadcast before the touches.
TEST_F(Touches, OneLeftClickFromTheMouseToTheListener) {
  auto runtime = as3::make_ref<runtime::Starling>(100, 100);
  auto quad = named(add(*runtime->stage, display::make_quad(10, 10, 0)), "Q");
  quad->set_x(40);
  quad->add_listener("touch", function(1, [&](as3::Args args) {
                       auto* event = args[0].object_as<TouchEvent>();
                       auto* target = event->target.object_as<display::Quad>();
                       auto touches = event->get_touches(target, std::nullopt);
                       log.push_back(name_of(event->target) + ":" + touches.at(0)->phase);
                       target->set_alpha(0.5);
                     }));
  runtime->stage->add_listener("enterFrame", function(0, [&](as3::Args) { log.push_back("frame"); }));
  runtime->mouse_to_touch(runtime::MouseAction::move, 45, 5);
  player::advance_time(*runtime, 1.0 / 60);
  runtime->mouse_to_touch(runtime::MouseAction::down, 45, 5);
  runtime->mouse_to_touch(runtime::MouseAction::move, 46, 5);
  runtime->mouse_to_touch(runtime::MouseAction::up, 46, 5);
  player::advance_time(*runtime, 1.0 / 60);
  EXPECT_EQ(log, (Strings{"Q:hover", "frame", "down", "Q:began", "Q:moved", "up:Q", "Q:ended", "Q:hover",
                          "frame"}));
  EXPECT_EQ(quad->alpha(), 0.5);
  EXPECT_FALSE(runtime->button_down);
}

}  // namespace

namespace {

// A scripted tap on a sensor presses the centre of the sensor's own bounds, mapped to the stage,
// through the mouse. Catches a hit test that disagrees with that mapping (a scaled, rotated and
// pivoted parent), so the tap would land beside its sensor.
TEST_F(Touches, TapAtASensorsCentreReachesTheSensor) {
  auto runtime = as3::make_ref<runtime::Starling>(400, 300);
  auto panel = add(*runtime->stage, as3::make_ref<display::Sprite>());
  panel->set_x(200);
  panel->set_y(100);
  panel->set_scale_x(1.5);
  panel->set_rotation(0.3);
  panel->set_pivot_x(20);
  auto decoy = add(*panel, display::make_quad(40, 40, 0));
  auto sensor = named(add(*panel, display::make_quad(30, 20, 0)), "door");
  sensor->set_x(40);
  sensor->set_y(10);
  std::vector<std::string> phases;
  sensor->add_listener("touch", function(1, [&](as3::Args args) {
                         auto touches =
                             args[0].object_as<TouchEvent>()->get_touches(sensor.get(), std::nullopt);
                         phases.push_back(touches.empty() ? "none" : touches[0]->phase);
                       }));
  gfx::Rect r = sensor->get_bounds(sensor.get());
  auto [x, y] = sensor->local_to_global(r.x + r.width * 0.5, r.y + r.height * 0.5);
  runtime->mouse_to_touch(runtime::MouseAction::move, x, y);
  runtime->mouse_to_touch(runtime::MouseAction::down, x, y);
  player::advance_time(*runtime, 1.0 / 60);
  runtime->mouse_to_touch(runtime::MouseAction::up, x, y);
  player::advance_time(*runtime, 1.0 / 60);
  EXPECT_EQ(phases, (Strings{"hover", "began", "ended", "hover"}));
  EXPECT_EQ(log, (Strings{"down", "up:door"}));
}

}  // namespace
