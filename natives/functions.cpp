// The global functions trace, isNaN, isFinite, parseFloat and parseInt, the flash.utils functions
// getTimer, setTimeout, setInterval, clearTimeout and clearInterval, then flash.utils.Dictionary.
// Game time and the timers belong to the runtime object.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "natives/classes.h"
#include "natives/dictionary.h"
#include "natives/error_messages.h"
#include "natives/number_format.h"
#include "runtime/starling.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/saturating_cast.h"
#include "script/vm.h"

namespace natives {

as3::NativeClass dictionary_native_class;

Dictionary::~Dictionary() = default;

const as3::NativeClass* Dictionary::native_class() const {
  return &dictionary_native_class;
}

namespace {

using as3::Args;
using as3::Value;

runtime::Starling& runtime_object() {
  runtime::Starling* starling = runtime::current_starling();
  if (!starling) as3::raise<ErrorKind::NoRuntimeForTimers>();
  return *starling;
}

// trace(...): one line of the arguments' texts separated by spaces, to the trace sink.
void trace(as3::Vm& vm, Args args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) line += ' ';
    line += as3::to_string(args[i]);
  }
  if (vm.trace_sink) vm.trace_sink(line);
}

// isNaN(x): true for absent and undefined, else whether x converts to NaN.
bool is_nan(as3::Vm&, Args args) {
  return std::isnan(as3::number_arg(args, 0, std::nan("")));
}

// isFinite(x): false for absent and undefined, else whether x converts to a finite number.
bool is_finite(as3::Vm&, Args args) {
  return std::isfinite(as3::number_arg(args, 0, std::nan("")));
}

// parseFloat(text): the longest number prefix after white space, or NaN.
double parse_float_function(as3::Vm&, Args args) {
  return parse_float(as3::string_or_empty_arg(args, 0));
}

// parseInt(text, radix): the integer prefix in the radix (0 or absent: by prefix), or NaN.
double parse_int_function(as3::Vm&, Args args) {
  const int radix = as3::saturating_arg<int32_t>(args, 1, 0);
  return parse_int(as3::string_or_empty_arg(args, 0), radix);
}

// getTimer(): milliseconds of game time; 0 before there is a runtime object.
double get_timer(as3::Vm&, Args) {
  const runtime::Starling* starling = runtime::current_starling();
  return starling ? std::floor(1000 * starling->elapsed) : 0;
}

// setTimeout and setInterval (f, delay, ...args): a new timer's id.
double add_timer(Args args, bool repeat) {
  std::vector<Value> extra;
  if (args.size() > 2) extra.assign(args.begin() + 2, args.end());
  return runtime_object().add_timer(as3::arg(args, 0), std::move(extra), repeat, as3::number_arg(args, 1, 0));
}

double set_timeout(as3::Vm&, Args args) {
  return add_timer(args, false);
}

double set_interval(as3::Vm&, Args args) {
  return add_timer(args, true);
}

// clearTimeout and clearInterval (id): removes the timer of either kind; an unknown id does nothing.
void clear_timer(as3::Vm&, Args args) {
  runtime::Starling* starling = runtime::current_starling();
  if (!starling) return;
  auto it = starling->timers.find(as3::to_uint32(as3::arg(args, 0)));
  if (it == starling->timers.end()) return;
  runtime::ScriptTimer removed = std::move(it->second);  // released after the map is consistent
  starling->timers.erase(it);
}

}  // namespace

void register_functions(as3::Vm& vm) {
  const std::string top(as3::package::top_level);
  const std::string utils(as3::package::flash_utils);
  vm.add_function(top, "trace", 1, as3::bind::native(trace));
  vm.add_function(top, "isNaN", 1, as3::bind::native(is_nan));
  vm.add_function(top, "isFinite", 1, as3::bind::native(is_finite));
  vm.add_function(top, "parseFloat", 1, as3::bind::native(parse_float_function));
  vm.add_function(top, "parseInt", 2, as3::bind::native(parse_int_function));
  vm.add_function(utils, "getTimer", 0, as3::bind::native(get_timer));
  vm.add_function(utils, "setTimeout", 2, as3::bind::native(set_timeout));
  vm.add_function(utils, "setInterval", 2, as3::bind::native(set_interval));
  vm.add_function(utils, "clearTimeout", 1, as3::bind::native(clear_timer));
  vm.add_function(utils, "clearInterval", 1, as3::bind::native(clear_timer));
  vm.add_class(dictionary_native_class, utils, "Dictionary", &as3::object_native_class,
               as3::bind::creates<Dictionary>());
  dictionary_native_class.dynamic = true;
}

}  // namespace natives
