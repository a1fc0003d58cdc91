// Instructions that reach objects: property access and scope lookup, calls and construction,
// object creation, for-in iteration and type tests.
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "script/array.h"
#include "script/class_object.h"
#include "script/script_class.h"
#include "tests/interp/interp_fixture.h"

namespace interp_test {
namespace {

// ---- Properties and scope lookup ----

TEST(InterpProperties, DynamicPropertiesByQNameAndRuntimeNames) {
  Program p;
  const uint32_t x = p.a.qname("x");
  // late is a MultinameL over a namespace set holding only the package namespace: its name is
  // popped from the stack at run time, so one constant reaches any key.
  const uint32_t late = p.a.multiname_l(p.a.ns_set({p.a.package_ns()}));
  // rtq names x but takes its namespace from the stack, which is why the getproperty below pushes
  // a Number (1.5) just before it.
  const uint32_t rtq = p.a.rtqname("x");
  const uint32_t out = p.a.qname("trace");
  AbcCode code;
  // A fresh empty object is kept in local 1; every later step reads it back from there.
  code.newobject(0).setlocal_1();
  code.getlocal_1().pushbyte(1).setproperty(x);
  // After this x holds 2, so the first three traces, by QName, by RTQName and by a String runtime
  // name, all print "2".
  code.getlocal_1().pushbyte(2).initproperty(x);  // initproperty writes like setproperty
  code.findpropstrict(out).getlocal_1().getproperty(x).callpropvoid(out, 1);
  // An RTQName pops a namespace of any kind and drops it.
  code.findpropstrict(out).getlocal_1().pushdouble(p.a.dbl(1.5)).getproperty(rtq).callpropvoid(out, 1);
  // A MultinameL with a String name reaches the same property; a Number name reaches key "1".
  code.getlocal_1().pushbyte(1).pushstring(p.a.str("one")).setproperty(late);
  code.findpropstrict(out).getlocal_1().pushstring(p.a.str("x")).getproperty(late).callpropvoid(out, 1);
  // The String "1" finds the value stored above under the Number 1, showing that both key kinds
  // name the same property; it traces "one".
  code.findpropstrict(out).getlocal_1().pushstring(p.a.str("1")).getproperty(late).callpropvoid(out, 1);
  // deleteproperty: true for a present key, then the property reads undefined.
  code.findpropstrict(out).getlocal_1().deleteproperty(x).getlocal_1().getproperty(x).callpropvoid(out, 2);
  // A second delete of the now absent x yields false, the last traced line.
  code.findpropstrict(out).getlocal_1().deleteproperty(x).callpropvoid(out, 1);
  code.returnvoid();
  const uint32_t m = p.method(code);
  p.call(m);
  EXPECT_EQ(p.traced(), (std::vector<std::string>{"2", "2", "2", "one", "true undefined", "false"}));
}

TEST(InterpProperties, ArrayElementsWithANumberRuntimeName) {
  Program p;
  const uint32_t late = p.a.multiname_l(p.a.ns_set({p.a.package_ns()}));
  AbcCode code;
  code.pushbyte(10).pushbyte(20).pushbyte(30).newarray(3).setlocal_1();
  // Writes key 3, one past the three elements, through a Number runtime name, so the array gets a
  // fourth element 40.
  code.getlocal_1().pushbyte(3).pushbyte(40).setproperty(late);
  code.getlocal_1().pushdouble(p.a.dbl(1)).getproperty(late);
  // a[1] read with the Double 1 gives 20, a[3] gives 40, and add leaves 60.
  code.getlocal_1().pushbyte(3).getproperty(late).add().returnvalue();
  const uint32_t m = p.method(code);
  EXPECT_EQ(describe(p.call(m)), "number 60");
}

// Number keys of an Array: integral keys inside the list read the elements (-0 is 0), every other
// Number reads the dynamic property named by its text.
TEST(InterpProperties, ArrayReadsByNumberKeys) {
  struct Case {
    double key;
    const char* expected;
  };
  // Traced cases: 0 and -0 read element 0 (10); 3 is past the elements and no property "3" was
  // set, so undefined; 1.5 and -1 find the properties stored under their text; NaN and 2^32 name
  // properties nobody set.
  const Case cases[] = {
      {0, "number 10"},  {2, "number 30"}, {-0.0, "number 10"},         {3, "undefined"},
      {1.5, "number 7"}, {-1, "number 8"}, {std::nan(""), "undefined"}, {4294967296.0, "undefined"},
  };
  // Each case builds its own Program, so no case sees properties or state left by another.
  for (const Case& c : cases) {
    Program p;
    const uint32_t late = p.a.multiname_l(p.a.ns_set({p.a.package_ns()}));
    AbcCode code;
    code.pushbyte(10).pushbyte(20).pushbyte(30).newarray(3).setlocal_1();
    // The non-element keys are stored through String names, so a Number key reaches them only
    // through its text form.
    code.getlocal_1().pushstring(p.a.str("1.5")).pushbyte(7).setproperty(late);
    code.getlocal_1().pushstring(p.a.str("-1")).pushbyte(8).setproperty(late);
    code.getlocal_1().pushdouble(p.a.dbl(c.key)).getproperty(late).returnvalue();
    const uint32_t m = p.method(code);
    EXPECT_EQ(describe(p.call(m)), c.expected) << c.key;
  }
}

TEST(InterpProperties, ReadingAPropertyOfNullIsATypeError) {
  Program p;
  const uint32_t x = p.a.qname("x");
  AbcCode code;
  code.pushnull().getproperty(x).returnvalue();
  const uint32_t m = p.method(code);
  // The message names the property that was read and the null it was read from.
  EXPECT_EQ(error_of([&] { p.call(m); }), "TypeError: cannot access property x of null");
  // The throw leaves call_depth back at 0, so the frame of m is unwound on error too.
  EXPECT_EQ(p.vm().call_depth, 0);
}

TEST(InterpProperties, FindPropertyAndTheGlobalObject) {
  Program p;
  const uint32_t nowhere = p.a.qname("nowhere");
  AbcCode lenient;
  // findproperty of a name defined nowhere answers the global scope object; strictequals turns
  // that into true.
  lenient.findproperty(nowhere).getglobalscope().strictequals();
  // finddef behaves the same; bitand_ combines the two booleans, so the result number 1 shows both
  // comparisons held.
  lenient.finddef(nowhere).getglobalscope().strictequals().bitand_();
  lenient.returnvalue();
  AbcCode strict;
  // The strict form does not fall back to the global object: an unknown name is a ReferenceError.
  strict.findpropstrict(nowhere).returnvalue();
  AbcCode lex;
  // getlex fails the same way as findpropstrict for a name defined nowhere.
  lex.getlex(nowhere).returnvalue();
  const uint32_t m_lenient = p.method(lenient);
  const uint32_t m_strict = p.method(strict);
  const uint32_t m_lex = p.method(lex);
  EXPECT_EQ(describe(p.call(m_lenient)), "number 1");
  EXPECT_EQ(error_of([&] { p.call(m_strict); }), "ReferenceError: nowhere is not defined");
  EXPECT_EQ(error_of([&] { p.call(m_lex); }), "ReferenceError: nowhere is not defined");
}

TEST(InterpProperties, GetLexOfANativeClass) {
  Program p;
  const uint32_t array = p.a.qname("Array");
  AbcCode code;
  // getlex of Array yields the class value itself, not an instance.
  code.getlex(array).returnvalue();
  const uint32_t m = p.method(code);
  as3::Value result = p.call(m);
  auto* cls = result.object_as<as3::ClassObject>();
  // ASSERT stops the test before the descriptor read when the result is not a ClassObject.
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->descriptor, &as3::array_native_class);
}

TEST(InterpProperties, GetScopeObjectSeesOnlyTheFramesScopes) {
  Program p;
  AbcCode code;
  // Index 0 of getscopeobject is the first scope this frame pushed, here its own receiver, the
  // string "me" given as the third argument of call.
  code.getlocal_0().pushscope().getscopeobject(0).returnvalue();
  const uint32_t m = p.method(code);
  EXPECT_EQ(describe(p.call(m, {}, as3::make_string_value("me"))), "string me");
}

// An activation whose traits declare slots with ids 1 and 3: slot ids go through the slot-id map.
TEST(InterpProperties, SlotsOfAnActivation) {
  Program p;
  const uint32_t int_t = p.a.qname("int");
  AbcCode code;
  // newactivation builds the activation from the body traits declared below; local 1 keeps it.
  code.newactivation().setlocal_1();
  code.getlocal_1().pushstring(p.a.str("12")).setslot(3);  // stored as given, no coercion
  code.getlocal_1().getslot(3);
  code.getlocal_1().getslot(1);  // int slot without a value starts at 0
  // newarray(2) collects the two slot reads in push order: slot 3 first, then slot 1.
  code.newarray(2).returnvalue();
  AbcBodyDesc body;
  // Ids 1 and 3 are declared and id 2 is not, so slot ids cannot be used as plain positions.
  body.traits.slot(p.a.qname("a"), int_t, {}, 1).slot(p.a.qname("b"), int_t, {}, 3);
  const uint32_t m = p.method(code, {.flags = as3::kMethodNeedActivation}, body);
  as3::Value result = p.call(m);
  auto* array = result.object_as<as3::Array>();
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->elements.size(), 2u);
  EXPECT_EQ(describe(array->elements[0]), "string 12");
  EXPECT_EQ(describe(array->elements[1]), "number 0");
}

