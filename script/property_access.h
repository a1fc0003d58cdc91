// Internals shared by property access and calls: one access's name in the forms the lookups need,
// and the ways of reaching a member's code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>

#include "script/vm.h"

namespace as3::detail {

// The name of one access, resolved once.
struct Access {
  std::string_view name;  // text for every lookup by text
  std::span<const uint32_t> namespaces;
  std::string_view multiname_name;      // the multiname's own name (global lookups, messages)
  const Value* runtime_name = nullptr;  // set when the name came from the stack

  // The name's interned id for trait tables (kNoNameId when the file has no such name); a name
  // given as text is looked up only when a trait table is searched.
  uint32_t name_id() const {
    if (!id_known) {
      id = vm->name_id(name);
      id_known = true;
    }
    return id;
  }

  // The key of the dynamic table: the runtime name, else the name as a String Value. When the id
  // is known (a multiname's, or found for a trait lookup) the String is the one the machine keeps
  // for that name, so no text is copied; otherwise it is made into `scratch` (cheaper than a
  // search of the names for a text that only natives use).
  const Value& dynamic_key(Value& scratch) const {
    if (runtime_name) return *runtime_name;
    if (id_known && id != kNoNameId) {
      if (const Value* shared = vm->name_value(id, name)) return *shared;
    }
    scratch = make_string_value(name);
    return scratch;
  }
  std::string display_name() const {
    return runtime_name ? to_string(*runtime_name) : std::string(multiname_name);
  }

  const Vm* vm = nullptr;
  mutable uint32_t id = kNoNameId;
  mutable bool id_known = false;
};

// An access by a multiname. A runtime name that is not a String is named by its text, which is
// kept in `text`.
inline Access access_of(const Vm& vm, const AbcMultiname& mn, const Value& runtime_name, std::string& text) {
  Access a;
  a.vm = &vm;
  a.namespaces = mn.namespaces;
  a.multiname_name = mn.name;
  if (mn.runtime_name) {
    a.runtime_name = &runtime_name;
    if (runtime_name.is_string()) {
      a.name = runtime_name.as_string();
    } else {
      text = to_string(runtime_name);
      a.name = text;
    }
  } else {
    a.name = mn.name;
    a.id = mn.name_id;
    a.id_known = true;
  }
  return a;
}

// An access in the public namespace by a plain name (the entry points for native code).
inline Access access_by_name(const Vm& vm, std::string_view name) {
  Access a;
  a.vm = &vm;
  a.name = name;
  a.namespaces = std::span<const uint32_t>(&vm.public_namespace, 1);
  a.multiname_name = name;
  return a;
}

Value get_named(Vm& vm, const Value& receiver, const Access& access);
void set_named(Vm& vm, const Value& receiver, const Access& access, const Value& value);
bool has_named(Vm& vm, const Value& receiver, const Access& access, bool declared_only);
Value call_named(Vm& vm, const Value& receiver, const Access& access, std::span<const Value> args,
                 bool receiver_undefined);

// Runs a declared method (or getter, setter) of declaring class D on the receiver.
inline Value run_declared(Vm& vm, int method_index, ScriptClass* declaring, const Value& receiver,
                          std::span<const Value> args) {
  return vm.interpret_method(method_index, declaring, vm.class_scope_chain(declaring), receiver, args);
}
// The object as a class object, or null.
inline ClassObject* as_class_object(Object* object) {
  // ClassObject has no subclasses: an exact type test is enough and cheaper than a cast. Its type
  // information is one object in the program (the class has a key function, its destructor, and
  // the library is linked statically), so comparing addresses is exact and spares the name
  // comparison that type_info's operator== makes for every other type.
  return &typeid(*object) == &typeid(ClassObject) ? static_cast<ClassObject*>(object) : nullptr;
}
// The entry the access finds in the table, or null.
inline const TraitEntry* lookup(Vm& vm, const TraitTable& table, const Access& access) {
  uint32_t id = access.name_id();
  return id == kNoNameId ? nullptr : vm.lookup_cache.find_trait(table, id, access.namespaces);
}

// The native method that calling the multiname on the object runs, found as locate finds it for a
// call: null when the object is a script instance, a class object or the global object, when the
// multiname has a runtime part or a name the file does not intern, or when the member is no method.
const NativeMember* native_method_of(Vm& vm, Object& object, const AbcMultiname& multiname);

// Where an access's name lives on an object, worked out once for every kind of access.
struct Place {
  enum Kind : uint8_t {
    Trait,    // a declared member of the script class (instance) or of the class (class object)
    Global,   // the global object: names resolve at global scope
    Static,   // a static member of a native class (class object)
    Member,   // a member of the object's native class (its base chain included)
    Dynamic,  // none of those: the dynamic properties
  };
  Kind kind = Dynamic;
  const TraitEntry* trait = nullptr;
  const NativeMember* member = nullptr;
  bool class_object = false;  // the object is a class object
};
// class_members: a class object's search goes on to the members of Class (reads and calls).
Place locate(Vm& vm, Object& object, const Access& access, bool class_members);

// Counts a native call in the machine's call depth for as long as it runs: native code that calls
// native code (a function's call through call, forEach of forEach) nests on the native stack too.
class NativeCallDepth {
 public:
  explicit NativeCallDepth(Vm& vm);
  ~NativeCallDepth() { --vm_.call_depth; }
  NativeCallDepth(const NativeCallDepth&) = delete;
  NativeCallDepth& operator=(const NativeCallDepth&) = delete;

 private:
  Vm& vm_;
};

// A native function bound to the receiver, running the member's method.
Value bound_native_method(const NativeMember& member, const Value& receiver);
// The object's slot at the index; a clear error when the object has no such slot.
Value& slot_at(Object& object, int index);

}  // namespace as3::detail
