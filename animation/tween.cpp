#include "animation/tween.h"

#include <cmath>
#include <limits>

#include "animation/classes.h"
#include "animation/error_messages.h"
#include "script/class_object.h"
#include "script/cycle_collector.h"
#include "script/error.h"
#include "script/function.h"
#include "script/saturating_cast.h"
#include "script/vm.h"

namespace animation {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The next cycle number. Past the largest count it steps back and forth between the last two
// numbers, so odd and even cycles keep alternating.
int32_t next_cycle(int32_t cycle) {
  if (cycle == std::numeric_limits<int32_t>::max()) return cycle - 1;
  return cycle + 1;
}

// The end moved by whole turns (2 * half) towards the start until the two lie at most half a turn
// apart, as repeated single turns would move it. Ends and starts that are not finite stay.
double nearest_turn(double start, double end, double half) {
  if (!std::isfinite(start) || !std::isfinite(end)) return end;
  constexpr int kSingleTurns = 64;
  double delta = end - start;
  for (int i = 0; i < kSingleTurns && std::fabs(delta) > half; ++i) {
    end = start < end ? end - 2 * half : end + 2 * half;
    delta = end - start;
  }
  if (std::fabs(delta) > half) {  // far apart: the remaining turns in one move
    double turns = std::ceil((std::fabs(delta) - half) / (2 * half));
    end = start < end ? end - turns * 2 * half : end + turns * 2 * half;
  }
  return end;
}

// Channel by channel from s to e at the progress; each channel truncated to its low 8 bits.
double interpolate_colour(double start, double end, double progress) {
  uint32_t s = as3::saturating_cast<uint32_t>(start);
  uint32_t e = as3::saturating_cast<uint32_t>(end);
  uint32_t colour = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    int32_t sc = static_cast<int32_t>((s >> shift) & 0xFF);
    int32_t ec = static_cast<int32_t>((e >> shift) & 0xFF);
    double v = (ec - sc) * progress + sc;
    colour |= (as3::saturating_cast<uint32_t>(v) & 0xFF) << shift;
  }
  return colour;
}

// target.name = value, exactly as set_property_by_name writes it. A native object without a script
// class sends every write of a property to the same place, so where is worked out once for the
// target's class: its member's setter, or (without such a member) the dynamic property.
void write_property(as3::Vm& vm, const as3::Value& target, TweenProperty& property, double value) {
  as3::Object* object = target.object_ptr();
  if (object && !object->script_class && object != vm.global_object.get()) {
    const as3::NativeClass* cls = object->native_class();
    if (cls != property.written_class && cls && cls != &as3::class_native_class) {
      const as3::NativeMember* member = cls->find_member(property.name);
      if (!member || member->setter) {
        property.written_class = cls;
        property.setter = member ? &member->setter : nullptr;
        if (!member && !property.key.is_string()) property.key = as3::make_string_value(property.name);
      }
    }
    if (cls == property.written_class) {
      const as3::Value number = as3::Value::number(value);
      if (const as3::NativeFunction* setter = property.setter) {
        (*setter)(vm, target, {&number, 1});
        return;
      }
      if (!vm.verbose) {  // a verbose machine notes dynamic writes: the general path does that
        const as3::Value key = property.key;
        object->set_dynamic(key, number);
        return;
      }
    }
  }
  std::string name = property.name;  // the setter may add properties, moving the list
  as3::set_property_by_name(vm, target, name, as3::Value::number(value));
}

}  // namespace

Tween::Tween() : easing_(find_transition("linear")) {}

Tween::~Tween() {
  as3::ReleaseScope scope;
  for (as3::Value* v : held_values(*this))
    as3::ReleaseScope::release(*v);
}

void Tween::visit_references(as3::ReferenceVisitor& visitor) const {
  JugglerAnimation::visit_references(visitor);
  callbacks.visit(visitor);
  for (const as3::Value* value : held_values(*this))
    visitor.visit(*value);
  for (const TweenProperty& property : properties)
    visitor.visit(property.key);
}

void Tween::release_references() {
  JugglerAnimation::release_references();
  callbacks.release();
  for (as3::Value* value : held_values(*this))
    as3::ReleaseScope::release(*value);
  for (TweenProperty& property : properties)
    as3::ReleaseScope::release(property.key);
}

const as3::NativeClass* Tween::native_class() const {
  return &tween_native_class;
}

void Tween::reset(const as3::Value& new_target, const as3::Value& new_transition, double time) {
  as3::ReleaseScope scope;  // what the old fields held is let go one after the other
  target = new_target;
  current_time = 0;
  progress = 0;
  delay = 0;
  repeat_delay = 0;
  total_time = time > 0 ? time : (std::isnan(time) ? time : kMinimumTime);
  callbacks.clear();
  round_to_int = 0;
  reverse = 0;
  repeat_count = 1;
  current_cycle = -1;
  next_tween = as3::Value::null();

  if (new_transition.is_undefined()) {
    set_transition("linear");
  } else if (new_transition.is_string()) {
    set_transition(new_transition.as_string());
  } else if (new_transition.object_as<as3::Function>()) {
    set_transition_function(new_transition);
  } else {
    as3::raise<ErrorKind::TransitionNotStringOrFunction>();
  }
  properties.clear();
}

