// Validation after reading: "Main.abc" comes from a cache directory, so every index, size and
// count it holds is checked once before the virtual machine walks the record.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/abc_file.h"
#include "tests/support/abc_assembler.h"

using as3::AbcFile;

namespace {

struct Case {
  const char* what;
  std::function<void(AbcAssembler&)> build;
  std::string error;  // "" when the file is good
};

// Each case builds into its own fresh AbcAssembler, so records from one case never leak into the
// next. EXPECT_EQ lets a failing case report and the loop go on, and the what text names which
// case failed.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    AbcAssembler a;
    c.build(a);
    EXPECT_EQ(abc_parse_error(a.bytes()), c.error) << c.what;
  }
}

// The smallest code body, a lone returnvoid, for scripts and methods whose code does not matter to
// the case.
AbcCode ret() {
  return AbcCode().returnvoid();
}

}  // namespace

// Each case plants index 99 in one field and expects the error that names that field's pool and
// 99.
TEST(AbcValidation, IndexesOutsideTheirPools) {
  constexpr uint32_t kBad = 99;
  const std::string mn = "ABC: bad multiname index 99";
  const std::string method = "ABC: bad method index 99";
  // The first case shows that a file with only a script passes, so every later case fails only
  // because of its planted index.
  run_cases({
      {"good file", [](AbcAssembler& a) { a.script(ret()); }, ""},
      {"method return type", [](AbcAssembler& a) { a.method({.ret = kBad}); }, mn},
      {"method parameter type",
       [](AbcAssembler& a) {
         a.method({.params = {0, kBad}});
       },
       mn},
      {"int default",
       [](AbcAssembler& a) {
         // The kind of a default chooses the pool its index is checked against (int, uint, double,
         // string or namespace), and the error names that pool.
         a.method({.params = {0}, .defaults = {{as3::kConstInt, kBad}}});
       },
       "ABC: bad int index 99"},
      {"uint default",
       [](AbcAssembler& a) {
         a.method({.params = {0}, .defaults = {{as3::kConstUInt, kBad}}});
       },
       "ABC: bad uint index 99"},
      {"double default",
       [](AbcAssembler& a) {
         a.method({.params = {0}, .defaults = {{as3::kConstDouble, kBad}}});
       },
       "ABC: bad double index 99"},
      {"string default",
       [](AbcAssembler& a) {
         a.method({.params = {0}, .defaults = {{as3::kConstUtf8, kBad}}});
       },
       "ABC: bad string index 99"},
      {"namespace default",
       [](AbcAssembler& a) {
         a.method({.params = {0}, .defaults = {{as3::kNsPackage, kBad}}});
       },
       "ABC: bad namespace index 99"},
      {"null default ignores its index",
       [](AbcAssembler& a) {
         // A null default has no pool behind it, so its index 99 is never checked and the file
         // passes.
         a.method({.params = {0}, .defaults = {{as3::kConstNull, kBad}}});
       },
       ""},
      {"int default at entry 0",
       [](AbcAssembler& a) {
         // Entry 0 of the int pool is accepted as a default here; the file passes.
         a.method({.params = {0}, .defaults = {{as3::kConstInt, 0}}});
       },
       ""},
      {"more defaults than parameters",
       [](AbcAssembler& a) {
         // Two defaults for one parameter are rejected even though each default on its own is a
         // valid null.
         a.method({.params = {0}, .defaults = {AbcConst::null_value(), AbcConst::null_value()}});
       },
       "ABC: more defaults than parameters"},
      {"type name parameter", [](AbcAssembler& a) { a.type_name(a.qname("Vector"), {kBad}); }, mn},
      {"instance name", [](AbcAssembler& a) { a.add_class({.name = kBad}); }, mn},
      {"super name", [](AbcAssembler& a) { a.add_class({.name = a.qname("C"), .super_name = kBad}); }, mn},
      {"interface", [](AbcAssembler& a) { a.add_class({.name = a.qname("C"), .interfaces = {kBad}}); }, mn},
      {"protected namespace",
       [](AbcAssembler& a) { a.add_class({.name = a.qname("C"), .protected_ns = kBad}); },
       "ABC: bad namespace index 99"},
      {"iinit", [](AbcAssembler& a) { a.add_class({.name = a.qname("C"), .iinit = kBad}); }, method},
      {"cinit", [](AbcAssembler& a) { a.add_class({.name = a.qname("C"), .cinit = kBad}); }, method},
      {"script init", [](AbcAssembler& a) { a.script(kBad); }, method},
      {"trait name", [](AbcAssembler& a) { a.script(ret(), AbcTraits().slot(kBad)); }, mn},
      {"slot type", [](AbcAssembler& a) { a.script(ret(), AbcTraits().slot(a.qname("s"), kBad)); }, mn},
      {"slot value",
       [](AbcAssembler& a) {
         a.script(ret(), AbcTraits().slot(a.qname("s"), 0, {as3::kConstDouble, kBad}));
       },
       "ABC: bad double index 99"},
      {"const value",
       [](AbcAssembler& a) {
         a.script(ret(), AbcTraits().const_(a.qname("s"), 0, {as3::kConstUtf8, kBad}));
       },
       "ABC: bad string index 99"},
      {"method trait", [](AbcAssembler& a) { a.script(ret(), AbcTraits().method(a.qname("m"), kBad)); },
       method},
      {"getter trait", [](AbcAssembler& a) { a.script(ret(), AbcTraits().getter(a.qname("m"), kBad)); },
       method},
      {"setter trait", [](AbcAssembler& a) { a.script(ret(), AbcTraits().setter(a.qname("m"), kBad)); },
       method},
      {"function trait", [](AbcAssembler& a) { a.script(ret(), AbcTraits().function(a.qname("m"), kBad)); },
       method},
      {"class trait", [](AbcAssembler& a) { a.script(ret(), AbcTraits().class_(a.qname("C"), 0)); },
       "ABC: bad class index 0"},
      {"class static trait",
       [](AbcAssembler& a) {
         // Traits on the class side are checked too, not only the instance's traits.
         a.add_class({.name = a.qname("C"), .class_traits = AbcTraits().method(a.qname("m"), kBad)});
       },
       method},
      {"activation trait",
       [](AbcAssembler& a) {
         // Traits of a method body go through the same multiname check; the body is attached with
         // a.method, and that method becomes the script init.
         AbcBodyDesc body;
         body.traits.slot(a.qname("x"), kBad);
         a.script(a.method({}, ret(), body));
       },
       mn},
  });
}

