// The registration of the core language classes, the Flash classes that the game's bytecode expects
// and the global functions, and the descriptors of those classes.
#pragma once

#include <filesystem>

#include "script/native_class.h"

namespace as3 {
class Vm;
}
namespace runtime {
struct BootConfig;
}

namespace natives {

// Declares every class and global function of this module in their fixed order and takes the save
// directory from the boot record. Called once per run, after the runtime object exists.
void register_flash_natives(as3::Vm& vm, const runtime::BootConfig& config);

// The steps of register_flash_natives, in their order, and the steps of those.
void register_string(as3::Vm& vm);
void register_numbers(as3::Vm& vm);
void register_math(as3::Vm& vm);
// Error, ArgumentError, RangeError, TypeError, ReferenceError and IllegalOperationError.
void register_errors(as3::Vm& vm);
// RegExp.
void register_regexp(as3::Vm& vm);
// The global functions, then flash.utils.Dictionary.
void register_functions(as3::Vm& vm);
// Registers Point, Rectangle and Matrix, in that order, in flash.geom with Object as their base.
void register_geom(as3::Vm& vm);
// Registers flash.events.Event, MouseEvent and KeyboardEvent, in that order.
void register_flash_events(as3::Vm& vm);
// Registers SoundTransform, Sound, SoundChannel (whose descriptors audio/sound.h declares) and
// SoundMixer, in that order.
void register_media(as3::Vm& vm);
// flash.net.SharedObject.
void register_shared_object(as3::Vm& vm);
// register_shared_object, then Capabilities, System, NativeApplication and ANESteam, in that order.
void register_system(as3::Vm& vm);
// flash.ui's Mouse, MouseCursorData and Multitouch, in that order.
void register_ui(as3::Vm& vm);
// register_ui, then BitmapData, flash.events.EventDispatcher, DisplayObject, Bitmap, MovieClip and
// Stage, in that order. The last step of register_flash_natives.
void register_flash_display(as3::Vm& vm);

// Where flash.net.SharedObject keeps its files; set by register_flash_natives.
extern std::filesystem::path save_directory;

// The class descriptors of this module. They are constructed empty by the module's static
// initialisation, before main, and released at exit; registration fills them.
extern as3::NativeClass string_native_class;                   // String
extern as3::NativeClass number_native_class;                   // Number
extern as3::NativeClass int_native_class;                      // int
extern as3::NativeClass uint_native_class;                     // uint
extern as3::NativeClass boolean_native_class;                  // Boolean
extern as3::NativeClass math_native_class;                     // Math
extern as3::NativeClass error_native_class;                    // Error
extern as3::NativeClass argument_error_native_class;           // ArgumentError
extern as3::NativeClass range_error_native_class;              // RangeError
extern as3::NativeClass type_error_native_class;               // TypeError
extern as3::NativeClass reference_error_native_class;          // ReferenceError
extern as3::NativeClass illegal_operation_error_native_class;  // flash.errors.IllegalOperationError
extern as3::NativeClass regexp_native_class;                   // RegExp
extern as3::NativeClass dictionary_native_class;               // flash.utils.Dictionary
extern as3::NativeClass point_native_class;                    // flash.geom.Point
extern as3::NativeClass rectangle_native_class;                // flash.geom.Rectangle
extern as3::NativeClass matrix_native_class;                   // flash.geom.Matrix
extern as3::NativeClass flash_event_native_class;              // flash.events.Event
extern as3::NativeClass flash_mouse_event_native_class;        // flash.events.MouseEvent
extern as3::NativeClass flash_keyboard_event_native_class;     // flash.events.KeyboardEvent
extern as3::NativeClass sound_mixer_native_class;              // flash.media.SoundMixer
extern as3::NativeClass shared_object_native_class;            // flash.net.SharedObject
extern as3::NativeClass capabilities_native_class;             // flash.system.Capabilities
extern as3::NativeClass system_native_class;                   // flash.system.System
extern as3::NativeClass native_application_native_class;       // flash.desktop.NativeApplication
extern as3::NativeClass ane_steam_native_class;                // com.quillanstudio.ANESteam
extern as3::NativeClass mouse_native_class;                    // flash.ui.Mouse
extern as3::NativeClass mouse_cursor_data_native_class;        // flash.ui.MouseCursorData
extern as3::NativeClass multitouch_native_class;               // flash.ui.Multitouch
extern as3::NativeClass bitmap_data_native_class;              // flash.display.BitmapData
extern as3::NativeClass flash_dispatcher_native_class;         // flash.events.EventDispatcher
extern as3::NativeClass flash_display_object_native_class;     // flash.display.DisplayObject
extern as3::NativeClass bitmap_native_class;                   // flash.display.Bitmap
extern as3::NativeClass movie_clip_native_class;               // flash.display.MovieClip
extern as3::NativeClass flash_stage_native_class;              // flash.display.Stage

}  // namespace natives
