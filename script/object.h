// The base of every script object: its script class record, its declared slots and its dynamic
// properties, reached through twelve virtual operations that subclasses override.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/dynamic_properties.h"
#include "script/value.h"

namespace as3 {

class NativeClass;
class ReferenceVisitor;
struct ScriptClass;

// Frees the objects that destroyed objects leave behind one after the other, instead of inside one
// another, so a long chain that a script built (a linked list, arrays nested in arrays, closures
// capturing closures, dispatchers listening to dispatchers) costs no native stack per link.
//
// The contract for every class that holds Values (now and in every native class to come: display
// objects, tweens and sounds are dispatchers): its destructor opens a ReleaseScope and hands every
// Value it owns to release(), whether held directly, in a list, in a map or in a shared list that it
// may be the last owner of. A member destroyed directly instead releases what it holds inside the
// destructor, one native frame per link.
//
// Inside the outermost scope an object value is queued rather than released, and that scope's end
// releases the queue in a loop. Objects so released may outlive the destructor that let them go: no
// destructor may reach another script object through a plain pointer.
class ReleaseScope {
 public:
  ReleaseScope() noexcept : outermost_(!releasing_) { releasing_ = true; }
  ~ReleaseScope() {
    if (!outermost_) return;
    if (queue_ && !queue_->empty()) drain();
    releasing_ = false;
  }
  ReleaseScope(const ReleaseScope&) = delete;
  ReleaseScope& operator=(const ReleaseScope&) = delete;

  // Queues an object value, leaving it undefined; any other value stays where it is.
  static void release(Value& value) noexcept {
    if (value.is_object()) queue(value);
  }
  static void release(std::vector<Value>& values) noexcept {
    for (Value& value : values)
      release(value);
  }
  // Drops the caller's share of a shared list. When it was the last owner, each object value is
  // first queued as a copy, so destroying the list here only drops references.
  static void release(Ref<const std::vector<Value>>& shared) noexcept {
    if (shared && shared.use_count() == 1) {
      for (const Value& value : *shared) {
        if (value.is_object()) {
          Value copy = value;
          queue(copy);
        }
      }
    }
    shared.reset();
  }

 private:
  static void queue(Value& value) noexcept;
  static void drain() noexcept;

  // Both trivially destructible, so objects destroyed after this thread's own variables (static
  // objects at exit) still find them. The queue is made on first use and kept for the thread's life.
  static inline constinit thread_local bool releasing_ = false;
  static inline constinit thread_local std::vector<Value>* queue_ = nullptr;
  bool outermost_;
};

// Always made as a shared object (make_ref); shared_from_this() hands out more owners.
class Object : public EnableRefFromThis<Object> {
 public:
  // Registers the object with the cycle collector (script/cycle_collector.h).
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // The descriptor of the object's own native class; the descriptor of Object here.
  virtual const NativeClass* native_class() const;
  // "[object " + short class name + "]": the script class's name when there is one, else the
  // native class's.
  virtual std::string to_string() const;
  // Identity here. strict_equals calls it only for two different objects.
  virtual bool equals(const Object* other) const;

  // Dynamic properties. A key is any Value: objects by identity, everything else by its text.
  virtual bool get_dynamic(const Value& key, Value& out) const;
  virtual void set_dynamic(const Value& key, Value value);
  virtual bool has_dynamic(const Value& key) const;
  virtual bool delete_dynamic(const Value& key);

  // for-in: start with cursor 0; next_name_index gives the next cursor (0 at the end), which
  // next_name and next_value read. A cursor that names no entry reads undefined.
  virtual uint32_t next_name_index(uint32_t cursor) const;
  virtual Value next_name(uint32_t cursor) const;
  virtual Value next_value(uint32_t cursor) const;

  // The record of the script class whose instance this is; null for plain and native objects.
  ScriptClass* script_class = nullptr;
  // Declared slots of a script class instance, sized by the class model.
  std::vector<Value> slots;
  // Made by the first dynamic write and kept for the object's life.
  std::unique_ptr<DynamicProperties> dynamic_properties;

  // Cycle collection (script/cycle_collector.h). visit_references reports every script object this
  // object holds by counted reference: here the slots and the dynamic properties' keys and values.
  // release_references lets go of exactly those, handing each to ReleaseScope::release; the collector
  // calls it with a ReleaseScope open, on garbage only, and runs no script code around it. A class
  // that holds more Values overrides both and calls the base.
  virtual void visit_references(ReferenceVisitor& visitor) const;
  virtual void release_references();

 private:
  friend class CycleCollector;
  friend void track_object(Object* object);
  friend void untrack_object(Object* object) noexcept;
  // The object's generation and its position in that generation's list.
  uint32_t gc_slot_ = 0;
  uint8_t gc_generation_ = 0;
};

// The object as a Value sharing its ownership, or null.
inline Value object_or_null(Object* object) {
  return object ? Value::object(object->shared_from_this()) : Value::null();
}
template <class T>
Value object_or_null(const Ref<T>& object) {
  return object ? Value::object(object) : Value::null();
}

}  // namespace as3
