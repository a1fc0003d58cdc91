// Trait tables, interface aliases, activation slot ids and slot initialisation.
#include <gtest/gtest.h>

#include "script/class_object.h"
#include "tests/vm/vm_fixture.h"

namespace {

using as3::TraitEntry;
using as3::Value;

// Resolves a multiname index to its name id and namespace set, then looks it up with find_trait;
// the result is null when no trait matches.
const TraitEntry* find(VmFixture& f, const as3::TraitTable& table, uint32_t multiname) {
  const as3::AbcMultiname& mn = f.mn(multiname);
  return as3::find_trait(table, mn.name_id, mn.namespaces);
}

// Goes from the class definition's ClassObject to its ScriptClass record.
as3::ScriptClass* record_of(VmFixture& f, std::string_view name) {
  return f->get_definition(name).object_as<as3::ClassObject>()->record;
}

// Base declares the accessor v, methods m and keep, and slot s. Sub overrides m and only the
// setter of v, and redeclares s. Each entry records the class that owns each half or method.
TEST(ClassModel, AccessorHalvesMergeAndOverridesReplace) {
  AbcAssembler a;
  uint32_t v = a.qname("v"), m = a.qname("m"), keep = a.qname("keep"), s = a.qname("s");
  uint32_t base_name = a.qname("Base"), sub_name = a.qname("Sub");
  uint32_t get1 = method_returning_this(a), set1 = method_returning_this(a), m1 = method_returning_this(a);
  uint32_t m2 = method_returning_this(a), set2 = method_returning_this(a), keep1 = method_returning_this(a);
  AbcClassDesc base{.name = base_name};
  // The setter of v is declared before its getter, yet both land in the same entry.
  base.instance_traits.setter(v, set1).getter(v, get1).method(m, m1).method(keep, keep1).slot(s);
  uint32_t b = a.add_class(base);
  AbcClassDesc sub{.name = sub_name, .super_name = base_name};
  sub.instance_traits.method(m, m2).setter(v, set2).slot(s);
  uint32_t c = a.add_class(sub);
  class_script(a, {{base_name, b}, {sub_name, c, base_name}});
  VmFixture f(a);
  as3::ScriptClass* rb = record_of(f, "Base");
  as3::ScriptClass* rs = record_of(f, "Sub");

  const TraitEntry* bv = find(f, rb->instance_traits, v);
  ASSERT_NE(bv, nullptr);
  EXPECT_EQ(bv->kind, TraitEntry::Accessor);  // setter first, getter second: one entry
  EXPECT_EQ(bv->getter_index, static_cast<int>(get1));
  EXPECT_EQ(bv->setter_index, static_cast<int>(set1));

  // Sub's v keeps Base's getter and takes its own setter, and each half names its owning class.
  const TraitEntry* sv = find(f, rs->instance_traits, v);
  EXPECT_EQ(sv->setter_index, static_cast<int>(set2));
  EXPECT_EQ(sv->setter_class, rs);
  EXPECT_EQ(sv->getter_index, static_cast<int>(get1));  // the inherited half stays
  EXPECT_EQ(sv->getter_class, rb);
  const TraitEntry* sm = find(f, rs->instance_traits, m);
  EXPECT_EQ(sm->method_index, static_cast<int>(m2));
  EXPECT_EQ(sm->method_class, rs);
  EXPECT_EQ(f->abc.multinames[m].name_id, f.mn(m).name_id);
  EXPECT_EQ(rs->instance_traits.at(f.mn(m).name_id).size(), 1u);  // replaced, not added
  // keep is not overridden, so Sub's entry still names Base.
  EXPECT_EQ(find(f, rs->instance_traits, keep)->method_class, rb);
  // The redeclared slot gets a new index; the inherited one stays in the list.
  EXPECT_EQ(find(f, rb->instance_traits, s)->slot_index, 0);
  EXPECT_EQ(find(f, rs->instance_traits, s)->slot_index, 1);
  // Sub's instance_slots holds both the inherited s and the redeclared one.
  EXPECT_EQ(rs->instance_slots.size(), 2u);
  EXPECT_TRUE(rs->static_traits.empty());  // statics are not inherited
}

// Three slots named x are declared: under an empty namespace set, under the public namespace and
// under a private one. Lookup through the public qname finds slot 1. Lookup through the private
// qname, an empty set or a set holding both finds slot 2. A package namespace that declared
// nothing finds none. The empty-set declaration is stored under namespace id 0, and no lookup here
// returns its slot.
TEST(ClassModel, EmptyNamespaceSetsAndLookupOrder) {
  AbcAssembler a;
  uint32_t priv = a.ns(as3::kNsPrivate, "p");
  uint32_t x_none = a.multiname("x", a.ns_set({}));
  uint32_t x_pub = a.qname("x");
  uint32_t x_priv = a.qname(priv, "x");
  uint32_t x_both = a.multiname("x", a.ns_set({a.package_ns(), priv}));
  uint32_t x_other = a.qname(a.ns(as3::kNsPackage, "elsewhere"), "x");
  uint32_t name = a.qname("C");
  AbcClassDesc desc{.name = name};
  desc.instance_traits.slot(x_none).slot(x_pub).slot(x_priv);
  uint32_t c = a.add_class(desc);
  class_script(a, {{name, c}});
  VmFixture f(a);
  as3::ScriptClass* r = record_of(f, "C");
  const auto& entries = r->instance_traits.at(f.mn(x_pub).name_id);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].namespace_id, 0u);
  struct Case {
    uint32_t multiname;
    int slot;
  } cases[] = {{x_none, 2}, {x_pub, 1}, {x_priv, 2}, {x_both, 2}, {x_other, -1}};
  for (const Case& k : cases) {
    const TraitEntry* e = find(f, r->instance_traits, k.multiname);
    EXPECT_EQ(e ? e->slot_index : -1, k.slot) << k.multiname;
  }
}

