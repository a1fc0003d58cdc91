// Containers own their children in drawing order; Sprite is the plain container, Stage the root
// with the size of the drawing area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "display/display_object.h"
#include "script/ref.h"

namespace display {

// The most ancestors an object on the display list may have (a root has none). Drawing, bounds,
// hit tests and disposal recurse once per level; their native stack per level, measured with gcc
// 12 at -O2 (display_render_test prints it), is at most 128 bytes on x86-64, 159 on armhf and 913
// with the address and undefined-behaviour sanitizers. A tree of this depth thus takes at most
// about 160 KiB of the 8 MiB main-thread stack (0.9 MiB under the sanitizers), leaving the rest to
// the script calls around it. Game scenes are a few dozen levels deep.
inline constexpr std::size_t kMaxDisplayDepth = 1000;

class Container : public DisplayObject {
 public:
  Container() = default;
  // Clears the parent link of every child still in the list, then releases them first to last.
  ~Container() override;

  // The starling.display.DisplayObjectContainer descriptor.
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the children (each let go of its parent link).
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  void render(Gfx& gfx, const Matrix& parent_matrix, float parent_alpha) override;
  // dispose_children, then the colour transform goes.
  void dispose() override;
  Rect get_bounds(DisplayObject* target) override;
  // The hit descendant, never the container itself.
  DisplayObject* hit_test(bool for_touch, double x, double y) override;

  // Children in drawing order: index 0 first, the last one topmost.
  const std::vector<as3::Ref<DisplayObject>>& children() const { return children_; }
  std::size_t num_children() const { return children_.size(); }

  // Inserts the child at the index (negative counts from the end, clamped to 0; past the end
  // appends), taking it from a previous parent first; an own child is moved. Throws as3::Error
  // "ArgumentError: An object cannot be added as a child to itself or one of its children" when the
  // child is this container or one of its ancestors, and "ArgumentError: the display list would be
  // more than <kMaxDisplayDepth> levels deep" when an object of the child's subtree would have more
  // ancestors than that, changing nothing.
  void add_child_at(as3::Ref<DisplayObject> child, int64_t index);
  // Moves an own child to the index (rules of add_child_at); nothing when it is not a child.
  void set_child_index(DisplayObject* child, int64_t index);
  // Puts the child at the index, taking out the object there (disposed when asked); past the end
  // appends. The same ArgumentErrors as add_child_at for this container or an ancestor and for a
  // tree too deep.
  void replace_child_at(as3::Ref<DisplayObject> child, uint32_t index, bool dispose);
  // Removes the child at the index (disposed when asked); nothing past the end.
  void remove_child_at(uint32_t index, bool dispose);
  // Removes the child (disposed when asked); nothing when it is not a child.
  void remove_child(DisplayObject* child, bool dispose);
  // Empties the list, then disposes the children last to first and releases them.
  void dispose_children();

  // Index of the object in the list, or -1.
  int32_t get_child_index(const DisplayObject* object) const;
  // The first child whose name is exactly the text, or null.
  as3::Ref<DisplayObject> get_child_by_name(std::string_view name) const;
  // The object is this container or one of its descendants.
  bool contains(const DisplayObject* object) const;
  // Sets touchable here and in every descendant container (leaves keep theirs).
  void set_touchable(bool value);

 private:
  // Takes the child at the index out, clearing its parent link; the caller holds the reference.
  as3::Ref<DisplayObject> take_child_at(std::size_t index);
  // Throws the errors of add_child_at for a child that is this container or an ancestor, or that
  // would make the tree too deep.
  void refuse_cycle(const DisplayObject* child) const;

  std::vector<as3::Ref<DisplayObject>> children_;
};

// The plain container, native base of the game's display classes.
class Sprite : public Container {
 public:
  Sprite() = default;
  ~Sprite() override;
  const as3::NativeClass* native_class() const override;
};

// The root of the display list; hit tests stop at the drawing area.
class Stage : public Container {
 public:
  Stage(double width, double height) : stage_width(width), stage_height(height) {}
  ~Stage() override;
  const as3::NativeClass* native_class() const override;

  // The hit descendant, the stage itself inside the area when nothing else is hit, or null outside
  // [0, stage_width] x [0, stage_height].
  DisplayObject* hit_test(bool for_touch, double x, double y) override;

  // Size of the drawing area in stage units (window pixels).
  double stage_width;
  double stage_height;
};

as3::Ref<Stage> make_stage(double width, double height);

}  // namespace display
