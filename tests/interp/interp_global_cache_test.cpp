// The machine's cache of global lookups keeps no script object alive: a value a global no longer
// holds is let go when the global is written, and the captured chains it remembers as searched are
// known by identity only, so that a chain made later in a freed chain's storage is searched anew.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/array.h"
#include "script/function.h"
#include "script/ref.h"
#include "tests/interp/interp_fixture.h"

namespace {

using as3::Value;
using interp_test::describe;
using interp_test::Program;

// A program with a global variable g (a slot of its script) and methods that read and write it.
struct GlobalProgram {
  Program p;
  uint32_t g = p.a.qname("g");
  uint32_t read = 0;   // returns g, read with getlex
  uint32_t write = 0;  // sets g to its argument

  GlobalProgram() {
    AbcCode init;
    init.returnvoid();
    p.a.script(init, AbcTraits().slot(g));
    AbcCode read_code;
    read_code.getlex(g).returnvalue();
    read = p.method(read_code, {.name = "read"});
    AbcCode write_code;
    write_code.findpropstrict(g).getlocal_1().setproperty(g).returnvoid();
    write = p.method(write_code, {.params = {0}, .name = "write"});
  }

  // Runs the script's initialiser (the first read of g), which sets g to its default.
  void start() { p.call(read); }

  // A closure of `read` made in a fresh activation, which declares g (holding "local") or not.
  uint32_t maker(bool declares) {
    AbcCode code;
    code.newactivation().dup().pushscope();
    if (declares) code.dup().pushstring(p.a.str("local")).setslot(1);
    code.newfunction(read).returnvalue();
    AbcBodyDesc body;
    if (declares) body.traits.slot(g, 0, {}, 1);
    return p.method(code, {.name = declares ? "declaring" : "plain", .flags = as3::kMethodNeedActivation},
                    body);
  }
};

TEST(GlobalLookupCache, AValueTheGlobalNoLongerHoldsIsLetGo) {
  GlobalProgram program;
  program.start();
  as3::WeakRef<as3::Object> weak;
  {
    const Value array = as3::make_object_value(as3::make_array({}));
    weak = array.as_object();
    program.p.call(program.write, {array});
    EXPECT_EQ(program.p.call(program.read).object_ptr(), array.object_ptr());
  }
  program.p.call(program.write, {Value::null()});
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(describe(program.p.call(program.read)), "null");
}

TEST(GlobalLookupCache, AChainMadeWhereAFreedOneWasIsSearchedAnew) {
  GlobalProgram program;
  const uint32_t plain = program.maker(false);
  const uint32_t declaring = program.maker(true);
  program.start();
  program.p.call(program.write, {as3::make_string_value("global")});
  as3::Vm& vm = program.p.vm();
  // Chains of one scope each, made and freed in turn: the allocator hands the same storage back.
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(describe(as3::call_function(vm, program.p.call(plain), Value(), {})), "string global") << i;
    EXPECT_EQ(describe(as3::call_function(vm, program.p.call(declaring), Value(), {})), "string local") << i;
  }
}

}  // namespace
