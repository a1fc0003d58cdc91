// The insertion-ordered table behind an object's dynamic properties.
//
// Keys are texts, or objects by identity. Any non-object key is the text of the value (the Number 1
// and the String "1" are one key). Deleting a key leaves a hole at its position, so positions (and
// the for-in cursors built on them) stay valid while keys are deleted; the holes go away only when
// the last live key is deleted and the table empties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/value.h"

namespace as3 {

class DynamicProperties {
 public:
  struct Entry {
    Value key;  // String Value of the key's text, or the key object; undefined for a hole
    Value value;
    bool live = false;
  };

  DynamicProperties() = default;
  DynamicProperties(const DynamicProperties&) = delete;
  DynamicProperties& operator=(const DynamicProperties&) = delete;
  ~DynamicProperties();

  // The value stored under the key, or null.
  const Value* find(const Value& key) const;
  Value* find(const Value& key);
  const Value* find(std::string_view text) const;
  bool contains(const Value& key) const { return find(key) != nullptr; }

  // Overwrites an existing entry in place, or appends a new one.
  void set(const Value& key, Value value);
  // False when the key is absent.
  bool remove(const Value& key);

  // For-in: from cursor c (0 to start), 1 + the position of the next live entry at or after c, or 0.
  uint32_t next_index(uint32_t cursor) const;
  // Key and value of the entry at cursor - 1; undefined for a cursor outside the table.
  Value name_at(uint32_t cursor) const;
  Value value_at(uint32_t cursor) const;

  std::size_t live_count() const { return index_.size(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  struct KeyView {
    std::string_view text;  // views the stored key's string
    const void* object;
    bool operator==(const KeyView&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const KeyView& k) const noexcept;
  };

  template <class F>
  static decltype(auto) with_key(const Value& key, F&& f);
  uint32_t position_of(const KeyView& key) const;

  std::vector<Entry> entries_;
  std::unordered_map<KeyView, uint32_t, KeyHash> index_;
};

}  // namespace as3
