// Script errors and the class-name texts.
#include <gtest/gtest.h>

#include "script/error.h"
#include "script/native_class.h"
#include "script/string_limit.h"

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

TEST(StringLimit, AppendStopsAtTheLimit) {
  EXPECT_NO_THROW(as3::check_string_length(as3::kMaxStringLength));
  EXPECT_THROW(as3::check_string_length(as3::kMaxStringLength + 1), as3::Error);
  std::string text = "ab";
  as3::append_checked(text, "cd");
  EXPECT_EQ(text, "abcd");
  try {
    as3::check_string_length(static_cast<std::size_t>(-1));
    ADD_FAILURE() << "no error";
  } catch (const as3::Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("RangeError: string length ", 0), 0u) << e.what();
  }
}

}  // namespace
