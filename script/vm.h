// The virtual machine: the parsed bytecode, the global object, the registries through which names
// resolve at global scope, the script class records, and the class-model operations on top of them
// (global resolution, traits and slots, coercion and type tests, class creation and construction,
// property access by multiname, calls and super access).
//
// Script errors are as3::Error exceptions; nothing here catches them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/abc_file.h"
#include "script/class_object.h"
#include "script/function.h"
#include "script/lookup_cache.h"
#include "script/native_class.h"
#include "script/object.h"
#include "script/script_class.h"
#include "script/string_map.h"
#include "script/value.h"

namespace as3 {

class ClassObject;
class Function;

// A scope chain: outermost scope first; shared and never changed once made.
using ScopeChain = Ref<const std::vector<Value>>;

// One definition of a script of the file, at global scope.
struct ScriptGlobal {
  uint32_t namespace_id = 0;  // first namespace id of the trait's name; 0 for an empty set
  uint32_t script_index = 0;
  Value value;  // what was stored under the name through the global object
};

// A constant of the file's pools: {kind, index in the pool the kind selects}; kind 0 = none.
struct AbcConstant {
  uint8_t kind = 0;
  int index = 0;
};

// A name id that no name of the file has.
inline constexpr uint32_t kNoNameId = UINT32_MAX;

class Vm {
 public:
  explicit Vm(AbcFile&& abc);
  ~Vm();
  Vm(const Vm&) = delete;
  Vm& operator=(const Vm&) = delete;

  // ---- Registration (before the first script runs) ----
  NativeClass& add_class(NativeClass& descriptor, std::string package, std::string name,
                         const NativeClass* base, NativeFactory factory);
  void add_function(std::string package, std::string name, int arity, NativeFunction body);

  // ---- Global resolution and script initialisation ----
  // The first native class of the name whose package one of the ids names (the first of the name
  // for an empty set); null when none.
  const NativeClass* find_native_class(std::string_view name, std::span<const uint32_t> namespaces) const;
  // Native class, then native global, then script definition (running its script's initialiser
  // first). A miss: "ReferenceError: <name> is not defined" when strict, else undefined.
  Value lookup_global(const AbcMultiname& multiname, bool strict);
  Value lookup_global(std::string_view name, std::span<const uint32_t> namespaces, bool strict);
  // Whether lookup_global would find something; runs no script code.
  bool has_global(const AbcMultiname& multiname) const;
  bool has_global(std::string_view name, std::span<const uint32_t> namespaces) const;
  // "pkg.Name" (or "Name" in the empty package): the native class of that package, else the
  // script definition; "ReferenceError: <qualified> is not defined" otherwise.
  Value get_definition(std::string_view qualified_name);
  // Runs the script's initialiser unless it was started before (the flag is set first).
  void ensure_script_initialized(uint32_t script_index);

  // ---- Script classes and traits ----
  // Enters the traits into the table, appending their slots; with a slot-id map, records each
  // non-zero slot id there.
  void add_traits(TraitTable& table, const std::vector<AbcTrait>& traits, ScriptClass* declaring,
                  std::vector<SlotInfo>& slots, std::vector<int>* slot_ids);
  // Aliases the table's public members under each interface's namespace, recursively.
  void add_interface_traits(TraitTable& table, const std::vector<uint32_t>& interfaces);
  // Sizes the object's slots to the list and gives each its initial value.
  void init_slots(Object& object, const std::vector<SlotInfo>& slots);
  // find_trait with the name given as text.
  const TraitEntry* find_trait_named(const TraitTable& table, std::string_view name,
                                     std::span<const uint32_t> namespaces) const;
  // The interned id of a name text of the file, kNoNameId when no multiname of the file has it.
  uint32_t name_id(std::string_view name) const;
  // A String Value of the name text (which has that id), made on first use and shared by every
  // access that uses the name as a dynamic key; null for an id beyond the file's names.
  const Value* name_value(uint32_t id, std::string_view text) const;

