#include "natives/geom.h"

#include <cmath>
#include <memory>
#include <string>

#include "natives/classes.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/ref.h"
#include "script/vm.h"

namespace natives {

namespace bind = as3::bind;
using as3::Args;
using as3::number_arg;
using as3::Value;
using as3::Vm;
using gfx::Matrix;
using gfx::Rect;

as3::NativeClass point_native_class;
as3::NativeClass rectangle_native_class;
as3::NativeClass matrix_native_class;

PointObject::~PointObject() = default;
const as3::NativeClass* PointObject::native_class() const {
  return &point_native_class;
}

RectangleObject::~RectangleObject() = default;
const as3::NativeClass* RectangleObject::native_class() const {
  return &rectangle_native_class;
}

MatrixObject::~MatrixObject() = default;
const as3::NativeClass* MatrixObject::native_class() const {
  return &matrix_native_class;
}

namespace {

Value new_point(double x, double y) {
  return Value::object(as3::make_ref<PointObject>(x, y));
}

// ---- Point ----

// x = argument 0, y = argument 1, each 0 when absent.
void point_set_to(Vm&, PointObject& p, Args args) {
  p.x = number_arg(args, 0, 0.0);
  p.y = number_arg(args, 1, 0.0);
}
// hypot(x, y).
double point_length(PointObject& p) {
  return std::hypot(p.x, p.y);
}
// x and y from the Point argument 0.
void point_copy_from(Vm&, PointObject& p, Args args) {
  PointObject* from = bind::argument<PointObject>(args, 0);
  p.x = from->x;
  p.y = from->y;
}
// A new Point with the same x and y.
Value point_clone(Vm&, PointObject& p, Args) {
  return new_point(p.x, p.y);
}
// Scales to length argument 0 (default 0); a zero-length point stays.
void point_normalize(Vm&, PointObject& p, Args args) {
  double len = std::hypot(p.x, p.y);
  if (len == 0.0) return;
  double k = number_arg(args, 0, 0.0) / len;
  p.x *= k;
  p.y *= k;
}
// A new Point: this plus the Point argument 0.
Value point_add(Vm&, PointObject& p, Args args) {
  PointObject* v = bind::argument<PointObject>(args, 0);
  return new_point(p.x + v->x, p.y + v->y);
}
// A new Point: this minus the Point argument 0.
Value point_subtract(Vm&, PointObject& p, Args args) {
  PointObject* v = bind::argument<PointObject>(args, 0);
  return new_point(p.x - v->x, p.y - v->y);
}
// Moves by arguments 0 and 1 (default 0).
void point_offset(Vm&, PointObject& p, Args args) {
  p.x += number_arg(args, 0, 0.0);
  p.y += number_arg(args, 1, 0.0);
}
// "(x=<x>, y=<y>)".
std::string point_to_string(Vm&, PointObject& p, Args) {
  return "(x=" + as3::number_to_string(p.x) + ", y=" + as3::number_to_string(p.y) + ")";
}
// Distance between the Point arguments 0 and 1.
double point_distance(Vm&, Args args) {
  PointObject* p1 = bind::argument<PointObject>(args, 0);
  PointObject* p2 = bind::argument<PointObject>(args, 1);
  return std::hypot(p1->x - p2->x, p1->y - p2->y);
}
// f * (p1 - p2) + p2: f = 1 gives p1, f = 0 gives p2.
Value point_interpolate(Vm&, Args args) {
  PointObject* p1 = bind::argument<PointObject>(args, 0);
  PointObject* p2 = bind::argument<PointObject>(args, 1);
  double f = number_arg(args, 2, 0.0);
  return new_point(f * (p1->x - p2->x) + p2->x, f * (p1->y - p2->y) + p2->y);
}
// A new Point at length argument 0 and angle argument 1 (radians).
Value point_polar(Vm&, Args args) {
  double len = number_arg(args, 0, 0.0);
  double angle = number_arg(args, 1, 0.0);
  return new_point(len * std::cos(angle), len * std::sin(angle));
}

// ---- Rectangle ----

void define_rect_field(as3::NativeClass& cls, std::string_view name, double Rect::*member) {
  bind::prop<RectangleObject>(
      cls, name, [member](RectangleObject& r) { return r.rect.*member; },
      [member](RectangleObject& r, const Value& v) { r.rect.*member = as3::to_number(v); });
}

// x, y, width, height = arguments 0 to 3, each 0 when absent.
void rect_set_to(Vm&, RectangleObject& r, Args args) {
  r.rect = Rect{number_arg(args, 0, 0.0), number_arg(args, 1, 0.0), number_arg(args, 2, 0.0),
                number_arg(args, 3, 0.0)};
}
// Half-open containment: left and top edges in, right and bottom out.
bool rect_has(const Rect& r, double px, double py) {
  return px >= r.x && py >= r.y && px < r.x + r.width && py < r.y + r.height;
}
// Whether (argument 0, argument 1), default 0, lies inside.
bool rect_contains(Vm&, RectangleObject& r, Args args) {
  return rect_has(r.rect, number_arg(args, 0, 0.0), number_arg(args, 1, 0.0));
}
// Whether the Point argument 0 lies inside.
bool rect_contains_point(Vm&, RectangleObject& r, Args args) {
  PointObject* p = bind::argument<PointObject>(args, 0);
  return rect_has(r.rect, p->x, p->y);
}
// width <= 0 or height <= 0 (NaN sizes are not empty).
bool rect_is_empty(Vm&, RectangleObject& r, Args) {
  return r.rect.width <= 0.0 || r.rect.height <= 0.0;
}
// A new Rectangle with the same four values.
Value rect_clone(Vm&, RectangleObject& r, Args) {
  return Value::object(as3::make_ref<RectangleObject>(r.rect));
}

// ---- Matrix ----

void define_matrix_field(as3::NativeClass& cls, std::string_view name, double Matrix::*member) {
  bind::prop<MatrixObject>(
      cls, name, [member](MatrixObject& m) { return m.matrix.*member; },
      [member](MatrixObject& m, const Value& v) { m.matrix.*member = as3::to_number(v); });
}

// this followed by m, all members read before any is written.
Matrix matrix_then(const Matrix& t, const Matrix& m) {
  return Matrix{t.a * m.a + t.b * m.c,
                t.a * m.b + t.b * m.d,
                t.c * m.a + t.d * m.c,
                t.c * m.b + t.d * m.d,
                m.tx + (t.tx * m.a + t.ty * m.c),
                (t.tx * m.b + t.ty * m.d) + m.ty};
}

// a, b, c, d, tx, ty from arguments 0 to 5 (defaults 1, 0, 0, 1, 0, 0).
void matrix_construct(Vm&, MatrixObject& m, Args args) {
  m.matrix = Matrix{number_arg(args, 0, 1.0), number_arg(args, 1, 0.0), number_arg(args, 2, 0.0),
                    number_arg(args, 3, 1.0), number_arg(args, 4, 0.0), number_arg(args, 5, 0.0)};
}
// Back to the identity.
void matrix_identity(Vm&, MatrixObject& m, Args) {
  m.matrix = Matrix{};
}
// tx += argument 0, ty += argument 1 (default 0).
void matrix_translate(Vm&, MatrixObject& m, Args args) {
  m.matrix.tx += number_arg(args, 0, 0.0);
  m.matrix.ty += number_arg(args, 1, 0.0);
}
// Scales by sx = argument 0 and sy = argument 1 (both default 0).
void matrix_scale(Vm&, MatrixObject& m, Args args) {
  double sx = number_arg(args, 0, 0.0);
  double sy = number_arg(args, 1, 0.0);
  Matrix& t = m.matrix;
  t.a *= sx;
  t.b *= sy;
  t.c *= sx;
  t.d *= sy;
  t.tx *= sx;
  t.ty *= sy;
}
// Followed by the rotation by argument 0 radians (default 0).
void matrix_rotate(Vm&, MatrixObject& m, Args args) {
  double angle = number_arg(args, 0, 0.0);
  double c = std::cos(angle);
  double s = std::sin(angle);
  m.matrix = matrix_then(m.matrix, Matrix{c, s, -s, c, 0.0, 0.0});
}
// Followed by the Matrix argument 0.
void matrix_concat(Vm&, MatrixObject& m, Args args) {
  MatrixObject* other = bind::argument<MatrixObject>(args, 0);
  m.matrix = matrix_then(m.matrix, other->matrix);
}
// The inverse; determinant 0 gives the identity, a NaN determinant spreads NaN.
void matrix_invert(Vm&, MatrixObject& m, Args) {
  const Matrix t = m.matrix;
  double det = t.a * t.d - t.b * t.c;
  if (det == 0.0) {
    m.matrix = Matrix{};
    return;
  }
  m.matrix = Matrix{t.d / det,
                    -t.b / det,
                    -t.c / det,
                    t.a / det,
                    (t.c * t.ty - t.d * t.tx) / det,
                    (t.b * t.tx - t.a * t.ty) / det};
}
// A new Point: the Point argument 0 mapped by the matrix.
Value matrix_transform_point(Vm&, MatrixObject& m, Args args) {
  PointObject* p = bind::argument<PointObject>(args, 0);
  const Matrix& t = m.matrix;
  return new_point(t.tx + (t.a * p->x + t.c * p->y), t.ty + (t.b * p->x + t.d * p->y));
}
// All six members from the Matrix argument 0.
void matrix_copy_from(Vm&, MatrixObject& m, Args args) {
  m.matrix = bind::argument<MatrixObject>(args, 0)->matrix;
}

// A construct hook running the body on the new object.
template <class T, class F>
as3::NativeFunction construct_with(F body) {
  return [body](Vm& vm, const Value& self, Args args) -> Value {
    body(vm, *bind::receiver<T>(self), args);
    return Value();
  };
}

}  // namespace

void register_geom(Vm& vm) {
  std::string package(as3::package::flash_geom);

  as3::NativeClass& point = vm.add_class(point_native_class, package, "Point", &as3::object_native_class,
                                         bind::creates<PointObject>());
  point.construct_hook = construct_with<PointObject>(point_set_to);
  bind::field<PointObject>(point, "x", &PointObject::x);
  bind::field<PointObject>(point, "y", &PointObject::y);
  bind::getter<PointObject>(point, "length", point_length);
  bind::method<PointObject>(point, "setTo", 2, point_set_to);
  bind::method<PointObject>(point, "copyFrom", 1, point_copy_from);
  bind::method<PointObject>(point, "clone", 0, point_clone);
  bind::method<PointObject>(point, "normalize", 1, point_normalize);
  bind::method<PointObject>(point, "add", 1, point_add);
  bind::method<PointObject>(point, "subtract", 1, point_subtract);
  bind::method<PointObject>(point, "offset", 2, point_offset);
  bind::method<PointObject>(point, "toString", 0, point_to_string);
  bind::static_method(point, "distance", 2, point_distance);
  bind::static_method(point, "interpolate", 3, point_interpolate);
  bind::static_method(point, "polar", 2, point_polar);

  as3::NativeClass& rect = vm.add_class(rectangle_native_class, package, "Rectangle",
                                        &as3::object_native_class, bind::creates<RectangleObject>());
  rect.construct_hook = construct_with<RectangleObject>(rect_set_to);
  define_rect_field(rect, "x", &Rect::x);
  define_rect_field(rect, "y", &Rect::y);
  define_rect_field(rect, "width", &Rect::width);
  define_rect_field(rect, "height", &Rect::height);
  bind::getter<RectangleObject>(rect, "left", [](RectangleObject& r) { return r.rect.x; });
  bind::getter<RectangleObject>(rect, "top", [](RectangleObject& r) { return r.rect.y; });
  bind::getter<RectangleObject>(rect, "right", [](RectangleObject& r) { return r.rect.x + r.rect.width; });
  bind::getter<RectangleObject>(rect, "bottom", [](RectangleObject& r) { return r.rect.y + r.rect.height; });
  bind::method<RectangleObject>(rect, "setTo", 4, rect_set_to);
  bind::method<RectangleObject>(rect, "contains", 2, rect_contains);
  bind::method<RectangleObject>(rect, "containsPoint", 1, rect_contains_point);
  bind::method<RectangleObject>(rect, "isEmpty", 0, rect_is_empty);
  bind::method<RectangleObject>(rect, "clone", 0, rect_clone);

  as3::NativeClass& matrix = vm.add_class(matrix_native_class, package, "Matrix", &as3::object_native_class,
                                          bind::creates<MatrixObject>());
  matrix.construct_hook = construct_with<MatrixObject>(matrix_construct);
  define_matrix_field(matrix, "a", &Matrix::a);
  define_matrix_field(matrix, "b", &Matrix::b);
  define_matrix_field(matrix, "c", &Matrix::c);
  define_matrix_field(matrix, "d", &Matrix::d);
  define_matrix_field(matrix, "tx", &Matrix::tx);
  define_matrix_field(matrix, "ty", &Matrix::ty);
  bind::method<MatrixObject>(matrix, "identity", 0, matrix_identity);
  bind::method<MatrixObject>(matrix, "translate", 2, matrix_translate);
  bind::method<MatrixObject>(matrix, "scale", 2, matrix_scale);
  bind::method<MatrixObject>(matrix, "rotate", 1, matrix_rotate);
  bind::method<MatrixObject>(matrix, "concat", 1, matrix_concat);
  bind::method<MatrixObject>(matrix, "invert", 0, matrix_invert);
  bind::method<MatrixObject>(matrix, "transformPoint", 1, matrix_transform_point);
  bind::method<MatrixObject>(matrix, "copyFrom", 1, matrix_copy_from);
}

}  // namespace natives
