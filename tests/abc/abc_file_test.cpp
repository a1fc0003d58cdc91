// The ABC reader: the record it fills, its three format errors, the index tests made while
// reading, and the validation of every index, size and interface list it stores.
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/abc_file.h"
#include "tests/support/abc_assembler.h"

using as3::AbcFile;

namespace {

// Whether parsing `bytes` raises std::out_of_range.
bool parse_out_of_range(std::vector<uint8_t> bytes) {
  // A successful parse and any other exception both give false. This separates the reader's index
  // checks from its truncation and format errors, which abc_parse_error reports by message.
  try {
    AbcFile abc;
    AbcFile::parse(abc, std::move(bytes));
  } catch (const std::out_of_range&) {
    return true;
  } catch (...) {
    return false;
  }
  return false;
}

// A file that uses every part of the format once.
struct Fixture {
  // Each field holds an index returned by the assembler, used after parsing to find the matching
  // entry in the read tables.
  AbcAssembler a;
  uint32_t pkg_a, int_t, mn_multi, mn_rtq, mn_rtql, mn_ml, mn_attr, mn_vec, mn_vec_int;
  uint32_t iface_name, cls_name, f_method, no_body_method, iface_class, cls_class;

  Fixture() {
    pkg_a = a.package_ns("a");
    int_t = a.qname("int");
    // The set holds package "a" and the empty package. Both the multiname and the multiname_l
    // below use it, so ReadsEveryTable expects the two to have equal namespace lists.
    uint32_t set = a.ns_set({pkg_a, a.package_ns("")});
    mn_multi = a.multiname("m", set);
    mn_rtq = a.rtqname("r");
    mn_rtql = a.rtqname_l();
    mn_ml = a.multiname_l(set);
    mn_attr = a.qname(pkg_a, "at", true);
    mn_vec = a.qname("__AS3__.vec.Vector");
    // Applies the Vector name to int. The reader copies the base's name and namespaces into the
    // applied multiname.
    mn_vec_int = a.type_name(mn_vec, {int_t});
    a.metadata("Meta", {{"k", "v"}});

    AbcCode f;
    AbcLabel skip = f.new_label();
    AbcLabel end = f.new_label();
    AbcLabel handler = f.new_label();
    // The layout is getlocal_1 at 0, iffalse at 1, getlocal_2 at 5, returnvalue at 6, skip at 7
    // (pushbyte), end at 9 (returnvalue) and handler at 10 (returnvoid). That is 11 bytes, and it
    // gives the from 7, to 9 and target 10 that ReadsEveryTable expects.
    f.getlocal_1().iffalse(skip).getlocal_2().returnvalue().bind(skip).pushbyte(-1).bind(end).returnvalue();
    f.bind(handler).returnvoid();
    AbcBodyDesc body;
    // The handler covers skip up to end, catches int, and takes its variable name from mn_multi.
    body.exceptions.push_back({skip, end, handler, int_t, mn_multi});
    // A local slot with slot id 1, read back as the body's one trait.
    body.traits.slot(a.qname("local"), int_t, {}, 1);
    // Parameter 0 has type index 0, the any type. Only kMethodNeedRest is passed. The default
    // value and the parameter names add kMethodHasOptional and kMethodHasParamNames, which
    // ReadsEveryTable checks.
    f_method = a.method({.params = {0, int_t},
                         .ret = int_t,
                         .name = "f",
                         .flags = as3::kMethodNeedRest,
                         .defaults = {a.int_value(-7)},
                         .param_names = {"x", "y"}},
                        f, body);
    // No code is given, so the method has no body and the reader stores -1 as its body index.
    no_body_method = a.method({.name = "abstract"});

    iface_name = a.qname(pkg_a, "I");
    // No protected namespace is given, so the interface's protected_ns reads back as 0.
    iface_class = a.add_class({.name = iface_name,
                               .flags = as3::kInstanceInterface,
                               .instance_traits = AbcTraits().method(a.qname(pkg_a, "run"), no_body_method)});
    cls_name = a.qname(pkg_a, "C");
    AbcTraits inst;
    // ReadsEveryTable reads these seven traits by position, so their order matters. metadata({0})
    // attaches to the const k just before it and sets kTraitAttrMetadata on it alone.
    inst.slot(a.qname("s"), int_t, a.int_value(3), 1)
        .const_(a.qname("k"), a.qname("String"), a.string_value("txt"), 2)
        .metadata({0})
        .method(a.qname("f"), f_method, 3, as3::kTraitAttrOverride)
        .getter(a.qname("g"), f_method)
        .setter(a.qname("g"), f_method)
        .slot(a.qname("d"), a.qname("Number"), a.double_value(2.5))
        .slot(a.qname("n"), 0, AbcConst::null_value());
    // Only kInstanceSealed is passed. Giving protected_ns adds kInstanceProtectedNs to the flags
    // that are read back.
    cls_class = a.add_class(
        {.name = cls_name,
         .super_name = a.qname("starling.display.Sprite"),
         .flags = as3::kInstanceSealed,
         .protected_ns = a.ns(as3::kNsProtected, "a:C"),
         .interfaces = {iface_name},
         .instance_traits = inst,
         .class_traits = AbcTraits().slot(a.qname("count"), a.qname("uint"), a.uint_value(4000000000u))});
    AbcCode init;
    init.getlocal_0().pushscope().returnvoid();
    // The script's two traits, a class and then a function, are checked by position as kTraitClass
    // and kTraitFunction.
    a.script(init, AbcTraits().class_(cls_name, cls_class, 1).function(a.qname("fn"), f_method));
  }
};

}  // namespace

