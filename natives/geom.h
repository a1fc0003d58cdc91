// flash.geom.Point, flash.geom.Rectangle and flash.geom.Matrix as native classes.
#pragma once

#include "gfx/geometry.h"
#include "script/native_class.h"
#include "script/object.h"

namespace as3 {
class Vm;
}

namespace natives {

// A script-visible point: two plain doubles, both 0 for a default-constructed object and set
// directly by the two-argument constructor.
class PointObject : public as3::Object {
 public:
  PointObject() = default;
  PointObject(double x, double y) : x(x), y(y) {}
  ~PointObject() override;
  const as3::NativeClass* native_class() const override;

  double x = 0.0;
  double y = 0.0;
};

class RectangleObject : public as3::Object {
 public:
  RectangleObject() = default;
  // Explicit, so a gfx::Rect never converts implicitly into a script object; the rect is copied
  // into the object.
  explicit RectangleObject(const gfx::Rect& rect) : rect(rect) {}
  ~RectangleObject() override;
  const as3::NativeClass* native_class() const override;

  gfx::Rect rect;
};

class MatrixObject : public as3::Object {
 public:
  MatrixObject() = default;
  // Explicit for the same reason; the given matrix is copied into the object.
  explicit MatrixObject(const gfx::Matrix& matrix) : matrix(matrix) {}
  ~MatrixObject() override;
  const as3::NativeClass* native_class() const override;

  gfx::Matrix matrix;
};

}  // namespace natives
