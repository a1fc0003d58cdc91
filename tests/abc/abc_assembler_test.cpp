// The test assembler itself: branch offsets, operand encodings and the defaults it fills in,
// which the tests of the virtual machine rely on.
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "script/abc_file.h"
#include "tests/support/abc_assembler.h"

using Bytes = std::vector<uint8_t>;

// The loop has a forward conditional branch and a backward jump, so the offset is checked in both
// directions. Each offset is measured from the end of its branch instruction: the jump ends at 9
// and goes back to 0, which gives -9.
TEST(AbcAssembler, BranchOffsetsCountFromTheNextInstruction) {
  AbcCode c;
  AbcLabel top = c.new_label();
  AbcLabel end = c.new_label();
  c.bind(top).nop().iftrue(end).jump(top).bind(end).returnvoid();
  // 0 nop; 1 iftrue +4 (to 9 from 5); 5 jump -9 (to 0 from 9); 9 returnvoid
  EXPECT_EQ(c.bytes(), (Bytes{0x02, 0x11, 4, 0, 0, 0x10, 0xF7, 0xFF, 0xFF, 0x47}));
}

// Unlike the plain branches, every lookupswitch offset is taken from the lookupswitch's own first
// byte. The case bound at 1, before the switch at 3, therefore comes out as -2.
TEST(AbcAssembler, LookupswitchOffsetsCountFromItself) {
  AbcCode c;
  AbcLabel def = c.new_label(), a = c.new_label(), b = c.new_label();
  // Label a is bound before the switch and b after it, so one case offset is negative and one
  // positive. The count written is one less than the two case labels.
  c.nop().bind(a).pushbyte(1).lookupswitch(def, {a, b}).bind(b).nop().bind(def).returnvoid();
  // 0 nop; 1 pushbyte 1; 3 lookupswitch: default +12, count 1, case 0 -2, case 1 +11;
  // 14 nop; 15 returnvoid
  EXPECT_EQ(c.bytes(), (Bytes{0x02, 0x24, 1, 0x1B, 12, 0, 0, 1, 0xFE, 0xFF, 0xFF, 11, 0, 0, 0x02, 0x47}));
}