  // ---- Constants, coercion and type tests ----
  Value constant_value(AbcConstant constant) const;
  Value slot_default_value(int type, AbcConstant constant) const;
  Value coerce(const Value& value, int type) const;
  bool is_type(const Value& value, const Value& type) const;

  // ---- Class creation, closures and construction ----
  // newclass: builds the record and class object and runs the class initialiser at once.
  ScriptClass* new_class(int class_index, const Value& base, ScopeChain captured);
  // The activation record of a method body, made on first use.
  ScriptClass* activation_class(int body_index);
  // The chain every method of the class runs with: the class's captured scope, then its class object.
  // Made once per record and kept in it for the machine's life.
  const ScopeChain& class_scope_chain(const ScriptClass* record) {
    return record->methods_scope_chain ? record->methods_scope_chain : make_class_scope_chain(record);
  }
  // Runs the class's instance initialiser on the receiver.
  void run_instance_init(const ScriptClass* record, const Value& receiver, std::span<const Value> args);
  // constructsuper from a method of `owner`: the base record's initialiser, else the native base's
  // construct hook, else nothing.
  void construct_super(const ScriptClass* owner, const Value& receiver, std::span<const Value> args);
  Ref<Object> instantiate(const ClassObject& class_object, std::span<const Value> args);
  // `new callee(args)`; "TypeError: <callee> is not a constructor" for anything but a class.
  Value construct(const Value& callee, std::span<const Value> args);
  // Vector.<T>: one class object per element type name.
  Value apply_type(const Value& base, std::span<const Value> params);

  // ---- Property access by multiname ----
  // The runtime name is the value popped for a name taken from the stack, otherwise undefined.
  Value get_property(const Value& receiver, const AbcMultiname& multiname, const Value& runtime_name);
  void set_property(const Value& receiver, const AbcMultiname& multiname, const Value& runtime_name,
                    const Value& value);
  bool has_property(const Value& receiver, const AbcMultiname& multiname, const Value& runtime_name,
                    bool declared_only);
  bool delete_property(const Value& receiver, const AbcMultiname& multiname, const Value& runtime_name);
  Value get_primitive_property(const Value& receiver, std::string_view name);

  // ---- Calls ----
  // receiver_undefined: callproplex; a function found through the general path sees undefined.
  Value call_property(const Value& receiver, const AbcMultiname& multiname, const Value& runtime_name,
                      std::span<const Value> args, bool receiver_undefined);
  // Runs the object's script method of that public name; false (nothing run) when the object has
  // no script class or the class no such method.
  bool call_method_by_name(Object& object, std::string_view name, std::span<const Value> args);

  // ---- Running bytecode (defined with the interpreter) ----
  Value interpret(const Function& callee, const Value& receiver, std::span<const Value> args);
  // The same call without a function object: the method, its owning class (for super access) and
  // the captured chain are what a frame uses of its callee.
  Value interpret_method(int method_index, ScriptClass* owner, const ScopeChain& scope_chain,
                         const Value& receiver, std::span<const Value> args);
  // One frame of interpret_method, which also checks for closure cycles after the outermost call.
  Value run_method_frame(int method_index, ScriptClass* owner, const ScopeChain& scope_chain,
                         const Value& receiver, std::span<const Value> args);

