// core.Assets: the game's asset manager over the asset store: the preload queue and the singleton
// value, levels, timeline objects, images and shapes by name or id, the star field, and the lookup
// tables of sounds and images.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound.h"
#include "display/container.h"
#include "game/asset_store.h"
#include "game/class_objects.h"
#include "game/classes.h"
#include "game/error_messages.h"
#include "game/stars.h"
#include "runtime/runtime_globals.h"
#include "runtime/starling.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/dynamic_properties.h"
#include "script/ref.h"
#include "script/saturating_cast.h"
#include "script/vm.h"

namespace game {

namespace bind = as3::bind;
using as3::Args;
using as3::Value;
using as3::Vm;

as3::NativeClass assets_native_class;

AssetsObject::~AssetsObject() = default;

const as3::NativeClass* AssetsObject::native_class() const {
  return &assets_native_class;
}

LookupObject::~LookupObject() = default;

bool LookupObject::get_dynamic(const Value& key, Value& out) const {
  Value found = lookup(key);
  if (found.is_undefined()) return false;
  out = std::move(found);
  return true;
}

bool LookupObject::has_dynamic(const Value& key) const {
  return !lookup(key).is_undefined();
}

namespace {

// The objects behind the static getters of core.Assets that return the same object on every read:
// the lookup tables and the four plain objects, made at registration.
std::vector<as3::Ref<as3::Object>>& assets_tables() {
  static std::vector<as3::Ref<as3::Object>> tables;
  return tables;
}

// The asset store of the run; std::runtime_error when there is none (a runtime without a game).
AssetStore& store() {
  AssetStore* assets = runtime::runtime_globals().asset_store;
  if (!assets) throw std::runtime_error("core.Assets: no asset store");
  return *assets;
}

// The id argument: 0 when absent, else to_number truncated to an unsigned 32-bit integer with
// saturation, then taken modulo 65536.
uint16_t id_arg(Args args) {
  return static_cast<uint16_t>(as3::saturating_arg<uint32_t>(args, 0, 0) & 0xffffu);
}

// The touchable argument: to_boolean of the second argument, false when absent.
bool touchable_arg(Args args) {
  return as3::bool_arg(args, 1, false);
}

// _instance: the singleton value the script stores; null at first.
Value assets_get_instance(Vm&) {
  return assets_instance();
}
void assets_set_instance(Vm&, const Value& value) {
  assets_instance() = value;
}
// addAssetFileToPreload(name): queued for the next preloadFiles.
void assets_add_file_to_preload(Vm&, Args args) {
  preload_list().push_back(as3::string_or_empty_arg(args, 0));
}
// preloadFiles(callback): loads the queued levels in order, empties the queue, then schedules the
// callback (unless absent or null) on the runtime's timers with delay 0. A failing load ends the
// call: the queue stays and nothing is scheduled.
void assets_preload_files(Vm&, AssetsObject&, Args args) {
  AssetStore& assets = store();
  const std::vector<std::string> queued = preload_list();
  for (const std::string& name : queued)
    assets.load_level(name);
  preload_list().clear();
  const Value& callback = as3::arg(args, 0);
  if (callback.is_undefined() || callback.is_null()) return;
  runtime::Starling* runtime = runtime::current_starling();
  if (!runtime) throw std::runtime_error("core.Assets: no runtime to schedule the preload callback");
  runtime->add_timer(callback, {}, false, 0.0);
}
// isFileLoaded(name): whether the level is loaded.
bool assets_is_file_loaded(Vm&, AssetsObject&, Args args) {
  return store().levels.contains(as3::string_or_empty_arg(args, 0));
}
// unloadLevel(name): a name not loaded is ignored.
void assets_unload_level(Vm&, Args args) {
  store().unload_level(as3::string_or_empty_arg(args, 0));
}
// getTimelineObject(name, touchable): "Error: unknown timeline object <name>" for a name no loaded
// level gives an object.
Value assets_get_timeline_object(Vm&, Args args) {
  AssetStore& assets = store();
  const std::string name = as3::string_or_empty_arg(args, 0);
  if (!assets.object_ids.contains(name)) as3::raise<ErrorKind::UnknownTimelineObject>(name);
  return as3::object_or_null(assets.acquire_timeline_object_by_name(name, touchable_arg(args)));
}
// getTimelineObjectByID(id, touchable): the store's errors pass through.
Value assets_get_timeline_object_by_id(Vm&, Args args) {
  return as3::object_or_null(store().acquire_timeline_object(id_arg(args), touchable_arg(args)));
}
// getTimelineImageByID(id, touchable): an Image, or the green placeholder quad.
Value assets_get_timeline_image_by_id(Vm&, Args args) {
  return as3::object_or_null(store().acquire_image(id_arg(args), touchable_arg(args)));
}
// getTimelineShapeByID(id).
Value assets_get_timeline_shape_by_id(Vm&, Args args) {
  return as3::object_or_null(store().acquire_shape(id_arg(args)));
}
// getFlashMovie(name): there are none.
[[noreturn]] void assets_get_flash_movie(Vm&, Args args) {
  as3::raise<ErrorKind::UnknownFlashMovie>(as3::string_or_empty_arg(args, 0));
}
// releaseSoundIfPossible(sound): sounds stay with their level.
void assets_release_sound_if_possible(Vm&, Args) {}

// getRadodu(): the one star field, made on the first call with core.Global.currentScene.scaleX as
// its base scale; every call puts it at the centre of the stage.
Value assets_get_radodu(Vm& vm, Args) {
  as3::Ref<Stars>& field = star_field();
  if (!field) {
    AssetStore& assets = store();
    const Value scene = as3::get_property_by_name(vm, vm.get_definition("core.Global"), "currentScene");
    const double base_scale = as3::to_number(as3::get_property_by_name(vm, scene, "scaleX"));
    field = make_stars(assets, base_scale);
  }
  if (runtime::Starling* runtime = runtime::current_starling()) {
    field->store_x(runtime->stage->stage_width / 2);
    field->store_y(runtime->stage->stage_height / 2);
    field->set_orientation_changed(true);
  }
  return as3::make_object_value(field);
}

// mSoundNameIDs[name]: the sound's id, undefined for a name no loaded level defines.
Value sound_id_of(const Value& key) {
  AssetStore* assets = runtime::runtime_globals().asset_store;
  if (!assets) return Value();
  auto found = assets->sound_ids.find(as3::to_string(key));
  return found == assets->sound_ids.end() ? Value() : Value::number(found->second);
}
// mSounds[id]: the Sound of that id; undefined for a key that is no id below 65536 or no sound.
Value sound_of(const Value& key) {
  AssetStore* assets = runtime::runtime_globals().asset_store;
  const int64_t index = as3::to_array_index(key);
  if (!assets || index < 0 || index > 0xffff) return Value();
  as3::Ref<audio::Sound> sound = assets->sound_by_id(static_cast<uint16_t>(index));
  return sound ? as3::make_object_value(std::move(sound)) : Value();
}
// mImageNameIDs[name]: the image's region id, undefined for a name no loaded level defines.
Value image_id_of(const Value& key) {
  AssetStore* assets = runtime::runtime_globals().asset_store;
  if (!assets) return Value();
  const int32_t id = assets->image_id_by_name(as3::to_string(key));
  return (id & 0x10000) != 0 ? Value::number(id & 0xffff) : Value();
}

// A static getter returning the same object on every read; the object is kept among the tables
// that reset_game_class_statics empties.
void add_table_property(as3::NativeClass& cls, std::string_view name, as3::Ref<as3::Object> table) {
  assets_tables().push_back(table);
  bind::static_getter(cls, name, [table = std::move(table)](Vm&) { return as3::make_object_value(table); });
}

}  // namespace

// A LookupObject around the function, read through a static property of core.Assets.
void add_lookup_property(as3::NativeClass& cls, std::string_view name, LookupObject::Lookup lookup) {
  add_table_property(cls, name, as3::make_ref<LookupObject>(std::move(lookup)));
}

void register_assets(Vm& vm) {
  as3::NativeClass& cls = vm.add_class(assets_native_class, "core", "Assets", &as3::object_native_class,
                                       bind::creates<AssetsObject>());
  assets_tables().clear();
  bind::static_prop(cls, "_instance", assets_get_instance, assets_set_instance);
  bind::static_method(cls, "addAssetFileToPreload", 1, assets_add_file_to_preload);
  bind::method<AssetsObject>(cls, "preloadFiles", 1, assets_preload_files);
  bind::method<AssetsObject>(cls, "isFileLoaded", 1, assets_is_file_loaded);
  bind::static_method(cls, "unloadLevel", 1, assets_unload_level);
  bind::static_method(cls, "getTimelineObject", 2, assets_get_timeline_object);
  bind::static_method(cls, "getTimelineObjectByID", 2, assets_get_timeline_object_by_id);
  bind::static_method(cls, "getTimelineImageByID", 2, assets_get_timeline_image_by_id);
  bind::static_method(cls, "getTimelineShapeByID", 1, assets_get_timeline_shape_by_id);
  bind::static_method(cls, "getFlashMovie", 1, assets_get_flash_movie);
  bind::static_method(cls, "releaseSoundIfPossible", 1, assets_release_sound_if_possible);
  bind::static_method(cls, "getRadodu", 0, assets_get_radodu);
  add_lookup_property(cls, "mSoundNameIDs", sound_id_of);
  add_lookup_property(cls, "mSounds", sound_of);
  add_lookup_property(cls, "mImageNameIDs", image_id_of);
  add_table_property(cls, "mSoundGroupVolumes", as3::make_ref<as3::Object>());
  add_table_property(cls, "mSoundGroups", as3::make_ref<as3::Object>());
  add_table_property(cls, "mSoundSourceLevel", as3::make_ref<as3::Object>());
  add_table_property(cls, "mSoundSources", as3::make_ref<as3::Object>());
}

void clear_assets_tables() {
  as3::ReleaseScope scope;
  for (const auto& table : assets_tables())
    table->dynamic_properties.reset();
}

}  // namespace game
