// Names at global scope: native classes, native globals and script definitions, and the once-only
// script initialisers.
#include <gtest/gtest.h>

#include "script/class_object.h"
#include "script/error.h"
#include "script/function.h"
#include "tests/vm/vm_fixture.h"

namespace {

using as3::Value;

// Two native classes Point (packages "a" and "b"), a native global f (package "b") and script
// definitions, with multinames that qualify the names in various ways.
struct Names {
  // Every field below is a pool index into this assembler. Members initialise in declaration
  // order, so each namespace exists before the qnames that refer to it.
  AbcAssembler a;
  uint32_t pkg_a = a.ns(as3::kNsPackage, "a");
  uint32_t pkg_b = a.ns(as3::kNsPackage, "b");
  uint32_t priv_b = a.ns(as3::kNsPrivate, "b");
  uint32_t internal_a = a.ns(as3::kNsPackageInternal, "a");
  uint32_t point_b = a.qname(pkg_b, "Point");
  // An empty namespace set restricts nothing, so a lookup with it takes whichever matching entry
  // was registered first.
  uint32_t point_any = a.multiname("Point", a.ns_set({}));
  uint32_t point_priv = a.qname(priv_b, "Point");
  uint32_t point_internal = a.qname(internal_a, "Point");
  uint32_t f_b = a.qname(pkg_b, "f");
  uint32_t f_any = a.multiname("f", a.ns_set({}));
  uint32_t f_a = a.qname(pkg_a, "f");
  uint32_t g_priv = a.qname(priv_b, "g");
  uint32_t g_pub = a.qname("g");
  uint32_t missing = a.qname("missing");
};

// Two native classes share the bare name Point. The case table checks that every lookup path
// agrees on which one a multiname selects, or that none is selected.
TEST(GlobalResolution, NativeClassesByPackage) {
  Names n;
  AbcCode init;
  init.returnvoid();
  // The script declares only a private g, so no script definition can answer a Point lookup.
  n.a.script(init, AbcTraits().slot(n.g_priv));
  VmFixture f(n.a);
  // The descriptors are static so the pointers kept by the registry stay valid for the whole test.
  static as3::NativeClass point_a, point_b;
  // The order matters here: a is registered first, and that is the entry the empty namespace set
  // falls back to.
  f->add_class(point_a, "a", "Point", nullptr, {});
  f->add_class(point_b, "b", "Point", nullptr, {});

  struct Case {
    uint32_t multiname;
    const as3::NativeClass* expected;
  } cases[] = {
      {n.point_b, &point_b},        // the package the namespace names
      {n.point_any, &point_a},      // empty set: the first registered
      {n.point_priv, nullptr},      // private namespaces name no package
      {n.point_internal, nullptr},  // nor do package-internal ones
  };
  // Each case checks three views of one lookup. These are the raw class search, lookup_global with
  // throwing off, where a miss is a value with no object, and has_global.
  for (const Case& c : cases) {
    const as3::AbcMultiname& mn = f.mn(c.multiname);
    EXPECT_EQ(f->find_native_class(mn.name, mn.namespaces), c.expected) << c.multiname;
    Value v = f->lookup_global(mn, false);
    EXPECT_EQ(v.object_ptr(), c.expected ? c.expected->class_object.get() : nullptr) << c.multiname;
    EXPECT_EQ(f->has_global(mn), c.expected != nullptr) << c.multiname;
  }
  // get_definition takes a dotted name, and the text before the last dot names the package.
  EXPECT_EQ(f->get_definition("b.Point").object_ptr(), point_b.class_object.get());
  EXPECT_EQ(f->get_definition("a.Point").object_ptr(), point_a.class_object.get());
  EXPECT_THROW(f->get_definition("Point"), as3::Error);  // the empty package has none
}

// A native global is found only through a name qualified with its own package. The empty set that
// reached the first Point does not reach f.
TEST(GlobalResolution, NativeGlobalsNeedANamespace) {
  Names n;
  n.a.script(AbcCode().returnvoid());
  VmFixture f(n.a);
  // The arguments are the package, the bare name, the argument count, and a callback that returns
  // undefined.
  f->add_function("b", "f", 0, [](as3::Vm&, const Value&, std::span<const Value>) { return Value(); });
  // With throwing on, this lookup must succeed rather than raise a ReferenceError.
  Value found = f->lookup_global(f.mn(n.f_b), true);
  EXPECT_NE(found.object_as<as3::Function>(), nullptr);
  EXPECT_TRUE(f->lookup_global(f.mn(n.f_any), false).is_undefined());
  EXPECT_TRUE(f->lookup_global(f.mn(n.f_a), false).is_undefined());
  EXPECT_FALSE(f->has_global(f.mn(n.f_any)));
  EXPECT_THROW(f->get_definition("b.f"), as3::Error);  // native globals are not definitions
}

// One bare name is registered three ways. lookup_global must prefer the native class, then the
// native global, and in neither case run the script initialiser that would store the strings.
TEST(GlobalResolution, NativeClassShadowsNativeGlobalShadowsScriptDefinition) {
  AbcAssembler a;
  uint32_t name = a.qname("Thing");
  uint32_t other = a.qname("other");
  AbcCode init;
  // The initialiser pushes its own scope object and stores the string into both slots. It would
  // run only if resolution fell through to the script.
  init.getlocal_0()
      .pushscope()
      .getscopeobject(0)
      .pushstring(a.str("script"))
      .initproperty(name)
      .getscopeobject(0)
      .pushstring(a.str("script"))
      .initproperty(other)
      .returnvoid();
  a.script(init, AbcTraits().slot(name).slot(other));
  VmFixture f(a);
  f->add_function("", "other", 0, [](as3::Vm&, const Value&, std::span<const Value>) { return Value(); });
  f->add_function("", "Thing", 0, [](as3::Vm&, const Value&, std::span<const Value>) { return Value(); });
  static as3::NativeClass thing;
  f->add_class(thing, "", "Thing", nullptr, {});
  EXPECT_EQ(f->lookup_global(f.mn(name), true).object_ptr(), thing.class_object.get());
  EXPECT_NE(f->lookup_global(f.mn(other), true).object_as<as3::Function>(), nullptr);
  // script_initialized holds one flag per script, and 0 means that script's initialiser has not
  // started.
  EXPECT_EQ(f->script_initialized[0], 0);  // nothing reached the script
}

TEST(GlobalResolution, MissesAndTheirMessages) {
  Names n;
  n.a.script(AbcCode().returnvoid());
  VmFixture f(n.a);
  // With throwing off, a miss is undefined. With it on, the same miss raises a ReferenceError
  // whose message uses the bare name and whose carried value is undefined.
  EXPECT_TRUE(f->lookup_global(f.mn(n.missing), false).is_undefined());
  try {
    f->lookup_global(f.mn(n.missing), true);
    FAIL();
  } catch (const as3::Error& e) {
    EXPECT_STREQ(e.what(), "ReferenceError: missing is not defined");
    EXPECT_TRUE(e.value.is_undefined());
  }
  try {
    // get_definition reports the whole dotted name in its message, not only the last part.
    f->get_definition("pkg.sub.Missing");
    FAIL();
  } catch (const as3::Error& e) {
    EXPECT_STREQ(e.what(), "ReferenceError: pkg.sub.Missing is not defined");
  }
}

// Script 0 traces "init", reads its own x before storing it, stores 5, and reads it again.
struct LazyScript {
  AbcAssembler a;
  uint32_t x = a.qname("x");
  uint32_t trace = a.qname("trace");
  // The getlex of x comes before the initproperty, so it reads the slot while the initialiser is
  // still running, which is the re-entry case under test.
  LazyScript() {
    AbcCode init;
    init.getlocal_0()
        .pushscope()
        .findpropstrict(trace)
        .getlex(x)
        .callpropvoid(trace, 1)
        .getscopeobject(0)
        .pushbyte(5)
        .initproperty(x)
        .findpropstrict(trace)
        .getlex(x)
        .callpropvoid(trace, 1)
        .returnvoid();
    a.script(init, AbcTraits().slot(x));
  }
};

// The first resolution runs the initialiser once. Later calls through any entry point leave the
// trace unchanged.
TEST(GlobalResolution, ScriptInitialiserRunsOnceOnFirstResolution) {
  LazyScript s;
  VmFixture f(s.a);
  EXPECT_TRUE(f->has_global(f.mn(s.x)));  // has_global starts nothing
  EXPECT_TRUE(f.lines.empty());
  // This lookup runs the initialiser, which traces twice, then returns the stored 5.
  EXPECT_EQ(as3::to_number(f->lookup_global(f.mn(s.x), true)), 5);
  // During its own initialiser x resolved to its value so far, without a second run or an error.
  EXPECT_EQ(f.lines, (std::vector<std::string>{"undefined", "5"}));
  EXPECT_EQ(as3::to_number(f->get_definition("x")), 5);
  // An explicit request after the run does nothing, so the line count stays at two.
  f->ensure_script_initialized(0);
  EXPECT_EQ(f.lines.size(), 2u);
}

// The flag reads 1 after the throw. Later lookups then return the slot's default, undefined,
// instead of running the code again.
TEST(GlobalResolution, ThrowingInitialiserIsNeverRetried) {
  AbcAssembler a;
  uint32_t x = a.qname("x");
  AbcCode init;
  // A thrown string surfaces as an as3::Error whose message is the string prefixed with "Error: ".
  init.getlocal_0().pushscope().pushstring(a.str("boom")).throw_();
  a.script(init, AbcTraits().slot(x));
  VmFixture f(a);
  try {
    f->get_definition("x");
    FAIL();
  } catch (const as3::Error& e) {
    EXPECT_STREQ(e.what(), "Error: boom");
  }
  EXPECT_EQ(f->script_initialized[0], 1);
  EXPECT_TRUE(f->get_definition("x").is_undefined());
  EXPECT_TRUE(f->lookup_global(f.mn(x), true).is_undefined());
}

// Three scripts each declare x in a different namespace. Each becomes a separate entry under x, in
// script order.
TEST(GlobalResolution, ScriptEntriesByNamespace) {
  AbcAssembler a;
  uint32_t priv = a.ns(as3::kNsPrivate, "p");
  uint32_t pkg = a.ns(as3::kNsPackage, "game");
  uint32_t x_priv = a.qname(priv, "x");
  uint32_t x_pkg = a.qname(pkg, "x");
  uint32_t x_pub = a.qname("x");
  uint32_t x_any = a.multiname("x", a.ns_set({}));
  // Builds a script whose initialiser stores the text into the given name, and declares that name
  // as its slot.
  auto storing = [&](uint32_t name, std::string_view text) {
    AbcCode init;
    init.getlocal_0().pushscope().getscopeobject(0).pushstring(a.str(text)).initproperty(name).returnvoid();
    a.script(init, AbcTraits().slot(name));
  };
  storing(x_priv, "private");
  storing(x_pkg, "package");
  storing(x_pub, "public");
  VmFixture f(a);
  // A private name still matches the script entry registered under that namespace.
  EXPECT_EQ(as3::to_string(f->lookup_global(f.mn(x_pub), true)), "public");
  EXPECT_EQ(as3::to_string(f->lookup_global(f.mn(x_priv), true)), "private");
  EXPECT_EQ(as3::to_string(f->get_definition("game.x")), "package");
  EXPECT_EQ(as3::to_string(f->lookup_global(f.mn(x_any), true)), "private");  // empty set: the first
  EXPECT_EQ(as3::to_string(f->get_definition("x")), "public");                // no dot: the empty package
}

}  // namespace
