// AbcAssembler: builds ABC bytecode files in code, for tests of the reader, the virtual machine,
// the interpreter and the built-in classes.
//
// Every add function returns the index of what it added, in the pool or table it belongs to;
// constants, namespaces and multinames with equal contents are shared (ns_unique and ns_set
// always add). Nothing is checked: any index may be given, so malformed files are as easy to
// make as good ones (AbcBytes writes raw bytes for the rest).
//
//   AbcAssembler a;
//   uint32_t trace = a.qname("trace");                   // QName in the public namespace
//   uint32_t int_t = a.qname("int");
//   AbcCode f;                                           // int f(int x) { return x + 1; }
//   f.getlocal_1().pushbyte(1).add().returnvalue();
//   uint32_t f_method = a.method({.params = {int_t}, .ret = int_t, .name = "f"}, f);
//
//   AbcCode init;                                        // script: trace("hi"); f is a global
//   init.getlocal_0().pushscope()
//       .findpropstrict(trace).pushstring(a.str("hi")).callpropvoid(trace, 1)
//       .returnvoid();
//   a.script(init, AbcTraits().method(a.qname("f"), f_method));
//   std::vector<uint8_t> bytes = a.bytes();
//
// Code: AbcCode has one call per instruction, named as the instruction (throw_, typeof_, not_,
// in_, bitand_, bitor_ where the name is a C++ word) with its operands as arguments; op() and
// the raw emitters u8/u30/s24 write anything else. Branches take labels: new_label() makes one,
// bind() places it at the current offset, and bytes() resolves every offset, forward or back
// (lookupswitch offsets relative to the instruction itself, the others to the next one).
//
// Methods: method(desc) declares one without body; method(desc, code[, body]) adds its body
// too. The body's local_count defaults to what the parameters and the register operands in
// the code need; max_stack and max_scope_depth default to 8. Exception entries use labels.
//
// Classes: add_class({.name, .super_name, .interfaces, .instance_traits, .class_traits, ...}).
// A missing iinit becomes "getlocal_0 pushscope getlocal_0 constructsuper 0 returnvoid", a
// missing cinit "getlocal_0 pushscope returnvoid".
//
// Traits: AbcTraits().slot(name, type, value).method(name, m).getter(...).class_(name, c)...,
// with values from a.int_value(5), a.string_value("x"), AbcConst::null_value() and so on.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "script/abc_file.h"
#include "script/opcodes.h"

// Little-endian writer of the ABC encodings, for bytes made by hand.
class AbcBytes {
 public:
  AbcBytes& u8(uint8_t v) {
    out.push_back(v);
    return *this;
  }
  AbcBytes& u16(uint16_t v);
  AbcBytes& u30(uint32_t v);  // variable length, up to five bytes
  AbcBytes& s24(int32_t v);
  AbcBytes& d64(double v);
  AbcBytes& str(std::string_view s);  // u30 length, then the bytes
  AbcBytes& raw(std::initializer_list<uint8_t> bytes);
  AbcBytes& append(const std::vector<uint8_t>& bytes);

  std::vector<uint8_t> out;
};

// A constant: {kind, index in the pool the kind names}. Kind 0 with index 0 is "no value".
struct AbcConst {
  uint8_t kind = 0;
  uint32_t index = 0;

  static AbcConst none() { return {}; }
  static AbcConst null_value() { return {as3::kConstNull, as3::kConstNull}; }
  static AbcConst true_value() { return {as3::kConstTrue, as3::kConstTrue}; }
  static AbcConst false_value() { return {as3::kConstFalse, as3::kConstFalse}; }
  // The undefined constant as compilers write it (a non-zero index names a value).
  static AbcConst undefined_value() { return {as3::kConstUndefined, 1}; }
};

struct AbcLabel {
  uint32_t id = UINT32_MAX;
};

class AbcCode {
 public:
  AbcLabel new_label();
  AbcCode& bind(AbcLabel label);  // the label marks the current offset

  // Raw emitters.
  AbcCode& op(uint8_t opcode);
  AbcCode& u8(uint8_t v);
  AbcCode& u30(uint32_t v);
  AbcCode& s24(int32_t v);
  AbcCode& raw(std::initializer_list<uint8_t> bytes);
  // An instruction with an s24 offset to a label, counted from the next instruction.
  AbcCode& branch(uint8_t opcode, AbcLabel target);

  // One function per instruction (see the list in abc_assembler.cpp).
#define ABC_OP0(name, code) \
  AbcCode& name() {         \
    return op(code);        \
  }
#define ABC_OPU(name, code)   \
  AbcCode& name(uint32_t a) { \
    return op(code).u30(a);   \
  }
#define ABC_OPUU(name, code)              \
  AbcCode& name(uint32_t a, uint32_t b) { \
    return op(code).u30(a).u30(b);        \
  }
#define ABC_OPB(name, code)        \
  AbcCode& name(AbcLabel target) { \
    return branch(code, target);   \
  }
#define ABC_OPREG(name, code)                   \
  AbcCode& name(uint32_t reg) {                 \
    return use_register(reg).op(code).u30(reg); \
  }
#include "tests/support/abc_opcodes.inc"
#undef ABC_OP0
#undef ABC_OPU
#undef ABC_OPUU
#undef ABC_OPB
#undef ABC_OPREG