TEST(AbcFile, ReadsEveryTable) {
  Fixture fx;
  AbcFile abc = fx.a.parse();

  // Every pool starts with an implicit entry 0. The ints are that 0, -7 from the default value and
  // 3 from slot s.
  EXPECT_EQ(abc.ints.size(), 3u);  // entry 0, -7, 3
  EXPECT_EQ(abc.ints[0], 0);
  EXPECT_EQ(abc.ints[fx.a.int32(-7)], -7);
  EXPECT_EQ(abc.uints[fx.a.uint32(4000000000u)], 4000000000u);
  EXPECT_TRUE(std::isnan(abc.doubles[0]));
  EXPECT_EQ(abc.doubles[fx.a.dbl(2.5)], 2.5);
  EXPECT_EQ(abc.strings[0], "");
  EXPECT_EQ(abc.strings[fx.a.str("txt")], "txt");

  // Multinames of every kind.
  ASSERT_EQ(abc.multinames[0].name, "*");
  EXPECT_TRUE(abc.multinames[0].namespaces.empty());
  const auto& multi = abc.multinames[fx.mn_multi];
  EXPECT_EQ(multi.kind, as3::kMnMultiname);
  EXPECT_EQ(multi.name, "m");
  ASSERT_EQ(multi.namespaces.size(), 2u);
  // Sets hold interned namespace ids, not namespace pool indices, so the comparison goes through
  // .id.
  EXPECT_EQ(multi.namespaces[0], static_cast<uint32_t>(abc.namespaces[fx.pkg_a].id));
  EXPECT_FALSE(multi.runtime_name || multi.runtime_namespace);
  const auto& rtq = abc.multinames[fx.mn_rtq];
  EXPECT_EQ(rtq.name, "r");
  // An rtqname takes its namespace at run time and keeps a fixed name; an rtqname_l takes both at
  // run time, so its name is empty.
  EXPECT_TRUE(rtq.runtime_namespace && !rtq.runtime_name);
  const auto& rtql = abc.multinames[fx.mn_rtql];
  EXPECT_TRUE(rtql.runtime_name && rtql.runtime_namespace);
  EXPECT_EQ(rtql.name, "");
  const auto& ml = abc.multinames[fx.mn_ml];
  EXPECT_TRUE(ml.runtime_name && !ml.runtime_namespace);
  EXPECT_EQ(ml.namespaces, multi.namespaces);
  EXPECT_EQ(abc.multinames[fx.mn_attr].kind, as3::kMnQNameA);
  EXPECT_EQ(abc.multinames[fx.mn_attr].name, "at");
  const auto& vec_int = abc.multinames[fx.mn_vec_int];
  EXPECT_EQ(vec_int.type_base, fx.mn_vec);
  EXPECT_EQ(vec_int.type_params, std::vector<uint32_t>{fx.int_t});
  EXPECT_EQ(vec_int.name, "Vector");  // copied from the base
  EXPECT_EQ(vec_int.namespaces, abc.multinames[fx.mn_vec].namespaces);
  // The qualified name of an applied type is its base's qualified name, without the parameters.
  EXPECT_EQ(abc.multiname_qualified_name(fx.mn_vec_int), "__AS3__.vec.Vector");

  // Methods.
  const auto& f = abc.methods[fx.f_method];
  EXPECT_EQ(f.name, "f");
  // param_count counts the declared parameters only; the rest array is not included.
  EXPECT_EQ(f.param_count, 2u);
  EXPECT_EQ(f.param_types, (std::vector<uint32_t>{0, fx.int_t}));
  EXPECT_EQ(f.return_type, fx.int_t);
  EXPECT_EQ(f.flags, as3::kMethodNeedRest | as3::kMethodHasOptional | as3::kMethodHasParamNames);
  ASSERT_EQ(f.options.size(), 1u);
  EXPECT_EQ(f.options[0].kind, as3::kConstInt);
  EXPECT_EQ(abc.ints[f.options[0].index], -7);
  EXPECT_EQ(abc.methods[fx.no_body_method].body, -1);

  // Classes.
  ASSERT_EQ(abc.instances.size(), 2u);
  ASSERT_EQ(abc.classes.size(), 2u);
  const auto& iface = abc.instances[fx.iface_class];
  EXPECT_EQ(iface.flags, as3::kInstanceInterface);
  EXPECT_EQ(iface.protected_ns, 0u);
  const auto& c = abc.instances[fx.cls_class];
  EXPECT_EQ(abc.multiname_qualified_name(c.name), "a.C");
  EXPECT_EQ(abc.multiname_qualified_name(c.super_name), "starling.display.Sprite");
  EXPECT_EQ(c.flags, as3::kInstanceSealed | as3::kInstanceProtectedNs);
  EXPECT_EQ(abc.namespaces[c.protected_ns].kind, as3::kNsProtected);
  EXPECT_EQ(c.interfaces, std::vector<uint32_t>{fx.iface_name});
  // interface_instance maps an interface's name multiname to its instance index.
  EXPECT_EQ(abc.interface_instance(fx.iface_name), static_cast<int>(fx.iface_class));
  ASSERT_EQ(c.traits.size(), 7u);
  EXPECT_EQ(c.traits[0].kind, as3::kTraitSlot);
  EXPECT_EQ(c.traits[0].slot_id, 1u);
  EXPECT_EQ(c.traits[0].type_name, fx.int_t);
  EXPECT_EQ(c.traits[0].vkind, as3::kConstInt);
  EXPECT_EQ(abc.ints[c.traits[0].vindex], 3);
  EXPECT_EQ(c.traits[1].kind, as3::kTraitConst);
  // Of all the instance traits, only k carries metadata.
  EXPECT_EQ(c.traits[1].attributes, as3::kTraitAttrMetadata);
  EXPECT_EQ(abc.strings[c.traits[1].vindex], "txt");
  EXPECT_EQ(c.traits[2].kind, as3::kTraitMethod);
  EXPECT_EQ(c.traits[2].attributes, as3::kTraitAttrOverride);
  EXPECT_EQ(c.traits[2].slot_id, 3u);
  EXPECT_EQ(c.traits[2].index, fx.f_method);
  EXPECT_EQ(c.traits[3].kind, as3::kTraitGetter);
  EXPECT_EQ(c.traits[4].kind, as3::kTraitSetter);
  EXPECT_EQ(c.traits[6].vkind, as3::kConstNull);
  // The class trait count keeps its value in the uint pool, so its vindex indexes uints.
  EXPECT_EQ(abc.uints[abc.classes[fx.cls_class].traits[0].vindex], 4000000000u);

  // Scripts and bodies.
  ASSERT_EQ(abc.scripts.size(), 1u);
  const auto& st = abc.scripts[0].traits;
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].kind, as3::kTraitClass);
  EXPECT_EQ(st[0].index, fx.cls_class);
  EXPECT_EQ(st[1].kind, as3::kTraitFunction);
  EXPECT_EQ(st[1].index, fx.f_method);
  ASSERT_GE(f.body, 0);
  const auto& body = abc.bodies[static_cast<size_t>(f.body)];
  EXPECT_EQ(body.method, fx.f_method);
  EXPECT_EQ(body.local_count, 4u);  // this, two parameters, the rest array
  // max_stack was not set in the body description, so this is the assembler's default read back.
  EXPECT_EQ(body.max_stack, 8u);
  ASSERT_EQ(body.code_length, 11u);
  EXPECT_EQ(body.code[0], 0xD1);                     // getlocal_1
  EXPECT_EQ(body.code[body.code_length - 1], 0x47);  // returnvoid
  // The code pointer points into abc.bytes, not into a copy. The moved-record test below depends
  // on that.
  EXPECT_GE(body.code, abc.bytes.data());
  EXPECT_LE(body.code + body.code_length, abc.bytes.data() + abc.bytes.size());
  ASSERT_EQ(body.exceptions.size(), 1u);
  // from, to and target are byte offsets into the body's code, matching the layout traced in
  // Fixture.
  EXPECT_EQ(body.exceptions[0].from, 7u);
  EXPECT_EQ(body.exceptions[0].to, 9u);
  EXPECT_EQ(body.exceptions[0].target, 10u);
  EXPECT_EQ(body.exceptions[0].exc_type, fx.int_t);
  EXPECT_EQ(body.exceptions[0].var_name, fx.mn_multi);
  ASSERT_EQ(body.traits.size(), 1u);
  EXPECT_EQ(body.traits[0].slot_id, 1u);
}

