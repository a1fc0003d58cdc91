// The script error texts in one table of rows, the virtual machine's and then the native classes':
// each kind of message with its script error class and its format, where each "{}" takes the next
// argument. Native members and the machine raise them through raise<Kind>(arguments...), which
// checks the argument count at compile time.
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

// The errors of the native classes above script/, by folder: X(kind, error class, format).
#define KORVANEL_NATIVE_ERROR_MESSAGES(X)                                                                    \
  /* natives/ */                                                                                             \
  X(RadixOutOfRange, "RangeError", "radix {} is outside the range 2 to 36")                                  \
  X(RegExpPatternTooLong, "RangeError", "RegExp pattern of {} bytes is too long (at most {})")               \
  X(RegExpSubjectTooLong, "RangeError",                                                                      \
    "text of {} bytes is too long for a RegExp of {} bytes (at most {})")                                    \
  X(SharedObjectName, "Error", "the shared object name \"{}\" is not a plain file name")                     \
  X(NoRuntimeForCursor, "Error", "no runtime object for the mouse cursor")                                   \
  X(NoRuntimeForTimers, "Error", "no runtime object for the timers")                                         \
  /* display/ */                                                                                             \
  X(InvalidChildIndex, "RangeError", "Invalid child index")                                                  \
  X(AddChildOfNull, "ArgumentError", "addChild of null")                                                     \
  X(AddChildAtOfNull, "ArgumentError", "addChildAt of null")                                                 \
  X(ChildOfItself, "ArgumentError", "An object cannot be added as a child to itself or one of its children") \
  X(DisplayListTooDeep, "ArgumentError", "the display list would be more than {} levels deep")               \
  /* animation/ */                                                                                           \
  X(NotAnimatable, "TypeError", "object is not animatable")                                                  \
  X(InvalidTransition, "ArgumentError", "Invalid transiton: {}")                                             \
  X(TransitionNotStringOrFunction, "ArgumentError", "Transition must be either a string or a function")      \
  X(PropertyNotAnimated, "ArgumentError", "The property '{}' is not animated")                               \
  /* game/ */                                                                                                \
  X(UnknownTimelineObject, "Error", "unknown timeline object {}")                                            \
  X(UnknownFlashMovie, "Error", "Unknown FlashMovie with name: {}")                                          \
  /* host/ */                                                                                                \
  X(DocumentClassNotDisplayObject, "TypeError", "the document class Korvanel1 is not a display object")

enum class ErrorKind : uint8_t {
#define KORVANEL_ERROR_KIND(kind, error_class, format) kind,
  KORVANEL_ERROR_MESSAGES(KORVANEL_ERROR_KIND) KORVANEL_NATIVE_ERROR_MESSAGES(KORVANEL_ERROR_KIND)
#undef KORVANEL_ERROR_KIND
};

struct ErrorFormat {
  std::string_view error_class;
  std::string_view format;
};

inline constexpr ErrorFormat kErrorFormats[] = {
#define KORVANEL_ERROR_FORMAT(kind, error_class, format) {error_class, format},
    KORVANEL_ERROR_MESSAGES(KORVANEL_ERROR_FORMAT) KORVANEL_NATIVE_ERROR_MESSAGES(KORVANEL_ERROR_FORMAT)
#undef KORVANEL_ERROR_FORMAT
};

constexpr const ErrorFormat& error_format(ErrorKind kind) {
  return kErrorFormats[static_cast<std::size_t>(kind)];
}

// How many arguments the kind's format takes.
constexpr std::size_t error_argument_count(ErrorKind kind) {
  std::string_view format = error_format(kind).format;
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] == '{' && format[i + 1] == '}') ++count;
  }
  return count;
}

// The full message: the error class, ": ", then the format with its "{}" replaced in order.
std::string error_message(ErrorKind kind, std::initializer_list<std::string_view> args);

// Throws the as3::Error of that message (thrown value undefined).
[[noreturn]] void throw_error(ErrorKind kind, std::initializer_list<std::string_view> args);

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

// Raises the message of kind K with these arguments (texts or integers, as many as the format has
// "{}").
template <ErrorKind K, class... A>
[[noreturn]] void raise(const A&... args) {
  static_assert(sizeof...(A) == error_argument_count(K), "wrong argument count for this error message");
  // Converted arguments live until the throw copies them into the message.
  throw_error(K, {std::string_view(detail::error_argument(args))...});
}

}  // namespace as3
