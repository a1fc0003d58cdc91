// The AVM2 opcodes by name, as one list that every user expands (the interpreter's dispatch table
// and its enum here, the test assembler's instruction functions).
//
// X(assembler name, Name, value, operand format): the assembler name is the instruction's AVM2 name
// (with a trailing underscore where that is a C++ keyword); Name gives the constant op::kName.
// Operand formats: OP0 none, OPU one u30, OPUU two u30, OPB an s24 branch offset, OPREG a register
// u30, OPX any other layout (u8 operands, lookupswitch, debug, hasnext2's two registers, and the
// one-byte register forms).
#pragma once

#include <cstdint>

// The 136 opcodes the interpreter handles; every other byte value is an unsupported opcode.
#define KORVANEL_OPCODES(X)                    \
  X(nop, Nop, 0x02, OP0)                       \
  X(throw_, Throw, 0x03, OP0)                  \
  X(getsuper, GetSuper, 0x04, OPU)             \
  X(setsuper, SetSuper, 0x05, OPU)             \
  X(dxns, Dxns, 0x06, OPU)                     \
  X(dxnslate, DxnsLate, 0x07, OP0)             \
  X(kill, Kill, 0x08, OPREG)                   \
  X(label, Label, 0x09, OP0)                   \
  X(ifnlt, IfNlt, 0x0C, OPB)                   \
  X(ifnle, IfNle, 0x0D, OPB)                   \
  X(ifngt, IfNgt, 0x0E, OPB)                   \
  X(ifnge, IfNge, 0x0F, OPB)                   \
  X(jump, Jump, 0x10, OPB)                     \
  X(iftrue, IfTrue, 0x11, OPB)                 \
  X(iffalse, IfFalse, 0x12, OPB)               \
  X(ifeq, IfEq, 0x13, OPB)                     \
  X(ifne, IfNe, 0x14, OPB)                     \
  X(iflt, IfLt, 0x15, OPB)                     \
  X(ifle, IfLe, 0x16, OPB)                     \
  X(ifgt, IfGt, 0x17, OPB)                     \
  X(ifge, IfGe, 0x18, OPB)                     \
  X(ifstricteq, IfStrictEq, 0x19, OPB)         \
  X(ifstrictne, IfStrictNe, 0x1A, OPB)         \
  X(lookupswitch, LookupSwitch, 0x1B, OPX)     \
  X(pushwith, PushWith, 0x1C, OP0)             \
  X(popscope, PopScope, 0x1D, OP0)             \
  X(nextname, NextName, 0x1E, OP0)             \
  X(hasnext, HasNext, 0x1F, OP0)               \
  X(pushnull, PushNull, 0x20, OP0)             \
  X(pushundefined, PushUndefined, 0x21, OP0)   \
  X(nextvalue, NextValue, 0x23, OP0)           \
  X(pushbyte, PushByte, 0x24, OPX)             \
  X(pushshort, PushShort, 0x25, OPX)           \
  X(pushtrue, PushTrue, 0x26, OP0)             \
  X(pushfalse, PushFalse, 0x27, OP0)           \
  X(pushnan, PushNaN, 0x28, OP0)               \
  X(pop, Pop, 0x29, OP0)                       \
  X(dup, Dup, 0x2A, OP0)                       \
  X(swap, Swap, 0x2B, OP0)                     \
  X(pushstring, PushString, 0x2C, OPU)         \
  X(pushint, PushInt, 0x2D, OPU)               \
  X(pushuint, PushUint, 0x2E, OPU)             \
  X(pushdouble, PushDouble, 0x2F, OPU)         \
  X(pushscope, PushScope, 0x30, OP0)           \
  X(pushnamespace, PushNamespace, 0x31, OPU)   \
  X(hasnext2, HasNext2, 0x32, OPX)             \
  X(newfunction, NewFunction, 0x40, OPU)       \
  X(call, Call, 0x41, OPU)                     \
  X(construct, Construct, 0x42, OPU)           \
  X(callsuper, CallSuper, 0x45, OPUU)          \
  X(callproperty, CallProperty, 0x46, OPUU)    \
  X(returnvoid, ReturnVoid, 0x47, OP0)         \
  X(returnvalue, ReturnValue, 0x48, OP0)       \
  X(constructsuper, ConstructSuper, 0x49, OPU) \
  X(constructprop, ConstructProp, 0x4A, OPUU)  \
  X(callproplex, CallPropLex, 0x4C, OPUU)      \
  X(callsupervoid, CallSuperVoid, 0x4E, OPUU)  \
  X(callpropvoid, CallPropVoid, 0x4F, OPUU)    \
  X(applytype, ApplyType, 0x53, OPU)           \
  X(newobject, NewObject, 0x55, OPU)           \
  X(newarray, NewArray, 0x56, OPU)             \
  X(newactivation, NewActivation, 0x57, OP0)   \
  X(newclass, NewClass, 0x58, OPU)             \
  X(findpropstrict, FindPropStrict, 0x5D, OPU) \
  X(findproperty, FindProperty, 0x5E, OPU)     \
  X(finddef, FindDef, 0x5F, OPU)               \
  X(getlex, GetLex, 0x60, OPU)                 \
  X(setproperty, SetProperty, 0x61, OPU)       \
  X(getlocal, GetLocal, 0x62, OPREG)           \
  X(setlocal, SetLocal, 0x63, OPREG)           \
  X(getglobalscope, GetGlobalScope, 0x64, OP0) \
  X(getscopeobject, GetScopeObject, 0x65, OPX) \
  X(getproperty, GetProperty, 0x66, OPU)       \
  X(initproperty, InitProperty, 0x68, OPU)     \
  X(deleteproperty, DeleteProperty, 0x6A, OPU) \
  X(getslot, GetSlot, 0x6C, OPU)               \
  X(setslot, SetSlot, 0x6D, OPU)               \
  X(convert_s, ConvertS, 0x70, OP0)            \
  X(convert_i, ConvertI, 0x73, OP0)            \
  X(convert_u, ConvertU, 0x74, OP0)            \
  X(convert_d, ConvertD, 0x75, OP0)            \
  X(convert_b, ConvertB, 0x76, OP0)            \
  X(convert_o, ConvertO, 0x77, OP0)            \
  X(coerce, Coerce, 0x80, OPU)                 \
  X(coerce_a, CoerceA, 0x82, OP0)              \
  X(coerce_s, CoerceS, 0x85, OP0)              \
  X(astype, AsType, 0x86, OPU)                 \
  X(astypelate, AsTypeLate, 0x87, OP0)         \
  X(negate, Negate, 0x90, OP0)                 \
  X(increment, Increment, 0x91, OP0)           \
  X(inclocal, IncLocal, 0x92, OPREG)           \
  X(decrement, Decrement, 0x93, OP0)           \
  X(declocal, DecLocal, 0x94, OPREG)           \
  X(typeof_, TypeOf, 0x95, OP0)                \
  X(not_, Not, 0x96, OP0)                      \
  X(bitnot, BitNot, 0x97, OP0)                 \
  X(add, Add, 0xA0, OP0)                       \
  X(subtract, Subtract, 0xA1, OP0)             \
  X(multiply, Multiply, 0xA2, OP0)             \
  X(divide, Divide, 0xA3, OP0)                 \
  X(modulo, Modulo, 0xA4, OP0)                 \
  X(lshift, LShift, 0xA5, OP0)                 \
  X(rshift, RShift, 0xA6, OP0)                 \
  X(urshift, URShift, 0xA7, OP0)               \
  X(bitand_, BitAnd, 0xA8, OP0)                \
  X(bitor_, BitOr, 0xA9, OP0)                  \
  X(bitxor, BitXor, 0xAA, OP0)                 \
  X(equals, Equals, 0xAB, OP0)                 \
  X(strictequals, StrictEquals, 0xAC, OP0)     \
  X(lessthan, LessThan, 0xAD, OP0)             \
  X(lessequals, LessEquals, 0xAE, OP0)         \
  X(greaterthan, GreaterThan, 0xAF, OP0)       \
  X(greaterequals, GreaterEquals, 0xB0, OP0)   \
  X(instanceof, InstanceOf, 0xB1, OP0)         \
  X(istype, IsType, 0xB2, OPU)                 \
  X(istypelate, IsTypeLate, 0xB3, OP0)         \
  X(in_, In, 0xB4, OP0)                        \
  X(increment_i, IncrementI, 0xC0, OP0)        \
  X(decrement_i, DecrementI, 0xC1, OP0)        \
  X(inclocal_i, IncLocalI, 0xC2, OPREG)        \
  X(declocal_i, DecLocalI, 0xC3, OPREG)        \
  X(negate_i, NegateI, 0xC4, OP0)              \
  X(add_i, AddI, 0xC5, OP0)                    \
  X(subtract_i, SubtractI, 0xC6, OP0)          \
  X(multiply_i, MultiplyI, 0xC7, OP0)          \
  X(getlocal_0, GetLocal0, 0xD0, OPX)          \
  X(getlocal_1, GetLocal1, 0xD1, OPX)          \
  X(getlocal_2, GetLocal2, 0xD2, OPX)          \
  X(getlocal_3, GetLocal3, 0xD3, OPX)          \
  X(setlocal_0, SetLocal0, 0xD4, OPX)          \
  X(setlocal_1, SetLocal1, 0xD5, OPX)          \
  X(setlocal_2, SetLocal2, 0xD6, OPX)          \
  X(setlocal_3, SetLocal3, 0xD7, OPX)          \
  X(debug, Debug, 0xEF, OPX)                   \
  X(debugline, DebugLine, 0xF0, OPU)           \
  X(debugfile, DebugFile, 0xF1, OPU)

