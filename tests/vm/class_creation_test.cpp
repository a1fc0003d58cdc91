// newclass, construction of script and native classes, closures, scope chains and Vector types.
#include <gtest/gtest.h>

#include "script/array.h"
#include "script/class_object.h"
#include "script/error.h"
#include "script/function.h"
#include "script/ref.h"
#include "tests/vm/vm_fixture.h"

namespace {

using as3::Value;

// The class initialiser pushes its class object as a scope and traces the statics n and s through
// getlex. The expected "0 x" shows that the int slot without a default already reads 0 and that
// the string default "x" is stored before cinit runs. The line is already in f.lines when
// get_definition returns, so resolving C has run newclass and its initialiser.
TEST(ClassCreation, StaticInitialiserSeesInitialStaticsAndRunsAtNewclass) {
  AbcAssembler a;
  uint32_t trace = a.qname("trace"), n = a.qname("n"), s = a.qname("s"), name = a.qname("C");
  AbcCode cinit;
  cinit.getlocal_0()
      .pushscope()
      .findpropstrict(trace)
      .getlex(n)
      .getlex(s)
      .callpropvoid(trace, 2)
      .returnvoid();
  AbcClassDesc desc{.name = name, .cinit = a.method({.name = "cinit"}, cinit)};
  // n is declared int with no constant; s is untyped with the string constant "x".
  desc.class_traits.slot(n, a.qname("int")).slot(s, 0, a.string_value("x"));
  uint32_t c = a.add_class(desc);
  class_script(a, {{name, c}});
  VmFixture f(a);
  Value cls = f->get_definition("C");
  // trace prints its two arguments separated by a space, as "base arg" in the constructor test
  // also shows.
  EXPECT_EQ(f.lines, (std::vector<std::string>{"0 x"}));
  auto* class_object = cls.object_as<as3::ClassObject>();
  ASSERT_NE(class_object, nullptr);
  // A completed cinit marks the class ready. The record and its class object point at each other,
  // and the record is filed in classes_by_index under the index that add_class returned, with the
  // local name "C".
  EXPECT_TRUE(class_object->ready);
  EXPECT_EQ(class_object->record->class_object.get(), class_object);
  EXPECT_EQ(f->classes_by_index.at(static_cast<int>(c)), class_object->record);
  EXPECT_EQ(class_object->record->name, "C");
}

// The initialiser throws the string "bad class", and the error surfaces from get_definition with
// the "Error: " prefix. The record and its class object still exist in classes_by_index
// afterwards, with ready left false.
TEST(ClassCreation, FailingStaticInitialiserLeavesTheClassNotReady) {
  AbcAssembler a;
  uint32_t name = a.qname("C");
  AbcCode cinit;
  cinit.pushstring(a.str("bad class")).throw_();
  uint32_t c = a.add_class({.name = name, .cinit = a.method({}, cinit)});
  class_script(a, {{name, c}});
  VmFixture f(a);
  EXPECT_EQ(error_of([&] { f->get_definition("C"); }), "Error: bad class");
  as3::ScriptClass* record = f->classes_by_index.at(static_cast<int>(c));
  EXPECT_FALSE(record->class_object->ready);
}

// Base(x) traces "base " + x; Sub(x) traces "sub", then calls super(x).
TEST(ClassCreation, ScriptConstructorsRunDownTheChainWithSlotsInPlace) {
  AbcAssembler a;
  uint32_t trace = a.qname("trace"), base_name = a.qname("game.Base"), sub_name = a.qname("Sub");
  uint32_t int_t = a.qname("int");
  // Local 1 is the single argument, so Base traces "base" and the argument as one line.
  AbcCode base_init;
  base_init.getlocal_0()
      .pushscope()
      .findpropstrict(trace)
      .pushstring(a.str("base"))
      .getlocal_1()
      .callpropvoid(trace, 2)
      .returnvoid();
  // Sub traces before calling super(x), so its line comes before Base's. constructsuper(1) takes
  // the receiver from local 0 and the argument from local 1.
  AbcCode sub_init;
  sub_init.getlocal_0()
      .pushscope()
      .findpropstrict(trace)
      .pushstring(a.str("sub"))
      .callpropvoid(trace, 1)
      .getlocal_0()
      .getlocal_1()
      .constructsuper(1)
      .returnvoid();
  // params lists one parameter, so each constructor receives x in local 1.
  AbcClassDesc base{.name = base_name, .iinit = a.method({.params = {0}}, base_init)};
  // Base's instance slots are a, typed int without a default, and b, untyped; Sub adds c with the
  // int constant 3 after them.
  base.instance_traits.slot(a.qname("a"), int_t).slot(a.qname("b"));
  // only_base is a static slot of Base, used below to show that Sub does not see it.
  base.class_traits.slot(a.qname("only_base"));
  uint32_t b = a.add_class(base);
  AbcClassDesc sub{.name = sub_name, .super_name = base_name, .iinit = a.method({.params = {0}}, sub_init)};
  sub.instance_traits.slot(a.qname("c"), 0, a.int_value(3));
  uint32_t s = a.add_class(sub);
  // Sub's entry names Base as its base class, and Base is listed first.
  class_script(a, {{base_name, b}, {sub_name, s, base_name}});
  VmFixture f(a);
  Value object = f->construct(f->get_definition("Sub"), {{str("arg")}});
  EXPECT_EQ(f.lines, (std::vector<std::string>{"sub", "base arg"}));
  as3::Object& o = *object.as_object();
  ASSERT_EQ(o.slots.size(), 3u);  // the base's slots first
  // a reads 0 from its int default, b stays undefined, and c holds its constant 3 at index 2,
  // after the two base slots.
  EXPECT_EQ(as3::to_number(o.slots[0]), 0);
  EXPECT_TRUE(o.slots[1].is_undefined());
  EXPECT_EQ(as3::to_number(o.slots[2]), 3);
  // Instances and classes print by their local name, so the package prefix "game." does not
  // appear.
  EXPECT_EQ(o.to_string(), "[object Sub]");
  EXPECT_EQ(f->get_definition("game.Base").as_object()->to_string(), "[class Base]");
  // Statics are not inherited.
  EXPECT_TRUE(as3::has_property_by_name(f.vm(), f->get_definition("game.Base"), "only_base"));
  EXPECT_FALSE(as3::has_property_by_name(f.vm(), f->get_definition("Sub"), "only_base"));
}

// Records, in order, each Gadget allocation, each call of Gadget's construct hook and each note()
// call. Tests clear it right before the step they check.
std::vector<std::string> native_events;

class Gadget : public as3::Object {
 public:
  // Each factory call shows up as "factory", so tests can see when the native object is allocated
  // relative to script code.
  Gadget() { native_events.push_back("factory"); }
};

// register_gadgets fills these descriptors: Gadget gets a factory and a construct hook,
// PlainGadget only a factory, and Abstract neither.
as3::NativeClass gadget_class, plain_gadget_class, no_factory_class;

void register_gadgets(as3::Vm& vm) {
  vm.add_class(gadget_class, "toys", "Gadget", &as3::object_native_class,
               [](as3::Vm&) -> as3::Ref<as3::Object> { return as3::make_ref<Gadget>(); });
  // The hook is set after add_class. It records the argument count and whether self is already a
  // Gadget, which shows that allocation happened before the hook ran.
  gadget_class.construct_hook = [](as3::Vm&, const Value& self, std::span<const Value> args) {
    native_events.push_back("hook " + std::to_string(args.size()) +
                            (self.object_as<Gadget>() ? " gadget" : ""));
    return Value();
  };
  vm.add_class(plain_gadget_class, "toys", "PlainGadget", &as3::object_native_class,
               [](as3::Vm&) -> as3::Ref<as3::Object> { return as3::make_ref<Gadget>(); });
  // An empty factory makes toys.Abstract impossible to construct, either directly or through a
  // script subclass, as ConstructionErrors checks.
  vm.add_class(no_factory_class, "toys", "Abstract", &as3::object_native_class, {});
  // note takes one argument and records its string form; the S constructor calls it to mark where
  // script code runs.
  vm.add_function("", "note", 1, [](as3::Vm&, const Value&, std::span<const Value> args) {
    native_events.push_back(as3::to_string(args[0]));
    return Value();
  });
}

// class S extends <base> { function S() { note("script"); super(1, 2); } }
struct NativeBase {
  AbcAssembler a;
  uint32_t s_name = a.qname("S");
  // Builds S extending toys.<base>. The base name uses the package namespace "toys", the same
  // package register_gadgets uses, and S has no traits of its own.
  explicit NativeBase(std::string_view base) {
    uint32_t trace = a.qname("note");
    uint32_t base_name = a.qname(a.ns(as3::kNsPackage, "toys"), base);
    AbcCode init;
    init.getlocal_0()
        .pushscope()
        .findpropstrict(trace)
        .pushstring(a.str("script"))
        .callpropvoid(trace, 1)
        .getlocal_0()
        .pushbyte(1)
        .pushbyte(2)
        .constructsuper(2)
        .returnvoid();
    uint32_t s = a.add_class({.name = s_name, .super_name = base_name, .iinit = a.method({}, init)});
    class_script(a, {{s_name, s, base_name}});
  }
};

TEST(ClassCreation, ScriptSubclassOfNativeClass) {
  struct Case {
    const char* base;
    std::vector<std::string> events;
  } cases[] = {
      {"Gadget", {"factory", "script", "hook 2 gadget"}},  // allocated first, hook at super()
      {"PlainGadget", {"factory", "script"}},              // no hook: only the script constructor
  };
  for (const Case& c : cases) {
    // Each case gets a fresh program and fixture. native_events is cleared after registration, so
    // only the events from constructing S are compared.
    NativeBase program(c.base);
    VmFixture f(program.a);
    register_gadgets(f.vm());
    native_events.clear();
    Value object = f->construct(f->get_definition("S"), {});
    EXPECT_EQ(native_events, c.events) << c.base;
    // A script subclass is still allocated by the native factory, so the result is a Gadget whose
    // script class records the native base by its local name.
    ASSERT_NE(object.object_as<Gadget>(), nullptr);
    EXPECT_EQ(object.as_object()->script_class->native_base->name, c.base);
  }
}

// Constructing the native class directly calls the factory and then the hook with all three
// arguments; no script constructor is involved.
TEST(ClassCreation, NativeClassConstruction) {
  AbcAssembler a;
  // The program only needs a script that returns, so the fixture has something to load.
  a.script(AbcCode().returnvoid());
  VmFixture f(a);
  register_gadgets(f.vm());
  native_events.clear();
  Value object = f->construct(Value::object(gadget_class.class_object), {{num(1), num(2), num(3)}});
  EXPECT_NE(object.object_as<Gadget>(), nullptr);
  EXPECT_EQ(native_events, (std::vector<std::string>{"factory", "hook 3 gadget"}));
}

// Each case expects the full error message. Interfaces, factory-less native classes (directly or
// as a base), Class itself and non-object values cannot be constructed. apply_type rejects Array,
// and on Vector it rejects any argument count other than one. new_class rejects an out-of-range
// class index with a VerifyError.
TEST(ClassCreation, ConstructionErrors) {
  AbcAssembler a;
  uint32_t iface_name = a.qname("IThing"), s_name = a.qname("S");
  uint32_t iface = a.add_class({.name = iface_name, .flags = as3::kInstanceInterface});
  uint32_t abstract_name = a.qname(a.ns(as3::kNsPackage, "toys"), "Abstract");
  // S has no constructor of its own and extends the factory-less toys.Abstract.
  uint32_t s = a.add_class({.name = s_name, .super_name = abstract_name});
  class_script(a, {{iface_name, iface}, {s_name, s, abstract_name}});
  VmFixture f(a);
  register_gadgets(f.vm());
  Value vector = Value::object(as3::vector_native_class.class_object);
  struct Case {
    std::function<void()> run;
    const char* message;
  } cases[] = {
      {[&] { f->construct(f->get_definition("IThing"), {}); },
       "TypeError: cannot instantiate interface IThing"},
      {[&] { f->construct(f->get_definition("S"), {}); },
       "TypeError: S extends toys.Abstract, which cannot be instantiated"},
      {[&] { f->construct(Value::object(no_factory_class.class_object), {}); },
       "TypeError: toys.Abstract cannot be instantiated"},
      {[&] { f->construct(Value::object(as3::class_native_class.class_object), {}); },
       "TypeError: Class cannot be instantiated"},
      {[&] { f->construct(num(5), {}); }, "TypeError: 5 is not a constructor"},
      {[&] { f->construct(Value::null(), {}); }, "TypeError: null is not a constructor"},
      {[&] { f->apply_type(Value::object(as3::array_native_class.class_object), {{Value::null()}}); },
       "TypeError: applytype on non Vector"},
      {[&] {
         f->apply_type(vector, {{Value::null(), Value::null()}});
       },
       "TypeError: applytype on non Vector"},
      {[&] { f->apply_type(vector, {}); }, "TypeError: applytype on non Vector"},
      {[&] { f->new_class(99, Value::null(), nullptr); }, "VerifyError: bad class index 99"},
  };
  // error_of runs the case and yields the message of what it threw.
  for (const Case& c : cases)
    EXPECT_EQ(error_of(c.run), c.message);
}

// Each Vector specialisation is built once per element type. Its constructor's first argument is
// the length, and the elements are filled with the element type's default: 0 for int and Number,
// null for String, classes and *, and false for Boolean.
TEST(ClassCreation, VectorSpecialisations) {
  AbcAssembler a;
  uint32_t hero_name = a.qname("game.Hero");
  class_script(a, {{hero_name, a.add_class({.name = hero_name})}});
  VmFixture f(a);
  // These are registered with no base and no factory, since only their class objects are needed as
  // type arguments.
  static as3::NativeClass int_class, number_class, string_class, boolean_class;
  f->add_class(int_class, "", "int", nullptr, {});
  f->add_class(number_class, "", "Number", nullptr, {});
  f->add_class(string_class, "", "String", nullptr, {});
  f->add_class(boolean_class, "", "Boolean", nullptr, {});
  Value vector = Value::object(as3::vector_native_class.class_object);
  auto specialise = [&](const Value& type) { return f->apply_type(vector, {{type}}); };
  // In the Boolean case the length is passed as the string "2" and read as 2. In the String case
  // the second argument does not change the length. With no arguments the vector is empty.
  struct Case {
    Value type;
    std::vector<Value> args;
    std::vector<Value> elements;
  } cases[] = {
      {Value::object(int_class.class_object), {num(3)}, {num(0), num(0), num(0)}},
      {Value::object(string_class.class_object), {num(2), num(7)}, {Value::null(), Value::null()}},
      {Value::object(number_class.class_object), {num(1)}, {num(0)}},  // 0, not NaN
      {Value::object(boolean_class.class_object), {str("2")}, {Value::boolean(false), Value::boolean(false)}},
      {f->get_definition("game.Hero"), {num(1)}, {Value::null()}},
      {Value::null(), {num(1)}, {Value::null()}},  // Vector.<*>
      {Value::object(int_class.class_object), {}, {}},
  };
  for (const Case& c : cases) {
    Value cls = specialise(c.type);
    EXPECT_EQ(cls.object_ptr(), specialise(c.type).object_ptr());  // one class object per element type
    Value made = f->construct(cls, c.args);
    auto* array = made.object_as<as3::Array>();
    ASSERT_NE(array, nullptr);
    // The instance is an Array flagged as a vector rather than a separate object type.
    EXPECT_TRUE(array->is_vector);
    ASSERT_EQ(array->elements.size(), c.elements.size()) << as3::to_string(c.type);
    for (std::size_t i = 0; i < c.elements.size(); ++i) {
      EXPECT_TRUE(as3::strict_equals(array->elements[i], c.elements[i]))
          << as3::to_string(c.type) << " " << i;
    }
  }
  EXPECT_NE(specialise(Value::object(int_class.class_object)).object_ptr(),
            specialise(Value::object(number_class.class_object)).object_ptr());
  // vector_classes is keyed by the element type's qualified name, here "game.Hero", and holds one
  // entry despite the repeated specialisations.
  EXPECT_EQ(f->vector_classes.count("game.Hero"), 1u);
}

// sm and im each return this. The test checks the bound closures made for static and instance
// methods and the scope chains they carry.
TEST(ClassCreation, MethodClosuresAndScopeChains) {
  AbcAssembler a;
  uint32_t name = a.qname("C");
  AbcClassDesc desc{.name = name};
  desc.class_traits.method(a.qname("sm"), method_returning_this(a));
  desc.instance_traits.method(a.qname("im"), method_returning_this(a));
  uint32_t c = a.add_class(desc);
  class_script(a, {{name, c}});
  VmFixture f(a);
  Value cls = f->get_definition("C");
  as3::ScriptClass* record = cls.object_as<as3::ClassObject>()->record;
  Value first = as3::get_property_by_name(f.vm(), cls, "sm");
  Value second = as3::get_property_by_name(f.vm(), cls, "sm");
  // Each read of sm makes a new closure object, yet strict_equals treats closures of the same
  // method and receiver as equal.
  EXPECT_NE(first.object_ptr(), second.object_ptr());
  EXPECT_TRUE(as3::strict_equals(first, second));  // same method, same receiver
  auto* fn = first.object_as<as3::Function>();
  ASSERT_NE(fn, nullptr);
  EXPECT_TRUE(fn->bound);
  EXPECT_EQ(fn->receiver.object_ptr(), cls.object_ptr());
  EXPECT_EQ(fn->owner, record);
  EXPECT_EQ(fn->scope_chain, f->class_scope_chain(record));  // cached: one chain per class
  ASSERT_EQ(fn->scope_chain->size(), 2u);  // where newclass ran (the global scope), then the class
  EXPECT_EQ((*fn->scope_chain)[0].object_ptr(), f->global_object.get());
  EXPECT_EQ((*fn->scope_chain)[1].object_ptr(), cls.object_ptr());
  // Called with 1 as this, the closure still returns the class, because the bound receiver wins.
  EXPECT_EQ(as3::call_function(f.vm(), first, num(1), {}).object_ptr(), cls.object_ptr());

  Value one = f->construct(cls, {}), two = f->construct(cls, {});
  Value m1 = as3::get_property_by_name(f.vm(), one, "im");
  // Instance method closures are also made afresh on each read, and closures bound to different
  // instances are not equal.
  EXPECT_NE(m1.object_ptr(), as3::get_property_by_name(f.vm(), one, "im").object_ptr());
  EXPECT_FALSE(as3::strict_equals(m1, as3::get_property_by_name(f.vm(), two, "im")));

  // capture_scope_chain appends the current scope stack to the captured outer scopes. One captured
  // entry plus two on the stack gives 3 entries, the last being the top of the stack. A null
  // capture with an empty stack gives an empty chain.
  auto captured = as3::make_ref<const std::vector<Value>>(std::vector<Value>{num(1)});
  std::vector<Value> stack{num(2), num(3)};
  as3::ScopeChain chain = as3::capture_scope_chain(captured, stack);
  ASSERT_EQ(chain->size(), 3u);
  EXPECT_EQ(as3::to_number((*chain)[2]), 3);
  EXPECT_EQ(as3::capture_scope_chain(nullptr, {})->size(), 0u);
}

}  // namespace
