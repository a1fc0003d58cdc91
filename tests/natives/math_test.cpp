// Math: one-argument functions with absent arguments, round, min and max, and the repeatable random
// sequence.
#include <string>
#include <vector>

#include "runtime/runtime_globals.h"
#include "tests/natives/natives_vm.h"

namespace natives_test {
namespace {

using natives::math_native_class;

TEST(Math, FunctionsAndEdgeCases) {
  struct Case {
    const char* member;
    std::vector<Value> args;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"round", {num(2.5)}, "3"},
      {"round", {num(-2.5)}, "-2"},
      {"round", {num(0.49999999999999994)}, "1"},
      {"abs", {}, "NaN"},
      {"abs", {undef()}, "NaN"},
      {"abs", {null()}, "0"},
      {"abs", {str("-3")}, "3"},
      {"floor", {num(-1.5)}, "-2"},
      {"ceil", {num(-1.5)}, "-1"},
      {"sqrt", {num(-1)}, "NaN"},
      {"sqrt", {num(16)}, "4"},
      {"log", {num(0)}, "-Infinity"},
      {"exp", {num(0)}, "1"},
      {"sin", {num(0)}, "0"},
      {"cos", {num(0)}, "1"},
      {"tan", {num(0)}, "0"},
      {"asin", {num(2)}, "NaN"},
      {"acos", {num(1)}, "0"},
      {"atan", {num(kInf)}, "1.5707963267948966"},
      {"min", {}, "Infinity"},
      {"max", {}, "-Infinity"},
      {"max", {num(1), num(kNaN), num(3)}, "NaN"},
      {"min", {num(3), num(1), num(2)}, "1"},
      {"max", {num(3), str("7"), num(2), num(5)}, "7"},
      {"pow", {num(2)}, "NaN"},
      {"pow", {num(2), num(10)}, "1024"},
      {"atan2", {num(1)}, "NaN"},
      {"atan2", {num(1), num(1)}, "0.7853981633974483"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(call_static(math_native_class, c.member, c.args)), c.expected) << c.member;
  }
  // Signs of zero.
  EXPECT_TRUE(std::signbit(call_static(math_native_class, "min", {num(-0.0), num(0)}).as_number()));
  // -0 and 0 compare equal, so min keeps the first of them: (-0, 0) gives -0 and (0, -0) gives +0.
  // round(-0.5) gives +0, not -0.
  EXPECT_FALSE(std::signbit(call_static(math_native_class, "min", {num(0), num(-0.0)}).as_number()));
  EXPECT_FALSE(std::signbit(call_static(math_native_class, "round", {num(-0.5)}).as_number()));
}

TEST(Math, Constants) {
  const std::vector<std::pair<const char*, const char*>> constants = {
      {"PI", "3.141592653589793"},   {"E", "2.718281828459045"},      {"LN2", "0.6931471805599453"},
      {"LN10", "2.302585092994046"}, {"SQRT2", "1.4142135623730951"}, {"SQRT1_2", "0.7071067811865475"},
  };
  for (const auto& [name, expected] : constants)
    EXPECT_EQ(text(get_static(math_native_class, name)), expected) << name;
  // Only the listed constants are registered, and LOG2E is absent.
  EXPECT_EQ(math_native_class.find_static_member("LOG2E"), nullptr);
}

TEST(Math, RandomFollowsTheSeededSequenceAndStaysBelowOne) {
  vm();
  // The random state lives in the runtime globals, so replacing them with a fresh record restarts
  // the sequence and makes the expected values repeatable.
  runtime::runtime_globals() = runtime::RuntimeGlobals();
  EXPECT_EQ(text(call_static(math_native_class, "random")), "0.9971848082302656");
  EXPECT_EQ(text(call_static(math_native_class, "random")), "0.9325573613681655");
  for (int i = 0; i < 1000; ++i) {
    const double x = call_static(math_native_class, "random").as_number();
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 1);
  }
  runtime::runtime_globals() = runtime::RuntimeGlobals();  // a fresh record starts the sequence again
  EXPECT_EQ(text(call_static(math_native_class, "random")), "0.9971848082302656");
}

}  // namespace
}  // namespace natives_test
