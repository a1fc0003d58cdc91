// The registration of the Starling script classes, and their descriptors: empty until the
// registration fills them, then fixed. Every native object of these classes answers its own.
#pragma once

#include "script/native_class.h"

namespace as3 {
class Vm;
}

namespace display {

// In this order: the EventDispatcher members, starling.display, starling.events,
// starling.animation, then starling.core.Starling and starling.extensions.GaplessLoopedSound.
void register_starling(as3::Vm& vm);

// The steps of register_starling.
// addEventListener, removeEventListener, removeEventListeners, hasEventListener, dispatchEvent,
// dispatchEventWith and cursor on starling.events.EventDispatcher.
void register_dispatcher(as3::Vm& vm);
// starling.display.DisplayObject (base starling.events.EventDispatcher) and its members.
void register_display_object(as3::Vm& vm);
// DisplayObjectContainer, Sprite, Stage, Quad and Image with their members.
void register_containers(as3::Vm& vm);
// Event, EnterFrameEvent, Touch, TouchEvent and TouchProcessor with their members, in that order.
void register_events_classes(as3::Vm& vm);
// starling.core.Starling (not constructible from script) with its members, and the empty
// starling.extensions.GaplessLoopedSound.
void register_core(as3::Vm& vm);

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
