/*
 * Keeps an ordered list of child display objects and each child's parent_ pointer in step with it,
 * through adding, replacing, reordering and removing. Every insertion from outside first passes
 * refuse_cycle, which rejects a child that is this container or one of its ancestors and bounds
 * the tree depth by kMaxDisplayDepth. Rendering walks the children first to last, combining
 * matrices and alpha, while hit testing walks last to first, so later children win. Stage adds a
 * rectangle check before the container's hit test. Destruction, release_references and
 * dispose_children all clear the children's parent links.
 */
#include "display/container.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "display/classes.h"
#include "display/error_messages.h"
#include "gfx/gfx.h"
#include "script/cycle_collector.h"
#include "script/error.h"

namespace display {

namespace {

// Position rule of insertions: negative counts from the end, clamped to 0; past the end appends.
std::size_t insert_position(int64_t index, std::size_t count) {
  // Examples with count 3: index -1 gives 2, index -5 gives max(-2, 0) = 0, and index 7 gives
  // min(7, 3) = 3, an append.
  int64_t n = static_cast<int64_t>(count);
  int64_t p = index >= 0 ? index : std::max<int64_t>(index + n, 0);
  return static_cast<std::size_t>(std::min(p, n));
}

// Levels of descendants below the object: 0 for a leaf or an empty container. The walk keeps its
// own list, so it takes no native stack per level.
std::size_t height_below(const DisplayObject& object) {
  const auto* top = dynamic_cast<const Container*>(&object);
  if (!top || top->num_children() == 0) return 0;
  std::size_t height = 0;
  // Each entry is a non-empty container with its level below the top. Only non-empty containers
  // are pushed, so a container of leaves at level L makes the height L + 1.
  std::vector<std::pair<const Container*, std::size_t>> pending{{top, 0}};
  while (!pending.empty()) {
    const auto [container, level] = pending.back();
    pending.pop_back();
    // Example: the top holds one container, which holds leaves. The top at level 0 sets height 1,
    // and the inner container at level 1 sets height 2.
    height = std::max(height, level + 1);
    for (const as3::Ref<DisplayObject>& child : container->children()) {
      const auto* inner = dynamic_cast<const Container*>(child.get());
      if (inner && inner->num_children() != 0) pending.emplace_back(inner, level + 1);
    }
  }
  return height;
}

}  // namespace

Container::~Container() {
  // Children that others still hold must not point back at this container. Released through the
  // scope's queue, so a deep tree costs no native stack per level.
  as3::ReleaseScope scope;
  for (as3::Ref<DisplayObject>& child : children_) {
    // The link is cleared before the reference is moved out, while the child is still reachable
    // through it.
    child->parent_ = nullptr;
    as3::Value value = as3::Value::object(std::move(child));
    as3::ReleaseScope::release(value);
  }
}

void Container::visit_references(as3::ReferenceVisitor& visitor) const {
  DisplayObject::visit_references(visitor);
  for (const as3::Ref<DisplayObject>& child : children_)
    visitor.visit(child);
}

void Container::release_references() {
  DisplayObject::release_references();
  for (as3::Ref<DisplayObject>& child : children_)
    child->parent_ = nullptr;
  children_.clear();
}

const as3::NativeClass* Container::native_class() const {
  return &container_native_class;
}

as3::Ref<DisplayObject> Container::take_child_at(std::size_t index) {
  as3::Ref<DisplayObject> child = std::move(children_[index]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  child->parent_ = nullptr;
  return child;
}

void Container::refuse_cycle(const DisplayObject* child) const {
  std::size_t child_depth = 0;  // the ancestors the child would have
  // child_depth counts this container and each of its ancestors. Meeting the child on the way up
  // means the insertion would close a loop.
  for (const DisplayObject* p = this; p; p = p->parent_) {
    if (p == child) as3::raise<ErrorKind::ChildOfItself>();
    ++child_depth;
  }
  // The child's depth plus the height of its subtree must not exceed kMaxDisplayDepth. The first
  // test keeps the subtraction in the second from wrapping.
  if (child_depth > kMaxDisplayDepth || height_below(*child) > kMaxDisplayDepth - child_depth)
    as3::raise<ErrorKind::DisplayListTooDeep>(kMaxDisplayDepth);
}

void Container::add_child_at(as3::Ref<DisplayObject> child, int64_t index) {
  // A child already here is only moved, so it needs no cycle check and no detach.
  if (child->parent_ == this) {
    set_child_index(child.get(), index);
    return;
  }
  refuse_cycle(child.get());
  // The child is detached from its old parent without disposing it. The parent is then always
  // cleared, even if the old parent did not list the child.
  if (Container* previous = child->parent_) {
    int32_t found = previous->get_child_index(child.get());
    if (found >= 0) previous->remove_child_at(static_cast<uint32_t>(found), false);
    child->parent_ = nullptr;
  }
  // Here the previous parent is not this container, so the size used for the position is unchanged
  // by the detach.
  std::size_t p = insert_position(index, children_.size());
  child->parent_ = this;
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(p), std::move(child));
}

void Container::set_child_index(DisplayObject* child, int64_t index) {
  int32_t found = get_child_index(child);
  if (found < 0) return;
  as3::Ref<DisplayObject> kept = std::move(children_[static_cast<std::size_t>(found)]);
  children_.erase(children_.begin() + found);
  // The position is taken against the list without the moved child. For example, with 3 children,
  // moving index 0 to index 5 gives p = min(5, 2) = 2, the last slot.
  std::size_t p = insert_position(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(p), std::move(kept));
}

void Container::replace_child_at(as3::Ref<DisplayObject> child, uint32_t index, bool dispose) {
  refuse_cycle(child.get());
  if (Container* previous = child->parent_) {
    int32_t found = previous->get_child_index(child.get());
    if (found >= 0) previous->remove_child_at(static_cast<uint32_t>(found), false);
    child->parent_ = nullptr;
  }
  as3::Ref<DisplayObject> old;
  child->parent_ = this;
  // An index past the end appends and replaces nothing. Otherwise the displaced child loses its
  // parent link and is disposed only when asked.
  if (index < children_.size()) {
    old = std::exchange(children_[index], std::move(child));
  } else {
    children_.push_back(std::move(child));
  }
  if (old) {
    old->parent_ = nullptr;
    if (dispose) dispose_display_object(*old);
  }
}

void Container::remove_child_at(uint32_t index, bool dispose) {
  // An out-of-range index is ignored rather than raised.
  if (index >= children_.size()) return;
  as3::Ref<DisplayObject> child = take_child_at(index);
  if (dispose) dispose_display_object(*child);
}

void Container::remove_child(DisplayObject* child, bool dispose) {
  int32_t found = get_child_index(child);
  if (found >= 0) remove_child_at(static_cast<uint32_t>(found), dispose);
}

void Container::dispose_children() {
  // The list is moved out and cleared, so this container is empty before any child's dispose runs.
  // Children are handled last to first.
  std::vector<as3::Ref<DisplayObject>> taken = std::move(children_);
  children_.clear();
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    (*it)->parent_ = nullptr;
  }
  // Every link is cleared before any script runs, so a failing dispose() leaves no child pointing
  // at this container; the children not reached are released undisposed.
  for (auto it = taken.rbegin(); it != taken.rend(); ++it)
    dispose_display_object(**it);
}