  AbcCode& getlocal_0() {
    return use_register(0).op(0xD0);
  }
  AbcCode& getlocal_1() {
    return use_register(1).op(0xD1);
  }
  AbcCode& getlocal_2() {
    return use_register(2).op(0xD2);
  }
  AbcCode& getlocal_3() {
    return use_register(3).op(0xD3);
  }
  AbcCode& setlocal_0() {
    return use_register(0).op(0xD4);
  }
  AbcCode& setlocal_1() {
    return use_register(1).op(0xD5);
  }
  AbcCode& setlocal_2() {
    return use_register(2).op(0xD6);
  }
  AbcCode& setlocal_3() {
    return use_register(3).op(0xD7);
  }
  AbcCode& pushbyte(int8_t v) {
    return op(0x24).u8(static_cast<uint8_t>(v));
  }
  AbcCode& pushshort(int16_t v) {
    return op(0x25).u30(static_cast<uint16_t>(v));
  }
  AbcCode& getscopeobject(uint8_t index) {
    return op(0x65).u8(index);
  }
  AbcCode& hasnext2(uint32_t object_reg, uint32_t index_reg) {
    use_register(object_reg).use_register(index_reg);
    return op(0x32).u30(object_reg).u30(index_reg);
  }
  AbcCode& debug(uint8_t kind, uint32_t name, uint8_t reg, uint32_t extra) {
    return op(0xEF).u8(kind).u30(name).u8(reg).u30(extra);
  }
  // Cases 0..n-1 go to the labels given, anything else to the default.
  AbcCode& lookupswitch(AbcLabel default_target, std::vector<AbcLabel> cases);

  // The code with every label offset filled in; throws std::logic_error for an unbound label.
  std::vector<uint8_t> bytes() const;
  // Offset of a bound label (for exception tables).
  uint32_t offset(AbcLabel label) const;
  uint32_t size() const {
    return static_cast<uint32_t>(code_.size());
  }
  // Highest register that an instruction names, +1 (0 when none).
  uint32_t registers_used() const {
    return registers_used_;
  }

 private:
  AbcCode& use_register(uint32_t reg) {
    if (reg + 1 > registers_used_) registers_used_ = reg + 1;
    return *this;
  }

  struct Fixup {
    uint32_t at;    // offset of the s24 to fill in
    uint32_t base;  // offset the jump is counted from
    uint32_t label;
  };
  std::vector<uint8_t> code_;
  std::vector<int64_t> labels_;  // offset of each label, -1 while unbound
  std::vector<Fixup> fixups_;
  uint32_t registers_used_ = 0;
};

// A list of traits; each call appends one.
class AbcTraits {
 public:
  AbcTraits& slot(uint32_t name, uint32_t type = 0, AbcConst value = {}, uint32_t slot_id = 0);
  AbcTraits& const_(uint32_t name, uint32_t type = 0, AbcConst value = {}, uint32_t slot_id = 0);
  AbcTraits& method(uint32_t name, uint32_t method, uint32_t disp_id = 0, uint8_t attributes = 0);
  AbcTraits& getter(uint32_t name, uint32_t method, uint32_t disp_id = 0, uint8_t attributes = 0);
  AbcTraits& setter(uint32_t name, uint32_t method, uint32_t disp_id = 0, uint8_t attributes = 0);
  AbcTraits& class_(uint32_t name, uint32_t class_index, uint32_t slot_id = 0);
  AbcTraits& function(uint32_t name, uint32_t method, uint32_t slot_id = 0);
  // Gives the last trait metadata (attribute 0x4) with these metadata indexes.
  AbcTraits& metadata(std::vector<uint32_t> indexes);
  // Any trait as the reader records it (kind and attributes are written as the kind byte).
  AbcTraits& add(const as3::AbcTrait& trait);

  std::vector<as3::AbcTrait> list;
  std::vector<std::vector<uint32_t>> metadata_of;  // parallel to list
};

struct AbcMethodDesc {
  std::vector<uint32_t> params{};  // parameter type multinames, 0 for any
  uint32_t ret = 0;                // return type multiname, 0 for any
  std::string name{};
  uint8_t flags = 0;                       // kMethodNeedRest, ...; 0x08 and 0x80 are added as needed
  std::vector<AbcConst> defaults{};        // defaults of the optional trailing parameters
  std::vector<std::string> param_names{};  // written when not empty
};

struct AbcExceptionDesc {
  AbcLabel from{}, to{}, target{};
  uint32_t exc_type = 0;
  uint32_t var_name = 0;
};

// Fields left empty get the defaults described at the top.
struct AbcBodyDesc {
  std::optional<uint32_t> max_stack{};
  std::optional<uint32_t> local_count{};
  uint32_t init_scope_depth = 0;
  std::optional<uint32_t> max_scope_depth{};
  std::vector<AbcExceptionDesc> exceptions{};
  AbcTraits traits{};  // activation traits
};

