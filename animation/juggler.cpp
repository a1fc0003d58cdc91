#include "animation/juggler.h"

#include <typeinfo>
#include <unordered_set>
#include <utility>

#include "animation/classes.h"
#include "animation/error_messages.h"
#include "animation/tween.h"
#include "animation/tween_function.h"
#include "animation/tween_sound.h"
#include "script/array.h"
#include "script/cycle_collector.h"
#include "script/error.h"
#include "script/vm.h"

namespace animation {

namespace {

// The target of a Tween, TweenSound or TweenFunction, or null for any other object.
const as3::Value* tween_target(as3::Object* object) {
  if (auto* tween = dynamic_cast<Tween*>(object)) return &tween->target;
  if (auto* tween = dynamic_cast<TweenSound*>(object)) return &tween->target;
  if (auto* tween = dynamic_cast<TweenFunction*>(object)) return &tween->target;
  return nullptr;
}

// Keeps a count raised for the length of a scope, also when a step throws.
class PassCount {
 public:
  explicit PassCount(int& count) : count_(count) { ++count_; }
  ~PassCount() { --count_; }
  PassCount(const PassCount&) = delete;
  PassCount& operator=(const PassCount&) = delete;

 private:
  int& count_;
};

}  // namespace

// ---- JugglerAnimation ----

void JugglerAnimation::remove_from_juggler() {
  as3::Ref<as3::Object> keep = shared_from_this();
  if (Juggler* juggler = default_juggler(); juggler && juggler->contains(this)) {
    juggler->on_animation_removed(*this);
  }
  if (made_by_juggler) clear_references();
}

void JugglerAnimation::drop_listeners() {
  // Taken out first: releasing a listener may run destructors that look at this table.
  auto dropped = std::move(listeners);
  listeners.clear();
  as3::ReleaseScope scope;
  for (auto& [type, list] : dropped) {
    for (as3::Value& listener : list)
      as3::ReleaseScope::release(listener);
  }
}

// ---- Juggler ----

Juggler::~Juggler() {
  as3::ReleaseScope scope;
  for (JugglerEntry& entry : entries)
    clear_entry(entry);
}

void Juggler::visit_references(as3::ReferenceVisitor& visitor) const {
  as3::Object::visit_references(visitor);
  for (const JugglerEntry& entry : entries)
    visitor.visit(entry.owner);
}

void Juggler::release_references() {
  as3::Object::release_references();
  for (JugglerEntry& entry : entries)
    clear_entry(entry);
}

const as3::NativeClass* Juggler::native_class() const {
  return &juggler_native_class;
}

void Juggler::clear_entry(JugglerEntry& entry) {
  as3::ReleaseScope scope;
  as3::Value owner = as3::Value::object(std::move(entry.owner));
  entry.object = nullptr;
  entry.animatable = nullptr;
  as3::ReleaseScope::release(owner);
}

void Juggler::add(const as3::Ref<as3::Object>& object) {
  if (!object || contains(object.get())) return;
  auto* animatable = dynamic_cast<Animatable*>(object.get());
  if (!animatable) as3::raise<ErrorKind::NotAnimatable>();
  if (auto* juggler = dynamic_cast<Juggler*>(object.get())) {
    if (juggler == this || juggler->reaches(this)) return;
  }
  entries.push_back(JugglerEntry{object.get(), object, animatable});
}

bool Juggler::reaches(const Juggler* other) const {
  // Jugglers nested in jugglers form no cycle (add refuses one), but may share members; a visited
  // set keeps the walk linear, and an explicit stack keeps deep nesting off the native stack.
  std::vector<const Juggler*> pending{this};
  std::unordered_set<const Juggler*> visited{this};
  while (!pending.empty()) {
    const Juggler* juggler = pending.back();
    pending.pop_back();
    for (const JugglerEntry& entry : juggler->entries) {
      auto* inner = dynamic_cast<const Juggler*>(entry.object);
      if (!inner) continue;
      if (inner == other) return true;
      if (visited.insert(inner).second) pending.push_back(inner);
    }
  }
  return false;
}

bool Juggler::contains(const as3::Object* object) const {
  if (!object) return false;
  for (const JugglerEntry& entry : entries) {
    if (entry.object == object) return true;
  }
  return false;
}

void Juggler::remove(const as3::Object* object) {
  if (!object) return;
  for (JugglerEntry& entry : entries) {
    if (entry.object == object) {
      clear_entry(entry);
      return;
    }
  }
}

void Juggler::remove_tweens(const as3::Value& target) {
  if (target.is_nullish()) return;
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (i >= entries.size()) continue;  // a TweenSound's clearing may have changed the list
    as3::Object* object = entries[i].object;
    if (!object) continue;
    const as3::Value* animated = tween_target(object);
    if (!animated || !as3::strict_equals(*animated, target)) continue;
    if (auto* sound = dynamic_cast<TweenSound*>(object)) {
      as3::Ref<as3::Object> keep = entries[i].owner;
      sound->clear_references();
      if (i < entries.size() && entries[i].object == object) clear_entry(entries[i]);
      continue;
    }
    clear_entry(entries[i]);
  }
}

