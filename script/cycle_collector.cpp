#include "script/cycle_collector.h"

#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <tuple>

#include "script/object.h"
#include "script/value.h"

// How the old generation is collected in increments, and why each pass frees what was garbage when
// it started.
//
// A pass numbers the old objects by their position in the old list, which does not change while
// the pass runs: a dead object leaves a null there, an object made old is appended after the pass's
// end and belongs to the next pass. Its increments first fill the nulls with objects from the end
// once they are a quarter of the list (the only time old objects move), clear the counts, then take in
// each old object's count of owners and its references to other old objects of the pass, then mark
// from every object whose owners are not all explained by such references. Script code runs
// between increments, so this graph is stale: counts and references were read at different times
// (an object with a great many references is read a window of them at a time, in several
// increments, so windows of an array that changes meanwhile may see an element twice or never).
// It is used only to choose the candidates, the objects it leaves unmarked that are still alive.
// They are grouped by the graph's references between them (union-find), and the pass's last
// increments run trial deletion on batches of whole groups, each batch at once with no script code
// running: a candidate with an owner outside its batch is live, and so is everything in the batch
// it reaches; the rest is garbage. That is sound for any batch.
//
// It is also complete for garbage that was wholly old when the pass started, however many
// increments it spans: garbage cannot be reached, so nothing refers to it or changes it, and its
// counts and references read at any time are the ones it had at the start. Every reference to a
// member comes from a member, all of them in the pass, so none has owners left over and no marked
// object refers to one: the whole group stays unmarked, joined in one group of candidates by its
// own references, and checked in one batch, which frees it. Garbage with a member still young is
// wholly old once that member has survived two young collections. So old garbage is freed by the
// end of the pass after the one during which it became garbage: within two passes, each of about
// (slots of the old list * 4 + references objects hold after their eighth) / budget + a few
// increments.

namespace as3 {

namespace {

constexpr std::size_t kStepBudget = kCollectionStepBudget;
// A young collection is due when the young list reaches this size. Each takes a slice of the list,
// so an object is taken once thousands more were made after it, when most short-lived ones died.
constexpr std::size_t kYoungLimit = 8192;
// Units of old work each object made old pays for. A pass costs about 4 units a slot of the old
// list; at 32, objects made old during a pass add at most an eighth of the old generation, so a
// steady rate of garbage that dies old settles.
constexpr std::size_t kOldWorkPerPromotion = 32;
// Objects made between two old increments, at least: spreads increments over frames.
constexpr std::size_t kIncrementSpacing = 512;
// Compaction reads a slot each, in order: these many count as one unit.
constexpr std::size_t kSlotsPerUnit = 64;
// Moving an old object in compaction writes to it: it counts as these many units.
constexpr std::size_t kUnitsPerMove = 4;
// Clearing the counts of a pass and the sweeps that group its candidates: these many nodes count
// as one unit (each writes to arrays that a large heap's first pass has not touched yet).
constexpr std::size_t kNodesPerUnit = 4;
// Marking looks at nodes and follows their references within the graph's own arrays: these many
// steps count as one unit.
constexpr std::size_t kMarkedPerUnit = 4;
// Positions of an object's references (see ReferenceVisitor) that taking it in covers; after them,
// these many positions are a unit (each reads the object it names, as taking in an object does),
// so an object with a great many references is taken in over increments.
constexpr std::size_t kPositionsInObject = 8;
constexpr std::size_t kPositionsPerUnit = 1;
// A young collection's objects were made a moment ago and are still in the caches: this much of its
// work counts as a unit.
constexpr std::size_t kYoungWorkPerUnit = 2;
// Bytes of retired buffers given back to the system at each old increment, at most, and the bytes
// given back that count as a unit (from half a microsecond to four a page of 4 KB where measured).
constexpr std::size_t kReleasedPerIncrement = 256 << 10;
constexpr std::size_t kReleasedBytesPerUnit = 128;
// Bytes of a graph's buffers written for the first time since they were allocated that count as a
// unit (a page fault costs about as much as a hundred units).
constexpr std::size_t kFreshBytesPerUnit = 16;
// Bytes a graph keeps per shared list, in four buffers.
constexpr std::size_t kBytesPerList = sizeof(void*) + 3 * sizeof(uint32_t);

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

constinit thread_local TrackedObjects* tracked = nullptr;

}  // namespace

TrackedObjects& tracked_objects() {
  if (!tracked) {
    tracked = new TrackedObjects();
    tracked->young_limit = kYoungLimit;
  }
  return *tracked;
}

void track_object(Object* object) {
  ObjectList& young = tracked_objects().young;
  object->gc_slot_ = static_cast<uint32_t>(young.size());
  object->gc_generation_ = TrackedObjects::kYoung;
  young.push_back(object);
}

void untrack_object(Object* object) noexcept {
  if (object->gc_generation_ == TrackedObjects::kOld) {
    tracked->old[object->gc_slot_] = nullptr;
    --tracked->old_count;
    return;
  }
  ObjectList& list = object->gc_generation_ == TrackedObjects::kYoung ? tracked->young : tracked->survivors;
  Object* last = list.back();
  list[object->gc_slot_] = last;
  last->gc_slot_ = object->gc_slot_;
  list.pop_back();
}

std::size_t tracked_object_count() {
  const TrackedObjects& objects = tracked_objects();
  return objects.young.size() + objects.survivors.size() + objects.old_count;
}

void set_cycle_collection(bool enabled) {
  tracked_objects().enabled = enabled;
}

// Buffers of the collector outgrown by larger ones. Freeing a large buffer whose pages were written
// gives them all back to the system at once, a pause of milliseconds for tens of megabytes; a
// retired buffer gives them back a slice at each old increment instead, and is freed once it has
// none left.
class RetiredBuffers {
 public:
  // Takes `owner`, which holds `bytes` bytes from `data` (and frees a small one at once).
  void retire(std::shared_ptr<void> owner, const void* data, std::size_t bytes) {
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (bytes < kLarge) return;
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (start + page - 1) / page * page;
    const uintptr_t end = (start + bytes) / page * page;
    entries_.push_back(Entry{std::move(owner), first, std::max(first, end)});
  }

