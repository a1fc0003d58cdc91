/*
 * Formats messages as the error class, ": ", then a format whose "{}" marks take the arguments in
 * order, and throws them as Error.
 */
#include "script/error_messages.h"

#include "script/error.h"

namespace as3 {

std::string error_message(const ErrorFormat& f, std::initializer_list<std::string_view> args) {
  std::string text;
  std::size_t reserve = f.error_class.size() + 2 + f.format.size();
  for (std::string_view a : args)
    reserve += a.size();
  text.reserve(reserve);
  text += f.error_class;
  text += ": ";
  const std::string_view* next = args.begin();
  for (std::size_t i = 0; i < f.format.size(); ++i) {
    // A "{}" with no argument left stays as text, and extra arguments are dropped. "not {}" with
    // "an Array" gives "TypeError: not an Array".
    if (f.format[i] == '{' && i + 1 < f.format.size() && f.format[i + 1] == '}' && next != args.end()) {
      text += *next++;
      ++i;
    } else {
      text += f.format[i];
    }
  }
  return text;
}

void throw_error(const ErrorFormat& f, std::initializer_list<std::string_view> args) {
  throw Error(error_message(f, args));
}

}  // namespace as3
