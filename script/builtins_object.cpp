// The members of Object and Function, and Object's call hook.
#include <vector>

#include "script/array.h"
#include "script/bind.h"
#include "script/builtins.h"
#include "script/function.h"
#include "script/native_class.h"
#include "script/value.h"
#include "script/vm.h"

namespace as3 {

namespace {

// o.hasOwnProperty(name): whether the receiver has a public property of that name (dynamic ones
// included); false without an argument.
bool object_has_own_property(Vm& vm, const Value& self, Args args) {
  if (args.empty()) return false;
  return has_property_by_name(vm, self, to_string(args[0]));
}

// o.toString(): the receiver's text.
std::string object_to_string(Vm&, const Value& self, Args) {
  return to_string(self);
}

// Object(v): v itself, never a copy or a conversion; undefined without an argument.
Value object_call(Vm&, Args args) {
  return arg(args, 0);
}

// f.length: the declared parameter count.
int function_length_of(Vm& vm, Function& self) {
  return function_length(self, vm);
}

// f.call(thisArg, args...): f with that receiver (undefined when none) and the remaining arguments.
// The receiver is not checked here: calling a non-function raises call_function's own error.
Value function_call(Vm& vm, const Value& self, Args args) {
  if (args.empty()) return call_function(vm, self, Value(), args);
  return call_function(vm, self, args[0], args.subspan(1));
}

// f.apply(thisArg, list): f with that receiver and the elements of an Array or Vector as its
// arguments; without such a list, no arguments.
Value function_apply(Vm& vm, const Value& self, Args args) {
  const Value& receiver = arg(args, 0);
  if (args.size() >= 2) {
    if (const Array* list = args[1].object_as<Array>()) {
      const std::vector<Value> spread = list->elements;  // the callee may change the list while it runs
      return call_function(vm, self, receiver, spread);
    }
  }
  return call_function(vm, self, receiver, {});
}

}  // namespace

void register_object_members(NativeClass& object) {
  bind::value_method(object, "hasOwnProperty", 1, object_has_own_property);
  bind::value_method(object, "toString", 0, object_to_string);
  object.call_hook = bind::native(object_call);
}

void register_function_members(NativeClass& function) {
  bind::getter<Function>(function, "length", function_length_of);
  bind::value_method(function, "call", 1, function_call);
  bind::value_method(function, "apply", 2, function_apply);
}

}  // namespace as3
