// The value of a class, script-defined or native.
#pragma once

#include <string>

#include "script/object.h"

namespace as3 {

class ClassObject final : public Object {
 public:
  ~ClassObject() override;

  // The descriptor of Class.
  const NativeClass* native_class() const override;
  // The element default besides the statics.
  void visit_references(ReferenceVisitor& visitor) const override;
  void release_references() override;

  // "[class " + short name + "]".
  std::string to_string() const override;

  ScriptClass* record = nullptr;            // the class's record when the bytecode defines it
  const NativeClass* descriptor = nullptr;  // the native class it stands for, otherwise
  Value element_default;                    // what new elements of a Vector.<T> start as
  bool ready = false;                       // registered, or its class initialiser has run
};

}  // namespace as3
