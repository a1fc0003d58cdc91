// The built-in members driven from bytecode: comparators and forEach callbacks written in script,
// and script code calling sort, forEach, Function.call/apply/length and hasOwnProperty.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/array.h"
#include "script/error.h"
#include "script/function.h"
#include "script/value.h"
#include "script/vm.h"
#include "tests/builtins/values.h"
#include "tests/support/abc_assembler.h"
#include "tests/support/script_fixture.h"

namespace {

using as3::Value;
using namespace builtins_test;

// An assembled file with a few methods, run in its own machine.
class ScriptCallbacks : public ::testing::Test {
 protected:
  AbcAssembler a;

  uint32_t method(const AbcCode& code, int params) {
    return a.method({.params = std::vector<uint32_t>(static_cast<std::size_t>(params), 0),
                     .name = "m" + std::to_string(count_++)},
                    code);
  }

  as3::Vm& machine() {
    if (!machine_) {
      AbcCode init;
      init.returnvoid();
      a.script(init);
      machine_ = std::make_unique<script_test::ScriptMachine>(a);
    }
    return machine_->vm();
  }

  // The method as a script function value.
  Value function(uint32_t m) {
    machine();
    return machine_->function(m);
  }

  Value run(uint32_t m, std::vector<Value> args) {
    return as3::call_function(machine(), function(m), Value(), args);
  }

 private:
  std::unique_ptr<script_test::ScriptMachine> machine_;
  int count_ = 0;
};

TEST_F(ScriptCallbacks, SortWithScriptComparators) {
  AbcCode difference;  // function (x, y) { return x - y; }
  difference.getlocal_1().getlocal_2().subtract().returnvalue();
  const uint32_t by_number = method(difference, 2);

  AbcCode text;  // function (x, y) { return x < y ? -1 : 1; }
  AbcLabel later = text.new_label();
  text.getlocal_1().getlocal_2().lessthan().iffalse(later).pushbyte(-1).returnvalue();
  text.bind(later).pushbyte(1).returnvalue();
  const uint32_t by_text = method(text, 2);

  AbcCode sorter;  // function (list, cmp) { return list.sort(cmp).join(","); }
  sorter.getlocal_1()
      .getlocal_2()
      .callproperty(a.qname("sort"), 1)
      .callproperty(a.qname("join"), 0)
      .returnvalue();
  const uint32_t sort_join = method(sorter, 2);

  Value numbers = array_of({num(10), num(9), num(1), str("9"), num(-3)});
  EXPECT_EQ(show(run(sort_join, {numbers, function(by_number)})), "\"-3,1,9,9,10\"");
  // stable: the Number 9 stays before the String 9
  EXPECT_EQ(show(numbers), "[-3,1,9,\"9\",10]");

  Value words = array_of({str("pear"), str("fig"), str("apple"), str("kiwi"), str("fig")});
  EXPECT_EQ(show(run(sort_join, {words, function(by_text)})), "\"apple,fig,fig,kiwi,pear\"");
  // options given from script
  Value mixed = array_of({num(10), num(9), num(1)});
  EXPECT_EQ(show(run(sort_join, {mixed, num(18)})), "\"10,9,1\"");
}

TEST_F(ScriptCallbacks, ForEachWithAScriptCallback) {
  AbcCode append;  // function (e, i, list) { list.push(e); }
  append.getlocal_3().getlocal_1().callpropvoid(a.qname("push"), 1).returnvoid();
  const uint32_t push_each = method(append, 3);

  AbcCode walker;  // function (list, f) { list.forEach(f); return list.length; }
  walker.getlocal_1().getlocal_2().callpropvoid(a.qname("forEach"), 1);
  walker.getlocal_1().getproperty(a.qname("length")).returnvalue();
  const uint32_t walk = method(walker, 2);

  Value list = array_of({num(1), num(2), num(3)});
  EXPECT_EQ(show(run(walk, {list, function(push_each)})), "6");
  EXPECT_EQ(show(list), "[1,2,3,1,2,3]");
}

TEST_F(ScriptCallbacks, FunctionMembersFromScript) {
  AbcCode difference;  // function (x, y) { return x - y; }
  difference.getlocal_1().getlocal_2().subtract().returnvalue();
  const uint32_t minus = method(difference, 2);

  AbcCode caller;  // function (f) { return f.call(null, 5, 3); }
  caller.getlocal_1().pushnull().pushbyte(5).pushbyte(3).callproperty(a.qname("call"), 3).returnvalue();
  const uint32_t via_call = method(caller, 1);

  AbcCode applier;  // function (f, args) { return f.apply(null, args); }
  applier.getlocal_1().pushnull().getlocal_2().callproperty(a.qname("apply"), 2).returnvalue();
  const uint32_t via_apply = method(applier, 2);

  AbcCode length;  // function (f) { return f.length; }
  length.getlocal_1().getproperty(a.qname("length")).returnvalue();
  const uint32_t length_of = method(length, 1);

  AbcCode owner;  // function () { var o = {x: 1}; return o.hasOwnProperty("x") && !o.hasOwnProperty("y"); }
  AbcLabel done = owner.new_label();
  owner.pushstring(a.str("x")).pushbyte(1).newobject(1).setlocal_1();
  owner.getlocal_1()
      .pushstring(a.str("x"))
      .callproperty(a.qname("hasOwnProperty"), 1)
      .dup()
      .iffalse(done)
      .pop();
  owner.getlocal_1().pushstring(a.str("y")).callproperty(a.qname("hasOwnProperty"), 1).not_();
  owner.bind(done).returnvalue();
  const uint32_t has_own = method(owner, 0);

  EXPECT_EQ(show(run(via_call, {function(minus)})), "2");
  EXPECT_EQ(show(run(via_apply, {function(minus), array_of({num(7), num(2)})})), "5");
  EXPECT_EQ(show(run(via_apply, {function(minus), num(4)})), "NaN");  // no arguments: undefined - undefined
  EXPECT_EQ(show(run(length_of, {function(minus)})), "2");
  EXPECT_EQ(show(run(has_own, {})), "true");
}

}  // namespace
