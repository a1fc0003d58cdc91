// Delivery of events to listeners: argument counts, bubbling and the stop flags, target bookkeeping,
// broadcast order, and listeners that change lists, the tree or the event while it is delivered.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/container.h"
#include "display/event.h"
#include "script/error.h"
#include "script/ref.h"
#include "tests/events/events_fixture.h"

namespace {

using display::dispatch_event;
using display::dispatch_event_with;
using display::Event;
using display::Sprite;
using events_test::add;
using events_test::Value;
using events_test::value_of;
using Strings = std::vector<std::string>;
using Named = std::vector<std::pair<as3::Ref<display::DisplayObject>, const char*>>;

class Dispatch : public events_test::EventsTest {
 protected:
  // stage > a > b > c
  as3::Ref<display::Stage> stage = display::make_stage(100, 100);
  as3::Ref<Sprite> a = add(*stage, as3::make_ref<Sprite>());
  as3::Ref<Sprite> b = add(*a, as3::make_ref<Sprite>());
  as3::Ref<Sprite> c = add(*b, as3::make_ref<Sprite>());
};

// Catches listeners called with the wrong arguments for their declared parameter count, or data
// read before an earlier listener changed it.
TEST_F(Dispatch, ListenerGetsArgumentsByItsParameterCount) {
  struct Case {
    int arity;
    const char* logged;
  } cases[] = {{0, "f"}, {1, "f:1"}, {2, "f:2"}, {3, "f:2"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.arity);
    log.clear();
    auto object = as3::make_ref<Sprite>();
    auto event = as3::make_ref<Event>("ping", false, Value::number(1));
    std::vector<Value> seen;
    object->add_listener("ping", listener("first", 1, [&](as3::Args) { event->data = Value::number(2); }));
    object->add_listener(
        "ping", listener("f", k.arity, [&](as3::Args args) { seen.assign(args.begin(), args.end()); }));
    dispatch_event(*object, *event);
    EXPECT_EQ(log, (Strings{"first:1", k.logged}));
    if (k.arity >= 1) {
      EXPECT_EQ(seen.at(0).object_ptr(), event.get());
    }
    if (k.arity >= 2) {
      EXPECT_EQ(seen.at(1).as_number(), 2);
    }
  }
}

// Catches a non-function listener that is skipped silently or fails at registration.
TEST_F(Dispatch, NonFunctionListenerFailsWhenTheEventReachesIt) {
  c->add_listener("ping", listener("before"));
  c->add_listener("ping", Value::number(5));
  c->add_listener("ping", listener("after"));
  std::string error = error_of([&] { dispatch_event_with(*c, "ping", false, Value()); });
  EXPECT_EQ(error, "TypeError: 5 is not a function");
  EXPECT_EQ(log, (Strings{"before:1"}));
}

// Catches bubbling in the wrong order, skipped ancestors, and a target that moves along the chain.
TEST_F(Dispatch, BubblingEventGoesFromTheObjectUpToTheStage) {
  auto event = as3::make_ref<Event>("ping", true, Value());
  for (auto [object, name] : Named{{stage, "stage"}, {a, "a"}, {b, "b"}, {c, "c"}}) {
    object->add_listener("ping", listener(name, 0, [&, object = object.get()](as3::Args) {
                           EXPECT_EQ(event->target.object_ptr(), c.get());
                           EXPECT_EQ(event->currentTarget.object_ptr(), object);
                         }));
  }
  dispatch_event(*c, *event);
  EXPECT_EQ(log, (Strings{"c", "b", "a", "stage"}));
}

// Catches stop flags that are ignored, cleared again, or stop too much (the target's other
// listeners after stopPropagation) or too little.
TEST_F(Dispatch, StopFlagsEndTheDeliveryWhereTheyShould) {
  struct Case {
    const char* stop;
    Strings logged;
  } cases[] = {
      {"stopPropagation", {"c1", "c2"}},
      {"stopImmediatePropagation", {"c1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stop);
    log.clear();
    auto event = as3::make_ref<Event>("ping", true, Value());
    std::string stop = k.stop;
    auto stopper = [&, stop](as3::Args) {
      event->stopsPropagation = true;
      if (stop == "stopImmediatePropagation") event->stopsImmediatePropagation = true;
    };
    auto target = as3::make_ref<Sprite>();
    add(*b, target);
    target->add_listener("ping", listener("c1", 0, stopper));
    target->add_listener("ping", listener("c2", 0));
    b->add_listener("ping", listener("b", 0));
    dispatch_event(*target, *event);
    EXPECT_EQ(log, k.logged);
    b->remove_listeners("ping");
  }
}

// Catches a stopped event that, dispatched again from an object without listeners, skips the
// first ancestor that has some or goes on past it.
TEST_F(Dispatch, StoppedEventReachesOnlyTheFirstObjectWithListenersWhenDispatchedAgain) {
  auto event = as3::make_ref<Event>("ping", true, Value());
  event->stopsPropagation = true;
  b->add_listener("ping", listener("b1", 0));
  b->add_listener("ping", listener("b2", 0));
  a->add_listener("ping", listener("a", 0));
  dispatch_event(*c, *event);
  EXPECT_EQ(log, (Strings{"b1", "b2"}));
  log.clear();
  event->stopsImmediatePropagation = true;
  dispatch_event(*c, *event);
  EXPECT_EQ(log, (Strings{"b1"}));
}

// Catches a bubbling event from a dispatcher outside the display list reaching anything else.
TEST_F(Dispatch, NonDisplayDispatcherGetsOnlyItsOwnListeners) {
  auto native_stage = as3::make_ref<as3::EventDispatcher>();
  native_stage->add_listener("mouseWheel", listener("wheel", 0));
  stage->add_listener("mouseWheel", listener("stage", 0));
  auto event = as3::make_ref<Event>("mouseWheel", true, Value());
  dispatch_event(*native_stage, *event);
  EXPECT_EQ(log, (Strings{"wheel"}));
  EXPECT_EQ(event->target.object_ptr(), native_stage.get());
}

// Catches target and currentTarget set when nobody could hear the event, an empty entry treated
// like no entry, and dispatchEventWith creating events for an empty list.
TEST_F(Dispatch, TargetFollowsTheEntryRulesOfDispatch) {
  auto fresh = [] { return as3::make_ref<Event>("ping", false, Value()); };

  auto event = fresh();
  dispatch_event(*c, *event);  // no entry at all
  EXPECT_TRUE(event->target.is_undefined());
  EXPECT_TRUE(event->currentTarget.is_undefined());

  Value f = listener("f", 0);
  c->add_listener("ping", f);
  dispatch_event(*c, *event);
  EXPECT_EQ(event->target.object_ptr(), c.get());
  EXPECT_EQ(event->currentTarget.object_ptr(), c.get());

  c->remove_listener("ping", f);  // the entry stays, empty
  event = fresh();
  dispatch_event(*c, *event);
  EXPECT_EQ(event->target.object_ptr(), c.get());
  EXPECT_TRUE(event->currentTarget.is_undefined());
  EXPECT_FALSE(c->has_listener("ping"));

  c->remove_listeners("ping");
  event = fresh();
  dispatch_event(*c, *event);
  EXPECT_TRUE(event->target.is_undefined());

  // dispatchEventWith asks for listeners, not for an entry: nothing runs, and nothing reaches
  // the ancestors of a non-bubbling type either.
  log.clear();
  b->add_listener("ping", listener("b", 0));
  dispatch_event_with(*c, "ping", false, Value());
  EXPECT_TRUE(log.empty());
  dispatch_event_with(*c, "ping", true, Value());
  EXPECT_EQ(log, (Strings{"b"}));
}

// Catches an inner dispatch of the same event that leaves the inner target behind, or an outer
// dispatch that loses its target.
TEST_F(Dispatch, NestedDispatchOfTheSameEventRestoresTheOuterTarget) {
  auto other = as3::make_ref<Sprite>();
  auto event = as3::make_ref<Event>("ping", false, Value());
  std::vector<as3::Object*> targets;
  other->add_listener(
      "ping", listener("inner", 0, [&](as3::Args) { targets.push_back(event->target.object_ptr()); }));
  c->add_listener("ping", listener("outer", 0, [&](as3::Args) {
                    dispatch_event(*other, *event);
                    targets.push_back(event->target.object_ptr());
                  }));
  dispatch_event(*c, *event);
  EXPECT_EQ(targets, (std::vector<as3::Object*>{other.get(), c.get()}));
  EXPECT_EQ(event->target.object_ptr(), c.get());
  EXPECT_EQ(event->currentTarget.object_ptr(), other.get());
}

// Catches an error swallowed by the delivery, or the listeners after the failing one still run.
TEST_F(Dispatch, ListenerErrorLeavesTheDispatchAtOnce) {
  c->add_listener("ping", listener("c", 0, [](as3::Args) { throw as3::Error("Error: boom"); }));
  b->add_listener("ping", listener("b", 0));
  EXPECT_EQ(error_of([&] { dispatch_event_with(*c, "ping", true, Value()); }), "Error: boom");
  EXPECT_EQ(log, (Strings{"c"}));
}

// Listener changes during a delivery. Catches an invalid iterator over the list being changed, a
// listener added now and called at once, a removed later listener skipped in this delivery, and a
// removal that does not hold for the next delivery.
TEST_F(Dispatch, ListenerChangesDuringDeliveryHoldFromTheNextDelivery) {
  struct Case {
    const char* name;
    Strings first;
    Strings second;
  } cases[] = {
      {"removes itself", {"x", "f2", "f3"}, {"f2", "f3"}},
      {"removes a later one", {"x", "f2", "f3"}, {"x", "f3"}},
      {"adds one", {"x", "f2", "f3"}, {"x", "f2", "f3", "new"}},
      {"removes every type", {"x", "f2", "f3"}, {}},
      {"removes its own type", {"x", "f2", "f3"}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log.clear();
    auto object = as3::make_ref<Sprite>();
    std::string name = k.name;
    Value x, f2 = listener("f2", 0);
    x = listener("x", 0, [&, name](as3::Args) {
      if (name == "removes itself") object->remove_listener("ping", x);
      if (name == "removes a later one") object->remove_listener("ping", f2);
      if (name == "adds one") object->add_listener("ping", listener("new", 0));
      if (name == "removes every type") object->listeners.clear();
      if (name == "removes its own type") object->remove_listeners("ping");
      // Grow the list and shrink it back, so a walk over its storage would read freed memory.
      std::vector<Value> pads;
      for (int i = 0; i < 64; ++i) {
        pads.push_back(listener("pad", 0));
        object->add_listener("ping", pads.back());
      }
      for (const Value& pad : pads)
        object->remove_listener("ping", pad);
    });
    object->add_listener("ping", x);
    object->add_listener("ping", f2);
    object->add_listener("ping", listener("f3", 0));
    dispatch_event_with(*object, "ping", false, Value());
    EXPECT_EQ(log, k.first);
    log.clear();
    dispatch_event_with(*object, "ping", false, Value());
    EXPECT_EQ(log, k.second);
    x = Value();  // the closure refers to itself through x
  }
}

// A listener that drops the last owner of the object it listens on, or disposes it, or takes the
// chain apart. Catches use after free of the dispatcher, the event or chain members (under the
// address sanitizer), and a chain that changes while the event bubbles.
TEST_F(Dispatch, ListenerMayFreeOrDisposeItsTargetDuringDelivery) {
  struct Case {
    const char* name;
    Strings logged;
  } cases[] = {
      {"removes the target from its parent", {"c1", "c2", "b", "a", "stage"}},
      {"disposes the target's parent", {"c1", "c2", "b", "a", "stage"}},
      {"drops the whole tree", {"c1", "c2", "b", "a", "stage"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log.clear();
    auto root = display::make_stage(10, 10);
    auto pa = add(*root, as3::make_ref<Sprite>());
    auto pb = add(*pa, as3::make_ref<Sprite>());
    auto target = add(*pb, as3::make_ref<Sprite>());
    as3::WeakRef<Sprite> watch = target;
    std::string name = k.name;
    target->add_listener("ping", listener("c1", 0, [&, name](as3::Args) {
                           if (name == "removes the target from its parent") target->remove_from_parent(true);
                           if (name == "disposes the target's parent") pb->remove_and_dispose();
                           if (name == "drops the whole tree") root.reset(), pa.reset(), pb.reset();
                           target.reset();
                         }));
    target->add_listener("ping", listener("c2", 0));
    pb->add_listener("ping", listener("b", 0));
    pa->add_listener("ping", listener("a", 0));
    root->add_listener("ping", listener("stage", 0));
    auto event = as3::make_ref<Event>("ping", true, Value());
    dispatch_event(*watch.lock(), *event);
    EXPECT_EQ(log, k.logged);
    event.reset();  // its target was the last owner
    EXPECT_TRUE(watch.expired());
  }
}

// The same for a dispatcher that is not a display object: the last owner goes in its listener.
TEST_F(Dispatch, NonDisplayDispatcherFreedByItsListenerSurvivesTheDelivery) {
  auto owner = as3::make_ref<as3::EventDispatcher>();
  as3::WeakRef<as3::EventDispatcher> watch = owner;
  owner->add_listener("soundComplete", listener("first", 0, [&](as3::Args) { owner.reset(); }));
  owner->add_listener("soundComplete", listener("second", 0));
  dispatch_event_with(*watch.lock(), "soundComplete", false, Value());
  EXPECT_EQ(log, (Strings{"first", "second"}));
  EXPECT_TRUE(watch.expired());
}

class Broadcast : public events_test::EventsTest {
 protected:
  // stage > [a > [a1, a2], b]
  as3::Ref<display::Stage> stage = display::make_stage(100, 100);
  as3::Ref<Sprite> a = add(*stage, as3::make_ref<Sprite>());
  as3::Ref<Sprite> a1 = add(*a, as3::make_ref<Sprite>());
  as3::Ref<display::Quad> a2 = add(*a, display::make_quad(1, 1, 0));
  as3::Ref<Sprite> b = add(*stage, as3::make_ref<Sprite>());
};

// Catches a wrong visiting order (children before their parent, siblings top to bottom, a
// subtree after the next sibling) and objects without listeners in the list.
TEST_F(Broadcast, VisitsTheTreeInPreOrderBottomToTop) {
  for (auto [object, name] : Named{{b, "b"}, {a2, "a2"}, {stage, "stage"}, {a, "a"}}) {
    object->add_listener("enterFrame", listener(name, 1));
  }
  std::vector<as3::Ref<as3::EventDispatcher>> collected;
  display::collect_event_listeners(*stage, "enterFrame", collected);
  EXPECT_EQ(collected.size(), 4u);  // a1 has no listener

  auto event = as3::make_ref<display::EnterFrameEvent>("enterFrame", 0.25);
  display::broadcast_event(*stage, *event);
  EXPECT_EQ(log, (Strings{"stage:1", "a:1", "a2:1", "b:1"}));
  EXPECT_EQ(event->target.object_ptr(), stage.get());
}

// Catches a collection made lazily while listeners change the tree: a removed later sibling must
// still get the event, an added object must not, and a listener removed meanwhile must not run.
TEST_F(Broadcast, TheCollectionIsFixedBeforeTheFirstListener) {
  auto added = as3::make_ref<Sprite>();
  added->add_listener("enterFrame", listener("added", 0));
  Value a2_listener = listener("a2", 0);
  a->add_listener("enterFrame", listener("a", 0, [&](as3::Args) {
                    stage->remove_child(b.get(), true);
                    b.reset();  // the collection's reference is the last one now
                    add(*stage, added);
                    a2->remove_listener("enterFrame", a2_listener);
                  }));
  a2->add_listener("enterFrame", a2_listener);
  b->add_listener("enterFrame", listener("b", 0));
  auto event = as3::make_ref<display::EnterFrameEvent>("enterFrame", 0.016);
  display::broadcast_event(*stage, *event);
  EXPECT_EQ(log, (Strings{"a", "b"}));
}

}  // namespace
