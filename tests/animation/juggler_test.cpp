#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/delayed_call.h"
#include "animation/juggler.h"
#include "animation/tween.h"
#include "animation/tween_function.h"
#include "script/ref.h"
#include "tests/animation/animation_fixture.h"

namespace animation_test {
namespace {

using animation::Juggler;

class JugglerTest : public AnimationTest {
 protected:
  // A probe that logs "name seconds" at each step and then runs the extra step.
  as3::Ref<Probe> probe(const std::string& name, std::function<void()> then = {}) {
    return as3::make_ref<Probe>([this, name, then](double seconds) {
      log.lines.push_back(name + " " + as3::to_string(num(seconds)));
      if (then) then();
    });
  }
  Log log;
};

std::size_t live_entries(const Juggler& juggler) {
  std::size_t n = 0;
  for (const auto& entry : juggler.entries)
    n += entry.object != nullptr;
  return n;
}

TEST_F(JugglerTest, AddsOnceInOrderAndReaddsAtTheEnd) {
  Juggler juggler;
  auto a = probe("a"), b = probe("b");
  juggler.add(a);
  juggler.add(b);
  juggler.add(a);  // already present
  juggler.add(nullptr);
  EXPECT_TRUE(juggler.contains(a.get()));
  juggler.advance_time(0.5);
  EXPECT_EQ(log.joined(), "a 0.5; b 0.5");

  juggler.remove(a.get());
  EXPECT_FALSE(juggler.contains(a.get()));
  juggler.add(a);
  log.lines.clear();
  juggler.advance_time(0.25);
  EXPECT_EQ(log.joined(), "b 0.25; a 0.25");
  EXPECT_EQ(juggler.entries.size(), 2u);
  EXPECT_DOUBLE_EQ(juggler.elapsed_time, 0.75);
}

TEST_F(JugglerTest, RefusesObjectsThatCannotBeAdvanced) {
  Juggler juggler;
  EXPECT_EQ(error_of([&] { juggler.add(as3::make_ref<as3::Object>()); }),
            "TypeError: object is not animatable");
  EXPECT_TRUE(juggler.entries.empty());
}

TEST_F(JugglerTest, ChangesDuringAPass) {
  Juggler juggler;
  as3::Ref<Probe> c = probe("c"), added = probe("added");
  auto a = probe("a", [&] {
    juggler.remove(c.get());
    juggler.add(added);
  });
  auto b = probe("b");
  juggler.add(a);
  juggler.add(b);
  juggler.add(c);
  juggler.advance_time(1);
  // c was removed before its turn; the added probe waits for the next pass, after the older ones.
  EXPECT_EQ(log.joined(), "a 1; b 1");
  EXPECT_EQ(juggler.entries.size(), 3u);
  log.lines.clear();
  juggler.advance_time(1);
  EXPECT_EQ(log.joined(), "a 1; b 1; added 1");

  // A purge stops the pass; what is added after it stays for the next one.
  Juggler second;
  auto late = probe("late");
  auto purger = probe("purger", [&] {
    second.purge();
    second.add(late);
  });
  second.add(purger);
  second.add(probe("skipped"));
  log.lines.clear();
  second.advance_time(2);
  EXPECT_EQ(log.joined(), "purger 2");
  log.lines.clear();
  second.advance_time(2);
  EXPECT_EQ(log.joined(), "late 2");
  EXPECT_EQ(second.entries.size(), 1u);
}

TEST_F(JugglerTest, AnObjectRemovingItselfLivesThroughItsStep) {
  Juggler juggler;
  as3::WeakRef<Probe> weak;
  {
    auto self_removing = as3::make_ref<Probe>([&](double) {
      juggler.remove(weak.lock().get());
      log.lines.push_back(weak.expired() ? "gone" : "alive");
    });
    weak = self_removing;
    juggler.add(self_removing);
  }
  juggler.advance_time(1);
  EXPECT_EQ(log.joined(), "alive");
  EXPECT_TRUE(weak.expired());
  // Its slot, nulled behind the pass's position, goes at the next pass.
  EXPECT_EQ(juggler.entries.size(), 1u);
  juggler.advance_time(1);
  EXPECT_TRUE(juggler.entries.empty());
}

TEST_F(JugglerTest, NestedJugglersShareTheStep) {
  auto outer = as3::make_ref<Juggler>();
  auto inner = as3::make_ref<Juggler>();
  inner->add(probe("inner"));
  outer->add(inner);
  outer->add(probe("after"));
  outer->advance_time(0.125);
  EXPECT_EQ(log.joined(), "inner 0.125; after 0.125");
  EXPECT_DOUBLE_EQ(inner->elapsed_time, 0.125);
  Juggler empty;
  empty.advance_time(2);
  EXPECT_DOUBLE_EQ(empty.elapsed_time, 2);
}

TEST_F(JugglerTest, RefusesToContainItself) {
  auto a = as3::make_ref<Juggler>();
  auto b = as3::make_ref<Juggler>();
  auto c = as3::make_ref<Juggler>();
  a->add(a);
  EXPECT_TRUE(a->entries.empty());
  a->add(b);
  b->add(c);
  b->add(a);  // directly back
  c->add(a);  // through b
  c->add(b);
  EXPECT_FALSE(b->contains(a.get()));
  EXPECT_FALSE(c->contains(a.get()));
  EXPECT_FALSE(c->contains(b.get()));
  // A juggler reached twice is not a cycle.
  auto d = as3::make_ref<Juggler>();
  a->add(d);
  b->add(d);
  EXPECT_TRUE(b->contains(d.get()));
  d->add(probe("d"));
  a->advance_time(1);  // ends: b, c and d advance, d twice (once through a, once through b)
  EXPECT_EQ(log.joined(), "d 1; d 1");
  EXPECT_DOUBLE_EQ(c->elapsed_time, 1);
}

TEST_F(JugglerTest, AdvancedByHandFromInsideItsOwnPass) {
  Juggler juggler;
  int depth = 0;
  auto reentering = probe("r", [&] {
    if (depth++ == 0) juggler.advance_time(0.5);
  });
  auto other = probe("o");
  juggler.add(probe("x"));
  juggler.remove(juggler.entries[0].object);  // a hole the outer pass squeezes out
  juggler.add(reentering);
  juggler.add(other);
  juggler.advance_time(1);
  EXPECT_EQ(log.joined(), "r 1; r 0.5; o 0.5; o 1");
  EXPECT_EQ(juggler.entries.size(), 2u);
  EXPECT_EQ(live_entries(juggler), 2u);
}

TEST_F(JugglerTest, AFailingStepLeavesTheListConsistent) {
  Juggler juggler;
  bool fail = true;
  juggler.add(probe("a"));
  juggler.remove(juggler.entries[0].object);
  juggler.add(probe("thrower", [&] {
    if (fail) throw as3::Error("Error: boom");
  }));
  juggler.add(probe("later"));
  EXPECT_EQ(error_of([&] { juggler.advance_time(1); }), "Error: boom");
  EXPECT_DOUBLE_EQ(juggler.elapsed_time, 1);
  fail = false;
  log.lines.clear();
  juggler.advance_time(1);
  EXPECT_EQ(log.joined(), "thrower 1; later 1");
  EXPECT_EQ(juggler.entries.size(), 2u);
}

TEST_F(JugglerTest, RemovesAndFindsTweensByTarget) {
  Value target = object({{"x", 0}});
  Value other = object();
  auto tween = as3::make_ref<animation::Tween>();
  tween->reset(target, str("linear"), 1);
  auto function = as3::make_ref<animation::TweenFunction>();
  function->reset(target, "linear", 1);
  auto delayed = as3::make_ref<animation::DelayedCall>();
  delayed->reset(target, Value(), 1);  // refers to the target, but is no tween
  Juggler juggler;
  juggler.add(tween);
  juggler.add(function);
  juggler.add(delayed);

  EXPECT_TRUE(juggler.contains_tweens(target));
  EXPECT_FALSE(juggler.contains_tweens(other));
  EXPECT_FALSE(juggler.contains_tweens(Value::null()));
  juggler.remove_tweens(Value());
  EXPECT_EQ(live_entries(juggler), 3u);
  juggler.remove(tween.get());
  EXPECT_FALSE(juggler.contains_tweens(target));  // a TweenFunction does not count
  juggler.add(tween);
  juggler.remove_tweens(target);
  EXPECT_EQ(live_entries(juggler), 1u);
  EXPECT_TRUE(juggler.contains(delayed.get()));
}

TEST_F(JugglerTest, FinishedAnimationsLeaveOnlyTheDefaultJuggler) {
  Juggler* main = animation::default_juggler();
  Value target = object({{"x", 0}});
  auto make = [&](bool by_juggler) {
    auto tween = as3::make_ref<animation::Tween>();
    tween->reset(target, str("linear"), 1);
    tween->animate("x", 10);
    tween->callbacks.on_complete = log.callback("done");
    tween->made_by_juggler = by_juggler;
    return tween;
  };
  // In another juggler: stays there, next tween not started, references kept unless the juggler
  // made it.
  Juggler other;
  auto kept = make(false), cleared = make(true);
  auto next = make(false);
  kept->next_tween = Value::object(next);
  other.add(kept);
  other.add(cleared);
  other.advance_time(1);
  EXPECT_EQ(log.joined(), "done; done");
  EXPECT_TRUE(other.contains(kept.get()) && other.contains(cleared.get()));
  EXPECT_FALSE(main->contains(next.get()));
  EXPECT_TRUE(kept->target.is_object());
  EXPECT_TRUE(cleared->target.is_null() && cleared->callbacks.on_complete.is_null());

  // In the default juggler: out, and its next tween in.
  auto finishing = make(false);
  finishing->next_tween = Value::object(next);
  main->add(finishing);
  main->advance_time(1);
  EXPECT_FALSE(main->contains(finishing.get()));
  EXPECT_TRUE(main->contains(next.get()));

  // A next tween that cannot be advanced fails at the completion, after the removal.
  auto failing = make(false);
  failing->next_tween = object();
  main->add(failing);
  EXPECT_EQ(error_of([&] { failing->advance_time(1); }), "TypeError: object is not animatable");
  EXPECT_FALSE(main->contains(failing.get()));
}

}  // namespace
}  // namespace animation_test
