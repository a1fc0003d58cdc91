// The parsed ABC bytecode file ("Main.abc"): constant pools, multinames, methods, classes, scripts
// and method bodies, as the class model and the interpreter use them.
//
// The record owns the file's bytes and method bodies point into them: move an AbcFile, never copy
// it. AbcFile::parse reads the file in one pass and then validates every index the record stores,
// so code walking a parsed record may index its pools without further checks:
//   - every multiname, method, class, namespace and constant index stored anywhere is inside its
//     pool (constant indexes against the pool their kind names);
//   - param_count, option counts, slot ids and the sizes of method bodies are at most 65535;
//   - exception ranges lie inside their body's code;
//   - interface lists (resolved with interface_instance) never lead back to an interface already
//     on the path.
// Namespace ids are interned integers: namespaces that name lookup treats as the same share an id.
// Multiname name texts are interned too (name_id), so member tables can be keyed by integers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace as3 {

// Namespace kinds (the kind byte of a namespace pool entry).
inline constexpr uint8_t kNsPrivate = 0x05;
inline constexpr uint8_t kNsNamespace = 0x08;
inline constexpr uint8_t kNsPackage = 0x16;
inline constexpr uint8_t kNsPackageInternal = 0x17;
inline constexpr uint8_t kNsProtected = 0x18;
inline constexpr uint8_t kNsExplicit = 0x19;
inline constexpr uint8_t kNsStaticProtected = 0x1A;

// Multiname kinds (the kind byte of a multiname pool entry); the A forms are attribute names.
inline constexpr uint8_t kMnQName = 0x07;
inline constexpr uint8_t kMnQNameA = 0x0D;
inline constexpr uint8_t kMnRTQName = 0x0F;
inline constexpr uint8_t kMnRTQNameA = 0x10;
inline constexpr uint8_t kMnRTQNameL = 0x11;
inline constexpr uint8_t kMnRTQNameLA = 0x12;
inline constexpr uint8_t kMnMultiname = 0x09;
inline constexpr uint8_t kMnMultinameA = 0x0E;
inline constexpr uint8_t kMnMultinameL = 0x1B;
inline constexpr uint8_t kMnMultinameLA = 0x1C;
inline constexpr uint8_t kMnTypeName = 0x1D;

// Constant kinds (optional parameter defaults and slot values).
inline constexpr uint8_t kConstUndefined = 0x00;
inline constexpr uint8_t kConstUtf8 = 0x01;
inline constexpr uint8_t kConstInt = 0x03;
inline constexpr uint8_t kConstUInt = 0x04;
inline constexpr uint8_t kConstDouble = 0x06;
inline constexpr uint8_t kConstFalse = 0x0A;
inline constexpr uint8_t kConstTrue = 0x0B;
inline constexpr uint8_t kConstNull = 0x0C;

// Method flags.
inline constexpr uint8_t kMethodNeedArguments = 0x01;
inline constexpr uint8_t kMethodNeedActivation = 0x02;
inline constexpr uint8_t kMethodNeedRest = 0x04;
inline constexpr uint8_t kMethodHasOptional = 0x08;
inline constexpr uint8_t kMethodSetDxns = 0x40;
inline constexpr uint8_t kMethodHasParamNames = 0x80;

// Instance flags.
inline constexpr uint8_t kInstanceSealed = 0x01;
inline constexpr uint8_t kInstanceFinal = 0x02;
inline constexpr uint8_t kInstanceInterface = 0x04;
inline constexpr uint8_t kInstanceProtectedNs = 0x08;

// Trait kinds (low 4 bits of the kind byte) and attributes (high 4 bits).
inline constexpr uint8_t kTraitSlot = 0;
inline constexpr uint8_t kTraitMethod = 1;
inline constexpr uint8_t kTraitGetter = 2;
inline constexpr uint8_t kTraitSetter = 3;
inline constexpr uint8_t kTraitClass = 4;
inline constexpr uint8_t kTraitFunction = 5;
inline constexpr uint8_t kTraitConst = 6;
inline constexpr uint8_t kTraitAttrFinal = 0x1;
inline constexpr uint8_t kTraitAttrOverride = 0x2;
inline constexpr uint8_t kTraitAttrMetadata = 0x4;

// Largest size, count or slot id the validation accepts.
inline constexpr uint32_t kAbcMaxSize = 65535;

struct AbcNamespace {
  uint8_t kind = 0;
  std::string name;
  int id = 0;  // interned id; see AbcFile::intern_namespace
};

