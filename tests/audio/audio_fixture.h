// The audio tests' tones (lame-encoded at build time) and the output they must give, computed from
// the whole file decoded by minimp3 in one go and resampled one output sample at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <minimp3.h>

#include "tests/support/slurp.h"

namespace audio_test {

inline std::filesystem::path tone_path(const std::string& name) {
  return std::filesystem::path(KORVANEL_AUDIO_TONES) / name;
}

inline std::vector<uint8_t> tone(const std::string& name) {
  return slurp(tone_path(name));
}

// One pass of a file: its samples as (left, right) pairs scaled to -1..1 and their rate.
struct Pcm {
  std::vector<float> left, right;
  int rate = 0;
  uint64_t frames = 0;  // MPEG frames that yielded samples
};

inline Pcm decode_all(const std::vector<uint8_t>& bytes) {
  Pcm pcm;
  mp3dec_t decoder;
  mp3dec_init(&decoder);
  int16_t buffer[MINIMP3_MAX_SAMPLES_PER_FRAME];
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    mp3dec_frame_info_t info;
    const int n = mp3dec_decode_frame(&decoder, bytes.data() + offset,
                                      static_cast<int>(bytes.size() - offset), buffer, &info);
    if (info.frame_bytes == 0) break;
    offset += static_cast<std::size_t>(info.frame_bytes);
    if (n == 0) continue;
    pcm.rate = info.hz;
    ++pcm.frames;
    for (int i = 0; i < n; ++i) {
      pcm.left.push_back(buffer[i * info.channels] / 32768.0f);
      pcm.right.push_back(buffer[i * info.channels + info.channels - 1] / 32768.0f);
    }
  }
  return pcm;
}

struct Gains {
  float ll = 1, lr = 0, rl = 0, rr = 1;
};

// The interleaved stereo output of one voice playing `loops` passes of the pcm at 44100 Hz after
// dropping `skip` output samples: linear interpolation between the last two source samples, the
// first output sample silent, the step taken from the source rate once its first sample is fetched.
inline std::vector<float> expected_output(const Pcm& pcm, int loops, int64_t skip, Gains g = {}) {
  std::vector<float> out;
  const std::size_t n = pcm.left.size();
  const std::size_t total = n * static_cast<std::size_t>(loops);
  double phase = 0, step = 1.0;
  float pl = 0, pr = 0, cl = 0, cr = 0;
  std::size_t next = 0;
  for (int64_t k = 0;; ++k) {
    phase += step;
    while (phase >= 1) {
      if (next == total) return out;
      pl = cl;
      pr = cr;
      cl = pcm.left[next % n];
      cr = pcm.right[next % n];
      ++next;
      step = pcm.rate / 44100.0;
      phase -= 1;
    }
    const float t = static_cast<float>(phase);
    const float l = pl + (cl - pl) * t, r = pr + (cr - pr) * t;
    if (k < skip) continue;
    out.push_back(0.0f + (l * g.ll + r * g.rl));
    out.push_back(0.0f + (l * g.lr + r * g.rr));
  }
}

// Index of the first stereo frame with a non-zero value, or the frame count.
inline std::size_t first_sound(const std::vector<float>& samples) {
  std::size_t i = 0;
  while (i + 1 < samples.size() && samples[i] == 0 && samples[i + 1] == 0)
    i += 2;
  return i / 2;
}

}  // namespace audio_test
