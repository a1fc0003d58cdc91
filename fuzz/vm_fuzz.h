// What the virtual-machine fuzz targets share: building a machine from fuzzed bytes and running
// script code under an execution budget, where every failure must be an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "script/abc_file.h"
#include "script/array.h"
#include "script/class_object.h"
#include "script/event_dispatcher.h"
#include "script/function.h"
#include "script/interpreter.h"
#include "script/object.h"
#include "script/ref.h"
#include "script/vm.h"

namespace vm_fuzz {

constexpr uint64_t kBudget = 20000;  // interpreter calls and backward branches per step

// Runs f with the execution budget set; script and standard errors are expected results.
template <class F>
void guarded(F&& f) {
  as3::interpreter_budget = kBudget;
  try {
    f();
  } catch (const std::exception&) {
  }
  as3::interpreter_budget = 0;
}

// A machine over the bytes, or null when they do not parse (and so validate) or build one. Its
// trace sink and a global trace swallow everything.
inline std::unique_ptr<as3::Vm> load(const uint8_t* data, std::size_t size) {
  try {
    as3::AbcFile abc;
    as3::AbcFile::parse(abc, std::vector<uint8_t>(data, data + size));
    auto vm = std::make_unique<as3::Vm>(std::move(abc));
    vm->trace_sink = [](std::string_view) {};
    vm->add_function("", "trace", 1,
                     [](as3::Vm&, const as3::Value&, std::span<const as3::Value>) { return as3::Value(); });
    return vm;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace vm_fuzz
