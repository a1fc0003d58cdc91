// The cycle collector of the script world. Reference counts free almost everything; what they never
// free is a group of objects that hold one another (a sprite listening to itself, a closure stored
// in the object it captures, a tween whose callback names the tween). The collector finds such
// groups by trial deletion: every tracked object's count is reduced by the references that other
// tracked objects hold to it; an object with references left over is held from outside (a register,
// a global, the stage, the host) and keeps alive everything it reaches. The rest is garbage: its
// references are cleared, so the ordinary destructors free it through the counts. No script code
// runs during a collection.
//
// Objects are tracked in two generations. New objects are young; a young collection looks at the
// young ones only (references from old objects count as held from outside) and makes old those that
// survive it for the second time. A full collection looks at all of them and runs only when the old
// generation has grown by half since the last one, so a large steady heap is not scanned again and again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/collection_guard.h"
#include "script/ref.h"

namespace as3 {

class Object;
class Value;

// The objects of one thread, by generation; each object knows its position (Object::gc_slot_).
struct TrackedObjects {
  // An object's generation: young, young after surviving one collection, or old. The first two
  // share the young list.
  static constexpr uint8_t kYoung = 0;
  static constexpr uint8_t kOld = 1;
  static constexpr uint8_t kYoungSurvivor = 2;
  static constexpr std::size_t list_of(uint8_t generation) { return generation & 1; }
  std::vector<Object*> generation[2];
  // A young collection is due when the young generation reaches this size.
  std::size_t young_limit = 0;
  // A full collection is due when the old generation reaches this size.
  std::size_t old_limit = 0;
  bool enabled = true;
};

// This thread's objects; made on first use and never destroyed, so objects that die after the
// thread's own variables (static objects at exit) still find it.
TrackedObjects& tracked_objects();

// Called by Object's constructor and destructor.
void track_object(Object* object);
void untrack_object(Object* object) noexcept;

// What a collection found.
struct CollectionResult {
  std::size_t scanned = 0;  // tracked objects looked at
  std::size_t freed = 0;    // objects found to be garbage (and cleared)
};

// Collects the young generation, or every generation when `full` is set. Runs even while
// collections are switched off (tests compare the two).
CollectionResult collect_cycles(bool full);

// The collection of the every-return test mode (collect_every_return): a full one, unless the
// automatic collections are off.
void collect_at_every_return();

// Collects when due: a young collection when enough objects were made since the last one, a full
// one when the old generation has grown enough. The caller must hold no plain pointer to a script
// object that only counted references keep alive (the interpreter calls it when its outermost call
// has returned).
void collect_cycles_slow();
inline void collect_cycles_when_due() {
  TrackedObjects& objects = tracked_objects();
  if (collect_every_return) [[unlikely]] {
    collect_at_every_return();
  } else if (objects.generation[TrackedObjects::kYoung].size() >= objects.young_limit) {
    collect_cycles_slow();
  }
}

// Switches the automatic collections on or off (collect_cycles still works when called directly).
void set_cycle_collection(bool enabled);

// Number of live tracked objects of this thread.
std::size_t tracked_object_count();

// Handed to Object::visit_references: each object reports through it the script objects it holds
// by counted reference. Reporting a reference the object does not hold would free live objects;
// leaving one out only keeps its target alive.
class ReferenceVisitor {
 public:
  void visit(const Value& value);
  void visit(const std::vector<Value>& values);
  void visit(const Object* object) {
    if (object) reached(object);
  }
  template <class T>
  void visit(const Ref<T>& object) {
    if (object) reached(object.get());
  }
  // A list of Values shared by several holders (a scope chain): its values count as held from
  // inside only when every owner of the list is itself a tracked object that reports it.
  void visit_shared(const Ref<const std::vector<Value>>& list);

 private:
  friend class CycleCollector;
  explicit ReferenceVisitor(class CycleCollector& collector) : collector_(collector) {}
  void reached(const Object* object);
  class CycleCollector& collector_;
};

}  // namespace as3
