// The global functions (trace, isNaN, isFinite, parseFloat, parseInt), game time and the timers
// through setTimeout and its relatives, Dictionary, and what registration declares.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "natives/dictionary.h"
#include "natives/number_format.h"
#include "script/object.h"
#include "script/ref.h"
#include "tests/natives/natives_vm.h"

namespace natives_test {
namespace {

// The shared machine keeps every traced line, so the list is cleared first. Each argument is
// turned into text and the texts are joined with single spaces, null and undefined included, and a
// call with no arguments traces an empty line. The sink is then taken away to show that tracing
// without one does not throw, and it is put back so later tests still see trace output.
TEST(Trace, JoinsEveryArgumentWithSpaces) {
  machine().lines.clear();
  call_global("trace", {str("a"), num(1), null(), undef()});
  call_global("trace");
  EXPECT_EQ(machine().lines, (std::vector<std::string>{"a 1 null undefined", ""}));
  auto sink = std::move(vm().trace_sink);
  vm().trace_sink = nullptr;
  EXPECT_NO_THROW(call_global("trace", {str("dropped")}));
  vm().trace_sink = std::move(sink);
}

// Absent arguments act as undefined, so isNaN() is true and isFinite() is false, while null
// converts to 0. The parseFloat rows expect the scan to skip leading blanks and stop at the first
// character that cannot continue a number ("  3.5kg" gives 3.5, and the embedded NUL stops "2"
// before "5"). They also expect hex floats ("0x1p4" is 1 times 2^4, so 16), infinity and nan words
// in any case, and overflow to Infinity for "1e400".
TEST(NumberFunctions, IsNaNIsFiniteParseFloat) {
  struct Case {
    const char* function;
    std::vector<Value> args;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"isNaN", {}, "true"},
      {"isNaN", {undef()}, "true"},
      {"isNaN", {null()}, "false"},
      {"isNaN", {str("abc")}, "true"},
      {"isFinite", {}, "false"},
      {"isFinite", {str("12")}, "true"},
      {"isFinite", {num(kInf)}, "false"},
      {"parseFloat", {str("  3.5kg")}, "3.5"},
      {"parseFloat", {str(".5")}, "0.5"},
      {"parseFloat", {str("1e3")}, "1000"},
      {"parseFloat", {str("0x1p4")}, "16"},
      {"parseFloat", {str("Infinity")}, "Infinity"},
      {"parseFloat", {str("-inF")}, "-Infinity"},
      {"parseFloat", {str("nan")}, "NaN"},
      {"parseFloat", {str("abc")}, "NaN"},
      {"parseFloat", {str("")}, "NaN"},
      {"parseFloat", {null()}, "NaN"},
      {"parseFloat", {}, "NaN"},
      {"parseFloat", {str("1e400")}, "Infinity"},
      {"parseFloat",
       {str(std::string("2\0"
                        "5",
                        3))},
       "2"},
      {"parseFloat", {num(0.25)}, "0.25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(call_global(c.function, c.args)), c.expected)
        << c.function << "(" << (c.args.empty() ? "" : text(c.args[0])) << ")";
  }
}

// The expected values fix the scan rules. With no radix, a leading 0 means octal, so "010" is 8
// and "08" stops after the 0 and gives 0. A prefix with no digits after it gives 0, not NaN ("0x",
// "0b2"). With radix 16, "0b101" is read as hex 0xb101 = 45313. A radix of 3.7 is cut to 3, so
// "12" is 1*3+2 = 5, and a NaN radix acts like none. A blank between the sign and the digits gives
// NaN. Twenty nines saturate at 2^63.
TEST(ParseInt, ScanFollowsPrefixRadixAndSaturation) {
  struct Case {
    std::string text;
    Value radix;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"42px", undef(), "42"},
      {"  -7", undef(), "-7"},
      {"\t\n\v\f\r+7", undef(), "7"},
      {"3.99", undef(), "3"},
      {"0x1F", undef(), "31"},
      {"0X1f", num(16), "31"},
      {"0x", undef(), "0"},
      {"0xg", num(16), "0"},
      {"010", undef(), "8"},
      {"08", undef(), "0"},
      {"0b101", undef(), "5"},
      {"0B12", num(2), "1"},
      {"0b2", undef(), "0"},
      {"0b101", num(16), "45313"},
      {"-0x10", undef(), "-16"},
      {"ff", num(16), "255"},
      {"12", num(3.7), "5"},
      {"zz", num(36), "1295"},
      {"abc", undef(), "NaN"},
      {"", undef(), "NaN"},
      {"-", undef(), "NaN"},
      {" + 1", undef(), "NaN"},
      {std::string(20, '9'), undef(), "9223372036854775808"},
      {"-" + std::string(20, '9'), undef(), "-9223372036854775808"},
      {"-9223372036854775808", num(10), "-9223372036854775808"},
      {"12", num(1), "NaN"},
      {"12", num(37), "NaN"},
      {"12", num(-16), "NaN"},
      {"12", num(kNaN), "12"},
      {"12", num(4294967312.0), "NaN"},  // no wrap-around to 16
      {"1\0"
       "2",
       undef(), "1"},
      // A 64-bit integer has no negative zero.
      {"-0", undef(), "0"},
      {"-0x0", undef(), "0"},
      {"-0.9", undef(), "0"},
      {"-00", num(8), "0"},
  };
  for (const Case& c : cases) {
    const Value result = call_global("parseInt", {str(c.text), c.radix});
    EXPECT_EQ(text(result), c.expected) << "parseInt('" << c.text << "', " << text(c.radix) << ")";
    // The text of a zero does not show its sign, so every result is also checked for a set sign
    // bit.
    EXPECT_FALSE(result.is_number() && result.as_number() == 0 && std::signbit(result.as_number()))
        << "parseInt('" << c.text << "', " << text(c.radix) << ") is -0";
  }
  // With no arguments at all, the string is undefined and the result is NaN.
  EXPECT_EQ(text(call_global("parseInt")), "NaN");
}

// Game time, setTimeout, setInterval and clearing them, on a runtime object installed for the test.
class Timers : public ::testing::Test {
 protected:
  // vm() runs first so the shared machine exists and the natives are registered before this
  // fixture's runtime object becomes the current one.
  void SetUp() override {
    vm();
    runtime::set_current_starling(starling);
  }
  // Clearing the current runtime lets TimersWithoutRuntime and other tests run with none
  // installed.
  void TearDown() override { runtime::set_current_starling(nullptr); }

