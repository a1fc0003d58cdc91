/*
 * Parses an ABC byte buffer into an AbcFile in two stages. First, Reader walks the file once,
 * filling the pools, multinames, methods, classes, scripts and bodies. It interns namespaces and
 * name texts as small integer ids. Then validate checks every cross-index and size limit. Reader
 * bounds each count by the bytes left and charges copied names and namespace sets against a budget
 * proportional to the file, so malformed input throws instead of allocating hugely.
 */
#include "script/abc_file.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace as3 {

namespace {

// Structural failures throw runtime_error; bad pool indexes throw out_of_range, naming the pool
// and the index.
[[noreturn]] void fail(const char* message) {
  throw std::runtime_error(message);
}

[[noreturn]] void bad_index(const char* pool, uint64_t index) {
  throw std::out_of_range(std::string("ABC: bad ") + pool + " index " + std::to_string(index));
}

// Valid indexes are 0 to size - 1, so an empty pool rejects every index.
void check_index(uint64_t index, size_t size, const char* pool) {
  if (index >= size) bad_index(pool, index);
}

// Key of the namespace interning table: (class, name). The names are views into the string pool,
// which is complete and never changes while the table lives.
struct NsKey {
  // cls is 0 for kinds matched by name alone, 1 for package-internal, and 2 for named private;
  // protected kinds store their kind here with an empty name.
  uint8_t cls;
  std::string_view name;
  bool operator==(const NsKey&) const = default;
};

struct NsKeyHash {
  size_t operator()(const NsKey& key) const noexcept {
    // The cls value is mixed into the name hash so that equal text in different classes usually
    // lands in different buckets.
    return std::hash<std::string_view>()(key.name) * 31u + key.cls;
  }
};

// One pass over the file, filling the record it was given.
class Reader {
 public:
  // For a 1000-byte file, the budget is 32 * 1000 + 4 MiB = 4,226,304 bytes.
  explicit Reader(AbcFile& abc)
      : abc_(abc),
        data_(abc.bytes.data()),
        size_(abc.bytes.size()),
        copy_budget_(uint64_t{kCopyBytesPerFileByte} * size_ + kCopyBytesExtra) {}

  void read_file();

 private:
  size_t remaining() const { return size_ - pos_; }

  void need(size_t n) {
    // Comparing with remaining() rather than computing pos_ + n avoids overflowing the sum. pos_
    // therefore never passes size_.
    if (n > remaining()) fail("ABC: truncated");
  }

  uint8_t read_u8() {
    need(1);
    return data_[pos_++];
  }

  void skip_u16() {
    need(2);
    pos_ += 2;
  }

  // This reads 7 bits per byte, low bits first, with the high bit marking a continuation. A fifth
  // byte adds only its low 4 bits at shift 28. For example, bytes 0x96 0x01 give 0x16 | 1 << 7 =
  // 150.
  uint32_t read_u30() {
    uint32_t result = 0;
    for (int i = 0; i < 5; ++i) {
      uint8_t b = read_u8();
      if (i == 4) return result | (uint32_t{b} & 0x0F) << 28;
      result |= uint32_t{b & 0x7Fu} << (7 * i);
      if (!(b & 0x80)) break;
    }
    return result;
  }