  // Gives back the pages of at most `bytes` bytes (a multiple of the page size); returns how many
  // bytes it gave back.
  std::size_t release(std::size_t bytes) {
    std::size_t released = 0;
    while (!entries_.empty() && released < bytes) {
      Entry& entry = entries_.back();
      const std::size_t length = std::min<std::size_t>(entry.end - entry.next, bytes - released);
      // Advice only: should the system refuse it, the pages go back when the buffer is freed.
      if (length > 0) madvise(reinterpret_cast<void*>(entry.next), length, MADV_DONTNEED);
      entry.next += length;
      released += length;
      if (entry.next == entry.end) entries_.pop_back();
    }
    return released;
  }

 private:
  static constexpr std::size_t kLarge = 16 << 20;
  struct Entry {
    std::shared_ptr<void> owner;
    uintptr_t next;  // the pages from here to `end` are still to be given back
    uintptr_t end;
  };
  std::vector<Entry> entries_;
};

namespace {

// Made on first use and never destroyed, like the tracked objects.
constinit thread_local RetiredBuffers* the_retired_buffers = nullptr;

RetiredBuffers& retired_buffers() {
  if (!the_retired_buffers) the_retired_buffers = new RetiredBuffers();
  return *the_retired_buffers;
}

}  // namespace

// An array of at least the size asked for, whose contents are left as they were: it grows without
// writing anything, so a large heap's first pass touches its pages a sweep at a time.
template <class T>
class ScratchArray {
 public:
  void ensure(std::size_t size) {
    if (size <= capacity_) return;
    const T* outgrown = data_.get();
    retired_buffers().retire(std::shared_ptr<void>(std::move(data_)), outgrown, capacity_ * sizeof(T));
    capacity_ = size + size / 2;
    data_ = std::make_unique_for_overwrite<T[]>(capacity_);
  }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  const T* data() const { return data_.get(); }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t capacity_ = 0;
};

// Which tracked objects a graph takes in, and the node each one gets: the young objects of slots
// `young_from` to `young_end`, then the survivors of slots `survivors_from` to `survivors_end`
// from node `survivors_base` on, then the old objects before `old_end`: all of them from node
// `old_base` on, or, with `old_index`, at the node it gives for their slot (kNone for those left
// out).
struct Members {
  uint32_t young_from = 0;
  uint32_t young_end = 0;
  uint32_t survivors_from = 0;
  uint32_t survivors_end = 0;
  uint32_t survivors_base = 0;
  uint32_t old_end = 0;
  uint32_t old_base = 0;
  const uint32_t* old_index = nullptr;
};

// Node numbers of the shared lists one graph reaches, by address: open addressing with linear
// probing. An entry of an earlier graph is told apart by its stamp, so a new graph clears nothing.
// The table grows without a pause: its successor, twice as large, is zeroed a few entries at each
// insertion once it is half full, so that its pages are touched a few at a time, and the
// entries of the table it outgrew are copied over a few at each insertion after it is taken on,
// and looked up there until then.
class ListNodes {
 public:
  void clear() {
    count_ = 0;
    drop_draining();
    if (++stamp_ == 0) {
      std::fill(table_.get(), table_.get() + size_, Entry{});
      stamp_ = 1;
    }
  }

  // The node of `list`, or `fresh` (and true) when the list is new to this graph.
  std::pair<uint32_t, bool> find_or_add(const void* list, uint32_t fresh) {
    if (size_ > 0) {
      const Entry& entry = probe(table_.get(), size_, list);
      if (entry.stamp == stamp_) return {entry.node, false};
    }
    if (draining_) {
      const Entry& entry = probe(draining_.get(), draining_size_, list);
      if (entry.stamp == stamp_) return {entry.node, false};
    }
    if (4 * (count_ + 1) > 3 * size_) grow();
    probe(table_.get(), size_, list) = Entry{list, fresh, stamp_};
    ++count_;
    // A table is outgrown at three quarters full: its successor takes 3/4 of the old one's slots
    // in insertions to be outgrown in turn, so copying two slots an insertion finishes in time; it
    // is zeroed between half and five eighths full, 2 * size_ entries in size_ / 8 insertions.
    drain(2);
    if (2 * count_ >= size_) prepare_next(16);
    return {fresh, true};
  }

 private:
  struct Entry {
    const void* list = nullptr;
    uint32_t node = 0;
    uint32_t stamp = 0;
  };
  struct Free {
    void operator()(Entry* entries) const { std::free(entries); }
  };
  using Table = std::unique_ptr<Entry[], Free>;

  // Zeroes the next `entries` entries of the successor table, made first.
  void prepare_next(std::size_t entries) {
    if (!next_) {
      next_size_ = std::max<std::size_t>(64, 2 * size_);
      auto* table = static_cast<Entry*>(std::malloc(next_size_ * sizeof(Entry)));
      if (!table) throw std::bad_alloc();
      next_.reset(table);
      next_zeroed_ = 0;
    }
    const std::size_t end = next_zeroed_ + std::min(entries, next_size_ - next_zeroed_);
    std::fill(next_.get() + next_zeroed_, next_.get() + end, Entry{});
    next_zeroed_ = end;
  }

