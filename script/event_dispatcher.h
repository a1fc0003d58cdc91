// The object that keeps event listeners by event type. Dispatching is done by the display code.
#pragma once

#include <string_view>
#include <vector>

#include "script/object.h"
#include "script/string_map.h"

namespace as3 {

class EventDispatcher : public Object {
 public:
  ~EventDispatcher() override;

  // The descriptor of starling.events.EventDispatcher.
  const NativeClass* native_class() const override;

  // The listeners and the cursor.
  void visit_references(ReferenceVisitor& visitor) const override;
  void release_references() override;

  // Appends the listener unless a strictly equal one is already registered for the type.
  void add_listener(std::string_view type, const Value& listener);
  // Removes the first strictly equal listener; the type's list stays, even when empty.
  void remove_listener(std::string_view type, const Value& listener);
  // Drops the type's list altogether.
  void remove_listeners(std::string_view type);
  // The type has a non-empty list.
  bool has_listener(std::string_view type) const;

  // Event type -> listeners in registration order. Dispatch must walk a copy of a list: listeners
  // may add and remove listeners while they run.
  StringMap<std::vector<Value>> listeners;
  Value cursor;  // the script property cursor
};

}  // namespace as3
