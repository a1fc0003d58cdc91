// Loads fuzzed bytecode into the virtual machine: a file that parses (and so validates) builds a
// machine, every trait of every script is resolved at global scope (running the initialisers, which
// create classes), and every class that comes back is constructed and its members read through
// the class model. Every failure must be an exception; nothing may crash or touch memory outside
// its storage.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz/vm_fuzz.h"
#include "script/class_object.h"

namespace {

using vm_fuzz::guarded;

constexpr std::size_t kMaxTraits = 64;
constexpr std::size_t kMaxMembers = 32;

// Reads and tests each member of the trait list on the object, and calls its methods.
void touch_members(as3::Vm& vm, const as3::Value& object, const std::vector<as3::AbcTrait>& traits) {
  std::size_t count = 0;
  for (const as3::AbcTrait& trait : traits) {
    if (++count > kMaxMembers) break;
    const as3::AbcMultiname& mn = vm.abc.multinames[trait.name];
    guarded([&] {
      vm.has_property(object, mn, as3::Value(), true);
      as3::Value value = vm.get_property(object, mn, as3::Value());
      if (trait.kind == as3::kTraitMethod) vm.call_property(object, mn, as3::Value(), {}, false);
      vm.set_property(object, mn, as3::Value(), value);
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::unique_ptr<as3::Vm> vm = vm_fuzz::load(data, size);
  if (!vm) return 0;
  vm->verbose = true;

  std::size_t count = 0;
  for (std::size_t s = 0; s < vm->abc.scripts.size(); ++s) {
    for (const as3::AbcTrait& trait : vm->abc.scripts[s].traits) {
      if (++count > kMaxTraits) return 0;
      const as3::AbcMultiname& mn = vm->abc.multinames[trait.name];
      as3::Value definition;
      guarded([&] {
        vm->has_global(mn);
        definition = vm->lookup_global(mn, false);
      });
      const auto* class_object = definition.object_as<as3::ClassObject>();
      if (!class_object || !class_object->record) continue;
      const as3::ScriptClass* record = class_object->record;
      const auto index = static_cast<std::size_t>(record->class_index);
      touch_members(*vm, definition, vm->abc.classes[index].traits);
      as3::Value instance;
      guarded([&] { instance = vm->construct(definition, {}); });
      if (instance.is_object()) touch_members(*vm, instance, vm->abc.instances[index].traits);
    }
  }
  return 0;
}