  // The entry of `list` in `table`, or the free one where it would go.
  Entry& probe(Entry* table, std::size_t size, const void* list) const {
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(list)) * 0x9E3779B97F4A7C15ull;
    for (std::size_t i = static_cast<std::size_t>(key >> 32) & (size - 1);; i = (i + 1) & (size - 1)) {
      Entry& entry = table[i];
      if (entry.stamp != stamp_ || entry.list == list) return entry;
    }
  }

  void grow() {
    drain(draining_size_);
    drop_draining();
    prepare_next(std::numeric_limits<std::size_t>::max());
    draining_ = std::move(table_);
    draining_size_ = size_;
    table_ = std::move(next_);
    size_ = next_size_;
  }

  // Copies the next `slots` slots of the outgrown table (which keeps them, so that its probes
  // still find what lies behind them).
  void drain(std::size_t slots) {
    for (; slots > 0 && drained_ < draining_size_; --slots, ++drained_) {
      const Entry& entry = draining_[drained_];
      if (entry.stamp == stamp_) probe(table_.get(), size_, entry.list) = entry;
    }
    if (draining_ && drained_ == draining_size_) drop_draining();
  }

  void drop_draining() {
    draining_.reset();
    draining_size_ = 0;
    drained_ = 0;
  }

  Table table_;
  std::size_t size_ = 0;
  Table draining_;  // the table outgrown, until its entries are copied
  std::size_t draining_size_ = 0;
  std::size_t drained_ = 0;  // its slots copied so far
  Table next_;               // the successor, once being zeroed
  std::size_t next_size_ = 0;
  std::size_t next_zeroed_ = 0;
  std::size_t count_ = 0;
  uint32_t stamp_ = 1;
};

// The graph of one collection: first a node for each member object (numbered by the caller, taken
// in in order), then one for each shared list of Values they reach. Per node: the owners not yet
// explained by references from other nodes, and its references to other nodes. Its buffers are
// kept from one collection to the next.
class ReferenceGraph {
 public:
  // Starts a graph of `object_nodes` member objects (none taken in yet); prepare it before taking
  // them in.
  void start(const Members& members, std::size_t object_nodes) {
    members_ = members;
    object_nodes_ = static_cast<uint32_t>(object_nodes);
    object_owners_.ensure(object_nodes);
    prepared_ = 0;
    list_owners_.clear();
    // As many references a node as the last graph had (from two to eight).
    if (begin_.size() > 1)
      edges_per_node_ = std::clamp<std::size_t>((edges_.size() + begin_.size() - 1) / begin_.size(), 2, 8);
    begin_.clear();
    reserve_with_room(begin_, object_nodes + 1);
    begin_.push_back(0);
    edges_.clear();
    reserve_with_room(edges_, edges_per_node_ * object_nodes);
    adding_ = false;
    // Emptied, then reserved, not touched: the pages of the lists' arrays are touched as they fill,
    // a few at each increment, rather than all at once when an array would be copied to a larger
    // one.
    list_edges_.clear();
    lists_.clear();
    list_begin_.clear();
    list_end_.clear();
    reserve_with_room(list_edges_, object_nodes);
    reserve_with_room(lists_, object_nodes / 2);
    reserve_with_room(list_owners_, object_nodes / 2);
    reserve_with_room(list_begin_, object_nodes / 2);
    reserve_with_room(list_end_, object_nodes / 2);
    list_nodes_.clear();
    object_marked_.ensure(object_nodes);
    list_marked_.clear();
    marking_ = false;
    stack_.clear();
    reserve_with_room(stack_, object_nodes);
    root_ = 0;
    marked_ = 0;
    work_ = 0;
  }

  // Grows an emptied buffer to hold `size` with a half to spare, so that a heap growing a little
  // from pass to pass does not allocate (and touch) new buffers every pass. The outgrown buffer is
  // retired.
  template <class T>
  static void reserve_with_room(std::vector<T>& buffer, std::size_t size) {
    if (buffer.capacity() >= size) return;
    const T* outgrown = buffer.data();
    const std::size_t bytes = buffer.capacity() * sizeof(T);
    retired_buffers().retire(std::make_shared<std::vector<T>>(std::move(buffer)), outgrown, bytes);
    buffer = std::vector<T>();
    buffer.reserve(size + size / 2);
  }

  // Clears the member objects' counts and marks, until done (true) or the graph's work reaches
  // `budget`.
  bool prepare(std::size_t budget) {
    while (prepared_ < object_nodes_ && work_ < budget) {
      const std::size_t end = std::min<std::size_t>(object_nodes_, prepared_ + room(budget, kNodesPerUnit));
      std::fill(&object_owners_[prepared_], &object_owners_[0] + end, 0);
      std::fill(&object_marked_[prepared_], &object_marked_[0] + end, 0);
      work_ += (end - prepared_) / kNodesPerUnit + 1;
      prepared_ = end;
    }
    return prepared_ == object_nodes_;
  }