int32_t Container::get_child_index(const DisplayObject* object) const {
  if (!object) return -1;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == object) return static_cast<int32_t>(i);
  }
  return -1;
}

as3::Ref<DisplayObject> Container::get_child_by_name(std::string_view name) const {
  for (const as3::Ref<DisplayObject>& child : children_) {
    if (child->name == name) return child;
  }
  return nullptr;
}

bool Container::contains(const DisplayObject* object) const {
  // The walk goes up from the object, so the container counts as containing itself.
  for (const DisplayObject* p = object; p; p = p->parent_) {
    if (p == this) return true;
  }
  return false;
}

void Container::set_touchable(bool value) {
  touchable = value;
  // Only nested containers are changed; other children keep their own touchable value.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (auto* container = dynamic_cast<Container*>(it->get())) container->set_touchable(value);
  }
}

void Container::dispose() {
  dispose_children();
  has_color_transform = false;
}

void Container::render(Gfx& gfx, const Matrix& parent_matrix, float parent_alpha) {
  if (children_.empty()) return;
  const Matrix& p = parent_matrix;
  float child_alpha = parent_alpha * static_cast<float>(alpha());
  for (std::size_t i = 0; i < children_.size(); ++i) {
    as3::Ref<DisplayObject> child = children_[i];
    // Children with zero alpha, hidden, or with either scale zero are skipped without rendering.
    if (child->alpha_ == 0.0 || !child->visible || child->scale_x_ == 0.0 || child->scale_y_ == 0.0) continue;
    const Matrix& m = child->transformation_matrix();
    // The child's matrix is applied first and the parent's second. For example, a child at tx = 5
    // under a parent with a = d = 2 and no translation renders at tx = 10.
    Matrix combined{m.a * p.a + m.b * p.c, m.a * p.b + m.b * p.d,          m.c * p.a + m.d * p.c,
                    m.c * p.b + m.d * p.d, m.tx * p.a + m.ty * p.c + p.tx, m.tx * p.b + m.ty * p.d + p.ty};
    // The child's colour transform is pushed only for the duration of that child's render.
    if (child->has_color_transform) {
      gfx.push_color_transform(child->color_transform);
      child->render(gfx, combined, child_alpha);
      gfx.pop_color_transform();
    } else {
      child->render(gfx, combined, child_alpha);
    }
  }
}

