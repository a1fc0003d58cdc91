// The members of Array and Vector (one table for both), Array's construct and call hooks, and
// Vector's property fixed and call hook.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/array.h"
#include "script/array_sort.h"
#include "script/bind.h"
#include "script/builtins.h"
#include "script/class_object.h"
#include "script/function.h"
#include "script/native_class.h"
#include "script/value.h"
#include "script/vm.h"

namespace as3 {

namespace {

using Difference = std::vector<Value>::difference_type;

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

// a.length: the element count.
double array_length(Array& self) {
  return static_cast<double>(self.elements.size());
}

// a.length = n: resizes to to_uint32(n), growing with the element default.
void array_set_length(Array& self, const Value& value) {
  self.set_length(to_uint32(value));
}

// a.push(items...): appends them in order; the new length.
double array_push(Vm&, Array& self, Args args) {
  check_array_length(uint64_t{self.elements.size()} + args.size());
  self.elements.insert(self.elements.end(), args.begin(), args.end());
  return static_cast<double>(self.elements.size());
}

// a.pop(): removes and returns the last element; the element default when empty.
Value array_pop(Vm&, Array& self, Args) {
  if (self.elements.empty()) return self.element_default;
  Value last = std::move(self.elements.back());
  self.elements.pop_back();
  return last;
}

// a.shift(): removes and returns the first element; the element default when empty.
Value array_shift(Vm&, Array& self, Args) {
  if (self.elements.empty()) return self.element_default;
  return take_element(self, 0);
}

// a.unshift(items...): inserts them at the front in order; the new length.
double array_unshift(Vm&, Array& self, Args args) {
  check_array_length(uint64_t{self.elements.size()} + args.size());
  self.elements.insert(self.elements.begin(), args.begin(), args.end());
  return static_cast<double>(self.elements.size());
}

// a.indexOf(x, from): the first index at or after from whose element is strictly equal to x; -1.
double array_index_of(Vm&, Array& self, Args args) {
  const std::vector<Value>& e = self.elements;
  const std::size_t start = is_absent(args, 1) ? 0 : relative_position(to_number(args[1]), e.size());
  const Value& wanted = arg(args, 0);
  for (std::size_t i = start; i < e.size(); ++i) {
    if (strict_equals(e[i], wanted)) return static_cast<double>(i);
  }
  return -1;
}

// a.lastIndexOf(x): the last index whose element is strictly equal to x, searching the whole array; -1.
double array_last_index_of(Vm&, Array& self, Args args) {
  const std::vector<Value>& e = self.elements;
  const Value& wanted = arg(args, 0);
  for (std::size_t i = e.size(); i-- > 0;) {
    if (strict_equals(e[i], wanted)) return static_cast<double>(i);
  }
  return -1;
}

// a.removeAt(i): removes and returns the element at i (negative counts from the end); undefined
// when out of range.
Value array_remove_at(Vm&, Array& self, Args args) {
  const auto c = static_cast<int64_t>(self.elements.size());
  int64_t index = to_int32(arg(args, 0));
  if (index < 0) index += c;
  if (index < 0 || index >= c) return Value();
  return take_element(self, static_cast<std::size_t>(index));
}

// a.insertAt(i, x): inserts x at i (negative counts from the end, clamped to 0 .. length).
void array_insert_at(Vm&, Array& self, Args args) {
  const auto c = static_cast<int64_t>(self.elements.size());
  int64_t index = to_int32(arg(args, 0));
  if (index < 0) index = std::max<int64_t>(index + c, 0);
  index = std::min(index, c);
  check_array_length(static_cast<uint64_t>(c) + 1);
  self.elements.insert(self.elements.begin() + static_cast<Difference>(index), arg(args, 1));
}

// a.splice(start, count, items...): removes count elements at start and inserts the items there;
// a new array of the removed elements.
Value array_splice(Vm&, Array& self, Args args) {
  const std::size_t c = self.elements.size();
  const std::size_t start = is_absent(args, 0) ? 0 : relative_position(to_number(args[0]), c);
  std::size_t count = c - start;
  if (args.size() >= 2) {
    const double n = std::trunc(to_number(args[1]));
    count =
        std::isnan(n) || n <= 0 ? 0 : (n >= static_cast<double>(count) ? count : static_cast<std::size_t>(n));
  }
  if (args.size() > 2) check_array_length(uint64_t{c} - count + (args.size() - 2));
  auto first = self.elements.begin() + at(start);
  std::vector<Value> removed(std::make_move_iterator(first), std::make_move_iterator(first + at(count)));
  self.elements.erase(first, first + at(count));
  if (args.size() > 2) {
    self.elements.insert(self.elements.begin() + at(start), args.begin() + 2, args.end());
  }
  return new_array(std::move(removed), self.is_vector, Value());
}

// a.slice(start, end): a new array of the elements from start to end - 1.
Value array_slice(Vm&, Array& self, Args args) {
  const std::size_t c = self.elements.size();
  const std::size_t start = is_absent(args, 0) ? 0 : relative_position(to_number(args[0]), c);
  const std::size_t end = is_absent(args, 1) ? c : relative_position(to_number(args[1]), c);
  std::vector<Value> part;
  if (start < end) part.assign(self.elements.begin() + at(start), self.elements.begin() + at(end));
  return new_array(std::move(part), self.is_vector, self.element_default);
}

// a.concat(items...): a new array of the elements, then each item's elements when it is an array,
// or the item itself.
Value array_concat(Vm&, Array& self, Args args) {
  uint64_t length = self.elements.size();
  for (const Value& a : args) {
    const Array* list = a.object_as<Array>();
    length += list ? list->elements.size() : 1;
  }
  check_array_length(length);
  std::vector<Value> joined;
  joined.reserve(static_cast<std::size_t>(length));
  joined.insert(joined.end(), self.elements.begin(), self.elements.end());
  for (const Value& a : args) {
    if (const Array* list = a.object_as<Array>()) {
      joined.insert(joined.end(), list->elements.begin(), list->elements.end());
    } else {
      joined.push_back(a);
    }
  }
  return new_array(std::move(joined), self.is_vector, self.element_default);
}

// a.join(separator): the elements' texts joined by the separator ("," when absent).
std::string array_join(Vm&, Array& self, Args args) {
  return self.join(string_arg(args, 0, ","));
}

// a.reverse(): reverses in place; the receiver.
Value array_reverse(Vm&, Array& self, const Value& receiver, Args) {
  std::reverse(self.elements.begin(), self.elements.end());
  return receiver;
}

// a.sort(comparator) or a.sort(options): a stable sort in place; the receiver.
Value array_sort(Vm& vm, Array& self, const Value& receiver, Args args) {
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
    return receiver;
  }
  sort_values(self.elements, args.empty() ? 0 : to_uint32(args[0]));
  return receiver;
}

// a.forEach(callback, thisArg): callback(element, index, a) for each element of a snapshot.
void array_for_each(Vm& vm, Array& self, const Value& receiver, Args args) {
  const Value keep_alive = receiver;
  const Value callback = arg(args, 0);
  const Value this_value = arg(args, 1);
  const std::vector<Value> snapshot = self.elements;
  for (std::size_t i = 0; i < snapshot.size(); ++i) {
    const Value call_args[3] = {snapshot[i], Value::number(static_cast<double>(i)), receiver};
    call_function(vm, callback, this_value, call_args);
  }
}

// a.toString(): the elements joined with ",".
std::string array_to_string(Vm&, Array& self, Args) {
  return self.to_string();
}

// new Array(n) sets the length n; new Array(items...) holds the items.
Value array_construct(Vm&, const Value& self, Args args) {
  Array* created = self.object_as<Array>();
  if (!created) Array::bad_receiver(self);
  if (args.size() == 1 && args[0].is_number()) {
    created->set_length(to_uint32(args[0]));
  } else {
    created->elements.assign(args.begin(), args.end());
  }
  return Value();
}

// Array(items...): a new array holding the items, always.
Value array_call(Vm&, Args args) {
  return make_object_value(make_array(std::vector<Value>(args.begin(), args.end())));
}

// v.fixed: always false.
bool vector_fixed(Array&) {
  return false;
}

// v.fixed = b: ignored.
void vector_set_fixed(Array&, const Value&) {}

// Vector.<T>(list): a new vector of T holding the list's elements unchanged (the receiver is the
// called class object).
Value vector_call(Vm&, const Value& self, Args args) {
  const ClassObject* class_object = self.object_as<ClassObject>();
  std::vector<Value> elements;
  if (const Array* source = arg(args, 0).object_as<Array>()) elements = source->elements;
  return new_array(std::move(elements), true, class_object ? class_object->element_default : Value());
}

}  // namespace