  // Takes in the next member object (null for one that died since it was counted): its owners and
  // its references, and those of the shared lists it reached first. With `room`, takes in at most
  // that many positions of its references and returns false when more are left: the caller calls
  // again for the same object (or null once it has died) until it returns true, taking in no other
  // object meanwhile. An object's first kPositionsInObject positions come with its own unit of
  // work; kPositionsPerUnit after them are a unit (and `room` is in units).
  static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();
  bool add(const Object* object, std::size_t room = kUnbounded) {
    if (!adding_) {
      adding_ = true;
      taken_ = 0;
      const std::size_t node = begin_.size() - 1;
      if (object) {
        ++work_;
        const long count = object->weak_from_this().use_count();
        object_owners_[node] += count > 0 ? static_cast<int32_t>(std::min<long>(count, kHeld)) : kHeld;
      }
    }
    if (object) {
      const std::size_t lists_before = lists_.size();
      ReferenceVisitor visitor(*this);
      visitor.skip_ = taken_;
      visitor.room_ = room < kUnbounded / kPositionsPerUnit - kPositionsInObject
                          ? room * kPositionsPerUnit + kPositionsInObject
                          : kUnbounded;
      const std::size_t window = visitor.room_;
      object->visit_references(visitor);
      const std::size_t before = taken_;
      taken_ += window - visitor.room_;
      const auto units = [](std::size_t taken) {
        return (std::max(taken, kPositionsInObject) - kPositionsInObject) / kPositionsPerUnit;
      };
      work_ += units(taken_) - units(before);
      add_lists(lists_before);
      if (visitor.more_) return false;
    }
    begin_.push_back(static_cast<uint32_t>(edges_.size()));
    adding_ = false;
    charge_first_touch();
    return true;
  }

  // Ends the node of the object being taken in, or adds the next member object's node, as held
  // from outside: with the references taken in so far, which it holds, and owners left over.
  void hold() {
    const std::size_t node = begin_.size() - 1;
    object_owners_[node] += kHeld;
    begin_.push_back(static_cast<uint32_t>(edges_.size()));
    adding_ = false;
  }

  std::size_t node_count() const { return object_nodes_ + list_owners_.size(); }
  // The most that marking the graph so far can cost: each node is passed over once looking for
  // nodes held from outside and followed once, and so is each reference.
  std::size_t marking_work() const {
    return (2 * node_count() + edges_.size() + list_edges_.size()) / kMarkedPerUnit + 1;
  }
  // Units of work done on this graph so far.
  std::size_t work() const { return work_; }
  // What is left of `budget`, in things of which `per_unit` make a unit (as many as a size can
  // hold when the budget is unbounded).
  std::size_t room(std::size_t budget, std::size_t per_unit) const {
    const std::size_t units = budget - work_;
    return units > std::numeric_limits<std::size_t>::max() / per_unit
               ? std::numeric_limits<std::size_t>::max() / 2
               : units * per_unit;
  }

  // Marks what nodes with owners left over reach, until done (true) or the graph's work reaches
  // `budget`.
  bool mark(std::size_t budget) {
    const std::size_t nodes = node_count();
    if (!marking_) {
      marking_ = true;
      list_marked_.assign(node_count() - object_nodes_, 0);
      following_ = kNone;
    }
    while (work_ < budget) {
      if (following_ == kNone) {
        if (stack_.empty()) {
          // The next node held from outside, looked for a stretch of nodes at a time.
          const std::size_t end = std::min<std::size_t>(nodes, root_ + room(budget, kMarkedPerUnit));
          const uint32_t from_root = root_;
          while (root_ < end && (owners(root_) <= 0 || mark_of(root_)))
            ++root_;
          count_marking(root_ - from_root);
          if (root_ == nodes) return true;
          if (root_ == end) continue;
          mark_of(root_) = 1;
          stack_.push_back(root_);
        }
        following_ = stack_.back();
        stack_.pop_back();
        next_reference_ = 0;
      }
      // The node's references, as many as the budget has room for: a node may have a great many.
      const std::span<const uint32_t> to = references(following_);
      const std::size_t from_reference = next_reference_;
      const std::size_t end = std::min(to.size(), next_reference_ + room(budget, kMarkedPerUnit));
      for (; next_reference_ < end; ++next_reference_) {
        if (mark_of(to[next_reference_])) continue;
        mark_of(to[next_reference_]) = 1;
        stack_.push_back(to[next_reference_]);
      }
      count_marking(next_reference_ - from_reference + (from_reference == 0));
      if (next_reference_ == to.size()) following_ = kNone;
    }
    return false;
  }

  bool marked(std::size_t node) const {
    return (node < object_nodes_ ? object_marked_[node] : list_marked_[node - object_nodes_]) != 0;
  }
  std::size_t object_nodes() const { return object_nodes_; }
  std::span<const uint32_t> references(uint32_t node) const {
    if (node < object_nodes_) return {edges_.data() + begin_[node], edges_.data() + begin_[node + 1]};
    const std::size_t list = node - object_nodes_;
    return {list_edges_.data() + list_begin_[list], list_edges_.data() + list_end_[list]};
  }

  // The node of a member object, or kNone.
  uint32_t node_of(const Object* object) const;

 private:
  friend class ReferenceVisitor;
  // Far above any real count, and far from overflowing when references are taken off.
  static constexpr int32_t kHeld = std::numeric_limits<int32_t>::max() / 2;

  // Counts `steps` of marking (nodes looked at or followed, references followed) as work.
  void count_marking(std::size_t steps) {
    marked_ += steps;
    work_ += marked_ / kMarkedPerUnit;
    marked_ %= kMarkedPerUnit;
  }

  // Takes in the references of the lists from `first` on, reached by the object just taken in.
  void add_lists(std::size_t first) {
    into_ = &list_edges_;
    for (; first < lists_.size(); ++first) {
      list_begin_[first] = static_cast<uint32_t>(list_edges_.size());
      ReferenceVisitor visitor(*this);
      visitor.visit(*lists_[first]);
      list_end_[first] = static_cast<uint32_t>(list_edges_.size());
      ++work_;
    }
    into_ = &edges_;
  }

  void reach(uint32_t node) {
    into_->push_back(node);
    --owners(node);
  }

