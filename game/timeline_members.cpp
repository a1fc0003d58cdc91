// display.TimelineObject, display.TimelineMovie, display.TimelineSprite and display.TimelineShape2.
#include <string>

#include "display/native_classes.h"
#include "game/timeline_classes.h"
#include "script/vm.h"

namespace game {

namespace {

const std::string package = "display";

}  // namespace

void register_timelines(as3::Vm& vm) {
  vm.add_class(timeline_object_native_class, package, "TimelineObject", &display::sprite_native_class,
               nullptr);
  vm.add_class(timeline_movie_native_class, package, "TimelineMovie", &timeline_object_native_class, nullptr);
  vm.add_class(timeline_sprite_native_class, package, "TimelineSprite", &timeline_object_native_class,
               nullptr);
  vm.add_class(timeline_shape_native_class, package, "TimelineShape2", &display::display_object_native_class,
               nullptr);
}

}  // namespace game
