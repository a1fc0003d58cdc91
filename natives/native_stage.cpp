/*
 * Defines the stage's class descriptor and makes NativeStage objects report it as their class.
 */
#include "natives/native_stage.h"

#include "natives/classes.h"

namespace natives {

as3::NativeClass flash_stage_native_class;

const as3::NativeClass* NativeStage::native_class() const {
  return &flash_stage_native_class;
}

}  // namespace natives
