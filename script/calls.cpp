// Calling properties and function values, super access, and the plain-name entry points natives use.
#include <memory>

#include "script/class_object.h"
#include "script/error.h"
#include "script/error_messages.h"
#include "script/function.h"
#include "script/property_access.h"

namespace as3 {

namespace {

// Calling a class as a function: its call hook, otherwise the first argument unchanged.
Value call_class(Vm& vm, const ClassObject& class_object, const Value& class_value,
                 std::span<const Value> args) {
  // Only a native class (a descriptor with no record) can supply a call hook; a script-defined
  // class called as a function returns its first argument, or undefined when there are no
  // arguments.
  const NativeClass* native = class_object.record ? nullptr : class_object.descriptor;
  if (native && native->call_hook) return native->call_hook(vm, class_value, args);
  return args.empty() ? Value() : args[0];
}

// The general path: read the property, then call what it holds.
Value call_value_of(Vm& vm, const Value& receiver, const Value& f, const std::string& display,
                    std::span<const Value> args, bool receiver_undefined) {
  // A class value is tested before Function so it takes the class-call path; with
  // receiver_undefined the function receives undefined as this, and call_function then gives
  // interpreted code the global object.
  if (const auto* class_object = f.object_as<ClassObject>()) return call_class(vm, *class_object, f, args);
  if (f.object_as<Function>()) return call_function(vm, f, receiver_undefined ? Value() : receiver, args);
  raise<ErrorKind::NotAFunctionOn>(display, type_display_name(receiver));
}

}  // namespace

namespace detail {

// Looks the property up on an object receiver and calls the cheapest way it can: a declared method
// runs directly without building a closure, a global is fetched and called with an undefined
// receiver, and a native method is called under a NativeCallDepth guard. Any other case (accessor,
// slot, dynamic property, native member without a method, or a primitive receiver) falls to
// reading the value with get_named and calling what it holds.
Value call_named(Vm& vm, const Value& receiver, const Access& access, std::span<const Value> args,
                 bool receiver_undefined) {
  if (Object* object = receiver.object_ptr()) {
    const Place place = locate(vm, *object, access, true);
    switch (place.kind) {
      case Place::Trait:
        if (place.trait->kind == TraitEntry::Method) {
          return run_declared(vm, place.trait->method_index, place.trait->method_class, receiver, args);
        }
        // An accessor or slot trait is handled by the general path below, which reads the getter's
        // result or the slot's value and calls that.
        break;
      case Place::Global: {
        Value f = vm.lookup_global(access.multiname_name, access.namespaces, true);
        if (const auto* class_object = f.object_as<ClassObject>())
          return call_class(vm, *class_object, f, args);
        // The receiver passed is undefined, so an interpreted global function runs with the global
        // object as this.
        return call_function(vm, f, Value(), args);
      }
      case Place::Static:
      case Place::Member:
        if (place.member->method) {
          // The guard lasts only for the native call and is released when it returns or raises.
          const NativeCallDepth depth(vm);
          return place.member->method(vm, receiver, args);
        }
        break;
      case Place::Dynamic:
        break;
    }
  }
  // Reached for non-object receivers and for the fall-through cases; null and undefined fail here,
  // before get_named is tried.
  if (receiver.is_nullish()) {
    raise<ErrorKind::CannotAccessProperty>(access.display_name(), to_string(receiver));
  }
  Value f = get_named(vm, receiver, access);
  return call_value_of(vm, receiver, f, access.display_name(), args, receiver_undefined);
}

}  // namespace detail

Value Vm::call_property(const Value& receiver, const AbcMultiname& multiname, const Value& runtime_name,
                        std::span<const Value> args, bool receiver_undefined) {
  // A runtime name that is not a string (for example a number index, as in a[0]()) is read through
  // get_property; string runtime names and static names take the named path.
  if (multiname.runtime_name && !runtime_name.is_string()) {
    Value f = get_property(receiver, multiname, runtime_name);
    return call_value_of(*this, receiver, f, multiname_display_name(multiname, runtime_name), args,
                         receiver_undefined);
  }
  // Passed to access_of and kept alive until call_named returns.
  std::string text;
  return detail::call_named(*this, receiver, detail::access_of(*this, multiname, runtime_name, text), args,
                            receiver_undefined);
}

// A bound closure ignores the receiver it is given and uses its stored one. A native function with
// no body returns undefined; an interpreted function called with a null or undefined this runs
// with the global object, or null if none exists. A class is called through its call hook, and
// anything else raises NotAFunction.
Value call_function(Vm& vm, const Value& callee, const Value& receiver, std::span<const Value> args) {
  if (Object* object = callee.object_ptr()) {
    if (const auto* f = dynamic_cast<const Function*>(object)) {
      const Value& self = f->bound ? f->receiver : receiver;
      if (f->is_native()) {
        if (!f->native_body) return Value();
        const detail::NativeCallDepth depth(vm);
        return f->native_body(vm, self, args);
      }
      if (self.is_nullish()) {
        Value global = vm.global_object ? make_object_value(vm.global_object) : Value::null();
        return vm.interpret(*f, global, args);
      }
      return vm.interpret(*f, self, args);
    }
    if (const auto* class_object = dynamic_cast<const ClassObject*>(object)) {
      return call_class(vm, *class_object, callee, args);
    }
  }
  raise<ErrorKind::NotAFunction>(to_string(callee));
}

namespace {

[[noreturn]] void super_outside() {
  raise<ErrorKind::SuperOutsideClass>();
}

// Searches only the direct base's instance traits, which already include everything inherited
// further up; a class with no script base gives nullptr so callers try the native base.
const TraitEntry* base_entry(Vm& vm, const ScriptClass* owner, const AbcMultiname& mn) {
  if (!owner->base) return nullptr;
  return vm.lookup_cache.find_trait(owner->base->instance_traits, mn.name_id, mn.namespaces);
}

const NativeMember* native_base_member(const ScriptClass* owner, std::string_view name) {
  // A class with no native base resolves super members against Object's native members.
  const NativeClass* native = owner->native_base ? owner->native_base : &object_native_class;
  return native->find_member(name);
}

// The receiver's object for a slot access through super; not an object is the bad-alternative error.
Object& slot_owner(const Value& receiver) {
  return *receiver.as_object();
}

}  // namespace

// A base method is returned as a closure bound to the receiver and scoped to its declaring class;
// a slot is read directly; an accessor runs its getter. An accessor with no getter, or no base
// trait, falls back to the native base's getter, and otherwise SuperNotFound is raised.
Value get_super(Vm& vm, const Value& receiver, const ScriptClass* owner, const AbcMultiname& multiname) {
  if (!owner) super_outside();
  if (const TraitEntry* entry = base_entry(vm, owner, multiname)) {
    switch (entry->kind) {
      case TraitEntry::Method:
        return make_method_closure(vm, entry->method_index, entry->method_class,
                                   vm.class_scope_chain(entry->method_class), receiver);
      case TraitEntry::Slot:
        // The index is valid on the receiver because a derived class copies its parent's slot list
        // before appending its own, so base slots keep their positions.
        return detail::slot_at(slot_owner(receiver), entry->slot_index);
      default:
        if (entry->getter_index >= 0) {
          return detail::run_declared(vm, entry->getter_index, entry->getter_class, receiver, {});
        }
        break;
    }
  }
  if (const NativeMember* member = native_base_member(owner, multiname.name); member && member->getter) {
    return member->getter(vm, receiver, {});
  }
  raise<ErrorKind::SuperNotFound>(multiname.name);
}

// Writing a base method, or an accessor with no setter, is silently ignored rather than raising; a
// slot takes the value coerced to its declared type, for example a string "5" into an int slot
// becomes 5.
void set_super(Vm& vm, const Value& receiver, const ScriptClass* owner, const AbcMultiname& multiname,
               const Value& value) {
  if (!owner) super_outside();
  if (const TraitEntry* entry = base_entry(vm, owner, multiname)) {
    switch (entry->kind) {
      case TraitEntry::Method:
        return;
      case TraitEntry::Slot:
        detail::slot_at(slot_owner(receiver), entry->slot_index) = vm.coerce(value, entry->slot_type);
        return;
      default:
        if (entry->setter_index >= 0) {
          detail::run_declared(vm, entry->setter_index, entry->setter_class, receiver, {&value, 1});
        }
        return;
    }
  }
  if (const NativeMember* member = native_base_member(owner, multiname.name); member && member->setter) {
    member->setter(vm, receiver, {&value, 1});
    return;
  }
  raise<ErrorKind::SuperNotFound>(multiname.name);
}

// Only base method traits are called here; a base slot or accessor skips to the native base's
// method, and otherwise SuperMethodNotFound is raised.
Value call_super(Vm& vm, const Value& receiver, const ScriptClass* owner, const AbcMultiname& multiname,
                 std::span<const Value> args) {
  if (!owner) super_outside();
  if (const TraitEntry* entry = base_entry(vm, owner, multiname);
      entry && entry->kind == TraitEntry::Method) {
    return detail::run_declared(vm, entry->method_index, entry->method_class, receiver, args);
  }
  if (const NativeMember* member = native_base_member(owner, multiname.name); member && member->method) {
    const detail::NativeCallDepth depth(vm);
    return member->method(vm, receiver, args);
  }
  raise<ErrorKind::SuperMethodNotFound>(multiname.name);
}

// Returns false instead of raising when the object has no script class, the name was never
// interned, or there is no public method of that name; the method's own return value is discarded.
bool Vm::call_method_by_name(Object& object, std::string_view name, std::span<const Value> args) {
  ScriptClass* record = object.script_class;
  if (!record) return false;
  uint32_t id = name_id(name);
  if (id == kNoNameId) return false;
  // Only the public namespace is searched, so a method declared in any other namespace is not
  // found.
  const TraitEntry* entry =
      find_trait(record->instance_traits, id, std::span<const uint32_t>(&public_namespace, 1));
  if (!entry || entry->kind != TraitEntry::Method) return false;
  Value receiver = make_object_value(object.shared_from_this());
  detail::run_declared(*this, entry->method_index, entry->method_class, receiver, args);
  return true;
}

// Null and undefined raise before the name is turned into an access.
Value get_property_by_name(Vm& vm, const Value& object, std::string_view name) {
  if (object.is_nullish()) {
    raise<ErrorKind::CannotAccessProperty>(name, to_string(object));
  }
  return detail::get_named(vm, object, detail::access_by_name(vm, name));
}

void set_property_by_name(Vm& vm, const Value& object, std::string_view name, const Value& value) {
  if (object.is_nullish()) {
    raise<ErrorKind::CannotSetProperty>(name, to_string(object));
  }
  detail::set_named(vm, object, detail::access_by_name(vm, name), value);
}

// No null check here; the false argument is passed on to has_named unchanged.
bool has_property_by_name(Vm& vm, const Value& object, std::string_view name) {
  return detail::has_named(vm, object, detail::access_by_name(vm, name), false);
}

// The object itself is this for the call; null and undefined are rejected inside call_named.
Value call_property_by_name(Vm& vm, const Value& object, std::string_view name, std::span<const Value> args) {
  return detail::call_named(vm, object, detail::access_by_name(vm, name), args, false);
}

}  // namespace as3
