/*
 * Builds the test machine over an assembled or parsed file and installs two recorders: a global
 * trace function that turns each call's arguments into one line, and a trace sink that keeps each
 * note. Both lambdas capture this, so the recorders write into this object's lines and notes.
 * Methods are run by index through a fresh unbound Function with an empty scope chain.
 */
#include "tests/support/script_fixture.h"

#include <utility>

#include "script/function.h"

namespace script_test {

ScriptMachine::ScriptMachine(const AbcAssembler& assembler) : ScriptMachine(assembler.parse()) {}

ScriptMachine::ScriptMachine(as3::AbcFile&& file) : vm_(std::make_unique<as3::Vm>(std::move(file))) {
  vm_->add_function("", "trace", 1, [this](as3::Vm&, const as3::Value&, std::span<const as3::Value> args) {
    lines.push_back(trace_line(args));
    return as3::Value();
  });
  vm_->trace_sink = [this](std::string_view text) { notes.emplace_back(text); };
}

// The Function is reference-counted and wrapped in a value, so it outlives this call and can be
// stored or passed to scripts.
as3::Value ScriptMachine::function(uint32_t m) const {
  auto f = as3::make_ref<as3::Function>();
  f->method_index = static_cast<int>(m);
  f->scope_chain = as3::make_ref<const std::vector<as3::Value>>();
  return as3::make_object_value(std::move(f));
}

// Unlike function(), this Function lives on the stack and is only used for the length of
// interpret.
as3::Value ScriptMachine::call(uint32_t m, std::span<const as3::Value> args, const as3::Value& receiver) {
  as3::Function f;
  f.method_index = static_cast<int>(m);
  f.scope_chain = as3::make_ref<const std::vector<as3::Value>>();
  return vm_->interpret(f, receiver, args);
}

as3::Vm& empty_vm() {
  static as3::Vm machine{as3::AbcFile{}};
  return machine;
}

std::string trace_line(std::span<const as3::Value> args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) line += ' ';
    line += as3::to_string(args[i]);
  }
  return line;
}

std::string call_line(std::string_view name, std::span<const as3::Value> args) {
  std::string line(name);
  for (const as3::Value& arg : args)
    line += ' ' + as3::to_string(arg);
  return line;
}

}  // namespace script_test