  // Wraps a C++ body as a script function value that hands over its arguments and returns
  // undefined.
  Value callback(std::function<void(std::span<const Value>)> body) {
    return as3::make_object_value(as3::make_native_function(
        [body](as3::Vm&, const Value&, std::span<const Value> args) {
          body(args);
          return Value();
        },
        0));
  }
  // Each firing appends the name and the texts of its arguments to fired, so the tests can compare
  // the firing order and the extra arguments together.
  Value recorder(const std::string& name) {
    return callback([this, name](std::span<const Value> args) {
      std::string line = name;
      for (const Value& a : args)
        line += " " + text(a);
      fired.push_back(line);
    });
  }
  // Advances game time by one 60 Hz frame, in seconds, then runs every timer that is now due.
  void frame() {
    starling->elapsed += 1.0 / 60;
    starling->fire_due_timers();
  }

  as3::Ref<runtime::Starling> starling = as3::make_ref<runtime::Starling>();
  std::vector<std::string> fired;
};

// getTimer reports game time in whole milliseconds. One frame is 16.67 ms and shows as 16, and
// sixty frames make one second, which shows as 1000.
TEST_F(Timers, GetTimerCountsGameTime) {
  EXPECT_EQ(text(call_global("getTimer")), "0");
  frame();
  EXPECT_EQ(text(call_global("getTimer")), "16");
  for (int i = 1; i < 60; ++i)
    frame();
  EXPECT_EQ(text(call_global("getTimer")), "1000");
}

TEST_F(Timers, OrderArgumentsAndClearing) {
  // Ids count up from 1, one per call, shared by timeouts and intervals.
  EXPECT_EQ(text(call_global("setTimeout", {recorder("late"), num(100), str("x")})), "1");
  EXPECT_EQ(text(call_global("setInterval", {recorder("tick"), num(20)})), "2");
  EXPECT_EQ(text(call_global("setTimeout", {recorder("first"), num(10), num(1), num(2)})), "3");
  const Value cleared = call_global("setTimeout", {recorder("cleared"), num(50)});
  // This callback is due at 40 ms and clears the 50 ms timeout before it can fire, so "cleared"
  // never appears.
  call_global("setTimeout", {callback([&](auto) { call_global("clearTimeout", {cleared}); }), num(40)});
  // Clearing an unknown id, or calling with no id, is ignored.
  call_global("clearInterval", {num(12345)});  // no such timer
  call_global("clearTimeout");
  for (int i = 0; i < 7; ++i)
    frame();  // 116 ms
  // Extra setTimeout arguments are passed to the callback ("first 1 2"). The 20 ms interval keeps
  // a fixed schedule of 20, 40, 60, 80 and 100 ms, giving five ticks in 116 ms, and the 100 ms
  // timeout fires before the tick due at the same time.
  EXPECT_EQ(fired, (std::vector<std::string>{"first 1 2", "tick", "tick", "tick", "tick", "late x", "tick"}));
  call_global("clearTimeout", {num(2)});  // clearTimeout also stops an interval
  fired.clear();
  for (int i = 0; i < 5; ++i)
    frame();
  EXPECT_TRUE(fired.empty());
  // Fired timeouts and cleared timers both leave the runtime's timer list, so nothing remains.
  EXPECT_TRUE(starling->timers.empty());
}

TEST_F(Timers, CallbackErrorsAndCallbacksThatClearThemselves) {
  Value self_id;
  // A zero-delay interval that clears itself from inside its own callback runs exactly once.
  self_id = call_global("setInterval", {callback([&](auto) {
                                          fired.push_back("once");
                                          call_global("clearInterval", {self_id});
                                        }),
                                        num(0)});
  call_global("setTimeout", {callback([](auto) { throw as3::Error("TypeError: boom"); }), num(0)});
  call_global("setTimeout", {recorder("after"), num(0)});
  // The throw escapes from the frame. "after" does not run in that pass, but it stays scheduled
  // and fires on a later frame. The unguarded frames at 195 and 196 pass, which shows the thrower
  // does not run again.
  EXPECT_EQ(error_of([&] { frame(); }), "TypeError: boom");
  frame();
  frame();
  EXPECT_EQ(fired, (std::vector<std::string>{"once", "after"}));
  // A callee that is not a function is accepted and fails when it fires.
  call_global("setTimeout", {num(7), num(0)});
  // The non-function is only rejected when it fires, with a TypeError that names the value.
  EXPECT_EQ(error_of([&] { frame(); }), "TypeError: 7 is not a function");
}

// With no runtime installed, getTimer gives 0 and clearing is a no-op, but scheduling throws an
// Error.
TEST(TimersWithoutRuntime, ClearAndGetTimerAreHarmlessSettingIsAnError) {
  vm();
  EXPECT_EQ(text(call_global("getTimer")), "0");
  EXPECT_NO_THROW(call_global("clearTimeout", {num(1)}));
  EXPECT_EQ(error_of([] { call_global("setTimeout", {num(1)}); }).rfind("Error: ", 0), 0u);
}

TEST(Dictionary, KeysByIdentityInInsertionOrder) {
  const Value d = construct(natives::dictionary_native_class, {boolean(true)});
  EXPECT_EQ(d.object_ptr()->native_class(), &natives::dictionary_native_class);
  EXPECT_TRUE(natives::dictionary_native_class.dynamic);
  const Value a = as3::make_object_value(as3::make_ref<as3::Object>());
  const Value b = as3::make_object_value(as3::make_ref<as3::Object>());
  // The two objects have the same text, so two separate entries prove that keys are held by
  // identity, not by their string form.
  ASSERT_EQ(text(a), text(b));
  as3::Object& dict = *d.object_ptr();
  dict.set_dynamic(a, num(1));
  dict.set_dynamic(b, num(2));
  dict.set_dynamic(str("k"), num(3));
  std::vector<std::string> keys;
  // Enumeration starts from index 0, and next_name_index returns 0 when the entries run out. Each
  // index it returns is passed to next_name to get that key.
  for (uint32_t c = dict.next_name_index(0); c != 0; c = dict.next_name_index(c)) {
    const Value key = dict.next_name(c);
    keys.push_back(key.is_object() ? (as3::strict_equals(key, a) ? "a" : "b") : text(key));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "k"}));
  // No verbose notes for new properties of a dynamic class.
  machine().lines.clear();
  // verbose is switched back off at once because the machine is shared by every test.
  vm().verbose = true;
  as3::set_property_by_name(vm(), d, "fresh", num(1));
  vm().verbose = false;
  EXPECT_TRUE(machine().lines.empty());
}

