// newclass, activation records, closures and scope chains, and construction of every kind of class.
#include <memory>

#include "script/array.h"
#include "script/class_object.h"
#include "script/error.h"
#include "script/error_messages.h"
#include "script/function.h"
#include "script/ref.h"
#include "script/vm.h"

namespace as3 {

// Builds the record for bytecode class class_index, derives its trait tables and slot lists from
// the base, creates its class object and runs the class initialiser with that object as this. The
// record is owned by script_classes and registered in classes_by_index before any trait or
// initialiser work, and ready is set only after the initialiser returns, so an initialiser that
// raises leaves it false.
ScriptClass* Vm::new_class(int class_index, const Value& base, ScopeChain captured) {
  const auto index = static_cast<std::size_t>(class_index);
  // The index must be in range for both the instance and class arrays, which are indexed together.
  if (class_index < 0 || index >= abc.instances.size() || index >= abc.classes.size()) {
    raise<ErrorKind::BadClassIndex>(class_index);
  }
  const AbcInstanceInfo& instance = abc.instances[index];
  const AbcClassInfo& info = abc.classes[index];

  script_classes.push_back(std::make_unique<ScriptClass>());
  ScriptClass* record = script_classes.back().get();
  classes_by_index[class_index] = record;
  record->class_index = class_index;
  record->name = abc.multiname_qualified_name(instance.name);
  record->scope = std::move(captured);

  const auto* base_class = base.object_as<ClassObject>();
  // A script base contributes copies of its trait table and slot list, so inherited entries come
  // first and add_traits overwrites those it redeclares in the same namespace; a native base only
  // sets native_base, and any other base (null, or not a class) means Object.
  if (base_class && base_class->record) {
    const ScriptClass* parent = base_class->record;
    record->base = const_cast<ScriptClass*>(parent);
    record->native_base = parent->native_base;
    record->instance_traits = parent->instance_traits;
    record->instance_slots = parent->instance_slots;
  } else if (base_class && base_class->descriptor) {
    record->native_base = base_class->descriptor;
  } else {
    record->native_base = &object_native_class;
  }

  add_traits(record->instance_traits, instance.traits, record, record->instance_slots, nullptr);
  // Walks the class and each ancestor, so interfaces declared anywhere up the chain get aliases in
  // this class's table.
  for (const ScriptClass* c = record; c; c = c->base) {
    add_interface_traits(record->instance_traits,
                         abc.instances[static_cast<std::size_t>(c->class_index)].interfaces);
  }
  add_traits(record->static_traits, info.traits, record, record->static_slots, nullptr);

  auto class_object = make_ref<ClassObject>();
  class_object->record = record;
  record->class_object = class_object;
  // Static slots hold their defaults before the class initialiser can read or write them.
  init_slots(*class_object, record->static_slots);

  Function cinit;
  cinit.method_index = static_cast<int>(info.cinit);
  cinit.owner = record;
  // The class initialiser's scope is the captured chain with the class object pushed last, the
  // same layout make_class_scope_chain gives methods.
  auto chain = make_ref<std::vector<Value>>();
  if (record->scope) *chain = *record->scope;
  chain->push_back(make_object_value(class_object));
  cinit.scope_chain = std::move(chain);
  interpret(cinit, make_object_value(class_object), {});

  class_object->ready = true;
  return record;
}

// One activation record per method body, built on first use and reused after; slot_ids maps each
// declared slot id to its slot index.
ScriptClass* Vm::activation_class(int body_index) {
  if (auto it = activation_classes.find(body_index); it != activation_classes.end()) return it->second;
  if (body_index < 0 || static_cast<std::size_t>(body_index) >= abc.bodies.size()) {
    raise<ErrorKind::BadMethodBody>(body_index);
  }
  script_classes.push_back(std::make_unique<ScriptClass>());
  ScriptClass* record = script_classes.back().get();
  record->name = "activation";
  record->native_base = &object_native_class;
  add_traits(record->instance_traits, abc.bodies[static_cast<std::size_t>(body_index)].traits, record,
             record->instance_slots, &record->slot_ids);
  activation_classes.emplace(body_index, record);
  return record;
}

// bound is set so call_function uses the stored receiver rather than whatever it is called with.
Value make_method_closure(Vm&, int method_index, ScriptClass* owner, ScopeChain chain,
                          const Value& receiver) {
  auto closure = make_ref<Function>();
  closure->method_index = method_index;
  closure->owner = owner;
  closure->scope_chain = std::move(chain);
  closure->bound = true;
  closure->receiver = receiver;
  return make_object_value(std::move(closure));
}

// Captured entries come first and the current scope stack after them; a null captured chain counts
// as empty.
ScopeChain capture_scope_chain(const ScopeChain& captured, std::span<const Value> scope_stack) {
  auto chain = make_ref<std::vector<Value>>();
  chain->reserve((captured ? captured->size() : 0) + scope_stack.size());
  if (captured) chain->insert(chain->end(), captured->begin(), captured->end());
  chain->insert(chain->end(), scope_stack.begin(), scope_stack.end());
  return chain;
}

// Stores the chain in the record and returns a reference to the stored copy; a class with no class
// object yet gets null as its last entry.
const ScopeChain& Vm::make_class_scope_chain(const ScriptClass* record) {
  auto chain = make_ref<std::vector<Value>>();
  if (record->scope) *chain = *record->scope;
  chain->push_back(record->class_object ? make_object_value(record->class_object) : Value::null());
  record->methods_scope_chain = std::move(chain);
  return record->methods_scope_chain;
}

void Vm::run_instance_init(const ScriptClass* record, const Value& receiver, std::span<const Value> args) {
  const auto iinit = static_cast<int>(abc.instances[static_cast<std::size_t>(record->class_index)].iinit);
  interpret_method(iinit, const_cast<ScriptClass*>(record), class_scope_chain(record), receiver, args);
}

// A script base runs the base's instance initialiser; otherwise the native base's construct hook
// runs if it has one. A null owner does nothing.
void Vm::construct_super(const ScriptClass* owner, const Value& receiver, std::span<const Value> args) {
  if (!owner) return;
  if (owner->base) {
    run_instance_init(owner->base, receiver, args);
    return;
  }
  const NativeClass* native = owner->native_base ? owner->native_base : &object_native_class;
  if (native->construct_hook) native->construct_hook(*this, receiver, args);
}

// For a script class, makes the object (plain Object when the native base is Object, else through
// the base's factory), attaches the record, fills slot defaults and runs the instance initialiser;
// the native construct hook is not called here but from construct_super. A native class is made by
// its factory and then its construct hook.
Ref<Object> Vm::instantiate(const ClassObject& class_object, std::span<const Value> args) {
  if (ScriptClass* record = class_object.record) {
    const AbcInstanceInfo& instance = abc.instances[static_cast<std::size_t>(record->class_index)];
    if (instance.flags & kInstanceInterface) raise<ErrorKind::CannotInstantiateInterface>(record->name);
    const NativeClass* native = record->native_base ? record->native_base : &object_native_class;
    Ref<Object> object;
    if (native == &object_native_class) {
      object = make_ref<Object>();
    } else if (!native->factory) {
      raise<ErrorKind::ExtendsUninstantiable>(record->name, qualified_name(*native));
    } else {
      object = native->factory(*this);
    }
    // A factory that returns null yields null without slots or initialiser.
    if (!object) return object;
    object->script_class = record;
    init_slots(*object, record->instance_slots);
    run_instance_init(record, make_object_value(object), args);
    return object;
  }
  const NativeClass* native = class_object.descriptor;
  if (!native) raise<ErrorKind::CannotBeInstantiated>(class_object.to_string());
  // A Vector is an array flagged as a vector with the element default of its specialised class;
  // the first argument, converted by to_uint32, is the length, so new Vector.<int>(3) gets length
  // 3.
  if (native == &vector_native_class) {
    auto vector = make_array({});
    vector->is_vector = true;
    vector->element_default = class_object.element_default;
    if (!args.empty()) vector->set_length(to_uint32(args[0]));
    return vector;
  }
  if (!native->factory) raise<ErrorKind::CannotBeInstantiated>(qualified_name(*native));
  Ref<Object> object = native->factory(*this);
  if (object && native->construct_hook) native->construct_hook(*this, make_object_value(object), args);
  return object;
}

// Only class values can be constructed; a function value raises NotAConstructor.
Value Vm::construct(const Value& callee, std::span<const Value> args) {
  if (const auto* class_object = callee.object_as<ClassObject>()) {
    return make_object_value(instantiate(*class_object, args));
  }
  raise<ErrorKind::NotAConstructor>(to_string(callee));
}

// Specialises the unspecialised Vector class with exactly one type argument and caches the result
// by element name, so Vector.<int> named twice gives the same class value. A type argument that is
// not a class (such as null) names the element "*".
Value Vm::apply_type(const Value& base, std::span<const Value> params) {
  const auto* base_class = base.object_as<ClassObject>();
  if (!base_class || base_class->record || base_class->descriptor != &vector_native_class ||
      params.size() != 1) {
    raise<ErrorKind::ApplyTypeOnNonVector>();
  }
  std::string element = "*";
  if (const auto* type = params[0].object_as<ClassObject>()) {
    if (type->record) {
      element = type->record->name;
    } else if (type->descriptor) {
      element = qualified_name(*type->descriptor);
    }
  }
  auto it = vector_classes.find(std::string_view(element));
  if (it == vector_classes.end()) {
    auto specialised = make_ref<ClassObject>();
    specialised->descriptor = &vector_native_class;
    // Number elements start at 0, not NaN as Number slots do; any non-primitive element type
    // starts at null.
    if (element == "int" || element == "uint" || element == "Number") {
      specialised->element_default = Value::number(0);
    } else if (element == "Boolean") {
      specialised->element_default = Value::boolean(false);
    } else {
      specialised->element_default = Value::null();
    }
    specialised->ready = true;
    it = vector_classes.emplace(std::move(element), std::move(specialised)).first;
  }
  return make_object_value(it->second);
}

}  // namespace as3
