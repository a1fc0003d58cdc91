// The registration of the six built-in classes, and the members and hooks of Object and Function
// called through the native calling convention.
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "script/abc_file.h"
#include "script/array.h"
#include "script/class_object.h"
#include "script/event_dispatcher.h"
#include "script/function.h"
#include "script/native_class.h"
#include "script/object.h"
#include "script/ref.h"
#include "tests/builtins/builtin_vm.h"
#include "tests/builtins/values.h"
#include "tests/support/abc_assembler.h"

namespace {

using as3::Value;
using namespace builtins_test;

// Runs vm() first, so the built-ins are registered before their descriptors are read.
TEST(Builtins, RegistersTheSixDescriptors) {
  as3::Vm& machine = vm();
  struct Case {
    const as3::NativeClass* cls;
    const char* package;
    const char* name;
    const as3::NativeClass* base;
    bool factory, construct_hook, call_hook, dynamic;
  };
  // Object is the base of the other five descriptors and has no base of its own.
  const as3::NativeClass* object = &as3::object_native_class;
  const Case cases[] = {
      {&as3::object_native_class, "", "Object", nullptr, true, false, true, true},
      {&as3::class_native_class, "", "Class", object, false, false, false, false},
      {&as3::event_dispatcher_native_class, "starling.events", "EventDispatcher", object, true, false, false,
       false},
      {&as3::function_native_class, "", "Function", object, false, false, false, false},
      {&as3::array_native_class, "", "Array", object, true, true, true, true},
      {&as3::vector_native_class, "__AS3__.vec", "Vector", object, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.cls->package, c.package);
    EXPECT_EQ(c.cls->name, c.name);
    EXPECT_EQ(c.cls->base, c.base);
    EXPECT_EQ(bool(c.cls->factory), c.factory);
    EXPECT_EQ(bool(c.cls->construct_hook), c.construct_hook);
    EXPECT_EQ(bool(c.cls->call_hook), c.call_hook);
    EXPECT_EQ(c.cls->dynamic, c.dynamic);
    EXPECT_TRUE(c.cls->static_members.empty());
    ASSERT_TRUE(c.cls->class_object);
    EXPECT_TRUE(c.cls->class_object->ready);
    EXPECT_EQ(c.cls->class_object->descriptor, c.cls);
    // native_classes maps a name to a list of descriptors, and this descriptor must be the first
    // entry under its name.
    auto it = machine.native_classes.find(std::string_view(c.cls->name));
    ASSERT_NE(it, machine.native_classes.end());
    EXPECT_EQ(it->second.front(), c.cls);
  }
  EXPECT_TRUE(as3::event_dispatcher_native_class.instance_members.empty());
  // find_member does not find a NUMERIC member on Array, which matches static_members being empty;
  // the sort tests pass option bits as plain numbers.
  EXPECT_EQ(as3::array_native_class.find_member("NUMERIC"), nullptr);
}

TEST(Builtins, MemberTablesAndArities) {
  struct Case {
    const as3::NativeClass* cls;
    const char* member;
    // A property is checked for a getter and no method, and a method for its arity and no getter.
    int arity;  // -1: a property
    bool setter;
  };
  std::vector<Case> cases = {
      {&as3::object_native_class, "hasOwnProperty", 1, false},
      {&as3::object_native_class, "toString", 0, false},
      {&as3::function_native_class, "length", -1, false},
      {&as3::function_native_class, "call", 1, false},
      {&as3::function_native_class, "apply", 2, false},
      {&as3::vector_native_class, "fixed", -1, true},
  };
  // Array and Vector share these sixteen methods and their arities.
  const std::pair<const char*, int> array_members[] = {
      {"push", 1},     {"pop", 0},      {"shift", 0},   {"unshift", 1}, {"indexOf", 1}, {"lastIndexOf", 1},
      {"removeAt", 1}, {"insertAt", 2}, {"splice", 2},  {"slice", 2},   {"concat", 1},  {"join", 1},
      {"reverse", 0},  {"sort", 1},     {"forEach", 1}, {"toString", 0}};
  for (const auto* cls : {&as3::array_native_class, &as3::vector_native_class}) {
    cases.push_back({cls, "length", -1, true});
    for (const auto& [name, arity] : array_members)
      cases.push_back({cls, name, arity, false});
    // Each class has the sixteen methods plus length, which makes 17 for Array; Vector also has
    // fixed, which makes 18.
    EXPECT_EQ(cls->instance_members.size(),
              std::size(array_members) + 1 + (cls == &as3::vector_native_class));
  }
  // Object has hasOwnProperty and toString; Function has length, call and apply.
  EXPECT_EQ(as3::object_native_class.instance_members.size(), 2u);
  EXPECT_EQ(as3::function_native_class.instance_members.size(), 3u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls->name + "." + c.member);
    auto it = c.cls->instance_members.find(std::string_view(c.member));
    ASSERT_NE(it, c.cls->instance_members.end());
    const as3::NativeMember& m = it->second;
    if (c.arity < 0) {
      EXPECT_TRUE(m.getter);
      EXPECT_FALSE(m.method);
    } else {
      EXPECT_TRUE(m.method);
      EXPECT_FALSE(m.getter);
      EXPECT_EQ(m.arity, c.arity);
    }
    EXPECT_EQ(bool(m.setter), c.setter);
  }
  // Classes based on Object find its members through the base chain.
  EXPECT_EQ(as3::function_native_class.find_member("hasOwnProperty"),
            as3::object_native_class.find_member("hasOwnProperty"));
  // Array registers its own toString, so the lookup stops there before reaching Object's version.
  EXPECT_NE(as3::array_native_class.find_member("toString"),
            as3::object_native_class.find_member("toString"));
}

