#include "natives/flash_display.h"

#include <memory>
#include <string>

#include "display/event.h"
#include "game/asset_store.h"
#include "natives/classes.h"
#include "natives/native_stage.h"
#include "runtime/runtime_globals.h"
#include "runtime/starling.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/cycle_collector.h"
#include "script/packages.h"
#include "script/script_class.h"
#include "script/vm.h"

namespace natives {

namespace bind = as3::bind;
using as3::Args;
using as3::Value;
using as3::Vm;

as3::NativeClass bitmap_data_native_class;
as3::NativeClass flash_dispatcher_native_class;
as3::NativeClass flash_display_object_native_class;
as3::NativeClass bitmap_native_class;
as3::NativeClass movie_clip_native_class;

BitmapData::~BitmapData() = default;
const as3::NativeClass* BitmapData::native_class() const {
  return &bitmap_data_native_class;
}

Bitmap::~Bitmap() {
  as3::ReleaseScope scope;
  as3::ReleaseScope::release(bitmapData);
}
void Bitmap::visit_references(as3::ReferenceVisitor& visitor) const {
  as3::Object::visit_references(visitor);
  visitor.visit(bitmapData);
}

void Bitmap::release_references() {
  as3::Object::release_references();
  as3::ReleaseScope::release(bitmapData);
}

const as3::NativeClass* Bitmap::native_class() const {
  return &bitmap_native_class;
}

namespace {

// ---- BitmapData ----

// BitmapData(width, height, transparent, fillColor): the size only (0 when absent); no image.
Value bitmap_data_construct(Vm&, const Value& self, Args args) {
  BitmapData& b = *bind::receiver<BitmapData>(self);
  b.width = as3::number_arg(args, 0, 0.0);
  b.height = as3::number_arg(args, 1, 0.0);
  return Value();
}

// ---- Bitmap ----

// The image embedded under the class's qualified name, or under its nearest script base's that
// has one; null when none has.
as3::Ref<const files::Pixmap> embedded_image(const as3::ScriptClass* cls) {
  game::AssetStore* store = runtime::runtime_globals().asset_store;
  if (!store) return nullptr;
  for (; cls; cls = cls->base) {
    if (auto image = store->symbol_pixmap(cls->name)) return image;
  }
  return nullptr;
}

// Bitmap(bitmapData, pixelSnapping, smoothing): the given bitmapData (null included) as is, or a
// BitmapData of the image the instance's script class embeds, or null.
Value bitmap_construct(Vm&, const Value& self, Args args) {
  Bitmap& b = *bind::receiver<Bitmap>(self);
  if (!as3::is_absent(args, 0)) {
    b.bitmapData = as3::arg(args, 0);
    return Value();
  }
  b.bitmapData = Value::null();
  if (auto image = embedded_image(b.script_class)) {
    const double width = image->width;
    const double height = image->height;
    b.bitmapData = Value::object(as3::make_ref<BitmapData>(width, height, std::move(image)));
  }
  return Value();
}
// Stores the value unchanged, without a type check.
void bitmap_set_bitmap_data(Bitmap& b, const Value& v) {
  b.bitmapData = v;
}

// ---- Stage ----

// Dispatches an event from the stage (true), or does nothing for a value that is not an event
// (false). A "mouseOver" event also queues a hover touch at the pointer, after its listeners ran.
bool stage_dispatch_event(Vm&, NativeStage& stage, const Value&, Args args) {
  const Value event_value = as3::arg(args, 0);
  auto* event = event_value.object_as<display::Event>();
  if (!event) return false;
  display::dispatch_event(stage, *event);
  if (event->type == "mouseOver") {
    if (runtime::Starling* starling = runtime::current_starling())
      starling->mouse_to_touch(runtime::MouseAction::hover, stage.mouseX, stage.mouseY);
  }
  return true;
}
// The display state; the host applies full screen while it begins with "fullScreen".
void stage_set_display_state(NativeStage& stage, const Value& v) {
  stage.displayState = as3::to_string(v);
}

}  // namespace

void register_flash_display(Vm& vm) {
  register_ui(vm);
  std::string package(as3::package::flash_display);

  as3::NativeClass& bitmap_data = vm.add_class(bitmap_data_native_class, package, "BitmapData",
                                               &as3::object_native_class, bind::creates<BitmapData>());
  bitmap_data.construct_hook = bitmap_data_construct;
  bind::getter<BitmapData>(bitmap_data, "width", [](BitmapData& b) { return b.width; });
  bind::getter<BitmapData>(bitmap_data, "height", [](BitmapData& b) { return b.height; });

  vm.add_class(flash_dispatcher_native_class, std::string(as3::package::flash_events), "EventDispatcher",
               &as3::event_dispatcher_native_class, {});
  vm.add_class(flash_display_object_native_class, package, "DisplayObject", &flash_dispatcher_native_class,
               {});

  as3::NativeClass& bitmap = vm.add_class(bitmap_native_class, package, "Bitmap",
                                          &flash_display_object_native_class, bind::creates<Bitmap>());
  bitmap.construct_hook = bitmap_construct;
  bind::prop<Bitmap>(
      bitmap, "bitmapData", [](Bitmap& b) { return b.bitmapData; }, bitmap_set_bitmap_data);

  vm.add_class(movie_clip_native_class, package, "MovieClip", &as3::event_dispatcher_native_class, {});

  as3::NativeClass& stage =
      vm.add_class(flash_stage_native_class, package, "Stage", &as3::event_dispatcher_native_class, {});
  bind::getter<NativeStage>(stage, "stageWidth", [](NativeStage& s) { return s.width; });
  bind::getter<NativeStage>(stage, "stageHeight", [](NativeStage& s) { return s.height; });
  bind::getter<NativeStage>(stage, "fullScreenWidth", [](NativeStage& s) { return s.width; });
  bind::getter<NativeStage>(stage, "fullScreenHeight", [](NativeStage& s) { return s.height; });
  bind::getter<NativeStage>(stage, "contentsScaleFactor", [](NativeStage&) { return 1.0; });
  bind::getter<NativeStage>(stage, "mouseX", [](NativeStage& s) { return s.mouseX; });
  bind::getter<NativeStage>(stage, "mouseY", [](NativeStage& s) { return s.mouseY; });
  bind::getter<NativeStage>(stage, "frameRate", [](NativeStage&) { return 60.0; });
  bind::prop<NativeStage>(
      stage, "displayState", [](NativeStage& s) { return s.displayState; }, stage_set_display_state);
  bind::method_self<NativeStage>(stage, "dispatchEvent", 1, stage_dispatch_event);
}

}  // namespace natives
