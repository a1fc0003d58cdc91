/*
 * Implements the insertion-ordered table with entries_ holding each key, value and live flag by
 * position, and index_ mapping a key view (text or object address) to that position. Value keys
 * are turned into views by with_key, which builds a temporary text only for Numbers. set
 * overwrites through the index or appends and indexes a new entry. remove unindexes an entry and
 * leaves a dead hole in place. The for-in cursors walk entries_ and skip the holes.
 */
#include "script/dynamic_properties.h"

#include <functional>

#include "script/object.h"

namespace as3 {

namespace {
// Returned by position_of for a key the index lacks; find turns it into a null pointer.
constexpr uint32_t kAbsent = ~uint32_t{0};
}

DynamicProperties::~DynamicProperties() {
  // Object keys go too: the index compares their addresses only, never reads through them.
  ReleaseScope scope;
  for (Entry& entry : entries_) {
    ReleaseScope::release(entry.key);
    ReleaseScope::release(entry.value);
  }
}

// Object keys hash their address and text keys their characters. The defaulted equality compares
// both fields, so an object key never equals a text key.
std::size_t DynamicProperties::KeyHash::operator()(const KeyView& k) const noexcept {
  if (k.object) return std::hash<const void*>{}(k.object);
  return std::hash<std::string_view>{}(k.text);
}

// Calls f with the lookup key of a Value: an object by identity, anything else by its text.
template <class F>
decltype(auto) DynamicProperties::with_key(const Value& key, F&& f) {
  switch (key.kind()) {
    case Value::Kind::Object:
      return f(KeyView{{}, key.object_ptr()});
    case Value::Kind::String:
      return f(KeyView{key.as_string(), nullptr});
    case Value::Kind::Undefined:
      return f(KeyView{"undefined", nullptr});
    case Value::Kind::Null:
      return f(KeyView{"null", nullptr});
    case Value::Kind::Boolean:
      return f(KeyView{key.as_boolean() ? "true" : "false", nullptr});
    // A Number gets its text below. The view points into the local `text`, so f must not keep it
    // after it returns; the Number 1 and the String "1" meet as one key.
    case Value::Kind::Number:
      break;
  }
  std::string text = number_to_string(key.as_number());
  return f(KeyView{text, nullptr});
}

uint32_t DynamicProperties::position_of(const KeyView& key) const {
  // Skips hashing when nothing is indexed, as after remove has emptied the table.
  if (index_.empty()) return kAbsent;
  auto it = index_.find(key);
  return it == index_.end() ? kAbsent : it->second;
}

const Value* DynamicProperties::find(const Value& key) const {
  uint32_t pos = with_key(key, [this](const KeyView& k) { return position_of(k); });
  return pos == kAbsent ? nullptr : &entries_[pos].value;
}

Value* DynamicProperties::find(const Value& key) {
  // The const overload does the lookup; the pointer it returns lies in this table's own entries_.
  return const_cast<Value*>(static_cast<const DynamicProperties*>(this)->find(key));
}

const Value* DynamicProperties::find(std::string_view text) const {
  uint32_t pos = position_of(KeyView{text, nullptr});
  return pos == kAbsent ? nullptr : &entries_[pos].value;
}

void DynamicProperties::set(const Value& key, Value value) {
  uint32_t pos = with_key(key, [this](const KeyView& k) { return position_of(k); });
  // An existing key keeps its position, so for-in order follows first insertion, not the latest
  // set.
  if (pos != kAbsent) {
    entries_[pos].value = std::move(value);
    return;
  }
  // The stored key owns the text the index views: a String Value (shared when the key already is
  // one) or the key object itself.
  Value stored = key.is_object() || key.is_string() ? key : make_string_value_from_string(to_string(key));
  KeyView view = stored.is_object() ? KeyView{{}, stored.object_ptr()} : KeyView{stored.as_string(), nullptr};
  auto position = static_cast<uint32_t>(entries_.size());
  // The entry is appended before indexing so that `position` is its index. If emplace throws,
  // pop_back leaves entries_ and index_ agreeing again.
  entries_.push_back(Entry{std::move(stored), std::move(value), true});
  try {
    index_.emplace(view, position);
  } catch (...) {
    entries_.pop_back();
    throw;
  }
}

bool DynamicProperties::remove(const Value& key) {
  return with_key(key, [this](const KeyView& k) {
    if (index_.empty()) return false;
    auto it = index_.find(k);
    if (it == index_.end()) return false;
    Entry& entry = entries_[it->second];
    index_.erase(it);  // before the stored key, whose text the index views, goes away
    // The hole stays at its position so cursors remain valid. The key and value are released when
    // these locals end, after the index and flag are already updated.
    entry.live = false;
    Value key_gone = std::move(entry.key);
    Value value_gone = std::move(entry.value);
    // With no live key left every entry is a hole, so positions restart at 0. A cursor held past
    // the new size then gets 0 or undefined.
    if (index_.empty()) entries_.clear();
    return true;
  });
}

uint32_t DynamicProperties::next_index(uint32_t cursor) const {
  // A cursor is one past the last entry returned, so the scan starts after it. With live entries
  // at 0 and 2: next_index(0)=1, next_index(1)=3, next_index(3)=0.
  for (std::size_t pos = cursor; pos < entries_.size(); ++pos) {
    if (entries_[pos].live) return static_cast<uint32_t>(pos + 1);
  }
  return 0;
}

Value DynamicProperties::name_at(uint32_t cursor) const {
  if (cursor == 0 || cursor > entries_.size()) return Value();
  return entries_[cursor - 1].key;
}

Value DynamicProperties::value_at(uint32_t cursor) const {
  if (cursor == 0 || cursor > entries_.size()) return Value();
  return entries_[cursor - 1].value;
}

}  // namespace as3
