// The interpreter's frame: parameters, defaults, rest and arguments arrays, returns, throw, the
// call-depth limit, the unsupported-opcode error, and the checks that keep malformed code inside
// its storage.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/abc_file.h"
#include "script/array.h"
#include "script/interpreter.h"
#include "tests/interp/interp_fixture.h"

namespace interp_test {
namespace {

// The register's value after entry, for a method with those parameters and flags.
std::string register_after_entry(uint32_t reg, const AbcMethodDesc& desc, const std::vector<as3::Value>& args,
                                 uint32_t local_count = 0) {
  // Each call gets a fresh Program, so the method is always m0 in a new machine, and no state
  // carries over between calls.
  Program p;
  AbcCode code;
  // Opcode 0x62 with a u30 operand reads whichever register the index names. This lets the tests
  // inspect the rest or arguments register past the parameters; an index past the frame raises
  // "bad register" instead.
  code.op(0x62).u30(reg).returnvalue();
  AbcBodyDesc body;
  // Zero keeps the body's default local count. Only a nonzero count overrides it, which the last
  // rest case uses to declare fewer locals than the rest register needs.
  if (local_count) body.local_count = local_count;
  const uint32_t m = p.method(code, desc, body);
  // The call result goes through describe, so a rest array prints as "object " followed by its
  // elements joined by commas.
  return describe(p.call(m, args));
}

// Only one argument is passed to a method with two parameters of the same type. Register 2, the
// second parameter, is therefore what the frame makes of a missing argument coerced to that type.
TEST(InterpFrame, MissingRequiredArgumentsAreCoercedUndefined) {
  struct Case {
    const char* type;
    std::string expected;
  };
  // "Sprite" stands for a class type: like String, it turns the missing value into null rather
  // than undefined.
  for (const Case& c : {Case{"int", "number 0"}, Case{"String", "null"}, Case{"", "undefined"},
                        Case{"Number", "number NaN"}, Case{"Boolean", "false"}, Case{"Sprite", "null"}}) {
    Program p;
    // An empty type name becomes multiname 0, which leaves the parameter untyped, so the missing
    // argument stays undefined.
    const uint32_t type = *c.type ? p.a.qname(c.type) : 0;
    AbcCode code;
    // getlocal_2 reads the second declared parameter, the one no argument reaches.
    code.getlocal_2().returnvalue();
    const uint32_t m = p.method(code, {.params = {type, type}});
    EXPECT_EQ(describe(p.call(m, {as3::Value::number(1)})), c.expected) << c.type;
  }
}

// "7.9" is coerced to int 7 in register 1. The extra argument 100 is dropped, so register 2 is
// undefined and 7 + undefined gives NaN; had 100 landed there, the sum would be 107.
TEST(InterpFrame, ArgumentsAreCoercedAndExtraOnesDropped) {
  Program p;
  const uint32_t int_t = p.a.qname("int");
  AbcCode code;
  // register 2 exists (param_count + 2) but receives nothing
  code.getlocal_1().getlocal_2().add().returnvalue();
  const uint32_t m = p.method(code, {.params = {int_t}});
  EXPECT_EQ(describe(p.call(m, {as3::make_string_value("7.9"), as3::Value::number(100)})), "number NaN");
}

// Register 0 takes the receiver exactly as passed, even a number or undefined, with no coercion.
TEST(InterpFrame, ReceiverIsRegisterZeroUnchanged) {
  Program p;
  AbcCode code;
  code.getlocal_0().returnvalue();
  const uint32_t m = p.method(code);
  EXPECT_EQ(describe(p.call(m, {}, as3::Value::number(5))), "number 5");
  EXPECT_EQ(describe(p.call(m, {}, as3::Value())), "undefined");
}

// The default is the int constant 7 in both runs; the parameter's type decides how it is stored,
// "string 7" when String-typed and "number 7" when int-typed.
TEST(InterpFrame, OptionalParametersTakeTheirCoercedDefaults) {
  for (bool string_typed : {false, true}) {
    Program p;
    const uint32_t type = p.a.qname(string_typed ? "String" : "int");
    AbcCode code;
    code.getlocal_2().returnvalue();
    // Parameter 1 is untyped (0) and required; parameter 2 is typed and optional, so register 2
    // holds either the second argument or the coerced default.
    const uint32_t m = p.method(code, {.params = {0, type}, .defaults = {p.a.int_value(7)}});
    EXPECT_EQ(describe(p.call(m, {as3::Value::number(1)})), string_typed ? "string 7" : "number 7");
    EXPECT_EQ(describe(p.call(m, {as3::Value::number(1), as3::Value::number(8)})),
              string_typed ? "string 8" : "number 8");
    // The first parameter is required: a call without arguments leaves it undefined, no error.
    EXPECT_EQ(describe(p.call(m)), string_typed ? "string 7" : "number 7");
  }
}

// The rest array starts after the declared parameters, while the arguments array lists every
// argument.
TEST(InterpFrame, RestAndArgumentsArrays) {
  const as3::Value one = as3::Value::number(1), two = as3::Value::number(2), three = as3::Value::number(3);
  // NEED_REST with one parameter: register 2 holds the arguments past the first.
  EXPECT_EQ(register_after_entry(2, {.params = {0}, .flags = as3::kMethodNeedRest}, {one, two, three}),
            "object 2,3");
  // No arguments gives an empty rest array, which renders as empty text after "object ".
  EXPECT_EQ(register_after_entry(2, {.params = {0}, .flags = as3::kMethodNeedRest}, {}), "object ");
  // Register 1 is the declared parameter, which stays undefined when no argument fills it.
  EXPECT_EQ(register_after_entry(1, {.params = {0}, .flags = as3::kMethodNeedRest}, {}), "undefined");
  // NEED_ARGUMENTS: every argument, the declared ones included.
  EXPECT_EQ(
      register_after_entry(3, {.params = {0, 0}, .flags = as3::kMethodNeedArguments}, {one, two, three}),
      "object 1,2,3");
  // Both flags: rest wins.
  EXPECT_EQ(
      register_after_entry(2, {.params = {0}, .flags = as3::kMethodNeedRest | as3::kMethodNeedArguments},
                           {one, two, three}),
      "object 2,3");
  // The rest register exists even when the body declares fewer locals.
  EXPECT_EQ(register_after_entry(1, {.flags = as3::kMethodNeedRest}, {one}, 1), "object 1");
}

// With no parameters, register 1 is the arguments array.
TEST(InterpFrame, RestArrayIsAPlainArray) {
  Program p;
  AbcCode code;
  code.getlocal_1().returnvalue();
  const uint32_t m = p.method(code, {.flags = as3::kMethodNeedArguments});
  as3::Value result = p.call(m, {as3::Value::number(4)});
  auto* array = result.object_as<as3::Array>();
  ASSERT_NE(array, nullptr);
  // The array is a plain Array, not a vector, and it has no "callee" dynamic property.
  EXPECT_FALSE(array->is_vector);
  EXPECT_FALSE(array->has_dynamic(as3::make_string_value("callee")));
}

// Opcode 0x10 is a jump with a signed 24-bit offset from the end of the instruction. Offsets of
// -100 and 1000 both leave the code, and the frame treats that as a return of undefined; the
// returnvalue after the forward jump is never run.
TEST(InterpFrame, EndsOfCode) {
  // Empty code, falling off the end, and a branch before the start all return undefined.
  EXPECT_EQ(run_text(AbcCode()), "undefined");
  AbcCode falls;
  falls.pushbyte(1).pop();
  EXPECT_EQ(run_text(falls), "undefined");
  AbcCode before;
  before.pushbyte(1).op(0x10).s24(-100);
  EXPECT_EQ(run_text(before), "undefined");
  AbcCode beyond;
  beyond.pushbyte(1).op(0x10).s24(1000).returnvalue();
  EXPECT_EQ(run_text(beyond), "undefined");
}

// The same code is assembled twice: the int return type turns the string "5" into the number 5,
// while the untyped method returns it unchanged.
TEST(InterpFrame, ReturnValueIsCoercedToTheReturnType) {
  Program p;
  const uint32_t int_t = p.a.qname("int");
  AbcCode code;
  code.pushstring(p.a.str("5")).returnvalue();
  const uint32_t typed = p.method(code, {.ret = int_t});
  const uint32_t untyped = p.method(code);
  EXPECT_EQ(describe(p.call(typed)), "number 5");
  EXPECT_EQ(describe(p.call(untyped)), "string 5");
}

// The error's text is "Error: " followed by the thrown value as a string, while e.value keeps the
// value itself, with its kind.
TEST(InterpFrame, ThrowRaisesTheValue) {
  Program p;
  AbcCode number;
  number.pushdouble(p.a.dbl(1.5)).throw_();
  AbcCode object;
  object.newobject(0).throw_();
  const uint32_t throws_number = p.method(number);
  const uint32_t throws_object = p.method(object);
  try {
    p.call(throws_number);
    ADD_FAILURE() << "no error";
  } catch (const as3::Error& e) {
    EXPECT_STREQ(e.what(), "Error: 1.5");
    EXPECT_EQ(describe(e.value), "number 1.5");
  }
  try {
    p.call(throws_object);
    ADD_FAILURE() << "no error";
  } catch (const as3::Error& e) {
    EXPECT_STREQ(e.what(), "Error: [object Object]");
    EXPECT_TRUE(e.value.is_object());
  }
  // Both throws unwound their frames, so the depth counter is back at zero.
  EXPECT_EQ(p.vm().call_depth, 0);
}

// Calling the assembler directly, instead of Program::method, declares a method with no body; the
// error names it by its declared name.
TEST(InterpFrame, MethodWithoutBody) {
  Program p;
  const uint32_t m = p.a.method({.name = "abstract"});
  p.build();
  EXPECT_EQ(error_of([&] { p.call(m); }), "VerifyError: method abstract has no body");
  EXPECT_EQ(p.vm().call_depth, 0);
}

// A method that calls the native global "again", which enters the method once more until the
// depth reaches `limit`, then raises "Error: deep".
struct Recursion {
  Program p;
  uint32_t m = 0;
  int limit = 0;
  int deepest = 0;
  Recursion() {
    const uint32_t again = p.a.qname("again");
    AbcCode code;
    // The method looks up the global "again" and calls it; the native then re-enters the method
    // through p.call, so script and native calls alternate.
    code.findpropstrict(again).callproperty(again, 0).returnvalue();
    m = p.method(code, {.name = "recurse"});
    p.build().add_function("", "again", 0,
                           [this](as3::Vm& vm, const as3::Value&, std::span<const as3::Value>) {
                             deepest = std::max(deepest, vm.call_depth);
                             if (vm.call_depth >= limit) throw as3::Error("Error: deep");
                             return p.call(m);
                           });
  }
};

// The limit is set above kMaxCallDepth, so the machine's own "stack overflow" fires before the
// native's error can. deepest then shows how far the chain got.
TEST(InterpFrame, CallDepthLimit) {
  Recursion r;
  r.limit = 1000;
  EXPECT_EQ(error_of([&] { r.p.call(r.m); }), "Error: stack overflow");
  EXPECT_EQ(r.deepest, as3::kMaxCallDepth);
  EXPECT_EQ(r.p.vm().call_depth, 0);
  // A new chain of calls gets the full depth again.
  r.deepest = 0;
  EXPECT_EQ(error_of([&] { r.p.call(r.m); }), "Error: stack overflow");
  EXPECT_EQ(r.deepest, as3::kMaxCallDepth);
  // 300 nested calls run without error.
  r.limit = as3::kMaxCallDepth;
  EXPECT_EQ(error_of([&] { r.p.call(r.m); }), "Error: deep");
}

// The counter starts at 7, not 0. deepest reaching 11 shows that counting continues from the
// preset value, and afterwards the counter returns to 7 rather than to zero.
TEST(InterpFrame, ErrorsThreeFramesDeepRestoreTheCounter) {
  Recursion r;
  r.limit = 11;
  r.p.vm().call_depth = 7;  // whatever it was before the outermost frame
  // The native calls count too: script 8, native 9, script 10, native 11 raises the error.
  EXPECT_EQ(error_of([&] { r.p.call(r.m); }), "Error: deep");
  EXPECT_EQ(r.deepest, 11);
  EXPECT_EQ(r.p.vm().call_depth, 7);
}

// Every opcode outside the handled set raises the unsupported-opcode error when reached.
TEST(InterpFrame, UnsupportedOpcodes) {
  // Opcodes in this set may still fail, for example on an empty stack or a missing operand; the
  // test only requires that their error is not the unsupported one.
  const std::set<int> handled = {
      0x03, 0x47, 0x48,  // throw, returns
      0x02, 0x06, 0x07, 0x08, 0x09, 0x1C, 0x1D, 0x20, 0x21, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A,
      0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x62, 0x63, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
      0xD7, 0xEF, 0xF0, 0xF1, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
      0x18, 0x19, 0x1A, 0x1B,  // branches
      0x90, 0x91, 0x92, 0x93, 0x94, 0x97, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,
      0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7,  // arithmetic
      0x70, 0x73, 0x74, 0x75, 0x76, 0x77, 0x80, 0x82, 0x85, 0x95, 0x96,                    // conversions
      0x04, 0x05, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x64, 0x65, 0x66, 0x68, 0x6A, 0x6C, 0x6D,  // properties
      0x41, 0x42, 0x45, 0x46, 0x49, 0x4A, 0x4C, 0x4E, 0x4F,                                // calls
      0x40, 0x53, 0x55, 0x56, 0x57, 0x58,                                                  // object creation
      0x1E, 0x1F, 0x23, 0x32, 0x86, 0x87, 0xB1, 0xB2, 0xB3, 0xB4,  // iteration, type tests
  };
  // The set drops duplicates silently, so the size check catches any repeated or lost entry in the
  // list.
  ASSERT_EQ(handled.size(), 136u);
  Program p;
  // One method per opcode, each holding only that single byte and named "op" plus its number, so
  // the error message can be matched exactly.
  std::vector<uint32_t> methods(256);
  for (int opcode = 0; opcode < 256; ++opcode) {
    AbcCode code;
    code.op(static_cast<uint8_t>(opcode));
    methods[opcode] = p.method(code, {.name = "op" + std::to_string(opcode)});
  }
  for (int opcode = 0; opcode < 256; ++opcode) {
    const std::string message = error_of([&] { p.call(methods[opcode]); });
    char expected[64];
    // For opcode 1, which is not in the set, the expected text is "VerifyError: unsupported opcode
    // 0x01 in op1", with two uppercase hex digits.
    std::snprintf(expected, sizeof expected, "VerifyError: unsupported opcode 0x%02X in op%d", opcode,
                  opcode);
    if (handled.count(opcode)) {
      EXPECT_EQ(message.find("unsupported"), std::string::npos) << message;
    } else {
      EXPECT_EQ(message, expected);
    }
  }
  EXPECT_EQ(p.vm().call_depth, 0);
}

// newcatch is not in the handled set, but the jump skips over it. The check is made when an
// instruction runs, not by scanning the code first.
TEST(InterpFrame, UnsupportedOpcodeNotReachedIsHarmless) {
  AbcCode code;
  AbcLabel end = code.new_label();
  code.pushbyte(2).jump(end).newcatch(0).bind(end).returnvalue();
  EXPECT_EQ(run_text(code), "number 2");
}

// Each round leaves a 1 on the operand stack and moves a null onto the scope stack. That gives 100
// values against a declared maximum of 1 and 100 scopes against 0, and the 99 adds then sum the
// ones to 100.
TEST(InterpFrame, StacksGrowBeyondTheDeclaredMaxima) {
  Program p;
  AbcCode code;
  for (int i = 0; i < 100; ++i)
    code.pushbyte(1).pushnull().pushscope();
  for (int i = 0; i < 99; ++i)
    code.add();
  code.returnvalue();
  const uint32_t m = p.method(code, {}, {.max_stack = 1, .max_scope_depth = 0});
  EXPECT_EQ(describe(p.call(m)), "number 100");
}

// The frames of all running calls share one budget of values: a runaway push loop, or a deep chain
// of calls with large frames, ends in an error instead of exhausting memory; the budget is whole
// again once the calls have ended.
TEST(InterpFrame, FrameValuesHaveOneBudget) {
  // The same message ends both the runaway push loop and the deep chain of large frames.
  const std::string overflow = "Error: stack overflow: the running calls need more than " +
                               std::to_string(as3::kMaxFrameValues) + " values";
  Program p;
  AbcCode push_loop;
  AbcLabel top = push_loop.new_label();
  push_loop.bind(top).pushnull().jump(top);
  const uint32_t runaway = p.method(push_loop);
  // A frame of 65535 registers that calls itself: about 64 levels fit in the budget.
  const uint32_t self = p.a.qname("self");
  AbcCode recurse;
  recurse.findpropstrict(self).callproperty(self, 0).returnvalue();
  const uint32_t deep = p.method(recurse, {.name = "self"}, {.local_count = 65535});
  // The native "self" re-enters the 65535-register method, so every level adds another large frame
  // to the shared budget.
  p.build().add_function(
      "", "self", 0, [&](as3::Vm&, const as3::Value&, std::span<const as3::Value>) { return p.call(deep); });
  EXPECT_EQ(error_of([&] { p.call(runaway); }), overflow);
  // After each overflow the budget is back to zero, so a new chain of calls starts with all of it.
  EXPECT_EQ(p.vm().frame_values, 0u);
  EXPECT_EQ(error_of([&] { p.call(deep); }), overflow);
  EXPECT_EQ(p.vm().frame_values, 0u);
  EXPECT_EQ(p.vm().call_depth, 0);
}

// Code that no compiler emits: each case must end in its VerifyError, naming the method (never
// outside the frame's storage, which the sanitizer builds watch).
TEST(InterpFrame, MalformedCodeRaisesVerifyErrors) {
  struct Case {
    const char* what;
    const char* expected;
    std::function<void(AbcAssembler&, AbcCode&)> emit;
  };
  // Each case runs as m0 in a fresh Program with two locals, so registers 0 and 1 are valid and
  // indices 3, 7, 9 and 100000 are not. A u8 of 0x80 has its continuation bit set, so the u30 runs
  // past the end. A lookupswitch of 1000 cases needs 1001 offsets but is given only one.
  const std::vector<Case> cases = {
      {"pop on an empty stack", "VerifyError: operand stack underflow in m0",
       [](AbcAssembler&, AbcCode& c) { c.pop(); }},
      {"add with one operand", "VerifyError: operand stack underflow in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushbyte(1).add(); }},
      {"returnvalue on an empty stack", "VerifyError: operand stack underflow in m0",
       [](AbcAssembler&, AbcCode& c) { c.returnvalue(); }},
      {"throw on an empty stack", "VerifyError: operand stack underflow in m0",
       [](AbcAssembler&, AbcCode& c) { c.throw_(); }},
      {"swap with one value", "VerifyError: operand stack underflow in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushbyte(1).swap(); }},
      {"call with too few values", "VerifyError: operand stack underflow in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushnull().call(3); }},
      {"newarray of more than the stack", "VerifyError: operand stack underflow in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushnull().newarray(2); }},
      {"newobject of more than the stack", "VerifyError: operand stack underflow in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushnull().newobject(1); }},
      {"huge argument count", "VerifyError: operand stack underflow in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushnull().construct(0xFFFFFFFFu); }},
      {"getlocal past the registers", "VerifyError: bad register 7 in m0",
       [](AbcAssembler&, AbcCode& c) { c.op(0x62).u30(7); }},
      {"setlocal_3 past the registers", "VerifyError: bad register 3 in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushnull().op(0xD7); }},
      {"inclocal past the registers", "VerifyError: bad register 100000 in m0",
       [](AbcAssembler&, AbcCode& c) { c.op(0x92).u30(100000); }},
      {"hasnext2 past the registers", "VerifyError: bad register 9 in m0",
       [](AbcAssembler&, AbcCode& c) { c.op(0x32).u30(0).u30(9); }},
      {"popscope on an empty scope stack", "VerifyError: scope stack underflow in m0",
       [](AbcAssembler&, AbcCode& c) { c.popscope(); }},
      {"getscopeobject past the scope stack", "VerifyError: bad scope index 1 in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushnull().pushscope().getscopeobject(1); }},
      {"u30 cut off by the end", "VerifyError: code ends inside an instruction in m0",
       [](AbcAssembler&, AbcCode& c) { c.op(0x2C).u8(0x80); }},
      {"u8 operand missing", "VerifyError: code ends inside an instruction in m0",
       [](AbcAssembler&, AbcCode& c) { c.op(0x24); }},
      {"s24 cut off by the end", "VerifyError: code ends inside an instruction in m0",
       [](AbcAssembler&, AbcCode& c) { c.op(0x10).u8(0); }},
      {"lookupswitch cases past the end", "VerifyError: code ends inside an instruction in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushbyte(0).op(0x1B).s24(0).u30(1000).s24(0); }},
      {"string index out of the pool", "VerifyError: bad string index 5000 in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushstring(5000); }},
      {"int index out of the pool", "VerifyError: bad int index 5000 in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushint(5000); }},
      {"uint index out of the pool", "VerifyError: bad uint index 5000 in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushuint(5000); }},
      {"double index out of the pool", "VerifyError: bad double index 5000 in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushdouble(5000); }},
      {"multiname index out of the pool", "VerifyError: bad multiname index 5000 in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushnull().getproperty(5000); }},
      {"coerce to a type out of the pool", "VerifyError: bad multiname index 5000 in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushnull().coerce(5000); }},
      {"newfunction of a method out of the table", "VerifyError: bad method index 5000 in m0",
       [](AbcAssembler&, AbcCode& c) { c.newfunction(5000); }},
      {"newclass of a class out of the table", "VerifyError: bad class index 5000 in m0",
       [](AbcAssembler&, AbcCode& c) { c.pushnull().newclass(5000); }},
      {"getslot beyond the slots", "VerifyError: bad slot 3",
       [](AbcAssembler&, AbcCode& c) { c.newobject(0).getslot(3); }},
  };
  for (const Case& c : cases) {
    Program p;
    AbcCode code;
    c.emit(p.a, code);
    // Building before the call means any error comes from running the method, not from building
    // the machine lazily inside error_of.
    const uint32_t m = p.method(code, {}, {.local_count = 2});
    p.build();
    const std::string message = error_of([&] { p.call(m); });
    EXPECT_EQ(message, c.expected) << c.what;
    EXPECT_EQ(p.vm().call_depth, 0) << c.what;
  }
}

TEST(InterpFrame, ExecutionBudgetEndsEndlessLoops) {
  AbcCode code;
  AbcLabel top = code.new_label();
  code.bind(top).jump(top);
  // The budget goes back to 0 before the check, so a failing expectation cannot leave the limit
  // set for the tests that run after it.
  as3::interpreter_budget = 1000;
  const std::string message = error_of([&] { run(code); });
  as3::interpreter_budget = 0;
  EXPECT_EQ(message, "Error: execution limit reached");
}

// A loop of 300 turns, each appending one character to a String that starts at the given length:
// the turns alone stay within a budget of 1000, and the copying of a long text spends the rest.
TEST(InterpFrame, ExecutionBudgetCountsTheTextConcatenationsWrite) {
  // Each case is the starting length of the text and either the result or the error message.
  struct Case {
    size_t length;
    std::string expected;
  };
  const Case cases[] = {
      {10, "number 300"},
      {10 * as3::kBudgetUnitBytes, "Error: execution limit reached"},
  };
  for (const Case& c : cases) {
    Program p;
    const uint32_t start = p.a.str(std::string(c.length, 'x'));
    const uint32_t more = p.a.str("y");
    AbcCode code;
    AbcLabel turn = code.new_label(), test = code.new_label();
    // Register 1 holds the text and register 2 the turn count. The loop jumps to the test first,
    // then appends "y" and increments the count until it reaches 300, which is returned.
    code.pushstring(start).setlocal(1).pushbyte(0).setlocal(2).jump(test);
    code.bind(turn).getlocal(1).pushstring(more).add().setlocal(1).inclocal_i(2);
    code.bind(test).getlocal(2).pushshort(300).iflt(turn);
    code.getlocal(2).returnvalue();
    const uint32_t m = p.method(code);
    std::string result;
    as3::interpreter_budget = 1000;
    const std::string error = error_of([&] { result = describe(p.call(m)); });
    as3::interpreter_budget = 0;
    // error_of yields "no error" when nothing was thrown; then the method's own result is compared
    // instead.
    EXPECT_EQ(error == "no error" ? result : error, c.expected) << c.length;
  }
}

}  // namespace
}  // namespace interp_test
