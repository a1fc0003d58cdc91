/*
 * Defines the four timeline class descriptors, left empty until register_timelines fills them.
 */
#include "game/classes.h"

namespace game {

as3::NativeClass timeline_object_native_class;
as3::NativeClass timeline_sprite_native_class;
as3::NativeClass timeline_movie_native_class;
as3::NativeClass timeline_shape_native_class;

}  // namespace game
