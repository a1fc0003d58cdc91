// Script errors and the class-name texts.
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "animation/error_messages.h"
#include "display/error_messages.h"
#include "game/error_messages.h"
#include "natives/error_messages.h"
#include "player/error_messages.h"
#include "script/error.h"
#include "script/error_messages.h"
#include "script/native_class.h"
#include "script/string_limit.h"
#include "tests/support/error_of.h"

namespace {

// as3::Error is caught as std::runtime_error, and what() keeps the full message. Without a second
// argument its value stays undefined.
TEST(Error, KeepsMessageAndThrownValue) {
  try {
    throw as3::Error("TypeError: not an Array");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TypeError: not an Array");
    EXPECT_TRUE(static_cast<const as3::Error&>(e).value.is_undefined());
  }
  // The second constructor argument is kept as the thrown value.
  as3::Error thrown("Error: 42", as3::Value::number(42));
  EXPECT_EQ(thrown.value.as_number(), 42);
}

// qualified_name joins the package and the name with a dot, and an empty package gives the bare
// name.
TEST(Names, QualifiedAndShortNames) {
  as3::NativeClass top;
  top.name = "Object";
  EXPECT_EQ(as3::qualified_name(top), "Object");
  as3::NativeClass point;
  point.package = "flash.geom";
  point.name = "Point";
  EXPECT_EQ(as3::qualified_name(point), "flash.geom.Point");

  struct Case {
    const char* in;
    const char* out;
  };
  // short_class_name keeps the text after the last dot. Text without a dot comes back whole, and a
  // trailing dot leaves "".
  const Case cases[] = {
      {"core.Global", "Global"}, {"Global", "Global"}, {"a.b.C", "C"}, {"pkg.", ""}, {"", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(as3::short_class_name(c.in), c.out) << c.in;
}

// Each list's texts: a text for every kind of the list, pinned with sample arguments, and the
// kind's class one of the six script error classes. These are the texts that scripts and the host's
// error lines show.
template <class Kind>
struct MessageCase {
  // args fill the kind's format in order, and text is the whole expected message, class prefix
  // included.
  Kind kind;
  std::initializer_list<std::string_view> args;
  const char* text;
};

// Pins each listed kind's text and checks that every row of the format table has at least one
// case.
template <class Kind, std::size_t Rows, std::size_t Cases>
void expect_texts(const as3::ErrorFormat (&formats)[Rows], const MessageCase<Kind> (&cases)[Cases]) {
  // Every row's error_class must be one of the six script error class names.
  for (const as3::ErrorFormat& f : formats) {
    const std::string_view c = f.error_class;
    EXPECT_TRUE(c == "TypeError" || c == "ReferenceError" || c == "ArgumentError" || c == "RangeError" ||
                c == "VerifyError" || c == "Error")
        << c << ": " << f.format;
  }
  // covered is indexed by the kind's integer value, so each kind's enumerator must equal its row
  // index in formats, and no kind may be Rows or more.
  std::vector<bool> covered(Rows);
  for (const MessageCase<Kind>& c : cases) {
    // error_message builds "Class: text", for example "VerifyError: bad slot 7" from BadSlot with
    // {"7"}.
    EXPECT_EQ(as3::error_message(c.kind, c.args), c.text);
    covered[static_cast<std::size_t>(c.kind)] = true;
  }
  // Adding a kind to a table without pinning a case here fails this loop, which names the unpinned
  // format.
  for (std::size_t kind = 0; kind < Rows; ++kind)
    EXPECT_TRUE(covered[kind]) << "no text pinned for " << formats[kind].format;
}

// Two samples show how arguments are placed: UnsupportedOpcode puts "0x" before its first argument
// ("ff" gives "0xff"), and BadPoolIndex takes the pool's name first ("string", "5", "m" gives "bad
// string index 5 in m").
TEST(ErrorMessages, MachineTableGivesTheExactTexts) {
  using as3::ErrorKind;
  // clang-format off
  const MessageCase<ErrorKind> cases[] = {
      {ErrorKind::ReceiverIs,                {"flash.geom.Rectangle"}, "TypeError: receiver is flash.geom.Rectangle"},
      {ErrorKind::MissingArgument,           {"1"},                    "ArgumentError: missing argument 1"},
      {ErrorKind::NotAnArray,                {},                       "TypeError: not an Array"},
      {ErrorKind::NullObjectReference,       {},                       "TypeError: null object reference"},
      {ErrorKind::WrongValueKind,            {"Number", "String"},     "TypeError: expected Number, got String"},
      {ErrorKind::ArrayTooLong,              {"16777217", "16777216"}, "RangeError: array length 16777217 exceeds the limit of 16777216"},
      {ErrorKind::StringTooLong,             {"9", "8"},               "RangeError: string length 9 exceeds the limit of 8"},
      {ErrorKind::StackOverflow,             {},                       "Error: stack overflow"},
      {ErrorKind::FrameValuesExceeded,       {"4096"},                 "Error: stack overflow: the running calls need more than 4096 values"},
      {ErrorKind::ExecutionLimit,            {},                       "Error: execution limit reached"},
      {ErrorKind::NoVirtualMachine,          {},                       "Error: no virtual machine"},
      {ErrorKind::NotDefined,                {"x"},                    "ReferenceError: x is not defined"},
      {ErrorKind::CannotAccessProperty,      {"x", "null"},            "TypeError: cannot access property x of null"},
      {ErrorKind::CannotSetProperty,         {"x", "undefined"},       "TypeError: cannot set property x of undefined"},
      {ErrorKind::ReadOnlyProperty,          {"length", "String"},     "ReferenceError: property length of String is read only"},
      {ErrorKind::BadSlot,                   {"7"},                    "VerifyError: bad slot 7"},
      {ErrorKind::NotAFunction,              {"3"},                    "TypeError: 3 is not a function"},
      {ErrorKind::NotAFunctionOn,            {"f", "Point"},           "TypeError: f is not a function on Point"},
      {ErrorKind::SuperOutsideClass,         {},                       "VerifyError: super outside of a class"},
      {ErrorKind::SuperNotFound,             {"zz"},                   "ReferenceError: super.zz not found"},
      {ErrorKind::SuperMethodNotFound,       {"zz"},                   "ReferenceError: super.zz() not found"},
      {ErrorKind::BadClassIndex,             {"9"},                    "VerifyError: bad class index 9"},
      {ErrorKind::BadMethodBody,             {"9"},                    "VerifyError: bad method body 9"},
      {ErrorKind::BadMethodIndex,            {"9"},                    "VerifyError: bad method index 9"},
      {ErrorKind::MethodWithoutBody,         {"m"},                    "VerifyError: method m has no body"},
      {ErrorKind::UnsupportedOpcode,         {"ff", "m"},              "VerifyError: unsupported opcode 0xff in m"},
      {ErrorKind::CodeEndsInsideInstruction, {"m"},                    "VerifyError: code ends inside an instruction in m"},
      {ErrorKind::OperandStackUnderflow,     {"m"},                    "VerifyError: operand stack underflow in m"},
      {ErrorKind::ScopeStackUnderflow,       {"m"},                    "VerifyError: scope stack underflow in m"},
      {ErrorKind::BadRegister,               {"5", "m"},               "VerifyError: bad register 5 in m"},
      {ErrorKind::BadScopeIndex,             {"5", "m"},               "VerifyError: bad scope index 5 in m"},
      {ErrorKind::BadPoolIndex,              {"string", "5", "m"},     "VerifyError: bad string index 5 in m"},
      {ErrorKind::CannotInstantiateInterface, {"I"},                   "TypeError: cannot instantiate interface I"},
      {ErrorKind::CannotBeInstantiated,      {"flash.display.Stage"},  "TypeError: flash.display.Stage cannot be instantiated"},
      {ErrorKind::ExtendsUninstantiable,     {"A", "B"},               "TypeError: A extends B, which cannot be instantiated"},
      {ErrorKind::NotAConstructor,           {"null"},                 "TypeError: null is not a constructor"},
      {ErrorKind::ApplyTypeOnNonVector,      {},                       "TypeError: applytype on non Vector"},
      {ErrorKind::Thrown,                    {"{}"},                   "Error: {}"},
  };
  // clang-format on
  expect_texts(as3::kErrorFormats, cases);
  // raise<Kind> throws that kind's message and turns an integer argument such as 7 into "7".
  // error_of returns the caught text.
  EXPECT_EQ(error_of([] { as3::raise<ErrorKind::BadSlot>(7); }), "VerifyError: bad slot 7");
  EXPECT_EQ(error_of([] { as3::raise<ErrorKind::SuperNotFound>(std::string("zz")); }),
            "ReferenceError: super.zz not found");
}

// The lists of the folders above script/, each its own ErrorKind, raised through the same raise<>.
TEST(ErrorMessages, FolderTablesGiveTheExactTexts) {
  // clang-format off
  const MessageCase<natives::ErrorKind> natives_cases[] = {
      {natives::ErrorKind::RadixOutOfRange,      {"37"},                "RangeError: radix 37 is outside the range 2 to 36"},
      {natives::ErrorKind::RegExpPatternTooLong, {"4097", "4096"},      "RangeError: RegExp pattern of 4097 bytes is too long (at most 4096)"},
      {natives::ErrorKind::RegExpSubjectTooLong, {"3000", "4", "2048"}, "RangeError: text of 3000 bytes is too long for a RegExp of 4 bytes (at most 2048)"},
      {natives::ErrorKind::SharedObjectName,     {"a/b"},               "Error: the shared object name \"a/b\" is not a plain file name"},
      {natives::ErrorKind::NoRuntimeForCursor,   {},                    "Error: no runtime object for the mouse cursor"},
      {natives::ErrorKind::NoRuntimeForTimers,   {},                    "Error: no runtime object for the timers"},
  };
  // clang-format on
  expect_texts(natives::kErrorFormats, natives_cases);

  // clang-format off
  const MessageCase<display::ErrorKind> display_cases[] = {
      {display::ErrorKind::InvalidChildIndex,  {},       "RangeError: Invalid child index"},
      {display::ErrorKind::AddChildOfNull,     {},       "ArgumentError: addChild of null"},
      {display::ErrorKind::AddChildAtOfNull,   {},       "ArgumentError: addChildAt of null"},
      {display::ErrorKind::ChildOfItself,      {},       "ArgumentError: An object cannot be added as a child to itself or one of its children"},
      {display::ErrorKind::DisplayListTooDeep, {"1000"}, "ArgumentError: the display list would be more than 1000 levels deep"},
  };
  // clang-format on
  expect_texts(display::kErrorFormats, display_cases);

  // clang-format off
  const MessageCase<animation::ErrorKind> animation_cases[] = {
      {animation::ErrorKind::NotAnimatable,                 {},         "TypeError: object is not animatable"},
      {animation::ErrorKind::InvalidTransition,             {"bounce"}, "ArgumentError: Invalid transiton: bounce"},
      {animation::ErrorKind::TransitionNotStringOrFunction, {},         "ArgumentError: Transition must be either a string or a function"},
      {animation::ErrorKind::PropertyNotAnimated,           {"x"},      "ArgumentError: The property 'x' is not animated"},
  };
  // clang-format on
  expect_texts(animation::kErrorFormats, animation_cases);

  // clang-format off
  const MessageCase<game::ErrorKind> game_cases[] = {
      {game::ErrorKind::UnknownTimelineObject, {"Hero"},  "Error: unknown timeline object Hero"},
      {game::ErrorKind::UnknownFlashMovie,     {"Intro"}, "Error: Unknown FlashMovie with name: Intro"},
  };
  // clang-format on
  expect_texts(game::kErrorFormats, game_cases);

  // clang-format off
  const MessageCase<player::ErrorKind> player_cases[] = {
      {player::ErrorKind::DocumentClassNotDisplayObject, {}, "TypeError: the document class Korvanel1 is not a display object"},
  };
  // clang-format on
  expect_texts(player::kErrorFormats, player_cases);

  // The same raise<> template takes each folder's own ErrorKind and uses that folder's table. The
  // integer 1000 is written as "1000".
  EXPECT_EQ(error_of([] { as3::raise<display::ErrorKind::DisplayListTooDeep>(1000); }),
            "ArgumentError: the display list would be more than 1000 levels deep");
  // A string argument is placed into the format as given.
  EXPECT_EQ(error_of([] { as3::raise<animation::ErrorKind::InvalidTransition>(std::string("bounce")); }),
            "ArgumentError: Invalid transiton: bounce");
}

TEST(StringLimit, AppendStopsAtTheLimit) {
  // A length equal to kMaxStringLength passes, and error_of then gives "no error". One more raises
  // the StringTooLong text, whose limit reads 268435456.
  EXPECT_EQ(error_of([] { as3::check_string_length(as3::kMaxStringLength); }), "no error");
  EXPECT_EQ(error_of([] { as3::check_string_length(as3::kMaxStringLength + 1); }),
            "RangeError: string length 268435457 exceeds the limit of 268435456");
  std::string text = "ab";
  // append_checked concatenates normally while the result stays within the limit.
  as3::append_checked(text, "cd");
  EXPECT_EQ(text, "abcd");
  // The largest size_t still raises. Only the "RangeError: " prefix is checked, because the
  // printed length depends on the width of size_t.
  EXPECT_EQ(error_of([] { as3::check_string_length(static_cast<std::size_t>(-1)); }).rfind("RangeError: ", 0),
            0u);
}

}  // namespace
