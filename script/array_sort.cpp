#include "script/array_sort.h"

#include <cstring>
#include <string>
#include <string_view>

namespace as3 {

namespace {

// Unsigned bytewise order; a text that is a prefix of the other comes first.
bool text_less(std::string_view a, std::string_view b) noexcept {
  const std::size_t common = std::min(a.size(), b.size());
  if (common != 0) {
    int c = std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c < 0;
  }
  return a.size() < b.size();
}

// Sorts (key, position) pairs by key, then rearranges the values in that order. The keys travel
// with their positions so the comparisons read memory in order.
template <class Key, class Less>
void sort_by_keys(std::vector<Value>& values, std::vector<Key>&& keys, bool descending, Less less) {
  struct Entry {
    Key key;
    std::size_t position;
  };
  std::vector<Entry> entries;
  entries.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    entries.push_back({std::move(keys[i]), i});
  if (descending) {
    stable_merge_sort(entries, [&](const Entry& a, const Entry& b) { return less(b.key, a.key); });
  } else {
    stable_merge_sort(entries, [&](const Entry& a, const Entry& b) { return less(a.key, b.key); });
  }
  std::vector<Value> sorted;
  sorted.reserve(values.size());
  for (const Entry& e : entries)
    sorted.push_back(std::move(values[e.position]));
  values = std::move(sorted);
}

}  // namespace

void sort_values(std::vector<Value>& values, uint32_t options) {
  if (values.size() < 2) return;
  const bool descending = (options & kSortDescending) != 0;
  if (options & kSortNumeric) {
    std::vector<double> keys;
    keys.reserve(values.size());
    for (const Value& v : values)
      keys.push_back(to_number(v));
    sort_by_keys(values, std::move(keys), descending, [](double a, double b) { return a < b; });
    return;
  }
  // Strings are keyed by their own text; the converted texts of other values live in `texts`,
  // reserved up front so that the views into it stay valid.
  std::vector<std::string> texts;
  texts.reserve(values.size());
  std::vector<std::string_view> keys;
  keys.reserve(values.size());
  for (const Value& v : values) {
    if (v.is_string()) {
      keys.emplace_back(v.as_string());
    } else {
      texts.push_back(to_string(v));
      keys.emplace_back(texts.back());
    }
  }
  sort_by_keys(values, std::move(keys), descending, text_less);
}

}  // namespace as3