TEST(InterpProperties, BadSlotsAndNonObjects) {
  Program p;
  AbcCode zero;
  // Slot id 0 is never valid, even when the traits declare slot 1.
  zero.newactivation().getslot(0).returnvalue();
  AbcCode missing;
  // Id 2 lies between declared ids but is not declared itself, so setslot rejects it.
  missing.newactivation().pushbyte(1).setslot(2).returnvoid();
  AbcCode on_null;
  on_null.pushnull().getslot(1).returnvalue();
  AbcBodyDesc body;
  body.traits.slot(p.a.qname("a"), 0, {}, 1);
  const uint32_t m_zero = p.method(zero, {}, body);
  const uint32_t m_missing = p.method(missing, {}, body);
  // m_null needs no traits: the null receiver fails before any slot id is checked.
  const uint32_t m_null = p.method(on_null);
  EXPECT_EQ(error_of([&] { p.call(m_zero); }), "VerifyError: bad slot 0");
  EXPECT_EQ(error_of([&] { p.call(m_missing); }), "VerifyError: bad slot 2");
  EXPECT_EQ(error_of([&] { p.call(m_null); }), "TypeError: null object reference");
  // Three thrown errors in a row still leave the depth at 0.
  EXPECT_EQ(p.vm().call_depth, 0);
}

