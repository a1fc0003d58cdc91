// The bytecode interpreter: one call of a script method, from its frame to its result.
//
// The program counter walks the method body's bytes where the ABC record keeps them; every
// instruction decodes its operands each time it runs, and dispatch is one lookup of the opcode
// byte in a table of handler addresses (each handler ends by dispatching the next instruction, so
// the processor predicts each handler's successor on its own).
//
// The hot state of a call (program counter, operand stack bounds, registers) lives in locals of
// the dispatch loop. Numbers take fast paths through arithmetic, comparisons, branches and
// conversions before any generic conversion runs.
//
// Malformed code never reaches outside its storage: operand bytes are read against the code length,
// pops against the stack depth, register and scope indexes against their arrays, and pool indexes
// from the code against their pools. Each failure raises a "VerifyError: ..." script error.
#include "script/interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <typeinfo>
#include <utility>

#include "script/array.h"
#include "script/collection_guard.h"
#include "script/cycle_collector.h"
#include "script/error.h"
#include "script/error_messages.h"
#include "script/function.h"
#include "script/interpreter_arith.h"
#include "script/opcodes.h"
#include "script/property_access.h"
#include "script/ref.h"
#include "script/vm.h"

namespace as3 {

uint64_t interpreter_budget = 0;

void spend_budget_units(uint64_t units) {
  if (units >= interpreter_budget) {
    interpreter_budget = 1;
    raise<ErrorKind::ExecutionLimit>();
  }
  interpreter_budget -= units;
}

namespace {

// The small helpers of the dispatch loop: inlined even into the long loop function.
#define HOT [[gnu::always_inline]] inline

// The runtime name of an access whose name is not taken from the stack; a constant here, so the
// lookups of the dispatch loop need no call to reach it.
constinit const Value kNoRuntimeName;

// Frames whose registers and reserved stack slots fit here need no heap block.
constexpr uint32_t kInlineValues = 32;
// A body declares how deep its stacks go; at most this much is reserved up front, and deeper code
// grows the stack, so a hostile declaration of 65535 costs nothing until it is used.
constexpr uint32_t kMaxReserve = 1024;

HOT void spend_budget() {
  if (interpreter_budget != 0 && --interpreter_budget == 0) {
    interpreter_budget = 1;
    raise<ErrorKind::ExecutionLimit>();
  }
}

// Ends the value in a slot, leaving raw storage; only strings and objects hold anything to release.
HOT void release(Value& slot) {
  if (slot.kind() >= Value::Kind::String) slot.~Value();
}
// Replaces the value in a slot: the old value is released first, so the new one must not live
// inside it. Cheaper than an assignment, which goes through a temporary.
HOT void put(Value& slot, Value&& v) {
  release(slot);
  ::new (static_cast<void*>(&slot)) Value(std::move(v));
}
HOT void put_number(Value& slot, double d) {
  release(slot);
  ::new (static_cast<void*>(&slot)) Value(Value::number(d));
}
HOT void put_boolean(Value& slot, bool b) {
  release(slot);
  ::new (static_cast<void*>(&slot)) Value(Value::boolean(b));
}

// Whether coercion to the type would leave the value as it is, decided without a call for the
// common cases: untyped, a Number to Number, an int-valued Number to int, a String to String, and
// anything but undefined to a class type.
HOT bool coerce_keeps(const Vm& vm, const Value& value, uint32_t type) {
  if (type == 0 || type >= vm.type_kinds.size()) return true;
  switch (vm.type_kinds[type]) {
    case Vm::kTypeNumber:
      return value.is_number();
    case Vm::kTypeInt:
      return value.is_number() && static_cast<double>(int32_of(value)) == value.as_number() &&
             !(value.as_number() == 0 && std::signbit(value.as_number()));
    case Vm::kTypeUint:
      return value.is_number() && static_cast<double>(uint32_of(value)) == value.as_number() &&
             !(value.as_number() == 0 && std::signbit(value.as_number()));
    case Vm::kTypeString:
      return value.is_string();
    case Vm::kTypeBoolean:
      return value.is_boolean();
    case Vm::kTypeAny:
      return true;
    case Vm::kTypeOther:
      return !value.is_undefined();
    default:
      return false;
  }
}
// coerce for a value the caller gives up: a value the type keeps is moved, not copied.
HOT Value coerce_owned(const Vm& vm, Value&& value, uint32_t type) {
  if (coerce_keeps(vm, value, type)) return std::move(value);
  return vm.coerce(value, static_cast<int>(type));
}

// The relational branches and comparisons: which operands less_than compares and which of its
// outcomes count as true; two Numbers compare directly (every test with a NaN is false, so the
// negated forms are true).
template <uint8_t Op>
HOT bool relation(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) {
    const double x = a.as_number(), y = b.as_number();
    // clang-format off
    switch (Op) {
      case op::kIfLt: case op::kLessThan: return x < y;
      case op::kIfLe: case op::kLessEquals: return x <= y;
      case op::kIfGt: case op::kGreaterThan: return x > y;
      case op::kIfGe: case op::kGreaterEquals: return x >= y;
      case op::kIfNlt: return !(x < y);
      case op::kIfNle: return !(x <= y);
      case op::kIfNgt: return !(x > y);
      default: return !(x >= y);  // ifnge
    }
  }
  switch (Op) {
    case op::kIfLt: case op::kLessThan: return less_than_values(a, b) == Compare::True;
    case op::kIfLe: case op::kLessEquals: return less_than_values(b, a) == Compare::False;
    case op::kIfGt: case op::kGreaterThan: return less_than_values(b, a) == Compare::True;
    case op::kIfGe: case op::kGreaterEquals: return less_than_values(a, b) == Compare::False;
    case op::kIfNlt: return less_than_values(a, b) != Compare::True;
    case op::kIfNle: return less_than_values(b, a) != Compare::False;
    case op::kIfNgt: return less_than_values(b, a) != Compare::True;
    default: return less_than_values(a, b) != Compare::False;  // ifnge
  }
  // clang-format on
}

// The equality branches and comparisons.
template <uint8_t Op>
HOT bool equality(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) {
    const bool equal = a.as_number() == b.as_number();
    return Op == op::kIfNe || Op == op::kIfStrictNe ? !equal : equal;
  }
  // clang-format off
  switch (Op) {
    case op::kIfEq: case op::kEquals: return loose_equals(a, b);
    case op::kIfNe: return !loose_equals(a, b);
    case op::kIfStrictEq: case op::kStrictEquals: return strict_equals(a, b);
    default: return !strict_equals(a, b);  // ifstrictne
  }
  // clang-format on
}

// The two-operand Number instructions, on the operands' Numbers and 32-bit integers.
template <uint8_t Op>
HOT double binary(const Value& a, const Value& b) {
  // clang-format off
  switch (Op) {
    case op::kSubtract: return number_of(a) - number_of(b);
    case op::kMultiply: return number_of(a) * number_of(b);
    case op::kDivide: return number_of(a) / number_of(b);
    case op::kModulo: return modulo(number_of(a), number_of(b));
    case op::kLShift: return shift_left(int32_of(a), uint32_of(b));
    case op::kRShift: return shift_right(int32_of(a), uint32_of(b));
    case op::kURShift: return shift_right_unsigned(uint32_of(a), uint32_of(b));
    case op::kBitAnd: return int32_of(a) & int32_of(b);
    case op::kBitOr: return int32_of(a) | int32_of(b);
    case op::kBitXor: return int32_of(a) ^ int32_of(b);
    case op::kAddI: return wrap_add(int32_of(a), int32_of(b));
    case op::kSubtractI: return wrap_sub(int32_of(a), int32_of(b));
    default: return wrap_mul(int32_of(a), int32_of(b));  // multiply_i
  }
  // clang-format on
}

