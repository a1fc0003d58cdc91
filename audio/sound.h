// Sounds and their playbacks as script objects: a Sound is one MP3 file held in memory with its
// duration, a SoundChannel one playback of it, timed by the audio engine on game time and, while an
// audio device is open, heard through its voice, weighted by its SoundTransform. The script classes
// flash.media.SoundTransform, Sound and SoundChannel are these objects; natives/media.cpp registers
// their members into the descriptors declared here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/event_dispatcher.h"
#include "script/native_class.h"
#include "script/object.h"
#include "script/ref.h"

namespace audio {

// The descriptors of flash.media.SoundTransform, Sound and SoundChannel.
extern as3::NativeClass sound_transform_native_class;
extern as3::NativeClass sound_native_class;
extern as3::NativeClass sound_channel_native_class;

// Volume, pan and the four channel shares of a playback.
class SoundTransform : public as3::Object {
 public:
  ~SoundTransform() override;

  // flash.media.SoundTransform.
  const as3::NativeClass* native_class() const override;
  // Takes the six values of `other`.
  void copy_values(const SoundTransform& other);

  double volume = 1;
  double pan = 0;  // -1 full left, 1 full right
  double left_to_left = 1;
  double left_to_right = 0;
  double right_to_left = 0;
  double right_to_right = 1;
};

class SoundChannel;
struct Voice;

// An MP3 file's bytes; never changed once made, so the audio thread reads them without a lock.
using Mp3Bytes = std::shared_ptr<const std::vector<uint8_t>>;

// One MPEG audio Layer III frame as its four header bytes describe it.
struct Mp3FrameHeader {
  int length = 0;     // bytes, the header included
  int samples = 0;    // per channel
  int rate = 0;       // Hz
  int main_data = 0;  // bytes after the header, its checksum and the side information
  // The version, layer and sample-rate bits: frames that share them follow each other in a stream.
  unsigned sync = 0;
};

// Whether the bytes at `b` (of which `available` are readable) begin with a Layer III frame header;
// fills `header` when they do.
bool read_mp3_frame_header(const uint8_t* b, std::size_t available, Mp3FrameHeader& header);

// The duration in milliseconds from a scan of the Layer III frame headers (after an ID3v2 tag);
// 0 when no such frame is found.
double mp3_duration_ms(const uint8_t* bytes, unsigned length);

class Sound : public as3::EventDispatcher {
 public:
  // An empty sound: no name, no bytes, duration 0.
  Sound();
  // Copies the bytes and computes the duration from them.
  Sound(std::string name, const uint8_t* data, std::size_t size);
  ~Sound() override;

  // flash.media.Sound.
  const as3::NativeClass* native_class() const override;

  // A new playing channel of this sound, started in the engine: loops below 1 play once, a start
  // time that is not above 0 starts at 0, a null transform leaves the channel's default one.
  // The sound must be owned by a shared pointer (std::bad_weak_ptr otherwise).
  as3::Ref<SoundChannel> play(double start_ms, int loops, const SoundTransform* transform);

  std::string name;
  // Shared with the voices that play the sound; the voices hold nothing else of it, so the audio
  // thread never releases a script object.
  Mp3Bytes bytes;
  double duration = 0;  // milliseconds
};

class SoundChannel : public as3::EventDispatcher {
 public:
  SoundChannel();
  ~SoundChannel() override;

  // flash.media.SoundChannel.
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the sound and the transform.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  // Stops the playback at the engine's next update, without "soundComplete".
  void stop() { playing = false; }

  as3::Ref<Sound> sound;
  double position = 0;  // milliseconds of game time into the current pass
  int loops = 0;        // passes still to play, the current one included
  bool playing = true;
  // The channel's own transform: its values are replaced, never the object.
  as3::Ref<SoundTransform> transform;
  // Null without an audio device, for an empty sound, and after the engine closed.
  std::shared_ptr<Voice> voice;
};

as3::Ref<Sound> make_sound(std::string name, const uint8_t* data, std::size_t size);
as3::Ref<SoundChannel> make_sound_channel();

}  // namespace audio
