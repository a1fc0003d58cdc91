// The native objects of the game's own script classes core.Assets and Main, and the process-wide
// values behind core.Assets, display.Radodu and Main.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/native_class.h"
#include "script/object.h"
#include "script/value.h"

namespace as3 {
class Vm;
}

namespace game {

class Stars;

// The instances of core.Assets that scripts make with `new`.
class AssetsObject : public as3::Object {
 public:
  ~AssetsObject() override;
  const as3::NativeClass* native_class() const override;
};

// The Main singleton. A plain object, although the script base class of Main is an event dispatcher.
class MainObject : public as3::Object {
 public:
  ~MainObject() override;
  const as3::NativeClass* native_class() const override;
};

// A read-only table over the asset store: reading a property asks the lookup. Written properties
// land in the ordinary dynamic table, which reads never consult.
class LookupObject : public as3::Object {
 public:
  using Lookup = std::function<as3::Value(const as3::Value& key)>;
  explicit LookupObject(Lookup lookup) : lookup(std::move(lookup)) {}
  ~LookupObject() override;

  // The lookup's result; found when it is not undefined.
  bool get_dynamic(const as3::Value& key, as3::Value& out) const override;
  bool has_dynamic(const as3::Value& key) const override;

  Lookup lookup;
};

// Makes a LookupObject around the function and adds it to the class as a static property of that
// name, without a setter, returning that same object on every read.
void add_lookup_property(as3::NativeClass& cls, std::string_view name, LookupObject::Lookup lookup);

// The Main singleton as an object Value, made on the first call.
as3::Value main_object_value();

// Drops everything of these classes that holds script objects: the star field (its GL buffers are
// deleted now, also those of a field a script still holds), core.Assets._instance, the preload
// queue, and what scripts stored in the plain objects and lookup tables of core.Assets and on the
// Main singleton (which itself stays). Called at shutdown, while the renderer, the virtual machine
// and the asset store still exist, so nothing of a run outlives them or reaches the next machine.
void reset_game_class_statics();

// Empties what scripts stored in the four plain objects and the three lookup objects of core.Assets
// (the objects themselves stay, as the class's statics return them).
void clear_assets_tables();
// Empties what scripts stored on the Main singleton, when it was made.
void clear_main_object();

// ---- Process-wide values (exposed for the shutdown and for tests) ----
// Level names queued by addAssetFileToPreload.
std::vector<std::string>& preload_list();
// The value of core.Assets._instance.
as3::Value& assets_instance();
// The one star field, made by getRadodu.
as3::Ref<Stars>& star_field();

}  // namespace game
