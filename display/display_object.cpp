/*
 * Implements the geometry and life cycle of a display node: approximate sine and cosine, matrix
 * concatenation and inversion, setters that flag the cached matrix stale, and the lazy rebuild of
 * that matrix from position, pivot, scale, skew and rotation. Setters only store and mark;
 * transformation_matrix recomputes on the next read. get_transformation_matrix walks parent links,
 * combining each level's cached matrix, and the bounds, width, height and point conversions build
 * on it. Removal goes through the parent container's child-list calls, and disposal goes through
 * dispose_display_object so a script override can run first.
 */
#include "display/display_object.h"

#include <cmath>
#include <limits>

#include "display/classes.h"
#include "display/container.h"
#include "script/vm.h"

namespace display {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kQuarterPi = 0.7853981633974483;

// The parabola of fast_sin over an angle already in [-pi, pi].
double parabola_sin(double w) {
  // A parabola through 0 and ±pi, with k's sign following w so the curve stays odd, then a second
  // pass weighted 0.225 that pulls it toward the true sine. Trace at w = pi/2: y = 1.5708 *
  // (-0.6366 + 1.2732) ≈ 1.0, s = 1, result 1.0.
  double k = w > 0.0 ? -0.405284735 : 0.405284735;
  double y = w * (k * w + 1.27323954);
  double s = y < 0.0 ? -1.0 : 1.0;
  return y * (s * 0.225 * (y - s) + 1.0);
}

// Shifts by one turn at most, so the result lies in [-pi, pi] only for inputs within about three
// half-turns of zero; 4.0 becomes -2.283.
double wrap_once(double v) {
  if (v < -3.14159265) return v + 6.28318531;
  if (v > 3.14159265) return v - 6.28318531;
  return v;
}

// Stores v into field and marks the matrix stale when they differ.
inline void mark_store(double& field, double v, bool& changed) {
  // A NaN never compares equal, so storing NaN always marks the matrix stale.
  if (field != v) {
    field = v;
    changed = true;
  }
}

}  // namespace

double fast_sin(double v) {
  return parabola_sin(wrap_once(v));
}

double fast_cos(double v) {
  // Cosine as sine shifted a quarter turn; the shift can pass pi, hence the second wrap. For v =
  // 3, u = 4.5708 wraps to -1.7124, giving about -0.99.
  double u = wrap_once(v) + 1.57079632;
  if (u > 3.14159265) u -= 6.28318531;
  return parabola_sin(u);
}

Matrix concat(const Matrix& p, const Matrix& m) {
  // Points are rows: (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty), so p's translation passes
  // through m's linear part.
  return Matrix{p.a * m.a + p.b * m.c, p.a * m.b + p.b * m.d,          p.c * m.a + p.d * m.c,
                p.c * m.b + p.d * m.d, p.tx * m.a + p.ty * m.c + m.tx, p.tx * m.b + p.ty * m.d + m.ty};
}

Matrix invert(const Matrix& m) {
  double det = m.a * m.d - m.b * m.c;
  if (det == 0.0) return Matrix{};
  return Matrix{m.d / det,
                -m.b / det,
                -m.c / det,
                m.a / det,
                (m.c * m.ty - m.d * m.tx) / det,
                (m.b * m.tx - m.a * m.ty) / det};
}

DisplayObject::~DisplayObject() = default;

const as3::NativeClass* DisplayObject::native_class() const {
  return &display_object_native_class;
}

void DisplayObject::dispose() {
  has_color_transform = false;
}

Rect DisplayObject::get_bounds(DisplayObject* target) {
  Matrix m = get_transformation_matrix(target);
  return Rect{m.tx, m.ty, 0.0, 0.0};
}

DisplayObject* DisplayObject::hit_test(bool for_touch, double x, double y) {
  // The rectangle is half-open: a point on the right or bottom edge misses.
  if (for_touch && !(visible && touchable)) return nullptr;
  Rect r = get_bounds(this);
  if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return this;
  return nullptr;
}