TEST(ClassModel, InterfaceMembersAreAliasedToThePublicImplementation) {
  AbcAssembler a;
  uint32_t ns_i = a.ns(as3::kNsNamespace, "I");
  uint32_t ns_j = a.ns(as3::kNsNamespace, "J");
  uint32_t ns_k = a.ns(as3::kNsNamespace, "K");
  uint32_t i_name = a.qname("I"), j_name = a.qname("J"), k_name = a.qname("K");
  uint32_t run_i = a.qname(ns_i, "run"), run_j = a.qname(ns_j, "run"), stop_i = a.qname(ns_i, "stop");
  uint32_t walk_k = a.qname(ns_k, "walk");
  // One bodiless method serves as the declaration of every interface member.
  uint32_t decl = a.method({});
  AbcClassDesc ki{.name = k_name, .flags = as3::kInstanceInterface};
  ki.instance_traits.method(walk_k, decl);
  uint32_t k = a.add_class(ki);
  AbcClassDesc ii{.name = i_name, .flags = as3::kInstanceInterface, .interfaces = {k_name}};
  ii.instance_traits.method(run_i, decl).method(stop_i, decl);
  uint32_t i = a.add_class(ii);
  AbcClassDesc jj{.name = j_name, .flags = as3::kInstanceInterface};
  jj.instance_traits.method(run_j, decl);
  uint32_t j = a.add_class(jj);
  uint32_t base_name = a.qname("Base"), sub_name = a.qname("Sub");
  uint32_t run = a.qname("run"), walk = a.qname("walk");
  uint32_t run_m = method_returning_this(a), walk_m = method_returning_this(a);
  AbcClassDesc base{.name = base_name, .interfaces = {i_name, j_name}};
  base.instance_traits.method(run, run_m).method(walk, walk_m);
  uint32_t b = a.add_class(base);
  uint32_t s = a.add_class({.name = sub_name, .super_name = base_name});
  class_script(a, {{k_name, k}, {i_name, i}, {j_name, j}, {base_name, b}, {sub_name, s, base_name}});
  VmFixture f(a);
  for (std::string_view cls : {"Base", "Sub"}) {
    as3::ScriptClass* r = record_of(f, cls);
    for (uint32_t qualified : {run_i, run_j, run}) {
      const TraitEntry* e = find(f, r->instance_traits, qualified);
      ASSERT_NE(e, nullptr) << cls << " " << qualified;
      EXPECT_EQ(e->method_index, static_cast<int>(run_m));
    }
    // Through the super-interface K of I.
    ASSERT_NE(find(f, r->instance_traits, walk_k), nullptr) << cls;
    EXPECT_EQ(find(f, r->instance_traits, walk_k)->method_index, static_cast<int>(walk_m));
    // stop is declared by I but implemented by no one: no alias.
    EXPECT_EQ(find(f, r->instance_traits, stop_i), nullptr) << cls;
  }
  EXPECT_EQ(record_of(f, "Sub")->instance_traits.at(f.mn(run).name_id).size(), 3u);
}

// A method body's own traits become an activation class, made once per body index.
TEST(ClassModel, ActivationSlotIdsAndSlotInitialisation) {
  AbcAssembler a;
  uint32_t int_t = a.qname("int");
  AbcBodyDesc body;
  // p is an int slot with id 1 and no constant; q is untyped, with id 3 and the string "s".
  body.traits.slot(a.qname("p"), int_t, {}, 1).slot(a.qname("q"), 0, a.string_value("s"), 3);
  AbcCode code;
  code.returnvoid();
  uint32_t m = a.method({}, code, body);
  a.script(AbcCode().returnvoid());
  VmFixture f(a);
  int body_index = f->abc.methods[m].body;
  as3::ScriptClass* act = f->activation_class(body_index);
  EXPECT_EQ(act, f->activation_class(body_index));  // made once per body
  EXPECT_EQ(act->name, "activation");
  // slot_ids maps each declared slot id to its slot index, with -1 for ids 0 and 2, which no trait
  // uses.
  EXPECT_EQ(act->slot_ids, (std::vector<int>{-1, 0, -1, 1}));

  // The object starts with five slots of 9, so the test sees init_slots cut it down to the class's
  // two slots and overwrite them with their defaults: 0 for the int slot and "s" for the other.
  as3::Object object;
  object.slots.assign(5, num(9));
  f->init_slots(object, act->instance_slots);
  ASSERT_EQ(object.slots.size(), 2u);  // extra slots are dropped
  EXPECT_EQ(as3::to_number(object.slots[0]), 0);
  EXPECT_EQ(as3::to_string(object.slots[1]), "s");
}

}  // namespace
