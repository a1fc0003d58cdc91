// A virtual machine over an assembled bytecode file, with a global trace whose lines the test reads,
// and small builders for the scripts and classes the tests of the class model need.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/vm.h"
#include "support/abc_assembler.h"
#include "support/script_fixture.h"

class VmFixture : public script_test::ScriptMachine {
 public:
  using ScriptMachine::ScriptMachine;

  // The record of the multiname at that index.
  const as3::AbcMultiname& mn(uint32_t index) { return vm().abc.multinames.at(index); }
  // The interned id of the namespace at that pool index.
  uint32_t ns_id(uint32_t ns_index) { return static_cast<uint32_t>(vm().abc.namespaces.at(ns_index).id); }
};

using script_test::num;
using script_test::str;

// One-instruction method bodies.
inline uint32_t method_returning_this(AbcAssembler& a, std::string name = "self") {
  AbcCode c;
  c.getlocal_0().returnvalue();
  return a.method({.name = std::move(name)}, c);
}
inline uint32_t method_returning_arg(AbcAssembler& a, std::string name = "first") {
  AbcCode c;
  c.getlocal_1().returnvalue();
  return a.method({.params = {0}, .name = std::move(name)}, c);
}
inline uint32_t method_returning_string(AbcAssembler& a, std::string_view text) {
  AbcCode c;
  c.pushstring(a.str(text)).returnvalue();
  return a.method({.name = std::string(text)}, c);
}
// A method that traces its text and returns nothing.
inline uint32_t method_tracing(AbcAssembler& a, std::string_view text) {
  uint32_t trace = a.qname("trace");
  AbcCode c;
  c.findpropstrict(trace).pushstring(a.str(text)).callpropvoid(trace, 1).returnvoid();
  return a.method({.name = std::string(text)}, c);
}

// A class defined at global scope by class_script: its name multiname, class index and the
// multiname of its base class (0: none).
struct ClassDef {
  uint32_t name;
  uint32_t index;
  uint32_t base = 0;
};

// A script whose initialiser creates the classes in order and stores each under its name; the
// script also declares `extra` traits.
inline uint32_t class_script(AbcAssembler& a, const std::vector<ClassDef>& defs, AbcTraits extra = {}) {
  AbcCode init;
  init.getlocal_0().pushscope();
  for (const ClassDef& d : defs) {
    init.getscopeobject(0);
    if (d.base) {
      init.getlex(d.base);
    } else {
      init.pushnull();
    }
    init.newclass(d.index).initproperty(d.name);
    extra.class_(d.name, d.index);
  }
  init.returnvoid();
  return a.script(init, extra);
}

// Arguments for a call.
inline std::span<const as3::Value> args(const std::vector<as3::Value>& values) {
  return values;
}
