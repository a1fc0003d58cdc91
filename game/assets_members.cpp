// core.Assets: the game's asset manager over the asset store: the preload queue and the singleton
// value, levels, timeline objects, images and shapes by name or id, the star field, and the lookup
// tables of sounds and images.
#include <string>
#include <utility>
#include <vector>

#include "game/game_classes.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/dynamic_properties.h"
#include "script/error.h"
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
std::vector<std::shared_ptr<as3::Object>>& assets_tables() {
  static std::vector<std::shared_ptr<as3::Object>> tables;
  return tables;
}

// The name argument: to_string of the first argument, "" when it is absent or null.
std::string name_arg(Args args) {
  const Value& name = as3::arg(args, 0);
  return name.is_undefined() || name.is_null() ? std::string() : as3::to_string(name);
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
  preload_list().push_back(name_arg(args));
}
// getFlashMovie(name): there are none.
[[noreturn]] void assets_get_flash_movie(Vm&, Args args) {
  throw as3::Error("Error: Unknown FlashMovie with name: " + name_arg(args));
}
// releaseSoundIfPossible(sound): sounds stay with their level.
void assets_release_sound_if_possible(Vm&, Args) {}

// A static getter returning the same object on every read; the object is kept among the tables
// that reset_game_class_statics empties.
void add_table_property(as3::NativeClass& cls, std::string_view name, std::shared_ptr<as3::Object> table) {
  assets_tables().push_back(table);
  bind::static_getter(cls, name, [table = std::move(table)](Vm&) { return as3::make_object_value(table); });
}

}  // namespace

// A LookupObject around the function, read through a static property of core.Assets.
void add_lookup_property(as3::NativeClass& cls, std::string_view name, LookupObject::Lookup lookup) {
  add_table_property(cls, name, std::make_shared<LookupObject>(std::move(lookup)));
}

void register_assets(Vm& vm) {
  as3::NativeClass& cls = vm.add_class(assets_native_class, "core", "Assets", &as3::object_native_class,
                                       bind::creates<AssetsObject>());
  assets_tables().clear();
  bind::static_prop(cls, "_instance", assets_get_instance, assets_set_instance);
  bind::static_method(cls, "addAssetFileToPreload", 1, assets_add_file_to_preload);
  bind::static_method(cls, "getFlashMovie", 1, assets_get_flash_movie);
  bind::static_method(cls, "releaseSoundIfPossible", 1, assets_release_sound_if_possible);
  add_table_property(cls, "mSoundGroupVolumes", std::make_shared<as3::Object>());
  add_table_property(cls, "mSoundGroups", std::make_shared<as3::Object>());
  add_table_property(cls, "mSoundSourceLevel", std::make_shared<as3::Object>());
  add_table_property(cls, "mSoundSources", std::make_shared<as3::Object>());
}

void clear_assets_tables() {
  as3::ReleaseScope scope;
  for (const auto& table : assets_tables())
    table->dynamic_properties.reset();
}

}  // namespace game