// Moving a std::vector hands its buffer over, so code pointers taken before the move still point
// into the moved record's bytes.
TEST(AbcFile, MovedRecordKeepsBodiesPointingIntoItsBytes) {
  Fixture fx;
  AbcFile abc = fx.a.parse();
  const uint8_t* code = abc.bodies[0].code;
  AbcFile moved = std::move(abc);
  EXPECT_EQ(moved.bodies[0].code, code);
  EXPECT_GE(code, moved.bytes.data());
  EXPECT_LT(code, moved.bytes.data() + moved.bytes.size());
}

TEST(AbcFile, EveryCutShortFileIsTruncated) {
  Fixture fx;
  std::vector<uint8_t> bytes = fx.a.bytes();
  ASSERT_EQ(abc_parse_error(bytes), "");
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    ASSERT_EQ(abc_parse_error(prefix), "ABC: truncated") << "cut at " << n;
  }
}

// Trailing bytes after the last body are not read and do not cause an error.
TEST(AbcFile, BytesAfterTheLastBodyAreIgnored) {
  Fixture fx;
  std::vector<uint8_t> bytes = fx.a.bytes();
  bytes.insert(bytes.end(), {0xFF, 0xFF, 0x00});
  EXPECT_EQ(abc_parse_error(bytes), "");
}

