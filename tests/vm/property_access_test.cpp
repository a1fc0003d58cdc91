// Reading, writing, testing and deleting properties of every kind of receiver.
#include <gtest/gtest.h>

#include "script/array.h"
#include "script/bind.h"
#include "script/class_object.h"
#include "script/error.h"
#include "script/function.h"
#include "script/ref.h"
#include "tests/vm/vm_fixture.h"

namespace {

using as3::Value;

// Native instance type for ui.Widget. Its x is bound as a field, so script reads and writes go to
// this C++ member.
class WidgetObject : public as3::Object {
 public:
  const as3::NativeClass* native_class() const override;
  double x = 1;
};

// The descriptors live at namespace scope because native_class() returns their addresses, and
// register_natives fills them for each new machine.
as3::NativeClass widget_class, bag_class, string_class;
const as3::NativeClass* WidgetObject::native_class() const {
  return &widget_class;
}

class BagObject : public as3::Object {
 public:
  const as3::NativeClass* native_class() const override { return &bag_class; }
};

// Runs after the machine exists. Widget and Bag get Object as their base and a factory for their
// C++ type, while String gets no factory.
void register_natives(as3::Vm& vm) {
  vm.add_class(widget_class, "ui", "Widget", &as3::object_native_class, as3::bind::creates<WidgetObject>());
  as3::bind::field<WidgetObject>(widget_class, "x", &WidgetObject::x);
  // id has a getter but no setter, so a write raises the read-only ReferenceError checked in
  // NativeMembers.
  as3::bind::getter<WidgetObject>(widget_class, "id", [](WidgetObject&) { return 42; });
  // grow adds its first argument to x and returns the new x. With x at 3 and argument 2 it returns
  // 5.
  as3::bind::method<WidgetObject>(widget_class, "grow", 1,
                                  [](as3::Vm&, WidgetObject& w, std::span<const Value> args) {
                                    w.x += as3::to_number(args[0]);
                                    return w.x;
                                  });
  widget_class.add_property("hollow", {}, {});  // a member with neither accessor nor method
  // count has a getter answering 3 and no setter. A write lands in the class object's dynamic
  // properties, and the getter keeps answering 3.
  widget_class.add_static_property("count",
                                   [](as3::Vm&, const Value&, std::span<const Value>) { return num(3); }, {});
  widget_class.add_static_method("make", 0, [](as3::Vm&, const Value& self, std::span<const Value>) {
    return self;  // the class object it was called on
  });
  vm.add_class(bag_class, "ui", "Bag", &as3::object_native_class, as3::bind::creates<BagObject>());
  // Only Bag is dynamic, so unknown writes to a Bag produce no verbose note, while writes to a
  // Widget do.
  bag_class.dynamic = true;
  vm.add_class(string_class, "", "String", &as3::object_native_class, {});
  // length reads the primitive string receiver's size, so "hello" gives 5.
  string_class.add_property("length",
                            [](as3::Vm&, const Value& self, std::span<const Value>) {
                              return num(double(self.as_string().size()));
                            },
                            {});
  // self returns its receiver, so a method read from a primitive keeps that string as this.
  string_class.add_method("self", 0,
                          [](as3::Vm&, const Value& self, std::span<const Value>) { return self; });
}

// class Hero { var hp:int; var friend:Hero; var _level; function get name() { return "hero" }
//   function get level() / set level(v) through _level; function act() { return this }
//   static var count = 5; static function get title() { return "t" }; static function make() {} }
struct Program {
  AbcAssembler a;
  uint32_t hero_name = a.qname("Hero");
  // A runtime-qualified multiname over the package namespace. The property name comes from a value
  // at each call, which get_rt and the has and delete tables supply.
  uint32_t any_name = a.multiname_l(a.ns_set({a.package_ns()}));
  uint32_t x_name = a.qname("x");
  uint32_t g_name = a.qname("g");
  uint32_t missing = a.qname("missing");
  uint32_t trace = a.qname("trace");
  Program() {
    // _level is a plain slot and the level accessors only read and write it, so setting level to 4
    // shows up in _level.
    uint32_t level = a.qname("level"), raw = a.qname("_level");
    AbcCode get_level, set_level;
    get_level.getlocal_0().getproperty(raw).returnvalue();
    set_level.getlocal_0().getlocal_1().setproperty(raw).returnvoid();
    AbcClassDesc desc{.name = hero_name};
    desc.instance_traits.slot(a.qname("hp"), a.qname("int"))
        .slot(a.qname("friend"), hero_name)
        .slot(raw)
        .getter(a.qname("name"), method_returning_string(a, "hero"))
        .getter(level, a.method({}, get_level))
        .setter(level, a.method({.params = {0}}, set_level))
        .method(a.qname("act"), method_returning_this(a));
    // count is a static slot with the int initial value 5.
    desc.class_traits.slot(a.qname("count"), 0, a.int_value(5))
        .getter(a.qname("title"), method_returning_string(a, "t"))
        .method(a.qname("make"), method_returning_this(a));
    uint32_t hero = a.add_class(desc);
    // The script also declares g, which its initialiser sets to "initial" and traces.
    AbcTraits extra;
    extra.slot(g_name);
    // class_script stores Hero on the script's global scope and adds g to the same script's
    // traits.
    uint32_t script_index = class_script(a, {{hero_name, hero}}, extra);
    (void)script_index;
  }
};

// Each test builds a fresh program and machine. The natives are registered before any instance is
// made, so widget_class.class_object is set by the time widget is constructed.
struct Env {
  Program p;
  VmFixture f{p.a};
  Value hero;
  Value widget;
  Env() {
    register_natives(f.vm());
    // get_definition on Hero runs the script initialiser, which creates the class.
    hero = f->construct(f->get_definition("Hero"), {});
    widget = f->construct(Value::object(widget_class.class_object), {});
  }
  as3::Vm& vm() { return f.vm(); }
  // get and set resolve a bare string name. get_rt instead passes the name as a runtime value
  // through the any multiname.
  Value get(const Value& o, std::string_view name) { return as3::get_property_by_name(vm(), o, name); }
  void set(const Value& o, std::string_view name, const Value& v) {
    as3::set_property_by_name(vm(), o, name, v);
  }
  Value get_rt(const Value& o, const Value& name) { return f->get_property(o, f.mn(p.any_name), name); }
};

// Reads and writes on null or undefined throw a TypeError naming the property; a runtime name
// appears as its value, so 7 shows as "7". has and delete just return false.
TEST(PropertyAccess, NullAndUndefinedReceivers) {
  Env e;
  const as3::AbcMultiname& x = e.f.mn(e.p.x_name);
  const as3::AbcMultiname& any = e.f.mn(e.p.any_name);
  EXPECT_EQ(error_of([&] { e.f->get_property(Value(), x, Value()); }),
            "TypeError: cannot access property x of undefined");
  EXPECT_EQ(error_of([&] { e.f->get_property(Value::null(), any, num(7)); }),
            "TypeError: cannot access property 7 of null");
  EXPECT_EQ(error_of([&] { e.f->set_property(Value::null(), x, Value(), num(1)); }),
            "TypeError: cannot set property x of null");
  EXPECT_FALSE(e.f->has_property(Value(), x, Value(), false));
  EXPECT_FALSE(e.f->delete_property(Value::null(), x, Value()));
}

TEST(PropertyAccess, Primitives) {
  Env e;
  // Verbose is on so that any note from the primitive paths would land in notes; the final check
  // shows none did.
  e.f->verbose = true;
  EXPECT_EQ(as3::to_number(e.get(str("hello"), "length")), 5);
  EXPECT_EQ(as3::to_number(e.get_rt(str("hey"), str("length"))), 3);
  Value method = e.get(str("abc"), "self");  // a bound native method
  EXPECT_EQ(as3::to_string(as3::call_function(e.vm(), method, num(1), {})), "abc");
  EXPECT_TRUE(e.get(num(1), "length").is_undefined());  // no Number class registered
  EXPECT_TRUE(e.get(Value::boolean(true), "x").is_undefined());
  e.set(str("abc"), "length", num(9));  // writes to primitives do nothing
  // A write with a runtime name on a number is also ignored.
  e.f->set_property(num(1), e.f.mn(e.p.any_name), num(0), num(9));
  EXPECT_TRUE(e.f.notes.empty());
}

TEST(PropertyAccess, ScriptInstanceMembers) {
  Env e;
  e.set(e.hero, "hp", str("12"));  // typed slots coerce
  EXPECT_TRUE(as3::strict_equals(e.get(e.hero, "hp"), num(12)));
  e.set(e.hero, "friend", Value());
  EXPECT_TRUE(e.get(e.hero, "friend").is_null());
  e.set(e.hero, "friend", str("not a hero"));  // a class type passes anything
  EXPECT_EQ(as3::to_string(e.get(e.hero, "friend")), "not a hero");
  EXPECT_EQ(as3::to_string(e.get(e.hero, "name")), "hero");
  e.set(e.hero, "name", str("changed"));  // getter only: nothing happens
  EXPECT_EQ(as3::to_string(e.get(e.hero, "name")), "hero");
  e.set(e.hero, "level", num(4));
  EXPECT_EQ(as3::to_number(e.get(e.hero, "level")), 4);
  EXPECT_EQ(as3::to_number(e.get(e.hero, "_level")), 4);
  e.set(e.hero, "act", num(1));  // writing a method does nothing
  Value act = e.get(e.hero, "act");
  // Each read of a method makes a new bound closure, so two reads give different objects, yet
  // calling one uses hero as this even when undefined is passed.
  EXPECT_NE(act.object_ptr(), e.get(e.hero, "act").object_ptr());
  EXPECT_EQ(as3::call_function(e.vm(), act, Value(), {}).object_ptr(), e.hero.object_ptr());
  // Inherited native members of Object are reached too.
  EXPECT_EQ(as3::to_string(as3::call_property_by_name(e.vm(), e.hero, "toString", {})), "[object Hero]");
}

// Statics live on the class object. Slots are writable, getter-only statics of a script class
// ignore writes silently, and unknown names become dynamic properties of the class object.
TEST(PropertyAccess, ClassObjectStatics) {
  Env e;
  Value hero_class = e.f->get_definition("Hero");
  EXPECT_EQ(as3::to_number(e.get(hero_class, "count")), 5);
  e.set(hero_class, "count", num(6));
  EXPECT_EQ(as3::to_number(e.get(hero_class, "count")), 6);
  EXPECT_EQ(as3::to_string(e.get(hero_class, "title")), "t");
  e.set(hero_class, "title", str("x"));
  EXPECT_EQ(as3::to_string(e.get(hero_class, "title")), "t");
  EXPECT_NE(e.get(hero_class, "make").object_as<as3::Function>(), nullptr);
  EXPECT_TRUE(e.get(hero_class, "hp").is_undefined());  // instance members are not statics
  // extra is not declared, so the write creates a dynamic property that the next read finds.
  e.set(hero_class, "extra", num(1));
  EXPECT_EQ(as3::to_number(e.get(hero_class, "extra")), 1);

  Value widget_type = Value::object(widget_class.class_object);
  EXPECT_EQ(as3::to_number(e.get(widget_type, "count")), 3);
  Value make = e.get(widget_type, "make");
  EXPECT_EQ(as3::call_function(e.vm(), make, num(0), {}).object_ptr(), widget_type.object_ptr());
  e.set(widget_type, "count", num(8));  // a static without setter: a dynamic property instead
  EXPECT_EQ(as3::to_number(e.get(widget_type, "count")), 3);
  Value stored;
  // get_dynamic answers through its out-parameter; the stored 8 is there even though the getter
  // still answers 3.
  EXPECT_TRUE(widget_type.as_object()->get_dynamic(str("count"), stored));
  EXPECT_EQ(as3::to_number(stored), 8);
}

// Native bound members differ from script ones. Writing a getter-only or method member throws a
// read-only ReferenceError naming the qualified class, where the script class ignored such writes.
TEST(PropertyAccess, NativeMembers) {
  Env e;
  EXPECT_EQ(as3::to_number(e.get(e.widget, "x")), 1);
  // The bound field turns the string "3" into the number 3.
  e.set(e.widget, "x", str("3"));
  EXPECT_EQ(as3::to_number(e.get(e.widget, "x")), 3);
  EXPECT_EQ(as3::to_number(e.get(e.widget, "id")), 42);
  EXPECT_EQ(error_of([&] { e.set(e.widget, "id", num(1)); }),
            "ReferenceError: property id of ui.Widget is read only");
  EXPECT_EQ(error_of([&] { e.set(e.widget, "grow", num(1)); }),
            "ReferenceError: property grow of ui.Widget is read only");
  Value other = e.f->construct(Value::object(widget_class.class_object), {});
  Value grow = e.get(e.widget, "grow");
  std::vector<Value> two{num(2)};
  EXPECT_EQ(as3::to_number(as3::call_function(e.vm(), grow, other, two)), 5);  // bound to e.widget
  // other was only passed as this, so its x is still 1.
  EXPECT_EQ(as3::to_number(e.get(other, "x")), 1);
  e.set(e.widget, "hollow", num(7));  // neither accessor nor method: dynamic
  EXPECT_EQ(as3::to_number(e.get(e.widget, "hollow")), 7);
}

// Notes appear only for a non-dynamic native instance, for a missed read and for a new dynamic
// property. Bag, Hero, the Widget class object and a plain Object produce none.
TEST(PropertyAccess, VerboseNotesOnNativeObjectsOnly) {
  Env e;
  e.f->verbose = true;
  Value bag = e.f->construct(Value::object(bag_class.class_object), {});
  Value plain = e.f->construct(Value::object(as3::object_native_class.class_object), {});
  e.get(e.widget, "nothing");
  e.set(e.widget, "fresh", num(1));
  e.get(e.widget, "fresh");  // found now: no note
  e.get(bag, "nothing");
  e.set(bag, "fresh", num(1));
  e.get(e.hero, "nothing");
  e.set(e.hero, "fresh", num(1));
  e.get(Value::object(widget_class.class_object), "nothing");
  e.get(plain, "nothing");  // Object is dynamic
  EXPECT_EQ(e.f.notes, (std::vector<std::string>{"[vm] missing property ui.Widget.nothing",
                                                 "[vm] dynamic property ui.Widget.fresh"}));
  // With verbose off no notes are added, so the count stays at two.
  e.f->verbose = false;
  e.get(e.widget, "nothing");
  EXPECT_EQ(e.f.notes.size(), 2u);
  // Verbose without a sink drops the notes instead of calling an empty function.
  e.f->verbose = true;
  e.f->trace_sink = nullptr;
  EXPECT_NO_THROW(e.get(e.widget, "nothing"));
  EXPECT_NO_THROW(e.set(e.widget, "other", num(1)));
}

// Writes through the global object store into a script definition without running its initialiser.
// Reads run it, and names with no definition become dynamic properties of the global object.
TEST(PropertyAccess, GlobalObject) {
  AbcAssembler a;
  uint32_t g = a.qname("g"), trace = a.qname("trace");
  AbcCode init;
  init.getlocal_0()
      .pushscope()
      .findpropstrict(trace)
      .getlex(g)
      .callpropvoid(trace, 1)
      .getscopeobject(0)
      .pushstring(a.str("initial"))
      .initproperty(g)
      .returnvoid();
  a.script(init, AbcTraits().slot(g));
  VmFixture f(a);
  Value global = Value::object(f->global_object);
  // A write stores into the definition without running its script.
  as3::set_property_by_name(f.vm(), global, "g", str("early"));
  EXPECT_TRUE(f.lines.empty());
  as3::set_property_by_name(f.vm(), global, "loose", num(1));
  // dynamic_properties is created by this write and now holds loose with the value 1.
  EXPECT_EQ(as3::to_number(f->global_object->dynamic_properties->find(str("loose"))[0]), 1);
  // The first read runs the initialiser, which sees the early value and overwrites it.
  EXPECT_EQ(as3::to_string(as3::get_property_by_name(f.vm(), global, "g")), "initial");
  EXPECT_EQ(f.lines, (std::vector<std::string>{"early"}));
  EXPECT_TRUE(as3::has_property_by_name(f.vm(), global, "g"));
  EXPECT_TRUE(as3::has_property_by_name(f.vm(), global, "trace"));
  EXPECT_FALSE(as3::has_property_by_name(f.vm(), global, "loose"));  // globals only, never dynamics
  // An unknown name read through the global object yields undefined rather than throwing.
  EXPECT_TRUE(as3::get_property_by_name(f.vm(), global, "nothing").is_undefined());
}

// Numbers and numeric strings index elements, and "length" reaches the length. Writing index 4 on
// three elements grows the array to five, and deleting index 0 makes it read undefined.
TEST(PropertyAccess, RuntimeNamesOnArrays) {
  Env e;
  Value list = Value::object(as3::make_array({str("a"), str("b"), str("c")}));
  EXPECT_EQ(as3::to_string(e.get_rt(list, num(1))), "b");
  EXPECT_EQ(as3::to_string(e.get_rt(list, str("2"))), "c");
  EXPECT_EQ(as3::to_number(e.get_rt(list, str("length"))), 3);
  e.f->set_property(list, e.f.mn(e.p.any_name), num(4), str("e"));
  EXPECT_EQ(list.object_as<as3::Array>()->elements.size(), 5u);
  EXPECT_TRUE(e.f->has_property(list, e.f.mn(e.p.any_name), num(4), false));
  EXPECT_FALSE(e.f->has_property(list, e.f.mn(e.p.any_name), num(9), false));
  EXPECT_TRUE(e.f->delete_property(list, e.f.mn(e.p.any_name), num(0)));
  EXPECT_TRUE(e.get_rt(list, num(0)).is_undefined());
}

// declared_only limits has_property to declared members, including inherited ones such as
// toString, with dynamic properties counting only when it is false. Class objects answer for
// statics, not instance members, and a string's native length is not reported.
TEST(PropertyAccess, HasAndDelete) {
  Env e;
  e.set(e.hero, "dyn", num(1));
  e.set(e.widget, "dyn", num(1));
  const as3::AbcMultiname& any = e.f.mn(e.p.any_name);
  struct Case {
    Value receiver;
    const char* name;
    bool declared_only;
    bool expected;
  } cases[] = {
      {e.hero, "hp", true, true},
      {e.hero, "name", true, true},
      {e.hero, "dyn", true, false},
      {e.hero, "dyn", false, true},
      {e.hero, "toString", true, true},
      {e.widget, "hollow", true, true},
      {e.widget, "dyn", false, true},
      {e.widget, "dyn", true, false},
      {e.f->get_definition("Hero"), "count", true, true},
      {e.f->get_definition("Hero"), "hp", false, false},
      {Value::object(widget_class.class_object), "make", true, true},
      {Value::object(widget_class.class_object), "x", true, false},
      {str("abc"), "length", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(e.f->has_property(c.receiver, any, str(c.name), c.declared_only), c.expected)
        << c.name << " " << c.declared_only;
  }
  EXPECT_FALSE(e.f->delete_property(e.hero, any, str("hp")));  // declared members stay
  // hp survives the failed delete and keeps its int default of 0.
  EXPECT_TRUE(as3::strict_equals(e.get(e.hero, "hp"), num(0)));
  EXPECT_TRUE(e.f->delete_property(e.hero, any, str("dyn")));
  EXPECT_FALSE(e.f->has_property(e.hero, any, str("dyn"), false));
  // x on a widget is a bound field, a declared member, so the delete fails.
  EXPECT_FALSE(e.f->delete_property(e.widget, e.f.mn(e.p.x_name), Value()));
}

// find_property returns the object that holds the name, checking the given scopes before the
// running function's scope chain, then the globals. Dynamic properties never count; a miss returns
// the global object when not strict and throws when strict.
TEST(PropertyAccess, FindPropertySearchesScopesThenGlobals) {
  Env e;
  // A bare Function used only for its scope chain, which holds hero.
  as3::Function running;
  running.scope_chain = as3::make_ref<const std::vector<Value>>(std::vector<Value>{e.hero});
  Value bag = Value::object(as3::make_ref<as3::Object>());
  e.set(bag, "x", num(1));  // dynamic properties are never found by the search
  Value other = e.f->construct(e.f->get_definition("Hero"), {});
  std::vector<Value> scopes{other, bag};
  AbcAssembler& a = e.p.a;
  (void)a;
  const as3::AbcMultiname& any = e.f.mn(e.p.any_name);
  EXPECT_EQ(as3::find_property(e.vm(), scopes, running, any, str("hp"), true).object_ptr(),
            other.object_ptr());
  std::vector<Value> only_bag{bag};
  EXPECT_EQ(as3::find_property(e.vm(), only_bag, running, any, str("hp"), true).object_ptr(),
            e.hero.object_ptr());
  const as3::AbcMultiname& missing = e.f.mn(e.p.missing);
  EXPECT_EQ(as3::find_property(e.vm(), only_bag, running, missing, Value(), false).object_ptr(),
            e.f->global_object.get());
  EXPECT_EQ(error_of([&] { as3::find_property(e.vm(), only_bag, running, missing, Value(), true); }),
            "ReferenceError: missing is not defined");
  EXPECT_EQ(error_of([&] { as3::find_property(e.vm(), only_bag, running, any, num(3), true); }),
            "ReferenceError: 3 is not defined");
  const as3::AbcMultiname& hero_name = e.f.mn(e.p.hero_name);
  // Hero is a script definition, so the global object is returned as its holder.
  EXPECT_EQ(as3::find_property(e.vm(), only_bag, running, hero_name, Value(), true).object_ptr(),
            e.f->global_object.get());
}

// Empty values show as void or null and primitives by their type. Instances show their class,
// qualified when it has a package, and class objects add the "class " prefix.
TEST(PropertyAccess, DisplayNames) {
  Env e;
  struct Case {
    Value value;
    const char* name;
  } cases[] = {
      {Value(), "void"},
      {Value::null(), "null"},
      {Value::boolean(true), "Boolean"},
      {num(1), "Number"},
      {str("s"), "String"},
      {e.hero, "Hero"},
      {e.widget, "ui.Widget"},
      {e.f->get_definition("Hero"), "class Hero"},
      {Value::object(widget_class.class_object), "class ui.Widget"},
      {Value::object(as3::make_array({})), "Array"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(as3::type_display_name(c.value), c.name);
  // With no fixed name the runtime value is shown, as 2.5 here; with a fixed name such as x, the
  // value is ignored.
  EXPECT_EQ(as3::multiname_display_name(e.f.mn(e.p.any_name), num(2.5)), "2.5");
  EXPECT_EQ(as3::multiname_display_name(e.f.mn(e.p.x_name), num(2.5)), "x");
}

}  // namespace
