// Descriptors of natively implemented script classes, their member tables, and the registration
// operations every native module uses.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/args.h"
#include "script/string_map.h"
#include "script/value.h"

namespace as3 {

class ClassObject;
class Object;
class Vm;

// The one calling convention of native methods, getters, setters, class hooks and global functions:
// (machine, receiver, arguments) -> result. A getter gets no arguments; a setter gets the new value
// as argument 0 and its result is dropped.
using NativeFunction = std::function<Value(Vm&, const Value&, std::span<const Value>)>;
// Allocates a fresh native object for `new`.
using NativeFactory = std::function<Ref<Object>(Vm&)>;

struct NativeMember {
  NativeFunction getter;
  NativeFunction setter;
  NativeFunction method;
  int arity = 0;  // the method's declared parameter count (its function's length)
};

using NativeMemberTable = StringMap<NativeMember>;

class NativeClass {
 public:
  NativeClass() = default;
  NativeClass(const NativeClass&) = delete;
  NativeClass& operator=(const NativeClass&) = delete;

  // Replaces the method and arity of the member of that name (creating it); its accessors stay.
  NativeClass& add_method(std::string_view member, int arity, NativeFunction method);
  // Replaces both accessors of the member (either may be empty); its method and arity stay.
  NativeClass& add_property(std::string_view member, NativeFunction getter, NativeFunction setter);
  NativeClass& add_static_method(std::string_view member, int arity, NativeFunction method);
  NativeClass& add_static_property(std::string_view member, NativeFunction getter, NativeFunction setter);

  // The instance member of that name in this class or, failing that, the nearest base that has it.
  const NativeMember* find_member(std::string_view member) const;
  // A static member of this class (statics are not inherited).
  const NativeMember* find_static_member(std::string_view member) const;

  std::string package;  // empty for top-level classes
  std::string name;
  const NativeClass* base = nullptr;
  NativeMemberTable instance_members;
  NativeMemberTable static_members;
  NativeFactory factory;  // empty: `new` cannot make one
  NativeFunction construct_hook;
  NativeFunction call_hook;
  Ref<ClassObject> class_object;
  bool dynamic = false;
};

// A native global function registered under a name, with the package it belongs to.
struct NativeGlobal {
  std::string package;
  Value value;
};

// Class name -> descriptors registered under it, in registration order.
using NativeClassRegistry = StringMap<std::vector<NativeClass*>>;
// Function name -> entries registered under it, in registration order.
using NativeGlobalRegistry = StringMap<std::vector<NativeGlobal>>;

// The registration steps behind Vm::add_class: sets package, name and base; a non-empty factory
// replaces the descriptor's; makes a fresh ready class object for the descriptor; appends the
// descriptor to the registry under its name. Returns the descriptor.
NativeClass& add_native_class(NativeClassRegistry& registry, NativeClass& descriptor, std::string package,
                              std::string name, const NativeClass* base, NativeFactory factory);
// The steps behind Vm::add_function: a native function object of that arity, appended under the name.
void add_native_function(NativeGlobalRegistry& registry, std::string package, std::string name, int arity,
                         NativeFunction body);

// The descriptors of the built-in classes, filled when the virtual machine registers them.
extern NativeClass object_native_class;
extern NativeClass function_native_class;
extern NativeClass class_native_class;
extern NativeClass array_native_class;
extern NativeClass vector_native_class;
extern NativeClass event_dispatcher_native_class;

}  // namespace as3
