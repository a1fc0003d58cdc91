// The error classes Error, ArgumentError, RangeError, TypeError, ReferenceError and
// flash.errors.IllegalOperationError. Error holds every member; its subclasses reach them through
// the base chain.
#include "natives/errors.h"

#include <memory>
#include <string>
#include <utility>

#include "natives/classes.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/ref.h"
#include "script/vm.h"

namespace natives {

as3::NativeClass error_native_class;
as3::NativeClass argument_error_native_class;
as3::NativeClass range_error_native_class;
as3::NativeClass type_error_native_class;
as3::NativeClass reference_error_native_class;
as3::NativeClass illegal_operation_error_native_class;

ErrorObject::~ErrorObject() = default;

std::string ErrorObject::to_string() const {
  return message.empty() ? name : name + ": " + message;
}

namespace {

using as3::Args;
using as3::Value;

// new Error(message, id): message is the first argument's text (empty for undefined and null),
// errorID the second truncated and clamped to 32 bits.
Value error_construct(as3::Vm&, const Value& self, Args args) {
  ErrorObject* error = as3::bind::receiver<ErrorObject>(self);
  error->message = as3::string_or_empty_arg(args, 0);
  error->errorID = as3::saturating_arg<int32_t>(args, 1, 0);
  return Value();
}

// Declares one error class with a factory that remembers the descriptor and the short name.
void define_error_class(as3::Vm& vm, as3::NativeClass& descriptor, std::string_view package, std::string name,
                        const as3::NativeClass* base) {
  as3::NativeFactory factory = [&descriptor, name](as3::Vm&) -> as3::Ref<as3::Object> {
    return as3::make_ref<ErrorObject>(&descriptor, name);
  };
  vm.add_class(descriptor, std::string(package), name, base, std::move(factory));
  descriptor.construct_hook = error_construct;
}

// The object's text form (toString and getStackTrace).
std::string error_text(ErrorObject& error) {
  return error.to_string();
}

}  // namespace

void register_errors(as3::Vm& vm) {
  using as3::package::top_level;
  define_error_class(vm, error_native_class, top_level, "Error", &as3::object_native_class);
  as3::bind::prop<ErrorObject>(
      error_native_class, "message", [](ErrorObject& e) { return e.message; },
      [](ErrorObject& e, const Value& v) { e.message = as3::to_string(v); });
  as3::bind::prop<ErrorObject>(
      error_native_class, "name", [](ErrorObject& e) { return e.name; },
      [](ErrorObject& e, const Value& v) { e.name = as3::to_string(v); });
  as3::bind::getter<ErrorObject>(error_native_class, "errorID", [](ErrorObject& e) { return e.errorID; });
  as3::bind::method<ErrorObject>(error_native_class, "getStackTrace", 0,
                                 [](as3::Vm&, ErrorObject& e, Args) { return error_text(e); });
  as3::bind::method<ErrorObject>(error_native_class, "toString", 0,
                                 [](as3::Vm&, ErrorObject& e, Args) { return error_text(e); });
  define_error_class(vm, argument_error_native_class, top_level, "ArgumentError", &error_native_class);
  define_error_class(vm, range_error_native_class, top_level, "RangeError", &error_native_class);
  define_error_class(vm, type_error_native_class, top_level, "TypeError", &error_native_class);
  define_error_class(vm, reference_error_native_class, top_level, "ReferenceError", &error_native_class);
  define_error_class(vm, illegal_operation_error_native_class, "flash.errors", "IllegalOperationError",
                     &error_native_class);
}

}  // namespace natives