void register_array_methods(NativeClass& cls) {
  bind::prop<Array>(cls, "length", array_length, array_set_length);
  bind::method<Array>(cls, "push", 1, array_push);
  bind::method<Array>(cls, "pop", 0, array_pop);
  bind::method<Array>(cls, "shift", 0, array_shift);
  bind::method<Array>(cls, "unshift", 1, array_unshift);
  bind::method<Array>(cls, "indexOf", 1, array_index_of);
  bind::method<Array>(cls, "lastIndexOf", 1, array_last_index_of);
  bind::method<Array>(cls, "removeAt", 1, array_remove_at);
  bind::method<Array>(cls, "insertAt", 2, array_insert_at);
  bind::method<Array>(cls, "splice", 2, array_splice);
  bind::method<Array>(cls, "slice", 2, array_slice);
  bind::method<Array>(cls, "concat", 1, array_concat);
  bind::method<Array>(cls, "join", 1, array_join);
  bind::method_self<Array>(cls, "reverse", 0, array_reverse);
  bind::method_self<Array>(cls, "sort", 1, array_sort);
  bind::method_self<Array>(cls, "forEach", 1, array_for_each);
  bind::method<Array>(cls, "toString", 0, array_to_string);
}

void register_array_hooks(NativeClass& array) {
  array.construct_hook = array_construct;
  array.call_hook = bind::native(array_call);
}

void register_vector_members(NativeClass& vector) {
  bind::prop<Array>(vector, "fixed", vector_fixed, vector_set_fixed);
  vector.call_hook = vector_call;
}

}  // namespace as3
