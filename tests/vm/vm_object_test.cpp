// The machine itself: what construction builds, current_vm, and what destruction releases.
#include <gtest/gtest.h>

#include <memory>

#include "script/class_object.h"
#include "script/ref.h"
#include "tests/vm/vm_fixture.h"

namespace {

using as3::Value;

TEST(VmObject, ConstructionBuildsTablesAndRunsNoScript) {
  AbcAssembler a;
  uint32_t pub = a.package_ns("");
  uint32_t plain_a = a.ns(as3::kNsNamespace, "a");
  uint32_t pkg_a = a.ns(as3::kNsPackage, "a");
  uint32_t priv = a.ns(as3::kNsPrivate, "p");
  uint32_t internal = a.ns(as3::kNsPackageInternal, "q");
  uint32_t x_pub = a.qname(pub, "x");
  uint32_t x_a = a.qname(pkg_a, "x");
  uint32_t y_none = a.multiname("y", a.ns_set({}));
  uint32_t z_priv = a.qname(priv, "z");
  uint32_t trace = a.qname("trace");
  AbcCode loud;
  loud.findpropstrict(trace).pushstring(a.str("ran")).callpropvoid(trace, 1).returnvoid();
  a.script(loud, AbcTraits().slot(x_a).slot(y_none));
  a.script(loud, AbcTraits().slot(x_pub).slot(z_priv));
  (void)plain_a;
  (void)internal;
  VmFixture f(a);
  as3::Vm& vm = f.vm();

  EXPECT_EQ(vm.public_namespace, f.ns_id(pub));
  EXPECT_EQ(vm.namespace_names.at(f.ns_id(pkg_a)), "a");  // plain and package "a" share one id
  EXPECT_EQ(vm.namespace_names.count(f.ns_id(priv)), 0u);
  EXPECT_EQ(vm.namespace_names.count(f.ns_id(internal)), 0u);

  const auto& xs = vm.script_traits.at("x");
  ASSERT_EQ(xs.size(), 2u);  // one per declaring script, in script order
  EXPECT_EQ(xs[0].script_index, 0u);
  EXPECT_EQ(xs[0].namespace_id, f.ns_id(pkg_a));
  EXPECT_EQ(xs[1].script_index, 1u);
  EXPECT_EQ(xs[1].namespace_id, f.ns_id(pub));
  EXPECT_EQ(vm.script_traits.at("y")[0].namespace_id, 0u);  // empty namespace set
  EXPECT_TRUE(vm.script_traits.at("z")[0].value.is_undefined());

  EXPECT_EQ(vm.script_initialized, (std::vector<uint8_t>{0, 0}));
  EXPECT_FALSE(vm.global_object->dynamic_properties);
  EXPECT_TRUE(f.lines.empty());
  EXPECT_EQ(vm.call_depth, 0);
  EXPECT_FALSE(vm.verbose);
  EXPECT_TRUE(vm.native_classes.count("Object"));  // the built-in classes are registered
}

TEST(VmObject, FileWithoutPublicNamespaceLeavesItZero) {
  AbcAssembler a;
  AbcCode init;
  init.returnvoid();
  a.script(init, AbcTraits().slot(a.qname(a.ns(as3::kNsPrivate, "p"), "x")));
  VmFixture f(a);
  EXPECT_EQ(f->public_namespace, 0u);
}

as3::NativeClass starling_event, flash_event;

// Classes are registered by bare name, several per name in registration order; registering again
// with an empty factory keeps the factory the descriptor has.
TEST(VmObject, RegistryKeepsEveryClassOfANameInOrder) {
  AbcAssembler a;
  a.script(AbcCode().returnvoid());
  VmFixture f(a);
  f->add_class(starling_event, "starling.events", "Event", nullptr,
               [](as3::Vm&) -> as3::Ref<as3::Object> { return as3::make_ref<as3::Object>(); });
  f->add_class(flash_event, "flash.events", "Event", &starling_event, {});
  EXPECT_EQ(f->native_classes.at("Event"), (std::vector<as3::NativeClass*>{&starling_event, &flash_event}));
  EXPECT_EQ(f->get_definition("flash.events.Event").object_ptr(), flash_event.class_object.get());
  EXPECT_EQ(f->get_definition("starling.events.Event").object_ptr(), starling_event.class_object.get());
  auto old_class_object = starling_event.class_object;
  f->add_class(starling_event, "starling.events", "Event", nullptr, {});
  EXPECT_TRUE(starling_event.factory);  // kept
  EXPECT_NE(starling_event.class_object, old_class_object);
  EXPECT_TRUE(f->construct(Value::object(starling_event.class_object), {}).is_object());
  EXPECT_EQ(f->native_classes.at("Event").size(), 3u);
}

TEST(VmObject, CurrentVmFollowsTheNewestMachine) {
  AbcAssembler a;
  a.script(AbcCode().returnvoid());
  auto first = std::make_unique<as3::Vm>(a.parse());
  EXPECT_EQ(as3::current_vm, first.get());
  auto second = std::make_unique<as3::Vm>(a.parse());
  EXPECT_EQ(as3::current_vm, second.get());
  first.reset();
  EXPECT_EQ(as3::current_vm, second.get());
  second.reset();
  EXPECT_EQ(as3::current_vm, nullptr);
}

// class C { static var s; static function m() {} }: a closure of m stored in s holds the class's
// scope chain, which holds the class object, which holds s: a cycle that only the machine's
// destruction can break.
struct StaticCycle {
  AbcAssembler a;
  uint32_t c_name = a.qname("C");
  uint32_t c;
  StaticCycle() {
    AbcClassDesc desc{.name = c_name};
    desc.class_traits.slot(a.qname("s")).method(a.qname("m"), method_returning_this(a));
    c = a.add_class(desc);
    class_script(a, {{c_name, c}});
  }
};

TEST(VmObject, DestructionReleasesStaticsHeldInCycles) {
  StaticCycle program;
  as3::WeakRef<as3::Object> class_object;
  as3::WeakRef<as3::Object> global;
  {
    VmFixture f(program.a);
    Value cls = f->get_definition("C");
    Value closure = as3::get_property_by_name(f.vm(), cls, "m");
    as3::set_property_by_name(f.vm(), cls, "s", closure);
    as3::set_property_by_name(f.vm(), Value::object(f->global_object), "kept", closure);
    class_object = cls.as_object();
    global = f->global_object;
  }
  EXPECT_TRUE(class_object.expired());
  EXPECT_TRUE(global.expired());
}

// Values stored on the class objects of native classes (Array.cache = obj) go with the machine,
// not with the static descriptors at the program's exit.
TEST(VmObject, DestructionReleasesValuesOnNativeClassObjects) {
  AbcAssembler a;
  a.script(AbcCode().returnvoid());
  as3::WeakRef<as3::Object> stored;
  as3::WeakRef<as3::Object> array_class;
  {
    VmFixture f(a);
    Value cls = f->get_definition("Array");
    auto cache = as3::make_ref<as3::Object>();
    cache->set_dynamic(str("class"), cls);  // a cycle through the class object
    as3::set_property_by_name(f.vm(), cls, "cache", Value::object(cache));
    stored = cache;
    array_class = cls.as_object();
  }
  EXPECT_TRUE(stored.expired());
  EXPECT_TRUE(array_class.expired());
  EXPECT_EQ(as3::array_native_class.class_object, nullptr);
}

// An instance method reads the static v through its class scope chain. Each machine must see its
// own class, even when its record lands where the previous machine's record was.
TEST(VmObject, EachMachineHasItsOwnScopeChains) {
  AbcAssembler a;
  uint32_t v = a.qname("v");
  uint32_t c_name = a.qname("C");
  AbcCode read;
  read.getlocal_0().pushscope().getlex(v).returnvalue();
  AbcClassDesc desc{.name = c_name};
  desc.class_traits.slot(v, 0, a.int_value(7));
  desc.instance_traits.method(a.qname("read"), a.method({.name = "read"}, read));
  uint32_t c = a.add_class(desc);
  class_script(a, {{c_name, c}});

  for (int round = 0; round < 3; ++round) {
    VmFixture f(a);
    Value cls = f->get_definition("C");
    Value instance = f->construct(cls, {});
    EXPECT_EQ(as3::to_number(as3::call_property_by_name(f.vm(), instance, "read", {})), 7) << round;
    as3::set_property_by_name(f.vm(), cls, "v", num(100 + round));
    EXPECT_EQ(as3::to_number(as3::call_property_by_name(f.vm(), instance, "read", {})), 100 + round);
  }
}

}  // namespace
