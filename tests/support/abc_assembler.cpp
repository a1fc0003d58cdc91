/*
 * Builds ABC bytecode files in memory for tests. AbcBytes encodes the little-endian and
 * variable-length integers. AbcCode collects one method's instructions and patches label offsets
 * when its bytes are taken. AbcTraits gathers trait records, each with its own metadata list.
 * AbcAssembler keeps the constant pools, where most adders share equal entries through std::map
 * indexes and return 1-based indexes, and the method, metadata, class, script and body tables,
 * whose indexes are 0-based. bytes() writes every pool and table in file order, and it relies on
 * method() having already put method and parameter names into the string pool.
 */
#include "tests/support/abc_assembler.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// ---- AbcBytes ----

AbcBytes& AbcBytes::u16(uint16_t v) {
  // Low byte first: 0x1234 gives 0x34 then 0x12.
  return u8(v & 0xFF).u8(v >> 8);
}

// Seven bits per byte, lowest group first, with the high bit set while more bytes follow: 300
// (0x12C) gives 0xAC then 0x02. The do-while writes one 0x00 byte for 0, and a full 32-bit value
// takes five bytes.
AbcBytes& AbcBytes::u30(uint32_t v) {
  do {
    uint8_t b = v & 0x7F;
    v >>= 7;
    if (v) b |= 0x80;
    out.push_back(b);
  } while (v);
  return *this;
}

AbcBytes& AbcBytes::s24(int32_t v) {
  // The cast to unsigned keeps the two's-complement bits, so -1 writes FF FF FF; the top byte of
  // the int is dropped.
  uint32_t u = static_cast<uint32_t>(v);
  return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF);
}

AbcBytes& AbcBytes::d64(double v) {
  uint64_t bits;
  // memcpy reads the double's bit pattern without breaking aliasing rules; the eight bytes then go
  // out lowest first.
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i)
    u8(static_cast<uint8_t>(bits >> (8 * i)));
  return *this;
}

AbcBytes& AbcBytes::str(std::string_view s) {
  // The length is the byte count of the text, not a character count.
  u30(static_cast<uint32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
  return *this;
}

AbcBytes& AbcBytes::raw(std::initializer_list<uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
  return *this;
}

AbcBytes& AbcBytes::append(const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
  return *this;
}

// ---- AbcCode ----

AbcLabel AbcCode::new_label() {
  // -1 marks the label unbound. The id is the label's position in labels_, so ids count from 0 in
  // each AbcCode and only mean something in the AbcCode that made them.
  labels_.push_back(-1);
  return AbcLabel{static_cast<uint32_t>(labels_.size() - 1)};
}

AbcCode& AbcCode::bind(AbcLabel label) {
  // A default-constructed AbcLabel has id UINT32_MAX, so it fails here instead of binding some
  // other label.
  if (label.id >= labels_.size()) throw std::logic_error("AbcCode: unknown label");
  if (labels_[label.id] >= 0) throw std::logic_error("AbcCode: label bound twice");
  // Records the offset the next emitted byte will have, so bind just before emitting the target
  // instruction.
  labels_[label.id] = code_.size();
  return *this;
}

AbcCode& AbcCode::op(uint8_t opcode) {
  return u8(opcode);
}

AbcCode& AbcCode::u8(uint8_t v) {
  code_.push_back(v);
  return *this;
}

// Encodes through a temporary AbcBytes so that both classes write identical bytes.
AbcCode& AbcCode::u30(uint32_t v) {
  AbcBytes b;
  b.u30(v);
  code_.insert(code_.end(), b.out.begin(), b.out.end());
  return *this;
}

AbcCode& AbcCode::s24(int32_t v) {
  AbcBytes b;
  b.s24(v);
  code_.insert(code_.end(), b.out.begin(), b.out.end());
  return *this;
}

AbcCode& AbcCode::raw(std::initializer_list<uint8_t> bytes) {
  code_.insert(code_.end(), bytes.begin(), bytes.end());
  return *this;
}

AbcCode& AbcCode::branch(uint8_t opcode, AbcLabel target) {
  op(opcode);
  // at is the offset of the s24 operand, and the jump counts from at + 3. For a jump at offset 10,
  // the operand is at 11 and the base is 14, so a label at 20 gives 6 and a label at 0 gives -14.
  uint32_t at = size();
  fixups_.push_back({at, at + 3, target.id});
  // The zero is a placeholder: bytes() overwrites it in its copy, and code_ keeps the zeros.
  return s24(0);
}

AbcCode& AbcCode::lookupswitch(AbcLabel default_target, std::vector<AbcLabel> cases) {
  // The count written below is cases.size() - 1, which an empty list would wrap to a huge value.
  if (cases.empty()) throw std::logic_error("AbcCode: lookupswitch needs a case");
  // lookupswitch offsets count from the opcode itself, so base is taken before the opcode is
  // written.
  uint32_t base = size();
  op(0x1B);
  fixups_.push_back({size(), base, default_target.id});
  s24(0);
  // The instruction stores the case count minus one, so three labels write 2.
  u30(static_cast<uint32_t>(cases.size() - 1));
  for (AbcLabel c : cases) {
    fixups_.push_back({size(), base, c.id});
    s24(0);
  }
  return *this;
}

uint32_t AbcCode::offset(AbcLabel label) const {
  // Also rejects ids beyond this AbcCode's label count, such as ids made by another AbcCode.
  if (label.id >= labels_.size() || labels_[label.id] < 0) throw std::logic_error("AbcCode: unbound label");
  return static_cast<uint32_t>(labels_[label.id]);
}

std::vector<uint8_t> AbcCode::bytes() const {
  // Patches a copy, so bytes() stays const and can be called again after more code is added.
  std::vector<uint8_t> out = code_;
  for (const Fixup& f : fixups_) {
    // The subtraction is done in int64, so unsigned offsets don't wrap; a label before the base
    // gives a negative delta.
    int64_t delta = int64_t{offset(AbcLabel{f.label})} - f.base;
    // Narrowing to 32 and then 24 bits keeps two's complement, so -14 becomes F2 FF FF. Deltas
    // outside the s24 range lose their top bits.
    uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(delta));
    out[f.at] = u & 0xFF;
    out[f.at + 1] = (u >> 8) & 0xFF;
    out[f.at + 2] = (u >> 16) & 0xFF;
  }
  return out;
}