  void reach_list(const Ref<const std::vector<Value>>& list) {
    const auto [node, added] = list_nodes_.find_or_add(list.get(), static_cast<uint32_t>(node_count()));
    if (added) {
      list_owners_.push_back(static_cast<int32_t>(std::min<long>(list.use_count(), kHeld)));
      lists_.push_back(list.get());
      list_begin_.resize(lists_.size());
      list_end_.resize(lists_.size());
    }
    reach(node);
  }

  // How far each buffer taken in has been written since it was allocated.
  struct Touched {
    const void* data = nullptr;
    std::size_t bytes = 0;
  };
  // Counts the memory that taking objects in wrote to for the first time as work: the first write
  // to a page costs a page fault, as much as taking in a hundred objects where it was measured.
  void charge_first_touch() {
    fresh_bytes_ += first_touch(begin_touched_, begin_) + first_touch(edges_touched_, edges_) +
                    first_touch(list_edges_touched_, list_edges_) +
                    first_touch(lists_touched_, lists_) / sizeof(void*) * kBytesPerList;
    work_ += fresh_bytes_ / kFreshBytesPerUnit;
    fresh_bytes_ %= kFreshBytesPerUnit;
  }
  // The bytes of `buffer` written since `touched` was updated, for the first time since it was
  // allocated.
  template <class T>
  static std::size_t first_touch(Touched& touched, const std::vector<T>& buffer) {
    if (buffer.data() != touched.data) touched = Touched{buffer.data(), 0};
    const std::size_t bytes = buffer.size() * sizeof(T);
    if (bytes <= touched.bytes) return 0;
    const std::size_t fresh = bytes - touched.bytes;
    touched.bytes = bytes;
    return fresh;
  }

  Members members_;
  uint32_t object_nodes_ = 0;
  // Per node: owners not yet explained, of the member objects and of the lists after them.
  uint8_t& mark_of(std::size_t node) {
    return node < object_nodes_ ? object_marked_[node] : list_marked_[node - object_nodes_];
  }
  int32_t& owners(std::size_t node) {
    return node < object_nodes_ ? object_owners_[node] : list_owners_[node - object_nodes_];
  }
  ScratchArray<int32_t> object_owners_;
  std::vector<int32_t> list_owners_;
  std::size_t prepared_ = 0;  // member objects whose counts are cleared
  // Per object node, where its references start in edges_; then where the last one's end.
  std::vector<uint32_t> begin_;
  std::vector<uint32_t> list_begin_, list_end_;   // the same per list node
  std::vector<uint32_t> edges_;                   // targets of the object nodes' references
  std::vector<uint32_t> list_edges_;              // and of the list nodes'
  std::vector<uint32_t>* into_ = &edges_;         // the one references are taken into
  std::size_t edges_per_node_ = 2;                // edges_ is reserved for this many a node
  bool adding_ = false;                           // an object is taken in part by part
  std::size_t taken_ = 0;                         // positions of its references taken in so far
  std::vector<const std::vector<Value>*> lists_;  // the shared lists, from node object_nodes_ on
  ListNodes list_nodes_;
  // Per node, whether marking reached it: cleared with the counts for the objects, when marking
  // starts for the lists.
  ScratchArray<uint8_t> object_marked_;
  std::vector<uint8_t> list_marked_;
  bool marking_ = false;
  Touched begin_touched_, edges_touched_, list_edges_touched_, lists_touched_;
  std::size_t fresh_bytes_ = 0;  // first written, not yet counted as work
  std::vector<uint32_t> stack_;  // marked nodes whose references are still to be followed
  uint32_t root_ = 0;            // marking has looked for nodes held from outside up to here
  std::size_t marked_ = 0;       // steps of marking since it last counted a unit
  uint32_t following_ = kNone;   // the node whose references marking follows
  std::size_t next_reference_ = 0;
  std::size_t work_ = 0;
};

// The collector of one thread: its graphs and the state of the old pass, kept between collections.
class CycleCollector {
 public:
  explicit CycleCollector(TrackedObjects& objects) : objects_(objects) {}

  static uint8_t generation_of(const Object* object) { return object->gc_generation_; }
  static uint32_t slot_of(const Object* object) { return object->gc_slot_; }

  CollectionResult collect_all() {
    abandon_pass();
    const ObjectList& young = objects_.young;
    const ObjectList& survivors = objects_.survivors;
    ObjectList& old = objects_.old;
    members_.clear();
    append(members_, young, 0, young.size());
    append(members_, survivors, 0, survivors.size());
    for (std::size_t slot = 0; slot < old.size(); ++slot)
      members_.push_back(old[slot]);
    Members members;
    members.young_end = static_cast<uint32_t>(young.size());
    members.survivors_end = static_cast<uint32_t>(survivors.size());
    young_cursor_ = 0;
    survivors_cursor_ = 0;
    members.survivors_base = static_cast<uint32_t>(young.size());
    members.old_end = static_cast<uint32_t>(old.size());
    members.old_base = static_cast<uint32_t>(young.size() + survivors.size());
    const CollectionResult result =
        collect(members, ReferenceGraph::kUnbounded, [this](Object* object, bool) {
          if (object->gc_generation_ != TrackedObjects::kOld) move(object, TrackedObjects::kOld);
        });
    old_work_owed_ = 0;
    return result;
  }

