#include "script/interpreter_arith.h"

#include <cmath>
#include <string>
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

}  // namespace

Value add_values(Value&& a, Value&& b) {
  if (a.is_number() && b.is_number()) return Value::number(a.as_number() + b.as_number());
  Value pa = to_primitive(std::move(a));
  Value pb = to_primitive(std::move(b));
  if (pa.is_string() || pb.is_string()) {
    // Two Strings too long together fail before either is copied (each is below 2^31 bytes, so the
    // sum cannot wrap).
    if (pa.is_string() && pb.is_string()) check_string_length(pa.as_string().size() + pb.as_string().size());
    std::string text = to_string(pa);
    if (pb.is_string()) {
      append_checked(text, pb.as_string());
    } else {
      append_checked(text, to_string(pb));
    }
    spend_budget_on_bytes(text.size());
    return make_string_value_from_string(std::move(text));
  }
  return Value::number(to_number(pa) + to_number(pb));
}

}  // namespace as3