  double read_d64() {
    need(8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
      bits = bits << 8 | data_[pos_ + i];
    pos_ += 8;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // A count of entries that each take at least `min_bytes` of the file: larger than the rest of
  // the file can hold means the file is cut short, and nothing is reserved for it.
  uint32_t read_count(uint32_t min_bytes) {
    uint32_t count = read_u30();
    // With 10 bytes left and min_bytes 4, at most 2 entries are accepted.
    if (count > remaining() / min_bytes) fail("ABC: truncated");
    return count;
  }

  // A pool count: entry 0 is implicit, so count - 1 entries follow.
  uint32_t read_pool_count(uint32_t min_bytes) {
    uint32_t count = read_u30();
    // A count of 0 and a count of 1 both mean no entries follow.
    uint32_t entries = count == 0 ? 0 : count - 1;
    if (entries > remaining() / min_bytes) fail("ABC: truncated");
    return entries;
  }

  uint32_t read_string_index() {
    uint32_t index = read_u30();
    // Index 0 is the implicit empty entry and passes.
    check_index(index, abc_.strings.size(), "string");
    return index;
  }

  // Names and namespace sets are copied into every entry that uses them, so a small file could
  // ask for copies far larger than itself: the copies share a budget proportional to the file.
  static constexpr uint32_t kCopyBytesPerFileByte = 32;
  static constexpr uint32_t kCopyBytesExtra = 4u << 20;
  void spend(uint64_t bytes) {
    // The budget is shared by every copy in the file; once it is spent, any further copy fails.
    if (bytes > copy_budget_) fail("ABC: names and namespace sets too large");
    copy_budget_ -= bytes;
  }
  const std::string& copied_string(uint32_t index) {
    const std::string& text = abc_.strings[index];
    spend(text.size());
    return text;
  }

  int intern_namespace(uint8_t kind, std::string_view name);
  void read_traits(std::vector<AbcTrait>& traits);
  void read_multinames();

  AbcFile& abc_;
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint64_t copy_budget_;

  std::unordered_map<NsKey, int, NsKeyHash> ns_ids_;
  int next_ns_id_ = 1;
  // Name id of each string pool entry: the first entry with the same text decides.
  std::vector<uint32_t> string_name_ids_;
  std::unordered_map<std::string_view, uint32_t> name_ids_;
  // Namespace sets, flattened: set i holds set_ids_[set_start_[i] .. set_start_[i + 1]).
  std::vector<uint32_t> set_start_;
  std::vector<uint32_t> set_ids_;
};

// Maps a namespace to an id shared by every namespace that should compare equal. Each empty-named
// private namespace gets a fresh id. The protected and static-protected kinds get one id per kind
// whatever their name. Named private and package-internal namespaces match by name within their
// own class. All other kinds match by name alone, whatever the kind.
int Reader::intern_namespace(uint8_t kind, std::string_view name) {
  NsKey key{0, name};
  switch (kind) {
    case kNsPrivate:
      if (name.empty()) return next_ns_id_++;
      key.cls = 2;
      break;
    case kNsProtected:
    case kNsStaticProtected:
      key = {kind, {}};
      break;
    case kNsPackageInternal:
      key.cls = 1;
      break;
    default:
      break;
  }
  // A new id is taken only for an unseen key. The fresh private ids advance the same counter, so
  // ids never collide.
  auto [it, inserted] = ns_ids_.try_emplace(key, next_ns_id_);
  if (inserted) ++next_ns_id_;
  return it->second;
}

void Reader::read_traits(std::vector<AbcTrait>& traits) {
  uint32_t count = read_count(4);  // name, kind byte and at least two u30 fields
  traits.resize(count);
  for (AbcTrait& t : traits) {
    t.name = read_u30();
    uint8_t kind_byte = read_u8();
    // The low nibble is the kind and the high nibble the attributes: byte 0x41 gives kind 1 and
    // attributes 4.
    t.kind = kind_byte & 0x0F;
    t.attributes = kind_byte >> 4;
    switch (t.kind) {
      case kTraitSlot:
      case kTraitConst:
        t.slot_id = read_u30();
        t.type_name = read_u30();
        t.vindex = read_u30();
        // The value kind byte is present only when vindex is non-zero.
        if (t.vindex != 0) t.vkind = read_u8();
        break;
      case kTraitMethod:
      case kTraitGetter:
      case kTraitSetter:
      case kTraitClass:
      case kTraitFunction:
        t.slot_id = read_u30();
        t.index = read_u30();
        break;
      default:
        fail("ABC: bad trait kind");
    }
    // Metadata indexes are read and dropped.
    if (t.attributes & kTraitAttrMetadata) {
      uint32_t n = read_count(1);
      for (uint32_t i = 0; i < n; ++i)
        read_u30();
    }
  }
}

void Reader::read_multinames() {
  auto& pool = abc_.multinames;
  uint32_t entries = read_pool_count(1);
  pool.resize(size_t{entries} + 1);
  // The string pool is already interned, so a pool string "*" and the any-name share one name id.
  pool[0].name.assign(1, '*');  // the any-name
  {
    auto [it, inserted] = name_ids_.try_emplace(std::string_view("*"), abc_.name_count);
    if (inserted) ++abc_.name_count;
    pool[0].name_id = it->second;
  }
  auto set_name = [&](AbcMultiname& m, uint32_t string_index) {
    m.name = copied_string(string_index);
    // Name ids come from the first pool entry with equal text, so equal names from different
    // entries share an id.
    m.name_id = string_name_ids_[string_index];
  };
  auto read_set = [&](AbcMultiname& m) {
    uint32_t set = read_u30();
    // set_start_ holds one more element than there are sets, so size() - 1 is the set count,
    // including empty set 0.
    check_index(set, set_start_.size() - 1, "namespace set");
    // Each copied namespace id costs 4 bytes of the budget.
    spend(uint64_t{sizeof(uint32_t)} * (set_start_[set + 1] - set_start_[set]));
    m.namespaces.assign(set_ids_.begin() + set_start_[set], set_ids_.begin() + set_start_[set + 1]);
  };
  for (uint32_t i = 1; i <= entries; ++i) {
    AbcMultiname& m = pool[i];
    m.kind = read_u8();
    switch (m.kind) {
      case kMnQName:
      case kMnQNameA: {
        uint32_t ns = read_u30();
        check_index(ns, abc_.namespaces.size(), "namespace");
        set_name(m, read_string_index());
        // The multiname keeps the interned id, not the namespace pool index.
        m.namespaces.push_back(static_cast<uint32_t>(abc_.namespaces[ns].id));
        break;
      }
      case kMnRTQName:
      case kMnRTQNameA:
        set_name(m, read_string_index());
        m.runtime_namespace = true;
        break;
      case kMnRTQNameL:
      case kMnRTQNameLA:
        m.runtime_name = true;
        m.runtime_namespace = true;
        break;
      case kMnMultiname:
      case kMnMultinameA:
        set_name(m, read_string_index());
        read_set(m);
        break;
      case kMnMultinameL:
      case kMnMultinameLA:
        read_set(m);
        m.runtime_name = true;
        break;
      case kMnTypeName: {
        // The base and parameter indexes are checked only after all entries are read, because they
        // may point forward.
        m.type_base = read_u30();
        uint32_t n = read_count(1);
        m.type_params.resize(n);
        for (uint32_t& p : m.type_params)
          p = read_u30();
        break;
      }
      default:
        fail("ABC: bad multiname kind");
    }
  }
  // This second pass runs once every entry exists. Each type name takes its base's name,
  // namespaces and name id, and the copies are charged to the budget.
  for (AbcMultiname& m : pool) {
    if (m.kind != kMnTypeName) continue;
    check_index(m.type_base, pool.size(), "multiname");
    const AbcMultiname& base = pool[m.type_base];
    // A type name whose base is itself would copy onto itself, so it is skipped.
    if (&base == &m) continue;
    spend(base.name.size() + uint64_t{sizeof(uint32_t)} * base.namespaces.size());
    m.name = base.name;
    m.namespaces = base.namespaces;
    m.name_id = base.name_id;
  }
}

void Reader::read_file() {
  skip_u16();  // minor version
  skip_u16();  // major version

  uint32_t n = read_pool_count(1);
  abc_.ints.resize(size_t{n} + 1);
  for (uint32_t i = 1; i <= n; ++i)
    abc_.ints[i] = static_cast<int32_t>(read_u30());

  n = read_pool_count(1);
  abc_.uints.resize(size_t{n} + 1);
  for (uint32_t i = 1; i <= n; ++i)
    abc_.uints[i] = read_u30();

  n = read_pool_count(8);
  abc_.doubles.resize(size_t{n} + 1);
  // Entry 0 of the double pool is NaN; entry 0 of the int and uint pools stays 0.
  abc_.doubles[0] = std::numeric_limits<double>::quiet_NaN();
  for (uint32_t i = 1; i <= n; ++i)
    abc_.doubles[i] = read_d64();

  n = read_pool_count(1);
  abc_.strings.resize(size_t{n} + 1);
  string_name_ids_.resize(size_t{n} + 1);
  name_ids_.reserve(size_t{n} + 2);
  // The empty text gets name id 0; name_count is the number of ids handed out.
  name_ids_.emplace(std::string_view(), 0);
  abc_.name_count = 1;
  for (uint32_t i = 1; i <= n; ++i) {
    uint32_t length = read_u30();
    need(length);
    abc_.strings[i].assign(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    // The view points into abc_.strings[i]. That vector was sized above and is not resized again,
    // so the key stays valid.
    auto [it, inserted] = name_ids_.try_emplace(std::string_view(abc_.strings[i]), abc_.name_count);
    if (inserted) ++abc_.name_count;
    string_name_ids_[i] = it->second;
  }

  n = read_pool_count(2);
  abc_.namespaces.resize(size_t{n} + 1);
  for (uint32_t i = 1; i <= n; ++i) {
    AbcNamespace& ns = abc_.namespaces[i];
    ns.kind = read_u8();
    ns.name = copied_string(read_string_index());
    ns.id = intern_namespace(ns.kind, ns.name);
  }

  n = read_pool_count(1);
  set_start_.reserve(size_t{n} + 2);
  set_start_.push_back(0);
  // Both zeros are needed: set 0 is empty, and set i ends at set_start_[i + 1].
  set_start_.push_back(0);  // set 0 is empty
  for (uint32_t i = 1; i <= n; ++i) {
    uint32_t members = read_count(1);
    for (uint32_t k = 0; k < members; ++k) {
      uint32_t ns = read_u30();
      check_index(ns, abc_.namespaces.size(), "namespace");
      set_ids_.push_back(static_cast<uint32_t>(abc_.namespaces[ns].id));
    }
    set_start_.push_back(static_cast<uint32_t>(set_ids_.size()));
  }

  read_multinames();
  // Only read_multinames uses the sets, so their memory is freed here.
  set_start_ = {};
  set_ids_ = {};

  n = read_count(4);  // param count, return type, name, flags
  abc_.methods.resize(n);
  for (AbcMethodInfo& m : abc_.methods) {
    m.param_count = read_count(1);
    m.return_type = read_u30();
    m.param_types.resize(m.param_count);
    for (uint32_t& t : m.param_types)
      t = read_u30();
    m.name = copied_string(read_string_index());
    m.flags = read_u8();
    if (m.flags & kMethodHasOptional) {
      m.options.resize(read_count(2));
      for (AbcOption& o : m.options) {
        o.index = read_u30();
        o.kind = read_u8();
      }
    }
    if (m.flags & kMethodHasParamNames) {
      for (uint32_t i = 0; i < m.param_count; ++i)
        read_u30();
    }
  }

  n = read_count(2);  // metadata: name, item count
  for (uint32_t i = 0; i < n; ++i) {
    read_u30();
    uint32_t items = read_count(2);
    for (uint32_t k = 0; k < items; ++k) {
      read_u30();
      read_u30();
    }
  }

  // Instances and classes share one count, so their sizes always match after reading.
  n = read_count(8);  // an instance info takes at least 6 bytes, its class info 2
  abc_.instances.resize(n);
  abc_.classes.resize(n);
  for (AbcInstanceInfo& inst : abc_.instances) {
    inst.name = read_u30();
    inst.super_name = read_u30();
    inst.flags = read_u8();
    if (inst.flags & kInstanceProtectedNs) inst.protected_ns = read_u30();
    inst.interfaces.resize(read_count(1));
    for (uint32_t& i : inst.interfaces)
      i = read_u30();
    inst.iinit = read_u30();
    read_traits(inst.traits);
  }
  // Every instance info comes before all class infos, which follow in the same order.
  for (AbcClassInfo& cls : abc_.classes) {
    cls.cinit = read_u30();
    read_traits(cls.traits);
  }

  n = read_count(2);
  abc_.scripts.resize(n);
  for (AbcScriptInfo& s : abc_.scripts) {
    s.init = read_u30();
    read_traits(s.traits);
  }

  n = read_count(8);  // method, four sizes, code length, exception count, trait count
  abc_.bodies.resize(n);
  for (uint32_t b = 0; b < n; ++b) {
    AbcMethodBody& body = abc_.bodies[b];
    body.method = read_u30();
    // This is checked here rather than only in validate, because the line that stores the body
    // index writes through this index.
    check_index(body.method, abc_.methods.size(), "method");
    body.max_stack = read_u30();
    body.local_count = read_u30();
    body.init_scope_depth = read_u30();
    body.max_scope_depth = read_u30();
    body.code_length = read_u30();
    need(body.code_length);
    // The code is not copied: it points into the file's own bytes.
    body.code = data_ + pos_;
    pos_ += body.code_length;
    body.exceptions.resize(read_count(5));
    for (AbcException& e : body.exceptions) {
      e.from = read_u30();
      e.to = read_u30();
      e.target = read_u30();
      e.exc_type = read_u30();
      e.var_name = read_u30();
    }
    read_traits(body.traits);
    // A later body for the same method replaces an earlier one.
    abc_.methods[body.method].body = static_cast<int>(b);
  }
  // Anything after the last body is ignored.
}

// Constant indexes are checked against the pool their kind names; kinds without a pool
// (undefined, true, false, null, unknown kinds) leave the index unused.
void check_constant(const AbcFile& abc, uint8_t kind, uint32_t index) {
  // Option and slot constant kinds share one switch, so a namespace-kind constant indexes the
  // namespace pool.
  switch (kind) {
    case kConstUtf8:
      return check_index(index, abc.strings.size(), "string");
    case kConstInt:
      return check_index(index, abc.ints.size(), "int");
    case kConstUInt:
      return check_index(index, abc.uints.size(), "uint");
    case kConstDouble:
      return check_index(index, abc.doubles.size(), "double");
    case kNsPrivate:
    case kNsNamespace:
    case kNsPackage:
    case kNsPackageInternal:
    case kNsProtected:
    case kNsExplicit:
    case kNsStaticProtected:
      return check_index(index, abc.namespaces.size(), "namespace");
    default:
      return;
  }
}

void check_size(uint64_t value, const char* what) {
  // This caps counts and sizes that later code may use to size frames or slots.
  if (value > kAbcMaxSize) throw std::runtime_error(std::string("ABC: ") + what + " too large");
}

void check_traits(const AbcFile& abc, const std::vector<AbcTrait>& traits) {
  for (const AbcTrait& t : traits) {
    check_index(t.name, abc.multinames.size(), "multiname");
    check_size(t.slot_id, "slot id");
    switch (t.kind) {
      case kTraitSlot:
      case kTraitConst:
        check_index(t.type_name, abc.multinames.size(), "multiname");
        if (t.vindex != 0) check_constant(abc, t.vkind, t.vindex);
        break;
      case kTraitClass:
        check_index(t.index, abc.classes.size(), "class");
        break;
      default:
        // Method, getter, setter and function traits all index the method pool.
        check_index(t.index, abc.methods.size(), "method");
        break;
    }
  }
}

// Longest interface walk accepted: the number of interface visits that resolving one class's
// interfaces and, recursively, their super-interfaces makes.
constexpr uint32_t kMaxInterfaceWalk = 4096;

// Rejects interface graphs that cycle, or whose walk from any instance would exceed
// kMaxInterfaceWalk visits. It uses an iterative depth-first search with three marks, over edges
// resolved the way interface_instance resolves them.
void check_interfaces(const AbcFile& abc) {
  const size_t count = abc.instances.size();
  if (count == 0) return;
  // Instances by name text, in file order.
  std::unordered_map<std::string_view, std::vector<uint32_t>> by_name;
  // Instances are indexed by the text of their name, so each interface lookup scans only instances
  // with that text.
  for (uint32_t i = 0; i < count; ++i)
    by_name[abc.multinames[abc.instances[i].name].name].push_back(i);

  // Edges: the instance each interface multiname resolves to (interface_instance). When the
  // multiname's namespace set is empty, the first instance of the name with a qualified name
  // counts too, so the check holds whichever of the two a walker picks.
  auto targets = [&](uint32_t mn_index, std::vector<uint32_t>& out) {
    const AbcMultiname& mn = abc.multinames[mn_index];
    auto it = by_name.find(mn.name);
    if (it == by_name.end()) return;
    // A reference with no namespaces resolves to the first instance of that text. The first
    // qualified one is added too if it is a different instance.
    if (mn.namespaces.empty()) {
      out.push_back(it->second.front());
      for (uint32_t i : it->second) {
        if (!abc.multinames[abc.instances[i].name].namespaces.empty()) {
          if (i != out.back()) out.push_back(i);
          break;
        }
      }
      return;
    }
    for (uint32_t i : it->second) {
      const AbcMultiname& name = abc.multinames[abc.instances[i].name];
      if (name.namespaces.empty()) continue;
      for (uint32_t id : mn.namespaces) {
        // Only the instance name's first namespace is compared, and the first matching instance in
        // file order wins, as in interface_instance.
        if (id == name.namespaces[0]) {
          out.push_back(i);
          return;
        }
      }
    }
  };

  std::vector<std::vector<uint32_t>> edges(count);
  for (size_t i = 0; i < count; ++i) {
    for (uint32_t mn : abc.instances[i].interfaces)
      targets(mn, edges[i]);
  }

  // Depth-first search without recursion; walk[i] is the number of visits that walking i's
  // interface lists makes, saturated above the limit.
  enum : uint8_t { kNew, kOnPath, kDone };
  std::vector<uint8_t> state(count, kNew);
  std::vector<uint32_t> walk(count, 0);
  std::vector<std::pair<uint32_t, uint32_t>> stack;  // (instance, next edge)
  for (uint32_t root = 0; root < count; ++root) {
    if (state[root] != kNew) continue;
    stack.push_back({root, 0});
    state[root] = kOnPath;
    while (!stack.empty()) {
      // node and next are used only before the push below, which may invalidate this reference.
      auto& [node, next] = stack.back();
      if (next < edges[node].size()) {
        uint32_t child = edges[node][next++];
        // A child still on the path is an ancestor, which means the interfaces form a cycle.
        if (state[child] == kOnPath) throw std::runtime_error("ABC: interface cycle");
        // A finished child is not walked again; its stored walk count is reused.
        if (state[child] == kNew) {
          state[child] = kOnPath;
          stack.push_back({child, 0});
        }
        continue;
      }
      // All children are done at this point. If A→B, A→C and B→C, then C=0, B=1, and
      // A=(1+1)+(1+0)=3.
      uint64_t total = 0;
      for (uint32_t child : edges[node])
        total += 1 + uint64_t{walk[child]};
      // The limit is checked before storing, so every stored count fits in uint32_t.
      if (total > kMaxInterfaceWalk) throw std::runtime_error("ABC: interface lists too large");
      walk[node] = static_cast<uint32_t>(total);
      state[node] = kDone;
      stack.pop_back();
    }
  }
}

}  // namespace

void AbcFile::parse(AbcFile& abc, std::vector<uint8_t>&& bytes) {
  // The caller's record is emptied first, so a throw below leaves it empty rather than holding the
  // old file.
  abc = AbcFile();
  AbcFile out;
  out.bytes = std::move(bytes);
  Reader(out).read_file();
  out.validate();
  // The result is moved into the caller's record only after reading and validation both succeed.
  abc = std::move(out);
}

// Checks every index that the reader stored without checking, and every size limit. It then checks
// the interface graph.
void AbcFile::validate() const {
  const size_t mn_count = multinames.size();
  for (const AbcMultiname& m : multinames) {
    if (m.kind != kMnTypeName) continue;
    check_index(m.type_base, mn_count, "multiname");
    for (uint32_t p : m.type_params)
      check_index(p, mn_count, "multiname");
  }
  for (const AbcMethodInfo& m : methods) {
    check_size(m.param_count, "parameter count");
    if (m.param_types.size() != m.param_count) throw std::runtime_error("ABC: bad parameter count");
    // Defaults fill trailing parameters, so there can be no more options than parameters.
    if (m.options.size() > m.param_count) throw std::runtime_error("ABC: more defaults than parameters");
    check_index(m.return_type, mn_count, "multiname");
    for (uint32_t t : m.param_types)
      check_index(t, mn_count, "multiname");
    for (const AbcOption& o : m.options)
      check_constant(*this, o.kind, o.index);
    // A negative body means the method has no body.
    if (m.body >= 0) check_index(static_cast<uint32_t>(m.body), bodies.size(), "body");
  }
  if (instances.size() != classes.size()) throw std::runtime_error("ABC: class and instance counts differ");
  for (const AbcInstanceInfo& inst : instances) {
    check_index(inst.name, mn_count, "multiname");
    check_index(inst.super_name, mn_count, "multiname");
    check_index(inst.protected_ns, namespaces.size(), "namespace");
    for (uint32_t i : inst.interfaces)
      check_index(i, mn_count, "multiname");
    check_index(inst.iinit, methods.size(), "method");
    check_traits(*this, inst.traits);
  }
  for (const AbcClassInfo& cls : classes) {
    check_index(cls.cinit, methods.size(), "method");
    check_traits(*this, cls.traits);
  }
  for (const AbcScriptInfo& s : scripts) {
    check_index(s.init, methods.size(), "method");
    check_traits(*this, s.traits);
  }
  for (const AbcMethodBody& body : bodies) {
    check_index(body.method, methods.size(), "method");
    check_size(body.max_stack, "max_stack");
    check_size(body.local_count, "local_count");
    check_size(body.init_scope_depth, "init_scope_depth");
    check_size(body.max_scope_depth, "max_scope_depth");
    for (const AbcException& e : body.exceptions) {
      // Valid ranges satisfy from <= to <= code_length, and the target must lie inside the code.
      // With code length 10, target 9 passes and target 10 fails.
      if (e.from > e.to || e.to > body.code_length || e.target >= body.code_length) {
        throw std::runtime_error("ABC: bad exception range");
      }
      check_index(e.exc_type, mn_count, "multiname");
      check_index(e.var_name, mn_count, "multiname");
    }
    check_traits(*this, body.traits);
  }
  check_interfaces(*this);
}

std::string AbcFile::multiname_qualified_name(uint32_t multiname) const {
  check_index(multiname, multinames.size(), "multiname");
  const AbcMultiname& m = multinames[multiname];
  if (m.namespaces.size() == 1) {
    for (const AbcNamespace& ns : namespaces) {
      if (ns.kind == kNsPackage && !ns.name.empty() && static_cast<uint32_t>(ns.id) == m.namespaces[0]) {
        return ns.name + "." + m.name;
      }
    }
  }
  return m.name;
}

// Returns the first instance in file order whose name text matches. Unless the reference has no
// namespaces, that instance's first namespace id must also be in the reference's set. It returns
// -1 when nothing matches.
int AbcFile::interface_instance(uint32_t multiname) const {
  check_index(multiname, multinames.size(), "multiname");
  const AbcMultiname& mn = multinames[multiname];
  for (size_t i = 0; i < instances.size(); ++i) {
    const AbcMultiname& name = multinames[instances[i].name];
    if (name.name != mn.name) continue;
    if (mn.namespaces.empty()) return static_cast<int>(i);
    if (name.namespaces.empty()) continue;
    for (uint32_t id : mn.namespaces) {
      if (id == name.namespaces[0]) return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace as3
