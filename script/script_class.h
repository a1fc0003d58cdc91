// The record of a class defined in the bytecode (or of a method activation): its trait tables and
// slot lists. Records are made and owned by the virtual machine (see vm.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/value.h"

namespace as3 {

class ClassObject;
class NativeClass;
struct ScriptClass;

// One declaration of a member name in one namespace.
struct TraitEntry {
  enum Kind : uint8_t { Slot = 0, Method = 1, Accessor = 2 };
  uint8_t kind = Slot;
  uint32_t namespace_id = 0;
  int slot_index = -1;
  int method_index = -1;
  int getter_index = -1;
  int setter_index = -1;
  ScriptClass* method_class = nullptr;
  ScriptClass* getter_class = nullptr;
  ScriptClass* setter_class = nullptr;
  int slot_type = 0;  // multiname index of the declared type; 0 untyped
};

// Member name to its entries, in the order they were added. Names are keyed by their interned
// name id (AbcMultiname::name_id): every trait name comes from the one bytecode file, and the
// virtual machine maps texts to ids for lookups by text (Vm::name_id).
using TraitTable = std::unordered_map<uint32_t, std::vector<TraitEntry>>;

// How one slot starts: its declared type and declared constant (kind 0: none).
struct SlotInfo {
  int type = 0;
  uint8_t constant_kind = 0;
  int constant_index = 0;
};

struct ScriptClass {
  int class_index = 0;
  std::string name;  // qualified ("pkg.Name"); "activation" for an activation record
  ScriptClass* base = nullptr;
  const NativeClass* native_base = nullptr;
  Ref<ClassObject> class_object;
  Ref<const std::vector<Value>> scope;
  // The chain the class's methods run with, made on first use (Vm::class_scope_chain) and dropped
  // by the machine's destructor before the records go.
  mutable Ref<const std::vector<Value>> methods_scope_chain;
  TraitTable instance_traits;
  std::vector<SlotInfo> instance_slots;
  std::vector<int> slot_ids;
  TraitTable static_traits;
  std::vector<SlotInfo> static_slots;
};

// The entry a lookup of the name in the namespace set finds: the most recently added entry of the
// name whose namespace is in the set (the last entry when the set is empty); null when none.
const TraitEntry* find_trait(const TraitTable& table, uint32_t name_id, std::span<const uint32_t> namespaces);

}  // namespace as3
