// The callbacks of a tween and their argument lists (onStart, onUpdate, onRepeat, onComplete and
// their ...Args), as Tween, TweenSound and TweenFunction hold them; only Tween uses onRepeat.
#pragma once

#include "script/value.h"

namespace as3 {
class ReferenceVisitor;
}

namespace animation {

struct TweenCallbacks {
  TweenCallbacks() = default;
  TweenCallbacks(const TweenCallbacks&) = delete;
  TweenCallbacks& operator=(const TweenCallbacks&) = delete;
  // Lets go of every callback and list through a ReleaseScope.
  ~TweenCallbacks();

  // Sets every callback and list to null.
  void clear();
  // Cycle collection: reports every callback and list to the visitor, or lets go of each.
  void visit(as3::ReferenceVisitor& visitor) const;
  void release();

  as3::Value on_start, on_update, on_repeat, on_complete;
  as3::Value on_start_args, on_update_args, on_repeat_args, on_complete_args;

 private:
  template <class Self>
  static auto values(Self& self);
};

}  // namespace animation
