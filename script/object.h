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
struct ScriptClass;

// Frees the objects that destroyed objects leave behind one after the other, instead of inside one
// another: each destructor of an object that holds Values opens a scope and hands them to release().
// Inside the outermost scope an object value is queued rather than released, and that scope's end
// releases the queue in a loop, so a long chain that a script built (a linked list, arrays nested in
// arrays) costs no native stack per link. Objects so released may outlive the destructor that let
// them go: no destructor may reach another script object through a plain pointer.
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

 private:
  static void queue(Value& value) noexcept;
  static void drain() noexcept;

  // Both trivially destructible, so objects destroyed after this thread's own variables (static
  // objects at exit) still find them. The queue is made on first use and kept for the thread's life.
  static inline constinit thread_local bool releasing_ = false;
  static inline constinit thread_local std::vector<Value>* queue_ = nullptr;
  bool outermost_;
};

// Always made as a shared object (std::make_shared); shared_from_this() hands out more owners.
class Object : public std::enable_shared_from_this<Object> {
 public:
  Object() = default;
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
  virtual std::uint32_t next_name_index(std::uint32_t cursor) const;
  virtual Value next_name(std::uint32_t cursor) const;
  virtual Value next_value(std::uint32_t cursor) const;

  // The record of the script class whose instance this is; null for plain and native objects.
  ScriptClass* script_class = nullptr;
  // Declared slots of a script class instance, sized by the class model.
  std::vector<Value> slots;
  // Made by the first dynamic write and kept for the object's life.
  std::unique_ptr<DynamicProperties> dynamic_properties;
};

}  // namespace as3
