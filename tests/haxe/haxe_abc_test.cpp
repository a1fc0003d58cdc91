// The ABC blocks of the Haxe-compiled test programs: real compiler output must pass the reader
// and its validation unchanged, and carry the structure the player relies on.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/abc_file.h"
#include "tests/haxe/haxe_programs.h"

using as3::AbcFile;

namespace {

// Parses the named program's ABC bytes into a fresh AbcFile and returns it by value, so each test
// works on its own copy.
AbcFile load(const std::string& program) {
  AbcFile abc;
  AbcFile::parse(abc, haxe_program_abc(program));
  return abc;
}

// Linear search by qualified name that returns the first matching index into instances, or -1 when
// no class has that name; the tests reuse that index for classes, which runs parallel to
// instances.
int find_class(const AbcFile& abc, const std::string& name) {
  for (size_t i = 0; i < abc.instances.size(); ++i) {
    if (abc.multiname_qualified_name(abc.instances[i].name) == name) return static_cast<int>(i);
  }
  return -1;
}

// Matches the trait's plain multiname name, not its qualified name, together with its kind, so a
// getter and a setter of one property are found separately; the pointer points into traits and
// lives only as long as that vector.
const as3::AbcTrait* find_trait(const AbcFile& abc, const std::vector<as3::AbcTrait>& traits,
                                const std::string& name, uint8_t kind) {
  for (const auto& t : traits) {
    if (abc.multinames[t.name].name == name && t.kind == kind) return &t;
  }
  return nullptr;
}

}  // namespace

TEST(HaxeAbc, EveryProgramParsesWithTheDocumentClass) {
  ASSERT_FALSE(haxe_programs().empty());
  for (const std::string& program : haxe_programs()) {
    SCOPED_TRACE(program);
    AbcFile abc = load(program);
    abc.validate();

    int doc = find_class(abc, "Korvanel1");
    ASSERT_GE(doc, 0);
    const auto& doc_inst = abc.instances[static_cast<size_t>(doc)];
    EXPECT_EQ(abc.multiname_qualified_name(doc_inst.super_name), "starling.display.Sprite");
    EXPECT_NE(find_trait(abc, doc_inst.traits, "onAddedToStage", as3::kTraitMethod), nullptr);

    // main is static, so it is a trait of the class (classes), not of the instance, at the same
    // index.
    int prog = find_class(abc, "Program");
    ASSERT_GE(prog, 0);
    EXPECT_NE(find_trait(abc, abc.classes[static_cast<size_t>(prog)].traits, "main", as3::kTraitMethod),
              nullptr);

    // Every script defines its class; only the methods of interfaces and their instance
    // initializers have no body.
    EXPECT_EQ(abc.scripts.size(), abc.classes.size());
    // Each class has an instance initializer and a class initializer, so there are at least two
    // methods per class.
    EXPECT_GE(abc.methods.size(), abc.classes.size() * 2);
    size_t without_body = 0;
    for (const auto& m : abc.methods)
      without_body += m.body < 0;
    size_t interface_methods = 0;
    for (const auto& inst : abc.instances) {
      // An interface with two methods gives three bodiless methods: its two traits plus its
      // instance initializer.
      if (inst.flags & as3::kInstanceInterface) interface_methods += inst.traits.size() + 1;
    }
    EXPECT_EQ(without_body, interface_methods);
    for (const auto& body : abc.bodies) {
      EXPECT_GT(body.code_length, 0u);
      // Each body must point back at itself: the pointer difference is the body's own index in
      // bodies.
      EXPECT_EQ(abc.methods[body.method].body, &body - abc.bodies.data());
    }

    // Every program must come with at least five expected output lines.
    std::vector<std::string> expected = haxe_expected_lines(program);
    EXPECT_GE(expected.size(), 5u);
  }
}

TEST(HaxeAbc, ClassesProgramHasGettersSettersAndOverrides) {
  AbcFile abc = load("classes");
  int counter = find_class(abc, "Counter");
  ASSERT_GE(counter, 0);
  const auto& traits = abc.instances[static_cast<size_t>(counter)].traits;
  EXPECT_NE(find_trait(abc, traits, "value", as3::kTraitGetter), nullptr);
  EXPECT_NE(find_trait(abc, traits, "value", as3::kTraitSetter), nullptr);
  EXPECT_NE(find_trait(abc, traits, "log", as3::kTraitGetter), nullptr);

  int square = find_class(abc, "Square");
  ASSERT_GE(square, 0);
  EXPECT_EQ(abc.multiname_qualified_name(abc.instances[static_cast<size_t>(square)].super_name), "Rect");
  const auto* describe =
      find_trait(abc, abc.instances[static_cast<size_t>(square)].traits, "describe", as3::kTraitMethod);
  ASSERT_NE(describe, nullptr);
  EXPECT_TRUE(describe->attributes & as3::kTraitAttrOverride);
  // Rect's constructor takes an optional label; Haxe declares its default undefined and fills
  // it in inside the body.
  int rect = find_class(abc, "Rect");
  ASSERT_GE(rect, 0);
  // The constructor has three parameters, and only the last one, the label, is optional.
  const auto& iinit = abc.methods[abc.instances[static_cast<size_t>(rect)].iinit];
  EXPECT_EQ(iinit.param_count, 3u);
  ASSERT_EQ(iinit.options.size(), 1u);
  EXPECT_EQ(iinit.options[0].kind, as3::kConstUndefined);
}

TEST(HaxeAbc, InterfacesProgramResolvesItsInterfaces) {
  AbcFile abc = load("interfaces");
  int dog = find_class(abc, "Dog");
  ASSERT_GE(dog, 0);
  const auto& dog_inst = abc.instances[static_cast<size_t>(dog)];
  std::vector<std::string> names;
  for (uint32_t i : dog_inst.interfaces) {
    // Resolves the multiname index of an implemented interface to its position in instances; a
    // negative result means it did not resolve.
    int target = abc.interface_instance(i);
    ASSERT_GE(target, 0);
    const auto& iface = abc.instances[static_cast<size_t>(target)];
    EXPECT_TRUE(iface.flags & as3::kInstanceInterface);
    names.push_back(abc.multiname_qualified_name(iface.name));
  }
  // Sorted so that the order in which the ABC lists the interfaces does not matter.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"IAnimal", "IPet"}));

  int animal = find_class(abc, "IAnimal");
  ASSERT_GE(animal, 0);
  const auto& animal_inst = abc.instances[static_cast<size_t>(animal)];
  ASSERT_EQ(animal_inst.interfaces.size(), 1u);
  // An interface lists the interfaces it extends in its own interfaces field, here just INamed.
  EXPECT_EQ(abc.interface_instance(animal_inst.interfaces[0]), find_class(abc, "INamed"));
}
