#include "script/interpreter_arith.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "script/interpreter.h"
#include "script/object.h"
#include "script/string_limit.h"

namespace as3 {

Compare less_than_values(const Value& x, const Value& y) {
  if (x.is_number() && y.is_number()) {
    const double nx = x.as_number(), ny = y.as_number();
    if (std::isnan(nx) || std::isnan(ny)) return Compare::Undefined;
    return nx < ny ? Compare::True : Compare::False;
  }
  if (x.is_string() && y.is_string()) {
    // char_traits<char> compares as unsigned char, and a prefix sorts first.
    return x.as_string().compare(y.as_string()) < 0 ? Compare::True : Compare::False;
  }
  const double nx = to_number(x), ny = to_number(y);
  if (std::isnan(nx) || std::isnan(ny)) return Compare::Undefined;
  return nx < ny ? Compare::True : Compare::False;
}

namespace {

// An object becomes a String of its own text form; other values stay.
Value to_primitive(Value&& v) {
  if (const Object* object = v.object_ptr()) return make_string_value_from_string(object->to_string());
  return std::move(v);
}

// The text a primitive contributes to a concatenation: a String's own text, or its conversion
// written into `scratch`.
std::string_view text_for_concatenation(const Value& v, std::string& scratch) {
  if (v.is_string()) return v.as_string();
  scratch = to_string(v);
  return scratch;
}

}  // namespace

Value add_values(Value&& a, Value&& b) {
  if (a.is_number() && b.is_number()) return Value::number(a.as_number() + b.as_number());
  Value pa = to_primitive(std::move(a));
  Value pb = to_primitive(std::move(b));
  if (pa.is_string() || pb.is_string()) {
    std::string scratch_a, scratch_b;
    const std::string_view left = text_for_concatenation(pa, scratch_a);
    const std::string_view right = text_for_concatenation(pb, scratch_b);
    // Each part is below the limit, so the sum cannot wrap around on a 32-bit size_t.
    check_string_length(left.size());
    check_string_length(right.size());
    const std::size_t length = left.size() + right.size();
    check_string_length(length);
    spend_budget_on_bytes(length);
    // The result is written once, straight into the shared block that keeps it.
    auto text = make_ref<std::string>();
    text->reserve(length);
    text->append(left).append(right);
    return Value::string(std::move(text));
  }
  return Value::number(to_number(pa) + to_number(pb));
}

}  // namespace as3
