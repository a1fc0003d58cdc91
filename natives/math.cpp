// The top-level Math class: static functions and constants only. random draws from the run's shared
// generator, so every run draws the same sequence.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "natives/classes.h"
#include "runtime/runtime_globals.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/vm.h"

namespace natives {

as3::NativeClass math_native_class;

namespace {

using as3::Args;

// An argument as Math reads it: absent or undefined gives NaN.
double math_arg(Args args, std::size_t i) {
  return as3::number_arg(args, i, std::nan(""));
}

// Declares a Math function of one double.
void define_math_function(as3::NativeClass& cls, std::string_view name, double (*f)(double)) {
  as3::bind::static_method(cls, name, 1, [f](as3::Vm&, Args args) { return f(math_arg(args, 0)); });
}

// round(x): floor(x + 0.5) in double arithmetic.
double math_round(double x) {
  return std::floor(x + 0.5);
}

// atan2(y, x).
double math_atan2(as3::Vm&, Args args) {
  return std::atan2(math_arg(args, 0), math_arg(args, 1));
}

// pow(base, exponent).
double math_pow(as3::Vm&, Args args) {
  return std::pow(math_arg(args, 0), math_arg(args, 1));
}

// min(...): the smallest argument (the earlier of equal ones); NaN as soon as one is NaN; +Infinity
// for none.
double math_min(as3::Vm&, Args args) {
  double result = std::numeric_limits<double>::infinity();
  for (const as3::Value& a : args) {
    const double x = as3::to_number(a);
    if (std::isnan(x)) return x;
    if (x < result) result = x;
  }
  return result;
}

// max(...): the largest argument (the earlier of equal ones); NaN as soon as one is NaN; -Infinity
// for none.
double math_max(as3::Vm&, Args args) {
  double result = -std::numeric_limits<double>::infinity();
  for (const as3::Value& a : args) {
    const double x = as3::to_number(a);
    if (std::isnan(x)) return x;
    if (x > result) result = x;
  }
  return result;
}

// random(): [0, 1) from two 32-bit draws of the shared generator, the first the low half.
double math_random(as3::Vm&, Args) {
  std::mt19937& engine = runtime::runtime_globals().random;
  const double low = engine();
  const double high = engine();
  const double x = (high * 4294967296.0 + low) * 0x1p-64;
  return x >= 1 ? 1 - 0x1p-53 : x;
}

void add_constant(as3::NativeClass& cls, std::string_view name, double value) {
  as3::bind::static_getter(cls, name, [value](as3::Vm&) { return value; });
}

}  // namespace

void register_math(as3::Vm& vm) {
  as3::NativeClass& cls = vm.add_class(math_native_class, std::string(as3::package::top_level), "Math",
                                       &as3::object_native_class, as3::NativeFactory());
  define_math_function(cls, "abs", [](double x) { return std::fabs(x); });
  define_math_function(cls, "floor", [](double x) { return std::floor(x); });
  define_math_function(cls, "ceil", [](double x) { return std::ceil(x); });
  define_math_function(cls, "round", math_round);
  define_math_function(cls, "sqrt", [](double x) { return std::sqrt(x); });
  define_math_function(cls, "sin", [](double x) { return std::sin(x); });
  define_math_function(cls, "cos", [](double x) { return std::cos(x); });
  define_math_function(cls, "tan", [](double x) { return std::tan(x); });
  define_math_function(cls, "asin", [](double x) { return std::asin(x); });
  define_math_function(cls, "acos", [](double x) { return std::acos(x); });
  define_math_function(cls, "atan", [](double x) { return std::atan(x); });
  define_math_function(cls, "exp", [](double x) { return std::exp(x); });
  define_math_function(cls, "log", [](double x) { return std::log(x); });
  as3::bind::static_method(cls, "atan2", 2, math_atan2);
  as3::bind::static_method(cls, "pow", 2, math_pow);
  as3::bind::static_method(cls, "min", 2, math_min);
  as3::bind::static_method(cls, "max", 2, math_max);
  as3::bind::static_method(cls, "random", 0, math_random);
  add_constant(cls, "PI", 3.141592653589793);
  add_constant(cls, "E", 2.718281828459045);
  add_constant(cls, "LN2", 0.6931471805599453);
  add_constant(cls, "LN10", 2.302585092994046);
  add_constant(cls, "SQRT2", 1.4142135623730951);
  add_constant(cls, "SQRT1_2", 0.7071067811865475);
}

}  // namespace natives