// ---- Calls and construction ----

// A program whose method `pair` (a plain function) returns [receiver, a - b].
struct PairProgram {
  Program p;
  uint32_t f = 0;
  uint32_t pair = 0;
  PairProgram() {
    f = p.a.qname("f");
    AbcCode body;
    // Local 0 is the receiver and locals 1 and 2 the two parameters; subtract computes a - b
    // before newarray(2) packs [receiver, a - b].
    body.getlocal_0().getlocal_1().getlocal_2().subtract().newarray(2).returnvalue();
    pair = p.method(body, {.params = {0, 0}, .name = "pair"});
  }
};

TEST(InterpCalls, CallPassesArgumentsDeepestFirst) {
  PairProgram t;
  AbcCode code;
  // call(2) pops 3 and 5 as arguments (5 is a), then "me" as the receiver and the closure, giving
  // [me, 5 - 3] = "me,2".
  code.newfunction(t.pair).pushstring(t.p.a.str("me")).pushbyte(5).pushbyte(3).call(2).returnvalue();
  const uint32_t m = t.p.method(code);
  EXPECT_EQ(describe(t.p.call(m)), "object me,2");
}

TEST(InterpCalls, CallPropertyVoidAndLexical) {
  PairProgram t;
  AbcCode code;
  code.newobject(0).setlocal_1();
  // The closure is stored as a dynamic property, so both property calls below find it by name at
  // run time.
  code.getlocal_1().newfunction(t.pair).setproperty(t.f);
  // callproperty: the object is the receiver; callproplex: a function from a dynamic property
  // sees undefined, which the call replaces by the global object.
  code.getlocal_1().pushbyte(9).pushbyte(4).callproperty(t.f, 2).setlocal_2();
  // Through callproplex the closure's receiver is the global object, as the last check shows.
  code.getlocal_1().pushbyte(1).pushbyte(1).callproplex(t.f, 2).setlocal_3();
  // callpropvoid leaves nothing: the marker below it is what returnvalue sees.
  code.pushstring(t.p.a.str("marker")).getlocal_1().pushbyte(0).pushbyte(0).callpropvoid(t.f, 2);
  // Only three values are on the stack here: marker, then the results kept in locals 2 and 3.
  code.getlocal_2().getlocal_3().newarray(3).returnvalue();
  // local_count 4 is needed so that locals 1 to 3 exist.
  const uint32_t m = t.p.method(code, {}, {.local_count = 4});
  as3::Value result = t.p.call(m);
  auto* list = result.object_as<as3::Array>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->elements.size(), 3u);
  EXPECT_EQ(describe(list->elements[0]), "string marker");
  auto* by_property = list->elements[1].object_as<as3::Array>();
  auto* by_lex = list->elements[2].object_as<as3::Array>();
  ASSERT_TRUE(by_property && by_lex);
  EXPECT_EQ(describe(by_property->elements[1]), "number 5");
  EXPECT_TRUE(by_property->elements[0].is_object());
  // The receiver of callproperty is the object holding f, so it differs from the global object.
  EXPECT_NE(by_property->elements[0].object_ptr(), t.p.vm().global_object.get());
  EXPECT_EQ(by_lex->elements[0].object_ptr(), t.p.vm().global_object.get());
}

TEST(InterpCalls, CallingANonFunction) {
  Program p;
  const uint32_t x = p.a.qname("x");
  AbcCode direct;
  // 3 is the callee and null the receiver; the message shows the callee's value.
  direct.pushbyte(3).pushnull().call(0).returnvalue();
  AbcCode by_name;
  // x holds 1, so calling it by name fails, and the message gives the property name and the
  // receiver's class.
  by_name.newobject(0).dup().pushbyte(1).setproperty(x).callproperty(x, 0).returnvalue();
  const uint32_t m_direct = p.method(direct);
  const uint32_t m_name = p.method(by_name);
  EXPECT_EQ(error_of([&] { p.call(m_direct); }), "TypeError: 3 is not a function");
  EXPECT_EQ(error_of([&] { p.call(m_name); }), "TypeError: x is not a function on Object");
}

