// The exception of every script error, and the class-name texts its messages use.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "script/value.h"

namespace as3 {

class NativeClass;

// The message begins with the script error class name and ": " ("TypeError: not an Array"). The
// thrown value is undefined except for errors that the script's throw instruction raises.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, Value thrown = Value())
      : std::runtime_error(message), value(std::move(thrown)) {}

  Value value;
};

// package + "." + name, or the name alone in the empty package.
std::string qualified_name(const NativeClass& native_class);

// What follows the last "." of a qualified class name; the whole text when it has none.
std::string short_class_name(std::string_view qualified);

}  // namespace as3