// Standard opcodes that the interpreter rejects when it reaches them (the test assembler emits them
// to show that).
#define KORVANEL_UNHANDLED_OPCODES(X)          \
  X(bkpt, Bkpt, 0x01, OP0)                     \
  X(li8, Li8, 0x35, OP0)                       \
  X(li16, Li16, 0x36, OP0)                     \
  X(li32, Li32, 0x37, OP0)                     \
  X(lf32, Lf32, 0x38, OP0)                     \
  X(lf64, Lf64, 0x39, OP0)                     \
  X(si8, Si8, 0x3A, OP0)                       \
  X(si16, Si16, 0x3B, OP0)                     \
  X(si32, Si32, 0x3C, OP0)                     \
  X(sf32, Sf32, 0x3D, OP0)                     \
  X(sf64, Sf64, 0x3E, OP0)                     \
  X(callmethod, Callmethod, 0x43, OPUU)        \
  X(callstatic, Callstatic, 0x44, OPUU)        \
  X(sxi1, Sxi1, 0x50, OP0)                     \
  X(sxi8, Sxi8, 0x51, OP0)                     \
  X(sxi16, Sxi16, 0x52, OP0)                   \
  X(getdescendants, Getdescendants, 0x59, OPU) \
  X(newcatch, Newcatch, 0x5A, OPU)             \
  X(getouterscope, Getouterscope, 0x67, OPU)   \
  X(getglobalslot, Getglobalslot, 0x6E, OPU)   \
  X(setglobalslot, Setglobalslot, 0x6F, OPU)   \
  X(esc_xelem, EscXelem, 0x71, OP0)            \
  X(esc_xattr, EscXattr, 0x72, OP0)            \
  X(checkfilter, Checkfilter, 0x78, OP0)       \
  X(coerce_b, CoerceB, 0x81, OP0)              \
  X(coerce_i, CoerceI, 0x83, OP0)              \
  X(coerce_d, CoerceD, 0x84, OP0)              \
  X(coerce_u, CoerceU, 0x88, OP0)              \
  X(coerce_o, CoerceO, 0x89, OP0)              \
  X(bkptline, Bkptline, 0xF2, OPU)             \
  X(timestamp, Timestamp, 0xF3, OP0)

namespace as3::op {

// Each entry becomes "kName = value,", so X(pushbyte, PushByte, 0x24, OPX) gives kPushByte = 0x24.
// The assembler name and the operand format are not used here.
#define KORVANEL_OPCODE_CONSTANT(asm_name, Name, value, format) k##Name = value,
// The enum is unnamed with a uint8_t base, so a constant such as op::kJump converts implicitly and
// compares directly with a fetched opcode byte.
enum : uint8_t {
  // The handled and the unhandled lists expand into the same enum, so the rejected opcodes also
  // get named constants that the test assembler can emit.
  KORVANEL_OPCODES(KORVANEL_OPCODE_CONSTANT) KORVANEL_UNHANDLED_OPCODES(KORVANEL_OPCODE_CONSTANT)
};
#undef KORVANEL_OPCODE_CONSTANT

}  // namespace as3::op
