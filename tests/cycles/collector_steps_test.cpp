// The collector's bounded steps over heaps built in C++: young collections take bounded slices of a
// burst; the old pass, whose graph is built over several increments with the heap changing in
// between, frees garbage that spans its increments within one pass and never frees what is held;
// steady garbage that dies old leaves the heap flat.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "script/array.h"
#include "script/cycle_collector.h"
#include "script/function.h"
#include "script/object.h"
#include "script/value.h"

namespace {

using as3::Value;

Value plain(std::size_t slots) {
  auto object = as3::make_ref<as3::Object>();
  object->slots.resize(slots);
  return as3::make_object_value(std::move(object));
}

as3::Object& at(const Value& value) {
  return *value.object_ptr();
}

// Shapes of cyclic garbage, each of `size` links; the returned value is the only hold from outside.
using Shape = Value (*)(std::size_t size);

// Plain objects, each holding the next; the last holds the first.
Value ring(std::size_t size) {
  const Value first = plain(1);
  Value last = first;
  for (std::size_t i = 1; i < size; ++i) {
    Value next = plain(1);
    at(last).slots[0] = next;
    last = next;
  }
  at(last).slots[0] = first;
  return first;
}

// Arrays, each holding the next as its one element.
Value array_ring(std::size_t size) {
  const Value first = as3::make_object_value(as3::make_array({Value()}));
  Value last = first;
  for (std::size_t i = 1; i < size; ++i) {
    Value next = as3::make_object_value(as3::make_array({Value()}));
    last.object_as<as3::Array>()->elements[0] = next;
    last = next;
  }
  last.object_as<as3::Array>()->elements[0] = first;
  return first;
}

// An object whose slots hold closures that all share one scope chain, which holds the object.
Value closures_sharing_a_scope(std::size_t size) {
  const Value holder = plain(size);
  const auto chain = as3::make_ref<const std::vector<Value>>(std::vector<Value>{holder});
  for (std::size_t i = 0; i < size; ++i) {
    auto closure = as3::make_ref<as3::Function>();
    closure->method_index = 0;
    closure->scope_chain = chain;
    at(holder).slots[i] = as3::make_object_value(std::move(closure));
  }
  return holder;
}

// An array of `size` objects, each of which holds the array: one object with more references than
// an increment takes in.
Value hub(std::size_t size) {
  const Value array = as3::make_object_value(as3::make_array({}));
  for (std::size_t i = 0; i < size; ++i) {
    const Value spoke = plain(1);
    at(spoke).slots[0] = array;
    array.object_as<as3::Array>()->elements.push_back(spoke);
  }
  return array;
}

// Tracked objects belong to the thread, which the tests share: each starts from a full collection
// (which also starts the old pass afresh) with the automatic collections off, and ends with one.
class CollectorSteps : public testing::Test {
 protected:
  void SetUp() override {
    as3::set_cycle_collection(false);
    as3::collect_cycles(true);
    base_ = as3::tracked_object_count();
  }
  void TearDown() override {
    as3::collect_cycles(true);
    as3::set_cycle_collection(true);
  }
  std::size_t made() const { return as3::tracked_object_count() - base_; }

  // Runs old increments of `budget` until `done()`, at most `limit` of them; returns how many ran.
  static std::size_t increments_until(std::size_t budget, std::size_t limit,
                                      const std::function<bool()>& done) {
    std::size_t increments = 0;
    while (!done() && increments < limit) {
      as3::collect_old_increment(budget);
      ++increments;
    }
    return increments;
  }