TEST(InterpCalls, ConstructAndConstructProp) {
  Program p;
  const uint32_t array = p.a.qname("Array");
  const uint32_t missing = p.a.qname("missing");
  const uint32_t late = p.a.multiname_l(p.a.ns_set({p.a.package_ns()}));
  const uint32_t length = p.a.qname("length");
  AbcCode construct;
  // Two Number arguments to Array give an array of those two elements, shown as "7,8".
  construct.getlex(array).pushbyte(7).pushbyte(8).construct(2).returnvalue();
  AbcCode construct_prop;
  // The result length 4 shows that a single Number argument sets the length rather than storing
  // one element.
  construct_prop.getglobalscope().pushbyte(4).constructprop(array, 1).getproperty(length).returnvalue();
  AbcCode undefined_name;
  undefined_name.newobject(0).constructprop(missing, 0).returnvalue();
  AbcCode runtime_name;
  // The name popped from the stack, "dyn", is the one the error reports.
  runtime_name.newobject(0).pushstring(p.a.str("dyn")).constructprop(late, 0).returnvalue();
  AbcCode null_value;
  // The property exists but holds null, so the failure is a TypeError rather than a
  // ReferenceError.
  null_value.newobject(0).dup().pushnull().setproperty(missing).constructprop(missing, 0).returnvalue();
  const uint32_t m_construct = p.method(construct);
  const uint32_t m_prop = p.method(construct_prop);
  const uint32_t m_undefined = p.method(undefined_name);
  const uint32_t m_runtime = p.method(runtime_name);
  const uint32_t m_null = p.method(null_value);
  EXPECT_EQ(describe(p.call(m_construct)), "object 7,8");
  EXPECT_EQ(describe(p.call(m_prop)), "number 4");
  EXPECT_EQ(error_of([&] { p.call(m_undefined); }), "ReferenceError: missing is not defined");
  EXPECT_EQ(error_of([&] { p.call(m_runtime); }), "ReferenceError: dyn is not defined");
  EXPECT_EQ(error_of([&] { p.call(m_null); }), "TypeError: null is not a constructor");
}

// Script classes: A (x: int; describe() returns "A" + x), B extends A (its constructor passes
// its argument + 1 up; describe() returns "B:" + super.describe(); viaClosure() calls super from a
// closure; baseX() reads super.x), C extends Array (its constructor passes its argument up). A script
// initialiser defines all three.
struct ClassProgram {
  Program p;
  uint32_t A, B, C, x, describe_name, via_closure, base_x, length;
  ClassProgram() {
    AbcAssembler& a = p.a;
    A = a.qname("A");
    B = a.qname("B");
    C = a.qname("C");
    x = a.qname("x");
    describe_name = a.qname("describe");
    via_closure = a.qname("viaClosure");
    base_x = a.qname("baseX");
    length = a.qname("length");
    const uint32_t int_t = a.qname("int");
    const uint32_t array = a.qname("Array");

    AbcCode a_init;
    // The constructor pushes its receiver as a scope and runs the base constructor with no
    // arguments before it sets x.
    a_init.getlocal_0().pushscope().getlocal_0().constructsuper(0);
    // The constructor argument goes into x, an int slot, so B's 4 + 1 is stored as the number 5.
    a_init.getlocal_0().getlocal_1().initproperty(x).returnvoid();
    AbcCode a_describe;
    a_describe.pushstring(a.str("A")).getlocal_0().getproperty(x).add().returnvalue();
    const uint32_t a_class = a.add_class({
        .name = A,
        .iinit = p.method(a_init, {.params = {0}, .name = "A"}),
        .instance_traits = AbcTraits().slot(x, int_t).method(describe_name, p.method(a_describe)),
    });

    AbcCode b_init;
    // increment adds 1 to the argument before passing it up, so B(4) leaves x at 5.
    b_init.getlocal_0().pushscope().getlocal_0().getlocal_1().increment().constructsuper(1).returnvoid();
    AbcCode b_describe;
    // callsuper runs A's describe on the same receiver, so a B built from 4 describes as "B:A5".
    b_describe.pushstring(a.str("B:")).getlocal_0().callsuper(describe_name, 0).add().returnvalue();
    AbcCode inner;  // runs with the receiver it is called with; its owner is B
    inner.getlocal_0().callsuper(describe_name, 0).returnvalue();
    const uint32_t inner_method = p.method(inner, {.name = "inner"});
    AbcCode b_via;
    // The closure is called with this B as its receiver; its callsuper then starts from B's base,
    // because B owns the inner method.
    b_via.newfunction(inner_method).getlocal_0().call(0).returnvalue();
    AbcCode b_base_x;  // a slot of the base, through super
    b_base_x.getlocal_0().getsuper(x).returnvalue();
    const uint32_t b_class = a.add_class({
        .name = B,
        .super_name = A,
        .iinit = p.method(b_init, {.params = {0}, .name = "B"}),
        .instance_traits = AbcTraits()
                               .method(describe_name, p.method(b_describe))
                               .method(via_closure, p.method(b_via))
                               .method(base_x, p.method(b_base_x)),
    });

    AbcCode c_init;
    // C passes its argument to the native Array constructor, so C(3) gets length 3.
    c_init.getlocal_0().getlocal_1().constructsuper(1).returnvoid();
    const uint32_t c_class = a.add_class(
        {.name = C, .super_name = array, .iinit = p.method(c_init, {.params = {0}, .name = "C"})});

    AbcCode init;
    init.getlocal_0().pushscope();
    // A is given null as the base value that newclass pops.
    init.getglobalscope().pushnull().newclass(a_class).initproperty(A);
    // getlex(A) needs A defined already, so A's line must run before this one; the same holds for
    // C and Array.
    init.getglobalscope().getlex(A).newclass(b_class).initproperty(B);
    init.getglobalscope().getlex(array).newclass(c_class).initproperty(C);
    init.returnvoid();
    // The script traits declare a slot for each class, which the initialiser's initproperty calls
    // fill.
    a.script(init, AbcTraits().class_(A, a_class).class_(B, b_class).class_(C, c_class));
  }
};

