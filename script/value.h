// The script value: undefined, null, Boolean, Number, String or Object, and the conversions between
// them that the whole script world shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "script/ref.h"

namespace as3 {

class Object;
class Vm;

using StringPtr = Ref<const std::string>;
using ObjectPtr = Ref<Object>;

// A tagged union of six alternatives. The alternative index (kind) is part of the interface: other
// code tests it directly. Copies share the string or the object; a copy never allocates. A moved-from
// Value is undefined. The Object alternative never holds a null pointer.
class Value {
 public:
  enum class Kind : uint8_t { Undefined = 0, Null = 1, Boolean = 2, Number = 3, String = 4, Object = 5 };

  constexpr Value() noexcept : number_(0) {}
  // The storage is cleared first: cheap, and it keeps the compiler from seeing a half-initialised
  // payload on paths it cannot rule out.
  [[gnu::always_inline]] Value(const Value& other) noexcept : raw_{} { copy_from(other); }
  [[gnu::always_inline]] Value(Value&& other) noexcept : raw_{} { move_from(std::move(other)); }
  [[gnu::always_inline]] ~Value() { destroy(); }

  Value& operator=(const Value& other) noexcept {
    if (this == &other) return *this;
    if (kind_ <= Kind::Number) {  // nothing held, nothing to release first
      copy_from(other);
    } else {
      Value copy(other);  // the source may live inside what this Value keeps alive
      destroy();
      move_from(std::move(copy));
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    if (kind_ <= Kind::Number) {
      move_from(std::move(other));
    } else {
      Value taken(std::move(other));
      destroy();
      move_from(std::move(taken));
    }
    return *this;
  }

  static Value null() noexcept {
    Value v;
    v.kind_ = Kind::Null;
    return v;
  }
  static Value boolean(bool b) noexcept {
    Value v;
    v.kind_ = Kind::Boolean;
    v.boolean_ = b;
    return v;
  }
  static Value number(double n) noexcept {
    Value v;
    v.kind_ = Kind::Number;
    v.number_ = n;
    return v;
  }
  // A String sharing an existing text; a null pointer gives null.
  static Value string(StringPtr text) noexcept {
    Value v;
    if (text) {
      v.kind_ = Kind::String;
      ::new (&v.string_) StringPtr(std::move(text));
    } else {
      v.kind_ = Kind::Null;
    }
    return v;
  }
  // An Object taking the pointer over; a null pointer gives null.
  static Value object(ObjectPtr ptr) noexcept {
    Value v;
    if (ptr) {
      v.kind_ = Kind::Object;
      ::new (&v.object_) ObjectPtr(std::move(ptr));
    } else {
      v.kind_ = Kind::Null;
    }
    return v;
  }

  Kind kind() const noexcept { return kind_; }
  std::size_t index() const noexcept { return static_cast<std::size_t>(kind_); }

  bool is_undefined() const noexcept { return kind_ == Kind::Undefined; }
  bool is_null() const noexcept { return kind_ == Kind::Null; }
  // undefined or null
  bool is_nullish() const noexcept { return kind_ <= Kind::Null; }
  bool is_boolean() const noexcept { return kind_ == Kind::Boolean; }
  bool is_number() const noexcept { return kind_ == Kind::Number; }
  bool is_string() const noexcept { return kind_ == Kind::String; }
  bool is_object() const noexcept { return kind_ == Kind::Object; }

  // Checked access: the wrong alternative raises a script TypeError ("TypeError: null object
  // reference" for an object read from undefined or null, "TypeError: expected a Number, got a
  // String" and the like otherwise).
  bool as_boolean() const {
    if (kind_ != Kind::Boolean) [[unlikely]]
      throw_bad_alternative(Kind::Boolean, kind_);
    return boolean_;
  }
  double as_number() const {
    if (kind_ != Kind::Number) [[unlikely]]
      throw_bad_alternative(Kind::Number, kind_);
    return number_;
  }
  const std::string& as_string() const {
    if (kind_ != Kind::String) [[unlikely]]
      throw_bad_alternative(Kind::String, kind_);
    return *string_;
  }
  const StringPtr& string_ptr() const {
    if (kind_ != Kind::String) [[unlikely]]
      throw_bad_alternative(Kind::String, kind_);
    return string_;
  }
  const ObjectPtr& as_object() const {
    if (kind_ != Kind::Object) [[unlikely]]
      throw_bad_alternative(Kind::Object, kind_);
    return object_;
  }

  // The object, or null for every other alternative.
  Object* object_ptr() const noexcept { return kind_ == Kind::Object ? object_.get() : nullptr; }
  // The object as a T (dynamic type test), or null.
  template <class T>
  T* object_as() const noexcept {
    return kind_ == Kind::Object ? dynamic_cast<T*>(object_.get()) : nullptr;
  }

 private:
  [[noreturn, gnu::cold]] static void throw_bad_alternative(Kind wanted, Kind got);

  // The three below run on every push, pop and copy of the interpreter: always inlined, with the
  // payload-free kinds handled without a call.
  [[gnu::always_inline]] void copy_from(const Value& other) noexcept {
    kind_ = other.kind_;
    if (kind_ >= Kind::String) {
      copy_held(other);
    } else {
      std::memcpy(raw_, other.raw_, sizeof(double));  // the Boolean or Number payload, if any
    }
  }
  [[gnu::always_inline]] void move_from(Value&& other) noexcept {
    kind_ = other.kind_;
    if (kind_ == Kind::String) {
      ::new (&string_) StringPtr(std::move(other.string_));
      other.string_.~StringPtr();
    } else if (kind_ == Kind::Object) {
      ::new (&object_) ObjectPtr(std::move(other.object_));
      other.object_.~ObjectPtr();
    } else {
      std::memcpy(raw_, other.raw_, sizeof(double));
    }
    other.kind_ = Kind::Undefined;
  }
  [[gnu::always_inline]] void destroy() noexcept {
    if (kind_ >= Kind::String) release_held();
    kind_ = Kind::Undefined;
  }
  void copy_held(const Value& other) noexcept {
    if (kind_ == Kind::String) {
      ::new (&string_) StringPtr(other.string_);
    } else {
      ::new (&object_) ObjectPtr(other.object_);
    }
  }
  void release_held() noexcept {
    if (kind_ == Kind::String) {
      string_.~StringPtr();
    } else {
      object_.~ObjectPtr();
    }
  }

  Kind kind_ = Kind::Undefined;
  union {
    bool boolean_;
    double number_;
    StringPtr string_;
    ObjectPtr object_;
    unsigned char raw_[sizeof(ObjectPtr)];
  };
};

// The Value is its payload (a shared pointer) plus the tag, nothing more.
static_assert(sizeof(Value) <= sizeof(ObjectPtr) + 8, "as3::Value grew beyond its payload");

// A shared undefined Value, for references to arguments that were not passed.
const Value& undefined_value() noexcept;

// Makers.
Value make_string_value(const char* text);
Value make_string_value(std::string_view text);
Value make_string_value_from_string(std::string&& text);
Value make_object_value(ObjectPtr object) noexcept;

// Conversions; none raises a script error and none calls script code.
double to_number(const Value& v);
int32_t to_int32(const Value& v);
uint32_t to_uint32(const Value& v);
int32_t double_to_int32(double d) noexcept;
uint32_t double_to_uint32(double d) noexcept;
bool to_boolean(const Value& v) noexcept;
std::string to_string(const Value& v);
// to_string as a String Value; a String is shared, not copied.
Value to_string_value(const Value& v);

std::string number_to_string(double x);
// The text need not end with a zero byte.
double string_to_number(std::size_t length, const char* bytes);
inline double string_to_number(std::string_view text) {
  return string_to_number(text.size(), text.data());
}

bool strict_equals(const Value& a, const Value& b);
bool loose_equals(const Value& a, const Value& b);

// The largest array index is 2^32 - 2.
inline constexpr int64_t kMaxArrayIndex = 4294967294;
// The index 0 .. 4294967294 that the value names, or -1.
int64_t to_array_index(const Value& v) noexcept;
int64_t text_to_array_index(std::string_view text) noexcept;

}  // namespace as3
