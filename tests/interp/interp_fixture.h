// Runs assembled bytecode in a fresh virtual machine, and renders values as text that tells the
// alternatives apart ("number 1.5", "number -0", "string 12", "null", "object [object Object]").
#pragma once

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/error.h"
#include "script/function.h"
#include "script/value.h"
#include "script/vm.h"
#include "support/abc_assembler.h"
#include "support/script_fixture.h"

namespace interp_test {

inline std::string describe(const as3::Value& v) {
  switch (v.kind()) {
    case as3::Value::Kind::Undefined:
      return "undefined";
    case as3::Value::Kind::Null:
      return "null";
    case as3::Value::Kind::Boolean:
      return v.as_boolean() ? "true" : "false";
    case as3::Value::Kind::Number: {
      const double d = v.as_number();
      if (std::isnan(d)) return "number NaN";
      if (d == 0 && std::signbit(d)) return "number -0";
      char text[40];
      std::snprintf(text, sizeof text, "number %.17g", d);
      return text;
    }
    case as3::Value::Kind::String:
      return "string " + v.as_string();
    case as3::Value::Kind::Object:
      return "object " + as3::to_string(v);
  }
  return "?";
}

// A program under construction (the assembler `a`), then the machine built from it.
class Program {
 public:
  AbcAssembler a;

  // A method with a body; the description's defaults otherwise.
  uint32_t method(const AbcCode& code, const AbcMethodDesc& desc = {}, const AbcBodyDesc& body = {}) {
    AbcMethodDesc named = desc;
    if (named.name.empty()) named.name = "m" + std::to_string(method_count_);
    ++method_count_;
    return a.method(named, code, body);
  }

  // Parses the assembled file into a new machine whose trace function appends to `traced()`.
  as3::Vm& build() {
    machine_ = std::make_unique<script_test::ScriptMachine>(a);
    return machine_->vm();
  }
  as3::Vm& vm() {
    if (!machine_) build();
    return machine_->vm();
  }

  // Calls method m as a plain function with the receiver and arguments.
  as3::Value call(uint32_t m, const std::vector<as3::Value>& args = {}, const as3::Value& receiver = {}) {
    vm();
    return machine_->call(m, args, receiver);
  }

  // The lines traced so far by the machine last built.
  const std::vector<std::string>& traced() {
    vm();
    return machine_->lines;
  }

 private:
  std::unique_ptr<script_test::ScriptMachine> machine_;
  int method_count_ = 0;
};

// Runs one method made of the code and returns its result.
inline as3::Value run(const AbcCode& code) {
  Program p;
  const uint32_t m = p.method(code);
  return p.call(m);
}
// As run, rendered by describe.
inline std::string run_text(const AbcCode& code) {
  return describe(run(code));
}

// An operand the tests push with the code that makes it.
struct Operand {
  enum Kind { Undefined, Null, Boolean, Number, String, Array, Object } kind = Undefined;
  double number = 0;
  std::string text{};
  std::vector<double> elements{};

  void push(AbcAssembler& a, AbcCode& code) const {
    switch (kind) {
      case Undefined:
        code.pushundefined();
        break;
      case Null:
        code.pushnull();
        break;
      case Boolean:
        number != 0 ? code.pushtrue() : code.pushfalse();
        break;
      case Number:
        code.pushdouble(a.dbl(number));
        break;
      case String:
        code.pushstring(a.str(text));
        break;
      case Array:
        for (double e : elements)
          code.pushdouble(a.dbl(e));
        code.newarray(static_cast<uint32_t>(elements.size()));
        break;
      case Object:
        code.newobject(0);
        break;
    }
  }
  std::string show() const {
    switch (kind) {
      case Undefined:
        return "undefined";
      case Null:
        return "null";
      case Boolean:
        return number != 0 ? "true" : "false";
      case Number:
        return describe(as3::Value::number(number));
      case String:
        return "'" + text + "'";
      case Array:
        return "array(" + std::to_string(elements.size()) + ")";
      case Object:
        return "{}";
    }
    return "?";
  }
};

inline Operand undef() {
  return {};
}
inline Operand null() {
  return {Operand::Null};
}
inline Operand boolean(bool b) {
  return {Operand::Boolean, b ? 1.0 : 0.0};
}
inline Operand num(double d) {
  return {Operand::Number, d};
}
inline Operand str(std::string s) {
  return {Operand::String, 0, std::move(s)};
}
inline Operand array(std::vector<double> elements) {
  return {Operand::Array, 0, {}, std::move(elements)};
}
inline Operand object() {
  return {Operand::Object};
}

}  // namespace interp_test
