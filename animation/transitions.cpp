/*
 * Maps each transition name to a plain function from linear progress to eased ratio. The table is
 * a function-local static, so it is built on the first lookup and only read afterwards. In/out and
 * out/in variants are stitched from two single curves by combined, which runs each over half the
 * range. find_transition gives null for an unknown name, while apply_transition and
 * throw_invalid_transition raise the script error instead.
 */
#include "animation/transitions.h"

#include <cmath>

#include "animation/error_messages.h"

namespace animation {

namespace {

constexpr double kBackOvershoot = 1.70158;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kElasticPeriod = 0.3;
constexpr double kElasticShift = 0.075;  // period / 4

double linear(double t) {
  return t;
}
double ease_in(double t) {
  return t * (t * t);
}
double ease_out(double t) {
  double u = t - 1;
  return u * u * u + 1;
}
double ease_in_back(double t) {
  // Starts at 0 and ends at 1 (t = 1 gives (k + 1) - k), dipping below 0 in between.
  return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}
double ease_out_back(double t) {
  double u = t - 1;
  return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
}
double ease_in_elastic(double t) {
  // Returns the ends exactly instead of leaving them to the rounding of exp2 and sin.
  if (t == 0 || t == 1) return t;
  double u = t - 1;
  return -(std::exp2(10 * u) * std::sin((u - kElasticShift) * kTwoPi / kElasticPeriod));
}
double ease_out_elastic(double t) {
  if (t == 0 || t == 1) return t;
  return std::exp2(-10 * t) * std::sin((t - kElasticShift) * kTwoPi / kElasticPeriod) + 1;
}
double ease_out_bounce(double t) {
  constexpr double k = 7.5625;
  if (t < 1 / 2.75) return k * t * t;
  if (t < 2 / 2.75) {
    double u = t - 1.5 / 2.75;
    return k * u * u + 0.75;
  }
  if (t < 2.5 / 2.75) {
    double u = t - 2.25 / 2.75;
    return k * u * u + 0.9375;
  }
  double u = t - 2.625 / 2.75;
  return k * u * u + 0.984375;
}
double ease_in_bounce(double t) {
  // Mirror of ease_out_bounce: t = 0 gives 1 - ease_out_bounce(1) = 1 - (0.015625 + 0.984375) = 0.
  return 1 - ease_out_bounce(1 - t);
}

// The first function over the first half of the ratio, the second over the second half
// (0.5 belongs to the second).
template <EasingFunction First, EasingFunction Second>
double combined(double t) {
  // Both halves meet at 0.5: for easeInOut, t = 0.25 gives ease_in(0.5) * 0.5 = 0.0625, and t =
  // 0.5 gives ease_out(0) * 0.5 + 0.5 = 0.5.
  if (t < 0.5) return First(t * 2) * 0.5;
  return Second((t - 0.5) * 2) * 0.5 + 0.5;
}

}  // namespace

const TransitionTable& transition_table() {
  static const TransitionTable table{
      {"linear", linear},
      {"easeIn", ease_in},
      {"easeOut", ease_out},
      {"easeInOut", combined<ease_in, ease_out>},
      {"easeOutIn", combined<ease_out, ease_in>},
      {"easeInBack", ease_in_back},
      {"easeOutBack", ease_out_back},
      {"easeInOutBack", combined<ease_in_back, ease_out_back>},
      {"easeOutInBack", combined<ease_out_back, ease_in_back>},
      {"easeInElastic", ease_in_elastic},
      {"easeOutElastic", ease_out_elastic},
      {"easeInOutElastic", combined<ease_in_elastic, ease_out_elastic>},
      {"easeOutInElastic", combined<ease_out_elastic, ease_in_elastic>},
      {"easeInBounce", ease_in_bounce},
      {"easeOutBounce", ease_out_bounce},
      {"easeInOutBounce", combined<ease_in_bounce, ease_out_bounce>},
      {"easeOutInBounce", combined<ease_out_bounce, ease_in_bounce>},
  };
  return table;
}

EasingFunction find_transition(std::string_view name) {
  const auto& table = transition_table();
  // The transparent hash and std::equal_to<> let find take the string_view directly, without
  // building a std::string key.
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second;
}

bool has_transition(const std::string& name) {
  return transition_table().contains(name);
}

double apply_transition(std::string_view name, double ratio) {
  EasingFunction f = find_transition(name);
  if (!f) throw_invalid_transition(name);
  return f(ratio);
}

void throw_invalid_transition(std::string_view name) {
  as3::raise<ErrorKind::InvalidTransition>(name);
}

}  // namespace animation
