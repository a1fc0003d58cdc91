#include "script/bind.h"

#include "script/error.h"

namespace as3::bind {

void throw_bad_receiver(const Value& value) {
  std::string text = "TypeError: receiver is ";
  if (Object* object = value.object_ptr()) {
    const NativeClass* native = object->native_class();
    text += native ? qualified_name(*native) : object->to_string();
  } else {
    text += to_string(value);
  }
  throw Error(text);
}

void throw_missing_argument(std::size_t index) {
  throw Error("ArgumentError: missing argument " + std::to_string(index + 1));
}

}  // namespace as3::bind