// The one-operand instructions of one shape: the top value (or a register) becomes a Number.
template <uint8_t Op>
HOT double unary(const Value& a) {
  // clang-format off
  switch (Op) {
    case op::kNegate: return -number_of(a);
    case op::kIncrement: case op::kIncLocal: return number_of(a) + 1;
    case op::kDecrement: case op::kDecLocal: return number_of(a) - 1;
    case op::kBitNot: return ~int32_of(a);
    case op::kNegateI: return wrap_sub(0, int32_of(a));
    case op::kIncrementI: case op::kIncLocalI: return wrap_add(int32_of(a), 1);
    case op::kDecrementI: case op::kDecLocalI: return wrap_sub(int32_of(a), 1);
    case op::kConvertI: return int32_of(a);
    case op::kConvertU: return uint32_of(a);
    default: return number_of(a);  // convert_d
  }
  // clang-format on
}

// Lowers the call depth however the call ends.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

// A share of the machine's budget of frame values, given back however the call ends.
class FrameShare {
 public:
  FrameShare(Vm& vm, std::size_t count) : vm_(vm) { take(count); }
  ~FrameShare() { vm_.frame_values -= taken_; }
  FrameShare(const FrameShare&) = delete;
  FrameShare& operator=(const FrameShare&) = delete;

  void take(std::size_t count) {
    if (count > kMaxFrameValues - vm_.frame_values) {
      raise<ErrorKind::FrameValuesExceeded>(kMaxFrameValues);
    }
    vm_.frame_values += count;
    taken_ += count;
  }

 private:
  Vm& vm_;
  std::size_t taken_ = 0;
};

// The storage of one frame in one block: the registers (constructed here), then the operand
// stack's reserved slots, then the scope stack's (raw storage that the stacks manage).
class FrameBlock {
 public:
  FrameBlock(uint32_t count, uint32_t registers) : registers_(registers) {
    void* memory =
        count <= kInlineValues ? static_cast<void*>(inline_) : ::operator new(sizeof(Value) * count);
    data_ = static_cast<Value*>(memory);
    std::uninitialized_value_construct_n(data_, registers);
  }
  ~FrameBlock() {
    std::destroy_n(data_, registers_);
    if (static_cast<void*>(data_) != static_cast<void*>(inline_)) ::operator delete(data_);
  }
  FrameBlock(const FrameBlock&) = delete;
  FrameBlock& operator=(const FrameBlock&) = delete;

  Value* data() { return data_; }

 private:
  Value* data_;
  uint32_t registers_;
  alignas(Value) unsigned char inline_[kInlineValues * sizeof(Value)];
};

struct FreeValues {
  void operator()(Value* p) const { ::operator delete(p); }
};
using HeapValues = std::unique_ptr<Value, FreeValues>;

// Moves `size` values to a new heap block of `capacity` raw slots.
Value* move_to_heap(Value* from, uint32_t size, uint32_t capacity, HeapValues& heap) {
  HeapValues moved(static_cast<Value*>(::operator new(sizeof(Value) * capacity)));
  for (uint32_t i = 0; i < size; ++i)
    ::new (static_cast<void*>(moved.get() + i)) Value(std::move(from[i]));
  heap = std::move(moved);
  return heap.get();
}

// The scope stack over raw storage: the slots below the top hold values, the others hold none. It
// starts in its part of the frame block and moves to the heap when code pushes beyond it.
class ScopeStack {
 public:
  ScopeStack(Value* slots, uint32_t capacity, FrameShare& share)
      : data_(slots), capacity_(capacity), share_(share) {}
  ~ScopeStack() {
    while (size_ > 0)
      release(data_[--size_]);
  }
  ScopeStack(const ScopeStack&) = delete;
  ScopeStack& operator=(const ScopeStack&) = delete;

  uint32_t size() const { return size_; }
  std::span<const Value> view() const { return {data_, size_}; }
  const Value& operator[](uint32_t i) const { return data_[i]; }

  HOT void push(Value&& v) {
    if (size_ == capacity_) grow();
    ::new (static_cast<void*>(data_ + size_++)) Value(std::move(v));
  }
  HOT void pop() { release(data_[--size_]); }

 private:
  void grow() {
    const uint32_t capacity = std::max<uint32_t>(16, capacity_ * 2);
    share_.take(capacity - capacity_);
    data_ = move_to_heap(data_, size_, capacity, heap_);
    capacity_ = capacity;
  }

  Value* data_;
  uint32_t size_ = 0;
  uint32_t capacity_;
  FrameShare& share_;
  HeapValues heap_;
};

// The operand stack's storage as the dispatch loop sees it: base and end of its slots.
struct StackSlots {
  Value* base;
  Value* end;
};

class Frame {
 public:
  Frame(Vm& vm, ScriptClass* owner, const ScopeChain& scope_chain, const AbcMethodInfo& method,
        const AbcMethodBody& body, Value* registers, uint32_t register_count, StackSlots stack,
        ScopeStack& scope, FrameShare& share)
      : vm_(vm),
        owner_(owner),
        scope_chain_(scope_chain),
        method_(method),
        code_(body.code),
        code_length_(body.code_length),
        regs_(registers),
        reg_count_(register_count),
        stack_(stack),
        scope_(scope),
        share_(share) {}

  Value run();

 private:
  // Raises the VerifyError of malformed code: the message of kind K with these arguments, then the
  // method's name.
  template <ErrorKind K, class... A>
  [[noreturn, gnu::cold, gnu::noinline]] void malformed(const A&... args) const {
    raise<K>(args..., method_.name);
  }
  [[noreturn, gnu::cold, gnu::noinline]] void unsupported(uint8_t opcode) const;

