// Listener lists: adding, removing, and changes made while a dispatch walks a list.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/event_dispatcher.h"
#include "script/function.h"
#include "script/native_class.h"
#include "script/ref.h"
#include "tests/support/script_fixture.h"

namespace {

using as3::Value;

Value fn() {
  return as3::make_object_value(as3::make_native_function({}, 0));
}

// Precondition: the type must already have an entry in listeners. The found iterator is
// dereferenced with no end check. The returned reference points into the dispatcher's own vector.
const std::vector<Value>& list(const as3::EventDispatcher& d, const char* type) {
  return d.listeners.find(type)->second;
}

// Adding f a second time under one type keeps the single entry at its first position, so touch
// holds f then g. The same function under another type is a separate list. A new dispatcher
// reports the dispatcher native class and an undefined cursor.
TEST(EventDispatcher, AddsEachListenerOncePerType) {
  as3::EventDispatcher d;
  Value f = fn(), g = fn();
  d.add_listener("touch", f);
  d.add_listener("touch", g);
  d.add_listener("touch", f);
  d.add_listener("added", f);
  ASSERT_EQ(list(d, "touch").size(), 2u);
  EXPECT_EQ(list(d, "touch")[0].object_ptr(), f.object_ptr());
  EXPECT_EQ(list(d, "touch")[1].object_ptr(), g.object_ptr());
  EXPECT_EQ(list(d, "added").size(), 1u);
  EXPECT_EQ(d.native_class(), &as3::event_dispatcher_native_class);
  EXPECT_TRUE(d.cursor.is_undefined());
}

// With f, g and h registered, removing g shifts h to index 1. Removing an unregistered listener,
// or using an unknown type, changes nothing and creates no entry. Removing the last listener
// leaves an empty list under the key, and has_listener reports false for it.
TEST(EventDispatcher, RemovesTheFirstEqualListenerAndKeepsTheList) {
  as3::EventDispatcher d;
  Value f = fn(), g = fn(), h = fn();
  for (const Value& v : {f, g, h})
    d.add_listener("t", v);
  d.remove_listener("t", g);
  ASSERT_EQ(list(d, "t").size(), 2u);
  EXPECT_EQ(list(d, "t")[1].object_ptr(), h.object_ptr());
  d.remove_listener("t", g);      // not registered: nothing
  d.remove_listener("other", f);  // no such type: nothing
  EXPECT_EQ(d.listeners.count("other"), 0u);
  d.remove_listener("t", f);
  d.remove_listener("t", h);
  EXPECT_FALSE(d.has_listener("t"));
  EXPECT_EQ(d.listeners.count("t"), 1u);  // the empty list stays
}

// Each call to closure() builds a new Function object bound to the same receiver with method index
// 7. The dispatcher treats these as equal, so the second add is ignored and a third fresh closure
// removes the stored one.
TEST(EventDispatcher, ClosuresMadeAgainMatchTheRegisteredOne) {
  Value receiver = as3::make_object_value(as3::make_ref<as3::Object>());
  auto closure = [&] {
    auto f = as3::make_ref<as3::Function>();
    f->method_index = 7;
    f->bound = true;
    f->receiver = receiver;
    return as3::make_object_value(f);
  };
  as3::EventDispatcher d;
  d.add_listener("t", closure());
  d.add_listener("t", closure());
  EXPECT_EQ(list(d, "t").size(), 1u);
  d.remove_listener("t", closure());
  EXPECT_FALSE(d.has_listener("t"));
}

// remove_listeners erases the whole map entry for a type, unlike remove_listener, which leaves an
// empty list. An unknown type is ignored, and other types keep their lists.
TEST(EventDispatcher, RemoveListenersDropsOneType) {
  as3::EventDispatcher d;
  for (int i = 0; i < 3; ++i)
    d.add_listener("a", fn());
  d.add_listener("b", fn());
  d.remove_listeners("a");
  d.remove_listeners("missing");
  EXPECT_FALSE(d.has_listener("a"));
  EXPECT_EQ(d.listeners.count("a"), 0u);
  EXPECT_TRUE(d.has_listener("b"));
}

TEST(EventDispatcher, ListenersMayChangeTheListDuringADispatch) {
  // A dispatch walks a copy of the list. Listeners that remove themselves (the copy keeps them
  // alive while they run), remove others, or add new ones do not disturb the walk in progress.
  auto d = as3::make_ref<as3::EventDispatcher>();
  // Records the call order, showing that second and third still run after the live list has
  // changed under them.
  std::vector<std::string> calls;
  Value late = as3::make_object_value(as3::make_native_function(
      [&](as3::Vm&, const Value&, std::span<const Value>) {
        calls.push_back("late");
        return Value();
      },
      0));
  // Weak, so first's body can name itself for removal without keeping itself alive. lock() gives
  // back the object while it still exists.
  as3::WeakRef<as3::Object> first_alive;
  Value first, second, third;
  // first removes itself and appends late. late goes into the live list, not into the snapshot, so
  // it is not called during this dispatch.
  first = as3::make_object_value(as3::make_native_function(
      [&](as3::Vm&, const Value&, std::span<const Value>) {
        calls.push_back("first");
        d->remove_listener("e", as3::make_object_value(first_alive.lock()));  // itself
        d->add_listener("e", late);
        return Value();
      },
      0));
  // second erases the whole "e" entry, which also drops late. third still runs because the
  // snapshot holds it.
  second = as3::make_object_value(as3::make_native_function(
      [&](as3::Vm&, const Value&, std::span<const Value>) {
        calls.push_back("second");
        d->remove_listeners("e");
        return Value();
      },
      0));
  third = as3::make_object_value(as3::make_native_function(
      [&](as3::Vm&, const Value&, std::span<const Value>) {
        calls.push_back("third");
        return Value();
      },
      0));
  for (const Value& v : {first, second, third})
    d->add_listener("e", v);
  // Taken before first is reset, so the weak reference can later show whether the function object
  // was freed.
  first_alive = first.as_object();
  first = Value();  // only the dispatcher holds it now

  // Copies the vector before calling anything. Listener changes to the map then cannot invalidate
  // this loop, and each copied Value keeps its function alive while it runs.
  auto dispatch = [&] {
    auto it = d->listeners.find("e");
    if (it == d->listeners.end()) return;
    std::vector<Value> snapshot = it->second;
    for (const Value& listener : snapshot) {
      // The static_cast assumes every listener is a Function with a native body, which holds for
      // the three registered here.
      auto* f = static_cast<as3::Function*>(listener.object_ptr());
      f->native_body(script_test::empty_vm(), Value(), {});
    }
  };
  dispatch();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
  // When the snapshot went out of scope, nothing held first any longer, so the weak reference has
  // expired.
  EXPECT_TRUE(first_alive.expired());
  EXPECT_FALSE(d->has_listener("e"));
}

}  // namespace
