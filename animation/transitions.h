// Transitions: the seventeen named easing functions that map an animation's linear progress
// (0 at its start, 1 at its end) onto an eased ratio.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace animation {

using EasingFunction = double (*)(double ratio);

// Hashes and compares names given as any text, so a lookup copies nothing.
struct TransitionNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};
using TransitionTable = std::unordered_map<std::string, EasingFunction, TransitionNameHash, std::equal_to<>>;

// Name -> easing function; built on first use, never changed afterwards.
const TransitionTable& transition_table();

// The function of that name, or null when the table has no such name.
EasingFunction find_transition(std::string_view name);

bool has_transition(const std::string& name);

// The named function's result for the ratio; "ArgumentError: Invalid transiton: <name>" for a
// name the table lacks.
double apply_transition(std::string_view name, double ratio);

// "ArgumentError: Invalid transiton: " + name.
[[noreturn]] void throw_invalid_transition(std::string_view name);

}  // namespace animation
