// Calls String, Number and RegExp members, the conversions and the number parsers with fuzzed
// receivers and arguments. An input is a list of calls:
//   call  := member (1 byte, taken modulo the table's size), receiver value, count (1 byte, modulo
//            4), that many argument values
//   value := kind (1 byte, modulo 8): 0 undefined, 1 null, 2 false, 3 true, 4 a double (8 bytes),
//            5 a small integer (1 signed byte), 6 a string (length byte, bytes), 7 a RegExp (pattern
//            string, flags string)
// A missing byte reads as 0. Script errors and a pattern the engine refuses are answers; anything
// else that escapes, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "natives/classes.h"
#include "natives/regexp.h"
#include "runtime/starling.h"
#include "script/abc_file.h"
#include "script/error.h"
#include "script/function.h"
#include "script/vm.h"

namespace {

using as3::Value;

enum class Kind { Method, Getter, Static, Hook, Global };

struct Member {
  const as3::NativeClass* cls;
  const char* name;
  Kind kind;
};

const Member kMembers[] = {
    {&natives::string_native_class, "length", Kind::Getter},
    {&natives::string_native_class, "charAt", Kind::Method},
    {&natives::string_native_class, "charCodeAt", Kind::Method},
    {&natives::string_native_class, "indexOf", Kind::Method},
    {&natives::string_native_class, "lastIndexOf", Kind::Method},
    {&natives::string_native_class, "substr", Kind::Method},
    {&natives::string_native_class, "substring", Kind::Method},
    {&natives::string_native_class, "slice", Kind::Method},
    {&natives::string_native_class, "split", Kind::Method},
    {&natives::string_native_class, "search", Kind::Method},
    {&natives::string_native_class, "replace", Kind::Method},
    {&natives::string_native_class, "concat", Kind::Method},
    {&natives::string_native_class, "toLowerCase", Kind::Method},
    {&natives::string_native_class, "toUpperCase", Kind::Method},
    {&natives::string_native_class, "fromCharCode", Kind::Static},
    {&natives::string_native_class, "", Kind::Hook},
    {&natives::number_native_class, "toString", Kind::Method},
    {&natives::number_native_class, "toFixed", Kind::Method},
    {&natives::number_native_class, "valueOf", Kind::Method},
    {&natives::number_native_class, "", Kind::Hook},
    {&natives::int_native_class, "", Kind::Hook},
    {&natives::uint_native_class, "", Kind::Hook},
    {&natives::boolean_native_class, "", Kind::Hook},
    {&natives::boolean_native_class, "toString", Kind::Method},
    {&natives::regexp_native_class, "test", Kind::Method},
    {&natives::regexp_native_class, "source", Kind::Getter},
    {&natives::math_native_class, "min", Kind::Static},
    {&natives::math_native_class, "round", Kind::Static},
    {&natives::math_native_class, "pow", Kind::Static},
    {nullptr, "parseInt", Kind::Global},
    {nullptr, "parseFloat", Kind::Global},
    {nullptr, "isNaN", Kind::Global},
    {nullptr, "trace", Kind::Global},
};
constexpr std::size_t kMemberCount = sizeof kMembers / sizeof kMembers[0];

// The matcher backtracks without bound on patterns such as (a*)*b: texts matched against a fuzzed
// pattern are cut to this length, which keeps every run short.
constexpr std::size_t kFuzzedPatternSubject = 12;

struct Reader {
  const uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;

  bool done() const { return pos >= size; }
  uint8_t byte() { return pos < size ? data[pos++] : 0; }
  std::string text() {
    const std::size_t length = byte();
    const std::size_t available = pos < size ? size - pos : 0;
    const std::size_t n = length < available ? length : available;
    std::string s(reinterpret_cast<const char*>(data + pos), n);
    pos += n;
    return s;
  }
};

struct Machine {
  Machine() : vm(as3::AbcFile{}) {
    natives::register_flash_natives(vm, runtime::BootConfig{});
    vm.trace_sink = [](std::string_view) {};
  }
  as3::Vm vm;
};

Value read_value(Reader& in, as3::Vm& vm, bool& has_regexp) {
  switch (in.byte() % 8) {
    case 0:
      return Value();
    case 1:
      return Value::null();
    case 2:
      return Value::boolean(false);
    case 3:
      return Value::boolean(true);
    case 4: {
      uint8_t bytes[8];
      for (uint8_t& b : bytes)
        b = in.byte();
      double d;
      std::memcpy(&d, bytes, sizeof d);
      return Value::number(d);
    }
    case 5:
      return Value::number(static_cast<int8_t>(in.byte()));
    case 6:
      return as3::make_string_value(in.text());
    default: {
      has_regexp = true;
      const Value pattern = as3::make_string_value(in.text());
      const Value flags = as3::make_string_value(in.text());
      const Value args[] = {pattern, flags};
      return vm.construct(as3::make_object_value(natives::regexp_native_class.class_object), args);
    }
  }
}

void cut(Value& v) {
  if (v.is_string() && v.as_string().size() > kFuzzedPatternSubject) {
    v = as3::make_string_value(std::string_view(v.as_string()).substr(0, kFuzzedPatternSubject));
  }
}

void call(as3::Vm& vm, const Member& m, const Value& receiver, const std::vector<Value>& args) {
  switch (m.kind) {
    case Kind::Method:
      m.cls->find_member(m.name)->method(vm, receiver, args);
      break;
    case Kind::Getter:
      m.cls->find_member(m.name)->getter(vm, receiver, {});
      break;
    case Kind::Static:
      m.cls->find_static_member(m.name)->method(vm, Value(), args);
      break;
    case Kind::Hook:
      m.cls->call_hook(vm, Value(), args);
      break;
    case Kind::Global: {
      const auto* f = vm.native_globals.find(m.name)->second.front().value.object_as<as3::Function>();
      f->native_body(vm, Value(), args);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Machine machine;
  as3::Vm& vm = machine.vm;
  Reader in{data, size};
  for (int calls = 0; calls < 16 && !in.done(); ++calls) {
    const Member& member = kMembers[in.byte() % kMemberCount];
    try {
      bool has_regexp = false;
      Value receiver = read_value(in, vm, has_regexp);
      std::vector<Value> args(in.byte() % 4);
      for (Value& a : args)
        a = read_value(in, vm, has_regexp);
      if (has_regexp) {
        cut(receiver);
        for (Value& a : args)
          cut(a);
      }
      call(vm, member, receiver, args);
    } catch (const as3::Error&) {
    } catch (const std::regex_error&) {
    }
  }
  return 0;
}
