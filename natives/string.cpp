// The top-level String class: its call hook and the members scripts call on String values. Every
// length, index and character code counts bytes; case conversion touches ASCII letters only.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "natives/classes.h"
#include "natives/regexp.h"
#include "script/args.h"
#include "script/array.h"
#include "script/bind.h"
#include "script/error_messages.h"
#include "script/function.h"
#include "script/packages.h"
#include "script/string_limit.h"
#include "script/vm.h"

namespace natives {

as3::NativeClass string_native_class;

namespace {

using as3::Args;
using as3::Value;

// The receiver's text: a String's own bytes, anything else converted into `scratch`.
std::string_view text_of(const Value& self, std::string& scratch) {
  if (self.is_string()) return self.as_string();
  scratch = as3::to_string(self);
  return scratch;
}

Value text_value(std::string_view text) {
  return as3::make_string_value(text);
}

// The one-byte Strings, made once and shared by every charAt.
const Value& byte_string(unsigned char byte) {
  static const std::array<Value, 256> table = [] {
    std::array<Value, 256> t;
    for (int i = 0; i < 256; ++i)
      t[i] = as3::make_string_value(std::string(1, static_cast<char>(i)));
    return t;
  }();
  return table[byte];
}

// x truncated and clamped to 0 .. n; negative and NaN give 0.
std::size_t clamp_position(double x, std::size_t n) {
  if (!(x > 0)) return 0;
  return x >= static_cast<double>(n) ? n : static_cast<std::size_t>(x);
}

// A start counted from the end when negative: NaN gives 0, t = trunc(x), t + n when t < 0 (at least
// 0), at most n.
std::size_t relative_position(double x, std::size_t n) {
  if (std::isnan(x)) return 0;
  x = std::trunc(x);
  if (x < 0) x = std::max(x + static_cast<double>(n), 0.0);
  return clamp_position(x, n);
}

// length: the byte count.
Value string_length(as3::Vm&, const Value& self, Args) {
  std::string scratch;
  return Value::number(static_cast<double>(text_of(self, scratch).size()));
}

// The byte index charAt and charCodeAt read, or n (none) for a negative, NaN or too large index.
std::size_t byte_index(std::string_view s, Args args) {
  if (as3::is_absent(args, 0)) return 0;
  const double x = as3::to_number(args[0]);
  if (!(x >= 0) || x >= static_cast<double>(s.size())) return s.size();
  return static_cast<std::size_t>(x);
}

// charAt(i): the byte at i as a one-byte String, or the empty String.
Value string_char_at(as3::Vm&, const Value& self, Args args) {
  std::string scratch;
  const std::string_view s = text_of(self, scratch);
  const std::size_t i = byte_index(s, args);
  return i < s.size() ? byte_string(static_cast<unsigned char>(s[i])) : text_value({});
}

// charCodeAt(i): the byte at i as 0 .. 255, or NaN.
Value string_char_code_at(as3::Vm&, const Value& self, Args args) {
  std::string scratch;
  const std::string_view s = text_of(self, scratch);
  const std::size_t i = byte_index(s, args);
  return Value::number(i < s.size() ? static_cast<unsigned char>(s[i]) : std::nan(""));
}

// indexOf(needle, from): the first position at or after from, or -1.
Value string_index_of(as3::Vm&, const Value& self, Args args) {
  std::string scratch;
  const std::string_view s = text_of(self, scratch);
  const std::string needle = as3::string_or_empty_arg(args, 0);
  const std::size_t start = as3::is_absent(args, 1) ? 0 : clamp_position(as3::to_number(args[1]), s.size());
  if (needle.empty()) return Value::number(static_cast<double>(start));
  const std::size_t found = s.find(needle, start);
  return Value::number(found == std::string_view::npos ? -1.0 : static_cast<double>(found));
}

// lastIndexOf(needle, from): the last position at or before from, or -1.
Value string_last_index_of(as3::Vm&, const Value& self, Args args) {
  std::string scratch;
  const std::string_view s = text_of(self, scratch);
  const std::string needle = as3::string_or_empty_arg(args, 0);
  const std::size_t n = s.size();
  const std::size_t limit = as3::is_absent(args, 1) ? n : clamp_position(as3::to_number(args[1]), n);
  if (needle.empty()) return Value::number(static_cast<double>(limit));
  if (needle.size() > n) return Value::number(-1);
  const std::size_t found = s.rfind(needle, std::min(limit, n - needle.size()));
  return Value::number(found == std::string_view::npos ? -1.0 : static_cast<double>(found));
}

std::size_t start_arg(Args args, std::size_t n) {
  return as3::is_absent(args, 0) ? 0 : relative_position(as3::to_number(args[0]), n);
}

// substr(start, count): count bytes from start (a negative start counts from the end).
Value string_substr(as3::Vm&, const Value& self, Args args) {
  std::string scratch;
  const std::string_view s = text_of(self, scratch);
  const std::size_t start = start_arg(args, s.size());
  const std::size_t rest = s.size() - start;
  const std::size_t count = as3::is_absent(args, 1) ? rest : clamp_position(as3::to_number(args[1]), rest);
  return text_value(s.substr(start, count));
}

// substring(a, b): the bytes between the two clamped ends, in either order.
Value string_substring(as3::Vm&, const Value& self, Args args) {
  std::string scratch;
  const std::string_view s = text_of(self, scratch);
  const std::size_t n = s.size();
  const std::size_t a = as3::is_absent(args, 0) ? 0 : clamp_position(as3::to_number(args[0]), n);
  const std::size_t b = as3::is_absent(args, 1) ? n : clamp_position(as3::to_number(args[1]), n);
  return text_value(s.substr(std::min(a, b), std::max(a, b) - std::min(a, b)));
}

// slice(start, end): the bytes from start up to end, both counted from the end when negative.
Value string_slice(as3::Vm&, const Value& self, Args args) {
  std::string scratch;
  const std::string_view s = text_of(self, scratch);
  const std::size_t n = s.size();
  const std::size_t start = start_arg(args, n);
  std::size_t end = n;
  if (!as3::is_absent(args, 1)) {
    const double x = as3::to_number(args[1]);
    if (std::isnan(x)) return text_value({});
    end = relative_position(x, n);
  }
  return text_value(start < end ? s.substr(start, end - start) : std::string_view());
}

[[noreturn]] void throw_too_many_parts(std::size_t count) {
  as3::raise<as3::ErrorKind::ArrayTooLong>(count, as3::kMaxArrayLength);
}

// split(separator, limit): the parts between the separator's occurrences (never a pattern), at
// most limit of them.
Value string_split(as3::Vm&, const Value& self, Args args) {
  std::string scratch;
  const std::string_view s = text_of(self, scratch);
  const uint64_t limit = as3::is_absent(args, 1) ? UINT64_MAX : as3::to_uint32(args[1]);
  std::vector<Value> parts;
  auto add = [&](Value part) {
    if (parts.size() >= as3::kMaxArrayLength) throw_too_many_parts(parts.size() + 1);
    parts.push_back(std::move(part));
  };
  if (as3::is_absent(args, 0)) {
    add(text_value(s));
  } else {
    const std::string separator = as3::string_or_empty(args[0]);
    if (separator.empty()) {
      const uint64_t count = std::min<uint64_t>(s.size(), limit);
      if (count > as3::kMaxArrayLength) throw_too_many_parts(static_cast<std::size_t>(count));
      parts.reserve(static_cast<std::size_t>(count));
      for (std::size_t i = 0; i < count; ++i)
        add(byte_string(static_cast<unsigned char>(s[i])));
    } else {
      const std::size_t m = separator.size();
      std::size_t pos = 0;
      while (parts.size() < limit && pos < s.size() && s.size() - pos >= m) {
        const std::size_t found = s.find(separator, pos);
        if (found == std::string_view::npos) break;
        add(text_value(s.substr(pos, found - pos)));
        pos = found + m;
      }
      if (parts.size() < limit) add(text_value(s.substr(pos)));
    }
  }
  if (parts.size() > limit) parts.clear();  // only the lone part of a missing separator
  return as3::make_object_value(as3::make_array(std::move(parts)));
}

// search(pattern): where a RegExp first matches, or where the pattern's text first occurs; -1 when
// nowhere; 0 without a pattern.
Value string_search(as3::Vm&, const Value& self, Args args) {
  if (args.empty()) return Value::number(0);
  std::string scratch;
  const std::string_view s = text_of(self, scratch);
  if (const RegExpObject* regexp = args[0].object_as<RegExpObject>()) {
    return Value::number(static_cast<double>(regexp->search(s)));
  }
  if (args[0].is_nullish()) return Value::number(0);
  const std::string needle = as3::to_string(args[0]);
  if (needle.empty()) return Value::number(0);
  const std::size_t found = s.find(needle);
  return Value::number(found == std::string_view::npos ? -1.0 : static_cast<double>(found));
}

// replace(pattern, replacement): a RegExp's first (or with g every) match replaced by the expanded
// replacement; otherwise the first occurrence of the pattern's text replaced by the replacement
// literally, or by the result of calling it when it is a function.
Value string_replace(as3::Vm& vm, const Value& self, Args args) {
  const Value receiver = self;  // kept alive while a replacement function runs
  std::string scratch;
  const std::string_view s = text_of(receiver, scratch);
  const bool no_replacement = as3::is_absent(args, 1) || args[1].is_null();
  if (!args.empty()) {
    if (const RegExpObject* regexp = args[0].object_as<RegExpObject>()) {
      return as3::make_string_value_from_string(
          regexp->replace(s, no_replacement ? std::string() : as3::to_string(args[1])));
    }
  }
  const std::string needle = as3::string_or_empty_arg(args, 0);
  const std::size_t pos = needle.empty() ? 0 : s.find(needle);
  if (pos == std::string_view::npos) return self.is_string() ? self : text_value(s);
  std::string replacement;
  if (!no_replacement) {
    if (args[1].object_as<as3::Function>()) {
      const Value call_args[] = {text_value(needle), Value::number(static_cast<double>(pos)), text_value(s)};
      replacement = as3::to_string(as3::call_function(vm, args[1], Value(), call_args));
    } else {
      replacement = as3::to_string(args[1]);
    }
  }
  as3::check_string_length(s.size() - needle.size() + replacement.size());
  std::string out;
  out.reserve(s.size() - needle.size() + replacement.size());
  out.append(s.substr(0, pos)).append(replacement).append(s.substr(pos + needle.size()));
  return as3::make_string_value_from_string(std::move(out));
}

// concat(...): the text followed by the text of every argument.
Value string_concat(as3::Vm&, const Value& self, Args args) {
  std::string scratch;
  std::string out(text_of(self, scratch));
  for (const Value& part : args) {
    if (part.is_string()) {
      as3::append_checked(out, part.as_string());
    } else {
      as3::append_checked(out, as3::to_string(part));
    }
  }
  return as3::make_string_value_from_string(std::move(out));
}

template <char From, char To>
Value map_ascii_letters(const Value& self) {
  std::string scratch;
  std::string out(text_of(self, scratch));
  for (char& c : out)
    if (c >= From && c <= From + 25) c = static_cast<char>(c - From + To);
  return as3::make_string_value_from_string(std::move(out));
}

// toLowerCase(): A to Z become a to z; every other byte stays.
Value string_to_lower_case(as3::Vm&, const Value& self, Args) {
  return map_ascii_letters<'A', 'a'>(self);
}

// toUpperCase(): a to z become A to Z; every other byte stays.
Value string_to_upper_case(as3::Vm&, const Value& self, Args) {
  return map_ascii_letters<'a', 'A'>(self);
}

// toString() and valueOf(): the text itself.
Value string_value_of(as3::Vm&, const Value& self, Args) {
  return as3::to_string_value(self);
}

// String.fromCharCode(...): one byte per argument, its code modulo 256.
std::string string_from_char_code(as3::Vm&, Args args) {
  std::string out;
  out.reserve(args.size());
  for (const Value& code : args)
    out.push_back(static_cast<char>(as3::to_uint32(code) & 0xFF));
  return out;
}

// String(x): the text of x; no argument gives the empty String.
Value string_call(as3::Vm&, const Value&, Args args) {
  return args.empty() ? text_value({}) : as3::to_string_value(args[0]);
}

}  // namespace

void register_string(as3::Vm& vm) {
  as3::NativeClass& cls = vm.add_class(string_native_class, std::string(as3::package::top_level), "String",
                                       &as3::object_native_class, as3::NativeFactory());
  cls.call_hook = string_call;
  cls.add_property("length", string_length, as3::NativeFunction());
  cls.add_method("charAt", 1, string_char_at);
  cls.add_method("charCodeAt", 1, string_char_code_at);
  cls.add_method("indexOf", 1, string_index_of);
  cls.add_method("lastIndexOf", 1, string_last_index_of);
  cls.add_method("substr", 2, string_substr);
  cls.add_method("substring", 2, string_substring);
  cls.add_method("slice", 2, string_slice);
  cls.add_method("split", 2, string_split);
  cls.add_method("search", 1, string_search);
  cls.add_method("replace", 2, string_replace);
  cls.add_method("concat", 1, string_concat);
  cls.add_method("toLowerCase", 0, string_to_lower_case);
  cls.add_method("toUpperCase", 0, string_to_upper_case);
  cls.add_method("toString", 0, string_value_of);
  cls.add_method("valueOf", 0, string_value_of);
  as3::bind::static_method(cls, "fromCharCode", 1, string_from_char_code);
}

}  // namespace natives
