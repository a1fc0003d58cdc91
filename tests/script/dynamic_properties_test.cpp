// Dynamic properties: keys, insertion order, holes left by deletion, and for-in cursors.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/object.h"
#include "script/value.h"

namespace {

using as3::Value;

// Every text key in these tests goes through the same string Value that scripts use, so lookups
// match the way the interpreter's own keys do.
Value str(const char* s) {
  return as3::make_string_value(s);
}

// Runs a for-in loop the way the interpreter does, calling step(name) for each visited name.
template <class Step>
std::vector<std::string> enumerate(const as3::Object& o, Step step) {
  // Cursors are one past a position: cursor 1 names entry 0, as the
  // EmptyingTheTableRestartsPositions test shows, and 0 both starts the walk and ends it.
  std::vector<std::string> names;
  uint32_t cursor = 0;
  // The cursor is asked for again on each pass, after step has run. Deletions and insertions made
  // inside step therefore change what the rest of the loop sees.
  while ((cursor = o.next_name_index(cursor)) != 0) {
    // The name is read and recorded before step runs, so step may delete the current key without
    // losing the name being visited.
    Value name = o.next_name(cursor);
    names.push_back(as3::to_string(name));
    step(names.back());
  }
  return names;
}
std::vector<std::string> names_of(const as3::Object& o) {
  return enumerate(o, [](const std::string&) {});
}

// Number, Boolean, undefined and null keys are stored under their text, so Number 1 and "1" reach
// one entry. These five distinct texts make five entries in the order they were written.
TEST(DynamicProperties, NumberAndStringKeysAreOneKey) {
  as3::Object o;
  o.set_dynamic(Value::number(1), str("one"));
  Value out;
  ASSERT_TRUE(o.get_dynamic(str("1"), out));
  EXPECT_EQ(out.as_string(), "one");
  o.set_dynamic(Value::boolean(true), Value::number(1));
  EXPECT_TRUE(o.has_dynamic(str("true")));
  o.set_dynamic(Value(), Value::number(2));
  EXPECT_TRUE(o.has_dynamic(str("undefined")));
  o.set_dynamic(Value::null(), Value::number(3));
  EXPECT_TRUE(o.has_dynamic(str("null")));
  o.set_dynamic(Value::number(0.5), Value::number(4));
  EXPECT_TRUE(o.has_dynamic(str("0.5")));

  // Names come back as Strings, whatever the key was written as.
  uint32_t cursor = o.next_name_index(0);
  // The first entry was written with Number 1 but enumerates as the String "1".
  Value name = o.next_name(cursor);
  ASSERT_TRUE(name.is_string());
  EXPECT_EQ(name.as_string(), "1");
  EXPECT_EQ(names_of(o), (std::vector<std::string>{"1", "true", "undefined", "null", "0.5"}));
}

// Object keys compare by identity. Writing a twice replaces a's value, which leaves two live
// entries, and no entry is stored under the text "[object Object]".
TEST(DynamicProperties, ObjectKeysAreByIdentity) {
  auto a = as3::make_ref<as3::Object>();
  auto b = as3::make_ref<as3::Object>();
  as3::Object o;
  o.set_dynamic(as3::make_object_value(a), Value::number(1));
  o.set_dynamic(as3::make_object_value(b), Value::number(2));
  o.set_dynamic(as3::make_object_value(a), Value::number(3));
  EXPECT_EQ(o.dynamic_properties->live_count(), 2u);
  EXPECT_FALSE(o.has_dynamic(str("[object Object]")));
  Value out;
  ASSERT_TRUE(o.get_dynamic(as3::make_object_value(a), out));
  EXPECT_EQ(out.as_number(), 3);
  // The entry keeps its key object alive, and lets it go when deleted.
  as3::WeakRef<as3::Object> watch = b;
  // Once b is reset, only the table's entry holds the object, so watch stays alive until the entry
  // is deleted.
  b.reset();
  EXPECT_FALSE(watch.expired());
  // The Value made from watch.lock() is a temporary that is gone by the end of this statement.
  // After it, nothing but the deleted entry could have held the object.
  EXPECT_TRUE(o.delete_dynamic(as3::make_object_value(watch.lock())));
  EXPECT_TRUE(watch.expired());
  // Enumeration gives the key object itself.
  uint32_t cursor = o.next_name_index(0);
  // Cursor 1 is a's entry, and next_name hands back the object pointer rather than text.
  EXPECT_EQ(o.next_name(cursor).object_ptr(), a.get());
}

TEST(DynamicProperties, OverwriteKeepsThePosition) {
  as3::Object o;
  for (const char* k : {"a", "b", "c"})
    o.set_dynamic(str(k), str(k));
  o.set_dynamic(str("a"), Value::number(9));
  EXPECT_EQ(names_of(o), (std::vector<std::string>{"a", "b", "c"}));
  Value out;
  o.get_dynamic(str("a"), out);
  EXPECT_EQ(out.as_number(), 9);
}

// Deleting "b" keeps its slot, so entries() still has three elements. Writing "b" again appends it
// after "c" instead of refilling the hole.
TEST(DynamicProperties, DeletionLeavesHolesAndReinsertionAppends) {
  as3::Object o;
  for (const char* k : {"a", "b", "c"})
    o.set_dynamic(str(k), str(k));
  EXPECT_TRUE(o.delete_dynamic(str("b")));
  EXPECT_FALSE(o.has_dynamic(str("b")));
  EXPECT_EQ(o.dynamic_properties->entries().size(), 3u);  // the hole stays
  o.set_dynamic(str("b"), str("b2"));
  EXPECT_EQ(names_of(o), (std::vector<std::string>{"a", "c", "b"}));
  // Deleting a key that is absent reports false and leaves the order as it was.
  EXPECT_FALSE(o.delete_dynamic(str("missing")));
  EXPECT_EQ(names_of(o), (std::vector<std::string>{"a", "c", "b"}));
}

// Once every entry is deleted, entries() is empty, so the next key lands at position 0 (cursor 1)
// rather than after the old holes.
TEST(DynamicProperties, EmptyingTheTableRestartsPositions) {
  as3::Object o;
  for (const char* k : {"a", "b"})
    o.set_dynamic(str(k), str(k));
  o.delete_dynamic(str("a"));
  o.delete_dynamic(str("b"));
  EXPECT_TRUE(o.dynamic_properties->entries().empty());
  o.set_dynamic(str("c"), str("c"));
  EXPECT_EQ(o.next_name_index(0), 1u);  // position 0
  EXPECT_EQ(o.next_name(1).as_string(), "c");
}

// None of these reads or deletes creates a table, and get_dynamic leaves out untouched on a miss
// (it stays 5).
TEST(DynamicProperties, ObjectsWithoutATableAnswerEverythingEmpty) {
  as3::Object o;
  Value out = Value::number(5);
  EXPECT_FALSE(o.get_dynamic(str("x"), out));
  EXPECT_EQ(out.as_number(), 5);
  EXPECT_FALSE(o.has_dynamic(str("x")));
  EXPECT_FALSE(o.delete_dynamic(str("x")));
  EXPECT_EQ(o.next_name_index(0), 0u);
  EXPECT_TRUE(o.next_name(1).is_undefined());
  EXPECT_TRUE(o.next_value(1).is_undefined());
  EXPECT_EQ(o.dynamic_properties, nullptr);
}

// Deleting "a" while standing on it still visits "b" and "c", because the hole keeps their
// positions. Deleting all three empties the table, so the walk ends after "a".
TEST(DynamicProperties, EnumerationWhileDeleting) {
  struct Case {
    const char* name;
    std::vector<std::string> delete_on_a;  // deleted when the loop is at "a"
    std::vector<std::string> visited;
  };
  const Case cases[] = {
      {"delete a later key", {"c"}, {"a", "b"}},
      {"delete the current key", {"a"}, {"a", "b", "c"}},
      {"delete the next key", {"b"}, {"a", "c"}},
      {"delete everything", {"a", "b", "c"}, {"a"}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh object holding "a", "b" and "c" in that order.
    as3::Object o;
    for (const char* k : {"a", "b", "c"})
      o.set_dynamic(str(k), str(k));
    auto visited = enumerate(o, [&](const std::string& name) {
      if (name == "a") {
        for (const std::string& d : c.delete_on_a)
          o.delete_dynamic(as3::make_string_value(d));
      }
    });
    EXPECT_EQ(visited, c.visited) << c.name;
  }
}

// "b" is appended at position 1, beyond the cursor on "a", so the same loop reaches it.
TEST(DynamicProperties, KeysAddedDuringEnumerationAreVisited) {
  as3::Object o;
  o.set_dynamic(str("a"), str("a"));
  auto visited = enumerate(o, [&](const std::string& name) {
    if (name == "a") o.set_dynamic(str("b"), str("b"));
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b"}));
}

TEST(DynamicProperties, StaleCursorsReadUndefined) {
  as3::Object o;
  for (const char* k : {"a", "b", "c"})
    o.set_dynamic(str(k), Value::number(1));
  // From cursor 2 ("b" at position 1) the next cursor is 3, which is "c".
  uint32_t held = o.next_name_index(2);  // on "c"
  ASSERT_EQ(held, 3u);
  for (const char* k : {"a", "b", "c"})
    o.delete_dynamic(str(k));
  // The table emptied under the cursor.
  EXPECT_TRUE(o.next_name(held).is_undefined());
  EXPECT_TRUE(o.next_value(held).is_undefined());
  EXPECT_EQ(o.next_name_index(held), 0u);
  // A key added afterwards at a lower position is not visited by the held cursor.
  o.set_dynamic(str("d"), Value::number(1));
  EXPECT_EQ(o.next_name_index(held), 0u);
  // Cursor 0, and cursors past the end, read nothing.
  for (uint32_t cursor : {0u, 2u, 1000u, 0xFFFFFFFFu}) {
    EXPECT_TRUE(o.next_name(cursor).is_undefined()) << cursor;
    EXPECT_TRUE(o.next_value(cursor).is_undefined()) << cursor;
  }
  EXPECT_EQ(o.next_name_index(0xFFFFFFFFu), 0u);
}

// The hole left by "a" at cursor 1 reads undefined, and next_name_index(0) skips it to cursor 2.
TEST(DynamicProperties, HolesReadUndefined) {
  as3::Object o;
  for (const char* k : {"a", "b"})
    o.set_dynamic(str(k), Value::number(1));
  o.delete_dynamic(str("a"));
  EXPECT_TRUE(o.next_name(1).is_undefined());
  EXPECT_TRUE(o.next_value(1).is_undefined());
  EXPECT_EQ(o.next_name_index(0), 2u);
}

TEST(DynamicProperties, ManyKeysSurviveGrowthAndDeletion) {
  // Enough keys to reallocate the entries and rehash the index several times; short texts, long
  // texts and Number keys (whose stored text the table makes itself).
  as3::Object o;
  // key(i) cycles by i % 3 through a Number, a short "k" text and a 40-character text. For
  // example, key(4) is "k4" and key(3) is Number 3.
  auto key = [](int i) {
    if (i % 3 == 0) return Value::number(i);
    if (i % 3 == 1) return as3::make_string_value("k" + std::to_string(i));
    return as3::make_string_value(std::string(40, 'x') + std::to_string(i));
  };
  for (int i = 0; i < 1000; ++i)
    o.set_dynamic(key(i), Value::number(i));
  // Half the keys, the even i, are removed after all 1000 are in.
  for (int i = 0; i < 1000; i += 2)
    EXPECT_TRUE(o.delete_dynamic(key(i)));
  for (int i = 0; i < 1000; ++i) {
    Value out;
    // Look up with a fresh key Value, stored apart from the one the entry was made with.
    bool found = o.get_dynamic(as3::make_string_value(as3::to_string(key(i))), out);
    // Only odd i survive, so found must equal i % 2 == 1.
    ASSERT_EQ(found, i % 2 == 1) << i;
    if (found) {
      EXPECT_EQ(out.as_number(), i);
    }
  }
  // live_count counts only entries that are not holes: 1000 - 500.
  EXPECT_EQ(o.dynamic_properties->live_count(), 500u);
  EXPECT_EQ(names_of(o).size(), 500u);
}

// find takes plain text and no Value. The Number key 2 answers to "2".
TEST(DynamicProperties, FindsByPlainText) {
  as3::DynamicProperties table;
  table.set(str("x"), Value::number(1));
  table.set(Value::number(2), Value::number(2));
  ASSERT_NE(table.find(std::string_view("x")), nullptr);
  ASSERT_NE(table.find(std::string_view("2")), nullptr);
  EXPECT_EQ(table.find(std::string_view("y")), nullptr);
}

}  // namespace
