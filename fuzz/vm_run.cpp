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

#include "fuzz/vm_fuzz.h"
#include "script/function.h"
#include "script/ref.h"

namespace {

using vm_fuzz::guarded;

constexpr std::size_t kMaxScripts = 8;
constexpr std::size_t kMaxCalls = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::unique_ptr<as3::Vm> vm = vm_fuzz::load(data, size);
  if (!vm) return 0;

  for (std::size_t s = 0; s < vm->abc.scripts.size() && s < kMaxScripts; ++s) {
    guarded([&] { vm->ensure_script_initialized(static_cast<uint32_t>(s)); });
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
      f.scope_chain = as3::make_ref<const std::vector<as3::Value>>();
      vm->interpret(f, as3::make_object_value(vm->global_object), args);
    });
  }
  return 0;
}
