// The error classes (construction, members through the base chain, receiver checks) and RegExp
// (flags, test, pattern errors, the subject and pattern bounds).
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "natives/errors.h"
#include "natives/regexp.h"
#include "natives/regexp_stack.h"
#include "script/object.h"
#include "script/ref.h"
#include "tests/natives/natives_vm.h"

namespace natives_test {
namespace {

using natives::error_native_class;
using natives::regexp_native_class;

// Formats any error value through Error's toString, whatever its subclass.
std::string error_text(const Value& error) {
  return text(call(error_native_class, "toString", error));
}

// The constructor takes (message, id). A null or undefined message becomes "" and drops the ":
// message" part, while 5 becomes "5". The id truncates (3.9 gives 3), parses strings ("12"), maps
// NaN to 0, and clamps to the int32 range (1e12 gives 2147483647) rather than wrapping.
TEST(ErrorClasses, ConstructionAndTextForm) {
  struct Case {
    const as3::NativeClass* cls;
    std::vector<Value> args;
    const char* text;
    const char* message;
    const char* id;
  };
  const std::vector<Case> cases = {
      {&error_native_class, {}, "Error", "", "0"},
      {&natives::type_error_native_class,
       {str("bad value"), num(1009)},
       "TypeError: bad value",
       "bad value",
       "1009"},
      {&natives::range_error_native_class, {null()}, "RangeError", "", "0"},
      {&natives::range_error_native_class, {undef()}, "RangeError", "", "0"},
      {&natives::range_error_native_class, {num(5)}, "RangeError: 5", "5", "0"},
      {&error_native_class, {str("x"), num(3.9)}, "Error: x", "x", "3"},
      {&error_native_class, {str("x"), str("12")}, "Error: x", "x", "12"},
      {&error_native_class, {str("x"), num(kNaN)}, "Error: x", "x", "0"},
      {&error_native_class, {str("x"), num(1e12)}, "Error: x", "x", "2147483647"},
      {&error_native_class, {str("x"), num(-1e12)}, "Error: x", "x", "-2147483648"},
      {&natives::illegal_operation_error_native_class,
       {str("closed")},
       "IllegalOperationError: closed",
       "closed",
       "0"},
      {&natives::argument_error_native_class, {}, "ArgumentError", "", "0"},
      {&natives::reference_error_native_class, {}, "ReferenceError", "", "0"},
  };
  // Every form of the error's text must agree: toString, getStackTrace and to_string all give the
  // same string.
  for (const Case& c : cases) {
    const Value e = construct(*c.cls, c.args);
    EXPECT_EQ(e.object_ptr()->native_class(), c.cls);
    EXPECT_EQ(error_text(e), c.text);
    EXPECT_EQ(text(call(error_native_class, "getStackTrace", e)), c.text);
    EXPECT_EQ(text(get(error_native_class, "message", e)), c.message);
    EXPECT_EQ(text(get(error_native_class, "errorID", e)), c.id);
    EXPECT_EQ(as3::to_string(e), c.text);
  }
}

// RangeError has no members of its own here; message and name are reached through its base, Error.
TEST(ErrorClasses, SubclassesReachErrorMembersAndNamesChange) {
  const Value e = construct(natives::range_error_native_class, {str("m")});
  EXPECT_NE(natives::range_error_native_class.find_member("message"), nullptr);
  EXPECT_EQ(natives::range_error_native_class.base, &error_native_class);
  EXPECT_EQ(text(get(error_native_class, "name", e)), "RangeError");
  set(error_native_class, "name", e, str("MyError"));
  EXPECT_EQ(error_text(e), "MyError: m");
  EXPECT_EQ(e.object_ptr()->native_class(), &natives::range_error_native_class);
  set(error_native_class, "message", e, undef());
  EXPECT_EQ(error_text(e), "MyError: undefined");
  EXPECT_EQ(text(get(error_native_class, "name", construct(natives::illegal_operation_error_native_class))),
            "IllegalOperationError");
}

// Error and RegExp members check their receiver; the error names the receiver by its text form
// ("Object" for a plain object, "x" for the string).
TEST(ErrorClasses, OtherReceiversAreRefused) {
  const Value plain = as3::make_object_value(as3::make_ref<as3::Object>());
  EXPECT_EQ(error_of([&] { call(error_native_class, "toString", plain); }), "TypeError: receiver is Object");
  EXPECT_EQ(error_of([&] { get(error_native_class, "message", str("x")); }), "TypeError: receiver is x");
  EXPECT_EQ(error_of([&] { call(regexp_native_class, "test", plain); }), "TypeError: receiver is Object");
}

Value regexp(std::vector<Value> args) {
  return construct(regexp_native_class, std::move(args));
}
// Calls test with the given arguments and returns its boolean result.
bool test(const Value& r, std::vector<Value> args) {
  return call(regexp_native_class, "test", r, std::move(args)).as_boolean();
}

// Pattern and subject are matched as bytes, so the i flag does not pair the two-byte sequences in
// the accented case, and a byte range such as [\x80-\xff] matches the single byte 0xC3. test with
// no argument matches "" but not "a"; a null argument does not match the text "null", and 42 is
// matched as "42".
TEST(RegExp, FlagsSourceAndTest) {
  struct Case {
    std::vector<Value> construct_args;
    std::vector<Value> test_args;
    bool expected;
  };
  const std::vector<Case> cases = {
      {{str("a+"), str("i")}, {str("xAAy")}, true},
      {{str("a+")}, {str("xAAy")}, false},
      {{str("^b")}, {str("ab")}, false},
      {{str("a.c")}, {str("a\nc")}, false},
      {{str("x"), str("gim")}, {str("X")}, true},
      {{str("b$"), str("m")}, {str("b\nc")}, false},
      {{str("")}, {}, true},
      {{str("a")}, {}, false},
      {{str("null")}, {null()}, false},
      {{str("\\d+")}, {num(42)}, true},
      {{str("\xC3\xA9"), str("i")}, {str("\xC3\x89")}, false},  // bytes, not letters
      {{str("[\\x80-\\xff]")}, {str("\xC3")}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test(regexp(c.construct_args), c.test_args), c.expected)
        << "/" << text(c.construct_args[0]) << "/ on "
        << (c.test_args.empty() ? "nothing" : text(c.test_args[0]));
  }
  // The pattern argument becomes source: undefined and null give "", and 5 gives "5".
  EXPECT_EQ(text(get(regexp_native_class, "source", regexp({undef()}))), "");
  EXPECT_EQ(text(get(regexp_native_class, "source", regexp({null()}))), "");
  EXPECT_EQ(text(get(regexp_native_class, "source", regexp({num(5)}))), "5");
  // Made by the factory alone, it matches nothing.
  auto bare = as3::make_ref<natives::RegExpObject>();
  EXPECT_FALSE(test(as3::make_object_value(bare), {str("")}));
}

TEST(RegExp, BadPatternFailsWithTheEngineErrorAndKeepsTheOldExpression) {
  EXPECT_THROW(regexp({str("(")}), std::regex_error);
  natives::RegExpObject r;
  r.compile("a", "");
  // A failed compile still records the new source and flags, but matching keeps using the last
  // good expression, so searching "xa" for "a" still finds index 1.
  EXPECT_THROW(r.compile("[", "g"), std::regex_error);
  EXPECT_EQ(r.source, "[");
  EXPECT_EQ(r.flags, "g");
  EXPECT_EQ(r.search("xa"), 1);
  // Repeat counts too long for the engine to read safely are refused like a bad brace.
  EXPECT_THROW(regexp({str("a{99999999999999999999}")}), std::regex_error);
  EXPECT_THROW(regexp({str("a{1,55555}")}), std::regex_error);
  EXPECT_THROW(regexp({str("(a)\\55555555555555555555")}), std::regex_error);
  EXPECT_TRUE(test(regexp({str("^a{2,3}$")}), {str("aaa")}));
  // A quantifier of a quantifier is refused; one ? after a quantifier makes it lazy.
  for (const char* pattern : {"a**", "a+*", "a?+", "a{2}*", "a*??", "x*{2}"}) {
    EXPECT_THROW(regexp({str(pattern)}), std::regex_error) << pattern;
  }
  for (const char* pattern : {"a*?", "a+?b", "a{2,3}?", "(?:a)*", "(?=a)a+", "[*+?]+", "\\**"}) {
    EXPECT_NO_THROW(regexp({str(pattern)})) << pattern;
  }
  // A brace that is escaped or inside a class is a literal, so a large number after it is not a
  // repeat count.
  EXPECT_TRUE(test(regexp({str("[{]99999")}), {str("{99999")}));
  EXPECT_TRUE(test(regexp({str("\\{99999")}), {str("{99999")}));
}

// Ordinary work on long texts: every match of a short pattern over texts far beyond what the main
// thread's stack could take.
TEST(RegExp, LongTextsAreMatchedWhole) {
  // Matches a text made of 'x' followed by nine dots, repeated throughout.
  const std::string whole = "^(?:x\\.{9})*$";
  for (std::size_t length : {3300u, 20000u, 100000u}) {
    std::string text(length, '.');
    for (std::size_t i = 0; i < length; i += 10)
      text[i] = 'x';
    const std::string replaced = as3::to_string(
        call(natives::string_native_class, "replace", str(text), {regexp({str("x"), str("g")}), str("")}));
    // An 'x' sits at every tenth index, starting at 0, so removing them all removes ceil(length /
    // 10) characters; for example, 3300 loses 330, leaving 2970.
    EXPECT_EQ(replaced.size(), length - (length + 9) / 10) << length;
    // The whole-text test runs only for lengths within the subject bound of a pattern of this
    // size.
    if (length <= natives::max_regexp_subject(whole.size())) {
      EXPECT_TRUE(test(regexp({str(whole)}), {str(text)})) << length;
    }
    // The only 'y' is appended at the end, so its index equals the original length.
    EXPECT_EQ(call(natives::string_native_class, "search", str(text + "y"), {regexp({str("y")})}).as_number(),
              static_cast<double>(length));
  }
}

// Short work runs in place, long work on the matcher's thread; either hands back what the work
// throws and keeps working afterwards.
TEST(RegExp, MatchesRunInPlaceOrOnTheMatcherStack) {
  const auto caller = std::this_thread::get_id();
  // Checks both sides of the in-place threshold: 1 and the threshold itself stay on the calling
  // thread, while one unit above it and the maximum move to the matcher's thread.
  for (std::size_t units : {std::size_t{1}, natives::kMaxRegExpWorkInPlace,
                            natives::kMaxRegExpWorkInPlace + 1, natives::kMaxRegExpWork}) {
    const bool in_place = units <= natives::kMaxRegExpWorkInPlace;
    // An exception thrown by the work reaches the caller whichever thread ran it.
    EXPECT_THROW(natives::run_match(units, [] { throw std::regex_error(std::regex_constants::error_stack); }),
                 std::regex_error)
        << units;
    int runs = 0;
    natives::run_match(units, [&] {
      ++runs;
      EXPECT_EQ(std::this_thread::get_id() == caller, in_place) << units;
    });
    // The work runs exactly once, with no retry after a switch of thread.
    EXPECT_EQ(runs, 1) << units;
  }
}

TEST(RegExp, LongSubjectsAndPatternsAreClearErrors) {
  // The matcher's deepest use of the stack: one nesting level per byte of a match as long as the
  // subject, with nested groups; at the bound it still runs.
  for (const char* pattern : {"^.*$", "^((a)|b)*$", "^((((((((((a))))))))))*$"}) {
    const Value r = regexp({str(pattern)});
    // The longest subject this pattern may take, filled with 'a' so that it matches all three
    // patterns.
    const std::string at_limit(natives::max_regexp_subject(std::string_view(pattern).size()), 'a');
    EXPECT_TRUE(test(r, {str(at_limit)})) << pattern;
    // rfind(..., 0) == 0 is a starts-with test; one byte over the bound gives a RangeError from
    // test, search and replace alike.
    EXPECT_EQ(error_of([&] { test(r, {str(at_limit + "a")}); }).rfind("RangeError: text of ", 0), 0u)
        << pattern;
    EXPECT_EQ(error_of([&] {
                call(natives::string_native_class, "search", str(at_limit + "a"), {r});
              }).rfind("RangeError: ", 0),
              0u);
    EXPECT_EQ(error_of([&] {
                call(natives::string_native_class, "replace", str(at_limit + "a"), {r, str("")});
              }).rfind("RangeError: ", 0),
              0u);
  }
  // "^.*$" is four bytes long, so its subject bound, used in the loop above, is 65536 bytes.
  EXPECT_EQ(natives::max_regexp_subject(4), 65536u);
  // Balanced groups nested half the source bound deep, built to sit at the source bound itself.
  const std::string nested =
      std::string(natives::kMaxRegExpSource / 2, '(') + std::string(natives::kMaxRegExpSource / 2, ')');
  EXPECT_NO_THROW(regexp({str(nested)}));
  // Two more bytes take the pattern past the source bound, which is refused with a RangeError
  // rather than a regex_error.
  EXPECT_EQ(error_of([&] { regexp({str(nested + "()")}); }).rfind("RangeError: ", 0), 0u);
}

}  // namespace
}  // namespace natives_test
