// String members on byte strings: index clamping, searches, splitting, replacement (string and
// RegExp forms), case conversion and the length limit.
#include <string>
#include <vector>

#include "natives/regexp.h"
#include "natives_vm.h"
#include "script/array.h"
#include "script/ref.h"
#include "script/string_limit.h"

namespace natives_test {
namespace {

using natives::string_native_class;

// One member call: the receiver is passed as a string value, args go to the member, and expected
// is the result turned into text by text().
struct Case {
  const char* receiver;
  const char* member;
  std::vector<Value> args;
  std::string expected;  // the result's text
};

TEST(StringMembers, TableOfCases) {
  // h, the two bytes of é and llo make six bytes; charCodeAt(1) returns 195, the first byte of é,
  // so positions and length count bytes, not characters.
  const std::string ehello = "h\xC3\xA9llo";  // é stored as two bytes
  // Positions truncate toward zero (2.9 gives index 2, "c"), and NaN or a missing position counts
  // as 0. The indexOf start -5 clamps to 0, and an empty needle at 10 is found at length 3. A
  // string needle's replacement takes "$&" literally. Number arguments are converted to text. Case
  // changes touch ASCII letters only, leaving \xC3\x80 and \xE9 as they are.
  const std::vector<Case> cases = {
      {"h\xC3\xA9llo", "charCodeAt", {num(1)}, "195"},
      {"abc", "charAt", {num(-1)}, ""},
      {"abc", "charAt", {num(kNaN)}, ""},
      {"abc", "charAt", {}, "a"},
      {"abc", "charAt", {undef()}, "a"},
      {"abc", "charAt", {num(2.9)}, "c"},
      {"abc", "charAt", {num(1e300)}, ""},
      {"", "charAt", {}, ""},
      {"abc", "charCodeAt", {num(3)}, "NaN"},
      {"\xFF", "charCodeAt", {}, "255"},
      {"abcabc", "indexOf", {str("c"), num(-5)}, "2"},
      {"abc", "indexOf", {str("")}, "0"},
      {"abc", "indexOf", {str(""), num(10)}, "3"},
      {"abc", "indexOf", {undef()}, "0"},
      {"abc", "indexOf", {null()}, "0"},
      {"a1b", "indexOf", {num(1)}, "1"},
      {"abc", "indexOf", {str("c"), num(kInf)}, "-1"},
      {"abcabc", "lastIndexOf", {str("c")}, "5"},
      {"abcabc", "lastIndexOf", {str("c"), num(4)}, "2"},
      {"abcabc", "lastIndexOf", {str("c"), num(-1)}, "-1"},
      {"abc", "lastIndexOf", {}, "3"},
      {"abcabc", "lastIndexOf", {str("c"), undef()}, "5"},
      {"ab", "lastIndexOf", {str("abc")}, "-1"},
      {"abc", "lastIndexOf", {str(""), num(1)}, "1"},
      {"abcdef", "substr", {num(-2)}, "ef"},
      {"abcdef", "substr", {num(1), num(2.9)}, "bc"},
      {"abcdef", "substr", {num(2), num(kNaN)}, ""},
      {"abcdef", "substr", {num(-100), num(2)}, "ab"},
      {"abcdef", "substr", {num(kNaN), num(-3)}, ""},
      {"abcdef", "substr", {num(4), num(1e300)}, "ef"},
      {"abcdef", "substr", {num(-kInf)}, "abcdef"},
      {"abcdef", "substring", {num(4), num(1)}, "bcd"},
      {"abcdef", "substring", {num(-3), num(2)}, "ab"},
      {"abcdef", "substring", {num(kNaN), num(kInf)}, "abcdef"},
      {"abcdef", "substring", {num(3)}, "def"},
      {"abcdef", "slice", {num(-3), num(-1)}, "de"},
      {"abcdef", "slice", {num(2), num(kNaN)}, ""},
      {"abcdef", "slice", {num(4), num(1)}, ""},
      {"abcdef", "slice", {num(-kInf), num(kInf)}, "abcdef"},
      {"abc", "search", {}, "0"},
      {"abc", "search", {null()}, "0"},
      {"abc", "search", {str("c")}, "2"},
      {"abc", "search", {str("z")}, "-1"},
      {"abc", "search", {str("")}, "0"},
      {"aaa", "replace", {str("a"), str("$&")}, "$&aa"},
      {"abc", "replace", {undef(), str("x")}, "xabc"},
      {"abc", "replace", {str("z"), str("x")}, "abc"},
      {"abc", "replace", {str("b")}, "ac"},
      {"abc", "replace", {str("b"), null()}, "ac"},
      {"", "replace", {str(""), str("x")}, "x"},
      {"a1a", "replace", {num(1), num(2)}, "a2a"},
      {"ab", "concat", {}, "ab"},
      {"ab", "concat", {num(1), null(), undef(), boolean(true)}, "ab1nullundefinedtrue"},
      {"\xC3\x80"
       "bC",
       "toLowerCase",
       {},
       "\xC3\x80"
       "bc"},
      {"aZ\xE9z", "toUpperCase", {}, "AZ\xE9Z"},
      {"x", "toString", {}, "x"},
      {"x", "valueOf", {}, "x"},
      {"a\0b", "length", {}, "3"},
  };
  for (const Case& c : cases) {
    // c.receiver is a C string that ends at the zero byte, so for length the receiver is rebuilt
    // with an explicit length of 3 to keep that byte.
    const std::string receiver = std::string(c.member) == "length" ? std::string("a\0b", 3) : c.receiver;
    // length is a property, so it is read with get; every other member is called.
    const Value result = std::string(c.member) == "length"
                             ? get(string_native_class, "length", str(receiver))
                             : call(string_native_class, c.member, str(receiver), c.args);
    EXPECT_EQ(text(result), c.expected)
        << "'" << c.receiver << "'." << c.member << " with " << c.args.size() << " arguments";
  }
  // Six bytes, not the five characters a reader sees, as with charCodeAt above.
  EXPECT_EQ(text(get(string_native_class, "length", str(ehello))), "6");
}

TEST(StringMembers, WorkOnNonStringReceivers) {
  // Receivers are first converted to strings: 123 becomes "123", so charAt(1) is "2"; true becomes
  // "true", of length 4; null becomes "null", then "NULL".
  EXPECT_EQ(text(call(string_native_class, "charAt", num(123), {num(1)})), "2");
  EXPECT_EQ(text(get(string_native_class, "length", boolean(true))), "4");
  EXPECT_EQ(text(call(string_native_class, "toUpperCase", null())), "NULL");
}

// Elements of a split result joined with "|", with the count in front.
std::string parts(const Value& array) {
  // A split result is expected to hold an as3::Array; a is used without a check.
  const auto* a = array.object_as<as3::Array>();
  // The count in front tells an empty result, "0:", from one empty element, "1:".
  std::string out = std::to_string(a->elements.size()) + ":";
  for (std::size_t i = 0; i < a->elements.size(); ++i)
    out += (i ? "|" : "") + text(a->elements[i]);
  return out;
}

TEST(StringSplit, SeparatorsAndLimits) {
  // Limit 0 or NaN gives no elements, and -1 does not restrict. A missing or undefined separator
  // keeps the whole string as one part, while null, like "", splits into single bytes; a separator
  // that never occurs gives the whole string.
  const std::vector<Case> cases = {
      {"a,b,", "split", {str(",")}, "3:a|b|"},
      {"", "split", {str(",")}, "1:"},
      {"", "split", {str("")}, "0:"},
      {"abc", "split", {}, "1:abc"},
      {"abc", "split", {undef()}, "1:abc"},
      {"abc", "split", {null()}, "3:a|b|c"},
      {"a,b,c", "split", {str(","), num(2)}, "2:a|b"},
      {"a,b", "split", {str(","), num(0)}, "0:"},
      {"a,b", "split", {str(","), num(kNaN)}, "0:"},
      {"a,b", "split", {str(","), num(-1)}, "2:a|b"},
      {"abc", "split", {str(""), num(2)}, "2:a|b"},
      {"abc", "split", {undef(), num(0)}, "0:"},
      {"ab", "split", {str("abc")}, "1:ab"},
      {"a::b::", "split", {str("::")}, "3:a|b|"},
      {"a1b", "split", {num(1)}, "2:a|b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parts(call(string_native_class, "split", str(c.receiver), c.args)), c.expected)
        << "'" << c.receiver << "'.split with " << c.args.size() << " arguments";
  }
}

TEST(StringSplit, MorePartsThanAnArrayHoldsIsARangeError) {
  // Splitting by "" gives one element per byte, so this receiver would make kMaxArrayLength + 1
  // elements, one more than an array holds.
  const std::string big(as3::kMaxArrayLength + 1, 'x');
  // rfind with position 0 returns 0 only when the message starts with "RangeError: ".
  EXPECT_EQ(
      error_of([&] { call(string_native_class, "split", str(big), {str("")}); }).rfind("RangeError: ", 0),
      0u);
  // A limit keeps the result small.
  EXPECT_EQ(parts(call(string_native_class, "split", str(big), {str(""), num(2)})), "2:x|x");
}

TEST(StringFromCharCode, OneByteEachModulo256) {
  // Each code is reduced modulo 256 to one byte: 72 and 105 are kept, and 289 - 256 = 33.
  EXPECT_EQ(text(call_static(string_native_class, "fromCharCode", {num(72), num(105), num(289)})), "Hi!");
  EXPECT_EQ(text(call_static(string_native_class, "fromCharCode")), "");
  // -1 becomes byte 255 and NaN becomes 0; the expected string is built with length 3 so that both
  // zero bytes count.
  EXPECT_EQ(as3::to_string(call_static(string_native_class, "fromCharCode", {num(0), num(-1), num(kNaN)})),
            std::string("\0\xFF\0", 3));
}

TEST(StringCallHook, ConvertsTheFirstArgument) {
  // Calling String as a function converts only its first argument; with none, the result is empty,
  // and a second argument is ignored.
  EXPECT_EQ(text(call_class(string_native_class)), "");
  EXPECT_EQ(text(call_class(string_native_class, {undef()})), "undefined");
  EXPECT_EQ(text(call_class(string_native_class, {null(), str("x")})), "null");
  EXPECT_EQ(text(call_class(string_native_class, {num(0.1)})), "0.1");
}

TEST(StringReplace, FunctionGetsNeedlePositionAndText) {
  std::vector<std::string> seen;
  // A native function of arity 3 that records whether it got a receiver and each argument as text;
  // its 42 shows up as "42" in the result.
  Value f = as3::make_object_value(as3::make_native_function(
      [&](as3::Vm&, const Value& self, std::span<const Value> args) {
        seen.push_back(self.is_undefined() ? "undefined" : "receiver");
        for (const Value& a : args)
          seen.push_back(text(a));
        return num(42);
      },
      3));
  EXPECT_EQ(text(call(string_native_class, "replace", str("abc"), {str("b"), f})), "a42c");
  // The function gets an undefined receiver, then the match "b", its byte position 1, and the
  // whole subject "abc".
  EXPECT_EQ(seen, (std::vector<std::string>{"undefined", "b", "1", "abc"}));
  // A function whose error passes through.
  Value failing = as3::make_object_value(as3::make_native_function(
      [](as3::Vm&, const Value&, std::span<const Value>) -> Value { throw as3::Error("TypeError: boom"); },
      0));
  // The replacement function's error passes out of replace unchanged.
  EXPECT_EQ(error_of([&] {
              call(string_native_class, "replace", str("abc"), {str("b"), failing});
            }),
            "TypeError: boom");
  // Not called when the needle is missing.
  seen.clear();
  // A needle that is not found returns the receiver as it is and never calls the function.
  EXPECT_EQ(text(call(string_native_class, "replace", str("abc"), {str("z"), f})), "abc");
  EXPECT_TRUE(seen.empty());
}

Value regexp(const char* pattern, const char* flags = "") {
  // Builds the RegExp through its constructor, with pattern and flags both passed as strings.
  return construct(natives::regexp_native_class, {str(pattern), str(flags)});
}

TEST(StringReplace, RegExpExpandsTheReplacement) {
  struct RegCase {
    const char* text;
    const char* pattern;
    const char* flags;
    Value replacement;
    const char* expected;
  };
  // $& is the match, $` the text before it, $' the text after it, $$ one dollar; a lone $ stays. A
  // two-digit reference is used only when that group exists: with one group, $10 is $1 then "0".
  // With eleven groups, $11 and $10 are k and j. $01 is group 1, and a group that did not match
  // gives "".
  const std::vector<RegCase> cases = {
      {"aaa", "a", "g", str("[$&]"), "[a][a][a]"},
      {"aaa", "a", "", str("[$&]"), "[a]aa"},
      {"abc", "b", "", str("$`|$'"), "aa|cc"},
      {"abc", "b", "", str("$$"), "a$c"},
      {"abc", "b", "", str("$"), "a$c"},
      {"abc", "b", "", str("x$"), "ax$c"},
      {"abc", "b", "", str("$0"), "a$0c"},  // $0 is no group
      {"abc", "(b)", "", str("$1$1"), "abbc"},
      {"abc", "(b)", "", str("$01"), "abc"},
      {"abc", "(b)", "", str("$10"), "ab0c"},     // group 1, then a digit
      {"abc", "(b)", "", str("$2"), "a$2c"},      // no such group
      {"abc", "(x)?b", "", str("[$1]"), "a[]c"},  // group that did not take part
      {"abcdefghijk", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "", str("$11$10"), "kj"},
      {"aab", "a*", "g", str("X"), "XXbX"},  // empty matches advance one byte
      {"abc", "", "g", str("-"), "-a-b-c-"},
      {"ABC", "b", "gi", str("x"), "AxC"},
      {"ab\nab", "^a", "g", str("x"), "xb\nab"},  // ^ only at the start
      {"abc", "b", "", undef(), "ac"},
      {"abc", "b", "", null(), "ac"},
      {"abc", "z", "g", str("x"), "abc"},
  };
  for (const RegCase& c : cases) {
    EXPECT_EQ(
        text(call(string_native_class, "replace", str(c.text), {regexp(c.pattern, c.flags), c.replacement})),
        c.expected)
        << "'" << c.text << "'.replace(/" << c.pattern << "/" << c.flags << ")";
  }
  // A function replacement is only converted to its text with a RegExp.
  Value f = as3::make_object_value(as3::make_native_function(
      [](as3::Vm&, const Value&, std::span<const Value>) -> Value { throw as3::Error("called"); }, 0));
  // With a RegExp pattern, the throwing function is never called; its text() form is inserted as
  // the replacement.
  EXPECT_EQ(text(call(string_native_class, "replace", str("abc"), {regexp("b"), f})), "a" + text(f) + "c");
}

TEST(StringSearch, RegExpPosition) {
  // The i flag finds "A" at byte 2; without it there is no match and the result is -1.
  EXPECT_EQ(text(call(string_native_class, "search", str("xxAb"), {regexp("a", "i")})), "2");
  EXPECT_EQ(text(call(string_native_class, "search", str("xxAb"), {regexp("a")})), "-1");
  // A RegExp constructed with no arguments matches the empty string at 0.
  EXPECT_EQ(text(call(string_native_class, "search", str("abc"), {construct(natives::regexp_native_class)})),
            "0");
  // A RegExpObject made without running the constructor; search on it returns -1 rather than an
  // error.
  const Value bare = as3::make_object_value(as3::make_ref<natives::RegExpObject>());
  EXPECT_EQ(text(call(string_native_class, "search", str("abc"), {bare})), "-1");
}

TEST(StringLimits, GrowthBeyondTheLimitIsARangeError) {
  // Each half is kMaxStringLength / 2 + 1 bytes, so two of them exceed the limit: for an even
  // limit L, 2 * (L / 2 + 1) = L + 2.
  const Value half = str(std::string(as3::kMaxStringLength / 2 + 1, 'x'));
  EXPECT_EQ(error_of([&] { call(string_native_class, "concat", half, {half}); }).rfind("RangeError: ", 0),
            0u);
  EXPECT_EQ(error_of([&] {
              call(string_native_class, "replace", half, {str("x"), half});
            }).rfind("RangeError: ", 0),
            0u);
  // A RegExp replacement that multiplies a text at the subject limit.
  const Value subject = str(std::string(natives::max_regexp_subject(1), 'x'));
  // If the subject has n bytes, each of its n matches becomes big, of floor(L / n) + 1 bytes; n
  // times that is always more than the limit L.
  const Value big = str(std::string(as3::kMaxStringLength / natives::max_regexp_subject(1) + 1, 'y'));
  EXPECT_EQ(error_of([&] {
              call(string_native_class, "replace", subject, {regexp("x", "g"), big});
            }).rfind("RangeError: ", 0),
            0u);
}

}  // namespace
}  // namespace natives_test
