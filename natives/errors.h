// The objects of the script error classes that scripts construct, read and throw.
#pragma once

#include <cstdint>
#include <string>

#include "script/object.h"

namespace natives {

class ErrorObject : public as3::Object {
 public:
  ErrorObject(const as3::NativeClass* cls, std::string class_name)
      : descriptor(cls), name(std::move(class_name)) {}
  ~ErrorObject() override;

  // The class that made the object (Error, TypeError, ...).
  const as3::NativeClass* native_class() const override { return descriptor; }
  // "name: message", or the name alone when the message is empty.
  std::string to_string() const override;

  const as3::NativeClass* descriptor;
  std::string name;
  std::string message;
  int32_t errorID = 0;
};

}  // namespace natives
