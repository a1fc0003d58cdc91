// flash.media: SoundTransform, Sound, SoundChannel and SoundMixer, the script faces of the audio
// engine's objects (audio/sound.h) and of the engine.
#include <memory>

#include "audio/audio_engine.h"
#include "audio/sound.h"
#include "natives/classes.h"
#include "script/bind.h"
#include "script/event_dispatcher.h"
#include "script/packages.h"
#include "script/saturating_cast.h"
#include "script/value.h"
#include "script/vm.h"

namespace natives {

using as3::Args;
using as3::Value;
using as3::Vm;
using audio::Sound;
using audio::sound_channel_native_class;
using audio::sound_native_class;
using audio::sound_transform_native_class;
using audio::SoundChannel;
using audio::SoundTransform;

as3::NativeClass sound_mixer_native_class;

namespace {

// new SoundTransform(vol = 1, panning = 0); the four shares keep their defaults.
Value sound_transform_construct(Vm&, const Value& self, Args args) {
  SoundTransform* t = as3::bind::receiver<SoundTransform>(self);
  t->volume = as3::number_arg(args, 0, 1);
  t->pan = as3::number_arg(args, 1, 0);
  return Value();
}

// Sound.length: the duration in milliseconds.
double sound_length(Sound& sound) {
  return sound.duration;
}

// Sound.bytesLoaded and bytesTotal: the number of MP3 bytes (all are in memory).
double sound_bytes(Sound& sound) {
  return static_cast<double>(sound.bytes->size());
}

// Sound.play(startTime = 0, loops = 0, sndTransform = null): a new playing channel.
Value sound_play(Vm&, Sound& sound, Args args) {
  const double start = as3::number_arg(args, 0, 0);
  const int loops = as3::saturating_arg<int>(args, 1, 0);
  const SoundTransform* transform = nullptr;
  if (args.size() > 2) transform = args[2].object_as<SoundTransform>();
  return as3::make_object_value(sound.play(start, loops, transform));
}

// SoundChannel.position: milliseconds into the current pass.
double channel_position(SoundChannel& channel) {
  return channel.position;
}

// SoundChannel.leftPeak and rightPeak: the transform's volume while playing, else 0.
double channel_peak(SoundChannel& channel) {
  return channel.playing ? channel.transform->volume : 0;
}

// SoundChannel.soundTransform getter: a copy of the channel's values.
Value channel_get_transform(SoundChannel& channel) {
  auto copy = as3::make_ref<SoundTransform>();
  copy->copy_values(*channel.transform);
  return as3::make_object_value(std::move(copy));
}

// SoundChannel.soundTransform setter: copies a SoundTransform's values in; anything else is ignored.
void channel_set_transform(SoundChannel& channel, const Value& value) {
  if (const SoundTransform* t = value.object_as<SoundTransform>()) channel.transform->copy_values(*t);
}

// SoundChannel.stop(): stops at the engine's next update, without "soundComplete".
void channel_stop(Vm&, SoundChannel& channel, Args) {
  channel.stop();
}

// SoundMixer.audioPlaybackMode: always "media"; writes are ignored.
Value mixer_playback_mode(Vm&) {
  return as3::make_string_value("media");
}
void mixer_set_playback_mode(Vm&, const Value&) {}

// SoundMixer.stopAll(): every channel stops, without "soundComplete".
void mixer_stop_all(Vm&, Args) {
  audio::AudioEngine::instance().stop_all();
}

}  // namespace

void register_media(Vm& vm) {
  namespace bind = as3::bind;
  const std::string media(as3::package::flash_media);

  auto& transform = vm.add_class(sound_transform_native_class, media, "SoundTransform",
                                 &as3::object_native_class, bind::creates<SoundTransform>());
  transform.construct_hook = sound_transform_construct;
  bind::field<SoundTransform>(transform, "volume", &SoundTransform::volume);
  bind::field<SoundTransform>(transform, "pan", &SoundTransform::pan);
  bind::field<SoundTransform>(transform, "leftToLeft", &SoundTransform::left_to_left);
  bind::field<SoundTransform>(transform, "leftToRight", &SoundTransform::left_to_right);
  bind::field<SoundTransform>(transform, "rightToLeft", &SoundTransform::right_to_left);
  bind::field<SoundTransform>(transform, "rightToRight", &SoundTransform::right_to_right);

  auto& sound = vm.add_class(sound_native_class, media, "Sound", &as3::event_dispatcher_native_class,
                             bind::creates<Sound>());
  bind::getter<Sound>(sound, "length", sound_length);
  bind::getter<Sound>(sound, "bytesLoaded", sound_bytes);
  bind::getter<Sound>(sound, "bytesTotal", sound_bytes);
  bind::method<Sound>(sound, "play", 3, sound_play);

  auto& channel = vm.add_class(sound_channel_native_class, media, "SoundChannel",
                               &as3::event_dispatcher_native_class, as3::NativeFactory());
  bind::getter<SoundChannel>(channel, "position", channel_position);
  bind::getter<SoundChannel>(channel, "leftPeak", channel_peak);
  bind::getter<SoundChannel>(channel, "rightPeak", channel_peak);
  bind::prop<SoundChannel>(channel, "soundTransform", channel_get_transform, channel_set_transform);
  bind::method<SoundChannel>(channel, "stop", 0, channel_stop);

  auto& mixer = vm.add_class(sound_mixer_native_class, media, "SoundMixer", &as3::object_native_class,
                             as3::NativeFactory());
  bind::static_prop(mixer, "audioPlaybackMode", mixer_playback_mode, mixer_set_playback_mode);
  bind::static_method(mixer, "stopAll", 0, mixer_stop_all);
}

}  // namespace natives
