// The display objects that the levels' timelines are made of: TimelineObject, the container at the
// root of every timeline object, with the tint it passes down; TimelineSprite, a one-frame timeline
// built once from its byte code; TimelineShape, a range of triangles of a level's mesh. Also the
// decoding of the place ops that sprites and movies share.
//
// Every object made from a level holds the level (`level`), so its byte code and mesh stay valid
// after the level is unloaded. The movie class (TimelineMovie) derives from TimelineObject and
// provides make_timeline_movie, TimelineSprite::play_all and TimelineSprite::stop_all.
//
// A place op runs as: read_place_header; acquire_placed_object (kind errors before any optional
// field is read); num_id; read_timeline_matrix into set_transformation_matrix; read_place_color;
// insert; for PlaceNamed the name, then notify_add_named_object. The ops, the flags and the kinds
// are listed in files/timeline_ops.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/container.h"
#include "files/byte_reader.h"
#include "game/level.h"
#include "script/ref.h"

namespace game {

class AssetStore;
using DisplayObjectPtr = as3::Ref<display::DisplayObject>;

class TimelineObject : public display::Container {
 public:
  TimelineObject() = default;
  ~TimelineObject() override;

  // display.TimelineObject.
  const as3::NativeClass* native_class() const override;

  // Name cleared, colour transform off, tint reset when set, children disposed; the object stays
  // with its parent.
  void dispose() override;
  // Restarts the object; nothing here. The pools call it whenever they hand the object out.
  virtual void init();

  // Tint r, g, b (the fourth value is ignored) and pass it on to every child, last first.
  void set_color_transform(double r, double g, double b, double ignored);
  // Multiplies the effective tint and passes the product down, last child first.
  void update_tint(double r, double g, double b);
  // Back to tint 1; children are told only when a tint was set.
  void remove_tint();
  // Passes the effective tint on to one child: a timeline object takes it as its own tint, a quad
  // or image as its colour, anything else ignores it.
  void apply_tint_to(display::DisplayObject& child);
  // hasTint off and the six tint values 1; children untouched.
  void reset_tint();

  double tintR = 1.0, tintG = 1.0, tintB = 1.0;
  double tintRealR = 1.0, tintRealG = 1.0, tintRealB = 1.0;
  bool hasTint = false;

  // The level whose bytes the object's timeline runs from; null for objects made by scripts.
  LevelPtr level;
  // Set by the asset store while init runs: such an object is not free in its pool.
  bool initializing = false;

 protected:
  // The display ops every timeline runs alike: Remove (the child at the u16 depth, disposed),
  // Touchable, Hide, Show. False, with nothing read, for any other op.
  bool run_display_op(files::ByteReader& reader, uint8_t op);
};

class TimelineSprite : public TimelineObject {
 public:
  TimelineSprite(LevelPtr level, ByteSpan code);
  ~TimelineSprite() override;

  // display.TimelineSprite.
  const as3::NativeClass* native_class() const override;
  // Children disposed, then TimelineObject::dispose.
  void dispose() override;
  // The static build: display state restored, not touchable, tint reset, then the ops of its one
  // frame run up to EndFrame, adding children after those already present. Throws "unexpected op <op>
  // in a static timeline", "unknown timeline object <id>", the reader's "read past end at <pos>",
  // and the errors of the asset store's factories; children placed so far stay.
  void init() override;

  // Every child movie plays (stops), last child first; other children are left alone.
  void play_all();
  void stop_all();

  ByteSpan code;
};

class TimelineShape : public display::DisplayObject {
 public:
  TimelineShape(LevelPtr level, const gfx::ShapeMesh* mesh, uint32_t first_index, uint32_t triangle_count);
  ~TimelineShape() override;

  // display.TimelineShape2.
  const as3::NativeClass* native_class() const override;
  // Draws the triangle range with the parent alpha times its own alpha.
  void render(display::Gfx& gfx, const display::Matrix& parent_matrix, float parent_alpha) override;
  // Always (-100, -100, 200, 200), whatever the target.
  display::Rect get_bounds(display::DisplayObject* target) override;

  LevelPtr level;
  const gfx::ShapeMesh* mesh;
  uint32_t first_index;
  uint32_t triangle_count;
};

as3::Ref<TimelineSprite> make_timeline_sprite(LevelPtr level, ByteSpan code);
as3::Ref<TimelineShape> make_timeline_shape(LevelPtr level, const gfx::ShapeMesh* mesh, uint32_t first_index,
                                            uint32_t triangle_count);
// A movie over the code at 25 frames per second, not yet started (the caller runs init). Throws
// "timeline too short" for code of 2 bytes or less. Defined with the movie class.
as3::Ref<TimelineObject> make_timeline_movie(LevelPtr level, ByteSpan code);

// The colour as a tint factor reaches quads: each factor times 255 cut toward zero (NaN as 0,
// beyond the 32-bit range saturated), shifted into place and combined as unsigned 32-bit, so a
// factor above 1 spills into the next channel.
uint32_t tint_color(double r, double g, double b);

// ---- Place ops (Place, Modify, PlaceReplacing, PlaceNamed; their flags are files::place_flag) ----

// The fixed operands of a place op: for PlaceNamed the name (a string-table entry) first, then the
// object id, the depth and the flags.
struct PlaceHeader {
  std::string name;
  uint16_t object_id = 0;
  uint16_t depth = 0;
  uint8_t flags = 0;
};
PlaceHeader read_place_header(files::ByteReader& reader, uint8_t op, const AssetStore& store);

// The matrix fields the flags announce, read over the identity (tx, ty; a, d; b, c).
gfx::Matrix read_timeline_matrix(files::ByteReader& reader, uint8_t flags);
// The same fields written into an existing matrix, the others kept (the modify op).
void patch_timeline_matrix(files::ByteReader& reader, uint8_t flags, gfx::Matrix& matrix);
// The colour transform or else the alpha byte, given to the object; with neither,
// alpha 1 when `place` (a place op) and no change otherwise (the modify op).
void read_place_color(files::ByteReader& reader, uint8_t flags, display::DisplayObject& object, bool place);
// A new object of the kind in the flags from the store, to be placed in `holder`: image and
// timeline object with the touchable flag, shape without. Kinds 3 to 7: "unknown timeline object
// <id>". A timeline object whose code the holder or one of its ancestors runs: "timeline object
// <id> is placed inside itself".
DisplayObjectPtr acquire_placed_object(AssetStore& store, const TimelineObject& holder, uint8_t flags,
                                       uint16_t id, bool touchable);

// core.Global.onAddNamedObject(child) on the current virtual machine (null for no child); script
// errors propagate. Without a virtual machine nothing happens.
void notify_add_named_object(const DisplayObjectPtr& child);

// The store the timelines use: runtime_globals().asset_store; throws std::runtime_error when the
// host has not set one.
AssetStore& timeline_store();

}  // namespace game
