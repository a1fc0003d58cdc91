// The core language classes and the Flash classes that the game's bytecode expects, and the global
// functions, registered into the virtual machine at boot.
#pragma once

#include <filesystem>

#include "script/native_class.h"

namespace as3 {
class Vm;
}
namespace host {
struct BootConfig;
}

namespace natives {

// Declares every class and global function of this module in their fixed order and takes the save
// directory from the boot record. Called once per run, after the runtime object exists.
void register_flash_natives(as3::Vm& vm, const host::BootConfig& config);

// The steps of register_flash_natives, in their order.
void register_string(as3::Vm& vm);
void register_numbers(as3::Vm& vm);
void register_math(as3::Vm& vm);
// The error classes, then RegExp.
void register_errors(as3::Vm& vm);
// The global functions, then flash.utils.Dictionary.
void register_functions(as3::Vm& vm);

// Where flash.net.SharedObject keeps its files; set by register_flash_natives.
extern std::filesystem::path save_directory;

// The class descriptors of this module. They are constructed empty by the module's static
// initialisation, before main, and released at exit; registration fills them.
extern as3::NativeClass string_class;
extern as3::NativeClass number_class;
extern as3::NativeClass int_class;
extern as3::NativeClass uint_class;
extern as3::NativeClass boolean_class;
extern as3::NativeClass math_class;
extern as3::NativeClass error_class;
extern as3::NativeClass argument_error_class;
extern as3::NativeClass range_error_class;
extern as3::NativeClass type_error_class;
extern as3::NativeClass reference_error_class;
extern as3::NativeClass illegal_operation_error_class;
extern as3::NativeClass regexp_class;
extern as3::NativeClass dictionary_class;

}  // namespace natives
