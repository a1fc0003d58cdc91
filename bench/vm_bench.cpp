// Property access through the class model: the operations behind getproperty and behind the
// plain-name entry points that natives call.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "script/ref.h"
#include "script/vm.h"
#include "tests/support/abc_assembler.h"

namespace {

using as3::Value;

// class Hero { var hp:int = 5; var a, b, c, d; function get level() { return 7 }
//   function m1() ... function m8() }: a class with a few more members than the one read.
struct Program {
  AbcAssembler a;
  // Default initializers run in declaration order, so a exists before these names are interned in
  // it and before the constructor uses it.
  uint32_t hero = a.qname("Hero"), hp = a.qname("hp"), level = a.qname("level");
  std::unique_ptr<as3::Vm> vm;
  // Filled by the constructor once vm exists.
  Value instance;

  Program() {
    AbcCode get_level;
    // The level getter's body: push 7 and return it.
    get_level.pushbyte(7).returnvalue();
    AbcCode self;
    self.getlocal_0().returnvalue();
    // One body that returns its receiver, shared by m1 to m8 to widen the trait table.
    uint32_t self_method = a.method({}, self);
    AbcClassDesc desc{.name = hero};
    desc.instance_traits.slot(hp, a.qname("int"), a.int_value(5)).getter(level, a.method({}, get_level));
    for (const char* name : {"a", "b", "c", "d"})
      desc.instance_traits.slot(a.qname(name));
    for (const char* name : {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"}) {
      desc.instance_traits.method(a.qname(name), self_method);
    }
    uint32_t c = a.add_class(desc);
    AbcCode init;
    // The script's init creates the class and stores it under the name Hero, which get_definition
    // below then finds.
    init.getlocal_0().pushscope().getscopeobject(0).pushnull().newclass(c).initproperty(hero).returnvoid();
    a.script(init, AbcTraits().class_(hero, c));
    vm = std::make_unique<as3::Vm>(a.parse());
    instance = vm->construct(vm->get_definition("Hero"), {});
  }
};

void BM_SlotRead(benchmark::State& state) {
  Program p;
  // Resolved once from the parsed file through the index qname returned, so the loop times only
  // the lookup and the read.
  const as3::AbcMultiname& hp = p.vm->abc.multinames[p.hp];
  for (auto _ : state) {
    Value v = p.vm->get_property(p.instance, hp, Value());
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_SlotRead);

void BM_GetterCall(benchmark::State& state) {
  Program p;
  const as3::AbcMultiname& level = p.vm->abc.multinames[p.level];
  for (auto _ : state) {
    // Same path as BM_SlotRead, but the trait is a getter, so each read also runs get_level's
    // code.
    Value v = p.vm->get_property(p.instance, level, Value());
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_GetterCall);

void BM_SlotReadByName(benchmark::State& state) {
  Program p;
  for (auto _ : state) {
    // The name is passed as a C string on each call, as natives pass it, rather than as a
    // multiname.
    Value v = as3::get_property_by_name(*p.vm, p.instance, "hp");
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_SlotReadByName);

void BM_DynamicReadByName(benchmark::State& state) {
  Program p;
  // A plain Object with no class traits, so gamma is found among five dynamic properties.
  Value object = as3::make_object_value(as3::make_ref<as3::Object>());
  for (const char* name : {"alpha", "beta", "gamma", "delta", "epsilon"}) {
    as3::set_property_by_name(*p.vm, object, name, Value::number(1));
  }
  for (auto _ : state) {
    Value v = as3::get_property_by_name(*p.vm, object, "gamma");
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_DynamicReadByName);

}  // namespace
