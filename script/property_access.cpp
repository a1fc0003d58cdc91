// Reading, writing, testing and deleting named properties of any receiver.
#include "script/property_access.h"

#include <memory>

#include "script/class_object.h"
#include "script/error.h"
#include "script/error_messages.h"
#include "script/function.h"
#include "script/interpreter.h"
#include "script/ref.h"

namespace as3 {

namespace detail {

// Wraps a native method in a new function bound to the receiver. Reading `obj.method` without
// calling it then gives a value that later calls run with that receiver. Each read builds a new
// function.
Value bound_native_method(const NativeMember& member, const Value& receiver) {
  Ref<Function> f = make_native_function(member.method, member.arity);
  f->bound = true;
  f->receiver = receiver;
  return make_object_value(std::move(f));
}

Value& slot_at(Object& object, int index) {
  // The index is zero-based, but the error reports it one-based: index 4 on three slots raises
  // BadSlot with 5. Widening to int64_t first keeps the +1 from overflowing at INT_MAX.
  if (index < 0 || static_cast<std::size_t>(index) >= object.slots.size()) {
    raise<ErrorKind::BadSlot>(int64_t{index} + 1);
  }
  return object.slots[static_cast<std::size_t>(index)];
}

namespace {

// Builds the text only when a trace sink is set. The text reads "[vm] " + what + the receiver's
// type name + "." + name.
void note(Vm& vm, const char* what, const Value& receiver, std::string_view name) {
  if (!vm.trace_sink) return;
  std::string text = "[vm] ";
  text += what;
  text += type_display_name(receiver);
  text += '.';
  text += name;
  vm.trace_sink(text);
}

// Whether an access that ends in the dynamic table deserves a note: a native object of a class
// without the dynamic flag.
bool notable(const Object& object) {
  // Script class instances are never notable. A native object with no descriptor counts as
  // notable.
  if (object.script_class) return false;
  const NativeClass* native = object.native_class();
  return !(native && native->dynamic);
}

// The value of a trait entry read on `self` (an instance or a class object).
Value read_entry(Vm& vm, const TraitEntry& entry, Object& self, const Value& receiver) {
  // A method gives a new closure over its class's scope chain with the receiver bound. An accessor
  // runs its getter. Every other kind reads the declared slot by index.
  switch (entry.kind) {
    case TraitEntry::Method:
      return make_method_closure(vm, entry.method_index, entry.method_class,
                                 vm.class_scope_chain(entry.method_class), receiver);
    case TraitEntry::Accessor:
      // An accessor without a getter reads as undefined instead of raising.
      if (entry.getter_index < 0) return Value();
      return run_declared(vm, entry.getter_index, entry.getter_class, receiver, {});
    default:
      return slot_at(self, entry.slot_index);
  }
}

// Writing to a method trait is ignored. Writing to an accessor without a setter is ignored too. A
// slot write stores the value after vm.coerce converts it to the slot's declared type.
void write_entry(Vm& vm, const TraitEntry& entry, Object& self, const Value& receiver, const Value& value) {
  switch (entry.kind) {
    case TraitEntry::Method:
      return;
    case TraitEntry::Accessor:
      if (entry.setter_index >= 0)
        run_declared(vm, entry.setter_index, entry.setter_class, receiver, {&value, 1});
      return;
    default:
      slot_at(self, entry.slot_index) = vm.coerce(value, entry.slot_type);
      return;
  }
}

}  // namespace

namespace {

// The native class's member (static or instance) that the access names; cached by name id for the
// names of the file.
const NativeMember* native_member(Vm& vm, const NativeClass& native, const Access& access, bool statics) {
  // A class with no statics answers at once and never touches the cache.
  if (statics && native.static_members.empty()) return nullptr;
  // Names built at run time have no id, so they are searched by text on every access.
  if (!access.id_known || access.id == kNoNameId) {
    return statics ? native.find_static_member(access.name) : native.find_member(access.name);
  }
  // The cache receives the member count as well as the id. For instance members the count is
  // summed over the whole base chain. The lambda supplies the search by name.
  std::size_t count = 0;
  if (statics) {
    count = native.static_members.size();
  } else {
    for (const NativeClass* c = &native; c; c = c->base)
      count += c->instance_members.size();
  }
  return vm.lookup_cache.find_member(&native, statics, access.id, count, [&] {
    return statics ? native.find_static_member(access.name) : native.find_member(access.name);
  });
}

}  // namespace

// Search order: a script instance's instance traits, then the global object, then a class object's
// static traits (script class) or static native members (native class), and finally the object's
// own native instance members. When nothing matches, the Place is returned as it was built, which
// the callers treat as a dynamic access.
Place locate(Vm& vm, Object& object, const Access& access, bool class_members) {
  Place place;
  if (ScriptClass* record = object.script_class) {
    // A script instance that does not declare the name falls through to the native members of its
    // native class.
    if (const TraitEntry* entry = lookup(vm, record->instance_traits, access)) {
      place.kind = Place::Trait;
      place.trait = entry;
      return place;
    }
  } else if (&object == vm.global_object.get()) {
    place.kind = Place::Global;
    return place;
  } else if (auto* class_object = as_class_object(&object)) {
    // The flag is set even when nothing matches, so that get_named and set_named can skip their
    // notes for class objects.
    place.class_object = true;
    if (ScriptClass* record = class_object->record) {
      if (const TraitEntry* entry = lookup(vm, record->static_traits, access)) {
        place.kind = Place::Trait;
        place.trait = entry;
        return place;
      }
    } else if (const NativeClass* native = class_object->descriptor) {
      if (const NativeMember* member = native_member(vm, *native, access, true)) {
        place.kind = Place::Static;
        place.member = member;
        return place;
      }
    }
    // Writes and has-tests pass false, so on a class object a name that is not a static goes
    // straight to the dynamic table. Reads pass true, so they also see the native members of the
    // class object's own native class.
    if (!class_members) return place;
  }
  if (const NativeClass* native = object.native_class()) {
    if (const NativeMember* member = native_member(vm, *native, access, false)) {
      place.kind = Place::Member;
      place.member = member;
    }
  }
  return place;
}

// Fast path for calls. It gives a member only for a plain native object with a compile-time name,
// and only when that member is a method. Every other case gives null, which leaves the call to the
// general lookup.
const NativeMember* native_method_of(Vm& vm, Object& object, const AbcMultiname& multiname) {
  if (object.script_class || multiname.runtime_name || multiname.runtime_namespace ||
      multiname.name_id == kNoNameId || &object == vm.global_object.get() || as_class_object(&object)) {
    return nullptr;
  }
  const NativeClass* native = object.native_class();
  if (!native) return nullptr;
  Access access;
  access.vm = &vm;
  access.name = multiname.name;
  access.multiname_name = multiname.name;
  access.namespaces = multiname.namespaces;
  access.id = multiname.name_id;
  access.id_known = true;
  const NativeMember* member = native_member(vm, *native, access, false);
  // A member with only a getter or a setter gives null, so the caller never calls it as a method.
  return member && member->method ? member : nullptr;
}

// The depth is checked before it is incremented. When it raises, the object is never constructed,
// so no matching decrement follows.
NativeCallDepth::NativeCallDepth(Vm& vm) : vm_(vm) {
  if (vm.call_depth >= kMaxCallDepth) raise<ErrorKind::StackOverflow>();
  ++vm.call_depth;
}

Value get_named(Vm& vm, const Value& receiver, const Access& access) {
  Object* object = receiver.object_ptr();
  // Primitives have no dynamic table, so they are read only through their native class's members.
  if (!object) return vm.get_primitive_property(receiver, access.name);

  const Place place = locate(vm, *object, access, true);
  switch (place.kind) {
    case Place::Trait:
      return read_entry(vm, *place.trait, *object, receiver);
    case Place::Global:
      return vm.lookup_global(access.multiname_name, access.namespaces, false);
    case Place::Static:
    case Place::Member:
      // When a member has both a getter and a method, the getter wins.
      if (place.member->getter) return place.member->getter(vm, receiver, {});
      if (place.member->method) return bound_native_method(*place.member, receiver);
      // A native member with neither a getter nor a method falls through to the dynamic table.
      break;
    case Place::Dynamic:
      break;
  }

  Value found;
  Value scratch;
  if (object->get_dynamic(access.dynamic_key(scratch), found)) return found;
  // The note is written only in verbose mode, only for a native object whose class lacks the
  // dynamic flag, and never for a class object.
  if (vm.verbose && notable(*object) && !place.class_object)
    note(vm, "missing property ", receiver, access.name);
  return Value();
}

void set_named(Vm& vm, const Value& receiver, const Access& access, const Value& value) {
  Object* object = receiver.object_ptr();
  if (!object) return;  // writes to primitives do nothing

  const Place place = locate(vm, *object, access, false);
  switch (place.kind) {
    case Place::Trait:
      write_entry(vm, *place.trait, *object, receiver, value);
      return;
    case Place::Global:
      // Updates the first registered global of that name whose namespace is in the access's set;
      // an empty set matches any namespace. With namespaces {3, 7}, a global in namespace 7
      // matches. The cached global answers are then forgotten, so later reads see the new value.
      // If nothing matches, the value goes into the global object's dynamic table.
      if (auto it = vm.script_traits.find(access.name); it != vm.script_traits.end()) {
        for (ScriptGlobal& global : it->second) {
          bool matches = access.namespaces.empty();
          for (uint32_t id : access.namespaces)
            matches = matches || id == global.namespace_id;
          if (matches) {
            global.value = value;
            vm.lookup_cache.forget_globals();
            return;
          }
        }
      }
      break;
    case Place::Static:
      // A static member without a setter falls through to the dynamic table without raising.
      if (place.member->setter) {
        place.member->setter(vm, receiver, {&value, 1});
        return;
      }
      break;
    case Place::Member:
      if (place.member->setter) {
        place.member->setter(vm, receiver, {&value, 1});
        return;
      }
      // A native member that can be read or called but has no setter is read-only, so the write
      // raises instead of adding a dynamic property.
      if (place.member->getter || place.member->method) {
        raise<ErrorKind::ReadOnlyProperty>(access.name, type_display_name(receiver));
      }
      break;
    case Place::Dynamic:
      break;
  }

  // Writes at global scope and writes to class objects are never noted.
  if (vm.verbose && place.kind != Place::Global && !place.class_object && notable(*object)) {
    note(vm, "dynamic property ", receiver, access.name);
  }
  Value scratch;
  object->set_dynamic(access.dynamic_key(scratch), value);
}

bool has_named(Vm& vm, const Value& receiver, const Access& access, bool declared_only) {
  Object* object = receiver.object_ptr();
  if (!object) return false;
  const Place place = locate(vm, *object, access, false);
  // Any declared member counts as present, even one that cannot be read. A name at global scope is
  // decided by vm.has_global.
  switch (place.kind) {
    case Place::Trait:
    case Place::Static:
      return true;
    case Place::Global:
      return vm.has_global(access.multiname_name, access.namespaces);
    case Place::Member:
      return true;
    case Place::Dynamic:
      break;
  }
  // With declared_only set, the dynamic table is never consulted.
  if (declared_only) return false;
  Value scratch;
  return object->has_dynamic(access.dynamic_key(scratch));
}

}  // namespace detail

using detail::Access;

namespace {

// The cached answer for a multiname of the file at global scope (made on first use), or null for a
// multiname put together elsewhere.
LookupCache::GlobalAnswer* global_answer(Vm& vm, const AbcMultiname& multiname) {
  // A multiname counts as the file's only when its address lies inside vm.abc.multinames. Its
  // index is its byte offset divided by the element size, so the third element, at offset 2 *
  // sizeof(AbcMultiname), has index 2. Copies and runtime names get null and are never cached.
  const std::vector<AbcMultiname>& pool = vm.abc.multinames;
  const auto at = reinterpret_cast<std::uintptr_t>(&multiname);
  const auto first = reinterpret_cast<std::uintptr_t>(pool.data());
  if (multiname.runtime_name || at < first || at >= first + pool.size() * sizeof(AbcMultiname))
    return nullptr;
  const auto index = static_cast<uint32_t>((at - first) / sizeof(AbcMultiname));
  if (LookupCache::GlobalAnswer* answer = vm.lookup_cache.global_answer(index)) return answer;
  // On first use the answer records whether the name exists at global scope at that moment.
  return &vm.lookup_cache.new_global_answer(index, pool.size(), vm.has_global(multiname));
}

bool has_global_cached(Vm& vm, const AbcMultiname& multiname) {
  if (const LookupCache::GlobalAnswer* answer = global_answer(vm, multiname)) return answer->found;
  return vm.has_global(multiname);
}

}  // namespace

Value Vm::get_property(const Value& receiver, const AbcMultiname& multiname, const Value& runtime_name) {
  if (receiver.is_nullish()) {
    raise<ErrorKind::CannotAccessProperty>(multiname_display_name(multiname, runtime_name),
                                           to_string(receiver));
  }
  // A runtime name that is not a string, such as an object or a number, skips all declared
  // members. On an object the value itself is the dynamic key, which makes object keys work by
  // identity. On a primitive it is converted to text.
  if (multiname.runtime_name && !runtime_name.is_string()) {
    if (Object* object = receiver.object_ptr()) {
      Value found;
      // When the key is missing, `found` stays undefined, and that is what is returned.
      object->get_dynamic(runtime_name, found);
      return found;
    }
    return get_primitive_property(receiver, to_string(runtime_name));
  }
  // Reads on the global object go straight to the global lookup, without locate.
  if (receiver.object_ptr() == global_object.get()) return lookup_global(multiname, false);
  std::string text;
  return detail::get_named(*this, receiver, detail::access_of(*this, multiname, runtime_name, text));
}

Value Vm::get_primitive_property(const Value& receiver, std::string_view name) {
  // Every primitive that is neither a string nor a number is looked up as Boolean. Nullish
  // receivers never get here from get_property, which raises first.
  std::string_view class_name = receiver.is_string() ? "String" : receiver.is_number() ? "Number" : "Boolean";
  auto it = native_classes.find(class_name);
  if (it == native_classes.end()) return Value();
  for (const NativeClass* native : it->second) {
    if (!native->package.empty()) continue;
    // The first top-level class that has the member decides the result. A member with neither a
    // getter nor a method reads as undefined and ends the search.
    if (const NativeMember* member = native->find_member(name)) {
      if (member->getter) return member->getter(*this, receiver, {});
      if (member->method) return detail::bound_native_method(*member, receiver);
      return Value();
    }
  }
  return Value();
}

void Vm::set_property(const Value& receiver, const AbcMultiname& multiname, const Value& runtime_name,
                      const Value& value) {
  if (receiver.is_nullish()) {
    raise<ErrorKind::CannotSetProperty>(multiname_display_name(multiname, runtime_name), to_string(receiver));
  }
  Object* object = receiver.object_ptr();
  // The receiver is checked for nullish first, so a primitive receiver gets past that check and
  // its write is silently dropped.
  if (!object) return;
  if (multiname.runtime_name && !runtime_name.is_string()) {
    object->set_dynamic(runtime_name, value);
    return;
  }
  std::string text;
  detail::set_named(*this, receiver, detail::access_of(*this, multiname, runtime_name, text), value);
}

bool Vm::has_property(const Value& receiver, const AbcMultiname& multiname, const Value& runtime_name,
                      bool declared_only) {
  Object* object = receiver.object_ptr();
  if (!object) return false;
  // Tests on the global object go through the per-multiname cache.
  if (object == global_object.get()) return has_global_cached(*this, multiname);
  std::string text;
  return detail::has_named(*this, receiver, detail::access_of(*this, multiname, runtime_name, text),
                           declared_only);
}

bool Vm::delete_property(const Value& receiver, const AbcMultiname& multiname, const Value& runtime_name) {
  Object* object = receiver.object_ptr();
  if (!object) return false;
  // Deletion only ever touches the dynamic table. A name declared as a trait or a native member is
  // left as it is.
  if (multiname.runtime_name) return object->delete_dynamic(runtime_name);
  // Prefers the key value that name_value gives for the name id, and otherwise builds a new string
  // value from the name.
  if (const Value* key = name_value(multiname.name_id, multiname.name)) return object->delete_dynamic(*key);
  return object->delete_dynamic(make_string_value(multiname.name));
}

std::string type_display_name(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Undefined:
      return "void";
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Boolean:
      return "Boolean";
    case Value::Kind::Number:
      return "Number";
    case Value::Kind::String:
      return "String";
    case Value::Kind::Object:
      break;
  }
  const Object* object = value.object_ptr();
  // A class object shows as "class " plus its script class name or its native qualified name, or
  // as just "class" when it has neither.
  if (const auto* class_object = dynamic_cast<const ClassObject*>(object)) {
    if (class_object->record) return "class " + class_object->record->name;
    if (class_object->descriptor) return "class " + qualified_name(*class_object->descriptor);
    return "class";
  }
  if (object->script_class) return object->script_class->name;
  if (const NativeClass* native = object->native_class()) return qualified_name(*native);
  return "Object";
}

