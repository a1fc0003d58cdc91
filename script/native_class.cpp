/*
 * Fills the native class descriptors and the global function registry that the machine builds its
 * built-ins from. The add methods share one find-or-create step, so a method and accessors
 * registered separately for one name end up in a single member entry, on the instance or the
 * static table. Lookups read those tables back: instance members through the base chain, statics
 * from the class alone. Registering a descriptor sets its identity, gives it a fresh class object
 * and appends it under its name.
 */
#include "script/native_class.h"

#include "script/class_object.h"
#include "script/function.h"

namespace as3 {

// Defined in this order in one place, so they are constructed in this order before main and
// destroyed in the reverse order at exit.
NativeClass object_native_class;
NativeClass function_native_class;
NativeClass class_native_class;
NativeClass array_native_class;
NativeClass vector_native_class;
NativeClass event_dispatcher_native_class;

namespace {

// Finds the entry or inserts an empty one, so later setters only overwrite the fields they own.
NativeMember& member_of(NativeMemberTable& table, std::string_view member) {
  auto it = table.find(member);
  if (it == table.end()) it = table.emplace(std::string(member), NativeMember{}).first;
  return it->second;
}

// A new method keeps the member's accessors; new accessors keep its method.
void set_method(NativeMemberTable& table, std::string_view member, int arity, NativeFunction method) {
  NativeMember& m = member_of(table, member);
  m.method = std::move(method);
  m.arity = arity;
}

void set_property(NativeMemberTable& table, std::string_view member, NativeFunction getter,
                  NativeFunction setter) {
  // Both accessors are replaced, so passing an empty getter removes one set earlier.
  NativeMember& m = member_of(table, member);
  m.getter = std::move(getter);
  m.setter = std::move(setter);
}

}  // namespace

NativeClass& NativeClass::add_method(std::string_view member, int arity, NativeFunction method) {
  set_method(instance_members, member, arity, std::move(method));
  return *this;
}

NativeClass& NativeClass::add_property(std::string_view member, NativeFunction getter,
                                       NativeFunction setter) {
  set_property(instance_members, member, std::move(getter), std::move(setter));
  return *this;
}

NativeClass& NativeClass::add_static_method(std::string_view member, int arity, NativeFunction method) {
  set_method(static_members, member, arity, std::move(method));
  return *this;
}

NativeClass& NativeClass::add_static_property(std::string_view member, NativeFunction getter,
                                              NativeFunction setter) {
  set_property(static_members, member, std::move(getter), std::move(setter));
  return *this;
}

const NativeMember* NativeClass::find_member(std::string_view member) const {
  // The first class on the chain that has the name wins, so a subclass entry holding only
  // accessors hides a base's method of that name.
  for (const NativeClass* c = this; c; c = c->base) {
    auto it = c->instance_members.find(member);
    if (it != c->instance_members.end()) return &it->second;
  }
  return nullptr;
}

const NativeMember* NativeClass::find_static_member(std::string_view member) const {
  auto it = static_members.find(member);
  return it == static_members.end() ? nullptr : &it->second;
}

NativeClass& add_native_class(NativeClassRegistry& registry, NativeClass& descriptor, std::string package,
                              std::string name, const NativeClass* base, NativeFactory factory) {
  descriptor.package = std::move(package);
  descriptor.name = std::move(name);
  descriptor.base = base;
  // An empty factory leaves any factory set earlier on the descriptor in place.
  if (factory) descriptor.factory = std::move(factory);
  // Each registration makes a new class object, replacing the one a repeated registration of this
  // descriptor had.
  auto class_object = make_ref<ClassObject>();
  class_object->descriptor = &descriptor;
  class_object->ready = true;
  descriptor.class_object = std::move(class_object);
  auto it = registry.find(std::string_view(descriptor.name));
  // The name is copied, not moved, because the descriptor keeps it; repeated names append, keeping
  // registration order.
  if (it == registry.end()) it = registry.emplace(descriptor.name, std::vector<NativeClass*>{}).first;
  it->second.push_back(&descriptor);
  return descriptor;
}

void add_native_function(NativeGlobalRegistry& registry, std::string package, std::string name, int arity,
                         NativeFunction body) {
  Value function = make_object_value(make_native_function(std::move(body), arity));
  auto it = registry.find(std::string_view(name));
  // The name is moved only when it starts a new list.
  if (it == registry.end()) it = registry.emplace(std::move(name), std::vector<NativeGlobal>{}).first;
  it->second.push_back(NativeGlobal{std::move(package), std::move(function)});
}

}  // namespace as3