  // ---- Operands, read at pc ----
  HOT uint8_t read_u8(uint32_t& pc) const {
    if (pc >= code_length_) malformed<ErrorKind::CodeEndsInsideInstruction>();
    return code_[pc++];
  }
  // The common one-byte u30 is read inline; longer ones by read_long_u30.
  HOT uint32_t read_u30(uint32_t& pc) const {
    if (pc < code_length_ && code_[pc] < 0x80) [[likely]]
      return code_[pc++];
    const uint64_t read = read_long_u30(pc);
    pc = static_cast<uint32_t>(read >> 32);
    return static_cast<uint32_t>(read);
  }
  // The u30 at pc, and in the high half the pc after it (pc stays in a register of the loop).
  [[gnu::noinline]] uint64_t read_long_u30(uint32_t pc) const {
    uint32_t result = 0;
    for (int shift = 0; shift < 28; shift += 7) {
      const uint8_t byte = read_u8(pc);
      result |= static_cast<uint32_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) return result | uint64_t{pc} << 32;
    }
    result |= static_cast<uint32_t>(read_u8(pc)) << 28;  // the fifth byte: bits past 32 drop
    return result | uint64_t{pc} << 32;
  }
  HOT int32_t read_s24_at(uint32_t at) const {
    if (at > code_length_ || code_length_ - at < 3) malformed<ErrorKind::CodeEndsInsideInstruction>();
    const uint32_t raw = code_[at] | code_[at + 1] << 8 | static_cast<uint32_t>(code_[at + 2]) << 16;
    return static_cast<int32_t>(raw << 8) >> 8;
  }

  // ---- Pools, by indexes taken from the code ----
  HOT const AbcMultiname& multiname(uint32_t index) const {
    if (index >= vm_.abc.multinames.size()) malformed<ErrorKind::BadPoolIndex>("multiname", index);
    return vm_.abc.multinames[index];
  }
  template <class T>
  HOT const T& pool_entry(const std::vector<T>& pool, uint32_t index, const char* what) const {
    if (index >= pool.size()) malformed<ErrorKind::BadPoolIndex>(what, index);
    return pool[index];
  }

  // The loop's operand readers over its own instruction pointer and end of the code, so that those
  // stay in registers of the loop; only the cold paths reach the frame.
  HOT uint32_t u30_at(const uint8_t*& ip, const uint8_t* end) const {
    if (ip < end && *ip < 0x80) [[likely]]
      return *ip++;
    const uint64_t read = read_long_u30(static_cast<uint32_t>(ip - code_));
    ip = code_ + (read >> 32);
    return static_cast<uint32_t>(read);
  }
  HOT uint8_t u8_at(const uint8_t*& ip, const uint8_t* end) const {
    if (ip >= end) [[unlikely]]
      malformed<ErrorKind::CodeEndsInsideInstruction>();
    return *ip++;
  }
  HOT int32_t s24_at(const uint8_t*& ip, const uint8_t* end) const {
    if (end - ip < 3) [[unlikely]]
      malformed<ErrorKind::CodeEndsInsideInstruction>();
    const uint32_t raw = ip[0] | ip[1] << 8 | static_cast<uint32_t>(ip[2]) << 16;
    ip += 3;
    return static_cast<int32_t>(raw << 8) >> 8;
  }
  // The instruction pointer for the offset `target`: the end of the code for every offset at or
  // past it (the end, or a branch outside the code, which as an unsigned offset lies past it).
  HOT const uint8_t* code_at(uint32_t target) const {
    return code_ + (target < code_length_ ? target : code_length_);
  }
  HOT Value& reg_in(Value* regs, uint32_t count, uint32_t index) const {
    if (index >= count) [[unlikely]]
      malformed<ErrorKind::BadRegister>(index);
    return regs[index];
  }

  // ---- Frame state ----
  HOT Value& reg(uint32_t index) const {
    if (index >= reg_count_) malformed<ErrorKind::BadRegister>(index);
    return regs_[index];
  }
  // The number of runtime name parts the multiname takes from the stack.
  HOT static uint32_t runtime_parts(const AbcMultiname& mn) {
    return static_cast<uint32_t>(mn.runtime_name) + static_cast<uint32_t>(mn.runtime_namespace);
  }
  // The runtime name of a multiname whose parts begin at `parts` (the name lies on top of them).
  HOT static const Value& runtime_name_at(const AbcMultiname& mn, const Value* parts) {
    return mn.runtime_name ? parts[runtime_parts(mn) - 1] : kNoRuntimeName;
  }
  // Moves the operand stack to a heap block twice as large; the values keep their order.
  [[gnu::noinline]] StackSlots grow_stack(Value* base, Value* top);

  // ---- Declared members, found directly (the general operations find the same) ----
  // The trait that the multiname with that index (mn), without runtime parts, names on a script
  // instance or on the class object of a script class; null for every other receiver and name.
  HOT const TraitEntry* declared_trait(const Value& receiver, uint32_t index, const AbcMultiname& mn) const {
    Object* object = receiver.object_ptr();
    if (!object || mn.runtime_name || mn.name_id == kNoNameId) return nullptr;
    if (const ScriptClass* record = object->script_class) {
      return vm_.lookup_cache.find_trait(record->instance_traits, index, mn, vm_.abc.multinames);
    }
    if (const ClassObject* class_object = detail::as_class_object(object);
        class_object && class_object->record) {
      return vm_.lookup_cache.find_trait(class_object->record->static_traits, index, mn, vm_.abc.multinames);
    }
    return nullptr;
  }
  // The value getlex reads for the multiname with that index when the machine already knows it: a
  // frame without scopes of its own whose captured chain was searched before and declares no such
  // name reads the global definition, whose value is cached (get_lexical's first answer); null
  // otherwise.
  HOT const Value* cached_global(uint32_t multiname_index) const {
    if (scope_.size() != 0 || !scope_chain_) return nullptr;
    const LookupCache::GlobalAnswer* answer = vm_.lookup_cache.global_answer(multiname_index);
    if (!answer || !answer->passed_chain.is(scope_chain_) || !answer->found || !answer->has_value)
      return nullptr;
    return &answer->value;
  }
  // The element that getproperty reads when an Array or a vector is indexed by a Number naming one
  // of its elements, or null; every other case takes the general path, which gives the same
  // element here.
  HOT static const Value* array_element(const Value& receiver, const AbcMultiname& mn, const Value* parts) {
    if (!mn.runtime_name) return nullptr;
    const Value& name = runtime_name_at(mn, parts);
    Object* object = receiver.object_ptr();
    if (!name.is_number() || !object || &typeid(*object) != &typeid(Array)) return nullptr;
    const auto& array = static_cast<const Array&>(*object);
    const double d = name.as_number();
    if (!(d >= 0 && d < static_cast<double>(array.elements.size()))) return nullptr;
    const auto index = static_cast<std::size_t>(d);
    return static_cast<double>(index) == d ? &array.elements[index] : nullptr;
  }
  // The declared slot that getproperty would read, or null.
  HOT Value* declared_slot(const Value& receiver, uint32_t index, const AbcMultiname& mn) const {
    const TraitEntry* entry = declared_trait(receiver, index, mn);
    if (!entry || entry->kind != TraitEntry::Slot) return nullptr;
    std::vector<Value>& slots = receiver.object_ptr()->slots;
    if (entry->slot_index < 0 || static_cast<std::size_t>(entry->slot_index) >= slots.size()) return nullptr;
    return &slots[static_cast<std::size_t>(entry->slot_index)];
  }

  // ---- Instruction bodies too long for the loop; each takes and returns the stack top ----
  Value& slot_of(const Value& object_value, uint32_t slot_id);
  Value* call_instruction(uint8_t opcode, uint32_t mn_index, const AbcMultiname* mn, uint32_t argc,
                          Value* base, Value* top);
  bool hasnext2(uint32_t object_reg, uint32_t cursor_reg);
  uint32_t lookupswitch(uint32_t at, uint32_t pc, const Value& index);
  Value* newobject(uint32_t count, Value* top);
  Value* newarray(uint32_t count, Value* top);
  static Value next_of(uint8_t opcode, const Object* object, uint32_t cursor);
  bool is_type_named(const Value& value, const AbcMultiname& type_name);
  Value newfunction(uint32_t method_index);
  Value newactivation();

  Vm& vm_;
  ScriptClass* owner_;             // the class the method belongs to (super access)
  const ScopeChain& scope_chain_;  // the callee's captured chain
  const AbcMethodInfo& method_;
  const uint8_t* code_;
  uint32_t code_length_;
  Value* regs_;
  uint32_t reg_count_;
  StackSlots stack_;
  HeapValues stack_heap_;
  ScopeStack& scope_;
  FrameShare& share_;
};