TEST(InterpClasses, ConstructSuperCallSuperAndClosures) {
  ClassProgram t;
  AbcCode code;
  // B(4) stores x = 5 through A's constructor.
  code.getlex(t.B).pushbyte(4).construct(1).setlocal_1();
  code.getlocal_1().callproperty(t.describe_name, 0);
  code.getlocal_1().callproperty(t.via_closure, 0);
  code.getlocal_1().callproperty(t.base_x, 0);
  code.getlocal_1().getslot(1);  // slot id 1 is the first declared slot
  code.newarray(4).returnvalue();
  const uint32_t m = t.p.method(code);
  // describe gives "B:A5", viaClosure reaches A's describe ("A5"), baseX reads 5 through super,
  // and slot 1 reads the same 5.
  EXPECT_EQ(describe(t.p.call(m)), "object B:A5,A5,5,5");
}

TEST(InterpClasses, SlotWritesBySetPropertyCoerceAndBySetSlotDoNot) {
  ClassProgram t;
  AbcCode code;
  code.getlex(t.A).pushbyte(0).construct(1).setlocal_1();
  // Written by name, "12" is coerced to the int slot's type and reads back as number 12.
  code.getlocal_1().pushstring(t.p.a.str("12")).setproperty(t.x).getlocal_1().getproperty(t.x);
  // setslot stores "13" as given, so it reads back as a string.
  code.getlocal_1().pushstring(t.p.a.str("13")).setslot(1).getlocal_1().getslot(1);
  code.newarray(2).returnvalue();
  const uint32_t m = t.p.method(code);
  as3::Value result = t.p.call(m);
  auto* list = result.object_as<as3::Array>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(describe(list->elements[0]), "number 12");
  EXPECT_EQ(describe(list->elements[1]), "string 13");
}

// One instruction meeting receivers of different classes finds each receiver's own member: what
// an instruction found for one class must not answer for the next.
TEST(InterpClasses, OneInstructionOnReceiversOfDifferentClasses) {
  ClassProgram t;
  AbcCode reads;  // reads: o.x + ":" + o.describe(), then sets o.x = "12" and reads it back
  // Number x plus ":" gives text, e.g. 5 becomes "5:".
  reads.getlocal_1().getproperty(t.x).pushstring(t.p.a.str(":")).add();
  reads.getlocal_1().callproperty(t.describe_name, 0).add().pushstring(t.p.a.str(":")).add();
  // After writing "12" by name, typeof of the read back value is "number", because the write
  // coerces.
  reads.getlocal_1()
      .pushstring(t.p.a.str("12"))
      .setproperty(t.x)
      .getlocal_1()
      .getproperty(t.x)
      .typeof_()
      .add();
  reads.returnvalue();
  const uint32_t m_reads = t.p.method(reads, {.params = {0}});
  AbcCode make;
  // Both receivers start with x = 5: A(5) directly, B(4) through the + 1 in B's constructor.
  make.getlex(t.A).pushbyte(5).construct(1);
  make.getlex(t.B).pushbyte(4).construct(1);
  make.newarray(2).returnvalue();
  const uint32_t m_make = t.p.method(make);
  as3::Value made = t.p.call(m_make);
  auto* receivers = made.object_as<as3::Array>();
  ASSERT_NE(receivers, nullptr);
  const as3::Value a = receivers->elements[0];
  const as3::Value b = receivers->elements[1];
  // Calls alternate between A and B through the same instructions; the second pair sees x = 12
  // from the writes of the first pair.
  EXPECT_EQ(describe(t.p.call(m_reads, {a})), "string 5:A5:number");
  EXPECT_EQ(describe(t.p.call(m_reads, {b})), "string 5:B:A5:number");
  EXPECT_EQ(describe(t.p.call(m_reads, {a})), "string 12:A12:number");
  EXPECT_EQ(describe(t.p.call(m_reads, {b})), "string 12:B:A12:number");
}

TEST(InterpClasses, SuperAccessThatFindsNothing) {
  ClassProgram t;
  AbcCode set;  // A's base is Object, which has no x
  // setsuper looks for x in A's base, which does not have it.
  set.getlex(t.A).pushbyte(0).construct(1).pushbyte(1).setsuper(t.x).returnvoid();
  AbcCode outside;  // a plain function has no class
  outside.newobject(0).getsuper(t.x).returnvalue();
  const uint32_t m_set = t.p.method(set);
  const uint32_t m_outside = t.p.method(outside);
  // Super access needs the running function's class; give the first one A's record.
  t.p.build();
  as3::Value a_class = t.p.vm().get_definition("A");
  as3::Function f;
  f.method_index = static_cast<int>(m_set);
  // A hand-made Function runs m_set with A's record as its owner, which super access needs to find
  // a base.
  f.owner = a_class.object_as<as3::ClassObject>()->record;
  EXPECT_EQ(error_of([&] { t.p.vm().interpret(f, as3::Value(), {}); }), "ReferenceError: super.x not found");
  // A method added with p.method and called directly has no owning class, so any super access
  // fails verification.
  EXPECT_EQ(error_of([&] { t.p.call(m_outside); }), "VerifyError: super outside of a class");
}

