// What the event and touch tests share: a virtual machine, native listeners that log their calls,
// and a small display tree on a stage.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "display/container.h"
#include "display/event.h"
#include "display/quad.h"
#include "script/function.h"
#include "script/ref.h"
#include "tests/support/abc_assembler.h"
#include "tests/support/script_fixture.h"

namespace events_test {

using as3::Args;
using as3::Value;

template <class T>
Value value_of(const as3::Ref<T>& object) {
  return Value::object(object);
}

// Appends the child on top of the container's children.
template <class C>
as3::Ref<C> add(display::Container& parent, as3::Ref<C> child) {
  parent.add_child_at(child, static_cast<int64_t>(parent.num_children()));
  return child;
}

class EventsTest : public ::testing::Test {
 protected:
  // A native function of that declared parameter count that logs "name" (and, for a call with
  // arguments, "name:count") and then runs `then` with the arguments.
  Value listener(std::string name, int arity = 1, std::function<void(Args)> then = {}) {
    auto body = [this, name = std::move(name), then = std::move(then)](as3::Vm&, const Value&, Args args) {
      log.push_back(args.empty() ? name : name + ":" + std::to_string(args.size()));
      if (then) then(args);
      return Value();
    };
    return Value::object(as3::make_native_function(std::move(body), arity));
  }

  // A native function of that declared parameter count that only runs the body.
  static Value function(int arity, std::function<void(Args)> body) {
    auto call = [body = std::move(body)](as3::Vm&, const Value&, Args args) {
      body(args);
      return Value();
    };
    return Value::object(as3::make_native_function(std::move(call), arity));
  }

  AbcAssembler assembler;
  script_test::ScriptMachine machine{assembler};
  std::vector<std::string> log;
};

}  // namespace events_test