void Frame::unsupported(uint8_t opcode) const {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X", opcode);
  raise<ErrorKind::UnsupportedOpcode>(std::string_view(hex), method_.name);
}

StackSlots Frame::grow_stack(Value* base, Value* top) {
  const auto size = static_cast<uint32_t>(top - base);
  const auto old_capacity = static_cast<uint32_t>(stack_.end - stack_.base);
  const uint32_t capacity = std::max<uint32_t>(16, old_capacity * 2);
  share_.take(capacity - old_capacity);
  Value* moved = move_to_heap(base, size, capacity, stack_heap_);
  stack_ = {moved, moved + capacity};
  return stack_;
}

Value& Frame::slot_of(const Value& object_value, uint32_t slot_id) {
  Object& object = *object_value.as_object();  // a non-object raises the script TypeError
  int64_t index = static_cast<int64_t>(slot_id) - 1;
  if (const ScriptClass* record = object.script_class; record && record->slot_ids.size() > slot_id) {
    index = record->slot_ids[slot_id];
  }
  if (index < 0 || static_cast<uint64_t>(index) >= object.slots.size()) {
    raise<ErrorKind::BadSlot>(slot_id);
  }
  return object.slots[static_cast<std::size_t>(index)];
}

// call, construct, constructsuper and the instructions that call or construct a property: the
// arguments stay where they lie on the stack and are passed in place, then released. The result,
// if any, takes the place of the deepest value the instruction consumed.
Value* Frame::call_instruction(uint8_t opcode, uint32_t mn_index, const AbcMultiname* mn, uint32_t argc,
                               Value* base, Value* top) {
  const uint32_t parts = mn ? runtime_parts(*mn) : 0;
  const uint32_t below = opcode == op::kCall ? 2 : 1;  // call has the function under the receiver
  const uint64_t count = uint64_t{argc} + parts + below;
  if (count > static_cast<uint64_t>(top - base)) malformed<ErrorKind::OperandStackUnderflow>();
  Value* const first = top - count;
  const std::span<const Value> args(first + below + parts, argc);
  const Value& target = first[below - 1];  // receiver, constructor or object
  Value result;
  switch (opcode) {
    case op::kCall:
      put(result, call_function(vm_, first[0], target, args));
      break;
    case op::kConstruct:
      put(result, vm_.construct(target, args));
      break;
    case op::kConstructSuper:
      vm_.construct_super(owner_, target, args);
      break;
    case op::kCallProperty:
    case op::kCallPropLex:
    case op::kCallPropVoid:
      if (const TraitEntry* entry = declared_trait(target, mn_index, *mn);
          entry && entry->kind == TraitEntry::Method) {
        put(result, detail::run_declared(vm_, entry->method_index, entry->method_class, target, args));
        break;
      }
      if (Object* object = target.object_ptr()) {
        if (const NativeMember* member = detail::native_method_of(vm_, *object, *mn)) {
          const detail::NativeCallDepth depth(vm_);
          put(result, member->method(vm_, target, args));
          break;
        }
      }
      put(result,
          vm_.call_property(target, *mn, runtime_name_at(*mn, first + 1), args, opcode == op::kCallPropLex));
      break;
    case op::kCallSuper:
    case op::kCallSuperVoid:
      put(result, call_super(vm_, target, owner_, *mn, args));
      break;
    default: {  // constructprop
      const Value& name = runtime_name_at(*mn, first + 1);
      const Value constructor = vm_.get_property(target, *mn, name);
      if (constructor.is_undefined()) {
        raise<ErrorKind::NotDefined>(multiname_display_name(*mn, name));
      }
      put(result, vm_.construct(constructor, args));
      break;
    }
  }
  while (top > first)
    release(*--top);
  if (opcode == op::kCallPropVoid || opcode == op::kCallSuperVoid || opcode == op::kConstructSuper)
    return top;
  ::new (static_cast<void*>(top)) Value(std::move(result));
  return top + 1;
}

// for-in step over two registers: the object register and the cursor register.
bool Frame::hasnext2(uint32_t object_reg, uint32_t cursor_reg) {
  Value& object = reg(object_reg);
  Value& cursor = reg(cursor_reg);
  uint32_t next = 0;
  if (const Object* o = object.object_ptr()) next = o->next_name_index(uint32_of(cursor));
  if (next != 0) {
    cursor = Value::number(next);
  } else {
    object = Value::null();
    cursor = Value::number(0);
  }
  return next != 0;
}

// The offsets count from the lookupswitch opcode at `at`; only the chosen case is read. Returns
// the new pc.
uint32_t Frame::lookupswitch(uint32_t at, uint32_t pc, const Value& index_value) {
  const int32_t default_offset = read_s24_at(pc);
  pc += 3;
  const uint32_t count = read_u30(pc);
  const uint64_t cases_at = pc;
  if (cases_at + (uint64_t{count} + 1) * 3 > code_length_) malformed<ErrorKind::CodeEndsInsideInstruction>();
  const int32_t index = int32_of(index_value);
  const bool in_range = index >= 0 && static_cast<uint32_t>(index) <= count;
  const int32_t offset =
      in_range ? read_s24_at(static_cast<uint32_t>(cases_at + uint64_t(index) * 3)) : default_offset;
  spend_budget();  // a switch may jump backwards
  return at + static_cast<uint32_t>(offset);
}

Value* Frame::newobject(uint32_t count, Value* top) {
  auto object = make_ref<Object>();
  Value* const first = top - uint64_t{count} * 2;
  for (Value* pair = first; pair < top; pair += 2) {
    object->set_dynamic(pair[0], std::move(pair[1]));
  }
  while (top > first)
    release(*--top);
  ::new (static_cast<void*>(top)) Value(make_object_value(std::move(object)));
  return top + 1;
}

Value* Frame::newarray(uint32_t count, Value* top) {
  Value* const first = top - count;
  Value array = make_object_value(
      make_array(std::vector<Value>(std::make_move_iterator(first), std::make_move_iterator(top))));
  while (top > first)
    release(*--top);
  ::new (static_cast<void*>(top)) Value(std::move(array));
  return top + 1;
}

// hasnext, nextname or nextvalue on the object (null for a value that holds none).
Value Frame::next_of(uint8_t opcode, const Object* object, uint32_t cursor) {
  if (opcode == op::kHasNext) return Value::number(object ? object->next_name_index(cursor) : 0);
  if (!object) return Value();
  return opcode == op::kNextName ? object->next_name(cursor) : object->next_value(cursor);
}

// istype and astype: the type resolved at global scope, each time.
bool Frame::is_type_named(const Value& value, const AbcMultiname& type_name) {
  const Value type = vm_.lookup_global(type_name, true);
  return vm_.is_type(value, type);
}