// ---- AbcTraits ----

namespace {

as3::AbcTrait make_trait(uint32_t name, uint8_t kind, uint8_t attributes) {
  as3::AbcTrait t;
  t.name = name;
  t.kind = kind;
  t.attributes = attributes;
  return t;
}

}  // namespace

AbcTraits& AbcTraits::slot(uint32_t name, uint32_t type, AbcConst value, uint32_t slot_id) {
  as3::AbcTrait t = make_trait(name, as3::kTraitSlot, 0);
  t.slot_id = slot_id;
  t.type_name = type;
  // A zero index means no value, and write_traits then skips the kind byte, so the stored kind is
  // cleared to 0 to match.
  t.vkind = value.index ? value.kind : 0;
  t.vindex = value.index;
  return add(t);
}

AbcTraits& AbcTraits::const_(uint32_t name, uint32_t type, AbcConst value, uint32_t slot_id) {
  // Built as a slot and then retagged, since write_traits writes both kinds with the same layout.
  slot(name, type, value, slot_id);
  list.back().kind = as3::kTraitConst;
  return *this;
}

AbcTraits& AbcTraits::method(uint32_t name, uint32_t m, uint32_t disp_id, uint8_t attributes) {
  as3::AbcTrait t = make_trait(name, as3::kTraitMethod, attributes);
  // The disp_id is kept in slot_id, which write_traits writes in the position a slot id takes.
  t.slot_id = disp_id;
  t.index = m;
  return add(t);
}

AbcTraits& AbcTraits::getter(uint32_t name, uint32_t m, uint32_t disp_id, uint8_t attributes) {
  method(name, m, disp_id, attributes);
  list.back().kind = as3::kTraitGetter;
  return *this;
}

AbcTraits& AbcTraits::setter(uint32_t name, uint32_t m, uint32_t disp_id, uint8_t attributes) {
  method(name, m, disp_id, attributes);
  list.back().kind = as3::kTraitSetter;
  return *this;
}

AbcTraits& AbcTraits::class_(uint32_t name, uint32_t class_index, uint32_t slot_id) {
  as3::AbcTrait t = make_trait(name, as3::kTraitClass, 0);
  t.slot_id = slot_id;
  t.index = class_index;
  return add(t);
}

