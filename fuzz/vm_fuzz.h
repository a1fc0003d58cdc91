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

// Breaks the reference cycles that the input's scripts left behind, which shared ownership never
// frees (a closure kept in its own activation, an array holding itself): every object still alive
// once the machine is gone is emptied, so all of them are freed and the leak check stays on for
// every other leak. Needs the live-object list of fuzzing builds; elsewhere it does nothing.
inline void break_cycles() {
#ifdef KORVANEL_TRACK_OBJECTS
  // What the objects held is moved out first and released only after the loop: no object dies
  // while the list is being walked.
  std::vector<as3::Value> values;
  std::vector<std::unique_ptr<as3::DynamicProperties>> tables;
  std::vector<as3::Ref<const std::vector<as3::Value>>> chains;
  std::vector<as3::NativeFunction> bodies;
  const auto take = [&](std::vector<as3::Value>& list) {
    for (as3::Value& v : list)
      values.push_back(std::move(v));
    list.clear();
  };
  for (as3::Object* object : as3::Object::live_objects()) {
    take(object->slots);
    tables.push_back(std::move(object->dynamic_properties));
    if (auto* array = dynamic_cast<as3::Array*>(object)) {
      take(array->elements);
      values.push_back(std::move(array->element_default));
    } else if (auto* function = dynamic_cast<as3::Function*>(object)) {
      values.push_back(std::move(function->receiver));
      chains.push_back(std::move(function->scope_chain));
      bodies.push_back(std::move(function->native_body));
    } else if (auto* class_object = dynamic_cast<as3::ClassObject*>(object)) {
      values.push_back(std::move(class_object->element_default));
    } else if (auto* dispatcher = dynamic_cast<as3::EventDispatcher*>(object)) {
      for (auto& [type, list] : dispatcher->listeners)
        take(list);
      values.push_back(std::move(dispatcher->cursor));
    }
  }
#endif
}

// Calls break_cycles when it goes out of scope: declared before the machine, it runs after the
// machine is destroyed.
struct CycleBreaker {
  CycleBreaker() = default;
  CycleBreaker(const CycleBreaker&) = delete;
  CycleBreaker& operator=(const CycleBreaker&) = delete;
  ~CycleBreaker() { break_cycles(); }
};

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