Value Frame::newfunction(uint32_t method_index) {
  pool_entry(vm_.abc.methods, method_index, "method");
  auto function = make_ref<Function>();
  function->method_index = static_cast<int>(method_index);
  function->scope_chain = capture_scope_chain(scope_chain_, scope_.view());
  function->owner = owner_;
  return make_object_value(std::move(function));
}

Value Frame::newactivation() {
  ScriptClass* record = vm_.activation_class(method_.body);
  auto object = make_ref<Object>();
  object->script_class = record;
  vm_.init_slots(*object, record->instance_slots);
  return make_object_value(std::move(object));
}

// One table entry per handled opcode: its handler's address.
struct DispatchTable {
  struct Entry {
    uint8_t opcode;
    void* handler;
  };
  DispatchTable(std::initializer_list<Entry> entries, void* unsupported) {
    std::fill(std::begin(at), std::end(at), unsupported);
    for (const Entry& e : entries)
      at[e.opcode] = e.handler;
  }
  void* at[256];
};

// GCC compiles the loop better without global common subexpression elimination, which hoists
// values out of the handlers into registers that the long function then spills. On x86-64 its
// default register allocator also keeps the instruction pointer in memory across this long
// function, so every dispatch stores it and the next handler loads it back; the priority allocator
// keeps it in a register. ARM, with more registers, keeps it there already, and the priority
// allocator would spill the end of the code instead.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define KORVANEL_DISPATCH_LOOP [[gnu::optimize("no-gcse", "ira-algorithm=priority")]]
#elif defined(__GNUC__) && !defined(__clang__)
#define KORVANEL_DISPATCH_LOOP [[gnu::optimize("no-gcse")]]
#else
#define KORVANEL_DISPATCH_LOOP
#endif
KORVANEL_DISPATCH_LOOP Value Frame::run() {
  // The handlers are the labels below, named after the opcodes (L_Add for op::kAdd).
#define KORVANEL_DISPATCH_ENTRY(asm_name, Name, value, format) {value, &&L_##Name},
  static const DispatchTable table({KORVANEL_OPCODES(KORVANEL_DISPATCH_ENTRY)}, &&L_unsupported);
#undef KORVANEL_DISPATCH_ENTRY

  // The instruction pointer walks the code; the offsets the format counts in (pc) are ip - code_.
  const uint8_t* ip = code_;
  const uint8_t* const end = code_ + code_length_;
  Value* const regs = regs_;
  const uint32_t nregs = reg_count_;
  Value* sb = stack_.base;  // the operand stack: values in [sb, sp), raw slots in [sp, se)
  Value* sp = sb;
  Value* se = stack_.end;

  // Ends the call when ip has reached the end of the code (by running off it, or by a branch
  // outside it), else dispatches. A computed goto runs no destructors, so no handler keeps a local
  // that owns something (clang refuses them): results go straight into their stack slots, longer
  // bodies are functions.
#define DISPATCH()              \
  do {                          \
    if (ip >= end) [[unlikely]] \
      goto L_end;               \
    goto* table.at[*ip++];      \
  } while (0)
#define DEPTH() static_cast<uint32_t>(sp - sb)
  // Compared in bytes: the depth in values would take a division by the size of a Value.
#define NEED(n)                                                                                        \
  do {                                                                                                 \
    if (static_cast<uint64_t>(n) * sizeof(Value) >                                                     \
        static_cast<uint64_t>(reinterpret_cast<char*>(sp) - reinterpret_cast<char*>(sb))) [[unlikely]] \
      malformed<ErrorKind::OperandStackUnderflow>();                                                   \
  } while (0)
#define PUSH(...)                                      \
  do {                                                 \
    if (sp == se) [[unlikely]] {                       \
      const uint32_t depth = DEPTH();                  \
      const StackSlots slots = grow_stack(sb, sp);     \
      sb = slots.base;                                 \
      sp = sb + depth;                                 \
      se = slots.end;                                  \
    }                                                  \
    ::new (static_cast<void*>(sp)) Value(__VA_ARGS__); \
    ++sp;                                              \
  } while (0)
#define DROP(n)                           \
  do {                                    \
    for (uint32_t i_ = 0; i_ < (n); ++i_) \
      release(*--sp);                     \
  } while (0)
#define U30() u30_at(ip, end)
#define U8() u8_at(ip, end)
#define REG(i) reg_in(regs, nregs, i)
  // A branch: the s24 offset counts from the next instruction; backward branches spend budget.
#define BRANCH_IF(taken)                                                                \
  do {                                                                                  \
    const int32_t offset_ = s24_at(ip, end);                                            \
    if (taken) {                                                                        \
      if (offset_ < 0) spend_budget();                                                  \
      ip = code_at(static_cast<uint32_t>(ip - code_) + static_cast<uint32_t>(offset_)); \
    }                                                                                   \
  } while (0)

  try {
    DISPATCH();

    // ---- Returns and throw ----
  L_ReturnVoid:
    goto L_end;
  L_ReturnValue : {
    NEED(1);
    Value result = coerce_owned(vm_, std::move(sp[-1]), method_.return_type);
    release(*--sp);
    while (sp > sb)
      release(*--sp);
    return result;
  }
  L_Throw : {
    NEED(1);
    const Value& thrown = sp[-1];
    throw Error(error_message(ErrorKind::Thrown, {to_string(thrown)}), thrown);
  }

    // ---- Nothing but operands ----
  L_Nop:
  L_Label:
  L_CoerceA:
    DISPATCH();
  L_Dxns:
  L_DebugLine:
  L_DebugFile:
    U30();
    DISPATCH();
  L_Debug:
    U8();
    U30();
    U8();
    U30();
    DISPATCH();

    // ---- Constants ----
  L_PushNull:
    PUSH(Value::null());
    DISPATCH();
  L_PushUndefined:
    PUSH();
    DISPATCH();
  L_PushTrue:
    PUSH(Value::boolean(true));
    DISPATCH();
  L_PushFalse:
    PUSH(Value::boolean(false));
    DISPATCH();
  L_PushNaN:
    PUSH(Value::number(std::numeric_limits<double>::quiet_NaN()));
    DISPATCH();
  L_PushByte : {
    const auto byte = static_cast<int8_t>(U8());
    PUSH(Value::number(byte));
    DISPATCH();
  }
  L_PushShort : {
    const auto value = static_cast<int16_t>(U30() & 0xFFFF);
    PUSH(Value::number(value));
    DISPATCH();
  }
  L_PushInt : {
    const double value = pool_entry(vm_.abc.ints, U30(), "int");
    PUSH(Value::number(value));
    DISPATCH();
  }
  L_PushUint : {
    const double value = pool_entry(vm_.abc.uints, U30(), "uint");
    PUSH(Value::number(value));
    DISPATCH();
  }
  L_PushDouble : {
    const double value = pool_entry(vm_.abc.doubles, U30(), "double");
    PUSH(Value::number(value));
    DISPATCH();
  }
  L_PushString : {
    const std::string& text = pool_entry(vm_.abc.strings, U30(), "string");
    PUSH(make_string_value(std::string_view(text)));
    DISPATCH();
  }
  L_PushNamespace:
    U30();
    PUSH();
    DISPATCH();

    // ---- Operand stack ----
  L_Pop:
  L_DxnsLate:
    NEED(1);
    release(*--sp);
    DISPATCH();
  L_Dup:
    NEED(1);
    PUSH(sp[-1]);
    DISPATCH();
  L_Swap:
    NEED(2);
    std::swap(sp[-2], sp[-1]);
    DISPATCH();

    // ---- Registers ----
  L_GetLocal : {
    const Value& r = REG(U30());
    PUSH(r);
    DISPATCH();
  }
#define GET_LOCAL(n)         \
  L_GetLocal##n : {          \
    const Value& r = REG(n); \
    PUSH(r);                 \
    DISPATCH();              \
  }
    GET_LOCAL(0)
    GET_LOCAL(1)
    GET_LOCAL(2)
    GET_LOCAL(3)
#undef GET_LOCAL
  L_SetLocal : {
    Value& r = REG(U30());
    NEED(1);
    --sp;
    put(r, std::move(*sp));
    DISPATCH();
  }
#define SET_LOCAL(n)        \
  L_SetLocal##n : {         \
    Value& r = REG(n);      \
    NEED(1);                \
    --sp;                   \
    put(r, std::move(*sp)); \
    DISPATCH();             \
  }
    SET_LOCAL(0)
    SET_LOCAL(1)
    SET_LOCAL(2)
    SET_LOCAL(3)
