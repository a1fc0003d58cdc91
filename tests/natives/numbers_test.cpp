// Number, int, uint and Boolean: call hooks, constants, toString with a radix, toFixed, and number
// text that ignores the process locale.
#include <clocale>
#include <string>
#include <vector>

#include "natives/number_format.h"
#include "tests/natives/natives_vm.h"

namespace natives_test {
namespace {

using natives::boolean_native_class;
using natives::int_native_class;
using natives::number_native_class;
using natives::uint_native_class;

TEST(NumberClasses, CallHooksConvert) {
  struct Case {
    const as3::NativeClass* cls;
    std::vector<Value> args;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {&number_native_class, {}, "0"},
      {&number_native_class, {undef()}, "NaN"},
      {&number_native_class, {null()}, "0"},
      {&number_native_class, {boolean(true)}, "1"},
      {&number_native_class, {str(" 12 ")}, "12"},
      {&int_native_class, {num(3.9)}, "3"},
      {&int_native_class, {num(-3.9)}, "-3"},
      {&int_native_class, {num(4294967295)}, "-1"},
      {&uint_native_class, {num(-1)}, "4294967295"},
      {&int_native_class, {}, "0"},
      {&uint_native_class, {}, "0"},
      {&int_native_class, {num(kNaN)}, "0"},
      {&boolean_native_class, {}, "false"},
      {&boolean_native_class, {str("")}, "false"},
      {&boolean_native_class, {str("false")}, "true"},
      {&boolean_native_class, {num(kNaN)}, "false"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(call_class(*c.cls, c.args)), c.expected)
        << c.cls->name << " with " << c.args.size() << " arguments";
  }
}

TEST(NumberClasses, Constants) {
  EXPECT_EQ(text(get_static(number_native_class, "MIN_VALUE")), "5e-324");
  EXPECT_EQ(text(get_static(number_native_class, "MAX_VALUE")), "1.7976931348623157e+308");
  EXPECT_EQ(text(get_static(number_native_class, "NaN")), "NaN");
  EXPECT_EQ(text(get_static(number_native_class, "POSITIVE_INFINITY")), "Infinity");
  EXPECT_EQ(text(get_static(number_native_class, "NEGATIVE_INFINITY")), "-Infinity");
  EXPECT_EQ(text(get_static(int_native_class, "MIN_VALUE")), "-2147483648");
  EXPECT_EQ(text(get_static(int_native_class, "MAX_VALUE")), "2147483647");
  EXPECT_EQ(text(get_static(uint_native_class, "MAX_VALUE")), "4294967295");
  EXPECT_EQ(text(get_static(uint_native_class, "MIN_VALUE")), "0");
}

TEST(NumberToString, RadixCases) {
  struct Case {
    double value;
    Value radix;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {255, num(16), "ff"},
      {255, num(2), "11111111"},
      {-255.75, num(16), "-ff"},
      {0.5, num(2), "0"},
      {-0.5, num(2), "0"},
      {0, num(36), "0"},
      {35, num(36), "z"},
      {12.5, num(10.9), "12.5"},
      {12.5, undef(), "12.5"},
      {kNaN, num(16), "NaN"},
      {-kInf, num(2), "-Infinity"},
      {kNaN, num(99), "NaN"},
      {9007199254740993.0, num(16), "20000000000000"},
      {9223372036854775807.0, num(16), "8000000000000000"},  // 2^63: beyond the signed range
      {-18446744073709551616.0, num(16), "-10000000000000000"},
      {1e21, num(2), "1101100011010111001001101011011100010111011110101000000000000000000000"},
      {1.7976931348623157e308, num(32), "fvvvvvvvvvu" + std::string(194, '0')},
      // From 2^64 on, in radixes that are no power of two (digits from exact integer arithmetic).
      {18446744073709551616.0, num(3), "11112220022122120101211020120210210211221"},
      {18446744073709555712.0, num(7), "45012021522523134152543"},
      {1e21, num(3), "100010202110111202020110202012022202010121001"},
      {1e30, num(36), "2oy99wnkl1ce84e0krgg"},
      {-1e30, num(36), "-2oy99wnkl1ce84e0krgg"},
      {1.7976931348623157e308, num(36),
       "1a1e4vngaiku6scyil2a1vcbg6qvbzjfseu5nty6qyr6ft0fmxyr3nmwlm21axdq6ed914edar7zmc0m6nphl75ran22ulsb7gk2x"
       "0w8eh76j"
       "4mr2dvcv9tlpr9qo3ap6my00o4k4hhs2393945uo1rspbz2qhhhvhwp0k4z956e50710y4rp9wvby29lpsvd8xlurk"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(call(number_native_class, "toString", num(c.value), {c.radix})), c.expected)
        << c.value << ".toString(" << text(c.radix) << ")";
  }
  // The methods are the same on int and uint.
  EXPECT_EQ(text(call(int_native_class, "toString", num(-8), {num(8)})), "-10");
  // int and uint receivers use the same conversion: -8 in octal is "-10".
  EXPECT_EQ(text(call(uint_native_class, "toString", num(255), {num(16)})), "ff");
}

TEST(NumberToString, RadixOutsideTwoToThirtySixIsARangeError) {
  // The radix is truncated before the range check, so 1.9 fails as 1. -Infinity and NaN fail too,
  // unlike the NaN radix that parseInt accepts.
  for (double radix : {0.0, 1.0, 1.9, -2.0, 37.0, 1e10, -kInf, kNaN}) {
    EXPECT_EQ(error_of([&] {
                call(number_native_class, "toString", num(255), {num(radix)});
              }).rfind("RangeError: radix ", 0),
              0u)
        << radix;
  }
}

// The table expects the binary value to decide the rounding. 1.005 is stored just below 1.005, so
// it gives "1.00", while the exact halves 2.5 and 0.125 go to the even digit ("2", "0.12"). Digit
// counts are truncated (2.9 gives 2). -1, NaN or an absent count act as 0, and counts above 20 are
// allowed. NaN and infinities print as "nan" and "inf", and -0 keeps its sign.
TEST(NumberToFixed, DigitsAndQuirks) {
  struct Case {
    double value;
    std::vector<Value> args;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {1.005, {num(2)}, "1.00"},
      {2.5, {num(0)}, "2"},
      {0.125, {num(2)}, "0.12"},
      {3, {num(-1)}, "3"},
      {1, {num(25)}, "1.00000000000000000000"},
      {1, {num(2.9)}, "1.00"},
      {1, {num(kNaN)}, "1"},
      {1.5, {}, "2"},
      {kNaN, {num(2)}, "nan"},
      {kInf, {num(2)}, "inf"},
      {-kInf, {}, "-inf"},
      {1e21, {num(0)}, "1000000000000000000000"},
      {-0.0, {num(1)}, "-0.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(call(number_native_class, "toFixed", num(c.value), c.args)), c.expected) << c.value;
  }
  // Long texts are never cut.
  const std::string max = text(call(number_native_class, "toFixed", num(1.7976931348623157e308), {num(20)}));
  // The largest double has 309 integer digits, so 309 plus the point plus 20 decimals gives 330
  // characters. Below, -1e300 adds a sign to 301 digits.
  EXPECT_EQ(max.size(), 309u + 1 + 20);
  EXPECT_EQ(max.substr(0, 17), "17976931348623157");
  EXPECT_EQ(text(call(number_native_class, "toFixed", num(-1e300), {num(20)})).size(), 1u + 301 + 1 + 20);
}

TEST(NumberMembers, ValueOfAndBooleanToString) {
  EXPECT_EQ(text(call(number_native_class, "valueOf", num(5))), "5");
  // valueOf converts a string receiver, so "7" gives the number 7.
  EXPECT_EQ(text(call(number_native_class, "valueOf", str("7"))), "7");
  EXPECT_EQ(text(call(boolean_native_class, "toString", boolean(true))), "true");
  EXPECT_EQ(text(call(boolean_native_class, "toString", boolean(false))), "false");
}

// A process locale with a decimal comma changes no number text.
TEST(NumberText, IgnoresTheProcessLocale) {
  const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  const char* chosen = nullptr;
  for (const char* name : locales) {
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  }
  if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";
  struct Restore {
    ~Restore() { std::setlocale(LC_ALL, "C"); }
  } restore;
  EXPECT_EQ(text(call(number_native_class, "toFixed", num(1.5), {num(2)})), "1.50");
  EXPECT_EQ(text(call_global("parseFloat", {str("3.25")})), "3.25");
  // The comma is not a decimal point here, so the scan stops at it and gives 3.
  EXPECT_EQ(text(call_global("parseFloat", {str("3,25")})), "3");
  EXPECT_EQ(text(call(number_native_class, "toString", num(2.5))), "2.5");
  // Only the ASCII i is uppercased, and the multi-byte sequence passes through unchanged.
  EXPECT_EQ(text(call(natives::string_native_class, "toUpperCase", str("i\xC4\xB1"))), "I\xC4\xB1");
  EXPECT_EQ(text(call_global("parseInt", {str("\xA0"
                                              "5")})),
            "NaN");  // no locale white space
}

}  // namespace
}  // namespace natives_test