std::string multiname_display_name(const AbcMultiname& multiname, const Value& runtime_name) {
  return multiname.runtime_name ? to_string(runtime_name) : multiname.name;
}

Value find_property(Vm& vm, std::span<const Value> scope_stack, const Function& running,
                    const AbcMultiname& multiname, const Value& runtime_name, bool strict) {
  return find_property(vm, scope_stack, running.scope_chain, multiname, runtime_name, strict);
}

namespace {

// Whether an earlier search from a frame with no scopes of its own found that no scope of this
// chain declares the name. What a scope declares depends only on its class and on registration, so
// the answer holds while the global answer does.
bool chain_passed(Vm& vm, std::span<const Value> scope_stack, const ScopeChain& captured,
                  const AbcMultiname& multiname) {
  // Only a frame with no scopes of its own and a captured chain uses the remembered answer. Any
  // other frame searches every time.
  if (!scope_stack.empty() || !captured) return false;
  const LookupCache::GlobalAnswer* answer = global_answer(vm, multiname);
  return answer && answer->passed_chain.is(captured);
}

void remember_chain_passed(Vm& vm, std::span<const Value> scope_stack, const ScopeChain& captured,
                           const AbcMultiname& multiname) {
  if (!scope_stack.empty() || !captured) return;
  if (LookupCache::GlobalAnswer* answer = global_answer(vm, multiname)) answer->passed_chain.mark(captured);
}

}  // namespace

