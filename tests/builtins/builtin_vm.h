// One virtual machine for the built-in class tests (its constructor registers the built-ins into
// the process-wide descriptors), and calls of registered members through the native calling
// convention.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/abc_file.h"
#include "script/error.h"
#include "script/native_class.h"
#include "script/value.h"
#include "script/vm.h"
#include "support/script_fixture.h"

namespace builtins_test {

inline as3::Vm& vm() {
  return script_test::empty_vm();
}

inline const as3::NativeMember& member(const as3::NativeClass& cls, const std::string& name) {
  vm();  // registers the built-ins on first use
  const as3::NativeMember* m = cls.find_member(name);
  if (!m) throw std::logic_error("no member " + name + " on " + cls.name);
  return *m;
}

// receiver.name(args...) through the registered method.
inline as3::Value call(const as3::NativeClass& cls, const std::string& name, const as3::Value& receiver,
                       std::vector<as3::Value> args = {}) {
  const as3::NativeMember& m = member(cls, name);
  if (!m.method) throw std::logic_error(name + " is not a method");
  return m.method(vm(), receiver, args);
}
inline as3::Value get(const as3::NativeClass& cls, const std::string& name, const as3::Value& receiver) {
  const as3::NativeMember& m = member(cls, name);
  if (!m.getter) throw std::logic_error(name + " has no getter");
  return m.getter(vm(), receiver, {});
}
inline as3::Value set(const as3::NativeClass& cls, const std::string& name, const as3::Value& receiver,
                      const as3::Value& value) {
  const as3::NativeMember& m = member(cls, name);
  if (!m.setter) throw std::logic_error(name + " has no setter");
  return m.setter(vm(), receiver, std::span<const as3::Value>(&value, 1));
}

}  // namespace builtins_test
