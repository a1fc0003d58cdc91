#include "display/classes.h"

namespace display {

// Constructed empty in this order before main and destroyed in the reverse order at exit.
as3::NativeClass display_object_native_class;
as3::NativeClass sprite_native_class;
as3::NativeClass container_native_class;
as3::NativeClass stage_native_class;
as3::NativeClass quad_native_class;
as3::NativeClass image_native_class;
as3::NativeClass event_native_class;
as3::NativeClass enter_frame_event_native_class;
as3::NativeClass touch_native_class;
as3::NativeClass touch_event_native_class;
as3::NativeClass touch_processor_native_class;
as3::NativeClass juggler_native_class;
as3::NativeClass tween_native_class;
as3::NativeClass tween_sound_native_class;
as3::NativeClass tween_function_native_class;
as3::NativeClass delayed_call_native_class;
as3::NativeClass starling_native_class;
as3::NativeClass gapless_looped_sound_native_class;

}  // namespace display