  // ---- Fields ----
  // One line per call, without a line end: trace/log output and the "[vm]" notes.
  std::function<void(std::string_view)> trace_sink;
  bool verbose = false;
  AbcFile abc;
  Ref<Object> global_object;
  uint32_t public_namespace = 0;
  NativeClassRegistry native_classes;
  NativeGlobalRegistry native_globals;
  StringMap<std::vector<ScriptGlobal>> script_traits;
  std::vector<uint8_t> script_initialized;
  std::unordered_map<uint32_t, std::string> namespace_names;
  std::vector<std::unique_ptr<ScriptClass>> script_classes;
  std::unordered_map<int, ScriptClass*> classes_by_index;
  std::unordered_map<int, ScriptClass*> activation_classes;
  StringMap<Ref<ClassObject>> vector_classes;
  // The class objects that add_class made for native descriptors. The descriptors are static and
  // outlive the machine; what scripts stored on these objects is released with the machine.
  std::vector<Ref<ClassObject>> native_class_objects;
  int call_depth = 0;
  // Values held by the frames of the running calls (registers, operand and scope stacks), against
  // the budget kMaxFrameValues (interpreter.h).
  std::size_t frame_values = 0;
  // Caches of name lookups (lookup_cache.h).
  LookupCache lookup_cache;
  // Name id -> a String Value of the name text, made on first use (name_value); sized once.
  mutable std::vector<Value> name_values;
  // Name text -> interned name id of the file (see AbcMultiname::name_id).
  StringMap<uint32_t> name_ids;
  // Per multiname index: the built-in type its name text names, as coercion sees it (TypeKind).
  std::vector<uint8_t> type_kinds;

  enum TypeKind : uint8_t {
    kTypeOther = 0,
    kTypeInt,
    kTypeUint,
    kTypeNumber,
    kTypeString,
    kTypeBoolean,
    kTypeAny
  };

 private:
  // The constructor's work: tables from the file, then the built-in classes.
  void init();
  // class_scope_chain's first use for the record: makes the chain and keeps it there.
  const ScopeChain& make_class_scope_chain(const ScriptClass* record);
};

// The machine that natives reach outside any script call; null while none exists.
extern Vm* current_vm;
// *current_vm; "Error: no virtual machine" when none exists.
Vm& running_vm();

// ---- Closures and scope chains ----
// A function bound to the receiver, running the method with that owner and chain.
Value make_method_closure(Vm& vm, int method_index, ScriptClass* owner, ScopeChain chain,
                          const Value& receiver);
// The captured chain (may be null) followed by the scope stack, bottom to top.
ScopeChain capture_scope_chain(const ScopeChain& captured, std::span<const Value> scope_stack);

// ---- Helpers of property access ----
// "void", "null", "Boolean", "Number", "String", "class <name>", or the object's class name.
std::string type_display_name(const Value& value);
// The runtime name as text when the name comes from the stack, else the multiname's name.
std::string multiname_display_name(const AbcMultiname& multiname, const Value& runtime_name);
// The scope-chain search of findpropstrict, findproperty and getlex.
Value find_property(Vm& vm, std::span<const Value> scope_stack, const Function& running,
                    const AbcMultiname& multiname, const Value& runtime_name, bool strict);
// The same search with the running function's captured chain (may be null).
Value find_property(Vm& vm, std::span<const Value> scope_stack, const ScopeChain& captured,
                    const AbcMultiname& multiname, const Value& runtime_name, bool strict);
// getlex: the value of the name (no runtime parts) on the object that find_property finds for it
// in strict mode.
Value get_lexical(Vm& vm, std::span<const Value> scope_stack, const ScopeChain& captured,
                  const AbcMultiname& multiname);

// ---- Calls and super access ----
Value call_function(Vm& vm, const Value& callee, const Value& receiver, std::span<const Value> args);
// `owner` is the class whose method is running (null outside any class).
Value get_super(Vm& vm, const Value& receiver, const ScriptClass* owner, const AbcMultiname& multiname);
void set_super(Vm& vm, const Value& receiver, const ScriptClass* owner, const AbcMultiname& multiname,
               const Value& value);
Value call_super(Vm& vm, const Value& receiver, const ScriptClass* owner, const AbcMultiname& multiname,
                 std::span<const Value> args);

// ---- Plain-name entry points for native code (public namespace) ----
Value get_property_by_name(Vm& vm, const Value& object, std::string_view name);
void set_property_by_name(Vm& vm, const Value& object, std::string_view name, const Value& value);
// Dynamic properties count (hasOwnProperty).
bool has_property_by_name(Vm& vm, const Value& object, std::string_view name);
Value call_property_by_name(Vm& vm, const Value& object, std::string_view name, std::span<const Value> args);

}  // namespace as3
