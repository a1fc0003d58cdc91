/*
 * Implements the object behind Array and Vector.<T>, where index keys act on `elements` and all
 * other keys fall through to Object's dynamic properties. Growth goes through set_length, so
 * check_array_length runs before anything is allocated. Enumeration numbers the elements with
 * cursors 1 to length and shifts the base object's cursors up by the length. join keeps a
 * thread-local stack of the arrays being joined, which stops cycles and deep nesting.
 */
#include "script/array.h"

#include <algorithm>

#include "script/cycle_collector.h"
#include "script/error_messages.h"
#include "script/native_class.h"
#include "script/string_limit.h"

namespace as3 {

namespace {

// Arrays whose text is being built on this thread, innermost last. Guards the join against arrays
// that contain themselves and against nesting deep enough to exhaust the native stack.
thread_local std::vector<const Array*> joining;
// An array nested deeper than this joins to empty text instead of recursing further.
constexpr std::size_t kMaxJoinDepth = 512;

}  // namespace

void check_array_length(uint64_t length) {
  if (length > kMaxArrayLength) raise<ErrorKind::ArrayTooLong>(length, kMaxArrayLength);
}

Array::~Array() {
  ReleaseScope scope;
  for (Value& element : elements)
    ReleaseScope::release(element);
  ReleaseScope::release(element_default);
}

void Array::visit_references(ReferenceVisitor& visitor) const {
  Object::visit_references(visitor);
  visitor.visit(elements);
  visitor.visit(element_default);
}

void Array::release_references() {
  Object::release_references();
  ReleaseScope::release(elements);
  ReleaseScope::release(element_default);
}

const NativeClass* Array::native_class() const {
  return is_vector ? &vector_native_class : &array_native_class;
}

std::string Array::to_string() const {
  return join(",");
}

std::string Array::join(std::string_view separator) const {
  // An array met again inside itself gives empty text, so a = [1, a] joins to "1,".
  if (joining.size() >= kMaxJoinDepth || std::find(joining.begin(), joining.end(), this) != joining.end()) {
    return {};
  }
  joining.push_back(this);
  // Pops on every exit, including a RangeError from append_checked, so the stack never keeps a
  // stale entry.
  struct Pop {
    ~Pop() { joining.pop_back(); }
  } pop;
  std::string text;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // The separator goes before every element but the first, so [1, null, 2] gives "1,,2".
    if (i) append_checked(text, separator);
    const Value& e = elements[i];
    if (e.is_string()) {
      append_checked(text, e.as_string());
    } else if (!e.is_nullish()) {
      append_checked(text, as3::to_string(e));
    }
  }
  return text;
}

void Array::bad_receiver(const Value&) {
  raise<ErrorKind::NotAnArray>();
}

void Array::set_length(uint64_t length) {
  check_array_length(length);
  elements.resize(static_cast<std::size_t>(length), element_default);
}

bool Array::get_dynamic(const Value& key, Value& out) const {
  int64_t index = to_array_index(key);
  // A negative result marks a key that is not an index.
  if (index < 0) return Object::get_dynamic(key, out);
  if (static_cast<uint64_t>(index) >= elements.size()) return false;
  out = elements[static_cast<std::size_t>(index)];
  return true;
}

void Array::set_dynamic(const Value& key, Value value) {
  int64_t index = to_array_index(key);
  if (index < 0) return Object::set_dynamic(key, std::move(value));
  auto i = static_cast<uint64_t>(index);
  // Writing index 5 into a 2-element list grows it to 6 and fills 2 to 4 with element_default.
  if (i >= elements.size()) set_length(i + 1);
  elements[static_cast<std::size_t>(i)] = std::move(value);
}

bool Array::has_dynamic(const Value& key) const {
  int64_t index = to_array_index(key);
  if (index < 0) return Object::has_dynamic(key);
  return static_cast<uint64_t>(index) < elements.size();
}

bool Array::delete_dynamic(const Value& key) {
  int64_t index = to_array_index(key);
  if (index < 0) return Object::delete_dynamic(key);
  // The element is cleared but the length stays; an index past the end still reports success.
  if (static_cast<uint64_t>(index) < elements.size()) elements[static_cast<std::size_t>(index)] = Value();
  return true;
}

// With length 3, cursor 3 asks Object for its cursor 0, and its answer d comes back as 3 + d; 0
// ends the enumeration.
uint32_t Array::next_name_index(uint32_t cursor) const {
  auto length = static_cast<uint32_t>(elements.size());
  if (cursor < length) return cursor + 1;
  uint32_t d = Object::next_name_index(cursor - length);
  return d ? length + d : 0;
}

Value Array::next_name(uint32_t cursor) const {
  if (cursor == 0) return Value();
  auto length = static_cast<uint32_t>(elements.size());
  if (cursor > length) return Object::next_name(cursor - length);
  // Cursor 1 names index 0: a number for a vector, the text "0" for an Array.
  if (is_vector) return Value::number(cursor - 1);
  return make_string_value_from_string(number_to_string(cursor - 1));
}

Value Array::next_value(uint32_t cursor) const {
  if (cursor == 0) return Value();
  auto length = static_cast<uint32_t>(elements.size());
  if (cursor > length) return Object::next_value(cursor - length);
  return elements[cursor - 1];
}

Ref<Array> make_array(std::vector<Value> elements) {
  auto array = make_ref<Array>();
  array->elements = std::move(elements);
  return array;
}

Ref<Array> make_vector(std::vector<Value> elements) {
  Ref<Array> vector = make_array(std::move(elements));
  vector->is_vector = true;
  vector->element_default = Value::null();
  return vector;
}

}  // namespace as3