TEST(Registration, DefinitionsAndBaseChains) {
  vm();
  for (const char* name : {"flash.utils.Dictionary", "flash.errors.IllegalOperationError", "RegExp", "String",
                           "Math", "int", "uint", "Boolean", "Number", "Error", "TypeError"}) {
    EXPECT_TRUE(vm().get_definition(name).is_object()) << name;
  }
  // Error and TypeError are different definitions. A TypeError instance is an Error, but a plain
  // Error is not a TypeError.
  EXPECT_FALSE(as3::strict_equals(vm().get_definition("Error"), vm().get_definition("TypeError")));
  const Value type_error = construct(natives::type_error_native_class);
  EXPECT_TRUE(vm().is_type(type_error, vm().get_definition("Error")));
  EXPECT_FALSE(vm().is_type(construct(natives::error_native_class), vm().get_definition("TypeError")));
  for (const char* name : {"trace", "isNaN", "isFinite", "parseFloat", "parseInt", "getTimer", "setTimeout",
                           "setInterval", "clearTimeout", "clearInterval"}) {
    EXPECT_TRUE(vm().native_globals.contains(name)) << name;
  }
  // Each global name maps to a list of registrations, and the first one records its package.
  EXPECT_EQ(vm().native_globals.find("getTimer")->second.front().package, "flash.utils");
}

TEST(Registration, SaveDirectoryComesFromTheBootRecord) {
  runtime::BootConfig config;
  config.save_directory = "/nonexistent/saves";
  // Registering again copies the boot record's save directory into the process-wide
  // natives::save_directory.
  natives::register_flash_natives(vm(), config);
  EXPECT_EQ(natives::save_directory, std::filesystem::path("/nonexistent/saves"));
  // Re-registering with a default boot record empties the directory, which also returns the shared
  // state to what other tests expect.
  natives::register_flash_natives(vm(), runtime::BootConfig{});
  EXPECT_TRUE(natives::save_directory.empty());
}

}  // namespace
}  // namespace natives_test
