// AbcFile::parse (with validation) on a generated file of a few megabytes shaped like a game's
// compiled code: many classes in packages, each with fields, accessors and methods with bodies.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "script/abc_file.h"
#include "tests/support/abc_assembler.h"

namespace {

// prefix + n, built in place (GCC 12 warns falsely about "literal" + std::string temporaries).
std::string numbered(std::string prefix, int n) {
  // Appending to the parameter, which is taken by value, and returning it gives the result without
  // a separate temporary; numbered("C", 7) gives "C7".
  prefix += std::to_string(n);
  return prefix;
}

// Builds a file of class_count classes spread over 40 packages (class c goes into "game.partN"
// with N = c % 40), each extending the same base name, with 8 private slots, 12 methods and one
// constant class slot.
std::vector<uint8_t> make_file(int class_count) {
  AbcAssembler a;
  uint32_t int_t = a.qname("int");
  uint32_t number_t = a.qname("Number");
  uint32_t string_t = a.qname("String");
  uint32_t trace = a.qname("trace");
  AbcTraits script_traits;
  uint32_t base = a.qname("starling.display.Sprite");
  for (int c = 0; c < class_count; ++c) {
    std::string pkg = numbered("game.part", c % 40);
    uint32_t ns = a.package_ns(pkg);
    // Each class gets its own private namespace, made distinct by the text "pkg:Cc", so the slot
    // names m0 to m7 are separate names in every class.
    uint32_t priv = a.ns_unique(as3::kNsPrivate, numbered(pkg + ":C", c));
    uint32_t name = a.qname(ns, numbered("C", c));
    AbcTraits inst;
    for (int f = 0; f < 8; ++f) {
      // Odd f gives an int slot and even f a Number slot, each starting at the value f.
      inst.slot(a.qname(priv, numbered("m", f)), f % 2 ? int_t : number_t, a.int_value(f));
    }
    for (int m = 0; m < 12; ++m) {
      uint32_t method_name = a.qname(ns, numbered("method", m));
      AbcCode code;
      AbcLabel loop = code.new_label(), done = code.new_label();
      code.getlocal_0().pushscope().pushbyte(0).setlocal_2();
      code.bind(loop).getlocal_2().getlocal_1().ifge(done);
      code.findpropstrict(trace).pushstring(a.str(numbered("line ", c * 12 + m))).getlocal_2().add();
      code.callpropvoid(trace, 1).getlocal_0().getproperty(a.qname(priv, numbered("m", m % 8)));
      code.getlocal_2().add().getlocal_0().swap().setproperty(a.qname(priv, numbered("m", m % 8)));
      code.inclocal_i(2).jump(loop).bind(done).getlocal_0().returnvalue();
      uint32_t method = a.method({.params = {int_t}, .ret = string_t, .name = numbered("method", m)}, code);
      // Method 10 becomes a getter named method10 and method 11 a setter under the same name, so
      // every class has one getter and setter pair beside ten plain methods.
      if (m == 10) {
        inst.getter(method_name, method);
      } else if (m == 11) {
        inst.setter(a.qname(ns, "method10"), method);
      } else {
        inst.method(method_name, method);
      }
    }
    uint32_t cls =
        a.add_class({.name = name,
                     .super_name = base,
                     .protected_ns = a.ns(as3::kNsProtected, pkg),
                     .instance_traits = inst,
                     .class_traits = AbcTraits().const_(a.qname(ns, "ID"), int_t, a.int_value(c))});
    script_traits.class_(name, cls);
  }
  // The script's initializer only pushes its scope and returns; its traits name every class.
  a.script(AbcCode().getlocal_0().pushscope().returnvoid(), script_traits);
  return a.bytes();
}

void BM_AbcParse(benchmark::State& state) {
  const std::vector<uint8_t> file = make_file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The parse takes the bytes by move, so each iteration copies the file, and the copy is inside
    // the timed loop.
    std::vector<uint8_t> bytes = file;
    as3::AbcFile abc;
    as3::AbcFile::parse(abc, std::move(bytes));
    benchmark::DoNotOptimize(abc.bodies.data());
  }
  // Bytes processed is iterations times the file size, so the report shows input throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
  state.counters["file_bytes"] = static_cast<double>(file.size());
}

}  // namespace

BENCHMARK(BM_AbcParse)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