TEST(Builtins, FactoriesAndClassesWithout) {
  as3::Vm& machine = vm();
  auto plain = as3::object_native_class.factory(machine);
  const as3::Object& plain_object = *plain;
  EXPECT_EQ(typeid(plain_object), typeid(as3::Object));
  auto dispatcher = as3::event_dispatcher_native_class.factory(machine);
  const as3::Object& dispatcher_object = *dispatcher;
  EXPECT_EQ(typeid(dispatcher_object), typeid(as3::EventDispatcher));
  auto array = std::dynamic_pointer_cast<as3::Array>(as3::array_native_class.factory(machine));
  ASSERT_TRUE(array);
  EXPECT_TRUE(array->elements.empty());
  EXPECT_FALSE(array->is_vector);
  EXPECT_TRUE(array->element_default.is_undefined());

  // Class and Function have no factory and no construct hook, and construct refuses them with a
  // TypeError.
  EXPECT_EQ(error_of([&] { machine.construct(make_object_value(as3::class_native_class.class_object), {}); }),
            "TypeError: Class cannot be instantiated");
  EXPECT_EQ(
      error_of([&] { machine.construct(make_object_value(as3::function_native_class.class_object), {}); }),
      "TypeError: Function cannot be instantiated");
  // EventDispatcher has a factory and no construct hook, so construct builds the object through
  // the factory.
  Value made = machine.construct(make_object_value(as3::event_dispatcher_native_class.class_object), {});
  EXPECT_TRUE(made.object_as<as3::EventDispatcher>());
}

// ---- Object ----

TEST(ObjectMembers, HasOwnProperty) {
  // One key is set from a string and one from a number. num(1) and str("1") both find the second
  // key, and undefined looks up the text "undefined", which is absent.
  auto o = as3::make_ref<as3::Object>();
  o->set_dynamic(str("x"), num(1));
  o->set_dynamic(num(1), str("one"));
  const Value self = make_object_value(o);
  const Value list = array_of({num(5)});
  struct Case {
    Value receiver;
    std::vector<Value> args;
    bool expected;
  };
  const Case cases[] = {
      {self, {}, false},        {self, {str("x")}, true},      {self, {str("y")}, false},
      {self, {num(1)}, true},  // the key is the text of the argument
      {self, {str("1")}, true}, {self, {undef()}, false},      {list, {num(0)}, true},
      {list, {num(1)}, false},  {list, {str("length")}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(call(as3::object_native_class, "hasOwnProperty", c.receiver, c.args)),
              c.expected ? "true" : "false")
        << show(c.receiver) << ".hasOwnProperty(" << show_all(c.args) << ")";
  }
}

