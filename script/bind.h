// Templates that turn typed members of native classes into NativeFunctions, with the same receiver
// and argument checks for every class. A native class's registration reads as a table of these,
// one line per member, each naming a body defined beside it:
//
// clang-format off
//   bind::method<PointObject>(cls, "add", 1, point_add);               body(Vm&, PointObject&, Args)
//   bind::method_self<Tween>(cls, "reset", 3, tween_reset);            body(Vm&, Tween&, const Value& self, Args)
//   bind::value_method(cls, "toString", 0, object_to_string);          body(Vm&, const Value& self, Args)
//   bind::getter<PointObject>(cls, "length", point_length);            get(PointObject&) or get(Vm&, PointObject&)
//   bind::prop<SoundTransformObject>(cls, "volume", get, set);         set(T&, const Value&) or set(Vm&, T&, ...)
//   bind::field<PointObject>(cls, "x", &PointObject::x);               a Number over a double member
//   bind::field<TimelineMovie>(cls, "loop", &TimelineMovie::loop);     a Boolean over a bool member
//   bind::static_method(cls, "interpolate", 3, point_interpolate);     body(Vm&, Args)
//   bind::static_getter(cls, "current", starling_current);             get(Vm&)
//   bind::static_prop(cls, "volume", get, set);                        get(Vm&), set(Vm&, const Value&)
//   vm.add_function(std::string(package::flash_utils), "getTimer", 0, bind::native(get_timer));  body(Vm&, Args)
// clang-format on
//
// Bodies may return nothing (undefined), a bool (Boolean), any arithmetic type (Number), text
// (String) or an as3::Value (unchanged). A class may name its own wrong-receiver error for the
// members bound on it (see detail::self_as).
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "script/args.h"
#include "script/native_class.h"
#include "script/object.h"
#include "script/value.h"

namespace as3::bind {

// "TypeError: receiver is " + the object's native class (qualified) or the value's text.
[[noreturn]] void throw_bad_receiver(const Value& value);
// "ArgumentError: missing argument " + index + 1.
[[noreturn]] void throw_missing_argument(std::size_t index);

// A factory that makes a default-constructed T.
template <class T>
NativeFactory creates() {
  static_assert(std::is_base_of_v<Object, T>, "bind::creates needs an as3::Object subclass");
  return [](Vm&) -> Ref<Object> { return make_ref<T>(); };
}

namespace detail {
// The dynamic types (by the address of their type_info) whose objects were found to be a T. Every
// object of one dynamic type has the same bases, so one dynamic_cast settles the question for all
// of them; later objects of those types are told apart by one load and a few pointer comparisons.
// Per thread, like the machines that use it. Only types for which static_cast gives the very
// pointer dynamic_cast found are kept.
template <class T>
struct KnownReceiverTypes {
  static constexpr std::size_t kSize = 8;
  const std::type_info* types[kSize];
  std::size_t next;
};
template <class T>
inline constinit thread_local KnownReceiverTypes<T> known_receiver_types{};

// The object as a T when its dynamic type is T or derives from T, else null. An object of exactly
// T is known at once; type_info objects are compared by address, which may only miss (two copies of
// one type's type_info), never confuse two types.
template <class T>
T* object_as(Object& object) {
  const std::type_info* type = &typeid(object);
  if (type == &typeid(T)) return static_cast<T*>(&object);
  KnownReceiverTypes<T>& known = known_receiver_types<T>;
  for (const std::type_info* k : known.types) {
    if (k == type) return static_cast<T*>(&object);
  }
  T* t = dynamic_cast<T*>(&object);
  if (t && t == static_cast<T*>(&object)) {
    known.types[known.next] = type;
    known.next = (known.next + 1) % KnownReceiverTypes<T>::kSize;
  }
  return t;
}
}  // namespace detail

// The value's object as a T (its dynamic type is T or derives from T), or the receiver TypeError.
template <class T>
T* receiver(const Value& value) {
  static_assert(std::is_base_of_v<Object, T>, "bind::receiver needs an as3::Object subclass");
  if (Object* object = value.object_ptr()) {
    if constexpr (std::is_same_v<T, Object>) {
      return object;
    } else {
      if (T* t = detail::object_as<T>(*object)) return t;
    }
  }
  throw_bad_receiver(value);
}

namespace detail {
// The receiver of a member bound on T. A class may name its own error for a wrong receiver with a
// static `[[noreturn]] void bad_receiver(const Value&)` (Array: "TypeError: not an Array");
// otherwise it is bind::receiver's.
template <class T>
T& self_as(const Value& self) {
  if constexpr (requires { T::bad_receiver(self); }) {
    if (Object* object = self.object_ptr()) {
      if (T* t = object_as<T>(*object)) return *t;
    }
    T::bad_receiver(self);
  } else {
    return *receiver<T>(self);
  }
}
}  // namespace detail

// Argument index as a T: the receiver TypeError for a wrong type, "ArgumentError: missing argument
// <index + 1>" when fewer arguments were passed.
template <class T>
T* argument(const Value* args, std::size_t count, std::size_t index) {
  if (index >= count) throw_missing_argument(index);
  return receiver<T>(args[index]);
}
template <class T>
T* argument(std::span<const Value> args, std::size_t index) {
  return argument<T>(args.data(), args.size(), index);
}

// A body's result as a Value.
template <class R>
Value to_value(R&& result) {
  using D = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<D, Value>) {
    return Value(std::forward<R>(result));
  } else if constexpr (std::is_same_v<D, bool>) {
    return Value::boolean(result);
  } else if constexpr (std::is_arithmetic_v<D>) {
    return Value::number(static_cast<double>(result));
  } else if constexpr (std::is_same_v<D, std::string>) {
    return make_string_value_from_string(std::string(std::forward<R>(result)));
  } else if constexpr (std::is_convertible_v<R, std::string_view>) {
    return make_string_value(std::string_view(result));
  } else {
    static_assert(!sizeof(D), "a bound body returns void, bool, a number, text or an as3::Value");
  }
}

