// No cycle collection may start while a script frame or a marked native section is live: the
// sanitizer build ends the program when one does (elsewhere the check is compiled out).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/collection_guard.h"
#include "script/cycle_collector.h"
#include "script/function.h"
#include "tests/interp/interp_fixture.h"

namespace {

using as3::Value;
using interp_test::Program;

TEST(CollectionGuardDeathTest, CollectionInsideAFrameOrAMarkedSectionEndsTheProgram) {
  if (!KORVANEL_CHECK_COLLECTIONS) GTEST_SKIP() << "collections are checked in the sanitizer build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A method that calls its first argument, with no arguments, and returns nothing.
  Program p;
  AbcCode code;
  code.getlocal_1().pushnull().call(0).pop().returnvoid();
  const uint32_t caller = p.method(code, {.params = {0}});
  p.build();
  auto called_by_script = [&](void (*request)()) {
    const Value native = as3::make_object_value(as3::make_native_function(
        [request](as3::Vm&, const Value&, std::span<const Value>) {
          request();
          return Value();
        },
        0));
    p.call(caller, {native});
  };
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a full collection requested by native code that script called",
       [&] { called_by_script([] { as3::collect_cycles(true); }); }, "1 script frame\\(s\\) and 0 native"},
      {"the collection that is due, requested from there",
       [&] { called_by_script([] { as3::collect_cycles_slow(); }); }, "1 script frame\\(s\\) and 0 native"},
      {"the step between frames, requested from there",
       [&] { called_by_script([] { as3::collect_cycles_between_frames(); }); },
       "1 script frame\\(s\\) and 0 native"},
      {"a young collection inside a marked native section",
       [] {
         const as3::CollectionGuard guard;
         as3::collect_cycles(false);
       },
       "0 script frame\\(s\\) and 1 native"},
      {"a collection in a frame called from a marked section",
       [&] {
         const as3::CollectionGuard guard;
         called_by_script([] { as3::collect_cycles(true); });
       },
       "1 script frame\\(s\\) and 1 native"},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(c.run(), std::string("cycle collection started while ") + c.message) << c.what;
  }
}

}  // namespace
