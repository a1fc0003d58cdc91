// Trait tables and slot lists of script classes and activations.
#include <algorithm>

#include "script/vm.h"

namespace as3 {

namespace {

// A name with no namespace counts as namespace 0.
uint32_t first_namespace(const AbcMultiname& mn) {
  return mn.namespaces.empty() ? 0u : mn.namespaces.front();
}

bool contains(std::span<const uint32_t> set, uint32_t id) {
  for (uint32_t x : set) {
    if (x == id) return true;
  }
  return false;
}

}  // namespace

// Entries are searched newest first, so an override or interface alias added later wins; with no
// namespaces given, the newest entry for the name is returned whatever its namespace.
const TraitEntry* find_trait(const TraitTable& table, uint32_t name_id,
                             std::span<const uint32_t> namespaces) {
  auto it = table.find(name_id);
  if (it == table.end() || it->second.empty()) return nullptr;
  const std::vector<TraitEntry>& entries = it->second;
  if (namespaces.empty()) return &entries.back();
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    if (contains(namespaces, e->namespace_id)) return &*e;
  }
  return nullptr;
}

const TraitEntry* Vm::find_trait_named(const TraitTable& table, std::string_view name,
                                       std::span<const uint32_t> namespaces) const {
  uint32_t id = name_id(name);
  // A name never interned cannot be in any table.
  if (id == kNoNameId) return nullptr;
  return as3::find_trait(table, id, namespaces);
}

// Merges traits into a table keyed by name and first namespace: an existing entry for the same
// pair is reused, so a redeclared method replaces the inherited one in place, and a getter and
// setter of one name end up in one Accessor entry. Every slot, const, class or function trait
// appends a new slot even when its entry already existed, and the entry then points at the new
// one.
void Vm::add_traits(TraitTable& table, const std::vector<AbcTrait>& traits, ScriptClass* declaring,
                    std::vector<SlotInfo>& slots, std::vector<int>* slot_ids) {
  for (const AbcTrait& trait : traits) {
    const AbcMultiname& mn = abc.multinames[trait.name];
    uint32_t ns = first_namespace(mn);
    std::vector<TraitEntry>& entries = table[mn.name_id];
    TraitEntry* entry = nullptr;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
      if (e->namespace_id == ns) {
        entry = &*e;
        break;
      }
    }
    if (!entry) {
      entries.push_back(TraitEntry{});
      entry = &entries.back();
      entry->namespace_id = ns;
    }
    switch (trait.kind) {
      case kTraitMethod:
        entry->kind = TraitEntry::Method;
        entry->method_index = static_cast<int>(trait.index);
        entry->method_class = declaring;
        break;
      case kTraitGetter:
        entry->kind = TraitEntry::Accessor;
        entry->getter_index = static_cast<int>(trait.index);
        entry->getter_class = declaring;
        break;
      case kTraitSetter:
        entry->kind = TraitEntry::Accessor;
        entry->setter_index = static_cast<int>(trait.index);
        entry->setter_class = declaring;
        break;
      default: {  // slot, const, class, function
        // Class and function traits get no declared type and no default constant.
        bool has_type = trait.kind == kTraitSlot || trait.kind == kTraitConst;
        entry->kind = TraitEntry::Slot;
        entry->slot_type = has_type ? static_cast<int>(trait.type_name) : 0;
        entry->slot_index = static_cast<int>(slots.size());
        slots.push_back(SlotInfo{entry->slot_type, has_type ? trait.vkind : uint8_t{0},
                                 has_type ? static_cast<int>(trait.vindex) : 0});
        // Only activations pass slot_ids; id 0 means no id. Missing ids fill with -1: slot_id 3
        // into an empty list gives size 4, with -1 at 0 to 2 and the slot index at 3.
        if (slot_ids && trait.slot_id != 0) {
          // Slot ids are bounded by the reader's validation (kAbcMaxSize).
          if (trait.slot_id >= slot_ids->size()) slot_ids->resize(std::size_t{trait.slot_id} + 1, -1);
          (*slot_ids)[trait.slot_id] = entry->slot_index;
        }
        break;
      }
    }
  }
}

// For each trait an interface declares, copies the class's public entry of that name under the
// interface's namespace, replacing any entry already there, so a lookup qualified by the interface
// finds the public implementation. Names with no public implementation are skipped, and the
// interface's own interfaces are handled recursively.
void Vm::add_interface_traits(TraitTable& table, const std::vector<uint32_t>& interfaces) {
  if (interfaces.empty() || abc.instances.empty()) return;
  for (uint32_t iface : interfaces) {
    int found = abc.interface_instance(iface);
    if (found < 0) continue;
    const AbcInstanceInfo& info = abc.instances[static_cast<std::size_t>(found)];
    for (const AbcTrait& trait : info.traits) {
      const AbcMultiname& mn = abc.multinames[trait.name];
      if (mn.namespaces.empty()) continue;
      auto it = table.find(mn.name_id);
      if (it == table.end()) continue;
      std::vector<TraitEntry>& entries = it->second;
      const TraitEntry* pub = nullptr;
      for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->namespace_id == public_namespace) {
          pub = &*e;
          break;
        }
      }
      if (!pub) continue;
      TraitEntry alias = *pub;
      alias.namespace_id = mn.namespaces.front();
      auto same = std::find_if(entries.begin(), entries.end(),
                               [&](const TraitEntry& e) { return e.namespace_id == alias.namespace_id; });
      if (same != entries.end()) {
        *same = alias;
      } else {
        entries.push_back(alias);
      }
    }
    // Validation guarantees interface lists never lead back to an interface on the path.
    add_interface_traits(table, info.interfaces);
  }
}

// Resizes the object's slots to the list and gives each slot the default for its declared type and
// constant.
void Vm::init_slots(Object& object, const std::vector<SlotInfo>& slots) {
  object.slots.resize(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const SlotInfo& slot = slots[i];
    object.slots[i] = slot_default_value(slot.type, AbcConstant{slot.constant_kind, slot.constant_index});
  }
}

}  // namespace as3