// A pool count of 0 and a count of 1 both leave only the implicit entry 0, so both must give the
// same tables.
TEST(AbcFile, EmptyPoolsHoldOnlyEntryZero) {
  for (uint8_t count : {0, 1}) {
    AbcBytes w;
    w.u16(16).u16(46);
    for (int pool = 0; pool < 7; ++pool)
      w.u8(count);           // ints .. multinames
    w.raw({0, 0, 0, 0, 0});  // methods, metadata, classes, scripts, bodies
    AbcFile abc;
    AbcFile::parse(abc, std::move(w.out));
    EXPECT_EQ(abc.ints, std::vector<int32_t>{0});
    EXPECT_EQ(abc.uints, std::vector<uint32_t>{0});
    ASSERT_EQ(abc.doubles.size(), 1u);
    EXPECT_TRUE(std::isnan(abc.doubles[0]));
    EXPECT_EQ(abc.strings, std::vector<std::string>{""});
    ASSERT_EQ(abc.namespaces.size(), 1u);
    EXPECT_EQ(abc.namespaces[0].kind, 0);
    EXPECT_EQ(abc.namespaces[0].id, 0);
    ASSERT_EQ(abc.multinames.size(), 1u);
    EXPECT_EQ(abc.multinames[0].name, "*");
  }
}

// The ints count is 2: the implicit entry and the one case value. The eleven zeros that follow are
// the six other pools and the five tables, all empty.
TEST(AbcFile, U30ReadsFiveBytesAndIgnoresTheTopOfTheLast) {
  struct Case {
    std::vector<uint8_t> encoded;
    int32_t value;
  };
  const Case cases[] = {
      {{0x7F}, 127},
      {{0x80, 0x01}, 128},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, -1},         // bits 28 to 31 set
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1},         // top bits of the fifth byte ignored
      {{0x80, 0x80, 0x80, 0x80, 0x08}, INT32_MIN},  // bit 31 alone
      {{0x80, 0x80, 0x80, 0x80, 0x70}, 0},          // only the low 4 bits count
      {{0x85, 0x80, 0x80, 0x80, 0x00}, 5},          // padded encoding
  };
  for (const Case& c : cases) {
    AbcBytes w;
    w.u16(16).u16(46).u8(2).append(c.encoded);
    w.raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    AbcFile abc;
    AbcFile::parse(abc, std::move(w.out));
    ASSERT_EQ(abc.ints.size(), 2u);
    EXPECT_EQ(abc.ints[1], c.value);
  }
}

