// Names at global scope: native classes, native global functions and the scripts' definitions,
// whose scripts initialise lazily, once.
#include <memory>

#include "script/class_object.h"
#include "script/error_messages.h"
#include "script/function.h"
#include "script/ref.h"
#include "script/vm.h"

namespace as3 {

namespace {

bool contains(std::span<const uint32_t> set, uint32_t id) {
  for (uint32_t x : set) {
    if (x == id) return true;
  }
  return false;
}

// Whether the namespace id names the package (only namespaces and package namespaces do).
bool names_package(const Vm& vm, uint32_t id, std::string_view package) {
  auto it = vm.namespace_names.find(id);
  return it != vm.namespace_names.end() && it->second == package;
}

bool any_names_package(const Vm& vm, std::span<const uint32_t> set, std::string_view package) {
  for (uint32_t id : set) {
    if (names_package(vm, id, package)) return true;
  }
  return false;
}

// A native class without a class object resolves to null rather than failing.
Value class_value(const NativeClass& native) {
  return native.class_object ? make_object_value(native.class_object) : Value::null();
}

// Unlike find_native_class, an empty namespace set finds nothing here; otherwise the first of the
// name's entries whose package some namespace of the set names wins.
const NativeGlobal* find_native_global(const Vm& vm, std::string_view name, std::span<const uint32_t> set) {
  if (set.empty()) return nullptr;
  auto it = vm.native_globals.find(name);
  if (it == vm.native_globals.end()) return nullptr;
  for (const NativeGlobal& entry : it->second) {
    if (any_names_package(vm, set, entry.package)) return &entry;
  }
  return nullptr;
}

// Index of the script entry the set selects (the first entry for an empty set), -1 for none.
int find_script_entry(const std::vector<ScriptGlobal>& entries, std::span<const uint32_t> set) {
  if (entries.empty()) return -1;
  if (set.empty()) return 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (contains(set, entries[i].namespace_id)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// With no namespaces the first entry under the name is taken; otherwise the first whose package
// one of the namespaces names.
const NativeClass* Vm::find_native_class(std::string_view name, std::span<const uint32_t> namespaces) const {
  auto it = native_classes.find(name);
  if (it == native_classes.end() || it->second.empty()) return nullptr;
  if (namespaces.empty()) return it->second.front();
  for (const NativeClass* native : it->second) {
    if (any_names_package(*this, namespaces, native->package)) return native;
  }
  return nullptr;
}

Value Vm::lookup_global(const AbcMultiname& multiname, bool strict) {
  return lookup_global(multiname.name, multiname.namespaces, strict);
}

// Native classes are searched before native globals, and both before script definitions; only a
// script entry runs its script's initialiser before its value is read.
Value Vm::lookup_global(std::string_view name, std::span<const uint32_t> namespaces, bool strict) {
  if (const NativeClass* native = find_native_class(name, namespaces)) return class_value(*native);
  if (const NativeGlobal* global = find_native_global(*this, name, namespaces)) return global->value;
  auto it = script_traits.find(name);
  if (it != script_traits.end()) {
    int index = find_script_entry(it->second, namespaces);
    if (index >= 0) {
      ensure_script_initialized(it->second[static_cast<std::size_t>(index)].script_index);
      // The initialiser may have run other code, but entries are never added or removed, so the
      // index still names the same entry.
      return it->second[static_cast<std::size_t>(index)].value;
    }
  }
  // A failed non-strict lookup gives undefined instead of raising.
  if (strict) raise<ErrorKind::NotDefined>(name);
  return Value();
}

bool Vm::has_global(const AbcMultiname& multiname) const {
  return has_global(multiname.name, multiname.namespaces);
}

// Searches in the same order as lookup_global but runs no script initialiser.
bool Vm::has_global(std::string_view name, std::span<const uint32_t> namespaces) const {
  if (find_native_class(name, namespaces)) return true;
  if (find_native_global(*this, name, namespaces)) return true;
  auto it = script_traits.find(name);
  return it != script_traits.end() && find_script_entry(it->second, namespaces) >= 0;
}

Value Vm::get_definition(std::string_view qualified) {
  // Splits at the last dot: "a.b.C" gives package "a.b" and name "C"; without a dot the package is
  // empty and the whole text is the name. Native globals are not searched here.
  std::size_t dot = qualified.rfind('.');
  std::string_view package = dot == std::string_view::npos ? std::string_view() : qualified.substr(0, dot);
  std::string_view name = dot == std::string_view::npos ? qualified : qualified.substr(dot + 1);
  if (auto it = native_classes.find(name); it != native_classes.end()) {
    for (const NativeClass* native : it->second) {
      if (native->package == package) return class_value(*native);
    }
  }
  if (auto it = script_traits.find(name); it != script_traits.end()) {
    for (ScriptGlobal& entry : it->second) {
      if (names_package(*this, entry.namespace_id, package)) {
        ensure_script_initialized(entry.script_index);
        return entry.value;
      }
    }
  }
  // raise never returns, so no return follows it.
  raise<ErrorKind::NotDefined>(qualified);
}

void Vm::ensure_script_initialized(uint32_t script_index) {
  // An index past the flags is ignored. The flag is set before the initialiser runs, so a lookup
  // it makes back into its own script finds the entry without running the initialiser again; an
  // initialiser that throws stays marked and is not run again.
  if (script_index >= script_initialized.size() || script_initialized[script_index]) return;
  script_initialized[script_index] = 1;
  // A temporary unbound Function with an empty scope chain carries the script's init method; the
  // receiver is the global object, or null when there is none.
  Function init;
  init.method_index = static_cast<int>(abc.scripts[script_index].init);
  init.scope_chain = make_ref<const std::vector<Value>>();
  Value receiver = global_object ? make_object_value(global_object) : Value::null();
  interpret(init, receiver, {});
}

}  // namespace as3
