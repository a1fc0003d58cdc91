/*
 * Implements the base script object and the per-thread release queue its destructor depends on.
 * Destroying an object opens a ReleaseScope and hands each slot value to it. When the outermost
 * scope ends, the queued values are destroyed one at a time in a loop, so a long chain of objects
 * never nests destructor calls. Dynamic properties live in a table made on the first write, and
 * every dynamic operation answers as if empty while no table exists. Construction and destruction
 * register and unregister the object with the cycle collector.
 */
#include "script/object.h"

#include <new>
#include <utility>
#include <vector>

#include "script/cycle_collector.h"
#include "script/error.h"
#include "script/native_class.h"
#include "script/script_class.h"

namespace as3 {

void ReleaseScope::queue(Value& value) noexcept {
  // Outside any scope nothing is queued, so the caller's value is destroyed where it stands.
  if (!releasing_) return;
  // The queue is allocated once per thread with nothrow, so a failed allocation leaves the value
  // to be released in place instead of throwing from a noexcept path.
  if (!queue_) queue_ = new (std::nothrow) std::vector<Value>();
  if (!queue_) return;  // released in place, as without the queue
  try {
    queue_->push_back(std::move(value));
  } catch (...) {  // the value is left where it was and released in place
  }
}

// Pops from the back, so values queued while `last` is being destroyed are handled before older
// ones. The loop ends only when no destructor adds anything more.
void ReleaseScope::drain() noexcept {
  while (!queue_->empty()) {
    // The value is moved out and popped before it dies, so its destructor can push onto this same
    // vector, even if that reallocates.
    Value last = std::move(queue_->back());
    queue_->pop_back();
    // `last` goes here; its destructor queues what it held.
  }
}

Object::Object() {
  track_object(this);
}

Object::~Object() {
  untrack_object(this);
  // This scope is outermost only when no release is already running. Destructors reached from a
  // drain only add to the running queue.
  ReleaseScope scope;
  for (Value& value : slots)
    ReleaseScope::release(value);
  dynamic_properties.reset();
}

void Object::visit_references(ReferenceVisitor& visitor) const {
  visitor.visit(slots);
  if (!dynamic_properties) return;
  for (const DynamicProperties::Entry& entry : dynamic_properties->entries()) {
    visitor.visit(entry.key);
    visitor.visit(entry.value);
  }
}

void Object::release_references() {
  // Used by the collector: the slots' object values are queued into the collector's open scope.
  ReleaseScope::release(slots);
  dynamic_properties.reset();
}

const NativeClass* Object::native_class() const {
  return &object_native_class;
}

std::string Object::to_string() const {
  std::string text = "[object ";
  if (script_class) {
    text += short_class_name(script_class->name);
  } else if (const NativeClass* native = native_class()) {
    text += short_class_name(native->name);
  } else {
    text += "Object";
  }
  text += ']';
  return text;
}

bool Object::equals(const Object* other) const {
  return this == other;
}

bool Object::get_dynamic(const Value& key, Value& out) const {
  if (!dynamic_properties) return false;
  const Value* found = dynamic_properties->find(key);
  if (!found) return false;
  out = *found;
  return true;
}

void Object::set_dynamic(const Value& key, Value value) {
  if (!dynamic_properties) dynamic_properties = std::make_unique<DynamicProperties>();
  dynamic_properties->set(key, std::move(value));
}

bool Object::has_dynamic(const Value& key) const {
  return dynamic_properties && dynamic_properties->contains(key);
}

bool Object::delete_dynamic(const Value& key) {
  return dynamic_properties && dynamic_properties->remove(key);
}

uint32_t Object::next_name_index(uint32_t cursor) const {
  return dynamic_properties ? dynamic_properties->next_index(cursor) : 0;
}

Value Object::next_name(uint32_t cursor) const {
  return dynamic_properties ? dynamic_properties->name_at(cursor) : Value();
}

Value Object::next_value(uint32_t cursor) const {
  return dynamic_properties ? dynamic_properties->value_at(cursor) : Value();
}

}  // namespace as3
