// The members of Array and Vector (one table for both), Array's construct and call hooks, and
// Vector's property fixed and call hook.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/array.h"
#include "script/array_sort.h"
#include "script/builtins.h"
#include "script/class_object.h"
#include "script/error.h"
#include "script/function.h"
#include "script/native_class.h"
#include "script/value.h"
#include "script/vm.h"

namespace as3 {

namespace {

using Args = std::span<const Value>;
using Difference = std::vector<Value>::difference_type;

Array& array_receiver(const Value& self) {
  if (Array* array = self.object_as<Array>()) return *array;
  throw Error("TypeError: not an Array");
}

// A member whose body gets (Vm&, the receiver as an Array, the receiver Value, the arguments).
template <class F>
void add_member(NativeClass& cls, std::string_view name, int arity, F body) {
  cls.add_method(name, arity, [body = std::move(body)](Vm& vm, const Value& self, Args args) -> Value {
    return body(vm, array_receiver(self), self, args);
  });
}

// A position relative to a length c: NaN gives 0; otherwise truncated, c added when negative and
// then at least 0, and at most c.
std::size_t relative_position(double n, std::size_t c) {
  if (std::isnan(n)) return 0;
  n = std::trunc(n);
  const auto length = static_cast<double>(c);
  if (n < 0) n = std::max(n + length, 0.0);
  return n >= length ? c : static_cast<std::size_t>(n);
}

Difference at(std::size_t i) {
  return static_cast<Difference>(i);
}

// A new array (or vector) of the elements, with the given flag and default.
Value new_array(std::vector<Value> elements, bool is_vector, const Value& element_default) {
  auto array = make_array(std::move(elements));
  array->is_vector = is_vector;
  array->element_default = element_default;
  return make_object_value(std::move(array));
}

Value take_element(Array& self, std::size_t i) {
  Value taken = std::move(self.elements[i]);
  self.elements.erase(self.elements.begin() + at(i));
  return taken;
}

void sort_member(Vm& vm, Array& self, const Value& receiver, Args args) {
  if (!args.empty() && args[0].object_as<Function>()) {
    const Value keep_alive = receiver;  // the comparator may drop every other owner
    const Value comparator = args[0];
    // The comparator is script code: it may change the array or answer inconsistently. A copy is
    // sorted (the merge sort never trusts the answers for its bounds) and then put back whole.
    std::vector<Value> items = self.elements;
    stable_merge_sort(items, [&](const Value& a, const Value& b) {
      const Value pair[2] = {a, b};
      return to_number(call_function(vm, comparator, Value(), pair)) < 0;
    });
    self.elements = std::move(items);
    return;
  }
  sort_values(self.elements, args.empty() ? 0 : to_uint32(args[0]));
}

void for_each_member(Vm& vm, Array& self, const Value& receiver, Args args) {
  const Value keep_alive = receiver;
  const Value callback = arg(args, 0);
  const Value this_value = arg(args, 1);
  const std::vector<Value> snapshot = self.elements;
  for (std::size_t i = 0; i < snapshot.size(); ++i) {
    const Value call_args[3] = {snapshot[i], Value::number(static_cast<double>(i)), receiver};
    call_function(vm, callback, this_value, call_args);
  }
}

Value splice_member(Array& self, Args args) {
  const std::size_t c = self.elements.size();
  const std::size_t start = is_absent(args, 0) ? 0 : relative_position(to_number(args[0]), c);
  std::size_t count = c - start;
  if (args.size() >= 2) {
    const double n = std::trunc(to_number(args[1]));
    count =
        std::isnan(n) || n <= 0 ? 0 : (n >= static_cast<double>(count) ? count : static_cast<std::size_t>(n));
  }
  auto first = self.elements.begin() + at(start);
  std::vector<Value> removed(std::make_move_iterator(first), std::make_move_iterator(first + at(count)));
  self.elements.erase(first, first + at(count));
  if (args.size() > 2) {
    self.elements.insert(self.elements.begin() + at(start), args.begin() + 2, args.end());
  }
  return new_array(std::move(removed), self.is_vector, Value());
}

Value slice_member(const Array& self, Args args) {
  const std::size_t c = self.elements.size();
  const std::size_t start = is_absent(args, 0) ? 0 : relative_position(to_number(args[0]), c);
  const std::size_t end = is_absent(args, 1) ? c : relative_position(to_number(args[1]), c);
  std::vector<Value> part;
  if (start < end) part.assign(self.elements.begin() + at(start), self.elements.begin() + at(end));
  return new_array(std::move(part), self.is_vector, self.element_default);
}

Value concat_member(const Array& self, Args args) {
  std::vector<Value> joined = self.elements;
  for (const Value& a : args) {
    if (const Array* list = a.object_as<Array>()) {
      joined.insert(joined.end(), list->elements.begin(), list->elements.end());
    } else {
      joined.push_back(a);
    }
  }
  return new_array(std::move(joined), self.is_vector, self.element_default);
}

}  // namespace

void register_array_methods(NativeClass& cls) {
  cls.add_property(
      "length",
      [](Vm&, const Value& self, Args) -> Value {
        return Value::number(static_cast<double>(array_receiver(self).elements.size()));
      },
      [](Vm&, const Value& self, Args args) -> Value {
        array_receiver(self).set_length(to_uint32(arg(args, 0)));
        return Value();
      });
  add_member(cls, "push", 1, [](Vm&, Array& self, const Value&, Args args) {
    self.elements.insert(self.elements.end(), args.begin(), args.end());
    return Value::number(static_cast<double>(self.elements.size()));
  });
  add_member(cls, "pop", 0, [](Vm&, Array& self, const Value&, Args) {
    if (self.elements.empty()) return self.element_default;
    Value last = std::move(self.elements.back());
    self.elements.pop_back();
    return last;
  });
  add_member(cls, "shift", 0, [](Vm&, Array& self, const Value&, Args) {
    if (self.elements.empty()) return self.element_default;
    return take_element(self, 0);
  });
  add_member(cls, "unshift", 1, [](Vm&, Array& self, const Value&, Args args) {
    self.elements.insert(self.elements.begin(), args.begin(), args.end());
    return Value::number(static_cast<double>(self.elements.size()));
  });
  add_member(cls, "indexOf", 1, [](Vm&, Array& self, const Value&, Args args) {
    const std::vector<Value>& e = self.elements;
    const std::size_t start = is_absent(args, 1) ? 0 : relative_position(to_number(args[1]), e.size());
    const Value& wanted = arg(args, 0);
    for (std::size_t i = start; i < e.size(); ++i) {
      if (strict_equals(e[i], wanted)) return Value::number(static_cast<double>(i));
    }
    return Value::number(-1);
  });
  add_member(cls, "lastIndexOf", 1, [](Vm&, Array& self, const Value&, Args args) {
    const std::vector<Value>& e = self.elements;
    const Value& wanted = arg(args, 0);
    for (std::size_t i = e.size(); i-- > 0;) {
      if (strict_equals(e[i], wanted)) return Value::number(static_cast<double>(i));
    }
    return Value::number(-1);
  });
  add_member(cls, "removeAt", 1, [](Vm&, Array& self, const Value&, Args args) {
    const auto c = static_cast<std::int64_t>(self.elements.size());
    std::int64_t index = to_int32(arg(args, 0));
    if (index < 0) index += c;
    if (index < 0 || index >= c) return Value();
    return take_element(self, static_cast<std::size_t>(index));
  });
  add_member(cls, "insertAt", 2, [](Vm&, Array& self, const Value&, Args args) {
    const auto c = static_cast<std::int64_t>(self.elements.size());
    std::int64_t index = to_int32(arg(args, 0));
    if (index < 0) index = std::max<std::int64_t>(index + c, 0);
    index = std::min(index, c);
    self.elements.insert(self.elements.begin() + static_cast<Difference>(index), arg(args, 1));
    return Value();
  });
  add_member(cls, "splice", 2,
             [](Vm&, Array& self, const Value&, Args args) { return splice_member(self, args); });
  add_member(cls, "slice", 2,
             [](Vm&, Array& self, const Value&, Args args) { return slice_member(self, args); });
  add_member(cls, "concat", 1,
             [](Vm&, Array& self, const Value&, Args args) { return concat_member(self, args); });
  add_member(cls, "join", 1, [](Vm&, Array& self, const Value&, Args args) {
    const std::string separator = is_absent(args, 0) ? std::string(",") : to_string(args[0]);
    return make_string_value_from_string(self.join(separator));
  });
  add_member(cls, "reverse", 0, [](Vm&, Array& self, const Value& receiver, Args) {
    std::reverse(self.elements.begin(), self.elements.end());
    return receiver;
  });
  add_member(cls, "sort", 1, [](Vm& vm, Array& self, const Value& receiver, Args args) {
    sort_member(vm, self, receiver, args);
    return receiver;
  });
  add_member(cls, "forEach", 1, [](Vm& vm, Array& self, const Value& receiver, Args args) {
    for_each_member(vm, self, receiver, args);
    return Value();
  });
  add_member(cls, "toString", 0, [](Vm&, Array& self, const Value&, Args) {
    return make_string_value_from_string(self.to_string());
  });
}

void register_array_hooks(NativeClass& array) {
  array.construct_hook = [](Vm&, const Value& self, Args args) -> Value {
    Array& created = array_receiver(self);
    if (args.size() == 1 && args[0].is_number()) {
      created.set_length(to_uint32(args[0]));
    } else {
      created.elements.assign(args.begin(), args.end());
    }
    return Value();
  };
  array.call_hook = [](Vm&, const Value&, Args args) -> Value {
    return make_object_value(make_array(std::vector<Value>(args.begin(), args.end())));
  };
}

void register_vector_members(NativeClass& vector) {
  vector.add_property(
      "fixed",
      [](Vm&, const Value& self, Args) -> Value {
        array_receiver(self);
        return Value::boolean(false);
      },
      [](Vm&, const Value& self, Args) -> Value {
        array_receiver(self);
        return Value();
      });
  // Vector.<T>(list): a new vector of T holding the list's elements unchanged.
  vector.call_hook = [](Vm&, const Value& self, Args args) -> Value {
    const ClassObject* class_object = self.object_as<ClassObject>();
    std::vector<Value> elements;
    if (const Array* source = arg(args, 0).object_as<Array>()) elements = source->elements;
    return new_array(std::move(elements), true, class_object ? class_object->element_default : Value());
  };
}

}  // namespace as3
