// flash.media: SoundTransform, Sound, SoundChannel and SoundMixer. Sounds and channels are the
// host's objects (audio/sound.h); the members here are thin script faces over them and the engine.
#pragma once

#include "script/native_class.h"
#include "script/object.h"

namespace as3 {
class Vm;
}

namespace natives {

// Volume, pan and the four channel shares of a playback.
class SoundTransform : public as3::Object {
 public:
  ~SoundTransform() override;

  // flash.media.SoundTransform.
  const as3::NativeClass* native_class() const override;

  double volume = 1;
  double pan = 0;  // -1 full left, 1 full right
  double left_to_left = 1;
  double left_to_right = 0;
  double right_to_left = 0;
  double right_to_right = 1;
};

// The descriptors, filled by register_media.

}  // namespace natives
