// Calling properties and function values, super access, and the entry points natives call.
#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "script/bind.h"
#include "script/class_object.h"
#include "script/error.h"
#include "script/function.h"
#include "script/ref.h"
#include "tests/vm/vm_fixture.h"

namespace {

using as3::Value;

// A native object for gadget_class; size starts at 1, so grow(2) gives 3.
class GadgetObject : public as3::Object {
 public:
  const as3::NativeClass* native_class() const override;
  double size = 1;
};
// Env registers these three native class records. Gadget gets a factory, a method, a field and a
// static; Hooked gets a call hook; Unhooked gets nothing.
as3::NativeClass gadget_class, hooked_class, unhooked_class;
const as3::NativeClass* GadgetObject::native_class() const {
  return &gadget_class;
}

// class Base { var s:int; function m() { return "base m" } function get g() { return "base g" }
//   private function hidden() {} }
// class Sub extends Base { override function m() { return "sub m" } }
// class Tool extends toys.Gadget { }
struct Program {
  // The assembler is declared first because every qname initializer below uses it.
  AbcAssembler a;
  uint32_t base_name = a.qname("Base"), sub_name = a.qname("Sub"), tool_name = a.qname("Tool");
  uint32_t m = a.qname("m"), g = a.qname("g"), s = a.qname("s"), zz = a.qname("zz");
  uint32_t size = a.qname("size"), grow = a.qname("grow"),
           hidden = a.qname(a.ns(as3::kNsPrivate, "Base"), "hidden");
  uint32_t self_method;
  Program() {
    AbcClassDesc base{.name = base_name};
    base.instance_traits.slot(s, a.qname("int"))
        .method(m, method_returning_string(a, "base m"))
        .getter(g, method_returning_string(a, "base g"))
        .method(hidden, method_returning_string(a, "hidden"));
    uint32_t b = a.add_class(base);
    AbcClassDesc sub{.name = sub_name, .super_name = base_name};
    sub.instance_traits.method(m, method_returning_string(a, "sub m"));
    uint32_t c = a.add_class(sub);
    // Gadget has no script class here; its definition comes from Env's add_class of gadget_class.
    uint32_t gadget = a.qname(a.ns(as3::kNsPackage, "toys"), "Gadget");
    uint32_t t = a.add_class({.name = tool_name, .super_name = gadget});
    // A method that returns its receiver, so a test can see which this a call passed.
    self_method = method_returning_this(a, "free");
    class_script(a, {{base_name, b}, {sub_name, c, base_name}, {tool_name, t, gadget}});
  }
};

struct Env {
  Program p;
  // VmFixture is declared after p, so the program is fully assembled before the machine is built
  // from it.
  VmFixture f{p.a};
  Env() {
    // Gadget extends the Object native class and creates a GadgetObject per instance, so a script
    // Tool instance carries size and grow.
    f->add_class(gadget_class, "toys", "Gadget", &as3::object_native_class,
                 as3::bind::creates<GadgetObject>());
    as3::bind::method<GadgetObject>(gadget_class, "grow", 1,
                                    [](as3::Vm&, GadgetObject& self, std::span<const Value> args) {
                                      self.size += as3::to_number(as3::arg(args, 0));
                                      return self.size;
                                    });
    as3::bind::field<GadgetObject>(gadget_class, "size", &GadgetObject::size);
    // kind returns its receiver's type name; the test expects "class toys.Gadget", which shows a
    // static call passes the class object.
    gadget_class.add_static_method("kind", 0, [](as3::Vm&, const Value& self, std::span<const Value>) {
      return str(as3::type_display_name(self));
    });
    f->add_class(hooked_class, "", "Hooked", nullptr, {});
    // The hook answers when the class object itself is called as a function. Its text names the
    // receiver and the argument count.
    hooked_class.call_hook = [](as3::Vm&, const Value& self, std::span<const Value> args) {
      return str(as3::type_display_name(self) + " hook " + std::to_string(args.size()));
    };
    f->add_class(unhooked_class, "", "Unhooked", nullptr, {});
    // echo returns its receiver's type name; "void" in the test shows a global function gets
    // undefined as receiver.
    f->add_function("", "echo", 1, [](as3::Vm&, const Value& self, std::span<const Value>) {
      return str(as3::type_display_name(self));
    });
  }
  as3::Vm& vm() { return f.vm(); }
  Value global() { return Value::object(f->global_object); }
  // An unbound script function over self_method with an empty scope chain, built as
  // ScriptMachine::function builds one.
  Value script_function() {
    auto fn = as3::make_ref<as3::Function>();
    fn->method_index = static_cast<int>(p.self_method);
    fn->scope_chain = as3::make_ref<const std::vector<Value>>();
    return Value::object(fn);
  }
  // The ScriptClass record behind a defined class object, which the super entry points take as the
  // enclosing class.
  as3::ScriptClass* record(std::string_view name) {
    return f->get_definition(name).object_as<as3::ClassObject>()->record;
  }
};

TEST(Calls, CallingNamesAtGlobalScope) {
  Env e;
  std::vector<Value> one{num(1)};
  // Each name is looked up on the global object and called. A class without a hook returns its
  // first argument, or undefined when there is none.
  auto call = [&](std::string_view name, std::span<const Value> args) {
    return as3::call_property_by_name(e.vm(), e.global(), name, args);
  };
  EXPECT_EQ(as3::to_string(call("Hooked", one)), "class Hooked hook 1");  // the hook sees the class
  EXPECT_EQ(as3::to_number(call("Unhooked", one)), 1);                    // no hook: the argument
  EXPECT_TRUE(call("Unhooked", {}).is_undefined());
  EXPECT_EQ(as3::to_number(call("Base", one)), 1);      // a script class too
  EXPECT_EQ(as3::to_string(call("echo", {})), "void");  // globals get no receiver
  // Calling a missing name raises ReferenceError, while only reading it gives undefined.
  EXPECT_EQ(error_of([&] { call("missing", {}); }), "ReferenceError: missing is not defined");
  EXPECT_TRUE(as3::get_property_by_name(e.vm(), e.global(), "missing").is_undefined());
}

// Covers a script override, a native method reached through a script subclass (size 1 + 2 = 3), a
// native static on the class object, and the errors for values that are not callable.
TEST(Calls, DirectAndGeneralPaths) {
  Env e;
  Value sub = e.f->construct(e.f->get_definition("Sub"), {});
  Value tool = e.f->construct(e.f->get_definition("Tool"), {});
  std::vector<Value> two{num(2)};
  EXPECT_EQ(as3::to_string(as3::call_property_by_name(e.vm(), sub, "m", {})), "sub m");
  EXPECT_EQ(as3::to_number(as3::call_property_by_name(e.vm(), tool, "grow", two)), 3);  // native member
  EXPECT_EQ(as3::to_string(
                as3::call_property_by_name(e.vm(), Value::object(gadget_class.class_object), "kind", {})),
            "class toys.Gadget");
  // A function held in a dynamic property; callproplex passes undefined, so the script function
  // then runs on the global object.
  Value holder = Value::object(as3::make_ref<as3::Object>());
  as3::set_property_by_name(e.vm(), holder, "f", e.script_function());
  as3::AbcMultiname name;
  name.name = "f";
  name.name_id = as3::kNoNameId;
  name.namespaces = {e.f->public_namespace};
  // The last argument chooses the receiver for a function found in a property. With false, the
  // holder is passed and free returns holder. With true, undefined is passed and free gets the
  // global object.
  EXPECT_EQ(e.f->call_property(holder, name, Value(), {}, false).object_ptr(), holder.object_ptr());
  EXPECT_EQ(e.f->call_property(holder, name, Value(), {}, true).object_ptr(), e.f->global_object.get());
  // A declared method always gets its receiver.
  as3::AbcMultiname m = e.f.mn(e.p.m);
  EXPECT_EQ(as3::to_string(e.f->call_property(sub, m, Value(), {}, true)), "sub m");
  // The getter's value is called when it is a function; here it is a String.
  EXPECT_EQ(error_of([&] { as3::call_property_by_name(e.vm(), sub, "g", {}); }),
            "TypeError: g is not a function on Sub");
  as3::set_property_by_name(e.vm(), holder, "n", num(5));
  EXPECT_EQ(error_of([&] { as3::call_property_by_name(e.vm(), holder, "n", {}); }),
            "TypeError: n is not a function on Object");
  // size is a native field, so its value is a Number; the error names the script class Tool.
  EXPECT_EQ(error_of([&] { as3::call_property_by_name(e.vm(), tool, "size", {}); }),
            "TypeError: size is not a function on Tool");
  EXPECT_EQ(error_of([&] { as3::call_property_by_name(e.vm(), Value(), "x", {}); }),
            "TypeError: cannot access property x of undefined");
}

// A plain function takes the given receiver and falls back to the global object for null. A
// closure read from Sub, a hooked class object and values that are not callable follow.
TEST(Calls, CallFunction) {
  Env e;
  Value sub = e.f->construct(e.f->get_definition("Sub"), {});
  Value closure = as3::get_property_by_name(e.vm(), e.f->get_definition("Sub"), "toString");
  Value script_fn = e.script_function();
  EXPECT_EQ(as3::call_function(e.vm(), script_fn, sub, {}).object_ptr(), sub.object_ptr());
  EXPECT_EQ(as3::call_function(e.vm(), script_fn, Value::null(), {}).object_ptr(), e.f->global_object.get());
  // A bound closure keeps its receiver whatever the call passes.
  Value bound = as3::make_method_closure(e.vm(), static_cast<int>(e.p.self_method), nullptr,
                                         as3::make_ref<const std::vector<Value>>(), sub);
  EXPECT_EQ(as3::call_function(e.vm(), bound, num(1), {}).object_ptr(), sub.object_ptr());
  // toString read from the class Sub is a closure on that class, so the receiver 1 is ignored and
  // the text is [class Sub].
  EXPECT_EQ(as3::to_string(as3::call_function(e.vm(), closure, num(1), {})), "[class Sub]");
  std::vector<Value> args{num(1), num(2)};
  // Calling a hooked class object goes through its hook with the class as self and two arguments,
  // whatever receiver is passed.
  EXPECT_EQ(
      as3::to_string(as3::call_function(e.vm(), Value::object(hooked_class.class_object), num(9), args)),
      "class Hooked hook 2");
  EXPECT_EQ(error_of([&] { as3::call_function(e.vm(), num(5), Value(), {}); }),
            "TypeError: 5 is not a function");
  EXPECT_EQ(error_of([&] { as3::call_function(e.vm(), sub, Value(), {}); }),
            "TypeError: [object Sub] is not a function");
}

TEST(Calls, SuperAccess) {
  Env e;
  Value sub = e.f->construct(e.f->get_definition("Sub"), {});
  Value tool = e.f->construct(e.f->get_definition("Tool"), {});
  as3::ScriptClass* sub_record = e.record("Sub");
  as3::ScriptClass* tool_record = e.record("Tool");
  as3::ScriptClass* base_record = e.record("Base");
  const as3::AbcMultiname& m = e.f.mn(e.p.m);
  const as3::AbcMultiname& g = e.f.mn(e.p.g);
  const as3::AbcMultiname& s = e.f.mn(e.p.s);
  const as3::AbcMultiname& zz = e.f.mn(e.p.zz);
  const as3::AbcMultiname& grow = e.f.mn(e.p.grow);
  const as3::AbcMultiname& size = e.f.mn(e.p.size);

  // The record passed is the class the code runs in, so the search starts at its base: Sub's
  // record reaches Base's m, not Sub's override.
  EXPECT_EQ(as3::to_string(as3::call_super(e.vm(), sub, sub_record, m, {})), "base m");
  Value closure = as3::get_super(e.vm(), sub, sub_record, m);
  // get_super on a method gives a closure owned by Base's record. Called without a receiver, it
  // still runs Base's m.
  EXPECT_EQ(closure.object_as<as3::Function>()->owner, base_record);
  EXPECT_EQ(as3::to_string(as3::call_function(e.vm(), closure, Value(), {})), "base m");
  EXPECT_EQ(as3::to_string(as3::get_super(e.vm(), sub, sub_record, g)), "base g");
  // s is an int slot, so the String "7" reads back strictly equal to the Number 7.
  as3::set_super(e.vm(), sub, sub_record, s, str("7"));
  EXPECT_TRUE(as3::strict_equals(as3::get_super(e.vm(), sub, sub_record, s), num(7)));
  as3::set_super(e.vm(), sub, sub_record, m, num(1));  // writing a method does nothing
  // A class over a native base reaches the native members.
  std::vector<Value> three{num(3)};
  // Through Tool's super the native grow runs: size 1 + 3 = 4. size written through super as 10
  // reads back as 10.
  EXPECT_EQ(as3::to_number(as3::call_super(e.vm(), tool, tool_record, grow, three)), 4);
  as3::set_super(e.vm(), tool, tool_record, size, num(10));
  EXPECT_EQ(as3::to_number(as3::get_super(e.vm(), tool, tool_record, size)), 10);

  // A null record means there is no enclosing class, and zz exists nowhere. Calling the getter g
  // through super fails. get_super does not reach Gadget's native method grow, though call_super
  // reaches it.
  struct Case {
    std::function<void()> run;
    const char* message;
  } cases[] = {
      {[&] { as3::get_super(e.vm(), sub, nullptr, m); }, "VerifyError: super outside of a class"},
      {[&] { as3::set_super(e.vm(), sub, nullptr, m, Value()); }, "VerifyError: super outside of a class"},
      {[&] { as3::call_super(e.vm(), sub, nullptr, m, {}); }, "VerifyError: super outside of a class"},
      {[&] { as3::get_super(e.vm(), sub, sub_record, zz); }, "ReferenceError: super.zz not found"},
      {[&] { as3::set_super(e.vm(), sub, sub_record, zz, Value()); }, "ReferenceError: super.zz not found"},
      {[&] { as3::call_super(e.vm(), sub, sub_record, zz, {}); }, "ReferenceError: super.zz() not found"},
      {[&] { as3::call_super(e.vm(), sub, sub_record, g, {}); }, "ReferenceError: super.g() not found"},
      {[&] { as3::get_super(e.vm(), tool, tool_record, grow); }, "ReferenceError: super.grow not found"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(c.run), c.message);
  // A Number receiver is rejected with a TypeError that names the expected and actual types.
  EXPECT_EQ(error_of([&] { as3::get_super(e.vm(), num(1), sub_record, s); }),
            "TypeError: expected an Object, got a Number");
}

// call_method_by_name returns whether a public method of the object's script class ran. A native
// object without a script class, a slot, a private method and a missing name all give false.
TEST(Calls, CallMethodByName) {
  Env e;
  Value sub = e.f->construct(e.f->get_definition("Sub"), {});
  GadgetObject native;
  EXPECT_FALSE(e.f->call_method_by_name(native, "grow", {}));  // no script class: nothing runs
  EXPECT_TRUE(e.f->call_method_by_name(*sub.as_object(), "m", {}));
  EXPECT_FALSE(e.f->call_method_by_name(*sub.as_object(), "s", {}));       // a slot
  EXPECT_FALSE(e.f->call_method_by_name(*sub.as_object(), "hidden", {}));  // not public
  EXPECT_FALSE(e.f->call_method_by_name(*sub.as_object(), "nowhere", {}));
  // This object is not owned through a shared reference, so running its method throws
  // std::bad_weak_ptr when the call asks for one.
  as3::Object unowned;
  unowned.script_class = e.record("Sub");
  EXPECT_THROW(e.f->call_method_by_name(unowned, "m", {}), std::bad_weak_ptr);
}

// The plain-name helpers search public names only. The private hidden is absent, while native
// toString and dynamic properties are found. A Number has no dynamic property.
TEST(Calls, PlainNameEntryPointsSeePublicMembersOnly) {
  Env e;
  Value sub = e.f->construct(e.f->get_definition("Sub"), {});
  EXPECT_TRUE(as3::has_property_by_name(e.vm(), sub, "m"));
  EXPECT_FALSE(as3::has_property_by_name(e.vm(), sub, "hidden"));
  EXPECT_TRUE(as3::get_property_by_name(e.vm(), sub, "hidden").is_undefined());
  EXPECT_TRUE(as3::has_property_by_name(e.vm(), sub, "toString"));  // native members carry no namespace
  as3::set_property_by_name(e.vm(), sub, "dyn", num(1));
  EXPECT_TRUE(as3::has_property_by_name(e.vm(), sub, "dyn"));
  EXPECT_FALSE(as3::has_property_by_name(e.vm(), num(1), "dyn"));
  // Setting on null and reading from undefined raise TypeErrors that name the property and the
  // kind of value.
  EXPECT_EQ(error_of([&] { as3::set_property_by_name(e.vm(), Value::null(), "x", num(1)); }),
            "TypeError: cannot set property x of null");
  EXPECT_EQ(error_of([&] { as3::get_property_by_name(e.vm(), Value(), "x"); }),
            "TypeError: cannot access property x of undefined");
}

}  // namespace