TEST(ObjectMembers, ToStringAndCallHook) {
  struct Case {
    Value receiver;
    const char* text;
  };
  const Case cases[] = {
      {make_object_value(as3::make_ref<as3::Object>()), "[object Object]"},
      {make_object_value(as3::make_ref<as3::EventDispatcher>()), "[object EventDispatcher]"},
      {array_of({num(1), null(), num(2)}), "1,,2"},
      {make_object_value(as3::array_native_class.class_object), "[class Array]"},
      {make_object_value(as3::vector_native_class.class_object), "[class Vector]"},
      {make_object_value(as3::make_native_function({}, 0)), "[object Function]"},
  };
  for (const Case& c : cases) {
    Value text = call(as3::object_native_class, "toString", c.receiver);
    ASSERT_TRUE(text.is_string());
    EXPECT_EQ(text.as_string(), c.text);
  }

  const Value object_class = make_object_value(as3::object_native_class.class_object);
  const Value o = make_object_value(as3::make_ref<as3::Object>());
  struct HookCase {
    std::vector<Value> args;
    const char* result;
  };
  // Object's call hook returns its first argument unchanged and returns undefined when there is
  // none; extra arguments are ignored.
  const HookCase hook_cases[] = {
      {{num(5)}, "5"}, {{}, "undefined"}, {{str("5"), num(1)}, "\"5\""}, {{null()}, "null"}};
  for (const HookCase& c : hook_cases)
    EXPECT_EQ(show(call_function(vm(), object_class, undef(), c.args)), c.result);
  // An object argument comes back as the same object pointer.
  EXPECT_EQ(call_function(vm(), object_class, undef(), std::vector<Value>{o}).object_ptr(), o.object_ptr());
}

// ---- Function ----

// A native function that records the receiver and the arguments of each call.
struct Recorder {
  std::vector<std::string> calls;
  Value function;
};

as3::Ref<Recorder> recorder(int arity = 0) {
  auto r = as3::make_ref<Recorder>();
  // The closure captures the plain pointer rather than the Ref, so the caller must keep the Ref
  // alive while function is called.
  Recorder* raw = r.get();
  r->function = make_object_value(as3::make_native_function(
      [raw](as3::Vm&, const Value& self, std::span<const Value> args) -> Value {
        raw->calls.push_back(show(self) + " (" + show_all({args.begin(), args.end()}) + ")");
        return num(static_cast<double>(args.size()));
      },
      arity));
  return r;
}

TEST(FunctionMembers, CallAndApply) {
  const Value o = str("o");
  struct Case {
    const char* member;
    std::vector<Value> args;
    const char* seen;
  };
  // call takes its first argument as the receiver, undefined if missing, and passes the rest on.
  // apply spreads an Array or a Vector given as the second argument; a number, null or a missing
  // second argument passes no arguments, and anything after the second argument is ignored.
  const Case cases[] = {
      {"call", {}, "undefined ()"},
      {"call", {o}, "\"o\" ()"},
      {"call", {o, num(1), num(2)}, "\"o\" (1 2)"},
      {"call", {null(), undef()}, "null (undefined)"},
      {"apply", {o, array_of({num(1), num(2)})}, "\"o\" (1 2)"},
      {"apply", {o, vector_of({num(3)}, num(0))}, "\"o\" (3)"},
      {"apply", {o, num(7)}, "\"o\" ()"},
      {"apply", {o, null()}, "\"o\" ()"},
      {"apply", {o}, "\"o\" ()"},
      {"apply", {}, "undefined ()"},
      {"apply", {o, array_of({num(1)}), num(9)}, "\"o\" (1)"},
      {"apply", {o, array_of({})}, "\"o\" ()"},
  };
  for (const Case& c : cases) {
    auto r = recorder();
    Value result = call(as3::function_native_class, c.member, r->function, c.args);
    ASSERT_EQ(r->calls.size(), 1u);
    EXPECT_EQ(r->calls[0], c.seen) << c.member << "(" << show_all(c.args) << ")";
    // The recorder returns its argument count, so a number result shows that the callee's value
    // was returned.
    EXPECT_TRUE(result.is_number());  // the callee's result comes back
  }
}

