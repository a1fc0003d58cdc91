#include "script/activation_cycles.h"

#include <unordered_map>
#include <vector>

#include "script/function.h"
#include "script/object.h"
#include "script/script_class.h"
#include "script/vm.h"

namespace as3 {

namespace {

// Remembered activations beyond twice the last survivors before a check is due.
constexpr std::size_t kCheckSlack = 256;
// A group larger than this is left alone: the check stays cheap, and such a group is rare.
constexpr std::size_t kMaxGroup = 4096;

bool is_activation(const Object* object) {
  return object->script_class && object->script_class->name == "activation";
}

// The objects an activation's group may hold, with the references found to each from inside the
// group. The group is garbage when every member's owners are all inside.
class Group {
 public:
  // Gathers the group reachable from `start` through activation slots, bytecode closures and their
  // scope chains. False when it grew too large or met something the count cannot follow.
  bool gather(Object* start) {
    add_object(start, false);
    while (!pending_.empty()) {
      Object* object = pending_.back();
      pending_.pop_back();
      if (objects_.size() > kMaxGroup) return false;
      if (auto* function = dynamic_cast<Function*>(object)) {
        follow(function->receiver);
        const ScopeChain& chain = function->scope_chain;
        if (!chain) continue;
        const std::size_t references = ++chains_[chain.get()].references;
        if (references > 1) continue;
        chains_[chain.get()].owners = chain.use_count();
        for (const Value& value : *chain)
          follow(value);
      } else {
        if (object->dynamic_properties && object->dynamic_properties->live_count() > 0) return false;
        for (const Value& value : object->slots)
          follow(value);
      }
    }
    return true;
  }

  // Every member is owned only from inside the group (`held` more for the start, which the caller
  // holds while checking).
  bool unreachable(const Object* start, long held) const {
    for (const auto& [object, inside] : objects_) {
      const long owners = object->weak_from_this().use_count() - (object == start ? held : 0);
      if (owners != inside) return false;
    }
    for (const auto& [chain, count] : chains_) {
      if (count.owners != static_cast<long>(count.references)) return false;
    }
    return true;
  }

  // Releases what the group's activations hold; the members then free one another.
  void release() {
    const ReleaseScope scope;
    for (const auto& [object, inside] : objects_) {
      if (is_activation(object)) ReleaseScope::release(object->slots);
    }
  }

 private:
  // A member of the group: an activation, or a closure of bytecode made by newfunction. Method
  // closures (bound to a receiver, with their class's chain) and native functions hold no
  // activation: they are left out, and what they refer to counts as held from outside.
  static bool member(const Object* object) {
    if (const auto* function = dynamic_cast<const Function*>(object)) {
      return !function->is_native() && !function->bound;
    }
    return is_activation(object);
  }

  void follow(const Value& value) {
    Object* object = value.object_ptr();
    if (object && member(object)) add_object(object, true);
  }

  void add_object(Object* object, bool referenced) {
    auto [it, added] = objects_.try_emplace(object, 0);
    if (referenced) ++it->second;
    if (added) pending_.push_back(object);
  }

  struct ChainCount {
    std::size_t references = 0;  // closures of the group holding the chain
    long owners = 0;             // all its owners
  };
  std::unordered_map<Object*, long> objects_;  // member -> references from inside the group
  std::unordered_map<const std::vector<Value>*, ChainCount> chains_;
  std::vector<Object*> pending_;
};

}  // namespace

void note_activation(Vm& vm, const ObjectPtr& activation) {
  vm.noted_activations.push_back(activation);
}

std::size_t collect_activation_cycles(Vm& vm) {
  std::size_t freed = 0;
  // By index: a release may not add entries, but keep the loop independent of it.
  for (std::size_t i = 0; i < vm.noted_activations.size(); ++i) {
    ObjectPtr activation = vm.noted_activations[i].lock();
    if (!activation) continue;
    Group group;
    if (group.gather(activation.get()) && group.unreachable(activation.get(), 1)) {
      group.release();
      ++freed;
    }
  }
  std::erase_if(vm.noted_activations, [](const WeakRef<Object>& a) { return a.expired(); });
  vm.activations_after_check = vm.noted_activations.size();
  return freed;
}

void collect_activation_cycles_when_due(Vm& vm) {
  if (vm.noted_activations.size() < 2 * vm.activations_after_check + kCheckSlack) return;
  // Activations already gone need no check.
  std::erase_if(vm.noted_activations, [](const WeakRef<Object>& a) { return a.expired(); });
  if (vm.noted_activations.size() < 2 * vm.activations_after_check + kCheckSlack) return;
  collect_activation_cycles(vm);
}

}  // namespace as3