Value find_property(Vm& vm, std::span<const Value> scope_stack, const ScopeChain& captured,
                    const AbcMultiname& multiname, const Value& runtime_name, bool strict) {
  // Searches from the innermost scope outward: the frame's scope stack from the top, then the
  // captured chain from its last entry. Each scope is tested with declared_only set, so dynamic
  // properties never make it match.
  if (!chain_passed(vm, scope_stack, captured, multiname)) {
    for (auto it = scope_stack.rbegin(); it != scope_stack.rend(); ++it) {
      if (vm.has_property(*it, multiname, runtime_name, true)) return *it;
    }
    if (captured) {
      const std::vector<Value>& chain = *captured;
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (vm.has_property(*it, multiname, runtime_name, true)) {
          if (it->object_ptr() != vm.global_object.get()) return *it;
          break;  // the global object among the scopes: the search ends at global scope
        }
      }
    }
    // This is reached only when no scope matched, so the mark records that this chain does not
    // declare the name.
    remember_chain_passed(vm, scope_stack, captured, multiname);
  }
  // With no global object, the result is null.
  Value global = vm.global_object ? make_object_value(vm.global_object) : Value::null();
  // A strict search raises NotDefined when the name exists nowhere. A non-strict search returns
  // the global object anyway.
  if (has_global_cached(vm, multiname)) return global;
  if (strict) raise<ErrorKind::NotDefined>(multiname_display_name(multiname, runtime_name));
  return global;
}

