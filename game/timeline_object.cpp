/*
 * Builds and tints the timeline objects that are not movies, and provides the place-op helpers
 * that movies share. TimelineSprite::init runs only the first frame of its code. For each place
 * op, it reads the header, gets the object from the asset store through acquire_placed_object,
 * reads the matrix and then the colour from the flags, and adds the object at its depth.
 * TimelineShape draws a triangle range of a shared mesh. The tint fields hold a requested tint and
 * a real (effective) tint. The real tint is pushed down the tree: child timelines take it over,
 * and quads receive it as a packed colour.
 */
#include "game/timeline_object.h"

#include <bit>
#include <stdexcept>
#include <string>

#include "display/quad.h"
#include "files/timeline_ops.h"
#include "game/asset_store.h"
#include "game/classes.h"
#include "game/timeline_movie.h"
#include "gfx/gfx.h"
#include "runtime/runtime_globals.h"
#include "script/saturating_cast.h"
#include "script/vm.h"

namespace game {

namespace place_flag = files::place_flag;
namespace place_kind = files::place_kind;
namespace timeline_op = files::timeline_op;

namespace {

// Reinterprets the four bytes as an IEEE float bit for bit; this is not a numeric conversion of
// the integer.
float read_f32(files::ByteReader& reader) {
  return std::bit_cast<float>(reader.u32());
}

}  // namespace

// ---- TimelineObject ----

TimelineObject::~TimelineObject() = default;

const as3::NativeClass* TimelineObject::native_class() const {
  return &timeline_object_native_class;
}

void TimelineObject::dispose() {
  name.clear();
  has_color_transform = false;
  if (hasTint) reset_tint();
  dispose_children();
}

void TimelineObject::init() {}

// A factor of 1.0 means untinted; children are not touched here.
void TimelineObject::reset_tint() {
  hasTint = false;
  tintR = tintG = tintB = 1.0;
  tintRealR = tintRealG = tintRealB = 1.0;
}

// Requested and real tint become equal, then the real tint is pushed to every child, last child
// first.
void TimelineObject::set_color_transform(double r, double g, double b, double /*ignored*/) {
  tintR = tintRealR = r;
  tintG = tintRealG = g;
  tintB = tintRealB = b;
  hasTint = true;
  for (std::size_t i = num_children(); i-- > 0;)
    apply_tint_to(*children()[i]);
}

// A child timeline copies this object's real tint as both its requested and real tint, is marked
// tinted and recurses. A quad gets the packed colour, e.g. real (1, 0, 1) gives 0xFF00FF. Other
// children are left as they are.
void TimelineObject::apply_tint_to(display::DisplayObject& child) {
  if (auto* timeline = dynamic_cast<TimelineObject*>(&child)) {
    timeline->tintR = timeline->tintRealR = tintRealR;
    timeline->tintG = timeline->tintRealG = tintRealG;
    timeline->tintB = timeline->tintRealB = tintRealB;
    timeline->hasTint = true;
    for (std::size_t i = timeline->num_children(); i-- > 0;)
      timeline->apply_tint_to(*timeline->children()[i]);
  } else if (auto* quad = dynamic_cast<display::Quad*>(&child)) {
    quad->set_color(static_cast<int32_t>(tint_color(tintRealR, tintRealG, tintRealB)));
  }
}

// Multiplies rather than replaces, and the child timelines multiply again by the new product.
// Example: a real red of 0.5 with r = 0.5 becomes 0.25, and a child at 1.0 then becomes 0.25.
// hasTint is left unchanged.
void TimelineObject::update_tint(double r, double g, double b) {
  tintRealR *= r;
  tintRealG *= g;
  tintRealB *= b;
  for (std::size_t i = num_children(); i-- > 0;) {
    display::DisplayObject& child = *children()[i];
    if (auto* timeline = dynamic_cast<TimelineObject*>(&child)) {
      timeline->update_tint(tintRealR, tintRealG, tintRealB);
    } else if (dynamic_cast<display::Quad*>(&child) != nullptr) {
      apply_tint_to(child);
    }
  }
}

// The factors always return to 1. Children are repainted only when a tint was set, and the flag is
// cleared after that repaint.
void TimelineObject::remove_tint() {
  const bool had_tint = hasTint;
  tintR = tintG = tintB = 1.0;
  tintRealR = tintRealG = tintRealB = 1.0;
  if (!had_tint) return;
  for (std::size_t i = num_children(); i-- > 0;)
    apply_tint_to(*children()[i]);
  hasTint = false;
}

// Returns false without reading anything for any other op, so callers can try their own ops or
// report the op as unknown. Remove reads a u16 depth.
bool TimelineObject::run_display_op(files::ByteReader& reader, uint8_t op) {
  switch (op) {
    case timeline_op::kRemove:
      remove_child_at(reader.u16(), true);
      return true;
    case timeline_op::kTouchable:
      touchable = true;
      return true;
    case timeline_op::kHide:
      visible = false;
      return true;
    case timeline_op::kShow:
      visible = true;
      return true;
    default:
      return false;
  }
}

// Each factor is scaled by 255 and saturated to int32 before packing as 0xRRGGBB.
uint32_t tint_color(double r, double g, double b) {
  auto channel = [](double factor) {
    return static_cast<uint32_t>(as3::saturating_cast<int32_t>(factor * 255.0));
  };
  return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// ---- TimelineSprite ----

TimelineSprite::TimelineSprite(LevelPtr level, ByteSpan code) : code(code) {
  this->level = std::move(level);
}

TimelineSprite::~TimelineSprite() = default;

const as3::NativeClass* TimelineSprite::native_class() const {
  return &timeline_sprite_native_class;
}

// Clears the children before the base disposal clears name, colour and tint.
void TimelineSprite::dispose() {
  dispose_children();
  TimelineObject::dispose();
}

// Only the ops up to the first EndFrame run, starting at byte 2 just past the u16 frame count. A
// sprite therefore shows one frame. Stop, sounds, frame rates and any other op throw here.
void TimelineSprite::init() {
  reset_display_state();
  touchable = false;
  reset_tint();
  AssetStore& store = timeline_store();
  files::ByteReader reader(code.data(), static_cast<uint32_t>(code.size()));
  reader.pos = 2;
  for (;;) {
    const uint8_t op = reader.u8();
    switch (op) {
      case timeline_op::kPlace:
      case timeline_op::kPlaceReplacing:
      case timeline_op::kPlaceNamed: {
        const PlaceHeader place = read_place_header(reader, op, store);
        DisplayObjectPtr object =
            acquire_placed_object(store, *this, place.flags, place.object_id, touchable);
        object->num_id = place.object_id;
        object->set_transformation_matrix(read_timeline_matrix(reader, place.flags));
        read_place_color(reader, place.flags, *object, true);
        // PlaceReplacing empties the depth first, so the new object takes the place of the old
        // one.
        if (op == timeline_op::kPlaceReplacing) remove_child_at(place.depth, true);
        add_child_at(object, place.depth);
        if (op == timeline_op::kPlaceNamed) {
          object->name = place.name;
          notify_add_named_object(object);
        }
        break;
      }
      case timeline_op::kLabel:
        reader.u8();  // a label: a static timeline has no use for it
        break;
      case timeline_op::kEndFrame:
        return;
      default:
        if (!run_display_op(reader, op))
          throw std::runtime_error("unexpected op " + std::to_string(op) + " in a static timeline");
    }
  }
}

as3::Ref<TimelineSprite> make_timeline_sprite(LevelPtr level, ByteSpan code) {
  return as3::make_ref<TimelineSprite>(std::move(level), code);
}

// ---- TimelineShape ----

TimelineShape::TimelineShape(LevelPtr level, const gfx::ShapeMesh* mesh, uint32_t first_index,
                             uint32_t triangle_count)
    : level(std::move(level)), mesh(mesh), first_index(first_index), triangle_count(triangle_count) {}

TimelineShape::~TimelineShape() = default;

const as3::NativeClass* TimelineShape::native_class() const {
  return &timeline_shape_native_class;
}

void TimelineShape::render(display::Gfx& gfx, const display::Matrix& parent_matrix, float parent_alpha) {
  gfx.draw_shape(*mesh, first_index, triangle_count, parent_alpha * static_cast<float>(alpha()),
                 parent_matrix);
}

// The bounds are fixed at 200 by 200 around the origin, whatever the mesh covers or the target is.
display::Rect TimelineShape::get_bounds(display::DisplayObject* /*target*/) {
  return display::Rect{-100.0, -100.0, 200.0, 200.0};
}

as3::Ref<TimelineShape> make_timeline_shape(LevelPtr level, const gfx::ShapeMesh* mesh, uint32_t first_index,
                                            uint32_t triangle_count) {
  return as3::make_ref<TimelineShape>(std::move(level), mesh, first_index, triangle_count);
}

// ---- Place ops ----

PlaceHeader read_place_header(files::ByteReader& reader, uint8_t op, const AssetStore& store) {
  // Only PlaceNamed carries a leading string index. After it come the object id (u16), the depth
  // (u16) and the flags (u8), in that order.
  PlaceHeader header;
  if (op == timeline_op::kPlaceNamed) header.name = store.strings[reader.u8()];
  header.object_id = reader.u16();
  header.depth = reader.u16();
  header.flags = reader.u8();
  return header;
}

// Only the parts whose flags are set are read and overwritten; the rest of the matrix keeps its
// values. Modify relies on this to patch a child in place. The byte order is translate, scale,
// skew.
void patch_timeline_matrix(files::ByteReader& reader, uint8_t flags, gfx::Matrix& matrix) {
  if (flags & place_flag::kTranslate) {
    matrix.tx = read_f32(reader);
    matrix.ty = read_f32(reader);
  }
  if (flags & place_flag::kScale) {
    matrix.a = read_f32(reader);
    matrix.d = read_f32(reader);
  }
  if (flags & place_flag::kSkew) {
    matrix.b = read_f32(reader);
    matrix.c = read_f32(reader);
  }
}

// Unflagged parts keep the default-constructed matrix values.
gfx::Matrix read_timeline_matrix(files::ByteReader& reader, uint8_t flags) {
  gfx::Matrix matrix;
  patch_timeline_matrix(reader, flags, matrix);
  return matrix;
}

// A colour transform takes precedence over alpha: with both flags set, only the transform is read.
// With neither flag, a placement (`place`) resets the object to opaque, while a modify leaves its
// alpha alone.
void read_place_color(files::ByteReader& reader, uint8_t flags, display::DisplayObject& object, bool place) {
  if (flags & place_flag::kColorTransform) {
    gfx::ColorTransform transform;
    for (float& m : transform.multiplier)
      m = read_f32(reader);
    for (float& o : transform.offset)
      o = read_f32(reader);
    object.color_transform = transform;
    object.has_color_transform = true;
  } else if (flags & place_flag::kAlpha) {
    object.set_alpha(reader.u8() / 255.0);
  } else if (place) {
    object.set_alpha(1.0);
  }
}

namespace {

// The byte code a sprite or a movie runs; empty for every other object.
ByteSpan timeline_code_of(const display::DisplayObject& object) {
  // Sprites and movies are the only objects that run code; any other object yields an empty span,
  // which matches no timeline.
  if (const auto* sprite = dynamic_cast<const TimelineSprite*>(&object)) return sprite->code;
  if (const auto* movie = dynamic_cast<const TimelineMovie*>(&object)) return movie->code;
  return {};
}

// A timeline placed inside an object that runs its own code, or below one, would place itself again
// in the copy each time the copy plays that frame: the display list would double every pass.
void refuse_placing_itself(const AssetStore& store, const display::DisplayObject& holder, uint16_t id) {
  // The code is compared by identity (same data pointer and size), not by content. The walk checks
  // the holder and then each of its ancestors.
  auto placed = store.timelines.find(id);
  if (placed == store.timelines.end()) return;  // the factory reports an unknown id
  const ByteSpan code = placed->second.code;
  for (const display::DisplayObject* object = &holder; object; object = object->parent()) {
    const ByteSpan running = timeline_code_of(*object);
    if (running.data() == code.data() && running.size() == code.size())
      throw std::runtime_error("timeline object " + std::to_string(id) + " is placed inside itself");
  }
}

}  // namespace

DisplayObjectPtr acquire_placed_object(AssetStore& store, const TimelineObject& holder, uint8_t flags,
                                       uint16_t id, bool touchable) {
  // The masked bits of the flags select the kind of object, and the id is looked up within that
  // kind.
  switch (flags & place_flag::kKindMask) {
    case place_kind::kImage:
      return store.acquire_image(id, touchable);
    case place_kind::kTimeline:
      refuse_placing_itself(store, holder, id);
      return store.acquire_timeline_object(id, touchable);
    case place_kind::kShape:
      return store.acquire_shape(id);
    default:
      throw std::runtime_error("unknown timeline object " + std::to_string(id));
  }
}

void notify_add_named_object(const DisplayObjectPtr& child) {
  as3::Vm* vm = as3::current_vm;
  // Without a running machine the named object is added silently.
  if (vm == nullptr) return;
  const as3::Value global = vm->get_definition("core.Global");
  const as3::Value argument = as3::object_or_null(child);
  as3::call_property_by_name(*vm, global, "onAddNamedObject", std::span<const as3::Value>(&argument, 1));
}

AssetStore& timeline_store() {
  // Throws instead of returning a null store, so every place op can use the reference directly.
  AssetStore* store = runtime::runtime_globals().asset_store;
  if (store == nullptr)
    throw std::runtime_error("no asset store: the timelines have no levels to build from");
  return *store;
}

}  // namespace game