AbcTraits& AbcTraits::function(uint32_t name, uint32_t m, uint32_t slot_id) {
  as3::AbcTrait t = make_trait(name, as3::kTraitFunction, 0);
  t.slot_id = slot_id;
  t.index = m;
  return add(t);
}

AbcTraits& AbcTraits::metadata(std::vector<uint32_t> indexes) {
  // Metadata attaches to the last trait added, so call it right after that trait.
  if (list.empty()) throw std::logic_error("AbcTraits: metadata without a trait");
  list.back().attributes |= as3::kTraitAttrMetadata;
  // Replaces, rather than extends, any indexes that an earlier call gave the same trait.
  metadata_of.back() = std::move(indexes);
  return *this;
}

AbcTraits& AbcTraits::add(const as3::AbcTrait& trait) {
  list.push_back(trait);
  // Keeps metadata_of the same length as list, so write_traits can index both with one i.
  metadata_of.emplace_back();
  return *this;
}

// ---- AbcAssembler ----

namespace {

// Pool index of `value` (entries start at 1), added at the end when new.
template <typename T, typename Key>
uint32_t find_or_add(std::vector<T>& pool, std::map<Key, uint32_t>& index, const T& value, const Key& key) {
  // try_emplace inserts only a new key, and its proposed index pool.size() + 1 is the 1-based
  // position that push_back then gives the value. A repeated key returns its first index and
  // leaves the pool unchanged.
  auto [it, inserted] = index.try_emplace(key, static_cast<uint32_t>(pool.size() + 1));
  if (inserted) pool.push_back(value);
  return it->second;
}

}  // namespace

uint32_t AbcAssembler::int32(int32_t v) {
  return find_or_add(ints_, int_index_, v, v);
}
uint32_t AbcAssembler::uint32(uint32_t v) {
  return find_or_add(uints_, uint_index_, v, v);
}

uint32_t AbcAssembler::dbl(double v) {
  // Compare bits, so that NaN and -0 get entries of their own.
  for (size_t i = 0; i < doubles_.size(); ++i) {
    // The scan is linear; i + 1 is returned because pool entry 0 is implicit.
    if (std::memcmp(&doubles_[i], &v, sizeof v) == 0) return static_cast<uint32_t>(i + 1);
  }
  doubles_.push_back(v);
  return static_cast<uint32_t>(doubles_.size());
}

uint32_t AbcAssembler::str(std::string_view s) {
  // An empty text gets an entry of its own too: compilers name the public namespace that way.
  std::string text(s);
  return find_or_add(strings_, string_index_, text, text);
}

uint32_t AbcAssembler::ns(uint8_t kind, std::string_view name) {
  // The name is interned first, and the key is the kind plus the string index, so equal names
  // share one string entry.
  std::pair<uint8_t, uint32_t> entry(kind, str(name));
  return find_or_add(namespaces_, ns_index_, entry, entry);
}

uint32_t AbcAssembler::ns_unique(uint8_t kind, std::string_view name) {
  // Uses the same name string entry as ns(), but adds a fresh namespace on every call, so two
  // namespaces with the same kind and name stay distinct.
  namespaces_.emplace_back(kind, str(name));
  return static_cast<uint32_t>(namespaces_.size());
}

uint32_t AbcAssembler::ns_set(std::vector<uint32_t> namespaces) {
  // Sets are never shared: two equal lists get two indexes.
  ns_sets_.push_back(std::move(namespaces));
  return static_cast<uint32_t>(ns_sets_.size());
}

uint32_t AbcAssembler::add_mn(Mn mn) {
  // The key covers every field, so a TypeName with other params, or the attribute kind of a QName,
  // is a separate entry.
  auto key = std::make_tuple(mn.kind, mn.a, mn.b, mn.params);
  return find_or_add(multinames_, mn_index_, mn, key);
}

uint32_t AbcAssembler::qname(uint32_t ns_index, std::string_view name, bool attribute) {
  return add_mn({attribute ? as3::kMnQNameA : as3::kMnQName, ns_index, str(name), {}});
}