  // A slice of the young and survivors lists, together at most as many objects as the budget has
  // units: taking an object in and marking it is about two units of young work, and
  // kYoungWorkPerUnit of those count as one. Young survivors become
  // survivors, surviving survivors old. Each list's slices go from its end towards its start, then from its
  // end again. An object that leaves the list leaves its slot to the last one, which the slices have passed
  // (or which was made since), so the objects before the slices stay where they are until a slice comes to
  // them: each object is taken within two rounds, however many survive each slice. The slice ends early once
  // its work reaches the budget; an object whose references do not fit in what is left of it is made old,
  // where the old pass takes in a window of them at a time.
  CollectionResult collect_young(std::size_t budget) {
    const ObjectList& young = objects_.young;
    const ObjectList& survivors = objects_.survivors;
    const std::size_t objects = budget;
    std::size_t from_survivors = std::min(survivors.size(), objects / 2);
    const std::size_t from_young = std::min(young.size(), objects - from_survivors);
    from_survivors = std::min(survivors.size(), objects - from_young);
    Members members;
    std::tie(members.young_from, members.young_end) = next_slice(young_cursor_, young.size(), from_young);
    std::tie(members.survivors_from, members.survivors_end) =
        next_slice(survivors_cursor_, survivors.size(), from_survivors);
    members.survivors_base = members.young_end - members.young_from;
    members_.clear();
    append(members_, young, members.young_from, members.young_end);
    append(members_, survivors, members.survivors_from, members.survivors_end);
    std::size_t promoted = 0;
    CollectionResult result = collect(members, budget * kYoungWorkPerUnit, [&](Object* object, bool large) {
      const bool to_old = large || object->gc_generation_ != TrackedObjects::kYoung;
      move(object, to_old ? TrackedObjects::kOld : TrackedObjects::kYoungSurvivor);
      promoted += to_old;
    });
    result.scanned /= kYoungWorkPerUnit;
    old_work_owed_ =
        std::min(old_work_owed_ + promoted * kOldWorkPerPromotion, 3 * objects_.old_count + kStepBudget);
    return result;
  }

  // One increment of the old pass. It starts by giving back pages of retired buffers.
  CollectionResult collect_old(std::size_t budget) {
    CollectionResult result;
    std::size_t work = retired_buffers().release(kReleasedPerIncrement) / kReleasedBytesPerUnit;
    while (work < budget) {
      switch (phase_) {
        case Phase::kCompact:
          work += compact(budget - work);
          break;
        case Phase::kPrepare: {
          const std::size_t before = pass_.work();
          if (pass_.prepare(before + budget - work)) phase_ = Phase::kScan;
          work += pass_.work() - before;
          break;
        }
        case Phase::kScan: {
          // A null slot (an object dead since the pass started) costs a unit in kNodesPerUnit.
          const ObjectList& old = objects_.old;
          const std::size_t before = pass_.work();
          std::size_t nulls = 0;
          const auto done = [&] { return pass_.work() - before + nulls / kNodesPerUnit; };
          while (done() < budget - work && cursor_ < pass_end_) {
            const Object* object = old[cursor_];
            nulls += object == nullptr;
            if (pass_.add(object, budget - work - done())) ++cursor_;
          }
          work += done();
          if (cursor_ == pass_end_) phase_ = Phase::kMark;
          break;
        }
        case Phase::kMark: {
          const std::size_t before = pass_.work();
          if (pass_.mark(before + budget - work)) {
            phase_ = Phase::kGroup;
            cursor_ = 0;
          }
          work += pass_.work() - before;
          break;
        }
        case Phase::kGroup:
          work += group(budget - work);
          break;
        case Phase::kCheck: {
          if (work > budget / 2) {
            budget = work;  // the batches start in the next increment
            break;
          }
          const CollectionResult checked = check_candidates(budget - work);
          work += checked.scanned;
          result.freed += checked.freed;
          // A batch a step: the next one gets a whole budget.
          old_work_owed_ -= std::min(old_work_owed_, work);
          result.scanned = work;
          return result;
        }
      }
    }
    old_work_owed_ -= std::min(old_work_owed_, work);
    result.scanned = work;
    return result;
  }

  // A step when the old pass is owed one, or a young collection is due.
  void collect_between_frames() {
    if (old_work_owed_ >= kStepBudget || objects_.young.size() >= objects_.young_limit) collect_when_due();
  }

  // One step when due, of at most a budget of work: a young collection when due, then an increment
  // of the old pass with what is left of the budget, once objects made old have paid for one.
  void collect_when_due() {
    std::size_t work = 0;
    if (objects_.young.size() >= kYoungLimit || old_work_owed_ < kStepBudget)
      work = collect_young(kStepBudget).scanned;
    if (old_work_owed_ >= kStepBudget && work <= kStepBudget * 3 / 4) collect_old(kStepBudget - work);
    const std::size_t young_size = objects_.young.size();
    objects_.young_limit =
        old_work_owed_ >= kStepBudget ? std::min(kYoungLimit, young_size + kIncrementSpacing) : kYoungLimit;
  }

 private:
  enum class Phase : uint8_t { kCompact, kPrepare, kScan, kMark, kGroup, kCheck };

  // The slots of a list's next slice: at most `most` of them before `cursor` (before its end once
  // the cursor has reached the start); moves the cursor to the slice's start.
  static std::pair<uint32_t, uint32_t> next_slice(std::size_t& cursor, std::size_t size, std::size_t most) {
    if (cursor == 0 || cursor > size) cursor = size;
    const std::size_t end = cursor;
    cursor = end - std::min(end, most);
    return {static_cast<uint32_t>(cursor), static_cast<uint32_t>(end)};
  }

  // Appends the objects of `list` from slot `from` to slot `to`.
  static void append(std::vector<Object*>& members, const ObjectList& list, std::size_t from,
                     std::size_t to) {
    for (std::size_t slot = from; slot < to; ++slot)
      members.push_back(list[slot]);
  }

