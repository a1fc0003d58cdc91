/*
 * Raises the two errors shared by the binding templates: a wrong-receiver TypeError that names the
 * value, and a missing-argument error.
 */
#include "script/bind.h"

#include "script/error.h"
#include "script/error_messages.h"

namespace as3::bind {

void throw_bad_receiver(const Value& value) {
  std::string text;
  if (Object* object = value.object_ptr()) {
    const NativeClass* native = object->native_class();
    // Objects with a native class are named by their qualified class name, others by their own
    // text.
    text = native ? qualified_name(*native) : object->to_string();
  } else {
    text = to_string(value);
  }
  raise<ErrorKind::ReceiverIs>(text);
}

void throw_missing_argument(std::size_t index) {
  raise<ErrorKind::MissingArgument>(index + 1);
}

}  // namespace as3::bind
