// MP3 bytes as level files carry them: the header scan, then one voice decoding, resampling and
// mixing them in callback-sized chunks up to a bounded output length. The last byte picks the loop
// count, the start position and the transform, so that looping and skipping are reached too.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/sound.h"

namespace {

constexpr int kChunk = 256;
constexpr int kMaxFrames = 1 << 14;  // about 0.4 s of output

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const double duration = audio::mp3_duration_ms(data, static_cast<unsigned>(size));
  if (!(duration >= 0) || std::isinf(duration)) std::abort();

  const uint8_t control = size ? data[size - 1] : 0;
  const int loops = 1 + (control & 3);
  const double starts[4] = {0, 40, duration * 1.5, INFINITY};
  audio::SoundTransform transform;
  transform.volume = (control & 0x10) ? 0.5 : 1;
  transform.pan = (control & 0x20) ? -0.5 : 0;
  transform.right_to_left = (control & 0x40) ? 1 : 0;

  audio::Voice voice(std::make_shared<const std::vector<uint8_t>>(data, data + size));
  voice.start_at(starts[(control >> 2) & 3], duration, loops);
  voice.set_gains(transform);
  std::vector<float> out(2 * kChunk);
  for (int produced = 0; produced < kMaxFrames && !voice.finished; produced += kChunk) {
    std::fill(out.begin(), out.end(), 0.0f);
    voice.mix_into(out.data(), kChunk);
    for (float x : out) {
      if (!(x >= -4.0f && x <= 4.0f)) std::abort();  // samples scaled from 16 bits, gains up to 1
    }
  }
  return 0;
}
