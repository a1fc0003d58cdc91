// The script members that Tween, TweenSound and TweenFunction share: callbacks and their argument
// lists, target, isComplete, totalTime, currentTime, delay, transition and advanceTime; and the
// constructor rule and construct hook that the members files of starling.animation share.
#pragma once

#include <string>
#include <string_view>

#include "animation/juggler.h"
#include "animation/tween_callbacks.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/value.h"

namespace animation {

// A Value member holding a callback (undefined is stored as null) or, when is_args_list, a list
// of callback arguments (anything but an Array or a Vector is stored as null).
template <class T>
void callback_value_member(as3::NativeClass& cls, std::string_view name, as3::Value TweenCallbacks::*member,
                           bool is_args_list) {
  as3::bind::prop<T>(
      cls, name, [member](T& self) { return self.callbacks.*member; },
      [member, is_args_list](T& self, const as3::Value& value) {
        bool keep = is_args_list ? holds_array(value) : !value.is_undefined();
        self.callbacks.*member = keep ? value : as3::Value::null();
      });
}

// Registers the shared members on the class of T, in their order.
template <class T>
void callbacks(as3::NativeClass& cls) {
  callback_value_member<T>(cls, "onStart", &TweenCallbacks::on_start, false);
  callback_value_member<T>(cls, "onUpdate", &TweenCallbacks::on_update, false);
  callback_value_member<T>(cls, "onComplete", &TweenCallbacks::on_complete, false);
  callback_value_member<T>(cls, "onStartArgs", &TweenCallbacks::on_start_args, true);
  callback_value_member<T>(cls, "onUpdateArgs", &TweenCallbacks::on_update_args, true);
  callback_value_member<T>(cls, "onCompleteArgs", &TweenCallbacks::on_complete_args, true);
  as3::bind::getter<T>(cls, "target", [](T& self) { return self.target; });
  as3::bind::getter<T>(cls, "isComplete", [](T& self) { return self.is_complete(); });
  as3::bind::getter<T>(cls, "totalTime", [](T& self) { return self.total_time; });
  as3::bind::getter<T>(cls, "currentTime", [](T& self) { return self.current_time; });
  // Moving the delay moves the current time by the difference.
  as3::bind::prop<T>(
      cls, "delay", [](T& self) { return self.delay; },
      [](T& self, const as3::Value& value) {
        double d = as3::to_number(value);
        self.current_time = self.current_time + self.delay - d;
        self.delay = d;
      });
  as3::bind::getter<T>(cls, "transition", [](T& self) { return self.transition; });
  as3::bind::method<T>(cls, "advanceTime", 1, [](as3::Vm&, T& self, as3::Args args) {
    self.advance_time(as3::number_arg(args, 0, 0));
  });
}

// The constructor and reset of TweenSound and TweenFunction: (target, time, transition), the
// transition name being the String conversion of the argument, "linear" when it is missing or
// undefined (checked only when easing).
template <class T>
void reset_from_args(as3::Vm&, T& tween, as3::Args args) {
  tween.reset(as3::arg(args, 0), as3::string_arg(args, 2, "linear"), as3::number_arg(args, 1, 0));
}

// A construct hook running body on the receiver as a T.
template <class T, class F>
as3::NativeFunction construct_hook(F body) {
  return [body](as3::Vm& vm, const as3::Value& self, as3::Args args) {
    body(vm, *as3::bind::receiver<T>(self), args);
    return as3::Value();
  };
}

}  // namespace animation
