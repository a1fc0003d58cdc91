/*
 * Gives class values their lifecycle and printed form: element_default is the one reference a
 * ClassObject holds beyond Object's own, so it is reported to the cycle collector's visitor and
 * released both on destruction and when the collector clears references.
 */
#include "script/class_object.h"

#include "script/cycle_collector.h"
#include "script/error.h"
#include "script/native_class.h"
#include "script/script_class.h"

namespace as3 {

ClassObject::~ClassObject() {
  ReleaseScope scope;
  ReleaseScope::release(element_default);
}

void ClassObject::visit_references(ReferenceVisitor& visitor) const {
  Object::visit_references(visitor);
  visitor.visit(element_default);
}

void ClassObject::release_references() {
  Object::release_references();
  ReleaseScope::release(element_default);
}

const NativeClass* ClassObject::native_class() const {
  return &class_native_class;
}

// A class with neither a record nor a descriptor prints as "[class ]".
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