TEST(AbcValidation, ExceptionEntries) {
  // Code: nop, nop, returnvoid; the entries name offsets by label.
  auto with_entry = [](uint32_t from, uint32_t to, uint32_t target, uint32_t type, uint32_t name) {
    return [=](AbcAssembler& a) {
      AbcCode code;
      // Four labels mark the offset before the first nop, before the second nop, before
      // returnvoid, and the end of the code. Entries pick labels by these positions.
      AbcLabel at[4] = {code.new_label(), code.new_label(), code.new_label(), code.new_label()};
      // at[3] is bound after the last instruction, so it is a valid range end but not a valid
      // handler target.
      code.bind(at[0]).nop().bind(at[1]).nop().bind(at[2]).returnvoid().bind(at[3]);
      AbcBodyDesc body;
      body.exceptions.push_back({at[from], at[to], at[target], type, name});
      a.script(a.method({}, code, body));
    };
  };
  // From the cases below: from may equal to (an empty range), to may be the end of the code, from
  // after to fails, and a target at the end fails. Type and name index 0 pass while 99 fails.
  run_cases({
      {"good entry", with_entry(0, 2, 2, 0, 0), ""},
      {"empty range", with_entry(1, 1, 2, 0, 0), ""},
      {"range to the end", with_entry(0, 3, 2, 0, 0), ""},
      {"from after to", with_entry(2, 1, 2, 0, 0), "ABC: bad exception range"},
      {"target at the end", with_entry(0, 1, 3, 0, 0), "ABC: bad exception range"},
      {"exception type", with_entry(0, 1, 2, 99, 0), "ABC: bad multiname index 99"},
      {"variable name", with_entry(0, 1, 2, 0, 99), "ABC: bad multiname index 99"},
  });
}