  std::size_t base_ = 0;
};

struct SpanningCase {
  const char* name;
  Shape shape;
  std::size_t size;
  std::size_t budget;
};

void PrintTo(const SpanningCase& c, std::ostream* out) {
  *out << c.name;
}

class GarbageSpanningIncrements : public CollectorSteps, public testing::WithParamInterface<SpanningCase> {};

// Garbage made old, then dropped, is freed by the pass that starts after it, although the pass
// takes it in over many increments: within one pass of about 4 units a slot of the old list,
// which holds at most a third as many nulls as objects (plus the increments that the checks take).
TEST_P(GarbageSpanningIncrements, IsFreedWithinOnePass) {
  const SpanningCase& c = GetParam();
  Value garbage = c.shape(c.size);
  const std::size_t size = made();
  as3::collect_cycles(true);  // all old now, and the pass starts afresh
  ASSERT_EQ(made(), size) << "held from outside, so kept";
  garbage = Value();
  ASSERT_EQ(made(), size) << "counts alone free none of it";

  const std::size_t one_pass = as3::tracked_object_count() * 8 / c.budget + 4;
  ASSERT_GT(one_pass, 10u) << "the garbage spans many increments";
  const std::size_t ran = increments_until(c.budget, 3 * one_pass, [&] { return made() == 0; });
  EXPECT_EQ(made(), 0u);
  EXPECT_LE(ran, one_pass);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GarbageSpanningIncrements,
                         testing::Values(SpanningCase{"ring", ring, 2000, 64},
                                         SpanningCase{"ring_small_budget", ring, 300, 8},
                                         SpanningCase{"arrays", array_ring, 2000, 64},
                                         SpanningCase{"closures", closures_sharing_a_scope, 1000, 32},
                                         SpanningCase{"large_array", hub, 2000, 64}),
                         [](const testing::TestParamInfo<SpanningCase>& info) {
                           return std::string(info.param.name);
                         });

// Garbage made during a pass is freed by the next one at the latest.
TEST_F(CollectorSteps, GarbageMadeDuringAPassIsFreedByTheNext) {
  constexpr std::size_t kBudget = 32;
  Value garbage = ring(1000);
  as3::collect_cycles(true);
  for (int i = 0; i < 20; ++i)
    as3::collect_old_increment(kBudget);
  garbage = Value();
  const std::size_t one_pass = as3::tracked_object_count() * 8 / kBudget + 4;
  const std::size_t ran = increments_until(kBudget, 4 * one_pass, [&] { return made() == 0; });
  EXPECT_EQ(made(), 0u);
  EXPECT_LE(ran, 2 * one_pass);
}

// Two old objects that hold each other, and a young one that holds first the second of them, then
// the first: whenever the hold moves, the pass's graph may see each of the two when nothing outside
// held it, and so take both as candidates. The exact check finds the young holder and keeps them.
// Meanwhile held old objects die by their counts, before and after the pass takes them in. The hold
// moves after each number of increments in turn, so some move falls between the two objects.
TEST_F(CollectorSteps, WhatChangesHandsBetweenIncrementsIsKept) {
  constexpr std::size_t kBudget = 8;
  constexpr std::size_t kFillers = 64;
  for (std::size_t move_at = 0; move_at < 40; ++move_at) {
    SCOPED_TRACE(move_at);
    Value first = plain(1);
    std::vector<Value> fillers;
    for (std::size_t i = 0; i < kFillers; ++i)
      fillers.push_back(plain(0));
    Value second = plain(1);
    at(first).slots[0] = second;
    at(second).slots[0] = first;
    as3::collect_cycles(true);
    const as3::WeakRef<as3::Object> watch_first = first.as_object();
    const as3::WeakRef<as3::Object> watch_second = second.as_object();

    const Value holder = plain(1);
    at(holder).slots[0] = second;
    second = Value();
    first = Value();
    for (std::size_t increment = 0; increment < 80; ++increment) {
      if (increment == move_at) {
        at(holder).slots[0] = at(at(holder).slots[0]).slots[0];
        fillers.resize(kFillers / 2);
      }
      as3::collect_old_increment(kBudget);
      ASSERT_FALSE(watch_first.expired());
      ASSERT_FALSE(watch_second.expired());
    }
    EXPECT_EQ(at(at(holder).slots[0]).slots[0].object_ptr(), watch_second.lock().get());
  }
}

// A held array too large for one increment is taken in a window of its elements at a time, while
// they shift between increments (so windows see some elements twice and others never): what it
// holds is kept throughout, and the rings it lets go of meanwhile are still freed.
TEST_F(CollectorSteps, ALargeArrayThatChangesBetweenItsWindowsKeepsWhatItHolds) {
  constexpr std::size_t kBudget = 16;
  constexpr std::size_t kRings = 400;
  constexpr std::size_t kDropped = 100;
  const Value array = as3::make_object_value(as3::make_array({}));
  std::vector<Value>& elements = array.object_as<as3::Array>()->elements;
  std::vector<as3::WeakRef<as3::Object>> rings;
  for (std::size_t i = 0; i < kRings; ++i) {
    elements.push_back(ring(2));
    rings.push_back(elements.back().as_object());
  }
  as3::collect_cycles(true);
  std::vector<bool> dropped(kRings, false);
  for (std::size_t increment = 0; increment < 120; ++increment) {
    std::rotate(elements.begin(), elements.begin() + 3, elements.end());
    if (increment % 4 == 0) elements.insert(elements.begin(), Value());
    if (increment == 30) {
      for (std::size_t i = 0; i < kRings; ++i) {
        const as3::Object* object = rings[i].lock().get();
        dropped[i] = std::any_of(elements.begin() + 100, elements.begin() + 100 + kDropped,
                                 [&](const Value& element) { return element.object_ptr() == object; });
      }
      ASSERT_EQ(std::count(dropped.begin(), dropped.end(), true), static_cast<long>(kDropped));
      elements.erase(elements.begin() + 100, elements.begin() + 100 + kDropped);
    }
    as3::collect_old_increment(kBudget);
    for (std::size_t i = 0; i < kRings; ++i)
      ASSERT_TRUE(dropped[i] || !rings[i].expired()) << "ring " << i << " after increment " << increment;
  }
  const std::size_t kept = 1 + 2 * (kRings - kDropped);
  increments_until(kBudget, 4000, [&] { return made() == kept; });
  EXPECT_EQ(made(), kept);
  for (std::size_t i = 0; i < kRings; ++i)
    EXPECT_NE(dropped[i], !rings[i].expired());
}

// A burst far larger than a step's budget: every young collection stays within the budget, and the
// garbage rings in it are all freed once young collections and an old pass have run.
TEST_F(CollectorSteps, ABurstIsCollectedInBoundedSlices) {
  constexpr std::size_t kRings = 14000;
  std::vector<Value> live;
  for (std::size_t i = 0; i < kRings; ++i) {
    ring(3);
    live.push_back(plain(0));
  }
  const std::size_t burst = made();
  ASSERT_GT(burst, 3 * as3::kCollectionStepBudget);
  std::size_t steps = 0;
  std::size_t freed = 0;
  while (!as3::tracked_objects().young.empty()) {
    const as3::CollectionResult result = as3::collect_cycles(false);
    EXPECT_LE(result.scanned, as3::kCollectionStepBudget);
    freed += result.freed;
    ASSERT_LT(++steps, 40u);
  }
  EXPECT_GT(freed, 3 * kRings * 9 / 10) << "most rings lie within one slice";
  for (int i = 0; i < 4; ++i)
    as3::collect_cycles(false);
  const std::size_t one_pass = as3::tracked_object_count() * 3 / as3::kCollectionStepBudget + 4;
  increments_until(as3::kCollectionStepBudget, one_pass, [&] { return made() == kRings; });
  EXPECT_EQ(made(), kRings);
}

// Young collections take slices of the young list and of the survivors, which take half of each
// slice while many survive: a ring made first, before a stream of objects that all survive, is
// still reached, and freed.
TEST_F(CollectorSteps, YoungSlicesReachEveryObject) {
  std::vector<Value> held(3 * as3::kCollectionStepBudget);
  std::size_t next = 0;
  const auto make_held = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      held[next++ % held.size()] = plain(0);
  };
  make_held(held.size());
  for (int step = 0; !as3::tracked_objects().young.empty(); ++step) {
    ASSERT_LT(step, 100);
    as3::collect_cycles(false);
  }
  ASSERT_GE(as3::tracked_objects().survivors.size(), as3::kCollectionStepBudget / 2);
  as3::set_cycle_collection(true);
  const as3::WeakRef<as3::Object> garbage = ring(3).as_object();
  for (int frame = 0; frame < 400 && !garbage.expired(); ++frame) {
    make_held(256);
    as3::collect_cycles_when_due();
  }
  EXPECT_TRUE(garbage.expired());
}

