// Running assembled bytecode in tests: a virtual machine over an assembled file whose trace
// function and trace sink record what they receive, calls of its methods as plain functions, and
// the small value helpers the script tests share.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/error.h"
#include "script/value.h"
#include "script/vm.h"
#include "tests/support/abc_assembler.h"
#include "tests/support/error_of.h"

namespace script_test {

class ScriptMachine {
 public:
  explicit ScriptMachine(const AbcAssembler& assembler);
  explicit ScriptMachine(as3::AbcFile&& file);
  ScriptMachine(const ScriptMachine&) = delete;
  ScriptMachine& operator=(const ScriptMachine&) = delete;

  as3::Vm& vm() { return *vm_; }
  as3::Vm* operator->() { return vm_.get(); }
  // Ends the machine early (what it leaves behind can then be examined).
  void destroy() { vm_.reset(); }

  // Method m as a script function value: not bound, no captured scopes, no class.
  as3::Value function(uint32_t m) const;
  // Runs method m as such a function on the receiver, the way the host calls a method.
  as3::Value call(uint32_t m, std::span<const as3::Value> args = {}, const as3::Value& receiver = {});

  std::vector<std::string> lines;  // what the program passed to the global trace, one line per call
  std::vector<std::string> notes;  // everything sent to the trace sink ("[vm]" notes)

 private:
  std::unique_ptr<as3::Vm> vm_;
};

// The arguments of one trace call as its line: their texts joined by single spaces.
std::string trace_line(std::span<const as3::Value> args);

// The line a test's callback logs for a call: the name, then each argument's text after a space.
std::string call_line(std::string_view name, std::span<const as3::Value> args);

// A machine over an empty file, made on first use and kept for the test program's life: the
// built-ins are registered and no bytecode exists. For native bodies that take a machine.
as3::Vm& empty_vm();

inline as3::Value str(std::string_view text) {
  return as3::make_string_value(text);
}
inline as3::Value num(double n) {
  return as3::Value::number(n);
}

}  // namespace script_test
