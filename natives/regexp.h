// The RegExp object and the matching that RegExp.test, String.search and String.replace share.
#pragma once

#include <cstddef>
#include <regex>
#include <string>
#include <string_view>

#include "natives/regexp_stack.h"
#include "script/object.h"

namespace natives {

// A match runs on the matcher's own stack (natives/regexp_stack.h), whose size bounds the subject's
// length times (the pattern's length + 4); beyond kMaxRegExpWork a match raises "RangeError: ..."
// instead of exhausting the stack. A 4-byte pattern such as "^.*$" takes subjects up to 65536
// bytes, a 1-byte one up to 104857.
// Compiling recurses once per nesting level of the pattern: its length is bounded too.
inline constexpr std::size_t kMaxRegExpSource = 4096;

// The longest subject a pattern of that length may be matched against.
inline constexpr std::size_t max_regexp_subject(std::size_t pattern_length) {
  return kMaxRegExpWork / (pattern_length + 4);
}

class RegExpObject : public as3::Object {
 public:
  ~RegExpObject() override;
  const as3::NativeClass* native_class() const override;

  // Replaces source and flags, then compiles; a pattern the engine refuses raises std::regex_error
  // (after source and flags were replaced) and keeps the previous expression.
  void compile(std::string pattern, std::string flag_text);
  // Where the first match in the text begins, or -1. A factory-made object never matches.
  std::ptrdiff_t search(std::string_view text) const;
  // The text with the first match, or every match when the flags hold g, replaced by the expansion
  // of the replacement: $$ a dollar sign, $& the match, $` the text before it, $' the text after it,
  // $n and $nn a group (empty when it did not take part); any other dollar sign stands for itself.
  std::string replace(std::string_view text, std::string_view replacement) const;

  std::string source;
  std::string flags;
  std::regex expression;
  bool compiled = false;
};

// The expansion of a replacement text for one match (rules above); the group count decides whether
// $nn names a two-digit group or group n followed by a digit. Stops and gives the length the text
// would have reached when that is more than kMaxStringLength; 0 when the whole expansion was
// appended.
std::size_t expand_replacement(std::string& out, std::string_view replacement, std::string_view text,
                               const std::cmatch& match);

}  // namespace natives
