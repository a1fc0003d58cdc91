// flash.geom.Point, flash.geom.Rectangle and flash.geom.Matrix as native classes.
#pragma once

#include "host/gfx/geometry.h"
#include "script/native_class.h"
#include "script/object.h"

namespace as3 {
class Vm;
}

namespace natives {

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
  explicit RectangleObject(const host::Rect& rect) : rect(rect) {}
  ~RectangleObject() override;
  const as3::NativeClass* native_class() const override;

  host::Rect rect;
};

class MatrixObject : public as3::Object {
 public:
  MatrixObject() = default;
  explicit MatrixObject(const host::Matrix& matrix) : matrix(matrix) {}
  ~MatrixObject() override;
  const as3::NativeClass* native_class() const override;

  host::Matrix matrix;
};

}  // namespace natives