Rect Container::get_bounds(DisplayObject* target) {
  if (children_.empty()) {
    // An empty container has a zero-size rectangle at its origin, expressed in the target's space.
    Matrix m = get_transformation_matrix(target);
    return Rect{m.tx, m.ty, 0.0, 0.0};
  }
  if (children_.size() == 1) return children_[0]->get_bounds(target);
  constexpr double inf = std::numeric_limits<double>::infinity();
  // The infinities are replaced by the first rectangle. For example, (0,0,10,10) and (5,-2,10,4)
  // give (0,-2,15,12).
  double min_x = inf, min_y = inf, max_x = -inf, max_y = -inf;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const as3::Ref<DisplayObject>& child = children_[i];
    Rect r = child->get_bounds(target);
    if (r.x < min_x) min_x = r.x;
    if (r.y < min_y) min_y = r.y;
    if (r.x + r.width > max_x) max_x = r.x + r.width;
    if (r.y + r.height > max_y) max_y = r.y + r.height;
  }
  return Rect{min_x, min_y, max_x - min_x, max_y - min_y};
}

DisplayObject* Container::hit_test(bool for_touch, double x, double y) {
  if (for_touch && !(visible && touchable)) return nullptr;
  // The walk goes from last to first, so a child later in the list is hit before the ones drawn
  // under it.
  for (std::size_t i = children_.size(); i-- > 0;) {
    DisplayObject* child = children_[i].get();
    const Matrix& m = child->transformation_matrix();
    // The point is mapped into the child's space by the inverse of the child's matrix. With a = d
    // = 1 and tx = 5, that gives cx = x - 5. A singular matrix leaves the point unchanged.
    double det = m.a * m.d - m.b * m.c;
    double cx = x;
    double cy = y;
    if (det != 0.0) {
      cx = (m.d * x - m.c * y + m.c * m.ty - m.d * m.tx) / det;
      cy = (-m.b * x + m.a * y + m.b * m.tx - m.a * m.ty) / det;
    }
    if (DisplayObject* hit = child->hit_test(for_touch, cx, cy)) return hit;
  }
  return nullptr;
}

Sprite::~Sprite() = default;

const as3::NativeClass* Sprite::native_class() const {
  return &sprite_native_class;
}

Stage::~Stage() = default;

const as3::NativeClass* Stage::native_class() const {
  return &stage_native_class;
}

DisplayObject* Stage::hit_test(bool for_touch, double x, double y) {
  // Points outside the rectangle from 0,0 to stage_width and stage_height hit nothing. A point
  // inside that hits no child returns the stage itself.
  if (x < 0.0) return nullptr;
  if (for_touch && !(visible && touchable)) return nullptr;
  if (y < 0.0 || x > stage_width || y > stage_height) return nullptr;
  if (DisplayObject* hit = Container::hit_test(for_touch, x, y)) return hit;
  return this;
}

// The stage is created with the given width and height.
as3::Ref<Stage> make_stage(double width, double height) {
  return as3::make_ref<Stage>(width, height);
}

}  // namespace display
