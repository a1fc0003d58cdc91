// Fuzz target: AbcFile::parse (with its validation) on arbitrary bytes. A record that parses is
// then walked the way the class model and the interpreter walk it, and every promise of the
// validation is checked again; a broken promise traps.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "script/abc_file.h"

namespace {

// Traps instead of throwing, so a broken promise shows up as a crash that the fuzzer reports and
// cannot be mistaken for an expected parse error.
void require(bool ok) {
  if (!ok) __builtin_trap();
}

// Checks each trait's indices against the tables they point into: slot and const traits their type
// name and value, class traits the class list, and every other kind the method list.
void walk_traits(const as3::AbcFile& abc, const std::vector<as3::AbcTrait>& traits) {
  for (const as3::AbcTrait& t : traits) {
    require(t.name < abc.multinames.size());
    require(t.slot_id <= as3::kAbcMaxSize);
    switch (t.kind) {
      case as3::kTraitSlot:
      case as3::kTraitConst:
        require(t.type_name < abc.multinames.size());
        // A vindex of 0 is not checked; otherwise the pool it indexes is picked by vkind.
        if (t.vindex != 0 && t.vkind == as3::kConstUtf8) require(t.vindex < abc.strings.size());
        if (t.vindex != 0 && t.vkind == as3::kConstDouble) require(t.vindex < abc.doubles.size());
        break;
      case as3::kTraitClass:
        require(t.index < abc.classes.size());
        break;
      default:
        require(t.index < abc.methods.size());
        break;
    }
  }
}

void walk(const as3::AbcFile& abc) {
  for (size_t i = 0; i < abc.multinames.size(); ++i) {
    require(abc.multinames[i].name_id < abc.name_count);
    (void)abc.multiname_qualified_name(static_cast<uint32_t>(i));
  }
  for (const as3::AbcMethodInfo& m : abc.methods) {
    require(m.param_types.size() == m.param_count && m.param_count <= as3::kAbcMaxSize);
    require(m.options.size() <= m.param_count);
    require(m.return_type < abc.multinames.size());
    // A negative body index means the method has no body.
    if (m.body >= 0) require(static_cast<size_t>(m.body) < abc.bodies.size());
  }
  // Instances and classes run in parallel, so entry i of each describes the same class.
  require(abc.instances.size() == abc.classes.size());
  for (size_t i = 0; i < abc.instances.size(); ++i) {
    const as3::AbcInstanceInfo& inst = abc.instances[i];
    require(inst.name < abc.multinames.size() && inst.super_name < abc.multinames.size());
    require(inst.iinit < abc.methods.size() && abc.classes[i].cinit < abc.methods.size());
    for (uint32_t iface : inst.interfaces) {
      int target = abc.interface_instance(iface);
      require(target < static_cast<int>(abc.instances.size()));
    }
    walk_traits(abc, inst.traits);
    walk_traits(abc, abc.classes[i].traits);
  }
  for (const as3::AbcScriptInfo& s : abc.scripts) {
    require(s.init < abc.methods.size());
    walk_traits(abc, s.traits);
  }
  const uint8_t* begin = abc.bytes.data();
  const uint8_t* end = begin + abc.bytes.size();
  unsigned sum = 0;
  for (const as3::AbcMethodBody& b : abc.bodies) {
    require(b.max_stack <= as3::kAbcMaxSize && b.local_count <= as3::kAbcMaxSize);
    require(b.max_scope_depth <= as3::kAbcMaxSize);
    // Code points into abc.bytes; summing every code byte lets the sanitizer catch any read past
    // that buffer.
    require(b.code_length == 0 || (b.code >= begin && b.code + b.code_length <= end));
    for (uint32_t k = 0; k < b.code_length; ++k)
      sum += b.code[k];
    walk_traits(abc, b.traits);
  }
  (void)sum;
  // Validation runs again on the parsed record, and any exception escaping here ends the run as a
  // finding.
  abc.validate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  as3::AbcFile abc;
  try {
    as3::AbcFile::parse(abc, std::move(bytes));
  } catch (const std::exception&) {
    // A parse that fails must leave the record empty, with no bytes and no methods kept.
    require(abc.bytes.empty() && abc.methods.empty());
    return 0;
  }
  walk(abc);
  return 0;
}