TEST(AbcValidation, SizesAreAtMost65535) {
  // Wraps a body description into a script whose init method has that body; fields not given keep
  // their defaults.
  auto body_with = [](AbcBodyDesc body) {
    return [=](AbcAssembler& a) { a.script(a.method({}, ret(), body)); };
  };
  // Every limit accepts 65535 and rejects the first value past it as well as values far above it.
  // A disp id over the limit reports the slot id error.
  run_cases({
      {"max_stack 0xFFFFFFFF", body_with({.max_stack = 0xFFFFFFFF}), "ABC: max_stack too large"},
      {"max_stack 65535", body_with({.max_stack = 65535}), ""},
      {"max_stack 65536", body_with({.max_stack = 65536}), "ABC: max_stack too large"},
      {"local_count", body_with({.local_count = 0x80000000}), "ABC: local_count too large"},
      {"local_count 65535", body_with({.local_count = 65535}), ""},
      {"init_scope_depth", body_with({.init_scope_depth = 70000}), "ABC: init_scope_depth too large"},
      {"max_scope_depth", body_with({.max_scope_depth = 0xFFFFFFFF}), "ABC: max_scope_depth too large"},
      {"slot id 65535",
       [](AbcAssembler& a) { a.script(ret(), AbcTraits().slot(a.qname("s"), 0, {}, 65535)); }, ""},
      {"slot id", [](AbcAssembler& a) { a.script(ret(), AbcTraits().slot(a.qname("s"), 0, {}, 0xFFFFFFFF)); },
       "ABC: slot id too large"},
      {"disp id", [](AbcAssembler& a) { a.script(ret(), AbcTraits().method(a.qname("m"), 0, 65536)); },
       "ABC: slot id too large"},
      {"parameter count", [](AbcAssembler& a) { a.method({.params = std::vector<uint32_t>(65536, 0)}); },
       "ABC: parameter count too large"},
  });
}

// Counts larger than the bytes left could hold: the file is cut short, and nothing is reserved
// for them first (a reservation of billions of entries would abort under the sanitizers).
TEST(AbcValidation, HugeCountsInTinyFiles) {
  const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  // Top level: the count at position k (0: ints ... 6: multinames, 7: methods ... 11: bodies).
  for (int k = 0; k < 12; ++k) {
    // Each file is the version, then k zero counts, then the huge count, then sixteen zero bytes.
    // The huge count therefore sits at position k, with only sixteen bytes left after it.
    AbcBytes w;
    w.u16(16).u16(46);
    for (int i = 0; i < k; ++i)
      w.u8(0);
    w.append(huge).raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(abc_parse_error(w.out), "ABC: truncated") << "count " << k;
  }
  // Counts inside entries.
  struct Nested {
    const char* what;
    std::vector<uint8_t> before;  // after the version
    std::vector<uint8_t> after;
  };
  // Seven zero counts, one for each pool position 0 to 6 listed above, so the bytes that follow
  // start at the method count.
  const std::vector<uint8_t> pools = {0, 0, 0, 0, 0, 0, 0};
  // Takes a by value, so each use returns a new vector and pools stays unchanged for the next
  // entry.
  auto cat = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<uint8_t> zeros(12, 0);
  const Nested nested[] = {
      {"namespace set members", {0, 0, 0, 0, 0, 2}, zeros},
      {"type name parameters", {0, 0, 0, 0, 0, 0, 2, 0x1D, 0}, zeros},
      {"method parameters", cat(pools, {1}), zeros},
      {"method options", cat(pools, {1, 0, 0, 0, 0x08}), zeros},
      {"metadata items", cat(pools, {0, 1, 0}), zeros},
      {"interfaces", cat(pools, {1, 0, 0, 0, 0, 0, 0}), zeros},
      {"instance traits", cat(pools, {1, 0, 0, 0, 0, 0, 0, 0}), zeros},
      {"script traits", cat(pools, {1, 0, 0, 0, 0, 0, 0, 1, 0}), zeros},
      {"body exceptions", cat(pools, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}), zeros},
  };
  for (const Nested& n : nested) {
    AbcBytes w;
    // Each nested case is the version, its before bytes, the huge count and twelve zeros. Every
    // case must report truncation.
    w.u16(16).u16(46).append(n.before).append(huge).append(n.after);
    EXPECT_EQ(abc_parse_error(w.out), "ABC: truncated") << n.what;
  }
}

