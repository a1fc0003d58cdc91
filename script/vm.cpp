#include "script/vm.h"

#include <utility>

#include "script/builtins.h"
#include "script/class_object.h"
#include "script/cycle_collector.h"
#include "script/error_messages.h"
#include "script/function.h"

namespace as3 {

Vm* current_vm = nullptr;

Vm& running_vm() {
  if (!current_vm) [[unlikely]]
    raise<ErrorKind::NoVirtualMachine>();
  return *current_vm;
}

namespace {

uint8_t type_kind_of(std::string_view name) {
  if (name == "int") return Vm::kTypeInt;
  if (name == "uint") return Vm::kTypeUint;
  if (name == "Number") return Vm::kTypeNumber;
  if (name == "String") return Vm::kTypeString;
  if (name == "Boolean") return Vm::kTypeBoolean;
  if (name == "*") return Vm::kTypeAny;
  return Vm::kTypeOther;
}

}  // namespace

Vm::Vm(AbcFile&& file) : abc(std::move(file)) {
  Vm* const previous = current_vm;
  try {
    init();
  } catch (...) {
    // The fields are destroyed on the way out: current_vm must not be left pointing here.
    current_vm = previous;
    throw;
  }
}

void Vm::init() {
  global_object = make_ref<Object>();
  current_vm = this;

  for (const AbcNamespace& ns : abc.namespaces) {
    if (ns.kind != kNsNamespace && ns.kind != kNsPackage) continue;
    auto id = static_cast<uint32_t>(ns.id);
    namespace_names.try_emplace(id, ns.name);
    if (ns.kind == kNsPackage && ns.name.empty()) public_namespace = id;
  }

  name_ids.reserve(abc.multinames.size());
  type_kinds.reserve(abc.multinames.size());
  for (const AbcMultiname& mn : abc.multinames) {
    if (!mn.runtime_name) name_ids.try_emplace(mn.name, mn.name_id);
    type_kinds.push_back(type_kind_of(mn.name));
  }
  name_values.resize(abc.name_count);

  script_initialized.assign(abc.scripts.size(), 0);
  for (std::size_t s = 0; s < abc.scripts.size(); ++s) {
    for (const AbcTrait& trait : abc.scripts[s].traits) {
      const AbcMultiname& mn = abc.multinames[trait.name];
      auto it = script_traits.find(std::string_view(mn.name));
      if (it == script_traits.end()) it = script_traits.emplace(mn.name, std::vector<ScriptGlobal>{}).first;
      it->second.push_back(ScriptGlobal{mn.namespaces.empty() ? 0u : mn.namespaces.front(),
                                        static_cast<uint32_t>(s), Value()});
    }
  }

  register_builtins(*this);
}

Vm::~Vm() {
  if (current_vm == this) current_vm = nullptr;
  lookup_cache.clear();

  // Break the reference cycles that would keep script objects alive past the machine: class
  // objects hold their statics, statics and the global object hold closures, and closures hold
  // scope chains that lead back to the class objects and the global object. The chains cached in
  // the records go first, then every class object's statics, then the global object's properties.
  for (auto& record : script_classes)
    record->methods_scope_chain.reset();
  for (auto& record : script_classes) {
    if (record->class_object) {
      std::vector<Value> statics = std::move(record->class_object->slots);
      record->class_object->slots.clear();
      std::unique_ptr<DynamicProperties> properties = std::move(record->class_object->dynamic_properties);
      record->class_object->record = nullptr;  // a class object that survives must not reach a freed record
    }
  }
  if (global_object) {
    std::unique_ptr<DynamicProperties> properties = std::move(global_object->dynamic_properties);
  }
  // Native class objects: their descriptors are static and would keep what scripts stored on them
  // (Array.cache = obj) until the program's exit, after the renderer is gone. A descriptor still
  // holding this machine's class object lets go of it.
  for (Ref<ClassObject>& class_object : native_class_objects) {
    std::unique_ptr<DynamicProperties> properties = std::move(class_object->dynamic_properties);
    std::vector<Value> slots = std::move(class_object->slots);
    Value element_default = std::move(class_object->element_default);
    if (class_object->descriptor && class_object->descriptor->class_object == class_object) {
      const_cast<NativeClass*>(class_object->descriptor)->class_object.reset();
    }
    class_object.reset();
  }
  native_class_objects.clear();
  for (auto& [name, class_object] : vector_classes) {
    std::unique_ptr<DynamicProperties> properties = std::move(class_object->dynamic_properties);
    Value element_default = std::move(class_object->element_default);
  }

  // Whatever holds itself among what was released above (closures kept in their own activations,
  // objects pointing at each other); the class records are still there.
  collect_cycles(true);

  vector_classes.clear();
  activation_classes.clear();
  classes_by_index.clear();
  // Records die last to first, like the rest of the fields.
  while (!script_classes.empty())
    script_classes.pop_back();
  namespace_names.clear();
  script_initialized.clear();
  script_traits.clear();
  native_globals.clear();
  native_classes.clear();
  global_object.reset();
}

NativeClass& Vm::add_class(NativeClass& descriptor, std::string package, std::string name,
                           const NativeClass* base, NativeFactory factory) {
  lookup_cache.forget_globals();
  NativeClass& added = add_native_class(native_classes, descriptor, std::move(package), std::move(name), base,
                                        std::move(factory));
  native_class_objects.push_back(added.class_object);
  return added;
}

void Vm::add_function(std::string package, std::string name, int arity, NativeFunction body) {
  lookup_cache.forget_globals();
  add_native_function(native_globals, std::move(package), std::move(name), arity, std::move(body));
}

uint32_t Vm::name_id(std::string_view name) const {
  auto it = name_ids.find(name);
  return it == name_ids.end() ? kNoNameId : it->second;
}

const Value* Vm::name_value(uint32_t id, std::string_view text) const {
  if (id >= name_values.size()) return nullptr;  // the table never grows: handed-out pointers stay valid
  Value& value = name_values[id];
  if (!value.is_string()) value = make_string_value(text);
  // A multiname put together outside the file may carry an id that is not its text's.
  return value.as_string() == text ? &value : nullptr;
}

int function_length(const Function& function, const Vm& vm) {
  if (function.method_index < 0) return function.length;
  auto index = static_cast<std::size_t>(function.method_index);
  if (index >= vm.abc.methods.size()) return 0;
  return static_cast<int>(vm.abc.methods[index].param_count);
}

}  // namespace as3
