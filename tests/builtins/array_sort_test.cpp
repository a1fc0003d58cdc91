// The stable merge sort and the option sort of Array.sort, without a virtual machine.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "script/array_sort.h"
#include "tests/builtins/values.h"

namespace {

using as3::Value;
using namespace builtins_test;

struct Keyed {
  int key;
  int order;  // position before the sort
};

// Builds n items whose keys are drawn uniformly from 0 to distinct_keys - 1 and whose order field
// is the index, so a later mismatch in order reveals lost stability. Callers pass distinct_keys of
// at least 1 so the key range is not empty. A fixed seed makes every case reproducible.
std::vector<Keyed> random_keyed(std::size_t n, int distinct_keys, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> key(0, distinct_keys - 1);
  std::vector<Keyed> items;
  for (std::size_t i = 0; i < n; ++i)
    items.push_back({key(rng), static_cast<int>(i)});
  return items;
}

TEST(StableMergeSort, OrdersByKeyAndKeepsEqualKeysInTheirOrder) {
  // Sizes around the insertion-run length and the merge boundaries; few distinct keys, so most
  // comparisons meet equal keys.
  for (std::size_t n : {0u, 1u, 2u, 7u, 8u, 9u, 16u, 17u, 33u, 100u, 1000u, 4099u}) {
    for (int distinct : {1, 3, 1000}) {
      // The seed mixes size and key count, so each pair gets its own reproducible input; for
      // example n = 9 with 3 distinct keys gives seed 282.
      auto items = random_keyed(n, distinct, static_cast<unsigned>(n * 31 + distinct));
      auto expected = items;
      // The reference is std::stable_sort with the same key-only predicate, so checking the order
      // field below tests stability and not just key order.
      std::stable_sort(expected.begin(), expected.end(),
                       [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
      as3::stable_merge_sort(items, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
      ASSERT_EQ(items.size(), expected.size());
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(items[i].key, expected[i].key) << "n=" << n << " i=" << i;
        ASSERT_EQ(items[i].order, expected[i].order) << "n=" << n << " i=" << i;
      }
    }
  }
}

TEST(StableMergeSort, InconsistentPredicatesGiveAPermutationAndStayInRange) {
  // A shuffle comparator (random answers), one that claims everything comes first, and one that
  // contradicts itself: none is a strict weak ordering. The sort must end and lose nothing.
  std::mt19937 rng(7);
  std::bernoulli_distribution coin(0.5);
  struct Case {
    const char* name;
    std::function<bool(int, int)> before;
  };
  // In "cyclic", a comes before b when a == b or when b is one step after a modulo 3, so 0 before
  // 1, 1 before 2 and 2 before 0 all hold at once.
  const Case cases[] = {
      {"random", [&](int, int) { return coin(rng); }},
      {"always", [](int, int) { return true; }},
      {"never", [](int, int) { return false; }},
      {"cyclic", [](int a, int b) { return (a + 1) % 3 == b % 3 || a == b; }},
  };
  for (const Case& c : cases) {
    for (std::size_t n : {2u, 5u, 8u, 9u, 64u, 1000u}) {
      std::vector<int> items(n);
      for (std::size_t i = 0; i < n; ++i)
        items[i] = static_cast<int>(i);
      as3::stable_merge_sort(items, c.before);
      // The input was exactly 0 to n - 1, so sorting the result and finding 0 to n - 1 again
      // proves that no element was duplicated or dropped.
      std::sort(items.begin(), items.end());
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(items[i], static_cast<int>(i)) << c.name << " n=" << n;
    }
  }
}

TEST(StableMergeSort, APredicateErrorPassesThrough) {
  // Any comparison sort of 12 elements needs at least 11 comparisons, so the throw on the tenth
  // call is always reached. The test checks only that the exception leaves the sort.
  std::vector<int> items{5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4};
  int calls = 0;
  EXPECT_THROW(as3::stable_merge_sort(items,
                                      [&](int a, int b) {
                                        if (++calls == 10) throw std::runtime_error("comparator failed");
                                        return a < b;
                                      }),
               std::runtime_error);
}

TEST(StableMergeSort, ComparisonCountGrowsAsNLogN) {
  // Script comparators are expensive: the number of calls is what a sort costs. Random input of
  // 2^14 elements must stay below n log2 n comparisons; sorted input needs fewer than 2n.
  const std::size_t n = 1u << 14;
  // With n = 16384, log2 n is 14, so the first bound is 14n = 229376 calls and the second is 2n =
  // 32768 calls.
  std::vector<uint32_t> items(n);
  std::mt19937 rng(3);
  for (auto& x : items)
    x = rng();
  std::size_t count = 0;
  auto less = [&](uint32_t a, uint32_t b) {
    ++count;
    return a < b;
  };
  as3::stable_merge_sort(items, less);
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
  EXPECT_LT(count, n * 14);
  // The second sort runs on the output of the first, which is already in order.
  count = 0;
  as3::stable_merge_sort(items, less);
  EXPECT_LT(count, 2 * n);
}

// options is the bit mask passed to sort_values, and expected is the space-separated show_all text
// of the sorted result.
struct OptionCase {
  const char* name;
  std::vector<Value> input;
  uint32_t options;
  const char* expected;
};

TEST(SortValues, OrdersByTheHonouredOptionBits) {
  // Bit 16 selects numeric order and bit 2 selects descending order; bits 1, 4, 8 and the high
  // bits leave the result unchanged. In the default text order, "1" < "10" < "9" because texts
  // compare character by character, so a prefix comes first.
  const OptionCase cases[] = {
      {"text order by default", {num(10), num(9), num(1)}, 0, "1 10 9"},
      {"numeric", {num(10), num(9), num(1)}, 16, "1 9 10"},
      {"numeric descending", {num(10), num(9), num(1)}, 18, "10 9 1"},
      {"text descending", {num(10), num(9), num(1)}, 2, "9 10 1"},
      {"case-insensitive bit ignored", {str("b"), str("B"), str("a")}, 1, "\"B\" \"a\" \"b\""},
      {"unique-sort and index bits ignored", {num(2), num(1), num(2)}, 4 | 8 | 16, "1 2 2"},
      {"high bits ignored", {num(3), num(20), num(1)}, 0xFFFF0000u, "1 20 3"},
      {"mixed alternatives as text",
       {undef(), null(), str("b"), boolean(true), num(5), str("a"), boolean(false)},
       0,
       "5 \"a\" \"b\" false null true undefined"},
      {"a prefix comes first", {str("abc"), str("ab"), str(""), str("a")}, 0, "\"\" \"a\" \"ab\" \"abc\""},
      {"bytes compare unsigned", {str("\xc3\xa9"), str("z"), str("Z")}, 0, "\"Z\" \"z\" \"\xc3\xa9\""},
      {"numeric reads strings", {str("10"), str("9"), num(2), str("-1")}, 16, "\"-1\" 2 \"9\" \"10\""},
      {"arrays by their text", {array_of({num(2)}), array_of({num(1), num(5)}), num(1)}, 0, "1 [1,5] [2]"},
      {"equal texts keep their order", {str("1"), num(0), num(1), str("0")}, 0, "0 \"0\" \"1\" 1"},
      {"equal texts keep their order descending", {str("1"), num(0), num(1), str("0")}, 2, "\"1\" 1 0 \"0\""},
      {"equal numbers keep their order", {str("2"), num(1), num(2), str("01")}, 16, "1 \"01\" \"2\" 2"},
      {"equal numbers keep their order descending",
       {str("2"), num(1), num(2), str("01")},
       18,
       "\"2\" 2 1 \"01\""},
      {"empty", {}, 16, ""},
      {"one element", {str("x")}, 0, "\"x\""},
  };
  for (const OptionCase& c : cases) {
    // The case input is const, so each case sorts its own copy.
    std::vector<Value> values = c.input;
    as3::sort_values(values, c.options);
    EXPECT_EQ(show_all(values), c.expected) << c.name;
  }
}

TEST(SortValues, EveryOptionCombinationHonoursOnlyNumericAndDescending) {
  const std::vector<Value> input{num(10), num(9), str("3"), num(1), str("20"), num(2)};
  const char* const by_honoured[] = {
      "1 10 2 \"20\" \"3\" 9",  // 0: text
      "9 \"3\" \"20\" 2 10 1",  // 2: text, descending
      "1 2 \"3\" 9 10 \"20\"",  // 16: numeric
      "\"20\" 10 9 \"3\" 2 1",  // 18: numeric, descending
  };
  // low takes all 32 values of the five low bits, and high adds bit 5, bit 8 or bit 31, so every
  // pairing of the two honoured bits is seen with ignored bits around them.
  for (uint32_t high : {0u, 0x20u, 0x100u, 0x80000000u}) {
    for (uint32_t low = 0; low < 32; ++low) {
      const uint32_t options = high | low;
      std::vector<Value> values = input;
      as3::sort_values(values, options);
      // The numeric bit adds 2 and the descending bit adds 1. For example, options 0x80000012 has
      // bits 16 and 2 set, which gives index 3, numeric descending.
      const int honoured = ((options & 16) ? 2 : 0) + ((options & 2) ? 1 : 0);
      EXPECT_EQ(show_all(values), by_honoured[honoured]) << "options " << options;
    }
  }
}

TEST(SortValues, NumericNaNsLoseNothing) {
  // NaN is neither before nor after anything, so its place is not fixed; the sort must still end
  // with every value present.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<Value> values{num(3), num(nan), num(1), str("x"), num(2), undef(), num(0)};
  as3::sort_values(values, 16);
  ASSERT_EQ(values.size(), 7u);
  int nans = 0;
  std::vector<double> numbers;
  for (const Value& v : values) {
    double d = as3::to_number(v);
    if (std::isnan(d)) {
      ++nans;
    } else {
      numbers.push_back(d);
    }
  }
  // The NaN number, str("x") and undef() all convert to NaN, which makes three; the other four
  // values are ordinary numbers.
  EXPECT_EQ(nans, 3);
  EXPECT_EQ(numbers.size(), 4u);
}

TEST(SortValues, SelfContainingArrayElementsSortByTheirText) {
  auto inner = as3::make_array({num(2)});
  // The element renders as self in show output and as empty in the text join, which puts the
  // array's text "2," between "1" and "3".
  inner->elements.push_back(make_object_value(inner));  // text "2,"
  std::vector<Value> values{make_object_value(inner), num(3), num(1)};
  as3::sort_values(values, 0);
  EXPECT_EQ(show_all(values), "1 [2,self] 3");
  inner->elements.clear();  // break the cycle
}

}  // namespace