TEST(AbcValidation, InterfaceLists) {
  // Interfaces named I<n> in package "p", each listing the interfaces given.
  auto interfaces = [](std::vector<std::vector<int>> lists) {
    // lists is captured by value, so the returned builder owns it after the caller's vector is
    // gone.
    return [=](AbcAssembler& a) {
      for (size_t i = 0; i < lists.size(); ++i) {
        std::vector<uint32_t> names;
        // Each list entry j names interface p.I<j>, which is the interface built at position j.
        for (int j : lists[i])
          names.push_back(a.qname("p.I" + std::to_string(j)));
        a.add_class({.name = a.qname("p.I" + std::to_string(i)),
                     .flags = as3::kInstanceInterface,
                     .interfaces = names});
      }
    };
  };
  // A lattice of `levels` levels of two interfaces, each listing both of the next level: the walk
  // from the top visits 2^levels interfaces.
  auto lattice = [&](int levels) {
    // For example, lattice(1) gives lists {2,3}, {2,3}, {}, {}: I0 and I1 each list I2 and I3,
    // which list nothing. With 8 levels the walk passes; with 20 (about a million visits) it is
    // rejected.
    std::vector<std::vector<int>> lists;
    for (int l = 0; l < levels; ++l) {
      lists.push_back({2 * l + 2, 2 * l + 3});
      lists.push_back({2 * l + 2, 2 * l + 3});
    }
    // The last level's two interfaces list nothing, which ends the lattice.
    lists.push_back({});
    lists.push_back({});
    return interfaces(lists);
  };
  // In "three behind a chain", I0 leads into the loop I2 to I4 to I2 without being part of it, and
  // the cycle is still reported. An interface name with no class behind it is not an error.
  run_cases({
      {"chain", interfaces({{1}, {2}, {}}), ""},
      {"diamond", interfaces({{1, 2}, {3}, {3}, {}}), ""},
      {"small lattice", lattice(8), ""},
      {"self", interfaces({{0}}), "ABC: interface cycle"},
      {"two", interfaces({{1}, {0}}), "ABC: interface cycle"},
      {"three behind a chain", interfaces({{1}, {2}, {3}, {4}, {2}}), "ABC: interface cycle"},
      {"lattice", lattice(20), "ABC: interface lists too large"},
      {"unknown interface",
       [](AbcAssembler& a) { a.add_class({.name = a.qname("C"), .interfaces = {a.qname("q.I")}}); }, ""},
      {"same name, other package",
       [](AbcAssembler& a) {
         // a.I lists b.I, which is added after it. The same local name in another package is not
         // treated as a cycle.
         a.add_class(
             {.name = a.qname("a.I"), .flags = as3::kInstanceInterface, .interfaces = {a.qname("b.I")}});
         a.add_class({.name = a.qname("b.I"), .flags = as3::kInstanceInterface});
       },
       ""},
      {"cycle through an empty namespace set",
       [](AbcAssembler& a) {
         // The empty namespace set matches a.I itself (see any below), so a.I lists itself and
         // forms a cycle.
         uint32_t any_i = a.multiname("I", a.ns_set({}));
         a.add_class({.name = a.qname("a.I"), .flags = as3::kInstanceInterface, .interfaces = {any_i}});
       },
       "ABC: interface cycle"},
  });
}

