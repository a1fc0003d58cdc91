// Runs fuzzed bytecode: a file that parses and validates builds a virtual machine, whose script
// initialisers and first methods then run under an execution budget. Every failure must be an
// exception (a script error or a standard one); nothing may crash or touch memory outside its
// storage.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "script/abc_file.h"
#include "script/function.h"
#include "script/interpreter.h"
#include "script/vm.h"

namespace {

constexpr std::uint64_t kBudget = 20000;  // calls and backward branches per entry point
constexpr std::size_t kMaxScripts = 8;
constexpr std::size_t kMaxCalls = 16;

template <class F>
void guarded(F&& f) {
  as3::interpreter_budget = kBudget;
  try {
    f();
  } catch (const std::exception&) {
  }
  as3::interpreter_budget = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  as3::AbcFile abc;
  try {
    as3::AbcFile::parse(abc, std::vector<std::uint8_t>(data, data + size));
  } catch (const std::exception&) {
    return 0;
  }
  std::unique_ptr<as3::Vm> vm;
  try {
    vm = std::make_unique<as3::Vm>(std::move(abc));
  } catch (const std::exception&) {
    return 0;
  }
  vm->trace_sink = [](std::string_view) {};
  vm->add_function("", "trace", 1,
                   [](as3::Vm&, const as3::Value&, std::span<const as3::Value>) { return as3::Value(); });

  for (std::size_t s = 0; s < vm->abc.scripts.size() && s < kMaxScripts; ++s) {
    guarded([&] { vm->ensure_script_initialized(static_cast<std::uint32_t>(s)); });
  }
  const std::vector<as3::Value> args = {as3::Value::number(1), as3::make_string_value("a"),
                                        as3::Value::null()};
  std::size_t calls = 0;
  for (std::size_t m = 0; m < vm->abc.methods.size() && calls < kMaxCalls; ++m) {
    if (vm->abc.methods[m].body < 0) continue;
    ++calls;
    guarded([&] {
      as3::Function f;
      f.method_index = static_cast<int>(m);
      f.scope_chain = std::make_shared<const std::vector<as3::Value>>();
      vm->interpret(f, as3::make_object_value(vm->global_object), args);
    });
  }
  return 0;
}