namespace detail {
template <class F, class... A>
Value invoke_to_value(const F& f, A&&... a) {
  if constexpr (std::is_void_v<std::invoke_result_t<const F&, A...>>) {
    std::invoke(f, std::forward<A>(a)...);
    return Value();
  } else {
    return to_value(std::invoke(f, std::forward<A>(a)...));
  }
}
}  // namespace detail

// An instance method; the body gets (Vm&, T&, std::span<const Value> args).
template <class T, class F>
NativeClass& method(NativeClass& cls, std::string_view name, int arity, F body) {
  return cls.add_method(
      name, arity, [body = std::move(body)](Vm& vm, const Value& self, std::span<const Value> args) -> Value {
        return detail::invoke_to_value(body, vm, detail::self_as<T>(self), args);
      });
}

// An instance method whose body also gets the receiver Value (for `return this`, or to keep the
// receiver alive across script calls): (Vm&, T&, const Value& self, Args).
template <class T, class F>
NativeClass& method_self(NativeClass& cls, std::string_view name, int arity, F body) {
  return cls.add_method(
      name, arity, [body = std::move(body)](Vm& vm, const Value& self, std::span<const Value> args) -> Value {
        return detail::invoke_to_value(body, vm, detail::self_as<T>(self), self, args);
      });
}

// An instance method that takes any receiver, unchecked: (Vm&, const Value& self, Args). For the
// members of Object, which every value reaches, primitives included.
template <class F>
NativeClass& value_method(NativeClass& cls, std::string_view name, int arity, F body) {
  return cls.add_method(
      name, arity, [body = std::move(body)](Vm& vm, const Value& self, std::span<const Value> args) -> Value {
        return detail::invoke_to_value(body, vm, self, args);
      });
}

