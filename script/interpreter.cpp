// The bytecode interpreter: one call of a script method, from its frame to its result.
//
// The program counter walks the method body's bytes where the ABC record keeps them; every
// instruction decodes its operands each time it runs, and one switch on the opcode byte dispatches.
// Nothing is cached between executions.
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
#include <utility>

#include "script/array.h"
#include "script/error.h"
#include "script/function.h"
#include "script/interpreter_arith.h"
#include "script/opcodes.h"
#include "script/vm.h"

namespace as3 {

std::uint64_t interpreter_budget = 0;

namespace {

// The small helpers of the dispatch loop: inlined even into the long loop function.
#define HOT [[gnu::always_inline]] inline

// The runtime name of an access whose name is not taken from the stack; a constant here, so the
// lookups of the dispatch loop need no call to reach it.
constinit const Value kNoRuntimeName;

// Frames whose registers and reserved stack slots fit here need no heap block.
constexpr std::uint32_t kInlineValues = 32;
// A body declares how deep its stacks go; at most this much is reserved up front, and deeper code
// grows the stack, so a hostile declaration of 65535 costs nothing until it is used.
constexpr std::uint32_t kMaxReserve = 1024;
// No stack grows beyond this many values (a runaway push loop ends in an error, not in exhaustion).
constexpr std::uint32_t kMaxStackValues = std::uint32_t{1} << 20;

HOT void spend_budget() {
  if (interpreter_budget != 0 && --interpreter_budget == 0) {
    interpreter_budget = 1;
    throw Error("Error: execution limit reached");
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

// coerce for a value the caller gives up: an untyped target takes it as it is, without a copy.
HOT Value coerce_owned(const Vm& vm, Value&& value, std::uint32_t type) {
  if (type == 0) return std::move(value);
  return vm.coerce(value, static_cast<int>(type));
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

// The storage of one frame in one block: the registers (constructed here), then the operand
// stack's reserved slots, then the scope stack's (raw storage that the stacks manage).
class FrameBlock {
 public:
  FrameBlock(std::uint32_t count, std::uint32_t registers) : registers_(registers) {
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
  std::uint32_t registers_;
  alignas(Value) unsigned char inline_[kInlineValues * sizeof(Value)];
};

// An operand or scope stack over raw storage: the slots below the top hold values, the others
// hold none. It starts in its part of the frame block and moves to the heap when code pushes
// beyond it. Indexed access is unchecked: the interpreter checks the depth before it touches a
// slot.
class ValueStack {
 public:
  ValueStack(Value* slots, std::uint32_t capacity) : data_(slots), capacity_(capacity) {}
  ~ValueStack() { truncate(0); }
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;

  std::uint32_t size() const { return size_; }
  Value* data() { return data_; }
  std::span<const Value> view() const { return {data_, size_}; }
  Value& operator[](std::uint32_t i) { return data_[i]; }

  HOT void push(Value&& v) {
    if (size_ == capacity_) grow();
    ::new (static_cast<void*>(data_ + size_++)) Value(std::move(v));
  }
  HOT void push(const Value& v) {
    if (size_ == capacity_) grow();
    ::new (static_cast<void*>(data_ + size_++)) Value(v);
  }
  // The moved-from slot is undefined, which holds nothing: its storage is simply reused.
  HOT Value pop() { return std::move(data_[--size_]); }
  // Releases the values from the new top up.
  HOT void truncate(std::uint32_t new_size) {
    while (size_ > new_size)
      release(data_[--size_]);
  }

 private:
  void grow() {
    if (capacity_ >= kMaxStackValues)
      throw Error("VerifyError: stack deeper than " + std::to_string(kMaxStackValues) + " values");
    const std::uint32_t capacity = std::max<std::uint32_t>(16, std::min(capacity_ * 2, kMaxStackValues));
    Storage moved(static_cast<Value*>(::operator new(sizeof(Value) * capacity)));
    for (std::uint32_t i = 0; i < size_; ++i)
      ::new (static_cast<void*>(moved.get() + i)) Value(std::move(data_[i]));
    heap_ = std::move(moved);
    data_ = heap_.get();
    capacity_ = capacity;
  }

  struct Free {
    void operator()(Value* p) const { ::operator delete(p); }
  };
  using Storage = std::unique_ptr<Value, Free>;

  Value* data_;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_;
  Storage heap_;
};

class Frame {
 public:
  Frame(Vm& vm, ScriptClass* owner, const ScopeChain& scope_chain, const AbcMethodInfo& method,
        const AbcMethodBody& body, Value* registers, std::uint32_t register_count, ValueStack& stack,
        ValueStack& scope)
      : vm_(vm),
        owner_(owner),
        scope_chain_(scope_chain),
        method_(method),
        code_(body.code),
        code_length_(body.code_length),
        regs_(registers),
        reg_count_(register_count),
        stack_(stack),
        scope_(scope) {}

  Value run();

 private:
  // Raises the VerifyError of malformed code: what went wrong, with a number when one is given.
  [[noreturn, gnu::cold, gnu::noinline]] void malformed(const char* what, std::int64_t number = -1) const;

  // ---- Operands ----
  HOT std::uint8_t read_u8() {
    if (pc_ >= code_length_) malformed("code ends inside an instruction");
    return code_[pc_++];
  }
  HOT std::uint32_t read_u30() {
    if (pc_ < code_length_ && code_[pc_] < 0x80) return code_[pc_++];
    return read_long_u30();
  }
  std::uint32_t read_long_u30() {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 28; shift += 7) {
      const std::uint8_t byte = read_u8();
      result |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) return result;
    }
    return result | static_cast<std::uint32_t>(read_u8()) << 28;  // the fifth byte: bits past 32 drop
  }
  HOT std::int32_t read_s24_at(std::uint32_t at) const {
    if (at > code_length_ || code_length_ - at < 3) malformed("code ends inside an instruction");
    const std::uint32_t raw =
        code_[at] | code_[at + 1] << 8 | static_cast<std::uint32_t>(code_[at + 2]) << 16;
    return static_cast<std::int32_t>(raw << 8) >> 8;
  }
  HOT std::int32_t read_s24() {
    const std::int32_t v = read_s24_at(pc_);
    pc_ += 3;
    return v;
  }
  // pc becomes base + offset; a target outside the code ends the call at the loop's test.
  HOT void jump_from(std::uint32_t base, std::int32_t offset) {
    if (offset < 0) spend_budget();
    pc_ = base + static_cast<std::uint32_t>(offset);
  }
  HOT void branch_if(std::int32_t offset, bool taken) {
    if (taken) jump_from(pc_, offset);
  }

  // ---- Pools, by indexes taken from the code ----
  HOT const AbcMultiname& multiname(std::uint32_t index) const {
    if (index >= vm_.abc.multinames.size()) malformed("bad multiname index", index);
    return vm_.abc.multinames[index];
  }
  template <class T>
  HOT const T& pool_entry(const std::vector<T>& pool, std::uint32_t index, const char* what) const {
    if (index >= pool.size()) malformed(what, index);
    return pool[index];
  }

  // ---- Frame state ----
  HOT Value& reg(std::uint32_t index) {
    if (index >= reg_count_) malformed("bad register", index);
    return regs_[index];
  }
  // The stack position of the deepest of the top `count` values, after checking that they exist.
  HOT std::uint32_t base_of(std::uint64_t count) const {
    if (count > stack_.size()) malformed("operand stack underflow");
    return stack_.size() - static_cast<std::uint32_t>(count);
  }
  HOT Value& top() { return stack_[base_of(1)]; }
  HOT Value pop() {
    base_of(1);
    return stack_.pop();
  }
  // The number of runtime name parts the multiname takes from the stack.
  HOT static std::uint32_t runtime_parts(const AbcMultiname& mn) {
    return static_cast<std::uint32_t>(mn.runtime_name) + static_cast<std::uint32_t>(mn.runtime_namespace);
  }
  // The runtime name of a multiname whose parts begin at `parts_at` (the name lies on top of them).
  HOT const Value& runtime_name_at(const AbcMultiname& mn, std::uint32_t parts_at) {
    return mn.runtime_name ? stack_[parts_at + runtime_parts(mn) - 1] : kNoRuntimeName;
  }

  // ---- Instruction bodies too long for the switch ----
  Value& slot_of(const Value& object_value, std::uint32_t slot_id);
  void call_instruction(std::uint8_t opcode);
  void hasnext2();
  void lookupswitch(std::uint32_t at);
  void newobject(std::uint32_t count);
  void newfunction(std::uint32_t method_index);
  void newactivation();
  [[noreturn]] void unsupported(std::uint8_t opcode) const {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", opcode);
    throw Error(std::string("VerifyError: unsupported opcode 0x") + hex + " in " + method_.name);
  }

  Vm& vm_;
  ScriptClass* owner_;             // the class the method belongs to (super access)
  const ScopeChain& scope_chain_;  // the callee's captured chain
  const AbcMethodInfo& method_;
  const std::uint8_t* code_;
  std::uint32_t code_length_;
  std::uint32_t pc_ = 0;
  Value* regs_;
  std::uint32_t reg_count_;
  ValueStack& stack_;
  ValueStack& scope_;
};

void Frame::malformed(const char* what, std::int64_t number) const {
  std::string message = std::string("VerifyError: ") + what;
  if (number >= 0) message += " " + std::to_string(number);
  throw Error(message + " in " + method_.name);
}

Value& Frame::slot_of(const Value& object_value, std::uint32_t slot_id) {
  Object& object = *object_value.as_object();  // a non-object raises bad_variant_access
  std::int64_t index = static_cast<std::int64_t>(slot_id) - 1;
  if (const ScriptClass* record = object.script_class; record && record->slot_ids.size() > slot_id) {
    index = record->slot_ids[slot_id];
  }
  if (index < 0 || static_cast<std::uint64_t>(index) >= object.slots.size()) {
    throw Error("VerifyError: bad slot " + std::to_string(slot_id));
  }
  return object.slots[static_cast<std::size_t>(index)];
}

// call, construct, constructsuper and the instructions that call or construct a property: the
// arguments stay where they lie on the stack and are passed in place, then released.
void Frame::call_instruction(std::uint8_t opcode) {
  const bool named = opcode != op::kCall && opcode != op::kConstruct && opcode != op::kConstructSuper;
  const AbcMultiname* mn = named ? &multiname(read_u30()) : nullptr;
  const std::uint32_t argc = read_u30();
  const std::uint32_t parts = mn ? runtime_parts(*mn) : 0;
  const std::uint32_t below = opcode == op::kCall ? 2 : 1;  // call has the function under the receiver
  const std::uint32_t base = base_of(std::uint64_t{argc} + parts + below);
  const std::span<const Value> args(stack_.data() + base + below + parts, argc);
  const Value& target = stack_[base + below - 1];  // receiver, constructor or object
  Value result;
  switch (opcode) {
    case op::kCall:
      put(result, call_function(vm_, stack_[base], target, args));
      break;
    case op::kConstruct:
      put(result, vm_.construct(target, args));
      break;
    case op::kConstructSuper:
      vm_.construct_super(owner_, target, args);
      stack_.truncate(base);
      return;
    case op::kCallProperty:
    case op::kCallPropLex:
    case op::kCallPropVoid:
      put(result,
          vm_.call_property(target, *mn, runtime_name_at(*mn, base + 1), args, opcode == op::kCallPropLex));
      break;
    case op::kCallSuper:
    case op::kCallSuperVoid:
      put(result, call_super(vm_, target, owner_, *mn, args));
      break;
    case op::kConstructProp: {
      const Value& name = runtime_name_at(*mn, base + 1);
      const Value constructor = vm_.get_property(target, *mn, name);
      if (constructor.is_undefined()) {
        throw Error("ReferenceError: " + multiname_display_name(*mn, name) + " is not defined");
      }
      put(result, vm_.construct(constructor, args));
      break;
    }
    default:
      break;
  }
  stack_.truncate(base);
  if (opcode != op::kCallPropVoid && opcode != op::kCallSuperVoid) stack_.push(std::move(result));
}

// for-in step over two registers: the object register and the cursor register.
void Frame::hasnext2() {
  const std::uint32_t object_reg = read_u30();
  const std::uint32_t cursor_reg = read_u30();
  Value& object = reg(object_reg);
  Value& cursor = reg(cursor_reg);
  std::uint32_t next = 0;
  if (const Object* o = object.object_ptr()) next = o->next_name_index(uint32_of(cursor));
  if (next != 0) {
    cursor = Value::number(next);
    stack_.push(Value::boolean(true));
  } else {
    object = Value::null();
    cursor = Value::number(0);
    stack_.push(Value::boolean(false));
  }
}

// The offsets count from the lookupswitch opcode at `at`; only the chosen case is read.
void Frame::lookupswitch(std::uint32_t at) {
  const std::int32_t default_offset = read_s24();
  const std::uint32_t count = read_u30();
  const std::uint64_t cases_at = pc_;
  if (cases_at + (std::uint64_t{count} + 1) * 3 > code_length_) malformed("code ends inside an instruction");
  const std::int32_t index = int32_of(pop());
  const bool in_range = index >= 0 && static_cast<std::uint32_t>(index) <= count;
  const std::int32_t offset =
      in_range ? read_s24_at(static_cast<std::uint32_t>(cases_at + std::uint64_t(index) * 3))
               : default_offset;
  spend_budget();  // a switch may jump backwards
  pc_ = at + static_cast<std::uint32_t>(offset);
}

void Frame::newobject(std::uint32_t count) {
  const std::uint32_t base = base_of(std::uint64_t{count} * 2);
  auto object = std::make_shared<Object>();
  for (std::uint32_t i = base; i < stack_.size(); i += 2) {
    object->set_dynamic(stack_[i], std::move(stack_[i + 1]));
  }
  stack_.truncate(base);
  stack_.push(make_object_value(std::move(object)));
}

void Frame::newfunction(std::uint32_t method_index) {
  pool_entry(vm_.abc.methods, method_index, "bad method index");
  auto function = std::make_shared<Function>();
  function->method_index = static_cast<int>(method_index);
  function->scope_chain = capture_scope_chain(scope_chain_, scope_.view());
  function->owner = owner_;
  stack_.push(make_object_value(std::move(function)));
}

void Frame::newactivation() {
  ScriptClass* record = vm_.activation_class(method_.body);
  auto object = std::make_shared<Object>();
  object->script_class = record;
  vm_.init_slots(*object, record->instance_slots);
  stack_.push(make_object_value(std::move(object)));
}

Value Frame::run() {
  for (;;) {
    if (pc_ >= code_length_) return Value();
    const std::uint32_t at = pc_;
    const std::uint8_t opcode = code_[pc_++];
    switch (opcode) {
      // ---- Returns and throw ----
      case op::kReturnVoid:
        return Value();
      case op::kReturnValue:
        return coerce_owned(vm_, pop(), method_.return_type);
      case op::kThrow: {
        const Value& thrown = top();
        throw Error("Error: " + to_string(thrown), thrown);
      }

      // ---- Nothing but operands ----
      case op::kNop:
      case op::kLabel:
      case op::kCoerceA:
        break;
      case op::kDxns:
      case op::kDebugLine:
      case op::kDebugFile:
        read_u30();
        break;
      case op::kDebug:
        read_u8();
        read_u30();
        read_u8();
        read_u30();
        break;

      // ---- Constants ----
      case op::kPushNull:
        stack_.push(Value::null());
        break;
      case op::kPushUndefined:
        stack_.push(Value());
        break;
      case op::kPushTrue:
        stack_.push(Value::boolean(true));
        break;
      case op::kPushFalse:
        stack_.push(Value::boolean(false));
        break;
      case op::kPushNaN:
        stack_.push(Value::number(std::numeric_limits<double>::quiet_NaN()));
        break;
      case op::kPushByte:
        stack_.push(Value::number(static_cast<std::int8_t>(read_u8())));
        break;
      case op::kPushShort:
        stack_.push(Value::number(static_cast<std::int16_t>(read_u30() & 0xFFFF)));
        break;
      case op::kPushInt:
        stack_.push(Value::number(pool_entry(vm_.abc.ints, read_u30(), "bad int index")));
        break;
      case op::kPushUint:
        stack_.push(Value::number(pool_entry(vm_.abc.uints, read_u30(), "bad uint index")));
        break;
      case op::kPushDouble:
        stack_.push(Value::number(pool_entry(vm_.abc.doubles, read_u30(), "bad double index")));
        break;
      case op::kPushString:
        stack_.push(
            make_string_value(std::string_view(pool_entry(vm_.abc.strings, read_u30(), "bad string index"))));
        break;
      case op::kPushNamespace:
        read_u30();
        stack_.push(Value());
        break;

      // ---- Operand stack ----
      case op::kPop:
      case op::kDxnsLate:
        pop();
        break;
      case op::kDup:
        stack_.push(Value(top()));
        break;
      case op::kSwap: {
        const std::uint32_t base = base_of(2);
        std::swap(stack_[base], stack_[base + 1]);
        break;
      }

      // ---- Registers ----
      case op::kGetLocal:
        stack_.push(reg(read_u30()));
        break;
      case op::kGetLocal0:
      case op::kGetLocal1:
      case op::kGetLocal2:
      case op::kGetLocal3:
        stack_.push(reg(opcode - op::kGetLocal0));
        break;
      case op::kSetLocal: {
        Value& r = reg(read_u30());
        put(r, pop());
        break;
      }
      case op::kSetLocal0:
      case op::kSetLocal1:
      case op::kSetLocal2:
      case op::kSetLocal3: {
        Value& r = reg(opcode - op::kSetLocal0);
        put(r, pop());
        break;
      }
      case op::kKill:
        reg(read_u30()) = Value();
        break;

      // ---- Scope stack ----
      case op::kPushScope:
      case op::kPushWith:
        scope_.push(pop());
        break;
      case op::kPopScope:
        if (scope_.size() == 0) malformed("scope stack underflow");
        scope_.pop();
        break;
      case op::kGetScopeObject: {
        const std::uint8_t index = read_u8();
        if (index >= scope_.size()) malformed("bad scope index", index);
        stack_.push(scope_[index]);
        break;
      }
      case op::kGetGlobalScope:
        stack_.push(make_object_value(vm_.global_object));
        break;
      case op::kFindDef:
        read_u30();
        stack_.push(make_object_value(vm_.global_object));
        break;

      // ---- Branches ----
      case op::kJump: {
        const std::int32_t offset = read_s24();
        jump_from(pc_, offset);
        break;
      }
      case op::kIfTrue:
      case op::kIfFalse: {
        const std::int32_t offset = read_s24();
        const bool value = to_boolean(top());
        stack_.truncate(stack_.size() - 1);
        branch_if(offset, value == (opcode == op::kIfTrue));
        break;
      }
      case op::kIfEq:
      case op::kIfNe:
      case op::kIfStrictEq:
      case op::kIfStrictNe:
      case op::kIfLt:
      case op::kIfLe:
      case op::kIfGt:
      case op::kIfGe:
      case op::kIfNlt:
      case op::kIfNle:
      case op::kIfNgt:
      case op::kIfNge: {
        const std::int32_t offset = read_s24();
        const std::uint32_t base = base_of(2);
        const Value& a = stack_[base];
        const Value& b = stack_[base + 1];
        bool taken = false;
        switch (opcode) {
          case op::kIfEq:
            taken = loose_equals(a, b);
            break;
          case op::kIfNe:
            taken = !loose_equals(a, b);
            break;
          case op::kIfStrictEq:
            taken = strict_equals(a, b);
            break;
          case op::kIfStrictNe:
            taken = !strict_equals(a, b);
            break;
          case op::kIfLt:
            taken = less_than(a, b) == Compare::True;
            break;
          case op::kIfLe:
            taken = less_than(b, a) == Compare::False;
            break;
          case op::kIfGt:
            taken = less_than(b, a) == Compare::True;
            break;
          case op::kIfGe:
            taken = less_than(a, b) == Compare::False;
            break;
          case op::kIfNlt:
            taken = less_than(a, b) != Compare::True;
            break;
          case op::kIfNle:
            taken = less_than(b, a) != Compare::False;
            break;
          case op::kIfNgt:
            taken = less_than(b, a) != Compare::True;
            break;
          default:  // ifnge
            taken = less_than(a, b) != Compare::False;
            break;
        }
        stack_.truncate(base);
        branch_if(offset, taken);
        break;
      }
      case op::kLookupSwitch:
        lookupswitch(at);
        break;

      // ---- Arithmetic ----
      case op::kAdd: {
        const std::uint32_t base = base_of(2);
        Value& a = stack_[base];
        Value& b = stack_[base + 1];
        if (a.is_number() && b.is_number()) {
          put_number(a, a.as_number() + b.as_number());
        } else {
          put(a, add_values(std::move(a), std::move(b)));
        }
        stack_.truncate(base + 1);
        break;
      }
      case op::kSubtract:
      case op::kMultiply:
      case op::kDivide:
      case op::kModulo: {
        const std::uint32_t base = base_of(2);
        const double x = number_of(stack_[base]);
        const double y = number_of(stack_[base + 1]);
        double r;
        switch (opcode) {
          case op::kSubtract:
            r = x - y;
            break;
          case op::kMultiply:
            r = x * y;
            break;
          case op::kDivide:
            r = x / y;
            break;
          default:
            r = std::fmod(x, y);
            break;
        }
        stack_.truncate(base + 1);
        put_number(stack_[base], r);
        break;
      }
      case op::kLShift:
      case op::kRShift:
      case op::kURShift:
      case op::kBitAnd:
      case op::kBitOr:
      case op::kBitXor:
      case op::kAddI:
      case op::kSubtractI:
      case op::kMultiplyI: {
        const std::uint32_t base = base_of(2);
        const Value& a = stack_[base];
        const Value& b = stack_[base + 1];
        double r;
        switch (opcode) {
          case op::kLShift:
            r = shift_left(int32_of(a), uint32_of(b));
            break;
          case op::kRShift:
            r = shift_right(int32_of(a), uint32_of(b));
            break;
          case op::kURShift:
            r = shift_right_unsigned(uint32_of(a), uint32_of(b));
            break;
          case op::kBitAnd:
            r = int32_of(a) & int32_of(b);
            break;
          case op::kBitOr:
            r = int32_of(a) | int32_of(b);
            break;
          case op::kBitXor:
            r = int32_of(a) ^ int32_of(b);
            break;
          case op::kAddI:
            r = wrap_add(int32_of(a), int32_of(b));
            break;
          case op::kSubtractI:
            r = wrap_sub(int32_of(a), int32_of(b));
            break;
          default:
            r = wrap_mul(int32_of(a), int32_of(b));
            break;
        }
        stack_.truncate(base + 1);
        put_number(stack_[base], r);
        break;
      }
      case op::kEquals:
      case op::kStrictEquals:
      case op::kLessThan:
      case op::kLessEquals:
      case op::kGreaterThan:
      case op::kGreaterEquals: {
        const std::uint32_t base = base_of(2);
        const Value& a = stack_[base];
        const Value& b = stack_[base + 1];
        bool r;
        switch (opcode) {
          case op::kEquals:
            r = loose_equals(a, b);
            break;
          case op::kStrictEquals:
            r = strict_equals(a, b);
            break;
          case op::kLessThan:
            r = less_than(a, b) == Compare::True;
            break;
          case op::kLessEquals:
            r = less_than(b, a) == Compare::False;
            break;
          case op::kGreaterThan:
            r = less_than(b, a) == Compare::True;
            break;
          default:
            r = less_than(a, b) == Compare::False;
            break;
        }
        stack_.truncate(base + 1);
        put_boolean(stack_[base], r);
        break;
      }
      case op::kNegate: {
        Value& a = top();
        put_number(a, -number_of(a));
        break;
      }
      case op::kIncrement: {
        Value& a = top();
        put_number(a, number_of(a) + 1);
        break;
      }
      case op::kDecrement: {
        Value& a = top();
        put_number(a, number_of(a) - 1);
        break;
      }
      case op::kBitNot: {
        Value& a = top();
        put_number(a, ~int32_of(a));
        break;
      }
      case op::kNegateI: {
        Value& a = top();
        put_number(a, wrap_sub(0, int32_of(a)));
        break;
      }
      case op::kIncrementI: {
        Value& a = top();
        put_number(a, wrap_add(int32_of(a), 1));
        break;
      }
      case op::kDecrementI: {
        Value& a = top();
        put_number(a, wrap_sub(int32_of(a), 1));
        break;
      }
      case op::kIncLocal: {
        Value& r = reg(read_u30());
        put_number(r, number_of(r) + 1);
        break;
      }
      case op::kDecLocal: {
        Value& r = reg(read_u30());
        put_number(r, number_of(r) - 1);
        break;
      }
      case op::kIncLocalI: {
        Value& r = reg(read_u30());
        put_number(r, wrap_add(int32_of(r), 1));
        break;
      }
      case op::kDecLocalI: {
        Value& r = reg(read_u30());
        put_number(r, wrap_sub(int32_of(r), 1));
        break;
      }

      // ---- Conversions ----
      case op::kConvertS: {
        Value& a = top();
        if (!a.is_string()) a = make_string_value_from_string(to_string(a));
        break;
      }
      case op::kCoerceS: {
        Value& a = top();
        if (a.is_nullish()) {
          a = Value::null();
        } else if (!a.is_string()) {
          a = make_string_value_from_string(to_string(a));
        }
        break;
      }
      case op::kConvertI: {
        Value& a = top();
        put_number(a, int32_of(a));
        break;
      }
      case op::kConvertU: {
        Value& a = top();
        put_number(a, uint32_of(a));
        break;
      }
      case op::kConvertD: {
        Value& a = top();
        put_number(a, number_of(a));
        break;
      }
      case op::kConvertB: {
        Value& a = top();
        put_boolean(a, to_boolean(a));
        break;
      }
      case op::kNot: {
        Value& a = top();
        put_boolean(a, !to_boolean(a));
        break;
      }
      case op::kConvertO:
        if (top().is_nullish()) throw Error("TypeError: null object reference");
        break;
      case op::kCoerce: {
        const std::uint32_t type = read_u30();
        multiname(type);
        Value& a = top();
        a = vm_.coerce(a, static_cast<int>(type));
        break;
      }
      case op::kTypeOf: {
        Value& a = top();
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
        break;
      }

      // ---- Properties and scope lookup ----
      case op::kGetProperty: {
        const AbcMultiname& mn = multiname(read_u30());
        const std::uint32_t base = base_of(runtime_parts(mn) + 1);
        Value result = vm_.get_property(stack_[base], mn, runtime_name_at(mn, base + 1));
        stack_.truncate(base + 1);
        put(stack_[base], std::move(result));
        break;
      }
      case op::kSetProperty:
      case op::kInitProperty: {
        const AbcMultiname& mn = multiname(read_u30());
        const std::uint32_t parts = runtime_parts(mn);
        const std::uint32_t base = base_of(parts + 2);
        vm_.set_property(stack_[base], mn, runtime_name_at(mn, base + 1), stack_[base + 1 + parts]);
        stack_.truncate(base);
        break;
      }
      case op::kDeleteProperty: {
        const AbcMultiname& mn = multiname(read_u30());
        const std::uint32_t base = base_of(runtime_parts(mn) + 1);
        const bool deleted = vm_.delete_property(stack_[base], mn, runtime_name_at(mn, base + 1));
        stack_.truncate(base + 1);
        put_boolean(stack_[base], deleted);
        break;
      }
      case op::kFindPropStrict:
      case op::kFindProperty: {
        const AbcMultiname& mn = multiname(read_u30());
        const std::uint32_t base = base_of(runtime_parts(mn));
        Value found = find_property(vm_, scope_.view(), scope_chain_, mn, runtime_name_at(mn, base),
                                    opcode == op::kFindPropStrict);
        stack_.truncate(base);
        stack_.push(std::move(found));
        break;
      }
      case op::kGetLex: {
        const AbcMultiname& mn = multiname(read_u30());
        const Value holder = find_property(vm_, scope_.view(), scope_chain_, mn, kNoRuntimeName, true);
        stack_.push(vm_.get_property(holder, mn, kNoRuntimeName));
        break;
      }
      case op::kGetSlot: {
        const std::uint32_t slot_id = read_u30();
        Value& object = top();
        put(object, Value(slot_of(object, slot_id)));
        break;
      }
      case op::kSetSlot: {
        const std::uint32_t slot_id = read_u30();
        const std::uint32_t base = base_of(2);
        slot_of(stack_[base], slot_id) = std::move(stack_[base + 1]);
        stack_.truncate(base);
        break;
      }
      case op::kGetSuper: {
        const AbcMultiname& mn = multiname(read_u30());
        const std::uint32_t base = base_of(runtime_parts(mn) + 1);
        Value result = get_super(vm_, stack_[base], owner_, mn);
        stack_.truncate(base + 1);
        put(stack_[base], std::move(result));
        break;
      }
      case op::kSetSuper: {
        const AbcMultiname& mn = multiname(read_u30());
        const std::uint32_t parts = runtime_parts(mn);
        const std::uint32_t base = base_of(parts + 2);
        set_super(vm_, stack_[base], owner_, mn, stack_[base + 1 + parts]);
        stack_.truncate(base);
        break;
      }

      // ---- Calls and construction ----
      case op::kCall:
      case op::kConstruct:
      case op::kCallSuper:
      case op::kCallProperty:
      case op::kConstructSuper:
      case op::kConstructProp:
      case op::kCallPropLex:
      case op::kCallSuperVoid:
      case op::kCallPropVoid:
        call_instruction(opcode);
        break;

      // ---- Object creation ----
      case op::kNewFunction:
        newfunction(read_u30());
        break;
      case op::kNewClass: {
        const std::uint32_t index = read_u30();
        pool_entry(vm_.abc.classes, index, "bad class index");
        const Value base_class = pop();
        ScriptClass* record = vm_.new_class(static_cast<int>(index), base_class,
                                            capture_scope_chain(scope_chain_, scope_.view()));
        stack_.push(record->class_object ? make_object_value(record->class_object) : Value::null());
        break;
      }
      case op::kNewObject:
        newobject(read_u30());
        break;
      case op::kNewArray: {
        const std::uint32_t count = read_u30();
        const std::uint32_t base = base_of(count);
        std::vector<Value> elements(std::make_move_iterator(stack_.data() + base),
                                    std::make_move_iterator(stack_.data() + stack_.size()));
        stack_.truncate(base);
        stack_.push(make_object_value(make_array(std::move(elements))));
        break;
      }
      case op::kNewActivation:
        newactivation();
        break;
      case op::kApplyType: {
        const std::uint32_t count = read_u30();
        const std::uint32_t base = base_of(std::uint64_t{count} + 1);
        Value type = vm_.apply_type(stack_[base], std::span<const Value>(stack_.data() + base + 1, count));
        stack_.truncate(base + 1);
        stack_[base] = std::move(type);
        break;
      }

      // ---- Iteration ----
      case op::kHasNext:
      case op::kNextName:
      case op::kNextValue: {
        const std::uint32_t base = base_of(2);
        const Object* object = stack_[base].object_ptr();
        const std::uint32_t cursor = uint32_of(stack_[base + 1]);
        Value result;
        if (opcode == op::kHasNext) {
          result = Value::number(object ? object->next_name_index(cursor) : 0);
        } else if (object) {
          result = opcode == op::kNextName ? object->next_name(cursor) : object->next_value(cursor);
        }
        stack_.truncate(base + 1);
        stack_[base] = std::move(result);
        break;
      }
      case op::kHasNext2:
        hasnext2();
        break;

      // ---- Type tests ----
      case op::kIn: {
        const std::uint32_t base = base_of(2);
        AbcMultiname any_public;
        any_public.namespaces.push_back(vm_.public_namespace);
        any_public.runtime_name = true;
        const bool found = vm_.has_property(stack_[base + 1], any_public, stack_[base], false);
        stack_.truncate(base + 1);
        put_boolean(stack_[base], found);
        break;
      }
      case op::kInstanceOf:
      case op::kIsTypeLate:
      case op::kAsTypeLate: {
        const std::uint32_t base = base_of(2);
        const bool is = vm_.is_type(stack_[base], stack_[base + 1]);
        stack_.truncate(base + 1);
        if (opcode == op::kAsTypeLate) {
          if (!is) stack_[base] = Value::null();
        } else {
          put_boolean(stack_[base], is);
        }
        break;
      }
      case op::kIsType:
      case op::kAsType: {
        const AbcMultiname& mn = multiname(read_u30());
        const Value type = vm_.lookup_global(mn, true);
        Value& value = top();
        const bool is = vm_.is_type(value, type);
        if (opcode == op::kIsType) {
          value = Value::boolean(is);
        } else if (!is) {
          value = Value::null();
        }
        break;
      }

      default:
        unsupported(opcode);
    }
  }
}

#undef HOT

}  // namespace

Value Vm::interpret(const Function& callee, const Value& receiver, std::span<const Value> args) {
  return interpret_method(callee.method_index, callee.owner, callee.scope_chain, receiver, args);
}

Value Vm::interpret_method(int method_index, ScriptClass* owner, const ScopeChain& scope_chain,
                           const Value& receiver, std::span<const Value> args) {
  if (method_index < 0 || static_cast<std::size_t>(method_index) >= abc.methods.size()) {
    throw Error("VerifyError: bad method index " + std::to_string(method_index));
  }
  const AbcMethodInfo& method = abc.methods[static_cast<std::size_t>(method_index)];
  if (method.body < 0) throw Error("VerifyError: method " + method.name + " has no body");
  if (call_depth >= kMaxCallDepth) throw Error("Error: stack overflow");
  spend_budget();
  const DepthGuard depth(call_depth);

  // The file's validation bounds every count used here by 65535, so the sums cannot overflow.
  const AbcMethodBody& body = abc.bodies[static_cast<std::size_t>(method.body)];
  const std::uint32_t param_count = method.param_count;
  const std::uint32_t register_count = std::max(param_count + 2, body.local_count);
  const std::uint32_t stack_reserve = std::min(body.max_stack + 1, kMaxReserve);
  const std::uint32_t scope_reserve = std::min(body.max_scope_depth, kMaxReserve);
  FrameBlock block(register_count + stack_reserve + scope_reserve, register_count);
  Value* registers = block.data();

  put(registers[0], Value(receiver));
  const auto optional_count = static_cast<std::uint32_t>(method.options.size());
  const std::uint32_t required = param_count - optional_count;
  for (std::uint32_t i = 0; i < param_count; ++i) {
    const int type = static_cast<int>(method.param_types[i]);
    if (i < args.size()) {
      put(registers[i + 1], type == 0 ? Value(args[i]) : coerce(args[i], type));
    } else if (i < required) {
      put(registers[i + 1], coerce(Value(), type));
    } else {
      const AbcOption& option = method.options[i - required];
      put(registers[i + 1], coerce(constant_value({option.kind, static_cast<int>(option.index)}), type));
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

  ValueStack stack(registers + register_count, stack_reserve);
  ValueStack scope(registers + register_count + stack_reserve, scope_reserve);
  Frame frame(*this, owner, scope_chain, method, body, registers, register_count, stack, scope);
  return frame.run();
}

}  // namespace as3