void Tween::set_transition(const std::string& name) {
  EasingFunction f = find_transition(name);
  if (!f) throw_invalid_transition(name);
  transition = name;
  easing_ = f;
  transition_func = as3::Value::null();
}

void Tween::set_transition_function(const as3::Value& function) {
  transition = "custom";
  easing_ = nullptr;
  transition_func = function;
}

void Tween::animate(std::string_view name, double end) {
  if (target.is_nullish()) return;
  PropertyHint hint = PropertyHint::plain;
  if (name.find("color") != std::string_view::npos || name.find("Color") != std::string_view::npos) {
    hint = PropertyHint::rgb;
  }
  if (std::size_t mark = name.find('#'); mark != std::string_view::npos) {
    std::string_view suffix = name.substr(mark + 1);
    hint = suffix == "rgb"   ? PropertyHint::rgb
           : suffix == "rad" ? PropertyHint::rad
           : suffix == "deg" ? PropertyHint::deg
                             : PropertyHint::plain;
    name = name.substr(0, mark);
  }
  properties.push_back(TweenProperty{std::string(name), kNaN, end, hint, nullptr, nullptr, as3::Value()});
}

double Tween::get_end_value(std::string_view name) const {
  for (const TweenProperty& p : properties) {
    if (p.name == name) return p.end;
  }
  as3::raise<ErrorKind::PropertyNotAnimated>(name);
}

double Tween::eased_ratio(double ratio) {
  if (transition_func.is_object()) {
    as3::Value function = transition_func;  // the call may replace the field
    as3::Value argument = as3::Value::number(ratio);
    return as3::to_number(as3::call_function(as3::running_vm(), function, as3::Value(), {&argument, 1}));
  }
  if (!easing_) throw_invalid_transition(transition);
  return easing_(ratio);
}

void Tween::update_property(std::size_t index) {
  TweenProperty& p = properties[index];
  double start = p.start;
  double end = p.end;
  double value;
  if (p.hint == PropertyHint::rgb) {
    value = interpolate_colour(start, end, progress);
  } else {
    if (p.hint == PropertyHint::rad) end = nearest_turn(start, end, 3.141592653589793);
    if (p.hint == PropertyHint::deg) end = nearest_turn(start, end, 180);
    value = progress * (end - start) + start;
    if (round_to_int) value = std::round(value);
  }
  const as3::Value receiver = target;  // the setter may reset the tween
  write_property(as3::running_vm(), receiver, p, value);
}

void Tween::advance_time(double seconds) {
  // Each pass ends at most one cycle and hands on the time left; a pass that used up no time and
  // no finite repeat would be followed by the same pass again, without end, so it is the last.
  for (;;) {
    StepPass pass = advance_pass(seconds);
    if (pass.carry == 0) return;
    if (pass.carry >= seconds && !pass.used_repeat) return;
    seconds = pass.carry;
  }
}

StepPass Tween::advance_pass(double seconds) {
  StepPass pass;
  if (seconds == 0 || (repeat_count == 1 && current_time == total_time)) return pass;
  // Keeps the tween alive through the step, also when a callback drops every other reference; it
  // is also the receiver of the callbacks.
  const as3::Value self = as3::Value::object(shared_from_this());

  const double previous = current_time;
  if (seconds > total_time - previous) pass.carry = seconds - (total_time - previous);
  current_time = previous + seconds;
  if (current_time <= 0) return StepPass{};
  if (current_time > total_time) current_time = total_time;

  if (previous <= 0 && current_cycle < 0 && current_time > 0) {
    current_cycle = next_cycle(current_cycle);
    invoke_callback(callbacks.on_start, self, callbacks.on_start_args);
  }

  double ratio = current_time / total_time;
  if (reverse && current_cycle >= 0 && current_cycle % 2 == 1) ratio = 1 - ratio;
  progress = eased_ratio(ratio);

  for (std::size_t i = 0; i < properties.size(); ++i) {
    if (std::isnan(properties[i].start)) {
      std::string name = properties[i].name;
      as3::Value receiver = target;
      as3::Value read = as3::get_property_by_name(as3::running_vm(), receiver, name);
      if (i >= properties.size()) break;  // the getter emptied the list (a reset)
      properties[i].start = read.is_number() ? read.as_number() : 0;
    }
    update_property(i);
  }

  invoke_callback(callbacks.on_update, self, callbacks.on_update_args);

  if (previous < total_time && current_time >= total_time) {
    if (repeat_count == 0 || repeat_count >= 2) {
      if (repeat_count >= 2) {
        --repeat_count;
        pass.used_repeat = true;
      }
      current_cycle = next_cycle(current_cycle);
      current_time = -repeat_delay;
      invoke_callback(callbacks.on_repeat, self, callbacks.on_repeat_args);
    } else {
      as3::Value callback = callbacks.on_complete;
      as3::Value args = callbacks.on_complete_args;
      remove_from_juggler();
      invoke_callback(callback, self, args);
    }
  }
  return pass;
}

void Tween::clear_references() {
  as3::ReleaseScope scope;
  callbacks.clear();
  target = as3::Value::null();
  transition_func = as3::Value::null();
  drop_listeners();
}

}  // namespace animation
