// The animation tests' shared pieces: one virtual machine with the starling.animation classes,
// plain script objects as targets, callbacks that write what they receive into a log, and calls of
// registered members through the native calling convention.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/classes.h"
#include "animation/juggler.h"
#include "audio/sound.h"
#include "natives/classes.h"
#include "script/abc_file.h"
#include "script/array.h"
#include "script/function.h"
#include "script/ref.h"
#include "script/vm.h"
#include "tests/support/script_fixture.h"

namespace animation_test {

using as3::Value;
using script_test::num;
using script_test::str;

inline as3::Vm& vm() {
  static as3::Vm machine{as3::AbcFile{}};
  static const bool registered =
      (natives::register_media(machine), animation::register_animation(machine), true);
  (void)registered;
  return machine;
}

// A plain script object with the given Number properties.
inline Value object(std::initializer_list<std::pair<const char*, double>> properties = {}) {
  Value v = as3::Value::object(as3::make_ref<as3::Object>());
  for (const auto& [name, value] : properties)
    as3::set_property_by_name(vm(), v, name, num(value));
  return v;
}

inline double number(const Value& target, const char* name) {
  return as3::to_number(as3::get_property_by_name(vm(), target, name));
}

inline Value array(std::vector<Value> elements) {
  return as3::Value::object(as3::make_array(std::move(elements)));
}

// What the callbacks of a test received, one line per call: the name, then the arguments' texts.
struct Log {
  std::vector<std::string> lines;

  // A native function that appends "name" and its arguments, then runs the extra step, if any.
  Value callback(std::string name, std::function<void(std::span<const Value>)> then = {}) {
    auto body = [this, name, then](as3::Vm&, const Value&, std::span<const Value> args) {
      lines.push_back(script_test::call_line(name, args));
      if (then) then(args);
      return Value();
    };
    return as3::Value::object(as3::make_native_function(body, 0));
  }
  // A native function that only runs the body.
  static Value function(std::function<Value(std::span<const Value>)> body) {
    return as3::Value::object(as3::make_native_function(
        [body](as3::Vm&, const Value&, std::span<const Value> args) { return body(args); }, 0));
  }
  std::string joined() const {
    std::string all;
    for (const std::string& line : lines)
      all += (all.empty() ? "" : "; ") + line;
    return all;
  }
};

// A script object that the juggler can advance; each step runs the body with the seconds.
class Probe : public as3::Object, public animation::Animatable {
 public:
  explicit Probe(std::function<void(double)> on_step) : on_step_(std::move(on_step)) {}
  void advance_time(double seconds) override { on_step_(seconds); }

 private:
  std::function<void(double)> on_step_;
};

inline const as3::NativeMember& member(const as3::NativeClass& cls, const std::string& name) {
  vm();
  const as3::NativeMember* m = cls.find_member(name);
  if (!m) throw std::logic_error("no member " + name + " on " + cls.name);
  return *m;
}
// receiver.name(args...) through the registered method.
inline Value call(const as3::NativeClass& cls, const std::string& name, const Value& receiver,
                  std::vector<Value> args = {}) {
  const as3::NativeMember& m = member(cls, name);
  if (!m.method) throw std::logic_error(name + " is not a method");
  return m.method(vm(), receiver, args);
}
inline Value get(const as3::NativeClass& cls, const std::string& name, const Value& receiver) {
  const as3::NativeMember& m = member(cls, name);
  if (!m.getter) throw std::logic_error(name + " has no getter");
  return m.getter(vm(), receiver, {});
}
inline void set(const as3::NativeClass& cls, const std::string& name, const Value& receiver,
                const Value& value) {
  const as3::NativeMember& m = member(cls, name);
  if (!m.setter) throw std::logic_error(name + " has no setter");
  m.setter(vm(), receiver, std::span<const Value>(&value, 1));
}
// Class.name(args...) through the registered static method.
inline Value call_static(const as3::NativeClass& cls, const std::string& name, std::vector<Value> args = {}) {
  vm();
  const as3::NativeMember* m = cls.find_static_member(name);
  if (!m || !m->method) throw std::logic_error("no static method " + name);
  return m->method(vm(), Value(), args);
}
// new Class(args...)
inline Value construct(const as3::NativeClass& cls, std::vector<Value> args = {}) {
  vm();
  return vm().construct(as3::Value::object(cls.class_object), args);
}

// Every test starts with an empty default juggler and the machine built.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm();
    animation::default_juggler()->purge();
    animation::default_juggler()->advance_time(0);  // squeezes out the emptied entries
  }
  void TearDown() override { animation::default_juggler()->purge(); }
};

}  // namespace animation_test