// A slice's garbage holds the only reference to an object outside the slice, which holds objects
// inside it: they survive the trial, held from outside, then die by their counts when the garbage
// is cleared. The collection must be done with them by then (ASan reports a use after free).
TEST_F(CollectorSteps, SurvivorsHeldOnlyThroughGarbageDieSafely) {
  Value outside = plain(1);  // the young list's first slot: outside the slice
  std::vector<Value> fillers;
  for (std::size_t i = 0; i < 2 * as3::kCollectionStepBudget; ++i)
    fillers.push_back(plain(0));
  Value inner = plain(1);
  at(inner).slots[0] = plain(0);
  at(outside).slots[0] = inner;
  Value first = plain(2);
  Value second = plain(1);
  at(first).slots[0] = second;
  at(second).slots[0] = first;
  at(first).slots[1] = outside;
  const as3::WeakRef<as3::Object> watch_inner = inner.as_object();
  inner = Value();
  outside = Value();
  first = Value();
  second = Value();
  ASSERT_EQ(made(), fillers.size() + 5);
  as3::collect_cycles(false);
  EXPECT_TRUE(watch_inner.expired());
  EXPECT_EQ(made(), fillers.size());
}

// An object with more references than a young collection takes in is made old, and the slice stays
// in budget; the old pass frees it once it is garbage.
TEST_F(CollectorSteps, AYoungObjectTooLargeForASliceIsMadeOld) {
  Value garbage = hub(2 * as3::kCollectionStepBudget);
  const as3::Object* array = garbage.object_ptr();
  const auto young = [&] {
    const as3::TrackedObjects& objects = as3::tracked_objects();
    for (const as3::ObjectList* list : {&objects.young, &objects.survivors}) {
      for (std::size_t slot = 0; slot < list->size(); ++slot) {
        if ((*list)[slot] == array) return true;
      }
    }
    return false;
  };
  for (int step = 0; young(); ++step) {
    ASSERT_LT(step, 20);
    EXPECT_LE(as3::collect_cycles(false).scanned, as3::kCollectionStepBudget);
  }
  garbage = Value();
  for (int i = 0; i < 4; ++i)
    as3::collect_cycles(false);
  const std::size_t one_pass = as3::tracked_object_count() * 8 / as3::kCollectionStepBudget + 4;
  increments_until(as3::kCollectionStepBudget, 3 * one_pass, [&] { return made() == 0; });
  EXPECT_EQ(made(), 0u);
}