namespace detail {
// Calls an accessor body that takes either (T&, rest...) or (Vm&, T&, rest...).
template <class F, class T, class... A>
Value invoke_accessor(const F& f, Vm& vm, T& t, A&&... a) {
  // Tested in this order: testing (Vm&, T&, ...) against a body of (T&, ...) would ask whether the
  // incomplete Vm converts to T.
  if constexpr (std::is_invocable_v<const F&, T&, A...>) {
    (void)vm;
    return invoke_to_value(f, t, std::forward<A>(a)...);
  } else {
    return invoke_to_value(f, vm, t, std::forward<A>(a)...);
  }
}

template <class T, class G>
NativeFunction getter_function(G get) {
  return [get = std::move(get)](Vm& vm, const Value& self, std::span<const Value>) -> Value {
    return invoke_accessor(get, vm, self_as<T>(self));
  };
}
}  // namespace detail

// A read-only property; the body gets (T&) or (Vm&, T&). A pointer to a data member works as a body too.
template <class T, class G>
NativeClass& getter(NativeClass& cls, std::string_view name, G get) {
  return cls.add_property(name, detail::getter_function<T>(std::move(get)), NativeFunction());
}

// A read-write property; the getter gets (T&) or (Vm&, T&), the setter (T&, const Value& value) or
// (Vm&, T&, const Value& value), value being undefined when the setter was called without one.
template <class T, class G, class S>
NativeClass& prop(NativeClass& cls, std::string_view name, G get, S set) {
  NativeFunction setter = [set = std::move(set)](Vm& vm, const Value& self,
                                                 std::span<const Value> args) -> Value {
    detail::invoke_accessor(set, vm, detail::self_as<T>(self), arg(args, 0));
    return Value();
  };
  return cls.add_property(name, detail::getter_function<T>(std::move(get)), std::move(setter));
}

// A Number property over a double member: reads it, stores to_number of the new value.
template <class T>
NativeClass& field(NativeClass& cls, std::string_view name, double T::*member) {
  return prop<T>(
      cls, name, [member](T& self) { return self.*member; },
      [member](T& self, const Value& value) { self.*member = to_number(value); });
}

// A Boolean property over a bool member: reads it, stores to_boolean of the new value.
template <class T>
NativeClass& field(NativeClass& cls, std::string_view name, bool T::*member) {
  return prop<T>(
      cls, name, [member](T& self) { return self.*member; },
      [member](T& self, const Value& value) { self.*member = to_boolean(value); });
}

// A static method of the class object; the body gets (Vm&, Args). The receiver is the class object
// (or whatever the script called it on) and is not checked.
template <class F>
NativeClass& static_method(NativeClass& cls, std::string_view name, int arity, F body) {
  return cls.add_static_method(
      name, arity, [body = std::move(body)](Vm& vm, const Value&, std::span<const Value> args) -> Value {
        return detail::invoke_to_value(body, vm, args);
      });
}

// A read-only static property; the body gets (Vm&).
template <class G>
NativeClass& static_getter(NativeClass& cls, std::string_view name, G get) {
  return cls.add_static_property(
      name,
      [get = std::move(get)](Vm& vm, const Value&, std::span<const Value>) -> Value {
        return detail::invoke_to_value(get, vm);
      },
      NativeFunction());
}

// A read-write static property; the getter gets (Vm&), the setter (Vm&, const Value& value), value
// being undefined when the setter was called without one.
template <class G, class S>
NativeClass& static_prop(NativeClass& cls, std::string_view name, G get, S set) {
  return cls.add_static_property(
      name,
      [get = std::move(get)](Vm& vm, const Value&, std::span<const Value>) -> Value {
        return detail::invoke_to_value(get, vm);
      },
      [set = std::move(set)](Vm& vm, const Value&, std::span<const Value> args) -> Value {
        std::invoke(set, vm, arg(args, 0));
        return Value();
      });
}

// A NativeFunction from a body taking (Vm&, Args), with the result conversion of the other
// templates: for hooks and global functions.
template <class F>
NativeFunction native(F body) {
  return [body = std::move(body)](Vm& vm, const Value&, std::span<const Value> args) -> Value {
    return detail::invoke_to_value(body, vm, args);
  };
}

}  // namespace as3::bind
