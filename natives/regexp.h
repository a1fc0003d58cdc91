// The RegExp object and the matching that RegExp.test, String.search and String.replace share.
#pragma once

#include <cstddef>
#include <regex>
#include <string>
#include <string_view>

#include "script/object.h"

namespace natives {

// The matcher recurses once per pattern step per byte it consumes: its native stack grows with the
// subject's length times the pattern's complexity (measured: up to about 52 bytes of stack per
// subject byte and pattern byte on the 32-bit device, 134 on x86_64, 325 under AddressSanitizer).
// The subject's length times (the pattern's length + 4) is therefore bounded; beyond it a match
// raises "RangeError: ..." instead of exhausting the stack. The bound leaves most of an 8 MiB stack
// to the script calls below the match: a 4-byte pattern such as "^.*$" takes subjects up to 2048
// bytes, a 12-byte one up to 1024.
inline constexpr std::size_t kMaxRegExpWork = std::size_t{1} << 14;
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
// $nn names a two-digit group or group n followed by a digit.
void expand_replacement(std::string& out, std::string_view replacement, std::string_view text,
                        const std::cmatch& match);

}  // namespace natives
