// "soundComplete" as the script sees it: listeners on channels, called by the real event dispatch.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "audio/sound.h"
#include "script/abc_file.h"
#include "script/function.h"
#include "script/value.h"
#include "script/vm.h"

namespace audio_test {

// Listeners run through the current virtual machine: one for the test program.
inline as3::Vm& script_vm() {
  static as3::Vm* machine = new as3::Vm(as3::AbcFile{});
  return *machine;
}

// Records the channels that dispatched "soundComplete", in order, through a listener taking no
// argument on each channel it listens to; `also` runs inside each listener after the record.
struct CompletionLog {
  std::vector<as3::EventDispatcher*> events;
  std::function<void(audio::SoundChannel&)> also;

  as3::Ref<audio::SoundChannel> listen(as3::Ref<audio::SoundChannel> channel) {
    script_vm();
    audio::SoundChannel* target = channel.get();
    auto listener = as3::make_native_function(
        [this, target](as3::Vm&, const as3::Value&, as3::Args) {
          events.push_back(target);
          if (also) also(*target);
          return as3::Value();
        },
        0);
    channel->add_listener("soundComplete", as3::make_object_value(std::move(listener)));
    return channel;
  }
};

}  // namespace audio_test
