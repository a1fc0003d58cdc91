#include "game/class_objects.h"

#include "game/stars.h"
#include "script/object.h"

namespace game {

std::vector<std::string>& preload_list() {
  static std::vector<std::string> list;
  return list;
}

as3::Value& assets_instance() {
  static as3::Value instance = as3::Value::null();
  return instance;
}

as3::Ref<Stars>& star_field() {
  static as3::Ref<Stars> field;
  return field;
}

void reset_game_class_statics() {
  as3::ReleaseScope scope;
  star_field().reset();
  // A star field that a script still holds elsewhere keeps its object, but not its GL buffers.
  Stars::release_all_meshes();
  as3::Value instance = std::exchange(assets_instance(), as3::Value::null());
  as3::ReleaseScope::release(instance);
  preload_list().clear();
  clear_assets_tables();
  clear_main_object();
}

}  // namespace game
