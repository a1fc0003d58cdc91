// Script errors and the class-name texts.
#include <gtest/gtest.h>

#include "script/error.h"
#include "script/error_messages.h"
#include "script/native_class.h"
#include "script/string_limit.h"
#include "support/error_of.h"

namespace {

TEST(Error, KeepsMessageAndThrownValue) {
  try {
    throw as3::Error("TypeError: not an Array");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TypeError: not an Array");
    EXPECT_TRUE(static_cast<const as3::Error&>(e).value.is_undefined());
  }
  as3::Error thrown("Error: 42", as3::Value::number(42));
  EXPECT_EQ(thrown.value.as_number(), 42);
}

TEST(Names, QualifiedAndShortNames) {
  as3::NativeClass top;
  top.name = "Object";
  EXPECT_EQ(as3::qualified_name(top), "Object");
  as3::NativeClass point;
  point.package = "flash.geom";
  point.name = "Point";
  EXPECT_EQ(as3::qualified_name(point), "flash.geom.Point");

  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"core.Global", "Global"}, {"Global", "Global"}, {"a.b.C", "C"}, {"pkg.", ""}, {"", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(as3::short_class_name(c.in), c.out) << c.in;
}

// Every kind's class is one of the six script error classes, and its text fills the format's "{}"
// in order; the texts that callers and scripts see are pinned here.
TEST(ErrorMessages, TableGivesTheExactTexts) {
  using as3::ErrorKind;
  for (const as3::ErrorFormat& f : as3::kErrorFormats) {
    const std::string_view c = f.error_class;
    EXPECT_TRUE(c == "TypeError" || c == "ReferenceError" || c == "ArgumentError" || c == "RangeError" ||
                c == "VerifyError" || c == "Error")
        << c << ": " << f.format;
  }
  struct Case {
    ErrorKind kind;
    std::initializer_list<std::string_view> args;
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
      {ErrorKind::ReceiverIs,           {"flash.geom.Rectangle"}, "TypeError: receiver is flash.geom.Rectangle"},
      {ErrorKind::MissingArgument,      {"1"},                    "ArgumentError: missing argument 1"},
      {ErrorKind::NotAnArray,           {},                       "TypeError: not an Array"},
      {ErrorKind::NullObjectReference,  {},                       "TypeError: null object reference"},
      {ErrorKind::NotDefined,           {"x"},                    "ReferenceError: x is not defined"},
      {ErrorKind::StackOverflow,        {},                       "Error: stack overflow"},
      {ErrorKind::CannotAccessProperty, {"x", "null"},            "TypeError: cannot access property x of null"},
      {ErrorKind::ExtendsUninstantiable, {"A", "B"},              "TypeError: A extends B, which cannot be instantiated"},
      {ErrorKind::Thrown,               {"{}"},                   "Error: {}"},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(as3::error_message(c.kind, c.args), c.text);
  EXPECT_EQ(error_of([] { as3::raise<ErrorKind::BadSlot>(7); }), "VerifyError: bad slot 7");
  EXPECT_EQ(error_of([] { as3::raise<ErrorKind::SuperNotFound>(std::string("zz")); }),
            "ReferenceError: super.zz not found");
}

TEST(StringLimit, AppendStopsAtTheLimit) {
  EXPECT_EQ(error_of([] { as3::check_string_length(as3::kMaxStringLength); }), "no error");
  EXPECT_EQ(error_of([] { as3::check_string_length(as3::kMaxStringLength + 1); }),
            "RangeError: string length 268435457 exceeds the limit of 268435456");
  std::string text = "ab";
  as3::append_checked(text, "cd");
  EXPECT_EQ(text, "abcd");
  EXPECT_EQ(error_of([] { as3::check_string_length(static_cast<std::size_t>(-1)); }).rfind("RangeError: ", 0),
            0u);
}

}  // namespace
