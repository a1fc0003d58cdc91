/*
 * Holds the eight callback and argument values of one tween and applies clearing, cycle-collection
 * visiting and release to all of them through the single list that values builds.
 */
#include "animation/tween_callbacks.h"

#include <array>

#include "script/cycle_collector.h"
#include "script/object.h"

namespace animation {

template <class Self>
auto TweenCallbacks::values(Self& self) {
  // A field added to this list is covered at once by clear, visit, release and the destructor.
  return std::array{&self.on_start,      &self.on_update,      &self.on_repeat,      &self.on_complete,
                    &self.on_start_args, &self.on_update_args, &self.on_repeat_args, &self.on_complete_args};
}

TweenCallbacks::~TweenCallbacks() {
  as3::ReleaseScope scope;
  release();
}

void TweenCallbacks::clear() {
  as3::ReleaseScope scope;
  for (as3::Value* value : values(*this))
    *value = as3::Value::null();
}

void TweenCallbacks::visit(as3::ReferenceVisitor& visitor) const {
  for (const as3::Value* value : values(*this))
    visitor.visit(*value);
}

void TweenCallbacks::release() {
  for (as3::Value* value : values(*this))
    as3::ReleaseScope::release(*value);
}

}  // namespace animation