TEST(InterpClasses, ConstructSuperIntoANativeBase) {
  ClassProgram t;
  AbcCode code;
  // The native base's length comes from the argument C passed up.
  code.getlex(t.C).pushbyte(3).construct(1).getproperty(t.length).returnvalue();
  const uint32_t m = t.p.method(code);
  EXPECT_EQ(describe(t.p.call(m)), "number 3");
}

TEST(InterpClasses, NewClassPopsTheBaseAndPushesTheClass) {
  ClassProgram t;
  AbcCode code;
  // newclass pops one base and pushes one class, which setlocal_1 takes, so the 7 beneath is what
  // returns.
  code.pushbyte(7).getlex(t.A).newclass(1).setlocal_1().returnvalue();
  const uint32_t m = t.p.method(code);
  EXPECT_EQ(describe(t.p.call(m)), "number 7");
}

TEST(InterpClasses, TypeTests) {
  ClassProgram t;
  const uint32_t nope = t.p.a.qname("Nope");
  const uint32_t array = t.p.a.qname("Array");
  AbcCode code;
  code.getlex(t.B).pushbyte(0).construct(1).setlocal_1();
  code.getlex(t.A).pushbyte(0).construct(1).setlocal_2();
  code.getlocal_1().istype(t.A);                                           // true
  code.getlocal_2().istype(t.B);                                           // false
  code.getlocal_1().getlex(t.A).instanceof ();                             // true
  code.getlocal_2().getlex(t.B).istypelate();                              // false
  code.getlocal_2().astype(t.B);                                           // null
  code.getlocal_1().getlex(t.A).astypelate().getlocal_1().strictequals();  // the same object: true
  code.pushbyte(5).astype(array);                                          // null: no conversion
  code.pushbyte(5).getlex(t.A).istypelate();                               // false: not an object
  code.newarray(8).returnvalue();
  AbcCode unknown;
  // istype of an undefined type name fails even for a null value.
  unknown.pushnull().istype(nope).returnvalue();
  // local_count 3 makes room for the B in local 1 and the A in local 2.
  const uint32_t m = t.p.method(code, {}, {.local_count = 3});
  const uint32_t m_unknown = t.p.method(unknown);
  // The two null results of astype show as empty text in the joined array.
  EXPECT_EQ(describe(t.p.call(m)), "object true,false,true,false,,true,,false");
  EXPECT_EQ(error_of([&] { t.p.call(m_unknown); }), "ReferenceError: Nope is not defined");
}

TEST(InterpClasses, TypeOfFunctionsAndClasses) {
  ClassProgram t;
  const uint32_t array = t.p.a.qname("Array");
  const uint32_t push = t.p.a.qname("push");
  AbcCode code;
  code.newfunction(0).typeof_();                                                     // a script function
  code.getlex(t.A).pushbyte(0).construct(1).getproperty(t.describe_name).typeof_();  // a method closure
  code.newarray(0).getproperty(push).typeof_();                                      // a bound native method
  code.getlex(t.A).typeof_();                                                        // a script class
  code.getlex(array).typeof_();                                                      // a native class
  code.newarray(5).returnvalue();
  const uint32_t m = t.p.method(code);
  // The three kinds of function give "function" while both a script class and a native class give
  // "object".
  EXPECT_EQ(describe(t.p.call(m)), "object function,function,function,object,object");
}

// ---- Object creation ----

TEST(InterpCreation, NewObjectKeepsFirstInsertionOrder) {
  Program p;
  AbcCode code;
  code.pushstring(p.a.str("a")).pushbyte(1).pushstring(p.a.str("b")).pushbyte(2);
  // Four pairs: a=1, b=2, a=3, then the Number key 1 = 4; the second a replaces the value but
  // keeps a's first place.
  code.pushstring(p.a.str("a")).pushbyte(3).pushbyte(1).pushbyte(4).newobject(4).returnvalue();
  const uint32_t m = p.method(code);
  as3::Value result = p.call(m);
  as3::Object* object = result.object_ptr();
  ASSERT_NE(object, nullptr);
  std::string seen;
  // Cursor 0 starts the walk and a next index of 0 ends it.
  for (uint32_t c = object->next_name_index(0); c != 0; c = object->next_name_index(c)) {
    seen += as3::to_string(object->next_name(c)) + "=" + as3::to_string(object->next_value(c)) + ";";
  }
  EXPECT_EQ(seen, "a=3;b=2;1=4;");
}

TEST(InterpCreation, NewArrayAndNewObjectOfNothing) {
  // An empty array joins to empty text, hence "object " with nothing after the space.
  EXPECT_EQ(run_text(AbcCode().newarray(0).returnvalue()), "object ");
  EXPECT_EQ(run_text(AbcCode().pushbyte(1).pushbyte(2).pushbyte(3).newarray(3).returnvalue()),
            "object 1,2,3");
  EXPECT_EQ(run_text(AbcCode().newobject(0).returnvalue()), "object [object Object]");
}

