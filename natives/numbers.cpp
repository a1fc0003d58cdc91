// The top-level classes Number, int, uint and Boolean: their call hooks (conversions), constants
// and methods. Their values are primitive Numbers and Booleans: members convert the receiver.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "natives/classes.h"
#include "natives/error_messages.h"
#include "natives/number_format.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/saturating_cast.h"
#include "script/vm.h"

namespace natives {

as3::NativeClass number_native_class;
as3::NativeClass int_native_class;
as3::NativeClass uint_native_class;
as3::NativeClass boolean_native_class;

namespace {

using as3::Args;
using as3::Value;

// toString(radix): the decimal text, or the integer part's digits in radix 2 to 36; another radix
// raises a RangeError.
Value number_to_string(as3::Vm&, const Value& self, Args args) {
  const double v = as3::to_number(self);
  if (as3::is_absent(args, 0)) return as3::make_string_value_from_string(as3::number_to_string(v));
  const double r = as3::to_number(args[0]);
  const auto k = as3::saturating_cast<int32_t>(r);
  if (!std::isfinite(v) || k == 10) return as3::make_string_value_from_string(as3::number_to_string(v));
  if (k < 2 || k > 36) {
    as3::raise<ErrorKind::RadixOutOfRange>(as3::number_to_string(r));
  }
  return as3::make_string_value_from_string(radix_text(v, k));
}

// toFixed(digits): the value with 0 to 20 decimals, no exponent.
Value number_to_fixed(as3::Vm&, const Value& self, Args args) {
  const double d = as3::number_arg(args, 0, 0);
  const double v = as3::to_number(self);
  const int precision = d > 20 ? 20 : as3::saturating_cast<int>(d < 0 ? 0 : d);
  return as3::make_string_value_from_string(fixed_text(v, precision));
}

// valueOf(): the receiver as a Number.
Value number_value_of(as3::Vm&, const Value& self, Args) {
  return Value::number(as3::to_number(self));
}

// The three methods that Number, int and uint share.
void add_number_methods(as3::NativeClass& cls) {
  cls.add_method("toString", 1, number_to_string);
  cls.add_method("toFixed", 1, number_to_fixed);
  cls.add_method("valueOf", 0, number_value_of);
}

// A constant: a static getter of a fixed Number.
void add_constant(as3::NativeClass& cls, std::string_view name, double value) {
  as3::bind::static_getter(cls, name, [value](as3::Vm&) { return value; });
}

// Number(x): to_number of x; no argument gives 0.
Value number_call(as3::Vm&, const Value&, Args args) {
  return Value::number(args.empty() ? 0 : as3::to_number(args[0]));
}

// int(x): to_int32 of x; no argument gives 0.
Value int_call(as3::Vm&, const Value&, Args args) {
  return Value::number(args.empty() ? 0 : as3::to_int32(args[0]));
}

// uint(x): to_uint32 of x; no argument gives 0.
Value uint_call(as3::Vm&, const Value&, Args args) {
  return Value::number(args.empty() ? 0 : as3::to_uint32(args[0]));
}

// Boolean(x): to_boolean of x; no argument gives false.
Value boolean_call(as3::Vm&, const Value&, Args args) {
  return Value::boolean(!args.empty() && as3::to_boolean(args[0]));
}

// Boolean's toString(): "true" or "false".
Value boolean_to_string(as3::Vm&, const Value& self, Args) {
  return as3::to_string_value(self);
}

as3::NativeClass& declare(as3::Vm& vm, as3::NativeClass& descriptor, const char* name,
                          as3::NativeFunction call) {
  as3::NativeClass& cls = vm.add_class(descriptor, std::string(as3::package::top_level), name,
                                       &as3::object_native_class, as3::NativeFactory());
  cls.call_hook = std::move(call);
  return cls;
}

}  // namespace

void register_numbers(as3::Vm& vm) {
  as3::NativeClass& number = declare(vm, number_native_class, "Number", number_call);
  add_number_methods(number);
  add_constant(number, "NaN", std::numeric_limits<double>::quiet_NaN());
  add_constant(number, "MAX_VALUE", std::numeric_limits<double>::max());
  add_constant(number, "MIN_VALUE", std::numeric_limits<double>::denorm_min());
  add_constant(number, "POSITIVE_INFINITY", std::numeric_limits<double>::infinity());
  add_constant(number, "NEGATIVE_INFINITY", -std::numeric_limits<double>::infinity());

  as3::NativeClass& int_cls = declare(vm, int_native_class, "int", int_call);
  add_number_methods(int_cls);
  add_constant(int_cls, "MAX_VALUE", 2147483647.0);
  add_constant(int_cls, "MIN_VALUE", -2147483648.0);

  as3::NativeClass& uint_cls = declare(vm, uint_native_class, "uint", uint_call);
  add_number_methods(uint_cls);
  add_constant(uint_cls, "MAX_VALUE", 4294967295.0);
  add_constant(uint_cls, "MIN_VALUE", 0.0);

  as3::NativeClass& boolean = declare(vm, boolean_native_class, "Boolean", boolean_call);
  boolean.add_method("toString", 0, boolean_to_string);
}

}  // namespace natives
