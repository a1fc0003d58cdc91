// Closures kept in the activation they capture: a method that stores a nested function in one of
// its own locals (a listener that removes itself by name, a local function that calls itself) leaves
// the activation holding the function and the function's scope chain holding the activation. When
// nothing else refers to either, reference counting alone never frees them; this check does.
#pragma once

#include <cstddef>

#include "script/value.h"

namespace as3 {

class Vm;

// Remembers a new activation for the next check (weakly: it still dies as usual).
void note_activation(Vm& vm, const ObjectPtr& activation);

// Frees every remembered activation that, with the closures and other activations it holds, is
// referred to from nowhere else: its captured values are released, which frees the whole group.
// Only counted references decide, so a group that anything outside holds (a listener list, a
// register of a running call, a static) stays. Returns the number of groups freed.
std::size_t collect_activation_cycles(Vm& vm);

// Runs collect_activation_cycles when the remembered activations have grown enough since the last
// check (twice the survivors of the last check, and a fixed number more), so a check costs a
// constant amount per activation made. The caller runs no script code of its own at that point.
void collect_activation_cycles_when_due(Vm& vm);

}  // namespace as3