// Package, plain and explicit namespaces of one name share an id, but package-internal does not.
// Private namespaces merge by name, except that empty-named ones stay distinct. Protected and
// static-protected namespaces each share one id whatever their name, but the two kinds never share
// with each other.
TEST(AbcFile, NamespaceInterning) {
  AbcAssembler a;
  uint32_t pkg_a1 = a.ns_unique(as3::kNsPackage, "a");
  uint32_t pkg_a2 = a.ns_unique(as3::kNsPackage, "a");
  uint32_t plain_a = a.ns(as3::kNsNamespace, "a");
  uint32_t explicit_a = a.ns(as3::kNsExplicit, "a");
  uint32_t internal_a = a.ns(as3::kNsPackageInternal, "a");
  uint32_t priv_x1 = a.ns_unique(as3::kNsPrivate, "x");
  uint32_t priv_x2 = a.ns_unique(as3::kNsPrivate, "x");
  uint32_t priv_e1 = a.ns_unique(as3::kNsPrivate, "");
  uint32_t priv_e2 = a.ns_unique(as3::kNsPrivate, "");
  uint32_t prot_c = a.ns(as3::kNsProtected, "p:C");
  uint32_t prot_d = a.ns(as3::kNsProtected, "p:D");
  uint32_t sprot_c = a.ns(as3::kNsStaticProtected, "p:C");
  uint32_t sprot_d = a.ns(as3::kNsStaticProtected, "p:D");
  uint32_t pkg_x = a.package_ns("x");
  AbcFile abc = a.parse();
  auto id = [&](uint32_t ns) { return abc.namespaces[ns].id; };

  EXPECT_EQ(id(pkg_a1), 1);  // ids are handed out from 1 in order of first appearance
  EXPECT_EQ(id(pkg_a2), id(pkg_a1));
  EXPECT_EQ(id(plain_a), id(pkg_a1));
  EXPECT_EQ(id(explicit_a), id(pkg_a1));
  EXPECT_NE(id(internal_a), id(pkg_a1));
  EXPECT_EQ(id(priv_x1), id(priv_x2));
  EXPECT_NE(id(priv_x1), id(pkg_x));  // private "x" is not package "x"
  EXPECT_NE(id(priv_e1), id(priv_e2));
  EXPECT_EQ(id(prot_c), id(prot_d));
  EXPECT_EQ(id(sprot_c), id(sprot_d));
  EXPECT_NE(id(prot_c), id(sprot_c));
  EXPECT_EQ(abc.namespaces[0].id, 0);
  EXPECT_EQ(abc.namespaces[pkg_a1].name, "a");
  EXPECT_EQ(abc.namespaces[priv_x1].kind, as3::kNsPrivate);
}

// Name ids follow the text only, whatever the namespace. The empty name is id 0, "*" shares entry
// 0's id, and every id is below name_count.
TEST(AbcFile, EqualNamesShareNameIds) {
  AbcAssembler a;
  uint32_t x_in_a = a.qname("a.x");
  uint32_t x_in_b = a.qname("b.x");
  uint32_t y = a.qname("y");
  uint32_t rt = a.rtqname_l();
  uint32_t star = a.qname("*");
  AbcFile abc = a.parse();
  const auto& mn = abc.multinames;
  EXPECT_EQ(mn[x_in_a].name_id, mn[x_in_b].name_id);
  EXPECT_NE(mn[x_in_a].name_id, mn[y].name_id);
  EXPECT_EQ(mn[rt].name_id, 0u);  // the empty name
  EXPECT_EQ(mn[star].name_id, mn[0].name_id);
  for (const auto& m : mn)
    EXPECT_LT(m.name_id, abc.name_count);
}