struct AbcMultiname {
  uint8_t kind = 0;
  std::string name;                  // empty when the kind has no name
  std::vector<uint32_t> namespaces;  // interned namespace ids, not pool indexes
  bool runtime_name = false;
  bool runtime_namespace = false;
  uint32_t type_base = 0;             // TypeName: multiname index of the generic type
  std::vector<uint32_t> type_params;  // TypeName: multiname indexes of the parameters
  // Equal name texts have equal ids within one file; ids run from 0 (the empty name) to
  // AbcFile::name_count - 1. A key for member tables that avoids hashing texts.
  uint32_t name_id = 0;
};

struct AbcOption {
  uint8_t kind = 0;
  uint32_t index = 0;
};

struct AbcMethodInfo {
  uint32_t param_count = 0;
  uint32_t return_type = 0;
  std::vector<uint32_t> param_types;
  std::string name;
  uint8_t flags = 0;
  std::vector<AbcOption> options;
  int body = -1;
};

struct AbcTrait {
  uint32_t name = 0;
  uint8_t kind = 0;
  uint8_t attributes = 0;
  uint32_t slot_id = 0;
  uint32_t type_name = 0;
  uint8_t vkind = 0;
  uint32_t vindex = 0;
  uint32_t index = 0;
};

struct AbcInstanceInfo {
  uint32_t name = 0;
  uint32_t super_name = 0;
  uint8_t flags = 0;
  uint32_t protected_ns = 0;
  std::vector<uint32_t> interfaces;
  uint32_t iinit = 0;
  std::vector<AbcTrait> traits;
};

struct AbcClassInfo {
  uint32_t cinit = 0;
  std::vector<AbcTrait> traits;
};

struct AbcScriptInfo {
  uint32_t init = 0;
  std::vector<AbcTrait> traits;
};

struct AbcException {
  uint32_t from = 0;
  uint32_t to = 0;
  uint32_t target = 0;
  uint32_t exc_type = 0;
  uint32_t var_name = 0;
};

struct AbcMethodBody {
  uint32_t method = 0;
  uint32_t max_stack = 0;
  uint32_t local_count = 0;
  uint32_t init_scope_depth = 0;
  uint32_t max_scope_depth = 0;
  const uint8_t* code = nullptr;  // points into AbcFile::bytes
  uint32_t code_length = 0;
  std::vector<AbcException> exceptions;
  std::vector<AbcTrait> traits;
};

class AbcFile {
 public:
  std::vector<uint8_t> bytes;
  std::vector<int32_t> ints;
  std::vector<uint32_t> uints;
  std::vector<double> doubles;
  std::vector<std::string> strings;
  std::vector<AbcNamespace> namespaces;
  std::vector<AbcMultiname> multinames;
  std::vector<AbcMethodInfo> methods;
  std::vector<AbcInstanceInfo> instances;
  std::vector<AbcClassInfo> classes;
  std::vector<AbcScriptInfo> scripts;
  std::vector<AbcMethodBody> bodies;
  // Number of distinct multiname name ids (see AbcMultiname::name_id).
  uint32_t name_count = 0;

  AbcFile() = default;
  AbcFile(AbcFile&&) noexcept = default;
  AbcFile& operator=(AbcFile&&) noexcept = default;
  AbcFile(const AbcFile&) = delete;
  AbcFile& operator=(const AbcFile&) = delete;

  // Reads a whole ABC block into `abc`, then validates it. Errors are std::runtime_error
  // "ABC: truncated", "ABC: bad multiname kind", "ABC: bad trait kind", or a std::out_of_range /
  // std::runtime_error beginning "ABC: " for an index, size or interface list that fails validation.
  // On error `abc` is left empty.
  static void parse(AbcFile& abc, std::vector<uint8_t>&& bytes);

  // Checks every stored index, size and interface list (see the top of this file). parse runs it;
  // exposed for records built or changed in code.
  void validate() const;

  // "package.name" for a multiname with exactly one namespace that is a named package
  // namespace, otherwise the bare name. Throws std::out_of_range for a bad index.
  std::string multiname_qualified_name(uint32_t multiname) const;

  // The index of the instance that an interface multiname names, -1 when none: the first
  // instance whose name has the same text and whose name's first namespace id is in the
  // interface multiname's namespace set (any instance of that name when the set is empty).
  int interface_instance(uint32_t multiname) const;
};

}  // namespace as3
