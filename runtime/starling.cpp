/*
 * Keeps the global runtime object in a function-local reference and runs its script timers.
 * add_timer stores a closure under a rising id, with a due time in game milliseconds.
 * fire_due_timers snapshots the due ids, orders them and calls each one through the current VM.
 * The destructor releases the timers' script values inside a release scope before dropping the
 * stage parts.
 */
#include "runtime/starling.h"

#include <algorithm>
#include <utility>

#include "script/cycle_collector.h"
#include "script/vm.h"

namespace runtime {

namespace {
as3::Ref<Starling>& global_starling() {
  static as3::Ref<Starling> instance;
  return instance;
}
}  // namespace

Starling::~Starling() {
  as3::ReleaseScope scope;
  for (auto& [id, timer] : timers) {
    as3::ReleaseScope::release(timer.closure);
    for (as3::Value& value : timer.args)
      as3::ReleaseScope::release(value);
  }
  timers.clear();
  cursors.clear();
  native_stage.reset();
  touch_processor.reset();
  stage.reset();
}

uint32_t Starling::add_timer(const as3::Value& closure, std::vector<as3::Value> args, bool repeat,
                             double interval) {
  uint32_t id = next_timer_id++;
  // elapsed is in seconds and due is in ms. At elapsed 2.5, a 100 ms timer is due at 2600.
  timers[id] = ScriptTimer{closure, std::move(args), interval + elapsed * 1000, interval, repeat};
  return id;
}

void Starling::fire_due_timers() {
  double now = elapsed * 1000;
  // Due ids are collected first because callbacks may add or clear timers while the loop below
  // runs.
  std::vector<std::pair<double, uint32_t>> due;
  for (const auto& [id, timer] : timers) {
    if (timer.due <= now) due.emplace_back(timer.due, id);
  }
  // The map yields ids in ascending order, and stable_sort keeps that order among equal due times.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : due) {
    auto it = timers.find(entry.second);
    if (it == timers.end()) continue;  // cleared by an earlier callback of this step
    // These are copied before the erase or the call, so a callback that clears this timer cannot
    // leave them dangling.
    as3::Value closure = it->second.closure;
    std::vector<as3::Value> args = it->second.args;
    if (it->second.repeat) {
      // An interval below 1 ms (or NaN) counts as 1: a late interval catches up one firing per frame.
      double step = it->second.interval;
      // With interval 10, due 100 and now 135, the timer fires once, moves to 110, and fires again
      // next step.
      it->second.due += step >= 1 ? step : 1;
    } else {
      timers.erase(it);
    }
    as3::call_function(*as3::current_vm, closure, as3::Value(), args);
  }
}

Starling* current_starling() {
  return global_starling().get();
}

void set_current_starling(as3::Ref<Starling> starling) {
  // The old object is released when `previous` leaves scope, after the global already points at
  // the new one.
  as3::Ref<Starling> previous = std::exchange(global_starling(), std::move(starling));
}

}  // namespace runtime