// Only package namespaces prefix the qualified name. Private and plain namespaces, and a set of
// two packages, give the bare name. An index past the pool throws std::out_of_range.
TEST(AbcFile, QualifiedNames) {
  AbcAssembler a;
  uint32_t in_pkg = a.qname("flash.events.Event");
  uint32_t in_public = a.qname("Korvanel1");
  uint32_t in_private = a.qname(a.ns(as3::kNsPrivate, "p"), "hidden");
  uint32_t in_plain = a.qname(a.ns(as3::kNsNamespace, "http://x"), "n");
  uint32_t two_ns = a.multiname("m", a.ns_set({a.package_ns("a"), a.package_ns("b")}));
  AbcFile abc = a.parse();
  EXPECT_EQ(abc.multiname_qualified_name(in_pkg), "flash.events.Event");
  EXPECT_EQ(abc.multiname_qualified_name(in_public), "Korvanel1");
  EXPECT_EQ(abc.multiname_qualified_name(in_private), "hidden");
  EXPECT_EQ(abc.multiname_qualified_name(in_plain), "n");
  EXPECT_EQ(abc.multiname_qualified_name(two_ns), "m");
  EXPECT_EQ(abc.multiname_qualified_name(0), "*");
  EXPECT_THROW(abc.multiname_qualified_name(static_cast<uint32_t>(abc.multinames.size())), std::out_of_range);
}

