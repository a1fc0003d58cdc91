#include "script/cycle_collector.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "script/object.h"
#include "script/value.h"

namespace as3 {

namespace {

// Objects made between two young collections, at least.
constexpr std::size_t kMinYoungLimit = 8192;
// ... and at most, however many survived the last one: keeps a young collection's pause small.
constexpr std::size_t kMaxYoungLimit = 65536;
// Growth of the old generation before a full collection, at least.
constexpr std::size_t kMinOldGrowth = 32768;

constinit thread_local TrackedObjects* tracked = nullptr;

}  // namespace

TrackedObjects& tracked_objects() {
  if (!tracked) {
    tracked = new TrackedObjects();
    tracked->young_limit = kMinYoungLimit;
    tracked->old_limit = kMinOldGrowth;
  }
  return *tracked;
}

void track_object(Object* object) {
  std::vector<Object*>& young = tracked_objects().generation[TrackedObjects::kYoung];
  object->gc_slot_ = static_cast<uint32_t>(young.size());
  object->gc_generation_ = TrackedObjects::kYoung;
  young.push_back(object);
}

void untrack_object(Object* object) noexcept {
  std::vector<Object*>& list = tracked->generation[TrackedObjects::list_of(object->gc_generation_)];
  Object* last = list.back();
  list[object->gc_slot_] = last;
  last->gc_slot_ = object->gc_slot_;
  list.pop_back();
}

std::size_t tracked_object_count() {
  const TrackedObjects& objects = tracked_objects();
  return objects.generation[0].size() + objects.generation[1].size();
}

void set_cycle_collection(bool enabled) {
  tracked_objects().enabled = enabled;
}

// One collection. The nodes are the tracked objects looked at (old ones first in a full collection,
// then the young ones, so an object's node follows from its generation and slot) and, after them,
// the shared lists of Values that those objects reach.
class CycleCollector {
 public:
  CycleCollector(TrackedObjects& objects, bool full) : objects_(objects), full_(full) {
    young_offset_ = full ? objects.generation[TrackedObjects::kOld].size() : 0;
  }

  CollectionResult run() {
    CollectionResult result;
    count_owners();
    subtract_inner_references();
    mark_held_from_outside();
    result.scanned = object_count_;
    result.freed = free_garbage();
    promote_survivors();
    return result;
  }

 private:
  friend class ReferenceVisitor;
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  static constexpr long kHeld = std::numeric_limits<long>::max() / 2;

  uint32_t node_of(const Object* object) const {
    if (object->gc_generation_ != TrackedObjects::kOld) {
      return static_cast<uint32_t>(young_offset_ + object->gc_slot_);
    }
    return full_ ? object->gc_slot_ : kNone;
  }

  Object* object_at(std::size_t node) const {
    if (node < young_offset_) return objects_.generation[TrackedObjects::kOld][node];
    return objects_.generation[TrackedObjects::kYoung][node - young_offset_];
  }

  // Each object starts with its count of owners; one not owned through a counted reference (still
  // being made, or not made as a shared object) is held from outside.
  void count_owners() {
    object_count_ = young_offset_ + objects_.generation[TrackedObjects::kYoung].size();
    owners_.resize(object_count_);
    for (std::size_t node = 0; node < object_count_; ++node) {
      const long count = object_at(node)->weak_from_this().use_count();
      owners_[node] = count > 0 ? count : kHeld;
    }
  }

  // Every reference from one node to another is recorded and taken off the target's count.
  void subtract_inner_references() {
    ReferenceVisitor visitor(*this);
    first_edge_.reserve(object_count_ + 1);
    for (std::size_t node = 0; node < owners_.size(); ++node) {
      first_edge_.push_back(static_cast<uint32_t>(edges_.size()));
      if (node < object_count_) {
        object_at(node)->visit_references(visitor);
      } else {
        visitor.visit(*lists_[node - object_count_]);
      }
    }
    first_edge_.push_back(static_cast<uint32_t>(edges_.size()));
  }

  void reach(uint32_t node) {
    edges_.push_back(node);
    --owners_[node];
  }

