#include "natives/native_stage.h"

namespace natives {

as3::NativeClass flash_stage_native_class;

}  // namespace natives
