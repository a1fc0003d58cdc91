// Registration of the classes every script needs before any native module loads.
#include "script/builtins.h"

#include <memory>

#include "script/array.h"
#include "script/bind.h"
#include "script/event_dispatcher.h"
#include "script/native_class.h"
#include "script/object.h"
#include "script/packages.h"
#include "script/ref.h"
#include "script/vm.h"

namespace as3 {

namespace {

// Object's factory: a new plain object.
Ref<Object> new_plain_object(Vm&) {
  return make_ref<Object>();
}

// Array's factory: a new empty Array.
Ref<Object> new_empty_array(Vm&) {
  return make_array({});
}

}  // namespace

void register_builtins(Vm& vm) {
  const std::string top(package::top_level);
  // Object is registered first with no base, because each later class passes its record as the
  // base.
  NativeClass& object = vm.add_class(object_native_class, top, "Object", nullptr, new_plain_object);
  register_object_members(object);

  vm.add_class(class_native_class, top, "Class", &object, NativeFactory());

  // Only EventDispatcher's class record and factory are made here; no members are added to it in
  // this function.
  vm.add_class(event_dispatcher_native_class, std::string(package::starling_events), "EventDispatcher",
               &object, bind::creates<EventDispatcher>());

  NativeClass& function = vm.add_class(function_native_class, top, "Function", &object, NativeFactory());
  register_function_members(function);

  // Array's factory makes an empty Array, and register_array_hooks adds the construct hook that
  // fills it from the new Array(...) arguments.
  NativeClass& array = vm.add_class(array_native_class, top, "Array", &object, new_empty_array);
  array.dynamic = true;
  object.dynamic = true;
  register_array_methods(array);
  register_array_hooks(array);

  NativeClass& vector =
      vm.add_class(vector_native_class, std::string(package::vector), "Vector", &object, NativeFactory());
  // Vector shares Array's member table, whose bodies take an Array receiver, and then gets its
  // fixed property and call hook.
  register_array_methods(vector);
  register_vector_members(vector);
}

}  // namespace as3
