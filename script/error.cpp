/*
 * Builds the qualified and short class-name texts that error messages use.
 */
#include "script/error.h"

#include "script/native_class.h"

namespace as3 {

std::string qualified_name(const NativeClass& native_class) {
  if (native_class.package.empty()) return native_class.name;
  std::string text;
  text.reserve(native_class.package.size() + 1 + native_class.name.size());
  text += native_class.package;
  text += '.';
  text += native_class.name;
  return text;
}

std::string short_class_name(std::string_view qualified) {
  std::size_t dot = qualified.rfind('.');
  // For "a.b.C" the last dot is at 3, giving "C". Without a dot, npos keeps the whole text.
  return std::string(dot == std::string_view::npos ? qualified : qualified.substr(dot + 1));
}

}  // namespace as3
