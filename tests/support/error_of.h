// The one helper through which tests read the error an operation raises.
#pragma once

#include <exception>
#include <string>

// The message of the exception that f throws, or "no error" when it throws none. A script error's
// message begins with its error class ("TypeError: ..."); other errors carry their own prefixes.
template <class F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}