#undef SET_LOCAL
  L_Kill:
    REG(U30()) = Value();
    DISPATCH();

    // ---- Scope stack ----
  L_PushScope:
  L_PushWith:
    NEED(1);
    --sp;
    scope_.push(std::move(*sp));
    DISPATCH();
  L_PopScope:
    if (scope_.size() == 0) malformed<ErrorKind::ScopeStackUnderflow>();
    scope_.pop();
    DISPATCH();
  L_GetScopeObject : {
    const uint8_t index = U8();
    if (index >= scope_.size()) malformed<ErrorKind::BadScopeIndex>(index);
    PUSH(scope_[index]);
    DISPATCH();
  }
  L_GetGlobalScope:
    PUSH(make_object_value(vm_.global_object));
    DISPATCH();
  L_FindDef:
    U30();
    PUSH(make_object_value(vm_.global_object));
    DISPATCH();

    // ---- Branches ----
  L_Jump:
    BRANCH_IF(true);
    DISPATCH();
#define BOOLEAN_BRANCH(Name, when)         \
  L_##Name : {                             \
    NEED(1);                               \
    const bool value = to_boolean(sp[-1]); \
    release(*--sp);                        \
    BRANCH_IF(value == (when));            \
    DISPATCH();                            \
  }
    BOOLEAN_BRANCH(IfTrue, true)
    BOOLEAN_BRANCH(IfFalse, false)
#undef BOOLEAN_BRANCH
#define TWO_OPERAND_BRANCH(Name, test)                    \
  L_##Name : {                                            \
    NEED(2);                                              \
    const bool taken = test<op::k##Name>(sp[-2], sp[-1]); \
    DROP(2);                                              \
    BRANCH_IF(taken);                                     \
    DISPATCH();                                           \
  }
    TWO_OPERAND_BRANCH(IfEq, equality)
    TWO_OPERAND_BRANCH(IfNe, equality)
    TWO_OPERAND_BRANCH(IfStrictEq, equality)
    TWO_OPERAND_BRANCH(IfStrictNe, equality)
    TWO_OPERAND_BRANCH(IfLt, relation)
    TWO_OPERAND_BRANCH(IfLe, relation)
    TWO_OPERAND_BRANCH(IfGt, relation)
    TWO_OPERAND_BRANCH(IfGe, relation)
    TWO_OPERAND_BRANCH(IfNlt, relation)
    TWO_OPERAND_BRANCH(IfNle, relation)
    TWO_OPERAND_BRANCH(IfNgt, relation)
    TWO_OPERAND_BRANCH(IfNge, relation)
#undef TWO_OPERAND_BRANCH
  L_LookupSwitch : {
    NEED(1);
    const auto pc = static_cast<uint32_t>(ip - code_);
    ip = code_at(lookupswitch(pc - 1, pc, sp[-1]));
    release(*--sp);
    DISPATCH();
  }

    // ---- Arithmetic ----
  L_Add : {
    NEED(2);
    Value& a = sp[-2];
    Value& b = sp[-1];
    if (a.is_number() && b.is_number()) {
      put_number(a, a.as_number() + b.as_number());
    } else {
      put(a, add_values(std::move(a), std::move(b)));
    }
    release(*--sp);
    DISPATCH();
  }
#define BINARY(Name)                                      \
  L_##Name : {                                            \
    NEED(2);                                              \
    const double r = binary<op::k##Name>(sp[-2], sp[-1]); \
    release(*--sp);                                       \
    put_number(sp[-1], r);                                \
    DISPATCH();                                           \
  }
    BINARY(Subtract)
    BINARY(Multiply)
    BINARY(Divide)
    BINARY(Modulo)
    BINARY(LShift)
    BINARY(RShift)
    BINARY(URShift)
    BINARY(BitAnd)
    BINARY(BitOr)
    BINARY(BitXor)
    BINARY(AddI)
    BINARY(SubtractI)
    BINARY(MultiplyI)
#undef BINARY
#define COMPARISON(Name, test)                        \
  L_##Name : {                                        \
    NEED(2);                                          \
    const bool r = test<op::k##Name>(sp[-2], sp[-1]); \
    release(*--sp);                                   \
    put_boolean(sp[-1], r);                           \
    DISPATCH();                                       \
  }
    COMPARISON(Equals, equality)
    COMPARISON(StrictEquals, equality)
    COMPARISON(LessThan, relation)
    COMPARISON(LessEquals, relation)
    COMPARISON(GreaterThan, relation)
    COMPARISON(GreaterEquals, relation)
#undef COMPARISON
#define UNARY(Name)                                 \
  L_##Name : {                                      \
    NEED(1);                                        \
    put_number(sp[-1], unary<op::k##Name>(sp[-1])); \
    DISPATCH();                                     \
  }
    UNARY(Negate)
    UNARY(Increment)
    UNARY(Decrement)
    UNARY(BitNot)
    UNARY(NegateI)
    UNARY(IncrementI)
    UNARY(DecrementI)
    UNARY(ConvertU)
#undef UNARY
#define UNARY_LOCAL(Name)                 \
  L_##Name : {                            \
    Value& r = REG(U30());                \
    put_number(r, unary<op::k##Name>(r)); \
    DISPATCH();                           \
  }
    UNARY_LOCAL(IncLocal)
    UNARY_LOCAL(DecLocal)
    UNARY_LOCAL(IncLocalI)
    UNARY_LOCAL(DecLocalI)
