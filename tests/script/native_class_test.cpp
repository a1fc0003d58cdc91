// Native class descriptors: member tables, lookup through the base chain, and registration.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "script/class_object.h"
#include "script/function.h"
#include "script/native_class.h"

#include "script/ref.h"
#include "tests/support/script_fixture.h"

namespace {

using as3::Value;

// A native function that answers with a fixed text, so tests can tell functions apart.
as3::NativeFunction says(const char* text) {
  // The lambda captures the pointer, not a copy of the text, so callers pass string literals that
  // outlive the function.
  return [text](as3::Vm&, const Value&, std::span<const Value>) { return as3::make_string_value(text); };
}
// Calls the native function with the test machine, an undefined receiver and no arguments, then
// turns the result into text for comparison.
std::string call(const as3::NativeFunction& f) {
  return as3::to_string(f(script_test::empty_vm(), Value(), {}));
}

// add_method and add_property write into one member record per name, so find_member returns a
// single entry holding method, arity, getter and setter. m is read again after later adds, which
// shows the record is updated in place at a stable address.
TEST(NativeClass, MethodsAndPropertiesMergeUnderOneName) {
  as3::NativeClass cls;
  cls.add_method("x", 2, says("method"));
  cls.add_property("x", says("get"), says("set"));
  const as3::NativeMember* m = cls.find_member("x");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(call(m->method), "method");
  EXPECT_EQ(m->arity, 2);
  EXPECT_EQ(call(m->getter), "get");
  EXPECT_EQ(call(m->setter), "set");

  // A later method keeps the accessors; a later property replaces both accessors, even with empty
  // ones, and keeps the method.
  cls.add_method("x", 0, says("method2"));
  EXPECT_EQ(call(m->method), "method2");
  EXPECT_EQ(m->arity, 0);
  EXPECT_EQ(call(m->getter), "get");
  cls.add_property("x", says("get2"), {});
  EXPECT_EQ(call(m->getter), "get2");
  // An empty NativeFunction tests false, which shows the setter was replaced by the empty one
  // rather than kept.
  EXPECT_FALSE(m->setter);
  EXPECT_EQ(call(m->method), "method2");
}

// Static members live in their own table, which find_member does not search. find_static_member on
// derived does not walk to base, even though base is set.
TEST(NativeClass, StaticMembersAreSeparateAndNotInherited) {
  as3::NativeClass base, derived;
  derived.base = &base;
  base.add_static_method("create", 1, says("static"));
  base.add_static_property("count", says("count"), {});
  EXPECT_EQ(base.find_member("create"), nullptr);
  ASSERT_NE(base.find_static_member("create"), nullptr);
  EXPECT_EQ(base.find_static_member("create")->arity, 1);
  EXPECT_NE(base.find_static_member("count"), nullptr);
  EXPECT_EQ(derived.find_static_member("create"), nullptr);
}

// The chain is object <- display <- sprite. Lookup returns the nearest definition, so sprite's own
// dispose hides display's, and toString is found on object.
TEST(NativeClass, FindMemberWalksTheBaseChain) {
  as3::NativeClass object, display, sprite;
  display.base = &object;
  sprite.base = &display;
  object.add_method("toString", 0, says("object"));
  display.add_method("dispose", 0, says("display"));
  sprite.add_method("dispose", 0, says("sprite"));
  struct Case {
    const as3::NativeClass* cls;
    const char* member;
    const char* found;  // null: not found
  };
  const Case cases[] = {
      {&sprite, "dispose", "sprite"}, {&display, "dispose", "display"}, {&sprite, "toString", "object"},
      {&object, "dispose", nullptr},  {&sprite, "missing", nullptr},
  };
  for (const Case& c : cases) {
    const as3::NativeMember* m = c.cls->find_member(c.member);
    // A null expected text means the lookup must fail at every level of the chain.
    if (!c.found) {
      EXPECT_EQ(m, nullptr) << c.member;
    } else {
      ASSERT_NE(m, nullptr) << c.member;
      EXPECT_EQ(call(m->method), c.found);
    }
  }
}

// add_native_class fills the descriptor it is given and returns that same descriptor. It sets the
// package and base, and attaches a new class object that points back at the descriptor with no
// script record. Passing an empty factory leaves factory testing false.
TEST(Registration, AddNativeClassFillsTheDescriptorAndTheRegistry) {
  as3::NativeClassRegistry registry;
  as3::NativeClass object, event_flash, event_starling;
  as3::add_native_class(registry, object, "", "Object", nullptr,
                        [](as3::Vm&) { return as3::make_ref<as3::Object>(); });
  as3::NativeClass& e1 = as3::add_native_class(registry, event_flash, "flash.events", "Event", &object, {});
  as3::add_native_class(registry, event_starling, "starling.events", "Event", &object, {});
  EXPECT_EQ(&e1, &event_flash);
  EXPECT_EQ(event_flash.package, "flash.events");
  EXPECT_EQ(event_flash.base, &object);
  EXPECT_FALSE(event_flash.factory);
  ASSERT_NE(event_flash.class_object, nullptr);
  EXPECT_EQ(event_flash.class_object->descriptor, &event_flash);
  EXPECT_EQ(event_flash.class_object->record, nullptr);
  EXPECT_TRUE(event_flash.class_object->ready);
  EXPECT_TRUE(event_flash.class_object->element_default.is_undefined());

  // The registry is keyed by short name, so both Event classes share one entry in registration
  // order. Their package fields tell them apart.
  const auto& events = registry.find("Event")->second;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], &event_flash);
  EXPECT_EQ(events[1], &event_starling);

  // A second registration with a factory sets it; one without keeps it; each makes a new class object.
  auto first_class_object = event_flash.class_object;
  as3::add_native_class(registry, event_flash, "flash.events", "Event", &object,
                        [](as3::Vm&) { return as3::make_ref<as3::Object>(); });
  EXPECT_TRUE(event_flash.factory);
  as3::add_native_class(registry, event_flash, "flash.events", "Event", &object, {});
  EXPECT_TRUE(event_flash.factory);
  EXPECT_NE(event_flash.class_object, first_class_object);
}

// Functions of one name in different packages share one registry entry, kept in call order. Each
// is stored as a native Function carrying the given length and method_index -1.
TEST(Registration, AddNativeFunctionKeepsPackageAndOrder) {
  as3::NativeGlobalRegistry registry;
  as3::add_native_function(registry, "", "trace", 1, says("top"));
  as3::add_native_function(registry, "flash.utils", "trace", 2, says("utils"));
  const auto& entries = registry.find("trace")->second;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].package, "");
  EXPECT_EQ(entries[1].package, "flash.utils");
  auto* f = entries[1].value.object_as<as3::Function>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->length, 2);
  EXPECT_EQ(f->method_index, -1);
  EXPECT_EQ(call(f->native_body), "utils");
}

// is_absent is true for an undefined argument or for an index past the end. Null and zero count as
// passed. arg past the end yields undefined rather than failing.
TEST(Arguments, AbsentMeansNotPassedOrUndefined) {
  const Value args[] = {Value(), Value::null(), Value::number(0)};
  std::span<const Value> span(args);
  EXPECT_TRUE(as3::is_absent(span, 0));
  EXPECT_FALSE(as3::is_absent(span, 1));
  EXPECT_FALSE(as3::is_absent(span, 2));
  EXPECT_TRUE(as3::is_absent(span, 3));
  EXPECT_TRUE(as3::arg(span, 3).is_undefined());
  EXPECT_TRUE(as3::arg(span, 1).is_null());
}

}  // namespace
