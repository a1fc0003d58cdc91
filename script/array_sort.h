// The stable sort behind Array.sort and Vector.sort.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "script/value.h"

namespace as3 {

// Option bits of sort that are honoured; every other bit is ignored.
inline constexpr uint32_t kSortDescending = 2;
inline constexpr uint32_t kSortNumeric = 16;

namespace detail {

inline constexpr std::size_t kInsertionRun = 8;

template <class T, class Before>
void insertion_sort(std::vector<T>& items, std::size_t lo, std::size_t hi, Before& before) {
  for (std::size_t i = lo + 1; i < hi; ++i) {
    if (!before(items[i], items[i - 1])) continue;
    T x = std::move(items[i]);
    std::size_t j = i;
    do {
      items[j] = std::move(items[j - 1]);
      --j;
    } while (j > lo && before(x, items[j - 1]));
    items[j] = std::move(x);
  }
}

// Merges the sorted runs [lo, mid) and [mid, hi), moving the left run out to the buffer.
template <class T, class Before>
void merge_runs(std::vector<T>& items, std::size_t lo, std::size_t mid, std::size_t hi,
                std::vector<T>& buffer, Before& before) {
  if (!before(items[mid], items[mid - 1])) return;  // already in order
  buffer.clear();
  buffer.insert(buffer.end(), std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(lo)),
                std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(mid)));
  const std::size_t left = mid - lo;
  std::size_t i = 0, j = mid, k = lo;
  // k < j throughout, so writes never overtake unread elements of the right run.
  while (i < left && j < hi) {
    if (before(items[j], buffer[i])) {
      items[k++] = std::move(items[j++]);
    } else {
      items[k++] = std::move(buffer[i++]);
    }
  }
  while (i < left)
    items[k++] = std::move(buffer[i++]);
}

template <class T, class Before>
void merge_sort(std::vector<T>& items, std::size_t lo, std::size_t hi, std::vector<T>& buffer,
                Before& before) {
  if (hi - lo <= kInsertionRun) {
    insertion_sort(items, lo, hi, before);
    return;
  }
  const std::size_t mid = lo + (hi - lo) / 2;
  merge_sort(items, lo, mid, buffer, before);
  merge_sort(items, mid, hi, buffer, before);
  merge_runs(items, lo, mid, hi, buffer, before);
}

}  // namespace detail

// Sorts the items stably by before(a, b), "a comes before b". Every loop is bounded by indexes,
// never by what the predicate answered, so a predicate that is no strict weak ordering (a random
// one, say) gives some permutation of the items and never leaves the range. When the predicate
// throws, the exception passes through and the items are left in an unspecified state (some may be
// moved-from): sort a copy when the predicate can fail.
template <class T, class Before>
void stable_merge_sort(std::vector<T>& items, Before&& before) {
  const std::size_t n = items.size();
  if (n < 2) return;
  std::vector<T> buffer;
  buffer.reserve(n / 2 + 1);
  detail::merge_sort(items, 0, n, buffer, before);
}

// Sorts the values stably by the option bits: by to_number with kSortNumeric, otherwise by the
// bytes of to_string (unsigned, a prefix first); kSortDescending swaps the two operands of every
// comparison. Each value is converted once. No script code runs.
void sort_values(std::vector<Value>& values, uint32_t options);

}  // namespace as3
