// Makers, conversions and equality of script values.
#include "script/value.h"

#include <cmath>

#include "script/array.h"
#include "script/error_messages.h"
#include "script/object.h"

namespace as3 {

namespace {

// The phrase naming a kind in type error messages. Object leaves the switch, so it and any
// unlisted kind read "an Object".
std::string_view kind_text(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Undefined:
      return "undefined";
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Boolean:
      return "a Boolean";
    case Value::Kind::Number:
      return "a Number";
    case Value::Kind::String:
      return "a String";
    case Value::Kind::Object:
      break;
  }
  return "an Object";
}

}  // namespace

void Value::throw_bad_alternative(Kind wanted, Kind got) {
  // Asking for an object from undefined or null (Undefined = 0 and Null = 1 are the lowest kinds)
  // gives the null-reference error instead of the wrong-kind one.
  if (wanted == Kind::Object && got <= Kind::Null) raise<ErrorKind::NullObjectReference>();
  raise<ErrorKind::WrongValueKind>(kind_text(wanted), kind_text(got));
}

const Value& undefined_value() noexcept {
  // Built once on the first call and shared by every caller.
  static const Value undefined;
  return undefined;
}

Value make_string_value(const char* text) {
  return Value::string(make_ref<const std::string>(text));
}

Value make_string_value(std::string_view text) {
  return Value::string(make_ref<const std::string>(text));
}

Value make_string_value_from_string(std::string&& text) {
  return Value::string(make_ref<const std::string>(std::move(text)));
}

Value make_object_value(ObjectPtr object) noexcept {
  return Value::object(std::move(object));
}

double to_number(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Undefined:
      return std::nan("");
    case Value::Kind::Null:
      return 0;
    case Value::Kind::Boolean:
      return v.as_boolean() ? 1 : 0;
    case Value::Kind::Number:
      return v.as_number();
    case Value::Kind::String:
      return string_to_number(v.as_string());
    case Value::Kind::Object:
      // An Array converts through its comma-joined text, so an array holding only 5 gives 5. Every
      // other object gives NaN.
      if (const Array* array = v.object_as<Array>()) return string_to_number(array->join(","));
      return std::nan("");
  }
  return std::nan("");
}

uint32_t double_to_uint32(double d) noexcept {
  // Common case first: a value that is already a small integer.
  if (d >= 0 && d < 4294967296.0) return static_cast<uint32_t>(d);
  // Negatives above -2^31 - 1 truncate to int32 and wrap, so -1 gives 4294967295.
  if (d > -2147483649.0 && d < 0) return static_cast<uint32_t>(static_cast<int32_t>(d));
  // NaN fails both tests above and lands here with the infinities, giving 0.
  if (!std::isfinite(d)) return 0;
  // fmod keeps the dividend's sign, so a negative remainder is lifted by 2^32: -4294967297 gives
  // -1, then 4294967295.
  double t = std::fmod(std::trunc(d), 4294967296.0);
  if (t < 0) t += 4294967296.0;
  return static_cast<uint32_t>(t);
}

int32_t double_to_int32(double d) noexcept {
  // The uint32 result is read as two's complement, so 4294967295 gives -1.
  return static_cast<int32_t>(double_to_uint32(d));
}

int32_t to_int32(const Value& v) {
  return double_to_int32(v.is_number() ? v.as_number() : to_number(v));
}

uint32_t to_uint32(const Value& v) {
  return double_to_uint32(v.is_number() ? v.as_number() : to_number(v));
}

bool to_boolean(const Value& v) noexcept {
  switch (v.kind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Null:
      return false;
    case Value::Kind::Boolean:
      return v.as_boolean();
    case Value::Kind::Number: {
      double d = v.as_number();
      // d == d is false only for NaN, so NaN, 0 and -0 are all false.
      return d == d && d != 0;
    }
    case Value::Kind::String:
      return !v.as_string().empty();
    case Value::Kind::Object:
      return true;
  }
  return false;
}

std::string to_string(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Undefined:
      return "undefined";
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Boolean:
      return v.as_boolean() ? "true" : "false";
    case Value::Kind::Number:
      return number_to_string(v.as_number());
    case Value::Kind::String:
      return v.as_string();
    case Value::Kind::Object:
      return v.object_ptr()->to_string();
  }
  return {};
}

Value to_string_value(const Value& v) {
  if (v.is_string()) return v;
  return make_string_value_from_string(to_string(v));
}

bool strict_equals(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Null:
      return true;
    case Value::Kind::Boolean:
      return a.as_boolean() == b.as_boolean();
    case Value::Kind::Number:
      return a.as_number() == b.as_number();
    case Value::Kind::String:
      // The same shared text is equal without comparing characters.
      return a.string_ptr() == b.string_ptr() || a.as_string() == b.as_string();
    case Value::Kind::Object: {
      Object* x = a.object_ptr();
      Object* y = b.object_ptr();
      // The same object is equal; otherwise the object's own equals decides.
      return x == y || x->equals(y);
    }
  }
  return false;
}

bool loose_equals(const Value& a, const Value& b) {
  // With equal kinds, strict comparison decides, so NaN is not equal to NaN here either.
  if (a.kind() == b.kind()) return strict_equals(a, b);
  // undefined and null equal each other and nothing else.
  if (a.is_nullish() || b.is_nullish()) return a.is_nullish() && b.is_nullish();
  // From here on the alternatives differ and neither is undefined or null.
  if (a.is_object() && b.is_string()) return a.object_ptr()->to_string() == b.as_string();
  if (a.is_string() && b.is_object()) return b.object_ptr()->to_string() == a.as_string();
  // Boolean, Number or String against another of them, or an object against a Boolean or Number.
  return to_number(a) == to_number(b);
}

int64_t text_to_array_index(std::string_view text) noexcept {
  std::size_t n = text.size();
  // An index has at most ten digits. Ten digits fit in int64_t, so the loop cannot overflow.
  if (n == 0 || n > 10) return -1;
  // A leading zero is allowed only in "0" itself, so "01" is no index.
  if (text[0] == '0') return n == 1 ? 0 : -1;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  // "4294967295" parses, but it is above kMaxArrayIndex and gives -1.
  return value <= kMaxArrayIndex ? value : -1;
}

int64_t to_array_index(const Value& v) noexcept {
  if (v.is_number()) {
    double d = v.as_number();
    // NaN fails every comparison and is rejected. -0 passes and gives 0, while 1.5 fails the trunc
    // test.
    if (d >= 0 && d <= static_cast<double>(kMaxArrayIndex) && d == std::trunc(d)) {
      return static_cast<int64_t>(d);
    }
    return -1;
  }
  if (v.is_string()) return text_to_array_index(v.as_string());
  return -1;
}

}  // namespace as3