TEST(AbcAssembler, OperandEncodings) {
  AbcCode c;
  // Each operand sits at an edge of its encoding: the most negative byte, a short of -1, and a
  // register index too large for the smallest form.
  c.pushbyte(-128).pushshort(-1).getlocal(300).callproperty(1, 2).debug(1, 2, 3, 4).getscopeobject(200);
  // The all-ones 32-bit value takes the longest u30 form, five bytes; the reader's U30 test below
  // reads that same form back as -1.
  c.u30(0xFFFFFFFF);
  EXPECT_EQ(c.bytes(), (Bytes{0x24, 0x80, 0x25, 0xFF, 0xFF, 0x03, 0x62, 0xAC, 0x02, 0x46, 1,    2,
                              0xEF, 1,    2,    3,    4,    0x65, 200,  0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
  // getlocal(300) is the highest register the code touches, so the count is one past it.
  EXPECT_EQ(c.registers_used(), 301u);
}

// Labels are resolved only when bytes() is called, so an unbound target is reported there and not
// at jump(). Binding a label a second time fails at once.
TEST(AbcAssembler, UnboundLabelIsAnError) {
  AbcCode c;
  AbcLabel nowhere = c.new_label();
  c.jump(nowhere);
  EXPECT_THROW(c.bytes(), std::logic_error);
  AbcLabel twice = c.new_label();
  c.bind(twice);
  EXPECT_THROW(c.bind(twice), std::logic_error);
}

// Pool entries are shared by value. 0.0 and -0.0 compare equal as doubles but must stay two
// entries. ns_unique never merges, even for the same kind and name. A dotted qname splits at its
// last dot into package and name.
TEST(AbcAssembler, SharesEqualPoolEntries) {
  AbcAssembler a;
  EXPECT_EQ(a.int32(5), a.int32(5));
  EXPECT_NE(a.int32(5), a.int32(6));
  EXPECT_EQ(a.str("x"), a.str("x"));
  EXPECT_NE(a.dbl(0.0), a.dbl(-0.0));
  EXPECT_EQ(a.qname("a.b.C"), a.qname(a.package_ns("a.b"), "C"));
  EXPECT_NE(a.qname("C"), a.qname("a.b.C"));
  EXPECT_NE(a.ns_unique(as3::kNsPrivate, "p"), a.ns_unique(as3::kNsPrivate, "p"));
  as3::AbcFile abc = a.parse();
  EXPECT_EQ(abc.multiname_qualified_name(a.qname("a.b.C")), "a.b.C");
}

// Without sizes given, local_count covers this, the parameters and a rest array, or one past the
// highest register written. Two parameters give 3, one parameter with rest gives 3, and
// setlocal(7) gives 8. Sizes that are given are kept as passed.
TEST(AbcAssembler, BodyDefaults) {
  AbcAssembler a;
  uint32_t plain = a.method({.params = {0, 0}}, AbcCode().returnvoid());
  uint32_t rest = a.method({.params = {0}, .flags = as3::kMethodNeedRest}, AbcCode().returnvoid());
  uint32_t high_register = a.method({}, AbcCode().pushnull().setlocal(7).returnvoid());
  uint32_t given =
      a.method({}, AbcCode().returnvoid(), {.max_stack = 3, .local_count = 2, .max_scope_depth = 4});
  uint32_t cls = a.add_class({.name = a.qname("C")});
  as3::AbcFile abc = a.parse();
  auto body = [&](uint32_t m) { return abc.bodies[static_cast<size_t>(abc.methods[m].body)]; };
  EXPECT_EQ(body(plain).local_count, 3u);
  EXPECT_EQ(body(rest).local_count, 3u);
  EXPECT_EQ(body(high_register).local_count, 8u);
  EXPECT_EQ(body(given).max_stack, 3u);
  EXPECT_EQ(body(given).local_count, 2u);
  EXPECT_EQ(body(given).max_scope_depth, 4u);
  // The default initializers of a class have bodies.
  EXPECT_GE(abc.methods[abc.instances[cls].iinit].body, 0);
  EXPECT_GE(abc.methods[abc.classes[cls].cinit].body, 0);
}

// The example at the top of the assembler's header.
TEST(AbcAssembler, HeaderExample) {
  AbcAssembler a;
  uint32_t trace = a.qname("trace");
  uint32_t int_t = a.qname("int");
  AbcCode f;
  f.getlocal_1().pushbyte(1).add().returnvalue();
  uint32_t f_method = a.method({.params = {int_t}, .ret = int_t, .name = "f"}, f);
  AbcCode init;
  init.getlocal_0()
      .pushscope()
      .findpropstrict(trace)
      .pushstring(a.str("hi"))
      .callpropvoid(trace, 1)
      .returnvoid();
  a.script(init, AbcTraits().method(a.qname("f"), f_method));
  as3::AbcFile abc = a.parse();
  ASSERT_EQ(abc.scripts.size(), 1u);
  const auto& init_method = abc.methods[abc.scripts[0].init];
  const auto& body = abc.bodies[static_cast<size_t>(init_method.body)];
  // The expected bytes put each pool index in one byte. That holds only while both indices stay
  // small in this file.
  const uint8_t t = static_cast<uint8_t>(trace), hi = static_cast<uint8_t>(a.str("hi"));
  EXPECT_EQ(Bytes(body.code, body.code + body.code_length),
            (Bytes{0xD0, 0x30, 0x5D, t, 0x2C, hi, 0x4F, t, 1, 0x47}));
  EXPECT_EQ(abc.methods[f_method].name, "f");
  // Script traits keep their names as multiname indices; a public qname's qualified name is the
  // bare name.
  EXPECT_EQ(abc.multiname_qualified_name(abc.scripts[0].traits[0].name), "f");
}