uint32_t AbcAssembler::qname(std::string_view qualified) {
  // Splits at the last dot: "a.b.C" gives package "a.b" and name "C".
  size_t dot = qualified.rfind('.');
  if (dot == std::string_view::npos) return qname(package_ns(""), qualified);
  return qname(package_ns(qualified.substr(0, dot)), qualified.substr(dot + 1));
}

uint32_t AbcAssembler::rtqname(std::string_view name, bool attribute) {
  // Only the name is stored, in a; the namespace operand is left out.
  return add_mn({attribute ? as3::kMnRTQNameA : as3::kMnRTQName, str(name), 0, {}});
}

uint32_t AbcAssembler::rtqname_l(bool attribute) {
  return add_mn({attribute ? as3::kMnRTQNameLA : as3::kMnRTQNameL, 0, 0, {}});
}

uint32_t AbcAssembler::multiname(std::string_view name, uint32_t ns_set_index, bool attribute) {
  return add_mn({attribute ? as3::kMnMultinameA : as3::kMnMultiname, str(name), ns_set_index, {}});
}

uint32_t AbcAssembler::multiname_l(uint32_t ns_set_index, bool attribute) {
  return add_mn({attribute ? as3::kMnMultinameLA : as3::kMnMultinameL, ns_set_index, 0, {}});
}

uint32_t AbcAssembler::type_name(uint32_t base, std::vector<uint32_t> params) {
  return add_mn({as3::kMnTypeName, base, 0, std::move(params)});
}

uint32_t AbcAssembler::method(const AbcMethodDesc& desc) {
  // Names are interned now because bytes() is const and only looks them up. Empty names are
  // skipped and written as index 0.
  if (!desc.name.empty()) str(desc.name);
  for (const std::string& n : desc.param_names) {
    if (!n.empty()) str(n);
  }
  methods_.push_back({desc});
  return static_cast<uint32_t>(methods_.size() - 1);
}

uint32_t AbcAssembler::method(const AbcMethodDesc& desc, const AbcCode& code, const AbcBodyDesc& body_desc) {
  uint32_t m = method(desc);
  body(m, code, body_desc);
  return m;
}

uint32_t AbcAssembler::body(uint32_t m, const AbcCode& code, const AbcBodyDesc& desc) {
  Body b;
  b.method = m;
  uint32_t params = 0;
  uint8_t flags = 0;
  // A body may name a method that isn't in methods_; it is then treated as having no parameters
  // and no flags.
  if (m < methods_.size()) {
    params = static_cast<uint32_t>(methods_[m].desc.params.size());
    flags = methods_[m].desc.flags;
  }
  // Register 0, then one register per parameter, then one more for the rest or arguments flag:
  // f(int) with kMethodNeedRest needs 3.
  uint32_t locals = params + 1 + ((flags & (as3::kMethodNeedRest | as3::kMethodNeedArguments)) ? 1 : 0);
  // Takes the larger of the two when local_count isn't given, so registers that only the code
  // names still count.
  b.local_count = desc.local_count.value_or(std::max(locals, code.registers_used()));
  b.max_stack = desc.max_stack.value_or(8);
  b.init_scope_depth = desc.init_scope_depth;
  b.max_scope_depth = desc.max_scope_depth.value_or(desc.init_scope_depth + 8);
  // Labels are resolved here, so an unbound branch target throws std::logic_error from this call.
  b.code = code.bytes();
  for (const AbcExceptionDesc& e : desc.exceptions) {
    // The exception labels must be bound in this same code, because offset() throws otherwise.
    b.exceptions.push_back(
        {code.offset(e.from), code.offset(e.to), code.offset(e.target), e.exc_type, e.var_name});
  }
  b.traits = desc.traits;
  bodies_.push_back(std::move(b));
  return static_cast<uint32_t>(bodies_.size() - 1);
}

uint32_t AbcAssembler::metadata(std::string_view name,
                                std::vector<std::pair<std::string, std::string>> items) {
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  for (const auto& [k, v] : items)
    pairs.emplace_back(str(k), str(v));
  metadata_.emplace_back(str(name), std::move(pairs));
  // Metadata indexes start at 0; trait metadata lists refer to them.
  return static_cast<uint32_t>(metadata_.size() - 1);
}

uint32_t AbcAssembler::default_method(const AbcCode& code) {
  // An empty desc gives no parameters, return type 0 and no name.
  return method({}, code);
}

