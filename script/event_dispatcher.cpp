/*
 * Keeps script event listeners in a map from event type to a list in registration order, plus a
 * cursor value. Adding skips a listener strictly equal to one already listed, and removals move
 * values out of the map before erasing, so they are destroyed only once the container is
 * consistent. The destructor and release_references hand every list and the cursor to
 * ReleaseScope::release, and visit_references reports the same values to the visitor.
 */
#include "script/event_dispatcher.h"

#include <algorithm>

#include "script/cycle_collector.h"
#include "script/native_class.h"

namespace as3 {

EventDispatcher::~EventDispatcher() {
  ReleaseScope scope;
  for (auto& [type, list] : listeners)
    ReleaseScope::release(list);
  ReleaseScope::release(cursor);
}

void EventDispatcher::visit_references(ReferenceVisitor& visitor) const {
  Object::visit_references(visitor);
  for (const auto& [type, list] : listeners)
    visitor.visit(list);
  visitor.visit(cursor);
}

void EventDispatcher::release_references() {
  Object::release_references();
  for (auto& [type, list] : listeners)
    ReleaseScope::release(list);
  ReleaseScope::release(cursor);
}

const NativeClass* EventDispatcher::native_class() const {
  return &event_dispatcher_native_class;
}

void EventDispatcher::add_listener(std::string_view type, const Value& listener) {
  auto it = listeners.find(type);
  // The first listener for a type creates its list, and the key is copied into an owned
  // std::string.
  if (it == listeners.end()) it = listeners.emplace(std::string(type), std::vector<Value>{}).first;
  std::vector<Value>& list = it->second;
  for (const Value& present : list) {
    if (strict_equals(present, listener)) return;
  }
  list.push_back(listener);
}

void EventDispatcher::remove_listener(std::string_view type, const Value& listener) {
  auto it = listeners.find(type);
  if (it == listeners.end()) return;
  std::vector<Value>& list = it->second;
  auto found =
      std::find_if(list.begin(), list.end(), [&](const Value& v) { return strict_equals(v, listener); });
  if (found == list.end()) return;
  Value removed = std::move(*found);  // released after the list is consistent again
  list.erase(found);
}

void EventDispatcher::remove_listeners(std::string_view type) {
  auto it = listeners.find(type);
  if (it == listeners.end()) return;
  // As in remove_listener, the moved-out values are destroyed at the end of the function, after
  // the map no longer holds the entry.
  std::vector<Value> removed = std::move(it->second);
  listeners.erase(it);
}

bool EventDispatcher::has_listener(std::string_view type) const {
  auto it = listeners.find(type);
  return it != listeners.end() && !it->second.empty();
}

}  // namespace as3
