// The descriptors of the native script classes of the Starling packages: empty until the starling
// registration fills them, then fixed. Every native object of these classes answers its own.
#pragma once

#include "script/native_class.h"

namespace display {

extern as3::NativeClass display_object_native_class;        // starling.display.DisplayObject
extern as3::NativeClass sprite_native_class;                // starling.display.Sprite
extern as3::NativeClass container_native_class;             // starling.display.DisplayObjectContainer
extern as3::NativeClass stage_native_class;                 // starling.display.Stage
extern as3::NativeClass quad_native_class;                  // starling.display.Quad
extern as3::NativeClass image_native_class;                 // starling.display.Image
extern as3::NativeClass event_native_class;                 // starling.events.Event
extern as3::NativeClass enter_frame_event_native_class;     // starling.events.EnterFrameEvent
extern as3::NativeClass touch_native_class;                 // starling.events.Touch
extern as3::NativeClass touch_event_native_class;           // starling.events.TouchEvent
extern as3::NativeClass touch_processor_native_class;       // starling.events.TouchProcessor
extern as3::NativeClass juggler_native_class;               // starling.animation.Juggler
extern as3::NativeClass tween_native_class;                 // starling.animation.Tween
extern as3::NativeClass tween_sound_native_class;           // starling.animation.TweenSound
extern as3::NativeClass tween_function_native_class;        // starling.animation.TweenFunction
extern as3::NativeClass delayed_call_native_class;          // starling.animation.DelayedCall
extern as3::NativeClass starling_native_class;              // starling.core.Starling
extern as3::NativeClass gapless_looped_sound_native_class;  // starling.extensions.GaplessLoopedSound

}  // namespace display