void DisplayObject::set_x(double v) {
  mark_store(x_, v, orientation_changed_);
}
void DisplayObject::set_y(double v) {
  mark_store(y_, v, orientation_changed_);
}
void DisplayObject::set_pivot_x(double v) {
  mark_store(pivot_x_, v, orientation_changed_);
}
void DisplayObject::set_pivot_y(double v) {
  mark_store(pivot_y_, v, orientation_changed_);
}
void DisplayObject::set_scale_x(double v) {
  mark_store(scale_x_, v, orientation_changed_);
}
void DisplayObject::set_scale_y(double v) {
  mark_store(scale_y_, v, orientation_changed_);
}
void DisplayObject::set_skew_x(double v) {
  mark_store(skew_x_, v, orientation_changed_);
}
void DisplayObject::set_skew_y(double v) {
  mark_store(skew_y_, v, orientation_changed_);
}

void DisplayObject::set_rotation(double v) {
  if (!std::isfinite(v)) {
    v = std::numeric_limits<double>::quiet_NaN();
  } else if (std::fabs(v) > 4.0 * kPi) {
    // Exact reduction: the loops below then run at most once each. Within two turns the loops'
    // subtractions are exact already, so reducing there would only change the ties at +-pi.
    v = std::remainder(v, kTwoPi);
  }
  // Both loops move by whole turns; 5.0 becomes 5.0 - 6.283 = -1.283.
  while (v < -kPi)
    v += kTwoPi;
  while (v > kPi)
    v -= kTwoPi;
  mark_store(rotation_, v, orientation_changed_);
}

void DisplayObject::set_alpha(double v) {
  // A NaN fails both comparisons and is stored unchanged.
  if (v > 1.0) v = 1.0;
  if (v < 0.0) v = 0.0;
  alpha_ = v;
}

void DisplayObject::set_width(double v) {
  // Scale is reset first so the measured width is the unscaled size in the parent's space: bounds
  // 50 wide and v = 100 give scale_x 2.
  set_scale_x(1.0);
  double w = get_bounds(parent_).width;
  if (w != 0.0) set_scale_x(v / w);
}

void DisplayObject::set_height(double v) {
  set_scale_y(1.0);
  double h = get_bounds(parent_).height;
  if (h != 0.0) set_scale_y(v / h);
}

const Matrix& DisplayObject::transformation_matrix() {
  if (!orientation_changed_) return transformation_;
  orientation_changed_ = false;
  Matrix& m = transformation_;
  if (skew_x_ == 0.0 && skew_y_ == 0.0) {
    if (rotation_ == 0.0) {
      // Without rotation or skew the pivot is scaled and subtracted: x 10, pivot_x 5, scale_x 2
      // give tx 0.
      m = Matrix{scale_x_, 0.0, 0.0, scale_y_, x_ - pivot_x_ * scale_x_, y_ - pivot_y_ * scale_y_};
    } else {
      double s = fast_sin(rotation_);
      double k = fast_cos(rotation_);
      m.a = k * scale_x_;
      m.b = s * scale_x_;
      m.c = -(s * scale_y_);
      m.d = k * scale_y_;
      m.tx = (x_ - pivot_x_ * m.a) - pivot_y_ * m.c;
      m.ty = (y_ - pivot_x_ * m.b) - pivot_y_ * m.d;
    }
    return m;
  }
  double sx = fast_sin(skew_x_);
  double cx = fast_cos(skew_x_);
  double sy = fast_sin(skew_y_);
  double cy = fast_cos(skew_y_);
  double a0 = scale_x_ * cy;
  double b0 = scale_x_ * sy;
  double c0 = -(scale_y_ * sx);
  double d0 = scale_y_ * cx;
  // Skews use the approximate sine and cosine, the rotation here the standard-library ones.
  double k = std::cos(rotation_);
  double s = std::sin(rotation_);
  m.a = a0 * k - b0 * s;
  m.b = a0 * s + b0 * k;
  m.c = c0 * k - d0 * s;
  m.d = c0 * s + d0 * k;
  if (pivot_x_ != 0.0 || pivot_y_ != 0.0) {
    m.tx = (x_ - m.a * pivot_x_) - m.c * pivot_y_;
    m.ty = (y_ - m.b * pivot_x_) - m.d * pivot_y_;
  } else {
    m.tx = x_;
    m.ty = y_;
  }
  return m;
}