namespace {

// The value of a name at global scope, through the cache for the file's multinames.
Value global_value(Vm& vm, const AbcMultiname& multiname) {
  // A cached value is used only once one has been kept for this answer.
  if (LookupCache::GlobalAnswer* answer = global_answer(vm, multiname); answer && answer->has_value) {
    return answer->value;
  }
  Value value = vm.lookup_global(multiname, false);
  // The lookup may have run a script initialiser, which may have changed the globals.
  if (LookupCache::GlobalAnswer* fresh = global_answer(vm, multiname); fresh && fresh->found) {
    vm.lookup_cache.keep_value(*fresh, value);
  }
  return value;
}

}  // namespace

Value get_lexical(Vm& vm, std::span<const Value> scope_stack, const ScopeChain& captured,
                  const AbcMultiname& multiname) {
  // The common case in one step: a frame without scopes of its own whose chain is known not to
  // declare the name, read at global scope from the cached value.
  if (scope_stack.empty() && captured) {
    // The shortcut needs all three: the chain known not to declare the name, the name found at
    // global scope, and a kept value.
    if (const LookupCache::GlobalAnswer* answer = global_answer(vm, multiname);
        answer && answer->passed_chain.is(captured) && answer->found && answer->has_value) {
      return answer->value;
    }
  }
  const Value& no_runtime_name = undefined_value();
  const Object* global = vm.global_object.get();
  // Reads at the global object go through the cached global value; any other scope goes through
  // get_property.
  auto read = [&](const Value& scope) {
    if (scope.object_ptr() == global) return global_value(vm, multiname);
    return vm.get_property(scope, multiname, no_runtime_name);
  };
  if (!chain_passed(vm, scope_stack, captured, multiname)) {
    for (auto it = scope_stack.rbegin(); it != scope_stack.rend(); ++it) {
      if (vm.has_property(*it, multiname, no_runtime_name, true)) return read(*it);
    }
    if (captured) {
      const std::vector<Value>& chain = *captured;
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (vm.has_property(*it, multiname, no_runtime_name, true)) {
          if (it->object_ptr() != global) return read(*it);
          break;  // the global object among the scopes: the search ends at global scope
        }
      }
    }
    remember_chain_passed(vm, scope_stack, captured, multiname);
  }
  // Lookups here are always strict, and the error names the multiname's own text.
  if (!has_global_cached(vm, multiname)) raise<ErrorKind::NotDefined>(multiname.name);
  return global_value(vm, multiname);
}

}  // namespace as3