  // Moves a live object to the end of another generation's list.
  void move(Object* object, uint8_t generation) {
    untrack_object(object);
    object->gc_generation_ = generation;
    if (generation == TrackedObjects::kOld) {
      object->gc_slot_ = static_cast<uint32_t>(objects_.old.size());
      objects_.old.push_back(object);
      ++objects_.old_count;
      return;
    }
    object->gc_slot_ = static_cast<uint32_t>(objects_.survivors.size());
    objects_.survivors.push_back(object);
  }

  // Trial deletion on the members in members_, numbered as `members` says, taken in in order while
  // the work, with what marking the graph will cost, stays within `limit`. A member whose references do not
  // fit in what is left counts as held from outside, and so do those after it, which stay where they are.
  // Calls `keep(object, large)` for each survivor, before any garbage is cleared (clearing it may free what
  // only garbage outside the members held, and with it survivors); `large` for the member that did not fit.
  template <class Keep>
  CollectionResult collect(const Members& members, std::size_t limit, Keep&& keep) {
    atomic_.start(members, members_.size());
    atomic_.prepare(ReferenceGraph::kUnbounded);
    std::size_t taken = 0;  // members taken in, whole or (the large one) in part
    std::size_t large = kNone;
    for (; taken < members_.size(); ++taken) {
      const std::size_t used = atomic_.work() + atomic_.marking_work() + 1;
      if (used >= limit) break;
      // Each reference taken in may add a quarter of a unit to the marking.
      if (!atomic_.add(members_[taken], (limit - used) * kMarkedPerUnit / (kMarkedPerUnit + 1))) {
        atomic_.hold();
        large = taken++;
        break;
      }
    }
    for (std::size_t node = taken; node < members_.size(); ++node)
      atomic_.hold();
    members_.resize(taken);
    atomic_.mark(ReferenceGraph::kUnbounded);
    CollectionResult result;
    result.scanned = atomic_.work();
    garbage_.clear();
    for (std::size_t node = 0; node < members_.size(); ++node) {
      Object* object = members_[node];
      if (!object) continue;  // a null of the old list
      if (atomic_.marked(node)) {
        keep(object, node == large);
      } else {
        garbage_.push_back(object->shared_from_this());
      }
    }
    result.freed = garbage_.size();
    members_.clear();
    // Clears every garbage object's references while holding it, then lets go: the counts free them.
    const ReleaseScope scope;
    for (const ObjectPtr& object : garbage_)
      object->release_references();
    garbage_.clear();
    return result;
  }

  // Once the nulls of the old list are a quarter of it, fills them with the objects at its end, a slot
  // at a time (an object moved counts as kUnitsPerMove units: its slot is written), taking off
  // the nulls left at the end; objects appended meanwhile are taken along. Then starts the pass's
  // graph. Returns the work done.
  std::size_t compact(std::size_t budget) {
    ObjectList& old = objects_.old;
    if (cursor_ == 0 && old.size() - objects_.old_count < old.size() / 4) cursor_ = old.size();
    std::size_t read = 0;
    std::size_t moved = 0;
    while (read / kSlotsPerUnit + moved * kUnitsPerMove < budget) {
      while (old.size() > cursor_ && !old[old.size() - 1]) {
        old.shrink(old.size() - 1);
        ++read;
      }
      if (cursor_ >= old.size()) break;
      if (old[cursor_]) {
        ++cursor_;
        ++read;
        continue;
      }
      Object* object = old[old.size() - 1];
      old[cursor_] = object;
      object->gc_slot_ = static_cast<uint32_t>(cursor_);
      old.shrink(old.size() - 1);
      ++cursor_;
      ++moved;
    }
    std::size_t work = read / kSlotsPerUnit + moved * kUnitsPerMove + 1;
    if (cursor_ >= old.size()) {
      pass_end_ = old.size();
      Members members;
      members.old_end = static_cast<uint32_t>(pass_end_);
      pass_.start(members, pass_end_);
      cursor_ = 0;
      phase_ = Phase::kPrepare;
    }
    return work;
  }

  // Groups the candidates, the unmarked nodes, by the references between them, in three sweeps
  // over the nodes: one makes each its own group, one joins the two ends of each reference, one
  // lists each group's live objects. A group of garbage that was wholly old when the pass started
  // lies in one group with all its members. Returns the work done.
  std::size_t group(std::size_t budget) {
    const std::size_t nodes = pass_.node_count();
    const ObjectList& old = objects_.old;
    if (cursor_ == 0 && group_sweep_ == 0) {
      group_of_.ensure(nodes);
      groups_.clear();
      first_member_.ensure(nodes);
      next_member_.ensure(nodes);
      batch_node_.ensure(pass_end_);
    }
    std::size_t work = 0;
    while (work < budget) {
      if (cursor_ == nodes) {
        cursor_ = 0;
        if (++group_sweep_ == 3) {
          group_sweep_ = 0;
          phase_ = Phase::kCheck;
          break;
        }
      }
      const std::size_t begin = cursor_;
      const std::size_t end = std::min(nodes, cursor_ + (budget - work) * kNodesPerUnit + 1);
      for (; cursor_ < end; ++cursor_) {
        const auto node = static_cast<uint32_t>(cursor_);
        if (node < pass_end_) batch_node_[node] = kNone;
        if (pass_.marked(node)) continue;
        const bool live_object = node < pass_end_ && old[node];
        if (group_sweep_ == 0) {
          group_of_[node] = node;
          first_member_[node] = kNone;
        } else if (group_sweep_ == 1) {
          if (node < pass_end_ && !live_object) continue;
          for (const uint32_t to : pass_.references(node)) {
            if (!pass_.marked(to)) join(node, to);
          }
        } else if (live_object) {
          const uint32_t root = find(node);
          if (first_member_[root] == kNone) groups_.push_back(root);
          next_member_[node] = first_member_[root];
          first_member_[root] = node;
        }
      }
      work += (end - begin) / kNodesPerUnit + 1;
    }
    return work;
  }

