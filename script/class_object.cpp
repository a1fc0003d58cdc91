#include "script/class_object.h"

#include "script/error.h"
#include "script/native_class.h"
#include "script/script_class.h"

namespace as3 {

ClassObject::~ClassObject() {
  ReleaseScope scope;
  ReleaseScope::release(element_default);
}

const NativeClass* ClassObject::native_class() const {
  return &class_native_class;
}

std::string ClassObject::to_string() const {
  std::string text = "[class ";
  if (record) {
    text += short_class_name(record->name);
  } else if (descriptor) {
    text += short_class_name(descriptor->name);
  }
  text += ']';
  return text;
}

}  // namespace as3
