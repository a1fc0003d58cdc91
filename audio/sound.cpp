/*
 * Models MP3 sounds, the channels that play them and their sound transforms. The file parses MPEG
 * audio frame headers to find a sound's duration and, for the audio engine, to skip frames without
 * decoding. Sound::play makes a channel that holds its sound and its own transform, copies the
 * given values into it and passes it to the AudioEngine. The channel's sound and transform are the
 * references it reports to and releases for the cycle collector.
 */
#include "audio/sound.h"

#include <utility>

#include "audio/audio_engine.h"
#include "script/cycle_collector.h"

namespace audio {

as3::NativeClass sound_transform_native_class;
as3::NativeClass sound_native_class;
as3::NativeClass sound_channel_native_class;

SoundTransform::~SoundTransform() = default;

const as3::NativeClass* SoundTransform::native_class() const {
  return &sound_transform_native_class;
}

// Copies the six fields rather than sharing the object, so later changes to the source leave this
// transform alone.
void SoundTransform::copy_values(const SoundTransform& other) {
  volume = other.volume;
  pan = other.pan;
  left_to_left = other.left_to_left;
  left_to_right = other.left_to_right;
  right_to_left = other.right_to_left;
  right_to_right = other.right_to_right;
}

namespace {

// Layer III bitrates in kbit/s by bitrate index.
constexpr int kBitratesMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// Sample rates by version bits (2.5, reserved, 2, 1) and sample-rate index.
constexpr int kSampleRates[4][3] = {
    {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

// One shared empty vector for sounds without data, so bytes is never null for the constructors
// shown.
const Mp3Bytes& no_bytes() {
  static const Mp3Bytes empty = std::make_shared<const std::vector<uint8_t>>();
  return empty;
}

}  // namespace

bool read_mp3_frame_header(const uint8_t* b, std::size_t available, Mp3FrameHeader& header) {
  if (available < 4) return false;
  const unsigned b1 = b[1], b2 = b[2], b3 = b[3];
  const unsigned version = (b1 >> 3) & 3, layer = (b1 >> 1) & 3;
  const unsigned bitrate_index = b2 >> 4, rate_index = (b2 >> 2) & 3;
  // Rejects anything that is not a Layer III frame with a usable version, a bitrate index other
  // than 0 and 15, and a sample-rate index other than 3.
  if (b[0] != 0xFF || b1 < 0xE0 || layer != 1 || version == 1 || bitrate_index == 0 || bitrate_index == 15 ||
      rate_index == 3) {
    return false;
  }
  const bool mpeg1 = version == 3;
  const bool mono = (b3 >> 6) == 3;
  header.samples = mpeg1 ? 1152 : 576;
  header.rate = kSampleRates[version][rate_index];
  const int bitrate = (mpeg1 ? kBitratesMpeg1 : kBitratesMpeg2)[bitrate_index];
  // Example: MPEG-1 at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes in integer
  // division, plus one for the padding bit.
  header.length = header.samples / 8 * bitrate * 1000 / header.rate + static_cast<int>((b2 >> 1) & 1);
  const int crc = (b1 & 1) ? 0 : 2;
  const int side_info = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  // For that stereo frame with no CRC, main data is 417 - 4 - 0 - 32 = 381 bytes.
  header.main_data = header.length - 4 - crc - side_info;
  // Keeps the sync, version and layer bits and the sample-rate index but drops the protection bit,
  // so frames that are alike compare equal.
  header.sync = (b1 & 0xFEu) << 8 | (b2 & 0x0Cu);
  return true;
}

double mp3_duration_ms(const uint8_t* b, unsigned n) {
  std::size_t p = 0;
  if (n >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
    // The ID3v2 tag size is four 7-bit bytes; the 10-byte tag header is added to it.
    p = (std::size_t{b[6] & 0x7Fu} << 21 | std::size_t{b[7] & 0x7Fu} << 14 | std::size_t{b[8] & 0x7Fu} << 7 |
         std::size_t{b[9] & 0x7Fu}) +
        10;
  }
  uint64_t total = 0;
  int rate = 0;
  Mp3FrameHeader header;
  while (p + 4 <= n) {
    // A byte that does not start a frame is passed one at a time until a header is found.
    if (!read_mp3_frame_header(b + p, n - p, header)) {
      ++p;
      continue;
    }
    rate = header.rate;
    total += static_cast<uint64_t>(header.samples);
    p += static_cast<std::size_t>(header.length);
  }
  if (rate == 0) return 0;
  // The rate of the last frame found is used. Example: 100 MPEG-1 frames at 44100 Hz are 115200
  // samples, about 2612.2 ms.
  return static_cast<double>(total) * 1000 / rate;
}

Sound::Sound() : bytes(no_bytes()) {}

Sound::Sound(std::string name_, const uint8_t* data, std::size_t size)
    : name(std::move(name_)),
      bytes(size ? std::make_shared<const std::vector<uint8_t>>(data, data + size) : no_bytes()),
      duration(mp3_duration_ms(bytes->data(), static_cast<unsigned>(bytes->size()))) {}

Sound::~Sound() = default;

const as3::NativeClass* Sound::native_class() const {
  return &sound_native_class;
}

as3::Ref<SoundChannel> Sound::play(double start_ms, int loops, const SoundTransform* transform) {
  as3::Ref<SoundChannel> channel = make_sound_channel();
  channel->sound = std::static_pointer_cast<Sound>(shared_from_this());
  // Fewer than 2 loops become 1, and a negative or NaN start becomes 0.
  channel->loops = loops > 1 ? loops : 1;
  channel->position = start_ms > 0 ? start_ms : 0;
  if (transform) {
    channel->transform->copy_values(*transform);
  }
  // The engine appends the channel even when no device is open; it is then timed without a voice.
  AudioEngine::instance().start(channel);
  return channel;
}

// Each channel gets a transform of its own, non-null until release_references.
SoundChannel::SoundChannel() : transform(as3::make_ref<SoundTransform>()) {}

SoundChannel::~SoundChannel() = default;

void SoundChannel::visit_references(as3::ReferenceVisitor& visitor) const {
  as3::EventDispatcher::visit_references(visitor);
  visitor.visit(sound);
  visitor.visit(transform);
}

void SoundChannel::release_references() {
  as3::EventDispatcher::release_references();
  sound.reset();
  transform.reset();
}

const as3::NativeClass* SoundChannel::native_class() const {
  return &sound_channel_native_class;
}

as3::Ref<Sound> make_sound(std::string name, const uint8_t* data, std::size_t size) {
  return as3::make_ref<Sound>(std::move(name), data, size);
}

as3::Ref<SoundChannel> make_sound_channel() {
  return as3::make_ref<SoundChannel>();
}

}  // namespace audio