uint32_t AbcAssembler::add_class(const AbcClassDesc& desc) {
  // Works on a copy, so the caller's desc keeps its empty iinit and cinit.
  AbcClassDesc c = desc;
  if (!c.iinit) {
    AbcCode code;
    code.getlocal_0().pushscope().getlocal_0().constructsuper(0).returnvoid();
    c.iinit = default_method(code);
  }
  if (!c.cinit) {
    AbcCode code;
    code.getlocal_0().pushscope().returnvoid();
    c.cinit = default_method(code);
  }
  // Only a non-zero protected_ns sets the flag. bytes() writes the index only when the flag is
  // set, so a flag set by hand with protected_ns 0 writes index 0.
  if (c.protected_ns) c.flags |= as3::kInstanceProtectedNs;
  classes_.push_back(std::move(c));
  return static_cast<uint32_t>(classes_.size() - 1);
}

uint32_t AbcAssembler::script(uint32_t init, const AbcTraits& traits) {
  scripts_.push_back({init, traits});
  return static_cast<uint32_t>(scripts_.size() - 1);
}

uint32_t AbcAssembler::script(const AbcCode& init, const AbcTraits& traits) {
  return script(default_method(init), traits);
}

namespace {

void write_traits(AbcBytes& w, const AbcTraits& traits) {
  w.u30(static_cast<uint32_t>(traits.list.size()));
  for (size_t i = 0; i < traits.list.size(); ++i) {
    const as3::AbcTrait& t = traits.list[i];
    // The kind goes in the low four bits and the attributes in the high four; attribute bits above
    // the fourth are lost in the cast.
    w.u30(t.name).u8(static_cast<uint8_t>((t.kind & 0x0F) | (t.attributes << 4)));
    switch (t.kind) {
      case as3::kTraitSlot:
      case as3::kTraitConst:
        w.u30(t.slot_id).u30(t.type_name).u30(t.vindex);
        if (t.vindex) w.u8(t.vkind);
        break;
      default:
        // Method, getter, setter, class and function traits write their id and then their index;
        // any other kind value also takes this layout.
        w.u30(t.slot_id).u30(t.index);
        break;
    }
    // The attribute bit alone decides whether the list is written, so a trait with the bit and no
    // indexes writes count 0.
    if (t.attributes & as3::kTraitAttrMetadata) {
      const auto& md = traits.metadata_of[i];
      w.u30(static_cast<uint32_t>(md.size()));
      for (uint32_t m : md)
        w.u30(m);
    }
  }
}

uint32_t pool_count(size_t entries) {
  // The count includes the implicit entry 0, and an empty pool is written as 0, not 1.
  return entries ? static_cast<uint32_t>(entries + 1) : 0;
}

}  // namespace