  void reach_list(const Ref<const std::vector<Value>>& list) {
    auto [it, added] = list_nodes_.try_emplace(list.get(), static_cast<uint32_t>(owners_.size()));
    if (added) {
      owners_.push_back(list.use_count());
      lists_.push_back(list.get());
    }
    reach(it->second);
  }

  // A node whose count is not used up by references from other nodes is held from outside; it and
  // everything it reaches stay.
  void mark_held_from_outside() {
    reachable_.assign(owners_.size(), 0);
    std::vector<uint32_t> pending;
    for (uint32_t node = 0; node < owners_.size(); ++node) {
      if (owners_[node] <= 0 || reachable_[node]) continue;
      reachable_[node] = 1;
      pending.push_back(node);
      while (!pending.empty()) {
        const uint32_t from = pending.back();
        pending.pop_back();
        for (uint32_t e = first_edge_[from]; e < first_edge_[from + 1]; ++e) {
          const uint32_t to = edges_[e];
          if (reachable_[to]) continue;
          reachable_[to] = 1;
          pending.push_back(to);
        }
      }
    }
  }

  // Clears every garbage object's references while holding it, then lets go: the counts free them.
  std::size_t free_garbage() {
    std::vector<ObjectPtr> garbage;
    for (std::size_t node = 0; node < object_count_; ++node) {
      if (!reachable_[node]) garbage.push_back(object_at(node)->shared_from_this());
    }
    const std::size_t freed = garbage.size();
    const ReleaseScope scope;
    for (const ObjectPtr& object : garbage)
      object->release_references();
    garbage.clear();
    return freed;
  }

  // Young objects that survive their first young collection stay young for one more: what a frame
  // was still using when the collection came (a tween in flight) mostly dies soon after, and would
  // otherwise wait for a full collection. The others become old. The next young collection is due
  // when the objects made since outnumber twice those kept (within bounds).
  void promote_survivors() {
    std::vector<Object*>& young = objects_.generation[TrackedObjects::kYoung];
    std::vector<Object*>& old = objects_.generation[TrackedObjects::kOld];
    std::size_t kept = 0;
    for (Object* object : young) {
      if (!full_ && object->gc_generation_ == TrackedObjects::kYoung) {
        object->gc_generation_ = TrackedObjects::kYoungSurvivor;
        object->gc_slot_ = static_cast<uint32_t>(kept);
        young[kept++] = object;
        continue;
      }
      object->gc_generation_ = TrackedObjects::kOld;
      object->gc_slot_ = static_cast<uint32_t>(old.size());
      old.push_back(object);
    }
    young.resize(kept);
    objects_.young_limit = kept + std::clamp(2 * kept, kMinYoungLimit, kMaxYoungLimit);
    if (full_) objects_.old_limit = old.size() + std::max(old.size() / 2, kMinOldGrowth);
  }

  TrackedObjects& objects_;
  bool full_;
  std::size_t young_offset_ = 0;
  std::size_t object_count_ = 0;
  std::vector<long> owners_;                      // per node: owners not yet explained
  std::vector<uint32_t> first_edge_;              // per node, and one past the last
  std::vector<uint32_t> edges_;                   // targets of every node's references
  std::vector<uint8_t> reachable_;                // per node
  std::vector<const std::vector<Value>*> lists_;  // the shared lists, from node object_count_ on
  std::unordered_map<const void*, uint32_t> list_nodes_;
};

void ReferenceVisitor::visit(const Value& value) {
  if (const Object* object = value.object_ptr()) reached(object);
}

void ReferenceVisitor::visit(const std::vector<Value>& values) {
  for (const Value& value : values)
    visit(value);
}

void ReferenceVisitor::visit_shared(const Ref<const std::vector<Value>>& list) {
  if (list) collector_.reach_list(list);
}

void ReferenceVisitor::reached(const Object* object) {
  const uint32_t node = collector_.node_of(object);
  if (node != CycleCollector::kNone) collector_.reach(node);
}

CollectionResult collect_cycles(bool full) {
  check_collection_start();
  return CycleCollector(tracked_objects(), full).run();
}

void collect_cycles_slow() {
  check_collection_start();
  TrackedObjects& objects = tracked_objects();
  if (!objects.enabled) return;
  const bool full = objects.generation[TrackedObjects::kOld].size() >= objects.old_limit;
  collect_cycles(full);
}

}  // namespace as3