#undef UNARY_LOCAL

    // ---- Conversions ----
  L_ConvertI : {
    NEED(1);
    Value& a = sp[-1];
    const double r = unary<op::kConvertI>(a);
    // An int-valued Number other than -0 is already its own conversion.
    if (!(a.is_number() && a.as_number() == r && !(r == 0 && std::signbit(a.as_number())))) put_number(a, r);
    DISPATCH();
  }
  L_ConvertD : {
    NEED(1);
    Value& a = sp[-1];
    if (!a.is_number()) put_number(a, to_number(a));
    DISPATCH();
  }
  L_ConvertS : {
    NEED(1);
    Value& a = sp[-1];
    if (!a.is_string()) a = make_string_value_from_string(to_string(a));
    DISPATCH();
  }
  L_CoerceS : {
    NEED(1);
    Value& a = sp[-1];
    if (a.is_nullish()) {
      a = Value::null();
    } else if (!a.is_string()) {
      a = make_string_value_from_string(to_string(a));
    }
    DISPATCH();
  }
  L_ConvertB:
    NEED(1);
    put_boolean(sp[-1], to_boolean(sp[-1]));
    DISPATCH();
  L_Not:
    NEED(1);
    put_boolean(sp[-1], !to_boolean(sp[-1]));
    DISPATCH();
  L_ConvertO:
    NEED(1);
    if (sp[-1].is_nullish()) raise<ErrorKind::NullObjectReference>();
    DISPATCH();
  L_Coerce : {
    const uint32_t type = U30();
    multiname(type);
    NEED(1);
    Value& a = sp[-1];
    if (!coerce_keeps(vm_, a, type)) a = vm_.coerce(a, static_cast<int>(type));
    DISPATCH();
  }
  L_TypeOf : {
    NEED(1);
    Value& a = sp[-1];
    const char* name = "object";
    switch (a.kind()) {
      case Value::Kind::Undefined:
        name = "undefined";
        break;
      case Value::Kind::Boolean:
        name = "boolean";
        break;
      case Value::Kind::Number:
        name = "number";
        break;
      case Value::Kind::String:
        name = "string";
        break;
      case Value::Kind::Object:
        if (a.object_as<Function>()) name = "function";
        break;
      default:
        break;
    }
    a = make_string_value(name);
    DISPATCH();
  }

    // ---- Properties and scope lookup ----
  L_GetProperty : {
    const uint32_t mn_index = U30();
    const AbcMultiname& mn = multiname(mn_index);
    const uint32_t parts = runtime_parts(mn);
    NEED(parts + 1);
    Value* const object = sp - parts - 1;
    if (const Value* element = array_element(*object, mn, object + 1)) {
      put(*object, Value(*element));
      DROP(parts);
      DISPATCH();
    }
    if (Value* slot = declared_slot(*object, mn_index, mn)) {
      put(*object, Value(*slot));
      DISPATCH();
    }
    put(*object, vm_.get_property(*object, mn, runtime_name_at(mn, object + 1)));
    DROP(parts);
    DISPATCH();
  }
  L_SetProperty:
  L_InitProperty : {
    const uint32_t mn_index = U30();
    const AbcMultiname& mn = multiname(mn_index);
    const uint32_t parts = runtime_parts(mn);
    NEED(parts + 2);
    Value* const object = sp - parts - 2;
    if (const TraitEntry* entry = declared_trait(*object, mn_index, mn);
        entry && entry->kind == TraitEntry::Slot) {
      Value& slot = detail::slot_at(*object->object_ptr(), entry->slot_index);
      const auto type = static_cast<uint32_t>(entry->slot_type);
      if (coerce_keeps(vm_, sp[-1], type)) {
        put(slot, std::move(sp[-1]));
      } else {
        slot = vm_.coerce(sp[-1], entry->slot_type);
      }
      DROP(2);
      DISPATCH();
    }
    vm_.set_property(*object, mn, runtime_name_at(mn, object + 1), sp[-1]);
    DROP(parts + 2);
    DISPATCH();
  }
  L_DeleteProperty : {
    const AbcMultiname& mn = multiname(U30());
    const uint32_t parts = runtime_parts(mn);
    NEED(parts + 1);
    Value* const object = sp - parts - 1;
    const bool deleted = vm_.delete_property(*object, mn, runtime_name_at(mn, object + 1));
    DROP(parts);
    put_boolean(*object, deleted);
    DISPATCH();
  }
  L_FindPropStrict:
  L_FindProperty : {
    const bool strict = ip[-1] == op::kFindPropStrict;
    const uint32_t mn_index = U30();
    const AbcMultiname& mn = multiname(mn_index);
    const uint32_t parts = runtime_parts(mn);
    NEED(parts);
    if (parts == 0) {
      // The innermost scope declaring the name is the answer of the full search as well.
      if (scope_.size() > 0 && declared_trait(scope_[scope_.size() - 1], mn_index, mn)) {
        PUSH(scope_[scope_.size() - 1]);
        DISPATCH();
      }
      PUSH(find_property(vm_, scope_.view(), scope_chain_, mn, kNoRuntimeName, strict));
    } else {  // the result takes the place of the deepest runtime part
      put(sp[-parts],
          find_property(vm_, scope_.view(), scope_chain_, mn, runtime_name_at(mn, sp - parts), strict));
      DROP(parts - 1);
    }
    DISPATCH();
  }
  L_GetLex : {
    const uint32_t index = U30();
    const AbcMultiname& mn = multiname(index);
    if (const Value* global = cached_global(index)) {
      PUSH(*global);
      DISPATCH();
    }
    PUSH(get_lexical(vm_, scope_.view(), scope_chain_, mn));
    DISPATCH();
  }
  L_GetSlot : {
    const uint32_t slot_id = U30();
    NEED(1);
    Value& object = sp[-1];
    put(object, Value(slot_of(object, slot_id)));
    DISPATCH();
  }
  L_SetSlot : {
    const uint32_t slot_id = U30();
    NEED(2);
    slot_of(sp[-2], slot_id) = std::move(sp[-1]);
    DROP(2);
    DISPATCH();
  }
  L_GetSuper : {
    const AbcMultiname& mn = multiname(U30());
    const uint32_t parts = runtime_parts(mn);
    NEED(parts + 1);
    Value* const object = sp - parts - 1;
    put(*object, get_super(vm_, *object, owner_, mn));
    DROP(parts);
    DISPATCH();
  }
  L_SetSuper : {
    const AbcMultiname& mn = multiname(U30());
    const uint32_t parts = runtime_parts(mn);
    NEED(parts + 2);
    set_super(vm_, sp[-parts - 2], owner_, mn, sp[-1]);
    DROP(parts + 2);
    DISPATCH();
  }

    // ---- Calls and construction ----
  L_Call:
  L_Construct:
  L_CallSuper:
  L_CallProperty:
  L_ConstructSuper:
  L_ConstructProp:
  L_CallPropLex:
  L_CallSuperVoid:
  L_CallPropVoid : {
    const uint8_t call = ip[-1];
    const bool named = call != op::kCall && call != op::kConstruct && call != op::kConstructSuper;
    const uint32_t mn_index = named ? U30() : 0;
    const AbcMultiname* mn = named ? &multiname(mn_index) : nullptr;
    const uint32_t argc = U30();
    sp = call_instruction(call, mn_index, mn, argc, sb, sp);
    DISPATCH();
  }

    // ---- Object creation ----
  L_NewFunction : {
    const uint32_t method_index = U30();
    PUSH(newfunction(method_index));
    DISPATCH();
  }
  L_NewClass : {
    const uint32_t index = U30();
    pool_entry(vm_.abc.classes, index, "class");
    NEED(1);
    ScriptClass* record =
        vm_.new_class(static_cast<int>(index), sp[-1], capture_scope_chain(scope_chain_, scope_.view()));
    put(sp[-1], record->class_object ? make_object_value(record->class_object) : Value::null());
    DISPATCH();
  }
  L_NewObject : {
    const uint32_t count = U30();
    NEED(uint64_t{count} * 2);
    if (count == 0) {
      PUSH(make_object_value(make_ref<Object>()));
    } else {
      sp = newobject(count, sp);  // the object takes the place of the first name
    }
    DISPATCH();
  }
  L_NewArray : {
    const uint32_t count = U30();
    NEED(count);
    if (count == 0) {
      PUSH(make_object_value(make_array({})));
    } else {
      sp = newarray(count, sp);  // the array takes the place of the first element
    }
    DISPATCH();
  }
  L_NewActivation : {
    PUSH(newactivation());
    DISPATCH();
  }
  L_ApplyType : {
    const uint32_t count = U30();
    NEED(uint64_t{count} + 1);
    Value* const base = sp - count - 1;
    put(*base, vm_.apply_type(*base, std::span<const Value>(base + 1, count)));
    DROP(count);
    DISPATCH();
  }

    // ---- Iteration ----
  L_HasNext:
  L_NextName:
  L_NextValue : {
    const uint8_t opcode = ip[-1];
    NEED(2);
    const Object* object = sp[-2].object_ptr();
    const uint32_t cursor = uint32_of(sp[-1]);
    put(sp[-2], next_of(opcode, object, cursor));
    release(*--sp);
    DISPATCH();
  }
  L_HasNext2 : {
    const uint32_t object_reg = U30();
    const uint32_t cursor_reg = U30();
    const bool more = hasnext2(object_reg, cursor_reg);
    PUSH(Value::boolean(more));
    DISPATCH();
  }

    // ---- Type tests ----
  L_In : {
    NEED(2);
    const bool found =
        vm_.has_property(sp[-1], vm_.lookup_cache.any_public_name(vm_.public_namespace), sp[-2], false);
    release(*--sp);
    put_boolean(sp[-1], found);
    DISPATCH();
  }
  L_InstanceOf:
  L_IsTypeLate:
  L_AsTypeLate : {
    const uint8_t opcode = ip[-1];
    NEED(2);
    const bool is = vm_.is_type(sp[-2], sp[-1]);
    release(*--sp);
    if (opcode == op::kAsTypeLate) {
      if (!is) sp[-1] = Value::null();
    } else {
      put_boolean(sp[-1], is);
    }
    DISPATCH();
  }
  L_IsType:
  L_AsType : {
    const uint8_t opcode = ip[-1];
    const AbcMultiname& mn = multiname(U30());
    NEED(1);
    const bool is = is_type_named(sp[-1], mn);
    if (opcode == op::kIsType) {
      sp[-1] = Value::boolean(is);
    } else if (!is) {
      sp[-1] = Value::null();
    }
    DISPATCH();
  }

  L_unsupported:
    unsupported(ip[-1]);

  L_end:
    while (sp > sb)
      release(*--sp);
    return Value();
  } catch (...) {
    while (sp > sb)
      release(*--sp);
    throw;
  }