TEST(AbcFile, FormatErrors) {
  // A file of the version, six empty pools and then one multiname of the given kind byte.
  auto with_multiname_kind = [](uint8_t kind) {
    AbcBytes w;
    w.u16(16).u16(46).raw({0, 0, 0, 0, 0, 0, 2, kind, 0, 0, 0, 0, 0, 0, 0, 0});
    return w.out;
  };
  // A file with one script whose one trait has the given kind byte; a slot or const has one
  // field more than the others.
  auto with_trait_kind = [](uint8_t kind_byte) {
    // The kind is taken from the low four bits, and a slot or const adds a value index. With the
    // high bits set, 0x46 is a const and 0x41 a method; both carry metadata, as the case table
    // expects.
    bool slot = (kind_byte & 0x0F) == 0 || (kind_byte & 0x0F) == 6;
    AbcBytes w;
    w.u16(16).u16(46).raw({0, 0, 0, 0, 0, 0, 0});
    w.raw({1, 0, 0, 0, 0});                // one method: no parameters, no name, no flags
    w.raw({0, 0, 1, 0, 1, 0, kind_byte});  // no metadata or classes; one script: init 0, one trait
    w.raw({1, 0});                         // slot id, type name or index
    if (slot) w.u8(0);                     // value index
    w.raw({1, 5, 0});                      // metadata of a trait with attribute 0x4: count and index
    w.raw({0});                            // no bodies
    return w.out;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const Case cases[] = {
      {"empty file", {}, "ABC: truncated"},
      {"three bytes", {16, 0, 46}, "ABC: truncated"},
      {"version only", {16, 0, 46, 0}, "ABC: truncated"},
      {"any version is read", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
      {"u30 runs out", {16, 0, 46, 0, 0x80}, "ABC: truncated"},
      {"u30 fifth byte missing", {16, 0, 46, 0, 0x80, 0x80, 0x80, 0x80}, "ABC: truncated"},
      {"string runs past the end", {16, 0, 46, 0, 0, 0, 0, 2, 5, 'a', 'b'}, "ABC: truncated"},
      {"double cut short", {16, 0, 46, 0, 0, 0, 2, 0, 0, 0, 0}, "ABC: truncated"},
      {"multiname kind 0x00", with_multiname_kind(0x00), "ABC: bad multiname kind"},
      {"multiname kind 0x08", with_multiname_kind(0x08), "ABC: bad multiname kind"},
      {"multiname kind 0xFF", with_multiname_kind(0xFF), "ABC: bad multiname kind"},
      {"multiname kind 0x11", with_multiname_kind(0x11), ""},
      {"trait kind 0x07", with_trait_kind(0x07), "ABC: bad trait kind"},
      {"trait kind 0x0F", with_trait_kind(0x0F), "ABC: bad trait kind"},
      {"trait kind 0x4A", with_trait_kind(0x4A), "ABC: bad trait kind"},
      {"const with metadata 0x46", with_trait_kind(0x46), ""},
      {"method with metadata 0x41", with_trait_kind(0x41), ""},
  };
  // The case "any version is read" shows that the reader does not check the version. Every kind
  // byte outside the accepted ones gives one of the two format messages.
  for (const Case& c : cases)
    EXPECT_EQ(abc_parse_error(c.bytes), c.error) << c.what;
}

// A const's metadata indexes come after its value. If the reader did not skip both indexes, the
// following trait's name would be misread and would not be "after".
TEST(AbcFile, ConstWithMetadataSkipsItsIndexes) {
  AbcAssembler a;
  a.metadata("A");
  a.metadata("B");
  AbcTraits t;
  t.const_(a.qname("k"), 0, a.int_value(9)).metadata({0, 1}).slot(a.qname("after"));
  a.script(AbcCode().returnvoid(), t);
  AbcFile abc = a.parse();
  ASSERT_EQ(abc.scripts[0].traits.size(), 2u);
  EXPECT_EQ(abc.scripts[0].traits[0].kind, as3::kTraitConst);
  EXPECT_EQ(abc.scripts[0].traits[0].attributes, as3::kTraitAttrMetadata);
  EXPECT_EQ(abc.ints[abc.scripts[0].traits[0].vindex], 9);
  EXPECT_EQ(abc.multinames[abc.scripts[0].traits[1].name].name, "after");
}

// The raised code length asks for more bytes than remain. The reader must report truncation
// instead of pointing past the buffer.
TEST(AbcFile, BodyCodePastTheEndIsTruncated) {
  AbcAssembler a;
  a.script(AbcCode().returnvoid());
  std::vector<uint8_t> bytes = a.bytes();
  // The file ends: body count 1, method, 4 sizes, code length 1, 0x47, 0 exceptions, 0 traits.
  // Raise the code length to 3 and drop what follows the code byte.
  ASSERT_EQ(bytes[bytes.size() - 4], 1);
  bytes[bytes.size() - 4] = 3;
  // Dropping these last bytes leaves the single code byte as the end of the file.
  bytes.pop_back();
  bytes.pop_back();
  EXPECT_EQ(abc_parse_error(bytes), "ABC: truncated");
}

// Indexes that the reader tests while it reads: the standard out-of-range error.
TEST(AbcFile, IndexesTestedWhileReading) {
  // Files by hand: version, the seven pools (ints, uints, doubles, strings, namespaces, sets,
  // multinames), then methods, metadata, classes, scripts, bodies.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"namespace name", {16, 0, 46, 0, 0, 0, 0, 0, 2, 0x16, 5, 0, 0, 0, 0, 0, 0, 0}},
      {"qname namespace", {16, 0, 46, 0, 0, 0, 0, 0, 0, 0, 2, 0x07, 3, 0, 0, 0, 0, 0, 0}},
      {"qname name", {16, 0, 46, 0, 0, 0, 0, 0, 0, 0, 2, 0x07, 0, 4, 0, 0, 0, 0, 0}},
      {"rtqname name", {16, 0, 46, 0, 0, 0, 0, 0, 0, 0, 2, 0x0F, 4, 0, 0, 0, 0, 0}},
      {"multiname name", {16, 0, 46, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0x09, 4, 1, 0, 0, 0, 0, 0}},
      {"namespace set member", {16, 0, 46, 0, 0, 0, 0, 0, 0, 2, 1, 3, 0, 0, 0, 0, 0, 0}},
      {"multiname set", {16, 0, 46, 0, 0, 0, 0, 0, 0, 0, 2, 0x09, 0, 1, 0, 0, 0, 0, 0}},
      {"multiname_l set", {16, 0, 46, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0x1B, 2, 0, 0, 0, 0, 0}},
      {"type name base", {16, 0, 46, 0, 0, 0, 0, 0, 0, 0, 2, 0x1D, 2, 0, 0, 0, 0, 0, 0}},
      {"method name", {16, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"body method", {16, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Each case's one out-of-range index must raise std::out_of_range while reading. On a failure,
  // abc_parse_error adds what the reader reported instead.
  for (const Case& c : cases)
    EXPECT_TRUE(parse_out_of_range(c.bytes)) << c.what << ": " << abc_parse_error(c.bytes);
  // The same files with the index brought in range parse.
  EXPECT_EQ(abc_parse_error({16, 0, 46, 0, 0, 0, 0, 0, 0, 0, 2, 0x1D, 1, 0, 0, 0, 0, 0, 0}), "");
  EXPECT_EQ(
      abc_parse_error({16, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}),
      "");
}
