// One virtual machine with the core natives registered (the descriptors are process-wide), and
// calls of registered members, hooks and global functions through the native calling convention.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "natives/classes.h"
#include "runtime/starling.h"
#include "script/abc_file.h"
#include "script/error.h"
#include "script/function.h"
#include "script/native_class.h"
#include "script/value.h"
#include "script/vm.h"
#include "tests/support/script_fixture.h"

namespace natives_test {

using as3::Value;
using script_test::num;
using script_test::str;

struct NativesVm {
  NativesVm() : vm(as3::AbcFile{}) {
    vm.trace_sink = [this](std::string_view line) { lines.emplace_back(line); };
    natives::register_flash_natives(vm, runtime::BootConfig{});
  }
  as3::Vm vm;
  std::vector<std::string> lines;  // what trace sent to the sink
};

inline NativesVm& machine() {
  static NativesVm m;
  return m;
}
inline as3::Vm& vm() {
  return machine().vm;
}

inline const as3::NativeMember& member(const as3::NativeClass& cls, const std::string& name, bool is_static) {
  vm();  // registers on first use
  const as3::NativeMember* m = is_static ? cls.find_static_member(name) : cls.find_member(name);
  if (!m) throw std::logic_error("no member " + name + " on " + cls.name);
  return *m;
}

// receiver.name(args...)
inline Value call(const as3::NativeClass& cls, const std::string& name, const Value& receiver,
                  std::vector<Value> args = {}) {
  return member(cls, name, false).method(vm(), receiver, args);
}
inline Value get(const as3::NativeClass& cls, const std::string& name, const Value& receiver) {
  return member(cls, name, false).getter(vm(), receiver, {});
}
inline Value set(const as3::NativeClass& cls, const std::string& name, const Value& receiver,
                 const Value& value) {
  return member(cls, name, false).setter(vm(), receiver, std::span<const Value>(&value, 1));
}
// Class.name(args...) and Class.name
inline Value call_static(const as3::NativeClass& cls, const std::string& name, std::vector<Value> args = {}) {
  return member(cls, name, true).method(vm(), Value(), args);
}
inline Value get_static(const as3::NativeClass& cls, const std::string& name) {
  return member(cls, name, true).getter(vm(), Value(), {});
}
// The global function of that name (the first registered).
inline Value call_global(const std::string& name, std::vector<Value> args = {}) {
  auto it = vm().native_globals.find(name);
  if (it == vm().native_globals.end()) throw std::logic_error("no global " + name);
  const as3::Function* f = it->second.front().value.object_as<as3::Function>();
  return f->native_body(vm(), Value(), args);
}
// Class(args...) and new Class(args...)
inline Value call_class(const as3::NativeClass& cls, std::vector<Value> args = {}) {
  vm();
  return cls.call_hook(vm(), Value(), args);
}
inline Value construct(const as3::NativeClass& cls, std::vector<Value> args = {}) {
  vm();
  return vm().construct(as3::make_object_value(cls.class_object), args);
}

inline Value undef() {
  return Value();
}
inline Value null() {
  return Value::null();
}
inline Value boolean(bool b) {
  return Value::boolean(b);
}
inline const double kNaN = std::nan("");
inline const double kInf = HUGE_VAL;

// A Number result's text form, or the String itself: tables compare texts.
inline std::string text(const Value& v) {
  return as3::to_string(v);
}

}  // namespace natives_test
