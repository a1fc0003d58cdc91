// Caches of name lookups kept by the virtual machine. Every entry is keyed by all that its answer
// depends on and checked against that key on each use, so a colliding or outdated entry is never
// used: a miss costs only the full lookup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "script/abc_file.h"
#include "script/ref.h"
#include "script/script_class.h"
#include "script/value.h"

namespace as3 {

class NativeClass;
struct NativeMember;

// A scope chain known by identity without keeping it alive (a closure dropped by the script is
// freed as if the cache had never seen its chain). The weak hold keeps the chain's control block,
// so no chain made later shares it: a chain that is the marked one has the same storage and the
// same control block, and a chain whose storage came back after the marked one was freed has
// another control block.
class ChainMark {
 public:
  [[gnu::always_inline]] bool is(const Ref<const std::vector<Value>>& chain) const {
    return chain.get() == chain_ && !owner_.owner_before(chain) && !chain.owner_before(owner_);
  }
  void mark(const Ref<const std::vector<Value>>& chain) {
    chain_ = chain.get();
    owner_ = chain;
  }

 private:
  const std::vector<Value>* chain_ = nullptr;
  WeakRef<const std::vector<Value>> owner_;
};

class LookupCache {
 public:
  // find_trait through the cache. A record's trait tables are complete before any script can reach
  // the record and never change afterwards, so an answer, found or not, holds for the table's life
  // (the machine's). The namespace set is keyed by its storage and length: the sets of the file's
  // multinames never move.
  const TraitEntry* find_trait(const TraitTable& table, uint32_t name_id,
                               std::span<const uint32_t> namespaces) {
    const std::size_t h = (reinterpret_cast<std::uintptr_t>(&table) >> 4) * 31 + name_id * 17 +
                          (reinterpret_cast<std::uintptr_t>(namespaces.data()) >> 2);
    TraitSlot& slot = traits_[h % traits_.size()];
    if (slot.table != &table || slot.name_id != name_id || slot.namespaces != namespaces.data() ||
        slot.namespace_count != namespaces.size()) {
      slot = {&table, namespaces.data(), namespaces.size(), name_id,
              as3::find_trait(table, name_id, namespaces)};
    }
    return slot.entry;
  }
  // find_trait for the file's multiname with that index (mn, one of the file's multinames),
  // answered first from the entry kept for that index: a multiname's name and namespace set never
  // change, so the entry holds while its table is the one asked about. Another table replaces it.
  [[gnu::always_inline]] const TraitEntry* find_trait(const TraitTable& table, uint32_t multiname_index,
                                                      const AbcMultiname& mn,
                                                      const std::vector<AbcMultiname>& multinames) {
    if (multiname_index < by_multiname_.size()) {
      const MultinameSlot& slot = by_multiname_[multiname_index];
      if (slot.table == &table) return slot.entry;
    }
    return find_and_keep_trait(table, multiname_index, mn, multinames);
  }

  // The native member lookup `find` (a NativeClass::find_member or find_static_member) of a name id
  // through the cache. Native members are registered with their classes, but the key also holds the
  // registration generation and the member count along the base chain, so members added later are
  // found too.
  template <class Find>
  const NativeMember* find_member(const NativeClass* native, bool statics, uint32_t name_id,
                                  std::size_t member_count, Find&& find) {
    const std::size_t h =
        (reinterpret_cast<std::uintptr_t>(native) >> 4) * 13 + name_id * 7 + (statics ? 5 : 0);
    MemberSlot& slot = members_[h % members_.size()];
    if (slot.native != native || slot.name_id != name_id || slot.statics != statics ||
        slot.member_count != member_count || slot.generation != generation_) {
      slot = {native, name_id, statics, member_count, generation_, find()};
    }
    return slot.member;
  }

  // What a multiname of the file resolves to at global scope: whether Vm::has_global finds it and,
  // once read, the value Vm::lookup_global gives. Registration and every write of a global
  // definition make all of them outdated (forget_globals).
  struct GlobalAnswer {
    uint32_t generation = 0;
    bool found = false;
    bool has_value = false;
    Value value;
    // A captured scope chain whose scopes were all searched and none declares the name: a lookup
    // from a frame with an empty scope stack and this chain ends at global scope.
    ChainMark passed_chain;
  };
  // The cached answer for the multiname with that index, or null.
  GlobalAnswer* global_answer(uint32_t multiname_index) {
    if (multiname_index >= globals_.size() || globals_[multiname_index].generation != generation_)
      return nullptr;
    return &globals_[multiname_index];
  }
  // A fresh answer for the multiname (found, no value yet), sized to the file's multinames.
  GlobalAnswer& new_global_answer(uint32_t multiname_index, std::size_t multiname_count, bool found) {
    if (globals_.size() < multiname_count) globals_.resize(multiname_count);
    GlobalAnswer& answer = globals_[multiname_index];
    answer = {generation_, found, false, Value(), {}};
    return answer;
  }
  // Keeps the value that Vm::lookup_global gave for the answer.
  void keep_value(GlobalAnswer& answer, const Value& value) {
    answer.value = value;
    answer.has_value = true;
    valued_.push_back(static_cast<uint32_t>(&answer - globals_.data()));
  }
  // Outdates every answer and lets go of the values kept since the last time, so that a value that
  // a global no longer holds is not kept alive by the cache.
  void forget_globals() {
    ++generation_;
    for (uint32_t index : valued_)
      globals_[index].value = Value();
    valued_.clear();
  }
  // Drops every cached value (the machine's teardown, before it breaks its reference cycles).
  void clear() {
    globals_.clear();
    valued_.clear();
    ++generation_;
  }

  // A multiname naming any public property by a name taken from the stack (the in instruction).
  const AbcMultiname& any_public_name(uint32_t public_namespace) {
    if (any_public_.namespaces.size() != 1 || any_public_.namespaces[0] != public_namespace) {
      any_public_.namespaces.assign(1, public_namespace);
      any_public_.runtime_name = true;
    }
    return any_public_;
  }

 private:
  struct TraitSlot {
    const TraitTable* table = nullptr;
    const uint32_t* namespaces = nullptr;
    std::size_t namespace_count = 0;
    uint32_t name_id = 0;
    const TraitEntry* entry = nullptr;
  };
  [[gnu::noinline]] const TraitEntry* find_and_keep_trait(const TraitTable& table, uint32_t multiname_index,
                                                          const AbcMultiname& mn,
                                                          const std::vector<AbcMultiname>& multinames) {
    const TraitEntry* entry = find_trait(table, mn.name_id, mn.namespaces);
    if (multiname_index < multinames.size()) {
      if (by_multiname_.size() < multinames.size()) by_multiname_.resize(multinames.size());
      by_multiname_[multiname_index] = {&table, entry};
    }
    return entry;
  }

  struct MultinameSlot {
    const TraitTable* table = nullptr;
    const TraitEntry* entry = nullptr;
  };
  struct MemberSlot {
    const NativeClass* native = nullptr;
    uint32_t name_id = 0;
    bool statics = false;
    std::size_t member_count = 0;
    uint32_t generation = 0;
    const NativeMember* member = nullptr;
  };

  std::array<TraitSlot, 1024> traits_{};
  std::array<MemberSlot, 256> members_{};
  std::vector<MultinameSlot> by_multiname_;  // by multiname index
  std::vector<GlobalAnswer> globals_;        // by multiname index
  std::vector<uint32_t> valued_;             // indices of the answers given a value since forget_globals
  uint32_t generation_ = 1;
  AbcMultiname any_public_;
};

}  // namespace as3