void DisplayObject::set_transformation_matrix(const Matrix& m) {
  // The given matrix is kept as it is and the flag cleared, so the next read returns it instead of
  // a rebuild from the decomposed fields.
  orientation_changed_ = false;
  transformation_ = m;
  pivot_x_ = 0.0;
  pivot_y_ = 0.0;
  x_ = m.tx;
  y_ = m.ty;
  skew_x_ = std::atan(-m.c / m.d);
  skew_y_ = std::atan(m.b / m.a);
  // atan of 0/0 is NaN, as for a matrix whose c and d or a and b are both zero; such a skew is
  // treated as 0.
  if (std::isnan(skew_x_)) skew_x_ = 0.0;
  if (std::isnan(skew_y_)) skew_y_ = 0.0;
  scale_y_ = std::fabs(skew_x_) < kQuarterPi ? m.d / std::cos(skew_x_) : -m.c / std::sin(skew_x_);
  scale_x_ = std::fabs(skew_y_) < kQuarterPi ? m.a / std::cos(skew_y_) : m.b / std::sin(skew_y_);
  // Skews within 0.0001 of each other read as a pure rotation: a rotation matrix for 0.5 gives
  // both skews 0.5, so rotation_ becomes 0.5.
  if (skew_x_ - 0.0001 < skew_y_ && skew_y_ < skew_x_ + 0.0001) {
    rotation_ = skew_x_;
    skew_x_ = 0.0;
    skew_y_ = 0.0;
  } else {
    rotation_ = 0.0;
  }
}

Matrix DisplayObject::get_transformation_matrix(DisplayObject* target) {
  Matrix r;
  if (target == this) return r;
  for (DisplayObject* current = this; current; current = current->parent_) {
    // Reaching an ancestor target stops the walk with the product so far.
    if (current == target) return r;
    r = concat(r, current->transformation_matrix());
  }
  if (!target) return r;
  Matrix s;
  for (DisplayObject* t = target; t; t = t->parent_)
    s = concat(s, t->transformation_matrix());
  // Otherwise the product up to the topmost ancestor is brought down into target's space by the
  // inverse of target's full chain.
  return concat(r, invert(s));
}

std::pair<double, double> DisplayObject::local_to_global(double x, double y) {
  Matrix m = get_transformation_matrix(base());
  return {m.tx + (m.a * x + m.c * y), m.ty + (m.b * x + m.d * y)};
}

std::pair<double, double> DisplayObject::global_to_local(double x, double y) {
  Matrix m = get_transformation_matrix(base());
  // A singular matrix leaves the point as given instead of inverting to the identity.
  if (m.a * m.d - m.b * m.c == 0.0) return {x, y};
  Matrix i = invert(m);
  return {i.a * x + i.c * y + i.tx, i.b * x + i.d * y + i.ty};
}

DisplayObject* DisplayObject::base() {
  DisplayObject* current = this;
  while (current->parent_)
    current = current->parent_;
  return current;
}

Stage* DisplayObject::stage() {
  return dynamic_cast<Stage*>(base());
}

void DisplayObject::reset_display_state() {
  visible = true;
  touchable = true;
  name.clear();
  x_ = y_ = pivot_x_ = pivot_y_ = skew_x_ = skew_y_ = rotation_ = 0.0;
  scale_x_ = scale_y_ = alpha_ = 1.0;
  transformation_ = Matrix{};
  orientation_changed_ = false;
  has_color_transform = false;
}

void DisplayObject::remove_from_parent(bool dispose) {
  // Holds a reference so the object outlives its removal from the parent's list.
  as3::Ref<as3::Object> keep = weak_from_this().lock();  // the removal may drop the last owner
  if (parent_) {
    int32_t index = parent_->get_child_index(this);
    if (index >= 0) parent_->remove_child_at(static_cast<uint32_t>(index), dispose);
  } else if (dispose) {
    dispose_display_object(*this);
  }
}

void DisplayObject::remove_and_dispose() {
  remove_from_parent(true);
}

void dispose_display_object(DisplayObject& object) {
  // The script's dispose runs when there is a script class and a running virtual machine; when
  // that call reports success, the native dispose is not called here.
  if (object.script_class && as3::current_vm) {
    if (as3::current_vm->call_method_by_name(object, "dispose", {})) return;
  }
  object.dispose();
}

}  // namespace display
