// Instructions on plain values: constants, stack and register moves, arithmetic, comparisons,
// branches and conversions.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/opcodes.h"
#include "script/ref.h"
#include "script/string_limit.h"
#include "tests/interp/interp_fixture.h"

namespace interp_test {
namespace {

// Used where an infinite operand changes the outcome, e.g. `x % inf` returns x unchanged while
// `inf % 2` gives NaN.
constexpr double kInf = std::numeric_limits<double>::infinity();
// A quiet NaN, fed to comparisons, conversions and branches to check that NaN never compares true
// and converts to 0 for integer and index uses.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

namespace op = as3::op;

// ---- Constants, stack, registers and scopes ----

TEST(InterpConstants, PushesDecodeTheirOperands) {
  // Each case emits code that leaves exactly one value on the operand stack; the loop below
  // appends returnvalue, so that value becomes the method's result.
  struct Case {
    const char* what;
    // The assembler argument adds constant-pool entries (int32, uint32, dbl, str, namespaces)
    // whose indices the code refers to; cases that need no pool entry ignore it.
    std::function<void(AbcAssembler&, AbcCode&)> emit;
    std::string expected;
  };
  // Worked decodings: pushbyte sign-extends its byte, so 0x80 gives -128; pushshort keeps only the
  // low 16 bits and sign-extends them, so 0x12345 becomes 0x2345 = 9029 and 0xFFFF becomes -1.
  // pushuint stays unsigned, so 4294967295 is not wrapped to -1. dup of NaN followed by
  // strictequals gives false, because NaN never equals itself.
  const std::vector<Case> cases = {
      {"pushbyte 0x80", [](AbcAssembler&, AbcCode& c) { c.pushbyte(-128); }, "number -128"},
      {"pushbyte 0xFF", [](AbcAssembler&, AbcCode& c) { c.pushbyte(-1); }, "number -1"},
      {"pushshort 0xFFFF", [](AbcAssembler&, AbcCode& c) { c.op(op::kPushShort).u30(0xFFFF); }, "number -1"},
      {"pushshort 0x8000", [](AbcAssembler&, AbcCode& c) { c.op(op::kPushShort).u30(0x8000); },
       "number -32768"},
      {"pushshort keeps the low 16 bits",
       [](AbcAssembler&, AbcCode& c) { c.op(op::kPushShort).u30(0x12345); }, "number 9029"},
      {"pushint", [](AbcAssembler& a, AbcCode& c) { c.pushint(a.int32(-7)); }, "number -7"},
      {"pushuint is unsigned", [](AbcAssembler& a, AbcCode& c) { c.pushuint(a.uint32(4294967295u)); },
       "number 4294967295"},
      {"pushdouble", [](AbcAssembler& a, AbcCode& c) { c.pushdouble(a.dbl(2.5)); }, "number 2.5"},
      {"pushstring", [](AbcAssembler& a, AbcCode& c) { c.pushstring(a.str("hello")); }, "string hello"},
      {"pushnan", [](AbcAssembler&, AbcCode& c) { c.pushnan(); }, "number NaN"},
      {"pushtrue", [](AbcAssembler&, AbcCode& c) { c.pushtrue(); }, "true"},
      {"pushfalse", [](AbcAssembler&, AbcCode& c) { c.pushfalse(); }, "false"},
      {"pushnull", [](AbcAssembler&, AbcCode& c) { c.pushnull(); }, "null"},
      {"pushundefined", [](AbcAssembler&, AbcCode& c) { c.pushnull().pop().pushundefined(); }, "undefined"},
      {"pushnamespace pushes undefined",
       [](AbcAssembler& a, AbcCode& c) { c.pushnamespace(a.package_ns("p")); }, "undefined"},
      {"dup, strictequals of NaN", [](AbcAssembler&, AbcCode& c) { c.pushnan().dup().strictequals(); },
       "false"},
      {"swap", [](AbcAssembler& a, AbcCode& c) { c.pushbyte(1).pushstring(a.str("s")).swap().pop(); },
       "string s"},
      {"swap keeps the other",
       [](AbcAssembler& a, AbcCode& c) { c.pushbyte(1).pushstring(a.str("s")).swap(); }, "number 1"},
      {"dxnslate pops", [](AbcAssembler&, AbcCode& c) { c.pushbyte(1).pushbyte(2).dxnslate(); }, "number 1"},
      {"setlocal stores without conversion",
       [](AbcAssembler& a, AbcCode& c) { c.pushstring(a.str("41")).setlocal(5).getlocal(5); }, "string 41"},
      {"setlocal_1 / getlocal_1", [](AbcAssembler&, AbcCode& c) { c.pushbyte(9).setlocal_1().getlocal_1(); },
       "number 9"},
      {"setlocal_3 / getlocal_3", [](AbcAssembler&, AbcCode& c) { c.pushbyte(3).setlocal_3().getlocal_3(); },
       "number 3"},
      {"kill", [](AbcAssembler&, AbcCode& c) { c.pushbyte(1).setlocal_2().kill(2).getlocal_2(); },
       "undefined"},
      {"pushwith null, popscope",
       [](AbcAssembler&, AbcCode& c) { c.pushnull().pushwith().popscope().pushbyte(4); }, "number 4"},
      {"getscopeobject reads the frame's scopes",
       [](AbcAssembler& a, AbcCode& c) {
         // Two scopes are pushed, "outer" first; index 0 of getscopeobject reads the first one
         // pushed, not the most recent.
         c.pushstring(a.str("outer")).pushscope().pushbyte(2).pushscope().getscopeobject(0);
       },
       "string outer"},
      {"nop, label, coerce_a, debug, debugline, debugfile, dxns change nothing",
       [](AbcAssembler& a, AbcCode& c) {
         // Only pushbyte touches the stack here; every other instruction must consume its operands
         // without pushing, or the returned value would not be 6.
         c.pushbyte(6)
             .nop()
             .label()
             .coerce_a()
             .debug(1, a.str("x"), 2, 0)
             .debugline(12)
             .debugfile(a.str("f.as"));
         c.dxns(a.str("ns"));
       },
       "number 6"},
  };
  // Each case gets a fresh Program and code buffer, so constant-pool indices and method ids never
  // carry over between cases.
  for (const Case& c : cases) {
    Program p;
    AbcCode code;
    c.emit(p.a, code);
    code.returnvalue();
    const uint32_t m = p.method(code);
    // describe prefixes numbers and strings with their type, e.g. "number -1" or "string s", but
    // prints true, false, null and undefined bare; the case name is shown on a mismatch.
    EXPECT_EQ(describe(p.call(m)), c.expected) << c.what;
  }
}

// debug carries four operands; with one-byte u30 values it takes five bytes. An interpreter that
// read any other length would decode operand bytes as instructions, and 1 + 2 would not come out.
TEST(InterpConstants, DebugOccupiesItsOperandBytes) {
  // debug with one-byte u30 operands is five bytes long: a jump over exactly five bytes lands on
  // the instruction after it.
  AbcCode code;
  // The operands 1, 2, 3, 4 are small enough that each u30 fits in a single byte.
  code.pushbyte(1).debug(1, 2, 3, 4).pushbyte(2).add().returnvalue();
  std::vector<uint8_t> bytes = code.bytes();
  // pushbyte is 2 bytes, debug 5, the second pushbyte 2, and add plus returnvalue one byte each.
  EXPECT_EQ(bytes.size(), 2u + 5u + 2u + 2u);
  // The result is 3 only if execution resumes exactly after the debug operands and then adds the
  // two pushed bytes.
  EXPECT_EQ(run_text(code), "number 3");
}

// dup copies the reference, not the object, so a property set through one copy is seen through the
// other.
TEST(InterpConstants, DupSharesTheObject) {
  Program p;
  const uint32_t x = p.a.qname("x");
  AbcCode code;
  // One copy goes to local 1 and the other receives x = 5; reading x back through local 1 yields 5
  // only if both copies name the same object.
  code.newobject(0).dup().setlocal_1().pushbyte(5).setproperty(x).getlocal_1().getproperty(x).returnvalue();
  const uint32_t m = p.method(code);
  EXPECT_EQ(describe(p.call(m)), "number 5");
}

// The object is held only by the argument vector and the frame's registers, so a weak reference
// shows whether the interpreter keeps it alive after the call.
TEST(InterpConstants, KillReleasesTheFramesReference) {
  Program p;
  AbcCode code;
  // Local 1 is the parameter, copied into local 2; both registers are killed and null is returned,
  // so the result holds no reference either.
  code.getlocal_1().setlocal_2().kill(1).kill(2).pushnull().returnvalue();
  // One declared parameter, which arrives in local 1.
  const uint32_t m = p.method(code, {.params = {0}});
  auto object = as3::make_ref<as3::Object>();
  // The weak reference observes the object without keeping it alive.
  as3::WeakRef<as3::Object> watch = object;
  as3::Value arg = as3::make_object_value(std::move(object));
  std::vector<as3::Value> args{std::move(arg)};
  // The argument vector keeps one reference; after the call the frame holds none.
  p.call(m, args);
  // This drops the last reference known to the test; expired() then holds only if nothing the call
  // left behind still refers to the object.
  args.clear();
  EXPECT_TRUE(watch.expired());
}

// add stops at the longest text a script may build, with the RangeError of the limit, before it
// copies anything.
TEST(InterpArithmetic, AddStopsAtTheStringLengthLimit) {
  // The method just adds its two parameters.
  Program p;
  AbcCode code;
  code.getlocal_1().getlocal_2().add().returnvalue();
  const uint32_t m = p.method(code, {.params = {0, 0}});
  // The two strings are half and half + 1 long, so their concatenation is one longer than twice
  // half; with a limit of 10 they would be 5 and 6, giving a length of 11.
  const std::size_t half = as3::kMaxStringLength / 2;
  const as3::Value fits = as3::make_string_value(std::string(half, 'a'));
  const as3::Value over = as3::make_string_value(std::string(half + 1, 'b'));
  // error_of returns the text of the error the callable throws; the message names both the
  // attempted length and the limit.
  EXPECT_EQ(error_of([&] {
              p.call(m, {fits, over});
            }),
            "RangeError: string length " + std::to_string(2 * half + 1) + " exceeds the limit of " +
                std::to_string(as3::kMaxStringLength));
}

// ---- Arithmetic and comparisons ----

struct BinaryCase {
  // Emitted as a raw opcode byte, so any two-operand instruction can be tested the same way.
  uint8_t opcode;
  // a is pushed first and becomes the left operand, b the right.
  Operand a, b;
  std::string expected;
};

// Worked integer cases: shift counts use only their low five bits, so 1 << 32 is 1 and 1 << -1
// shifts by 31; 4294967295 converts to int32 -1 before >>, giving -1. addi wraps 2147483647 + 1 to
// -2147483648, and multiplyi 65536 * 65536 = 2^32 wraps to 0. modulo keeps the dividend's sign (-5
// % 2 is -1, -4 % 2 is -0) and is not truncated to int32, so 4294967295 % 10 is 5.
TEST(InterpArithmetic, TwoOperandInstructions) {
  // Relational comparisons of two strings compare text rather than numbers, so "10" < "9" is true,
  // while 10 < "9" converts and is false. The byte "\xC3" leads the second string, and 0xC3 is
  // greater than 'z' (0x7A), so "z" is less. An object converts to NaN, so every relation with it
  // is false.
  const std::vector<BinaryCase> cases = {
      {op::kAdd, num(1), num(2), "number 3"},
      {op::kAdd, num(1), str("2"), "string 12"},
      {op::kAdd, str("a"), null(), "string anull"},
      {op::kAdd, undef(), str("!"), "string undefined!"},
      {op::kAdd, boolean(true), boolean(true), "number 2"},
      {op::kAdd, null(), num(1), "number 1"},
      {op::kAdd, undef(), num(1), "number NaN"},
      {op::kAdd, array({1, 2}), num(3), "string 1,23"},
      {op::kAdd, array({}), array({}), "string "},
      {op::kAdd, object(), str(""), "string [object Object]"},
      {op::kAdd, num(0.1), str(""), "string 0.1"},
      {op::kSubtract, num(5), str("2"), "number 3"},
      {op::kSubtract, str("a"), num(1), "number NaN"},
      {op::kSubtract, num(0), num(0), "number 0"},
      {op::kMultiply, num(-2), num(0), "number -0"},
      {op::kMultiply, str("3"), boolean(true), "number 3"},
      {op::kDivide, num(1), num(0), "number inf"},
      {op::kDivide, num(-1), num(0), "number -inf"},
      {op::kDivide, num(0), num(0), "number NaN"},
      {op::kDivide, num(7), num(2), "number 3.5"},
      {op::kModulo, num(5.5), num(2), "number 1.5"},
      {op::kModulo, num(-5), num(2), "number -1"},
      {op::kModulo, num(5), num(0), "number NaN"},
      {op::kModulo, num(5), num(kInf), "number 5"},
      {op::kModulo, num(kInf), num(2), "number NaN"},
      {op::kModulo, num(17), num(5), "number 2"},
      {op::kModulo, num(0), num(3), "number 0"},
      {op::kModulo, num(-0.0), num(3), "number -0"},
      {op::kModulo, num(-4), num(2), "number -0"},
      {op::kModulo, num(7), num(-3), "number 1"},
      {op::kModulo, num(2147483647), num(2147483647), "number 0"},
      {op::kModulo, num(4294967295.0), num(10), "number 5"},
      {op::kModulo, num(7), num(0.5), "number 0"},
      {op::kModulo, num(kNaN), num(2), "number NaN"},
      {op::kLShift, num(1), num(32), "number 1"},
      {op::kLShift, num(1), num(31), "number -2147483648"},
      {op::kLShift, num(1), num(-1), "number -2147483648"},
      {op::kRShift, num(-8), num(1), "number -4"},
      {op::kRShift, num(4294967295.0), num(4), "number -1"},
      {op::kURShift, num(-1), num(0), "number 4294967295"},
      {op::kURShift, num(-8), num(1), "number 2147483644"},
      {op::kBitAnd, num(0xF0), num(0x3C), "number 48"},
      {op::kBitAnd, num(kNaN), num(-1), "number 0"},
      {op::kBitOr, num(4294967295.0), num(0), "number -1"},
      {op::kBitXor, num(-1), num(1), "number -2"},
      {op::kAddI, num(2147483647), num(1), "number -2147483648"},
      {op::kAddI, str("2"), num(1.9), "number 3"},
      {op::kSubtractI, num(1.9), num(0.9), "number 1"},
      {op::kSubtractI, num(-2147483648.0), num(1), "number 2147483647"},
      {op::kMultiplyI, num(65536), num(65536), "number 0"},
      {op::kMultiplyI, num(-3), num(5), "number -15"},
      {op::kEquals, num(kNaN), num(kNaN), "false"},
      {op::kEquals, num(1), str("1"), "true"},
      {op::kEquals, null(), undef(), "true"},
      {op::kEquals, null(), num(0), "false"},
      {op::kEquals, array({5}), num(5), "true"},
      {op::kStrictEquals, num(1), str("1"), "false"},
      {op::kStrictEquals, null(), undef(), "false"},
      {op::kStrictEquals, num(0), num(-0.0), "true"},
      {op::kStrictEquals, str("ab"), str("ab"), "true"},
      {op::kLessThan, str("a"), str("b"), "true"},
      {op::kLessThan, str("10"), str("9"), "true"},
      {op::kLessThan, num(10), str("9"), "false"},
      {op::kLessThan, str("ab"), str("abc"), "true"},
      {op::kLessThan, str("z"), str("\xC3\xA9"), "true"},
      {op::kLessThan, object(), num(1), "false"},
      {op::kLessThan, num(-0.0), num(0), "false"},
      {op::kLessThan, null(), num(1), "true"},
      {op::kLessEquals, str("x"), str("x"), "true"},
      {op::kLessEquals, num(kNaN), num(1), "false"},
      {op::kLessEquals, num(2), num(1), "false"},
      {op::kGreaterThan, num(2), num(1), "true"},
      {op::kGreaterThan, num(1), num(kNaN), "false"},
      {op::kGreaterEquals, num(1), num(kNaN), "false"},
      {op::kGreaterEquals, str("b"), str("a"), "true"},
      {op::kGreaterEquals, object(), num(1), "false"},
  };
  // Each case gets its own program, pushes a then b, and runs the opcode once before returning the
  // result.
  for (const BinaryCase& c : cases) {
    Program p;
    AbcCode code;
    c.a.push(p.a, code);
    c.b.push(p.a, code);
    code.op(c.opcode).returnvalue();
    const uint32_t m = p.method(code);
    // A failure prints the opcode in hex and both operands, since the opcode byte alone does not
    // name the case.
    EXPECT_EQ(describe(p.call(m)), c.expected)
        << "opcode 0x" << std::hex << int(c.opcode) << " on " << c.a.show() << ", " << c.b.show();
  }
}

// One-operand counterpart of BinaryCase; the operand is pushed before the raw opcode.
struct UnaryCase {
  uint8_t opcode;
  Operand a;
  std::string expected;
};

// Worked cases: negate_i of -2147483648 wraps back to itself, and negate_i of 2.7 first truncates
// to 2, giving -2. convert_i of 4294967295 wraps to -1, and of NaN gives 0. coerce_s maps null and
// undefined to null, whereas convert_s turns them into the strings "null" and "undefined".
// convert_b of "false" is true, because any non-empty string is truthy.
TEST(InterpArithmetic, OneOperandInstructionsAndConversions) {
  const std::vector<UnaryCase> cases = {
      {op::kNegate, num(0), "number -0"},
      {op::kNegate, num(kNaN), "number NaN"},
      {op::kNegate, str("3"), "number -3"},
      {op::kIncrement, str("5"), "number 6"},
      {op::kIncrement, undef(), "number NaN"},
      {op::kIncrement, null(), "number 1"},
      {op::kDecrement, boolean(true), "number 0"},
      {op::kBitNot, num(0), "number -1"},
      {op::kBitNot, num(4294967295.0), "number 0"},
      {op::kNegateI, num(-2147483648.0), "number -2147483648"},
      {op::kNegateI, num(2.7), "number -2"},
      {op::kIncrementI, num(1.5), "number 2"},
      {op::kIncrementI, num(2147483647), "number -2147483648"},
      {op::kDecrementI, num(-2147483648.0), "number 2147483647"},
      {op::kConvertS, null(), "string null"},
      {op::kConvertS, undef(), "string undefined"},
      {op::kConvertS, num(1e21), "string 1e+21"},
      {op::kConvertS, array({1, 2}), "string 1,2"},
      {op::kCoerceS, null(), "null"},
      {op::kCoerceS, undef(), "null"},
      {op::kCoerceS, num(5), "string 5"},
      {op::kConvertI, str("0x10"), "number 16"},
      {op::kConvertI, num(4294967295.0), "number -1"},
      {op::kConvertI, num(kNaN), "number 0"},
      {op::kConvertI, num(-1.5), "number -1"},
      {op::kConvertU, num(-1), "number 4294967295"},
      {op::kConvertD, str(""), "number 0"},
      {op::kConvertD, null(), "number 0"},
      {op::kConvertD, undef(), "number NaN"},
      {op::kConvertD, str(" 12 "), "number 12"},
      {op::kConvertB, str("false"), "true"},
      {op::kConvertB, str(""), "false"},
      {op::kConvertB, num(kNaN), "false"},
      {op::kConvertB, num(-0.0), "false"},
      {op::kConvertB, array({}), "true"},
      {op::kNot, str(""), "true"},
      {op::kNot, object(), "false"},
      {op::kNot, str("0"), "false"},
      {op::kConvertO, num(5), "number 5"},
      {op::kConvertO, str("s"), "string s"},
      {op::kTypeOf, undef(), "string undefined"},
      {op::kTypeOf, null(), "string object"},
      {op::kTypeOf, boolean(false), "string boolean"},
      {op::kTypeOf, num(1), "string number"},
      {op::kTypeOf, str(""), "string string"},
      {op::kTypeOf, object(), "string object"},
      {op::kTypeOf, array({}), "string object"},
  };
  // Same pattern as the two-operand loop: a fresh program, push, opcode, returnvalue.
  for (const UnaryCase& c : cases) {
    Program p;
    AbcCode code;
    c.a.push(p.a, code);
    code.op(c.opcode).returnvalue();
    const uint32_t m = p.method(code);
    EXPECT_EQ(describe(p.call(m)), c.expected)
        << "opcode 0x" << std::hex << int(c.opcode) << " on " << c.a.show();
  }
}

// convert_o passes numbers and strings through unchanged (see the cases above) but refuses null
// and undefined with this TypeError.
TEST(InterpArithmetic, ConvertOOfNullOrUndefinedIsATypeError) {
  for (bool null_value : {true, false}) {
    AbcCode code;
    (null_value ? code.pushnull() : code.pushundefined()).convert_o().returnvalue();
    // run executes the code as a method, so the error surfaces from the call.
    EXPECT_EQ(error_of([&] { run(code); }), "TypeError: null object reference");
  }
}

// The instruction must change register 4 in place with number or int semantics, e.g. inclocal of
// "41" gives 42, and inclocal_i of "1.9" truncates to 1 before adding, giving 2.
TEST(InterpArithmetic, RegisterIncrementsAndDecrements) {
  struct Case {
    uint8_t opcode;
    Operand start;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {op::kIncLocal, str("41"), "number 42"},  {op::kIncLocal, undef(), "number NaN"},
      {op::kDecLocal, num(0.5), "number -0.5"}, {op::kIncLocalI, num(2147483647), "number -2147483648"},
      {op::kIncLocalI, str("1.9"), "number 2"}, {op::kDecLocalI, num(-2147483648.0), "number 2147483647"},
      {op::kDecLocalI, null(), "number -1"},
  };
  for (const Case& c : cases) {
    Program p;
    AbcCode code;
    c.start.push(p.a, code);
    // The start value goes to register 4, the opcode is written raw with the register index as its
    // u30 operand, and the result is read back from the register rather than the stack.
    code.setlocal(4).op(c.opcode).u30(4).pushbyte(0).pop().getlocal(4).returnvalue();
    // local_count 5 makes registers 0 to 4 available, so index 4 is in range.
    const uint32_t m = p.method(code, {}, {.local_count = 5});
    EXPECT_EQ(describe(p.call(m)), c.expected)
        << "opcode 0x" << std::hex << int(c.opcode) << " on " << c.start.show();
  }
}

// ---- Branches ----

struct BranchCase {
  // Emitted through branch(), which writes the opcode together with its jump target.
  uint8_t opcode;
  Operand a, b;
  // Whether the branch should jump to the "taken" exit.
  bool taken;
};

// Runs `a b branch` and reports whether the branch was taken.
std::string branch_outcome(uint8_t opcode, const Operand& a, const Operand* b) {
  Program p;
  AbcCode code;
  AbcLabel taken = code.new_label();
  a.push(p.a, code);
  if (b) b->push(p.a, code);
  // Falling through reaches the first exit; the label bound after it is the branch target.
  code.branch(opcode, taken).pushstring(p.a.str("fell through")).returnvalue();
  code.bind(taken).pushstring(p.a.str("taken")).returnvalue();
  const uint32_t m = p.method(code);
  // to_string gives the bare text without describe's type prefix, so the result is exactly "taken"
  // or "fell through".
  return as3::to_string(p.call(m));
}

// Branches convert and compare like the matching instructions: two strings compare as text, so
// iflt "10", "9" jumps. The lead byte 0xC3 sorts after 'z'. An object converts to NaN, so iflt
// falls through while ifnlt jumps.
TEST(InterpBranches, ConditionalBranches) {
  const std::vector<BranchCase> cases = {
      {op::kIfLt, str("10"), str("9"), true},
      {op::kIfLt, num(10), str("9"), false},
      {op::kIfLe, str("x"), str("x"), true},
      {op::kIfGt, str("x"), str("x"), false},
      {op::kIfLt, str("abc"), str("abd"), true},
      {op::kIfLt, str("ab"), str("abc"), true},
      {op::kIfLt, str("\xC3\xA9"), str("z"), false},
      {op::kIfGt, str("\xC3\xA9"), str("z"), true},
      {op::kIfLt, object(), num(1), false},
      {op::kIfNlt, object(), num(1), true},
      {op::kIfLt, num(1), num(2), true},
      {op::kIfLe, num(2), num(2), true},
      {op::kIfGt, num(3), num(2), true},
      {op::kIfGe, num(2), num(2), true},
      {op::kIfGe, num(1), num(2), false},
      {op::kIfNlt, num(1), num(2), false},
      {op::kIfNle, num(3), num(2), true},
      {op::kIfNgt, num(3), num(2), false},
      {op::kIfNge, num(1), num(2), true},
      {op::kIfEq, null(), undef(), true},
      {op::kIfStrictEq, null(), undef(), false},
      {op::kIfEq, str("1"), num(1), true},
      {op::kIfNe, str("1"), num(1), false},
      {op::kIfStrictNe, str("1"), num(1), true},
      {op::kIfStrictEq, num(-0.0), num(0), true},
  };
  for (const BranchCase& c : cases) {
    EXPECT_EQ(branch_outcome(c.opcode, c.a, &c.b), c.taken ? "taken" : "fell through")
        << "opcode 0x" << std::hex << int(c.opcode) << " on " << c.a.show() << ", " << c.b.show();
  }
}

// Any comparison with NaN is false, so the plain relational branches fall through and the negated
// ones, which jump when the comparison is false, are taken.
TEST(InterpBranches, NaNNeverTakesTheRelationalBranchesAndAlwaysTheNegatedOnes) {
  for (uint8_t opcode :
       {op::kIfLt, op::kIfLe, op::kIfGt, op::kIfGe, op::kIfNlt, op::kIfNle, op::kIfNgt, op::kIfNge}) {
    // Assumes the four negated opcodes are numbered no higher than kIfNge and the four plain ones
    // above it.
    const bool negated = opcode <= op::kIfNge;
    // NaN is tried on each side, because the relational tests compare in both operand orders.
    for (const auto& [a, b] : {std::pair{num(kNaN), num(1)}, std::pair{num(1), num(kNaN)}}) {
      EXPECT_EQ(branch_outcome(opcode, a, &b), negated ? "taken" : "fell through")
          << "opcode 0x" << std::hex << int(opcode) << " on " << a.show() << ", " << b.show();
    }
  }
}

// Truthiness cases: "0" and -1 are truthy, while NaN, "" and null are falsy; iffalse must always
// take the opposite path from iftrue.
TEST(InterpBranches, BooleanBranches) {
  const std::vector<std::pair<Operand, bool>> cases = {
      {str("0"), true}, {num(kNaN), false}, {str(""), false},
      {object(), true}, {null(), false},    {num(-1), true},
  };
  for (const auto& [value, truthy] : cases) {
    EXPECT_EQ(branch_outcome(op::kIfTrue, value, nullptr), truthy ? "taken" : "fell through") << value.show();
    EXPECT_EQ(branch_outcome(op::kIfFalse, value, nullptr), truthy ? "fell through" : "taken")
        << value.show();
  }
}

TEST(InterpBranches, JumpForwardBackwardAndByZero) {
  // Counts to 5 with a backward branch, skipping a poison instruction with a forward jump, and
  // passes a jump of offset 0.
  Program p;
  AbcCode code;
  AbcLabel top = code.new_label(), skip = code.new_label();
  // Local 1 is the loop counter and starts at 0.
  code.pushbyte(0).setlocal_1();
  // A jump of offset 0 lands on the next instruction, so execution simply continues into the loop
  // body.
  code.op(op::kJump).s24(0);
  // The forward jump skips over the raw byte that follows it, which must never execute.
  code.bind(top).inclocal_i(1).jump(skip).op(0x01);
  // Loops back while the counter is below 5: the counter goes 1, 2, 3, 4, 5, and at 5 iflt falls
  // through.
  code.bind(skip).getlocal_1().pushbyte(5).iflt(top);
  code.getlocal_1().returnvalue();
  const uint32_t m = p.method(code);
  EXPECT_EQ(describe(p.call(m)), "number 5");
}

// The index converts to an integer: 1.9 becomes 1; NaN and undefined become 0; "2" becomes 2;
// 4294967297 wraps modulo 2^32 to 1. -1 and 3 are outside the three cases and go to the default.
TEST(InterpBranches, LookupswitchSelectsByIndex) {
  const std::vector<std::pair<Operand, std::string>> cases = {
      {num(0), "case 0"},  {num(1.9), "case 1"}, {num(2), "case 2"},
      {num(3), "default"}, {num(-1), "default"}, {num(kNaN), "case 0"},
      {undef(), "case 0"}, {str("2"), "case 2"}, {num(4294967297.0), "case 1"},
  };
  for (const auto& [index, expected] : cases) {
    Program p;
    AbcCode code;
    AbcLabel dflt = code.new_label();
    std::vector<AbcLabel> labels = {code.new_label(), code.new_label(), code.new_label()};
    // A backward case target as well: the switch sits after its case blocks.
    AbcLabel start = code.new_label();
    // Jumping over the case blocks puts the switch after them, so its targets lie behind it.
    code.jump(start);
    for (size_t i = 0; i < labels.size(); ++i) {
      code.bind(labels[i]).pushstring(p.a.str("case " + std::to_string(i))).returnvalue();
    }
    code.bind(dflt).pushstring(p.a.str("default")).returnvalue();
    code.bind(start);
    index.push(p.a, code);
    // The default target comes first, then one target per case, in index order.
    code.lookupswitch(dflt, labels);
    const uint32_t m = p.method(code);
    EXPECT_EQ(as3::to_string(p.call(m)), expected) << index.show();
  }
}

}  // namespace
}  // namespace interp_test
