// Objects, functions and class objects: text forms, equality and ownership.
#include <memory>

#include <gtest/gtest.h>

#include "script/array.h"
#include "script/class_object.h"
#include "script/event_dispatcher.h"
#include "script/function.h"
#include "script/native_class.h"
#include "script/object.h"
#include "script/ref.h"
#include "script/script_class.h"

namespace {

using as3::Value;

// to_string names the class: Object for a plain object, and the script class name without its
// package part when script_class is set. Functions report Function.
TEST(Object, TextFormNamesTheClass) {
  auto plain = as3::make_ref<as3::Object>();
  EXPECT_EQ(plain->to_string(), "[object Object]");
  EXPECT_EQ(plain->native_class(), &as3::object_native_class);

  as3::ScriptClass global;
  global.name = "core.Global";
  auto instance = as3::make_ref<as3::Object>();
  instance->script_class = &global;
  EXPECT_EQ(instance->to_string(), "[object Global]");

  EXPECT_EQ(as3::make_native_function({}, 0)->to_string(), "[object Function]");
}

// Objects made with make_ref return a shared pointer equal to their owner. An object with no
// shared owner throws std::bad_weak_ptr instead.
TEST(Object, HandsOutSharedPointersToItself) {
  auto o = as3::make_ref<as3::Object>();
  EXPECT_EQ(o->shared_from_this(), o);
  as3::Object unowned;
  EXPECT_THROW((void)unowned.shared_from_this(), std::bad_weak_ptr);
}

// A class object takes its name from the script record's qualified name, or from the native
// descriptor's name field, in both cases without the package.
TEST(ClassObject, TextFormUsesTheShortName) {
  as3::ScriptClass hero;
  hero.name = "game.Hero";
  as3::ClassObject script_class;
  script_class.record = &hero;
  EXPECT_EQ(script_class.to_string(), "[class Hero]");

  as3::NativeClass point;
  point.package = "flash.geom";
  point.name = "Point";
  as3::ClassObject native_class;
  native_class.descriptor = &point;
  EXPECT_EQ(native_class.to_string(), "[class Point]");
  EXPECT_EQ(native_class.native_class(), &as3::class_native_class);
}

// A bound closure here is a method index plus a receiver, which is moved in.
as3::Ref<as3::Function> closure(int method, Value receiver) {
  auto f = as3::make_ref<as3::Function>();
  f->method_index = method;
  f->bound = true;
  f->receiver = std::move(receiver);
  return f;
}

// Bound closures compare by method index and by strict equality of receivers, so two separately
// built closures can be equal. Unbound functions and native functions are equal only to
// themselves.
TEST(Function, ClosuresOfOneMethodOverOneReceiverAreEqual) {
  Value a = as3::make_object_value(as3::make_ref<as3::Object>());
  Value b = as3::make_object_value(as3::make_ref<as3::Object>());
  auto unbound = as3::make_ref<as3::Function>();
  unbound->method_index = 3;
  auto native1 = as3::make_native_function({}, 0);
  native1->bound = true;
  native1->receiver = a;
  auto native2 = as3::make_native_function({}, 0);
  native2->bound = true;
  native2->receiver = a;
  auto same_method_copy = as3::make_ref<as3::Function>();
  same_method_copy->method_index = 3;

  struct Case {
    const char* name;
    as3::Ref<as3::Function> x, y;
    bool expected;
  };
  const Case cases[] = {
      {"same method, same receiver", closure(3, a), closure(3, a), true},
      {"same method, other receiver", closure(3, a), closure(3, b), false},
      {"other method, same receiver", closure(3, a), closure(4, a), false},
      {"primitive receivers compare strictly", closure(3, Value::number(1)), closure(3, Value::number(1)),
       true},
      {"bound and unbound", closure(3, a), unbound, false},
      {"two unbound functions of one method", unbound, same_method_copy, false},
      {"native functions bound to one receiver", native1, native2, false},
      {"a function and itself", native1, native1, true},
  };
  // Each pair is checked in both orders to show the comparison is symmetric.
  for (const Case& c : cases) {
    EXPECT_EQ(as3::strict_equals(as3::make_object_value(c.x), as3::make_object_value(c.y)), c.expected)
        << c.name;
    EXPECT_EQ(as3::strict_equals(as3::make_object_value(c.y), as3::make_object_value(c.x)), c.expected)
        << c.name;
  }
  // A closure never equals a non-function object.
  EXPECT_FALSE(as3::strict_equals(as3::make_object_value(closure(3, a)), a));
}

// Closures bound to closures bound to closures...: two such chains compare link by link, however
// long they are, without one native call per link.
TEST(Function, LongChainsOfBoundClosuresCompareWithoutRecursion) {
  constexpr int kLinks = 300000;
  Value a = as3::make_object_value(as3::make_ref<as3::Object>());
  Value b = as3::make_object_value(as3::make_ref<as3::Object>());
  Value x = a, y = a, z = b;
  // Each pass wraps x, y and z in a new closure whose method index cycles through i % 3,
  // identically for all three chains.
  for (int i = 0; i < kLinks; ++i) {
    x = as3::make_object_value(closure(i % 3, x));
    y = as3::make_object_value(closure(i % 3, y));
    z = as3::make_object_value(closure(i % 3, z));
  }
  // x and y match at every link, down to the shared innermost receiver a.
  EXPECT_TRUE(as3::strict_equals(x, y));
  EXPECT_FALSE(as3::strict_equals(x, z));  // only the innermost receivers differ
}

// A native function gets method_index -1, reports is_native, stores the arity as length, and
// starts unbound with no receiver and no scope chain.
TEST(Function, NativeFunctionsCarryTheirArity) {
  auto f =
      as3::make_native_function([](as3::Vm&, const Value&, std::span<const Value>) { return Value(); }, 2);
  EXPECT_EQ(f->method_index, -1);
  EXPECT_TRUE(f->is_native());
  EXPECT_EQ(f->length, 2);
  EXPECT_FALSE(f->bound);
  EXPECT_TRUE(f->receiver.is_undefined());
  EXPECT_EQ(f->scope_chain, nullptr);
  EXPECT_EQ(f->native_class(), &as3::function_native_class);
}

// A script can link objects into one long chain (a linked list through a slot or a dynamic
// property, arrays nested in arrays, closures bound to the next node). Dropping the head must free
// the chain without one native call level per link, which would overflow the stack.
TEST(Object, DroppingALongChainDoesNotExhaustTheStack) {
  // Each case builds a chain of 300000 objects in which each new head holds the previous head
  // through one kind of reference.
  constexpr int kLinks = 300000;
  struct Case {
    const char* name;
    Value (*link)(const Value& next);
  };
  const Case cases[] = {
      {"slot",
       [](const Value& next) {
         auto o = as3::make_ref<as3::Object>();
         o->slots.push_back(next);
         return as3::make_object_value(std::move(o));
       }},
      {"dynamic property value",
       [](const Value& next) {
         auto o = as3::make_ref<as3::Object>();
         o->set_dynamic(as3::make_string_value("next"), next);
         return as3::make_object_value(std::move(o));
       }},
      {"dynamic property key",
       [](const Value& next) {
         auto o = as3::make_ref<as3::Object>();
         // The first link's next is undefined, which is not an object, so that link holds no
         // property. Every later link uses the previous head as a key.
         if (next.is_object()) o->set_dynamic(next, Value::boolean(true));
         return as3::make_object_value(std::move(o));
       }},
      {"array element", [](const Value& next) { return as3::make_object_value(as3::make_array({next})); }},
      {"bound receiver",
       [](const Value& next) {
         auto f = as3::make_ref<as3::Function>();
         f->method_index = 0;
         f->bound = true;
         f->receiver = next;
         return as3::make_object_value(std::move(f));
       }},
      {"closure scope chain",
       [](const Value& next) {
         auto f = as3::make_ref<as3::Function>();
         f->method_index = 0;
         // The scope chain is a shared immutable vector whose only entry is the next link.
         f->scope_chain = as3::make_ref<const std::vector<Value>>(std::vector<Value>{next});
         return as3::make_object_value(std::move(f));
       }},
      {"dispatcher listener",
       [](const Value& next) {
         auto d = as3::make_ref<as3::EventDispatcher>();
         d->add_listener("enterFrame", next);
         return as3::make_object_value(std::move(d));
       }},
      {"dispatcher cursor",
       [](const Value& next) {
         auto d = as3::make_ref<as3::EventDispatcher>();
         d->cursor = next;
         return as3::make_object_value(std::move(d));
       }},
      {"class object element default",
       [](const Value& next) {
         auto c = as3::make_ref<as3::ClassObject>();
         c->element_default = next;
         return as3::make_object_value(std::move(c));
       }},
  };
  for (const Case& c : cases) {
    Value head;
    for (int i = 0; i < kLinks; ++i)
      head = c.link(head);
    // A weak reference lets the test see the head was freed without keeping it alive.
    as3::WeakRef<as3::Object> first = head.as_object();
    // This drops the only strong reference to the head, so the whole chain must be released here.
    head = Value();
    EXPECT_TRUE(first.expired()) << c.name;
  }
}

}  // namespace
