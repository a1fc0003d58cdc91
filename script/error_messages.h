// The script error texts as tables of rows: each kind of message with its script error class and
// its format, where each "{}" takes the next argument. The virtual machine's rows are here; each
// folder above script/ that raises errors of its own lists its rows in its error_messages.h. Native
// members and the machine raise them all through raise<Kind>(arguments...), which checks the
// argument count at compile time.
//
//   raise<ErrorKind::NotDefined>(name);   // "ReferenceError: <name> is not defined"
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace as3 {

// X(kind, error class, format)
#define KORVANEL_ERROR_MESSAGES(X)                                                              \
  /* receivers, arguments and values */                                                         \
  X(ReceiverIs, "TypeError", "receiver is {}")                                                  \
  X(MissingArgument, "ArgumentError", "missing argument {}")                                    \
  X(NotAnArray, "TypeError", "not an Array")                                                    \
  X(NullObjectReference, "TypeError", "null object reference")                                  \
  X(WrongValueKind, "TypeError", "expected {}, got {}")                                         \
  /* limits */                                                                                  \
  X(ArrayTooLong, "RangeError", "array length {} exceeds the limit of {}")                      \
  X(StringTooLong, "RangeError", "string length {} exceeds the limit of {}")                    \
  X(StackOverflow, "Error", "stack overflow")                                                   \
  X(FrameValuesExceeded, "Error", "stack overflow: the running calls need more than {} values") \
  X(ExecutionLimit, "Error", "execution limit reached")                                         \
  X(NoVirtualMachine, "Error", "no virtual machine")                                            \
  /* names and properties */                                                                    \
  X(NotDefined, "ReferenceError", "{} is not defined")                                          \
  X(CannotAccessProperty, "TypeError", "cannot access property {} of {}")                       \
  X(CannotSetProperty, "TypeError", "cannot set property {} of {}")                             \
  X(ReadOnlyProperty, "ReferenceError", "property {} of {} is read only")                       \
  X(BadSlot, "VerifyError", "bad slot {}")                                                      \
  /* calls and super */                                                                         \
  X(NotAFunction, "TypeError", "{} is not a function")                                          \
  X(NotAFunctionOn, "TypeError", "{} is not a function on {}")                                  \
  X(SuperOutsideClass, "VerifyError", "super outside of a class")                               \
  X(SuperNotFound, "ReferenceError", "super.{} not found")                                      \
  X(SuperMethodNotFound, "ReferenceError", "super.{}() not found")                              \
  /* classes and construction */                                                                \
  X(BadClassIndex, "VerifyError", "bad class index {}")                                         \
  X(BadMethodBody, "VerifyError", "bad method body {}")                                         \
  X(BadMethodIndex, "VerifyError", "bad method index {}")                                       \
  X(MethodWithoutBody, "VerifyError", "method {} has no body")                                  \
  X(UnsupportedOpcode, "VerifyError", "unsupported opcode 0x{} in {}")                          \
  /* malformed code, with the method's name */                                                  \
  X(CodeEndsInsideInstruction, "VerifyError", "code ends inside an instruction in {}")          \
  X(OperandStackUnderflow, "VerifyError", "operand stack underflow in {}")                      \
  X(ScopeStackUnderflow, "VerifyError", "scope stack underflow in {}")                          \
  X(BadRegister, "VerifyError", "bad register {} in {}")                                        \
  X(BadScopeIndex, "VerifyError", "bad scope index {} in {}")                                   \
  X(BadPoolIndex, "VerifyError", "bad {} index {} in {}")                                       \
  X(CannotInstantiateInterface, "TypeError", "cannot instantiate interface {}")                 \
  X(CannotBeInstantiated, "TypeError", "{} cannot be instantiated")                             \
  X(ExtendsUninstantiable, "TypeError", "{} extends {}, which cannot be instantiated")          \
  X(NotAConstructor, "TypeError", "{} is not a constructor")                                    \
  X(ApplyTypeOnNonVector, "TypeError", "applytype on non Vector")                               \
  /* the script's throw instruction: the thrown value's text */                                 \
  X(Thrown, "Error", "{}")

struct ErrorFormat {
  std::string_view error_class;
  std::string_view format;
};

// Declares, in the namespace where it stands, `enum class ErrorKind` with one kind per row of the
// list, the table `kErrorFormats` of their formats and `error_format(ErrorKind)`, through which
// raise<> finds a kind's format. Used once here on the machine's rows, and once in each folder above
// script/ that raises errors of its own, on that folder's list.
#define KORVANEL_ERROR_KINDS(LIST)                                                          \
  enum class ErrorKind : uint8_t { LIST(KORVANEL_ERROR_KIND_NAME) };                        \
  inline constexpr ::as3::ErrorFormat kErrorFormats[] = {LIST(KORVANEL_ERROR_KIND_FORMAT)}; \
  constexpr const ::as3::ErrorFormat& error_format(ErrorKind kind) {                        \
    return kErrorFormats[static_cast<std::size_t>(kind)];                                   \
  }
#define KORVANEL_ERROR_KIND_NAME(kind, error_class, format) kind,
#define KORVANEL_ERROR_KIND_FORMAT(kind, error_class, format) {error_class, format},

KORVANEL_ERROR_KINDS(KORVANEL_ERROR_MESSAGES)

// How many arguments the format takes.
constexpr std::size_t error_argument_count(const ErrorFormat& f) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < f.format.size(); ++i) {
    if (f.format[i] == '{' && f.format[i + 1] == '}') ++count;
  }
  return count;
}

// The full message: the error class, ": ", then the format with its "{}" replaced in order.
std::string error_message(const ErrorFormat& f, std::initializer_list<std::string_view> args);
// The same for a kind of any folder's list.
template <class Kind>
requires std::is_enum_v<Kind> std::string error_message(Kind kind,
                                                        std::initializer_list<std::string_view> args) {
  return error_message(error_format(kind), args);
}

// Throws the as3::Error of that message (thrown value undefined).
[[noreturn]] void throw_error(const ErrorFormat& f, std::initializer_list<std::string_view> args);

namespace detail {
// An argument as text: integers in decimal, anything else as a string view.
template <class A>
auto error_argument(const A& arg) {
  if constexpr (std::is_integral_v<A> && !std::is_same_v<A, bool> && !std::is_same_v<A, char>) {
    return std::to_string(arg);
  } else {
    return std::string_view(arg);
  }
}
}  // namespace detail

// Raises the message of kind K, of this list or of a folder's, with these arguments (texts or
// integers, as many as the format has "{}").
template <auto K, class... A>
requires std::is_enum_v<decltype(K)>
[[noreturn]] void raise(const A&... args) {
  constexpr const ErrorFormat& f = error_format(K);
  static_assert(sizeof...(A) == error_argument_count(f), "wrong argument count for this error message");
  // Converted arguments live until the throw copies them into the message.
  throw_error(f, {std::string_view(detail::error_argument(args))...});
}

}  // namespace as3
