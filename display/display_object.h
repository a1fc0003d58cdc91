// The node of the display list: position, pivot, scale, skew, rotation, alpha, visibility, the
// cached transformation matrix, bounds, hit tests, point conversion, removal and disposal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "gfx/geometry.h"
#include "script/event_dispatcher.h"
#include "script/ref.h"

namespace gfx {
class Gfx;
}

namespace display {

using gfx::ColorTransform;
using gfx::Gfx;
using gfx::Matrix;
using gfx::Rect;

class Container;
class Stage;

// Sine and cosine by a parabola fit, as the transformation matrix uses them: one wrap into
// [-pi, pi], error below 0.001.
double fast_sin(double v);
double fast_cos(double v);

// p then m: the matrix that applies p first and m after it.
Matrix concat(const Matrix& p, const Matrix& m);
// The inverse; a singular matrix (determinant exactly 0) inverts to the identity.
Matrix invert(const Matrix& m);

// Abstract: only the subclasses draw. Always made as a shared object.
class DisplayObject : public as3::EventDispatcher {
 public:
  DisplayObject() = default;
  ~DisplayObject() override;

  // The starling.display.DisplayObject descriptor; each subclass answers its own.
  const as3::NativeClass* native_class() const override;

  // Draws the object; parent_matrix already includes the object's own transformation.
  virtual void render(Gfx& gfx, const Matrix& parent_matrix, float parent_alpha) = 0;
  // Releases what the object holds; here only the colour transform. The object stays usable.
  virtual void dispose();
  // The bounding rectangle in the space of target (null: the space above the topmost ancestor).
  // Here: the object's origin, zero-sized.
  virtual Rect get_bounds(DisplayObject* target);
  // The object hit at (x, y) in the object's own space, or null. for_touch also needs visible and
  // touchable.
  virtual DisplayObject* hit_test(bool for_touch, double x, double y);

  // ---- Fields read directly ----
  bool visible = true;
  bool touchable = true;
  std::string name;
  int32_t num_id = 0;
  // Applies while the object is drawn, only while has_color_transform is set.
  ColorTransform color_transform;
  bool has_color_transform = false;

  // ---- Fields that enter the matrix: getters, marking setters and raw stores ----
  double x() const { return x_; }
  double y() const { return y_; }
  double pivot_x() const { return pivot_x_; }
  double pivot_y() const { return pivot_y_; }
  double scale_x() const { return scale_x_; }
  double scale_y() const { return scale_y_; }
  double skew_x() const { return skew_x_; }
  double skew_y() const { return skew_y_; }
  double rotation() const { return rotation_; }
  double alpha() const { return alpha_; }
  bool orientation_changed() const { return orientation_changed_; }
  Container* parent() const { return parent_; }

  // Store the value and mark the matrix stale when it differs (a NaN always differs).
  void set_x(double v);
  void set_y(double v);
  void set_pivot_x(double v);
  void set_pivot_y(double v);
  void set_scale_x(double v);
  void set_scale_y(double v);
  void set_skew_x(double v);
  void set_skew_y(double v);
  // Wraps into [-pi, pi] (pi and -pi stay); a non-finite angle stores NaN.
  void set_rotation(double v);
  // Clamped to [0, 1]; NaN is stored as it is. The matrix is not marked.
  void set_alpha(double v);
  // Scale so that the bounds in the parent's space get that size; a zero-sized object keeps scale 1.
  void set_width(double v);
  void set_height(double v);

  // Raw stores: no comparison, no clamping, the matrix is not marked.
  void store_x(double v) { x_ = v; }
  void store_y(double v) { y_ = v; }
  void store_pivot_x(double v) { pivot_x_ = v; }
  void store_pivot_y(double v) { pivot_y_ = v; }
  void store_scale_x(double v) { scale_x_ = v; }
  void store_scale_y(double v) { scale_y_ = v; }
  void store_alpha(double v) { alpha_ = v; }
  void set_orientation_changed(bool v) { orientation_changed_ = v; }

  // ---- Geometry ----
  // Local space to the parent's space, recomputed first when stale.
  const Matrix& transformation_matrix();
  // The same matrix for writing in place (timeline modify ops): what is written stands until a
  // field that enters the matrix is set again; position, scale and the rest keep their values.
  Matrix& patchable_transformation_matrix() {
    transformation_matrix();
    return transformation_;
  }
  // Takes the matrix as it is and decomposes it into position, scale, skew and rotation (pivot 0).
  void set_transformation_matrix(const Matrix& m);
  // This object's space to target's space (null: above the topmost ancestor).
  Matrix get_transformation_matrix(DisplayObject* target);
  // To and from the space of the topmost ancestor (stage space for an object on the stage).
  std::pair<double, double> local_to_global(double x, double y);
  std::pair<double, double> global_to_local(double x, double y);

  // The topmost ancestor, the object itself when it has no parent.
  DisplayObject* base();
  // The topmost ancestor when it is the stage, else null.
  Stage* stage();

  // ---- Life cycle ----
  // Back to the construction defaults, keeping num_id, parent, the colour values and listeners.
  void reset_display_state();
  // Out of the parent's list (disposed when asked); without a parent, dispose alone when asked.
  void remove_from_parent(bool dispose);
  // Out of the parent's list and disposed; without a parent, disposed.
  void remove_and_dispose();

  // A shared owner of this object.
  as3::Ref<DisplayObject> shared_display() {
    return std::static_pointer_cast<DisplayObject>(shared_from_this());
  }

 private:
  friend class Container;

  double x_ = 0.0;
  double y_ = 0.0;
  double pivot_x_ = 0.0;
  double pivot_y_ = 0.0;
  double scale_x_ = 1.0;
  double scale_y_ = 1.0;
  double skew_x_ = 0.0;
  double skew_y_ = 0.0;
  double rotation_ = 0.0;
  double alpha_ = 1.0;
  Matrix transformation_;
  bool orientation_changed_ = false;
  // Never owning; set and cleared by the container's child-list operations and its destructor.
  Container* parent_ = nullptr;
};

// The one disposal rule: the script's dispose() when the object has a script class and a virtual
// machine runs (that method reaches the native one through super.dispose()), else the native dispose.
void dispose_display_object(DisplayObject& object);

}  // namespace display