std::vector<uint8_t> AbcAssembler::bytes() const {
  AbcBytes w;
  w.u16(minor_version).u16(major_version);
  w.u30(pool_count(ints_.size()));
  for (int32_t v : ints_)
    w.u30(static_cast<uint32_t>(v));
  w.u30(pool_count(uints_.size()));
  for (uint32_t v : uints_)
    w.u30(v);
  w.u30(pool_count(doubles_.size()));
  for (double v : doubles_)
    w.d64(v);
  w.u30(pool_count(strings_.size()));
  for (const std::string& s : strings_)
    w.str(s);
  w.u30(pool_count(namespaces_.size()));
  for (const auto& [kind, name] : namespaces_)
    w.u8(kind).u30(name);
  w.u30(pool_count(ns_sets_.size()));
  for (const auto& set : ns_sets_) {
    w.u30(static_cast<uint32_t>(set.size()));
    for (uint32_t ns : set)
      w.u30(ns);
  }
  w.u30(pool_count(multinames_.size()));
  for (const Mn& m : multinames_) {
    w.u8(m.kind);
    // RTQNameL and RTQNameLA have no operands and fall through to the default case.
    switch (m.kind) {
      case as3::kMnQName:
      case as3::kMnQNameA:
      case as3::kMnMultiname:
      case as3::kMnMultinameA:
        w.u30(m.a).u30(m.b);
        break;
      case as3::kMnRTQName:
      case as3::kMnRTQNameA:
      case as3::kMnMultinameL:
      case as3::kMnMultinameLA:
        w.u30(m.a);
        break;
      case as3::kMnTypeName:
        w.u30(m.a).u30(static_cast<uint32_t>(m.params.size()));
        for (uint32_t p : m.params)
          w.u30(p);
        break;
      default:
        break;
    }
  }
  // The string indexes of method names and parameter names need the string pool complete, so
  // they were added when the methods were declared; look them up here.
  auto string_index = [&](const std::string& s) -> uint32_t {
    // Empty text maps to 0 (no name), whether or not the pool has an empty-string entry.
    if (s.empty()) return 0;
    auto it = string_index_.find(s);
    // Throws rather than write a wrong index when the name is missing from the pool.
    if (it == string_index_.end()) throw std::logic_error("AbcAssembler: string not in pool");
    return it->second;
  };
  // Unlike the pools, the method, metadata, class, script and body counts have no implicit entry.
  w.u30(static_cast<uint32_t>(methods_.size()));
  for (const Method& m : methods_) {
    const AbcMethodDesc& s = m.desc;
    uint8_t flags = s.flags;
    // HasOptional and HasParamNames are added from the desc on top of any flags set by hand; a
    // hand-set HasOptional with no defaults writes count 0.
    if (!s.defaults.empty()) flags |= as3::kMethodHasOptional;
    if (!s.param_names.empty()) flags |= as3::kMethodHasParamNames;
    w.u30(static_cast<uint32_t>(s.params.size())).u30(s.ret);
    for (uint32_t p : s.params)
      w.u30(p);
    w.u30(string_index(s.name)).u8(flags);
    if (flags & as3::kMethodHasOptional) {
      w.u30(static_cast<uint32_t>(s.defaults.size()));
      for (const AbcConst& c : s.defaults)
        w.u30(c.index).u8(c.kind);
    }
    if (flags & as3::kMethodHasParamNames) {
      for (size_t i = 0; i < s.params.size(); ++i) {
        // One name per parameter: missing names are written as 0, and extra names are dropped.
        w.u30(i < s.param_names.size() ? string_index(s.param_names[i]) : 0);
      }
    }
  }
  w.u30(static_cast<uint32_t>(metadata_.size()));
  for (const auto& [name, items] : metadata_) {
    w.u30(name).u30(static_cast<uint32_t>(items.size()));
    for (const auto& [k, v] : items)
      w.u30(k).u30(v);
  }
  w.u30(static_cast<uint32_t>(classes_.size()));
  for (const AbcClassDesc& c : classes_) {
    w.u30(c.name).u30(c.super_name).u8(c.flags);
    if (c.flags & as3::kInstanceProtectedNs) w.u30(c.protected_ns);
    w.u30(static_cast<uint32_t>(c.interfaces.size()));
    for (uint32_t i : c.interfaces)
      w.u30(i);
    // add_class filled both init methods, so these optionals always hold a value here.
    w.u30(*c.iinit);
    write_traits(w, c.instance_traits);
  }
  // The class records follow all the instance records, in the same order, so the two are paired by
  // position.
  for (const AbcClassDesc& c : classes_) {
    w.u30(*c.cinit);
    write_traits(w, c.class_traits);
  }
  w.u30(static_cast<uint32_t>(scripts_.size()));
  for (const Script& s : scripts_) {
    w.u30(s.init);
    write_traits(w, s.traits);
  }
  w.u30(static_cast<uint32_t>(bodies_.size()));
  for (const Body& b : bodies_) {
    w.u30(b.method).u30(b.max_stack).u30(b.local_count).u30(b.init_scope_depth).u30(b.max_scope_depth);
    w.u30(static_cast<uint32_t>(b.code.size())).append(b.code);
    w.u30(static_cast<uint32_t>(b.exceptions.size()));
    for (const as3::AbcException& e : b.exceptions)
      w.u30(e.from).u30(e.to).u30(e.target).u30(e.exc_type).u30(e.var_name);
    write_traits(w, b.traits);
  }
  return std::move(w.out);
}

std::string abc_parse_error(std::vector<uint8_t> bytes) {
  // Only std::exception and its subclasses are caught; other thrown types reach the caller.
  try {
    as3::AbcFile abc;
    as3::AbcFile::parse(abc, std::move(bytes));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}
