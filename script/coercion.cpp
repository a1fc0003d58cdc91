// Constants of the file's pools, slot defaults, coercion to declared types and the type test.
#include <cmath>
#include <limits>

#include "script/class_object.h"
#include "script/vm.h"

namespace as3 {

namespace {

template <class T>
const T* pool_entry(const std::vector<T>& pool, int index) {
  // Out-of-range indexes give nullptr instead of reading past the pool.
  if (index < 0 || static_cast<std::size_t>(index) >= pool.size()) return nullptr;
  return &pool[static_cast<std::size_t>(index)];
}

}  // namespace

// An unknown kind or an index outside its pool gives undefined.
Value Vm::constant_value(AbcConstant constant) const {
  // The reader validates every constant index against its pool; the tests here only keep a
  // record built in code from reading outside its pools.
  switch (constant.kind) {
    case kConstUtf8:
      if (const std::string* s = pool_entry(abc.strings, constant.index)) return make_string_value(*s);
      return Value();
    case kConstInt:
      if (const int32_t* i = pool_entry(abc.ints, constant.index)) return Value::number(*i);
      return Value();
    case kConstUInt:
      if (const uint32_t* u = pool_entry(abc.uints, constant.index)) return Value::number(*u);
      return Value();
    case kConstDouble:
      if (const double* d = pool_entry(abc.doubles, constant.index)) return Value::number(*d);
      return Value();
    case kConstFalse:
      return Value::boolean(false);
    case kConstTrue:
      return Value::boolean(true);
    case kConstNull:
      return Value::null();
    default:
      return Value();
  }
}

// A default constant wins and is coerced to the slot type; otherwise int and uint start at 0,
// Number at NaN, Boolean at false, and other declared types at null. Type 0 or a type outside the
// table gives undefined.
Value Vm::slot_default_value(int type, AbcConstant constant) const {
  if (constant.kind != 0) return coerce(constant_value(constant), type);
  if (type <= 0 || static_cast<std::size_t>(type) >= type_kinds.size()) return Value();
  switch (type_kinds[static_cast<std::size_t>(type)]) {
    case kTypeInt:
    case kTypeUint:
      return Value::number(0);
    case kTypeNumber:
      return Value::number(std::numeric_limits<double>::quiet_NaN());
    case kTypeBoolean:
      return Value::boolean(false);
    default:
      return Value::null();
  }
}

// Type 0 or a type outside the table leaves the value unchanged. A String type turns null and
// undefined into null rather than the text "null"; any other class type turns undefined into null
// and leaves other values as they are.
Value Vm::coerce(const Value& value, int type) const {
  if (type <= 0 || static_cast<std::size_t>(type) >= type_kinds.size()) return value;
  switch (type_kinds[static_cast<std::size_t>(type)]) {
    case kTypeInt:
      return Value::number(to_int32(value));
    case kTypeUint:
      return Value::number(to_uint32(value));
    case kTypeNumber:
      return value.is_number() ? value : Value::number(to_number(value));
    case kTypeString:
      if (value.is_nullish()) return Value::null();
      return to_string_value(value);
    case kTypeBoolean:
      return Value::boolean(to_boolean(value));
    case kTypeAny:
      return value;
    default:
      return value.is_undefined() ? Value::null() : value;
  }
}

// For top-level native names the test is on the value itself: int accepts a number equal to its
// to_int32 value (3 passes, 3.5 and 2147483648 do not), and Object accepts any value that is not
// null or undefined. Other native classes walk the object's native class chain, and a script class
// walks the script base chain, while any object satisfies a script interface.
bool Vm::is_type(const Value& value, const Value& type) const {
  const auto* class_object = type.object_as<ClassObject>();
  if (!class_object) return false;
  if (const NativeClass* native = class_object->descriptor; native && !class_object->record) {
    if (native->package.empty()) {
      const std::string& n = native->name;
      if (n == "int") return value.is_number() && value.as_number() == static_cast<double>(to_int32(value));
      if (n == "uint") return value.is_number() && value.as_number() == static_cast<double>(to_uint32(value));
      if (n == "Number") return value.is_number();
      if (n == "String") return value.is_string();
      if (n == "Boolean") return value.is_boolean();
      if (n == "Object") return !value.is_nullish();
    }
    const Object* object = value.object_ptr();
    if (!object) return false;
    for (const NativeClass* c = object->native_class(); c; c = c->base) {
      if (c == native) return true;
    }
    return false;
  }
  const ScriptClass* record = class_object->record;
  if (!record) return false;
  const Object* object = value.object_ptr();
  if (!object) return false;
  if (record->class_index >= 0 && static_cast<std::size_t>(record->class_index) < abc.instances.size() &&
      (abc.instances[static_cast<std::size_t>(record->class_index)].flags & kInstanceInterface)) {
    return true;
  }
  for (const ScriptClass* c = object->script_class; c; c = c->base) {
    if (c == record) return true;
  }
  return false;
}

}  // namespace as3