TEST(FunctionMembers, CallOfABoundFunctionKeepsItsReceiver) {
  auto r = recorder();
  // Reusing the recorder's native body sends both calls into the same calls list.
  auto bound = as3::make_native_function(r->function.object_as<as3::Function>()->native_body, 0);
  bound->bound = true;
  bound->receiver = str("bound");
  // Both call and apply ignore the receiver "other" and use the bound receiver, while the
  // arguments still pass through.
  call(as3::function_native_class, "call", make_object_value(bound), {str("other"), num(1)});
  call(as3::function_native_class, "apply", make_object_value(bound), {str("other"), array_of({num(2)})});
  ASSERT_EQ(r->calls.size(), 2u);
  EXPECT_EQ(r->calls[0], "\"bound\" (1)");
  EXPECT_EQ(r->calls[1], "\"bound\" (2)");
}

TEST(FunctionMembers, ErrorsPassThroughAndNonFunctionsAreRefused) {
  Value failing = make_object_value(as3::make_native_function(
      [](as3::Vm&, const Value&, std::span<const Value>) -> Value { throw as3::Error("RangeError: inner"); },
      0));
  // An as3::Error thrown by the callee reaches the caller unchanged through both call and apply.
  EXPECT_EQ(error_of([&] { call(as3::function_native_class, "call", failing); }), "RangeError: inner");
  EXPECT_EQ(error_of([&] {
              call(as3::function_native_class, "apply", failing, {undef(), array_of({})});
            }),
            "RangeError: inner");
  // Reached only through function objects in a script; called directly, other receivers fail.
  EXPECT_EQ(error_of([&] { call(as3::function_native_class, "call", num(3)); }),
            "TypeError: 3 is not a function");
  // A number as receiver gives "TypeError: 3 is not a function" for call and "TypeError: receiver
  // is 3" for the length getter.
  EXPECT_EQ(error_of([&] { get(as3::function_native_class, "length", num(3)); }), "TypeError: receiver is 3");
}

TEST(FunctionMembers, LengthIsTheDeclaredParameterCount) {
  for (int arity : {0, 2, 5}) {
    // For a native function, length is the arity given to make_native_function.
    EXPECT_EQ(show(get(as3::function_native_class, "length", recorder(arity)->function)),
              std::to_string(arity));
  }
  // A registered native method reports its arity.
  Value apply = make_object_value(as3::make_native_function(
      member(as3::function_native_class, "apply").method, member(as3::function_native_class, "apply").arity));
  // Wrapping apply's registered method with its registered arity gives a length of 2.
  EXPECT_EQ(show(get(as3::function_native_class, "length", apply)), "2");
}

TEST(FunctionMembers, LengthOfABytecodeFunctionCountsOptionalParameters) {
  // function f(a, b = 1, c = "x") {}: three declared parameters, two of them optional.
  AbcAssembler a;
  AbcCode body;
  body.returnvoid();
  // params lists three parameters and defaults supplies two values, so the last two parameters are
  // optional.
  uint32_t f =
      a.method({.params = {0, 0, 0}, .name = "f", .defaults = {a.int_value(1), a.string_value("x")}}, body);
  AbcCode init;
  init.returnvoid();
  a.script(init);
  // The machine is built from the assembled file, so method_index f names the method declared
  // above.
  as3::Vm machine{a.parse()};
  auto function = as3::make_ref<as3::Function>();
  function->method_index = static_cast<int>(f);
  // length counts every declared parameter, including the two with defaults.
  EXPECT_EQ(show(as3::function_native_class.find_member("length")->getter(machine,
                                                                          make_object_value(function), {})),
            "3");
  // Points as3::current_vm back at the shared test machine before the local machine goes out of
  // scope.
  as3::current_vm = &vm();
}

}  // namespace
