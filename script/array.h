// The object behind both Array and Vector.<T>: a dense list of Values. Index keys (by the array-index
// rule) work on the elements; every other key is an ordinary dynamic property.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/object.h"
#include "script/ref.h"

namespace as3 {

// The longest element list an array may grow to. Writes far past the end (a[4294967294] = x) would
// otherwise allocate billions of Values; 2^24 elements is 256 MiB of Values on the 32-bit device
// (384 MiB on x86_64), orders of magnitude beyond any list the game builds, yet still allocatable.
// Growing beyond it raises a RangeError instead.
inline constexpr uint32_t kMaxArrayLength = uint32_t{1} << 24;

// Raises the RangeError of an array longer than kMaxArrayLength when the length is above it. Every
// way an array grows (index writes, the length setter, push, unshift, insertAt, splice, concat, the
// constructors) checks the length it would reach here before anything is allocated.
void check_array_length(uint64_t length);

class Array : public Object {
 public:
  ~Array() override;

  // The Vector descriptor for a vector, the Array descriptor otherwise.
  const NativeClass* native_class() const override;
  // The elements and the element default.
  void visit_references(ReferenceVisitor& visitor) const override;
  void release_references() override;

  // The elements joined with ",".
  std::string to_string() const override;

  bool get_dynamic(const Value& key, Value& out) const override;
  // An index at or past the end first grows the list (filled with the element default).
  void set_dynamic(const Value& key, Value value) override;
  bool has_dynamic(const Value& key) const override;
  // An index key clears the element (the length stays) and always succeeds.
  bool delete_dynamic(const Value& key) override;

  // Cursors 1 .. length name the elements, higher ones the dynamic properties.
  uint32_t next_name_index(uint32_t cursor) const override;
  Value next_name(uint32_t cursor) const override;
  Value next_value(uint32_t cursor) const override;

  // Resizes to the length, growing with the element default; a length above kMaxArrayLength raises
  // "RangeError: ...". Every resize by a script-supplied length goes through here.
  void set_length(uint64_t length);

  // The elements' texts joined by the separator; undefined and null elements give empty text. An
  // array met again inside itself (a cycle) contributes empty text. A text longer than
  // kMaxStringLength raises "RangeError: string length ...".
  std::string join(std::string_view separator) const;

  // The members of Array and Vector refuse any other receiver with "TypeError: not an Array".
  [[noreturn]] static void bad_receiver(const Value& value);

  std::vector<Value> elements;
  bool is_vector = false;
  Value element_default;  // what new elements start as: undefined for an Array
};

// An Array (not a vector) holding those elements.
Ref<Array> make_array(std::vector<Value> elements);
// A Vector whose element default is null (as a Vector of a class type), holding those elements.
Ref<Array> make_vector(std::vector<Value> elements);

}  // namespace as3