  uint32_t find(uint32_t node) {
    while (group_of_[node] != node) {
      group_of_[node] = group_of_[group_of_[node]];
      node = group_of_[node];
    }
    return node;
  }

  void join(uint32_t a, uint32_t b) {
    a = find(a);
    b = find(b);
    if (a != b) group_of_[std::max(a, b)] = std::min(a, b);
  }

  // Trial deletion, with no script code running, on the next whole groups of candidates that are
  // still alive, about a third of the budget of objects (or one larger group): each is taken in,
  // marked and, mostly, freed. The last batch ends the pass.
  CollectionResult check_candidates(std::size_t budget) {
    const ObjectList& old = objects_.old;
    const std::size_t start = cursor_;
    members_.clear();
    const std::size_t batch = std::max<std::size_t>(budget / 3, 1);
    for (; cursor_ < groups_.size() && members_.size() < batch; ++cursor_) {
      const uint32_t root = groups_[cursor_];
      for (uint32_t node = first_member_[root]; node != kNone; node = next_member_[node]) {
        if (!old[node]) continue;  // died since
        batch_node_[node] = static_cast<uint32_t>(members_.size());
        members_.push_back(old[node]);
      }
    }
    batch_slots_.clear();
    for (const Object* object : members_)
      batch_slots_.push_back(object->gc_slot_);
    Members members;
    members.old_end = static_cast<uint32_t>(pass_end_);
    members.old_index = batch_node_.data();
    CollectionResult result = collect(members, ReferenceGraph::kUnbounded, [](Object*, bool) {});
    for (const uint32_t slot : batch_slots_)
      batch_node_[slot] = kNone;
    result.scanned += cursor_ - start;
    if (cursor_ == groups_.size()) abandon_pass();
    return result;
  }

  // Starts the old pass afresh.
  void abandon_pass() {
    phase_ = Phase::kCompact;
    group_sweep_ = 0;
    cursor_ = 0;
    pass_end_ = 0;
  }

  TrackedObjects& objects_;
  ReferenceGraph atomic_;           // of a young collection, a full one, or the exact check
  ReferenceGraph pass_;             // of the old pass, built over its increments
  std::vector<Object*> members_;    // of the collection being made, by node
  std::vector<ObjectPtr> garbage_;  // its garbage, held while its references are cleared
  // Per node of the pass: its group's first node (the group's own node at the root), and at the
  // root its first live member, from which each member names the next.
  ScratchArray<uint32_t> group_of_, first_member_, next_member_;
  std::vector<uint32_t> groups_;       // the root of each group with live members
  ScratchArray<uint32_t> batch_node_;  // per old slot of the pass: its node in the batch checked
  std::vector<uint32_t> batch_slots_;  // the old slots of the batch checked
  int group_sweep_ = 0;
  Phase phase_ = Phase::kCompact;
  std::size_t cursor_ = 0;            // compaction fills, the scan takes in, this old slot next; then a node
  std::size_t pass_end_ = 0;          // the pass's old objects are the slots before this
  std::size_t young_cursor_ = 0;      // the young list's next slice ends at this slot
  std::size_t survivors_cursor_ = 0;  // and the survivors list's at this one
  std::size_t old_work_owed_ = 0;
};

namespace {

// Made on first use and never destroyed, like the tracked objects.
constinit thread_local CycleCollector* the_collector = nullptr;

CycleCollector& collector() {
  if (!the_collector) the_collector = new CycleCollector(tracked_objects());
  return *the_collector;
}

}  // namespace

uint32_t ReferenceGraph::node_of(const Object* object) const {
  const uint32_t slot = CycleCollector::slot_of(object);
  switch (CycleCollector::generation_of(object)) {
    case TrackedObjects::kYoung:
      return slot >= members_.young_from && slot < members_.young_end ? slot - members_.young_from : kNone;
    case TrackedObjects::kYoungSurvivor:
      return slot >= members_.survivors_from && slot < members_.survivors_end
                 ? members_.survivors_base + slot - members_.survivors_from
                 : kNone;
    default:
      if (slot >= members_.old_end) return kNone;
      if (!members_.old_index) return members_.old_base + slot;
      return members_.old_index[slot];
  }
}

void ReferenceVisitor::visit(const Value& value) {
  if (!take()) return;
  if (const Object* object = value.object_ptr()) reached(object);
}

void ReferenceVisitor::visit(const std::vector<Value>& values) {
  std::size_t i = std::min(skip_, values.size());
  skip_ -= i;
  for (; i < values.size(); ++i) {
    if (!room_) {
      more_ = true;
      return;
    }
    --room_;
    if (const Object* object = values[i].object_ptr()) reached(object);
  }
}

void ReferenceVisitor::visit_shared(const Ref<const std::vector<Value>>& list) {
  if (take() && list) graph_.reach_list(list);
}

void ReferenceVisitor::reached(const Object* object) {
  const uint32_t node = graph_.node_of(object);
  if (node != kNone) graph_.reach(node);
}

CollectionResult collect_cycles(bool full) {
  check_collection_start();
  return full ? collector().collect_all() : collector().collect_young(kStepBudget);
}

CollectionResult collect_old_increment(std::size_t budget) {
  check_collection_start();
  return collector().collect_old(budget);
}

void collect_cycles_slow() {
  check_collection_start();
  if (!tracked_objects().enabled) return;
  collector().collect_when_due();
}

void collect_cycles_between_frames() {
  check_collection_start();
  if (!tracked_objects().enabled) return;
  collector().collect_between_frames();
}

}  // namespace as3
