// Small helpers shared by the built-in class tests: value makers and a readable rendering of
// values that tells the alternatives apart.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/array.h"
#include "script/value.h"
#include "tests/support/script_fixture.h"

namespace builtins_test {

using script_test::num;
using script_test::str;
inline as3::Value boolean(bool b) {
  return as3::Value::boolean(b);
}
inline as3::Value undef() {
  return as3::Value();
}
inline as3::Value null() {
  return as3::Value::null();
}
inline as3::Value array_of(std::vector<as3::Value> elements) {
  return as3::make_object_value(as3::make_array(std::move(elements)));
}
// A vector whose element default is the given value (0 for Vector.<int>).
inline as3::Value vector_of(std::vector<as3::Value> elements, as3::Value element_default) {
  auto v = as3::make_array(std::move(elements));
  v->is_vector = true;
  v->element_default = std::move(element_default);
  return as3::make_object_value(std::move(v));
}

// One value: undefined, null, true/false, 1 (Number), "1" (String), [a,b] (Array), <a,b> (Vector),
// or the object's text form.
inline std::string show(const as3::Value& v) {
  switch (v.kind()) {
    case as3::Value::Kind::Undefined:
      return "undefined";
    case as3::Value::Kind::Null:
      return "null";
    case as3::Value::Kind::Boolean:
      return v.as_boolean() ? "true" : "false";
    case as3::Value::Kind::Number:
      return as3::number_to_string(v.as_number());
    case as3::Value::Kind::String:
      return "\"" + v.as_string() + "\"";
    case as3::Value::Kind::Object:
      break;
  }
  if (const auto* a = v.object_as<as3::Array>()) {
    std::string text = a->is_vector ? "<" : "[";
    for (std::size_t i = 0; i < a->elements.size(); ++i) {
      if (i) text += ",";
      text += a->elements[i].object_ptr() == a ? "self" : show(a->elements[i]);
    }
    return text + (a->is_vector ? ">" : "]");
  }
  return as3::to_string(v);
}

inline std::string show_all(const std::vector<as3::Value>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) text += " ";
    text += show(values[i]);
  }
  return text;
}

}  // namespace builtins_test
