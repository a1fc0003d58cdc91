// The cycle collector of the script world. Reference counts free almost everything; what they never
// free is a group of objects that hold one another (a sprite listening to itself, a closure stored
// in the object it captures, a tween whose callback names the tween). The collector finds such
// groups by trial deletion: every object of a set is given its count of owners less the references
// that other members of the set hold to it; one with owners left over is held from outside (a
// register, a global, the stage, the host, an object outside the set) and keeps alive everything it
// reaches. The rest is garbage: its references are cleared, so the ordinary destructors free it
// through the counts. This holds for any set, so each collection looks at a bounded part of the
// heap; no script code runs during a collection.
//
// Objects are tracked in generations. New objects are young; a young collection takes a bounded
// slice of them (and of those that survived one young collection already) and makes old what
// survives it for the second time. The old generation is collected in increments, each bounded in
// work and paced by the number of objects made old: a pass over all old objects builds their graph
// of references in several increments, between which script code runs; its last increments check
// the objects the graph leaves unexplained again, exactly, in batches of whole groups (see
// cycle_collector.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "script/collection_guard.h"
#include "script/ref.h"

namespace as3 {

class Object;
class Value;

// A list of object pointers in blocks that are kept when it shrinks: growing never copies a large
// heap's list at once, and shrinking frees nothing.
class ObjectList {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Object* back() const { return (*this)[size_ - 1]; }
  void pop_back() { --size_; }
  Object*& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  Object* operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  void push_back(Object* object) {
    if (size_ == blocks_.size() * kBlock)
      blocks_.push_back(std::make_unique_for_overwrite<Object*[]>(kBlock));
    (*this)[size_++] = object;
  }
  // To a smaller size.
  void shrink(std::size_t size) { size_ = size; }

 private:
  static constexpr std::size_t kBlock = 4096;
  std::vector<std::unique_ptr<Object*[]>> blocks_;
  std::size_t size_ = 0;
};

// The objects of one thread, by generation; each object knows its position (Object::gc_slot_).
struct TrackedObjects {
  // An object's generation: young, old, or young after surviving one collection.
  static constexpr uint8_t kYoung = 0;
  static constexpr uint8_t kOld = 1;
  static constexpr uint8_t kYoungSurvivor = 2;
  ObjectList young;
  ObjectList survivors;
  // The old list keeps an object's position while it lives: a dead old object leaves a null, which
  // the collector's passes close up.
  ObjectList old;
  std::size_t old_count = 0;  // live objects in the old list
  // A collection step is due when the young list reaches this size.
  std::size_t young_limit = 0;
  bool enabled = true;
};

// This thread's objects; made on first use and never destroyed, so objects that die after the
// thread's own variables (static objects at exit) still find it.
TrackedObjects& tracked_objects();

// Called by Object's constructor and destructor.
void track_object(Object* object);
void untrack_object(Object* object) noexcept;

// The work of one step when due, in units of about one tracked object or shared list taken in or
// marked; chosen for about 1 ms natively on a heap of objects that each hold an array, an object
// and a closure, so that the slowest steps, on memory not yet in the caches, stay under 2 ms.
inline constexpr std::size_t kCollectionStepBudget = 6144;

// What a collection found.
struct CollectionResult {
  std::size_t scanned = 0;  // work done: tracked objects and shared lists looked at or marked
  std::size_t freed = 0;    // objects found to be garbage (and cleared)
};

// With `full`, collects every generation at once, whatever its size (tests and the machine's
// teardown rely on it freeing all cyclic garbage); abandons an old pass in progress. Otherwise one
// bounded young collection. Runs even while collections are switched off (tests compare the two).
CollectionResult collect_cycles(bool full);

// One increment of the old pass, of at most `budget` units of work (its last increment, the exact
// check, may do more: as much as the objects it checks). For tests.
CollectionResult collect_old_increment(std::size_t budget);

// The collection of the every-return test mode (collect_every_return): a full one, unless the
// automatic collections are off.
void collect_at_every_return();

// One bounded step when due: a young collection once enough objects were made since the last one,
// and an increment of the old pass when objects made old have paid for one. The caller must hold no
// plain pointer to a script object that only counted references keep alive (the interpreter calls
// it when its outermost call has returned).
void collect_cycles_slow();
inline void collect_cycles_when_due() {
  TrackedObjects& objects = tracked_objects();
  if (collect_every_return) [[unlikely]] {
    collect_at_every_return();
  } else if (objects.young.size() >= objects.young_limit) {
    collect_cycles_slow();
  }
}

// One bounded step between two frames, while no script runs, when the old pass is owed work or the
// young list is at its limit: it gives the collector time that the returns of a
// frame's script calls alone would not, without making any one pause longer.
void collect_cycles_between_frames();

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
    if (take() && object) reached(object);
  }
  template <class T>
  void visit(const Ref<T>& object) {
    if (take() && object) reached(object.get());
  }
  // A list of Values shared by several holders (a scope chain): its values count as held from
  // inside only when every owner of the list is itself a tracked object that reports it.
  void visit_shared(const Ref<const std::vector<Value>>& list);

 private:
  friend class ReferenceGraph;
  explicit ReferenceVisitor(class ReferenceGraph& graph) : graph_(graph) {}
  // Whether the reference at the next position is taken in. A visitor may take only a window of
  // an object's references (each one reported, null or not, is a position): it passes over the
  // first `skip_` and takes at most `room_`, so that an object with a great many references is
  // taken in over several increments.
  bool take() {
    if (skip_) [[unlikely]] {
      --skip_;
      return false;
    }
    if (!room_) [[unlikely]] {
      more_ = true;
      return false;
    }
    --room_;
    return true;
  }
  void reached(const Object* object);
  class ReferenceGraph& graph_;
  std::size_t skip_ = 0;
  std::size_t room_ = static_cast<std::size_t>(-1);
  bool more_ = false;  // a reference after the window was reported
};

}  // namespace as3