#undef DISPATCH
#undef DEPTH
#undef NEED
#undef PUSH
#undef DROP
#undef U30
#undef BRANCH_IF
}

#undef HOT
#undef KORVANEL_DISPATCH_LOOP

}  // namespace

Value Vm::interpret(const Function& callee, const Value& receiver, std::span<const Value> args) {
  return interpret_method(callee.method_index, callee.owner, callee.scope_chain, receiver, args);
}

Value Vm::interpret_method(int method_index, ScriptClass* owner, const ScopeChain& scope_chain,
                           const Value& receiver, std::span<const Value> args) {
  Value result = run_method_frame(method_index, owner, scope_chain, receiver, args);
  // The outermost call has returned: no frame holds a register any more. A native section that
  // keeps plain pointers across its calls into script leaves the collection to a later return.
  if (call_depth == 0 && collections_allowed()) collect_cycles_when_due();
  return result;
}

Value Vm::run_method_frame(int method_index, ScriptClass* owner, const ScopeChain& scope_chain,
                           const Value& receiver, std::span<const Value> args) {
  if (method_index < 0 || static_cast<std::size_t>(method_index) >= abc.methods.size()) {
    raise<ErrorKind::BadMethodIndex>(method_index);
  }
  const AbcMethodInfo& method = abc.methods[static_cast<std::size_t>(method_index)];
  if (method.body < 0) raise<ErrorKind::MethodWithoutBody>(method.name);
  if (call_depth >= kMaxCallDepth) raise<ErrorKind::StackOverflow>();
  spend_budget();
  const DepthGuard depth(call_depth);
  [[maybe_unused]] const ScriptFrameMark frame_mark;  // nothing where collections are not checked

  // The file's validation bounds every count used here by 65535, so the sums cannot overflow.
  const AbcMethodBody& body = abc.bodies[static_cast<std::size_t>(method.body)];
  const uint32_t param_count = method.param_count;
  const uint32_t register_count = std::max(param_count + 2, body.local_count);
  const uint32_t stack_reserve = std::min(body.max_stack + 1, kMaxReserve);
  const uint32_t scope_reserve = std::min(body.max_scope_depth, kMaxReserve);
  const uint32_t frame_count = register_count + stack_reserve + scope_reserve;
  FrameShare share(*this, frame_count);
  FrameBlock block(frame_count, register_count);
  Value* registers = block.data();

  put(registers[0], Value(receiver));
  const auto optional_count = static_cast<uint32_t>(method.options.size());
  const uint32_t required = param_count - optional_count;
  for (uint32_t i = 0; i < param_count; ++i) {
    const uint32_t type = method.param_types[i];
    if (i < args.size()) {
      put(registers[i + 1],
          coerce_keeps(*this, args[i], type) ? Value(args[i]) : coerce(args[i], static_cast<int>(type)));
    } else if (i < required) {
      put(registers[i + 1], coerce(Value(), static_cast<int>(type)));
    } else {
      const AbcOption& option = method.options[i - required];
      put(registers[i + 1],
          coerce(constant_value({option.kind, static_cast<int>(option.index)}), static_cast<int>(type)));
    }
  }
  if (method.flags & kMethodNeedRest) {
    std::vector<Value> rest;
    if (args.size() > param_count) rest.assign(args.begin() + param_count, args.end());
    put(registers[param_count + 1], make_object_value(make_array(std::move(rest))));
  } else if (method.flags & kMethodNeedArguments) {
    put(registers[param_count + 1],
        make_object_value(make_array(std::vector<Value>(args.begin(), args.end()))));
  }

  Value* const stack = registers + register_count;
  ScopeStack scope(stack + stack_reserve, scope_reserve, share);
  Frame frame(*this, owner, scope_chain, method, body, registers, register_count,
              StackSlots{stack, stack + stack_reserve}, scope, share);
  return frame.run();
}

}  // namespace as3
