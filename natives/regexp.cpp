#include "natives/regexp.h"

#include <algorithm>
#include <locale>
#include <string>
#include <utility>

#include "natives/classes.h"
#include "natives/error_messages.h"
#include "script/string_limit.h"

namespace natives {

namespace {

// The units of work a match of the text takes (see run_match); a text too long for the pattern
// raises the RangeError.
std::size_t check_subject(std::string_view text, std::size_t pattern_length) {
  const std::size_t limit = max_regexp_subject(pattern_length);
  if (text.size() > limit) {
    as3::raise<ErrorKind::RegExpSubjectTooLong>(text.size(), pattern_length, limit);
  }
  return text.size() * (pattern_length + 4);
}

// Refused before the engine sees them, as the engine refuses a bad brace, back-reference or
// repeat: repeat counts and back-reference numbers of more than four digits (the engine reads them
// into a long without a bound, a signed overflow, and builds one state per repetition), and a
// quantifier applied to a quantifier ("a**", which ECMAScript forbids and the engine accepts as a
// nested repeat that backtracks without bound); a single ? after a quantifier makes it lazy.
void check_pattern(std::string_view pattern) {
  enum { kAtom, kQuantifier, kLazy } last = kAtom;
  auto quantifier = [&](char c) {
    if (last == kQuantifier && c == '?') {
      last = kLazy;
    } else if (last != kAtom) {
      throw std::regex_error(std::regex_constants::error_badrepeat);
    } else {
      last = kQuantifier;
    }
  };
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      std::size_t digits = 0;
      while (i + 1 < pattern.size() && pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
        ++i;
        if (++digits > 4) throw std::regex_error(std::regex_constants::error_backref);
      }
      if (digits == 0) ++i;
      if (!in_class) last = kAtom;
    } else if (in_class) {
      in_class = c != ']';
    } else if (c == '[') {
      in_class = true;
      last = kAtom;
    } else if (c == '*' || c == '+' || c == '?') {
      quantifier(c);
    } else if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
      quantifier(c);
      std::size_t digits = 0;
      for (++i; i < pattern.size() && pattern[i] != '}'; ++i) {
        digits = pattern[i] == ',' ? 0 : digits + 1;
        if (digits > 4) throw std::regex_error(std::regex_constants::error_badbrace);
      }
    } else {
      last = kAtom;
    }
  }
}

}  // namespace

RegExpObject::~RegExpObject() = default;

const as3::NativeClass* RegExpObject::native_class() const {
  return &regexp_native_class;
}

void RegExpObject::compile(std::string pattern, std::string flag_text) {
  source = std::move(pattern);
  flags = std::move(flag_text);
  if (source.size() > kMaxRegExpSource) {
    as3::raise<ErrorKind::RegExpPatternTooLong>(source.size(), kMaxRegExpSource);
  }
  check_pattern(source);
  auto syntax = std::regex::ECMAScript;
  if (flags.find('i') != std::string::npos) syntax |= std::regex::icase;
  std::regex compiled_expression;
  compiled_expression.imbue(std::locale::classic());  // case folding of the C locale
  compiled_expression.assign(source, syntax);
  expression = std::move(compiled_expression);
  compiled = true;
}

std::ptrdiff_t RegExpObject::search(std::string_view text) const {
  if (!compiled) return -1;
  const std::size_t units = check_subject(text, source.size());
  std::ptrdiff_t position = -1;
  run_match(units, [&] {
    std::cmatch match;
    if (std::regex_search(text.data(), text.data() + text.size(), match, expression))
      position = match.position(0);
  });
  return position;
}

std::string RegExpObject::replace(std::string_view text, std::string_view replacement) const {
  if (!compiled) return std::string(text);
  const std::size_t units = check_subject(text, source.size());
  const bool global = flags.find('g') != std::string::npos;
  std::string out;
  std::size_t too_long = 0;  // the length the text would have reached past the limit
  run_match(units, [&] {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* pos = begin;     // where the next search starts
    const char* copied = begin;  // text before this is in out
    std::cmatch match;
    auto flags_for = [&](const char* at) {
      return at == begin ? std::regex_constants::match_default : std::regex_constants::match_prev_avail;
    };
    while (pos <= end && std::regex_search(pos, end, match, expression, flags_for(pos))) {
      const char* match_begin = match[0].first;
      const char* match_end = match[0].second;
      out.append(copied, match_begin);
      too_long = expand_replacement(out, replacement, text, match);
      if (too_long != 0) return;
      copied = match_end;
      if (!global) break;
      if (match_end == match_begin) {
        // An empty match: the next search starts one byte further, and the byte stays in the text.
        if (match_end == end) break;
        pos = match_end + 1;
      } else {
        pos = match_end;
      }
    }
    if (out.size() + static_cast<std::size_t>(end - copied) > as3::kMaxStringLength) {
      too_long = out.size() + static_cast<std::size_t>(end - copied);
      return;
    }
    out.append(copied, end);
  });
  if (too_long != 0) as3::throw_string_too_long(too_long);
  return out;
}

std::size_t expand_replacement(std::string& out, std::string_view replacement, std::string_view text,
                               const std::cmatch& match) {
  const std::size_t groups = match.size() - 1;
  const char* const text_begin = text.data();
  const std::size_t n = replacement.size();
  // Appends a piece unless the text would pass the limit.
  std::size_t too_long = 0;
  auto add = [&](const char* first, const char* last) {
    const auto length = static_cast<std::size_t>(last - first);
    if (length > as3::kMaxStringLength - out.size()) {
      too_long = out.size() + length;
      return false;
    }
    out.append(first, last);
    return true;
  };
  const char dollar_sign = '$';
  std::size_t i = 0;
  while (i < n) {
    // Text up to the next dollar sign is copied as it is.
    const std::size_t dollar = std::min(replacement.find('$', i), n);
    if (!add(replacement.data() + i, replacement.data() + dollar)) return too_long;
    if (dollar + 1 >= n) {
      if (dollar < n && !add(&dollar_sign, &dollar_sign + 1)) return too_long;
      break;
    }
    i = dollar + 1;
    const char next = replacement[i];
    bool fits = true;
    if (next == '$') {
      fits = add(&dollar_sign, &dollar_sign + 1);
      ++i;
    } else if (next == '&') {
      fits = add(match[0].first, match[0].second);
      ++i;
    } else if (next == '`') {
      fits = add(text_begin, match[0].first);
      ++i;
    } else if (next == '\'') {
      fits = add(match[0].second, text_begin + text.size());
      ++i;
    } else if (next >= '0' && next <= '9') {
      // Two digits when they name a group, else one digit when it names a group, else no group.
      std::size_t number = static_cast<std::size_t>(next - '0');
      std::size_t used = 1;
      if (i + 1 < n && replacement[i + 1] >= '0' && replacement[i + 1] <= '9') {
        const std::size_t two = number * 10 + static_cast<std::size_t>(replacement[i + 1] - '0');
        if (two >= 1 && two <= groups) {
          number = two;
          used = 2;
        }
      }
      if (number >= 1 && number <= groups) {
        if (match[number].matched) fits = add(match[number].first, match[number].second);
        i += used;
      } else {
        fits = add(&dollar_sign, &dollar_sign + 1);  // the digits follow as plain text
      }
    } else {
      fits = add(&dollar_sign, &dollar_sign + 1);
    }
    if (!fits) return too_long;
  }
  return 0;
}

}  // namespace natives