// Between two frames the frame loop runs a step when a young collection is due, and none before.
TEST_F(CollectorSteps, AStepBetweenFramesRunsWhenOneIsDue) {
  as3::set_cycle_collection(true);
  const as3::TrackedObjects& objects = as3::tracked_objects();
  while (objects.young.size() + 3 < objects.young_limit)
    ring(3);
  const std::size_t before = made();
  as3::collect_cycles_between_frames();
  EXPECT_EQ(made(), before) << "not due yet";
  ring(3);
  as3::collect_cycles_between_frames();
  EXPECT_LT(made(), before) << "due: the rings are collected";
}

// A live heap, and every frame new garbage rings: most die young, some after 120 frames, when they
// are old. Collections run when due, as after a script call; the heap stays flat.
TEST_F(CollectorSteps, SteadyGarbageLeavesTheHeapFlat) {
  as3::set_cycle_collection(true);
  std::vector<Value> heap;
  for (std::size_t i = 0; i < 20000; ++i)
    heap.push_back(ring(1));
  std::vector<Value> living(120 * 30);
  std::size_t peak_early = 0;
  std::size_t peak_late = 0;
  for (std::size_t frame = 0; frame < 3000; ++frame) {
    for (int i = 0; i < 60; ++i)
      ring(3);
    for (std::size_t i = 0; i < 30; ++i)
      living[(frame * 30 + i) % living.size()] = ring(3);
    as3::collect_cycles_when_due();
    if (frame >= 500 && frame < 1000) peak_early = std::max(peak_early, made());
    if (frame >= 2500) peak_late = std::max(peak_late, made());
  }
  EXPECT_LE(peak_late, peak_early + peak_early / 20);
}

}  // namespace
