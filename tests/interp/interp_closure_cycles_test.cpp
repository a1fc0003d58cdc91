// Closures kept in the activation they capture (a local function stored in a local of its own
// method): once nothing else refers to the pair, the machine frees it after an outermost call
// returns, while a closure that something still holds keeps its captured values.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "script/collection_guard.h"
#include "script/cycle_collector.h"
#include "script/ref.h"
#include "tests/interp/interp_fixture.h"

namespace {

using interp_test::describe;
using interp_test::Program;

// Two methods that make an activation whose slot `f` holds a closure made in it (so the closure's
// scope chain holds the activation) and whose slot `v` holds "kept", which the closure returns:
// `keep` returns the activation, `give` the closure.
struct CycleProgram {
  Program p;
  uint32_t keep = 0;
  uint32_t give = 0;

  CycleProgram() {
    const uint32_t v = p.a.qname("v");
    const uint32_t f = p.a.qname("f");
    AbcCode read_v;
    read_v.getlex(v).returnvalue();
    const uint32_t reader = p.method(read_v, {.name = "reader"});
    AbcBodyDesc body;
    body.traits.slot(v, 0, {}, 1).slot(f, 0, {}, 2);
    auto make = [&](const char* name, bool closure) {
      AbcCode code;
      code.newactivation().dup().pushscope();
      code.dup().pushstring(p.a.str("kept")).setslot(1);
      code.newfunction(reader).setslot(2);
      code.getscopeobject(0);
      if (closure) code.getslot(2);
      code.returnvalue();
      return p.method(code, {.name = name, .flags = as3::kMethodNeedActivation}, body);
    };
    keep = make("keep", false);
    give = make("give", true);
  }

  // A weak reference to what the method returned; the result itself is dropped.
  as3::WeakRef<as3::Object> call(uint32_t method) { return p.call(method).as_object(); }
};

std::size_t alive(const std::vector<as3::WeakRef<as3::Object>>& objects) {
  std::size_t n = 0;
  for (const auto& o : objects)
    n += !o.expired();
  return n;
}

TEST(ClosureCycles, AnActivationHoldingItsOwnClosureIsFreed) {
  CycleProgram program;
  std::vector<as3::WeakRef<as3::Object>> activations;
  for (int i = 0; i < 20000; ++i)
    activations.push_back(program.call(program.keep));
  // Collected as they pile up: never more than a bounded number waits for the next collection.
  EXPECT_LT(alive(activations), 5000u);
  as3::collect_cycles(true);
  EXPECT_EQ(alive(activations), 0u);
}

TEST(ClosureCycles, AMarkedNativeSectionDefersCollectionsToALaterReturn) {
  CycleProgram program;
  as3::TrackedObjects& objects = as3::tracked_objects();
  const std::size_t young_limit = objects.young_limit;
  std::vector<as3::WeakRef<as3::Object>> activations;
  {
    const as3::CollectionGuard section;
    for (int i = 0; i < 100; ++i) {
      objects.young_limit = 0;  // a collection is due at every return
      activations.push_back(program.call(program.keep));
    }
    EXPECT_EQ(alive(activations), 100u) << "no collection inside the section";
  }
  objects.young_limit = 0;
  program.call(program.keep);
  objects.young_limit = young_limit;
  EXPECT_EQ(alive(activations), 0u) << "the first return after it collects";
}

// The test mode of KORVANEL_COLLECT_EVERY_RETURN=1 (scripts/test.sh's second pass of every test).
TEST(ClosureCycles, EveryReturnModeFreesACycleWhenItsCallReturns) {
  if (!as3::collect_every_return) GTEST_SKIP() << "runs with KORVANEL_COLLECT_EVERY_RETURN=1";
  CycleProgram program;
  // Each activation is the result of its call, held until the call has returned: the next
  // return's collection frees it.
  for (const bool on : {true, false}) {
    as3::set_cycle_collection(on);
    const as3::WeakRef<as3::Object> first = program.call(program.keep);
    program.call(program.keep);
    EXPECT_EQ(first.expired(), on) << (on ? "collections on" : "collections off");
  }
  as3::set_cycle_collection(true);
}

TEST(ClosureCycles, AClosureHeldElsewhereKeepsWhatItCaptured) {
  CycleProgram program;
  as3::Value closure = program.p.call(program.give);
  const as3::WeakRef<as3::Object> weak = closure.as_object();
  // Many checks run while the closure is held.
  for (int i = 0; i < 2000; ++i)
    program.call(program.keep);
  as3::collect_cycles(true);
  ASSERT_FALSE(weak.expired());
  auto* function = closure.object_as<as3::Function>();
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(describe(program.p.vm().interpret(*function, as3::Value::null(), {})), "string kept");

  closure = as3::Value();
  EXPECT_FALSE(weak.expired()) << "the pair still holds itself until a check";
  as3::collect_cycles(true);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