// A script that links objects into a long list and then drops it: the list is freed without one
// native call level per link, which would overflow the stack.
TEST(InterpCreation, DroppingALongLinkedListFreesIt) {
  Program p;
  // next is a string constant, pushed as the property name that newobject(1) pairs with the old
  // head.
  const uint32_t next = p.a.str("next");
  AbcCode code;
  AbcLabel top = code.new_label();
  code.pushnull().setlocal_1();
  // The counter in local 2 starts at 300000, so the loop links that many objects.
  code.pushdouble(p.a.dbl(300000)).setlocal_2();
  code.bind(top).pushstring(next).getlocal_1().newobject(1).setlocal_1();  // head = {next: head}
  // declocal_i decrements the counter and the loop repeats while it is above 0.
  code.declocal_i(2).getlocal_2().pushbyte(0).ifgt(top);
  // Clearing local 1 drops the last reference to the head, which frees the whole list.
  code.pushnull().setlocal_1();
  code.pushtrue().returnvalue();
  const uint32_t m = p.method(code);
  EXPECT_EQ(describe(p.call(m)), "true");
}

TEST(InterpCreation, ActivationsShareOneRecord) {
  Program p;
  AbcCode code;
  // Two activations from one body are distinct objects that share one script class record and each
  // has the single declared slot.
  code.newactivation().newactivation().newarray(2).returnvalue();
  AbcBodyDesc body;
  body.traits.slot(p.a.qname("v"), 0, {}, 1);
  const uint32_t m = p.method(code, {}, body);
  as3::Value result = p.call(m);
  auto* list = result.object_as<as3::Array>();
  ASSERT_NE(list, nullptr);
  as3::Object* first = list->elements[0].object_ptr();
  as3::Object* second = list->elements[1].object_ptr();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->script_class, second->script_class);
  EXPECT_EQ(first->slots.size(), 1u);
}

// Two closures made at different scope depths see different chains; a scope pushed after the
// newfunction is not seen. Each closure reads `v`, a declared slot of the activations in scope.
TEST(InterpCreation, ClosuresCaptureTheScopeStackAtCreation) {
  Program p;
  const uint32_t v = p.a.qname("v");
  AbcCode read_v;
  read_v.getlex(v).returnvalue();
  const uint32_t reader = p.method(read_v, {.name = "reader"});
  AbcCode code;
  // The outer activation's slot 1 (v) holds "outer" and is pushed as a scope.
  code.newactivation().dup().pushstring(p.a.str("outer")).setslot(1).pushscope();
  // The first closure captures a chain with only the outer activation.
  code.newfunction(reader).setlocal_1();
  code.newactivation().dup().pushstring(p.a.str("inner")).setslot(1).pushscope();
  // The second closure captures both activations; the inner one, searched first, gives "inner".
  code.newfunction(reader).setlocal_2();
  // Both scopes are popped before the calls, so the closures see only the chains they captured.
  code.popscope().popscope();
  code.getlocal_1().pushnull().call(0);
  code.getlocal_2().pushnull().call(0);
  code.newarray(2).returnvalue();
  AbcBodyDesc body;
  body.traits.slot(v, 0, {}, 1);
  const uint32_t m = p.method(code, {}, body);
  EXPECT_EQ(describe(p.call(m)), "object outer,inner");
}

TEST(InterpCreation, ApplyType) {
  Program p;
  const uint32_t vector = p.a.qname(p.a.package_ns("__AS3__.vec"), "Vector");
  const uint32_t array = p.a.qname("Array");
  AbcCode same;
  // Applying Vector to Array twice gives strictly equal results, so one type is made once per
  // parameter.
  same.getlex(vector).getlex(array).applytype(1).getlex(vector).getlex(array).applytype(1).strictequals();
  same.returnvalue();
  AbcCode any;
  // A null parameter makes a Vector of any type; constructing it with 2 gives two elements, each
  // shown as empty text.
  any.getlex(vector).pushnull().applytype(1).pushbyte(2).construct(1).returnvalue();
  AbcCode wrong;
  // applytype on a class that is not Vector is a TypeError.
  wrong.getlex(array).getlex(array).applytype(1).returnvalue();
  const uint32_t m_same = p.method(same);
  const uint32_t m_any = p.method(any);
  const uint32_t m_wrong = p.method(wrong);
  EXPECT_EQ(describe(p.call(m_same)), "true");
  EXPECT_EQ(describe(p.call(m_any)), "object ,");
  EXPECT_EQ(error_of([&] { p.call(m_wrong); }), "TypeError: applytype on non Vector");
}

// ---- Iteration ----

TEST(InterpIteration, HasNextNextNameNextValueOnNonObjects) {
  // Each non-object value gets a fresh program; hasnext on it gives 0 and nextname and nextvalue
  // give undefined.
  for (const Operand& value : {undef(), null(), boolean(true), num(3), str("abc")}) {
    Program p;
    AbcCode code;
    value.push(p.a, code);
    code.pushbyte(0).hasnext();
    value.push(p.a, code);
    code.pushbyte(1).nextname();
    value.push(p.a, code);
    code.pushbyte(1).nextvalue();
    code.newarray(3).returnvalue();
    const uint32_t m = p.method(code);
    as3::Value result = p.call(m);
    auto* list = result.object_as<as3::Array>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(describe(list->elements[0]), "number 0") << value.show();
    EXPECT_EQ(describe(list->elements[1]), "undefined") << value.show();
    EXPECT_EQ(describe(list->elements[2]), "undefined") << value.show();
  }
}

