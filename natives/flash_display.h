// flash.ui (Mouse, MouseCursorData, Multitouch), flash.display (BitmapData, DisplayObject, Bitmap,
// MovieClip, Stage) and flash.events.EventDispatcher. None of them draws: BitmapData and Bitmap
// carry decoded images (the game builds cursors from them), Stage is the window's NativeStage.
#pragma once

#include <memory>
#include <utility>

#include "files/pixmap.h"
#include "script/native_class.h"
#include "script/object.h"
#include "script/value.h"

namespace as3 {
class Vm;
}

namespace natives {

class BitmapData : public as3::Object {
 public:
  BitmapData() = default;
  BitmapData(double width, double height, as3::Ref<const files::Pixmap> pixels)
      : width(width), height(height), pixels(std::move(pixels)) {}
  ~BitmapData() override;
  const as3::NativeClass* native_class() const override;

  double width = 0;
  double height = 0;
  as3::Ref<const files::Pixmap> pixels;  // null unless made for an embedded image
};

class Bitmap : public as3::Object {
 public:
  ~Bitmap() override;
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the bitmap data.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  as3::Value bitmapData = as3::Value::null();
};

}  // namespace natives