struct AbcClassDesc {
  uint32_t name = 0;
  uint32_t super_name = 0;
  uint8_t flags = 0;  // kInstanceSealed, kInstanceInterface, ...; 0x08 is added with protected_ns
  uint32_t protected_ns = 0;
  std::vector<uint32_t> interfaces{};
  std::optional<uint32_t> iinit{};
  AbcTraits instance_traits{};
  std::optional<uint32_t> cinit{};
  AbcTraits class_traits{};
};

class AbcAssembler {
 public:
  // Constant pools.
  uint32_t int32(int32_t v);
  uint32_t uint32(uint32_t v);
  uint32_t dbl(double v);
  uint32_t str(std::string_view s);
  AbcConst int_value(int32_t v) { return {as3::kConstInt, int32(v)}; }
  AbcConst uint_value(uint32_t v) { return {as3::kConstUInt, uint32(v)}; }
  AbcConst double_value(double v) { return {as3::kConstDouble, dbl(v)}; }
  AbcConst string_value(std::string_view s) { return {as3::kConstUtf8, str(s)}; }

  // Namespaces: ns() shares equal entries, ns_unique() always adds one.
  uint32_t ns(uint8_t kind, std::string_view name);
  uint32_t ns_unique(uint8_t kind, std::string_view name);
  uint32_t package_ns(std::string_view name = "") { return ns(as3::kNsPackage, name); }
  uint32_t ns_set(std::vector<uint32_t> namespaces);

  // Multinames. qname("a.b.C") is C in package namespace "a.b"; qname("C") is in the public one.
  uint32_t qname(uint32_t ns_index, std::string_view name, bool attribute = false);
  uint32_t qname(std::string_view qualified);
  uint32_t rtqname(std::string_view name, bool attribute = false);
  uint32_t rtqname_l(bool attribute = false);
  uint32_t multiname(std::string_view name, uint32_t ns_set_index, bool attribute = false);
  uint32_t multiname_l(uint32_t ns_set_index, bool attribute = false);
  uint32_t type_name(uint32_t base, std::vector<uint32_t> params);

  // Methods and bodies.
  uint32_t method(const AbcMethodDesc& desc);
  uint32_t method(const AbcMethodDesc& desc, const AbcCode& code, const AbcBodyDesc& body = {});
  uint32_t body(uint32_t method, const AbcCode& code, const AbcBodyDesc& body = {});

  uint32_t metadata(std::string_view name, std::vector<std::pair<std::string, std::string>> items = {});

  uint32_t add_class(const AbcClassDesc& desc);
  uint32_t script(uint32_t init, const AbcTraits& traits = {});
  uint32_t script(const AbcCode& init, const AbcTraits& traits = {});

  // The file. Pools with no entry besides entry 0 are written with count 0.
  std::vector<uint8_t> bytes() const;
  // bytes() parsed by AbcFile::parse (inline: the support library does not link the reader).
  as3::AbcFile parse() const {
    as3::AbcFile abc;
    as3::AbcFile::parse(abc, bytes());
    return abc;
  }

  uint16_t minor_version = 16;
  uint16_t major_version = 46;

 private:
  struct Mn {
    uint8_t kind;
    uint32_t a = 0, b = 0;  // by kind: (ns, name), (name), (name, set), (set), (base)
    std::vector<uint32_t> params;
  };
  struct Method {
    AbcMethodDesc desc;
  };
  struct Body {
    uint32_t method;
    uint32_t max_stack, local_count, init_scope_depth, max_scope_depth;
    std::vector<uint8_t> code;
    std::vector<as3::AbcException> exceptions;
    AbcTraits traits;
  };
  struct Script {
    uint32_t init;
    AbcTraits traits;
  };
  uint32_t add_mn(Mn mn);
  uint32_t default_method(const AbcCode& code);

  std::vector<int32_t> ints_;
  std::vector<uint32_t> uints_;
  std::vector<double> doubles_;
  std::vector<std::string> strings_;
  std::vector<std::pair<uint8_t, uint32_t>> namespaces_;  // kind, name string index
  std::vector<std::vector<uint32_t>> ns_sets_;
  std::vector<Mn> multinames_;
  std::vector<Method> methods_;
  std::vector<std::pair<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>>> metadata_;
  std::vector<AbcClassDesc> classes_;
  std::vector<Script> scripts_;
  std::vector<Body> bodies_;
  // Indexes of the shared entries.
  std::map<int32_t, uint32_t> int_index_;
  std::map<uint32_t, uint32_t> uint_index_;
  std::map<std::string, uint32_t> string_index_;
  std::map<std::pair<uint8_t, uint32_t>, uint32_t> ns_index_;
  std::map<std::tuple<uint8_t, uint32_t, uint32_t, std::vector<uint32_t>>, uint32_t> mn_index_;
};

// The message of the error that parsing `bytes` raises, "" when they parse.
std::string abc_parse_error(std::vector<uint8_t> bytes);