TEST(AbcValidation, InterfaceInstanceFollowsTheNamespaceSet) {
  AbcAssembler a;
  uint32_t a_i = a.qname("a.I");
  uint32_t b_i = a.qname("b.I");
  a.add_class({.name = a_i, .flags = as3::kInstanceInterface});
  a.add_class({.name = b_i, .flags = as3::kInstanceInterface});
  // The set lists x before b. No x.I exists, so the name resolves to b.I at index 1.
  uint32_t in_b = a.multiname("I", a.ns_set({a.package_ns("x"), a.package_ns("b")}));
  // An empty set resolves to the first interface named I, a.I at index 0.
  uint32_t any = a.multiname("I", a.ns_set({}));
  // A set holding only x finds nothing, and neither does a name in the right package with the
  // wrong local name.
  uint32_t nowhere = a.multiname("I", a.ns_set({a.package_ns("x")}));
  uint32_t other_name = a.qname("a.J");
  // interface_instance maps a multiname to the index of the interface it names, or -1 when none
  // matches.
  AbcFile abc = a.parse();
  EXPECT_EQ(abc.interface_instance(a_i), 0);
  EXPECT_EQ(abc.interface_instance(b_i), 1);
  EXPECT_EQ(abc.interface_instance(in_b), 1);
  EXPECT_EQ(abc.interface_instance(any), 0);
  EXPECT_EQ(abc.interface_instance(nowhere), -1);
  EXPECT_EQ(abc.interface_instance(other_name), -1);
}

// Every multiname holds its own copy of its name and namespace set: a small file naming one long
// text or one big set many times must not turn into gigabytes of copies.
TEST(AbcValidation, CopiesAreBoundedByTheFileSize) {
  const std::string error = "ABC: names and namespace sets too large";
  // text_length is the length of the single string and set_size the number of entries in the
  // single set. uses is how many multinames refer to them; by_set picks multinames that use the
  // set instead of the string.
  auto file = [](uint32_t text_length, uint32_t set_size, uint32_t uses, bool by_set) {
    AbcBytes w;
    w.u16(16).u16(46).raw({0, 0, 0});            // ints, uints, doubles
    w.u8(2).str(std::string(text_length, 'n'));  // strings: one long text
    w.u8(2).raw({as3::kNsPackage, 0});           // namespaces: the public one
    w.u8(2).u30(set_size);                       // namespace sets: one set ...
    for (uint32_t i = 0; i < set_size; ++i)
      w.u8(1);        // ... of the public namespace
    // As with the pools above, each count is one more than the number of entries written.
    w.u30(uses + 1);  // multinames
    for (uint32_t i = 0; i < uses; ++i) {
      if (by_set) {
        w.raw({as3::kMnMultinameL, 1});
      } else {
        w.raw({as3::kMnQName, 1, 1});
      }
    }
    // Zero counts for the five sections from methods to bodies end the file.
    w.raw({0, 0, 0, 0, 0});
    return w.out;
  };
  // 100000 names each copying a 20000-character text make 2e9 characters of copies from a file of
  // about 320000 bytes. That is rejected.
  EXPECT_EQ(abc_parse_error(file(20000, 1, 100000, false)), error);
  // Likewise, 100000 copies of a 20000-entry set make 2e9 set entries.
  EXPECT_EQ(abc_parse_error(file(1, 20000, 100000, true)), error);
  // Files made mostly of multinames that use a short name or a set of 40 namespaces pass.
  EXPECT_EQ(abc_parse_error(file(30, 1, 20000, false)), "");
  EXPECT_EQ(abc_parse_error(file(1, 40, 20000, true)), "");
}
