// The one entry point that declares the core and Flash classes and the global functions, in their
// fixed order: a class is always declared after its base.
#include "natives/classes.h"
#include "natives/flash_display.h"
#include "natives/flash_events.h"
#include "natives/flash_system.h"
#include "natives/geom.h"
#include "runtime/starling.h"

namespace natives {

std::filesystem::path save_directory;

void register_flash_natives(as3::Vm& vm, const runtime::BootConfig& config) {
  save_directory = config.save_directory;
  register_string(vm);
  register_numbers(vm);
  register_math(vm);
  register_errors(vm);
  register_regexp(vm);
  register_functions(vm);
  register_geom(vm);
  register_flash_events(vm);
  register_media(vm);
  register_system(vm);
  register_flash_display(vm);
}

}  // namespace natives
