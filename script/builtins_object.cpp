// Registration of the built-in classes, and the members of Object and Function.
#include <memory>
#include <span>
#include <vector>

#include "script/array.h"
#include "script/bind.h"
#include "script/builtins.h"
#include "script/event_dispatcher.h"
#include "script/function.h"
#include "script/native_class.h"
#include "script/object.h"
#include "script/value.h"
#include "script/vm.h"

namespace as3 {

namespace {

void register_object_members(NativeClass& object) {
  object.add_method("hasOwnProperty", 1, [](Vm& vm, const Value& self, std::span<const Value> args) -> Value {
    if (args.empty()) return Value::boolean(false);
    return Value::boolean(has_property_by_name(vm, self, to_string(args[0])));
  });
  object.add_method("toString", 0, [](Vm&, const Value& self, std::span<const Value>) -> Value {
    return make_string_value_from_string(to_string(self));
  });
  // Object(v): v itself, never a copy or a conversion.
  object.call_hook = [](Vm&, const Value&, std::span<const Value> args) -> Value { return arg(args, 0); };
}

void register_function_members(NativeClass& function) {
  function.add_property(
      "length",
      [](Vm& vm, const Value& self, std::span<const Value>) -> Value {
        return Value::number(function_length(*bind::receiver<Function>(self), vm));
      },
      NativeFunction());
  function.add_method("call", 1, [](Vm& vm, const Value& self, std::span<const Value> args) -> Value {
    if (args.empty()) return call_function(vm, self, Value(), args);
    return call_function(vm, self, args[0], args.subspan(1));
  });
  function.add_method("apply", 2, [](Vm& vm, const Value& self, std::span<const Value> args) -> Value {
    const Value& receiver = arg(args, 0);
    if (args.size() >= 2) {
      if (const Array* list = args[1].object_as<Array>()) {
        // A copy: the callee may change the list while it runs.
        std::vector<Value> spread = list->elements;
        return call_function(vm, self, receiver, spread);
      }
    }
    return call_function(vm, self, receiver, {});
  });
}

}  // namespace

void register_builtins(Vm& vm) {
  NativeClass& object =
      vm.add_class(object_native_class, "", "Object", nullptr,
                   [](Vm&) -> std::shared_ptr<Object> { return std::make_shared<Object>(); });
  register_object_members(object);

  vm.add_class(class_native_class, "", "Class", &object, NativeFactory());

  vm.add_class(event_dispatcher_native_class, "starling.events", "EventDispatcher", &object,
               bind::creates<EventDispatcher>());

  NativeClass& function = vm.add_class(function_native_class, "", "Function", &object, NativeFactory());
  register_function_members(function);

  NativeClass& array = vm.add_class(array_native_class, "", "Array", &object,
                                    [](Vm&) -> std::shared_ptr<Object> { return make_array({}); });
  array.dynamic = true;
  object.dynamic = true;
  register_array_methods(array);
  register_array_hooks(array);

  NativeClass& vector = vm.add_class(vector_native_class, "__AS3__.vec", "Vector", &object, NativeFactory());
  register_array_methods(vector);
  register_vector_members(vector);
}

}  // namespace as3