bool Juggler::contains_tweens(const as3::Value& target) const {
  if (target.is_nullish()) return false;
  for (const JugglerEntry& entry : entries) {
    auto* tween = dynamic_cast<const Tween*>(entry.object);
    if (tween && as3::strict_equals(tween->target, target)) return true;
  }
  return false;
}

void Juggler::purge() {
  as3::ReleaseScope scope;
  for (JugglerEntry& entry : entries)
    clear_entry(entry);
}

void Juggler::advance_time(double seconds) {
  elapsed_time += seconds;
  const std::size_t n = entries.size();
  if (n == 0) return;

  if (passes_running_ > 0) {
    // Advanced again from inside its own pass (a script advancing it by hand): step each present
    // object once, but move nothing, since the outer pass holds positions in the list.
    PassCount running(passes_running_);
    for (std::size_t r = 0; r < n && r < entries.size(); ++r) {
      JugglerEntry entry = entries[r];
      if (entry.object) entry.animatable->advance_time(seconds);
    }
    return;
  }

  PassCount running(passes_running_);
  std::size_t w = 0;
  for (std::size_t r = 0; r < n; ++r) {
    JugglerEntry entry = entries[r];  // keeps the object alive through its own step
    if (!entry.object) continue;
    if (w != r) {
      entries[w] = std::move(entries[r]);  // slot w is an empty one left behind
      entries[r] = JugglerEntry{};
    }
    entry.animatable->advance_time(seconds);
    ++w;
  }
  if (w != n) {
    // Entries appended during the pass follow the survivors.
    const std::size_t end = entries.size();
    for (std::size_t i = n; i < end; ++i)
      entries[w + (i - n)] = std::move(entries[i]);
    entries.resize(w + (end - n));
  }
}

void Juggler::on_animation_removed(JugglerAnimation& animation) {
  remove(&animation);
  if (auto* tween = dynamic_cast<Tween*>(&animation)) {
    if (tween->total_time <= tween->current_time && tween->repeat_count == 1 &&
        tween->next_tween.is_object()) {
      add(tween->next_tween.as_object());
    }
  } else if (auto* sound = dynamic_cast<TweenSound*>(&animation)) {
    sound->clear_references();
  }
}

// ---- Shared services ----

bool holds_array(const as3::Value& value) {
  as3::Object* object = value.object_ptr();
  return object && dynamic_cast<as3::Array*>(object);
}

void invoke_callback(const as3::Value& callback, const as3::Value& receiver, const as3::Value& args) {
  if (callback.is_nullish()) return;
  as3::Vm& vm = as3::running_vm();
  // Copies: the callback may overwrite the fields these came from (a reset), which would otherwise
  // free the running function, its receiver or its arguments.
  const as3::Value function = callback;
  const as3::Value self = receiver;
  if (auto* array = args.object_as<as3::Array>()) {
    std::vector<as3::Value> list = array->elements;
    as3::call_function(vm, function, self, list);
  } else {
    as3::call_function(vm, function, self, {});
  }
}

}  // namespace animation