// Any cursor value from the stack is safe: one past the entries, huge, negative or NaN.
TEST(InterpIteration, NextNameAndNextValueWithCursorsOutOfRange) {
  // Every cursor, past the end, beyond 32 bits, negative, huge, a String or NaN, must give
  // undefined for both reads.
  for (const Operand& container : {array({1, 2}), object()}) {
    for (const Operand& cursor : {num(3), num(4294967295.0), num(-1), num(1e300), num(-1e300), str("x"),
                                  num(std::numeric_limits<double>::quiet_NaN())}) {
      Program p;
      AbcCode code;
      container.push(p.a, code);
      cursor.push(p.a, code);
      code.nextname();
      container.push(p.a, code);
      cursor.push(p.a, code);
      code.nextvalue().newarray(2).returnvalue();
      const uint32_t m = p.method(code);
      EXPECT_EQ(describe(p.call(m)), "object ,") << container.show() << " at " << cursor.show();
    }
  }
}

// for (name in o) trace(name, o[name], cursor) with hasnext2, then the registers after the loop.
std::vector<std::string> for_in(Program& p, const std::function<void(AbcCode&)>& make_object) {
  const uint32_t out = p.a.qname("trace");
  AbcCode code;
  AbcLabel test = code.new_label(), body = code.new_label();
  make_object(code);
  // Local 1 holds the object and local 2 a cursor of 0, which hasnext2 updates in place.
  code.setlocal_1().pushbyte(0).setlocal_2();
  // The test runs first, so an object with no entries never enters the body.
  code.jump(test);
  code.bind(body).findpropstrict(out);
  code.getlocal_1().getlocal_2().nextname();
  code.getlocal_1().getlocal_2().nextvalue();
  code.getlocal_2().callpropvoid(out, 3);
  code.bind(test).hasnext2(1, 2).iftrue(body);
  // The trace after the loop shows the registers hasnext2 left: "null 0", the object register
  // cleared and the cursor reset.
  code.findpropstrict(out).getlocal_1().getlocal_2().callpropvoid(out, 2);
  code.returnvoid();
  const uint32_t m = p.method(code);
  p.call(m);
  return p.traced();
}

TEST(InterpIteration, HasNext2OverAnObjectAnArrayAndAString) {
  {
    Program p;
    const uint32_t a = p.a.qname("a"), b = p.a.qname("b");
    EXPECT_EQ(for_in(p,
                     [&](AbcCode& c) {
                       // Cursors count 1 and 2 for a and b, traced as the third field.
                       c.newobject(0).dup().pushbyte(1).setproperty(a).dup().pushbyte(2).setproperty(b);
                     }),
              (std::vector<std::string>{"a 1 1", "b 2 2", "null 0"}));
  }
  {
    Program p;
    const uint32_t extra = p.a.qname("extra");
    EXPECT_EQ(for_in(p,
                     [&](AbcCode& c) {
                       // Elements come first by index, then the dynamic property extra, at cursor
                       // 3.
                       c.pushbyte(7).pushbyte(8).newarray(2).dup().pushtrue().setproperty(extra);
                     }),
              (std::vector<std::string>{"0 7 1", "1 8 2", "extra true 3", "null 0"}));
  }
  {
    Program p;
    // A String has no entries, so only the closing "null 0" is traced.
    EXPECT_EQ(for_in(p, [&](AbcCode& c) { c.pushstring(p.a.str("text")); }),
              (std::vector<std::string>{"null 0"}));
  }
}

TEST(InterpIteration, HasNextSteps) {
  Program p;
  const uint32_t a = p.a.qname("a");
  AbcCode code;
  code.newobject(0).dup().pushbyte(1).setproperty(a).setlocal_1();
  // On an object with one property, cursor 0 yields the next cursor 1; cursor 1 yields 0, the end.
  code.getlocal_1().pushbyte(0).hasnext();
  code.getlocal_1().pushbyte(1).hasnext();
  code.newarray(2).returnvalue();
  const uint32_t m = p.method(code);
  EXPECT_EQ(describe(p.call(m)), "object 1,0");
}

TEST(InterpIteration, InTestsPresence) {
  Program p;
  const uint32_t a = p.a.qname("a");
  AbcCode code;
  // The Number 1 is an index of the two element array, so in is true; 2 is past the end, so false.
  code.pushdouble(p.a.dbl(1)).pushbyte(5).pushbyte(6).newarray(2).in_();
  code.pushbyte(2).pushbyte(5).pushbyte(6).newarray(2).in_();
  code.pushstring(p.a.str("a")).newobject(0).dup().pushbyte(1).setproperty(a).in_();
  // "length" in a String value gives false.
  code.pushstring(p.a.str("length")).pushstring(p.a.str("abc")).in_();
  code.newarray(4).returnvalue();
  const uint32_t m = p.method(code);
  EXPECT_EQ(describe(p.call(m)), "object true,false,true,false");
}

}  // namespace
}  // namespace interp_test
