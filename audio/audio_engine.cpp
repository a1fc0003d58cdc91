#include "audio/audio_engine.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "display/event.h"
#include "script/value.h"

namespace audio {

namespace {

// Frames a voice may decode per callback while it skips to its start position where the frame
// headers cannot be followed (data that is not a run of like Layer III frames), so that such a skip
// spreads over several callbacks instead of holding the stream's lock for the whole decode. About
// 0.8 s of audio.
constexpr int kSkipFramesPerCallback = 32;

// The most main data a frame may take from the frames before it (the bit reservoir), in bytes.
constexpr int kReservoirBytes = 511;
// Frames passed over by their headers whose place is kept for decoding again before the target.
constexpr int kKeptFrames = 32;
// A decoder started afresh takes a frame for one only when this many like frames follow it (or the
// data ends first); otherwise it searches on.
constexpr int kSyncFrames = 10;

constexpr float kSampleScale = 1.0f / 32768.0f;

}  // namespace

// ---- Voice ----

Voice::Voice(Mp3Bytes bytes_) : bytes(std::move(bytes_)) {
  mp3dec_init(&decoder);
}

void Voice::start_at(double position_ms, double duration_ms, int loops) {
  loops_left = loops > 1 ? loops : 1;
  double position = position_ms > 0 ? position_ms : 0;  // NaN starts at 0 too
  if (duration_ms > 0) {
    const double passes = std::floor(position / duration_ms);
    if (passes >= loops_left) {  // +Infinity included: nothing left to play
      finished = true;
      return;
    }
    if (passes >= 1) {
      loops_left -= static_cast<int>(passes);
      position -= passes * duration_ms;
    }
  } else {
    position = 0;  // no pass length to place the position in
  }
  samples_to_skip = static_cast<int64_t>(position * kOutputRate / 1000);
  if (samples_to_skip < 0) samples_to_skip = 0;
}

void Voice::decode_frame() {
  const uint8_t* data = bytes->data();
  const int size = static_cast<int>(bytes->size());
  mp3dec_frame_info_t info;
  for (;;) {
    if (read_offset >= size) {
      // A pass that yielded nothing would yield nothing again: end instead of rescanning per loop.
      if (loops_left <= 1 || !pass_yielded) {
        loops_left = loops_left > 0 ? loops_left - 1 : 0;
        finished = true;
        return;
      }
      --loops_left;
      mp3dec_init(&decoder);
      read_offset = 0;
      pass_yielded = false;
    }
    const int samples = mp3dec_decode_frame(&decoder, data + read_offset, size - read_offset, pcm, &info);
    if (info.frame_bytes == 0) {
      read_offset = size;  // no further frame in the data
      continue;
    }
    read_offset += info.frame_bytes;
    if (samples > 0) {
      samples_in_frame = samples;
      channels = info.channels;
      step = static_cast<double>(info.hz) / kOutputRate;
      next_index = 0;
      pass_yielded = true;
      return;
    }
  }
}

void Voice::next_sample() {
  if (next_index >= samples_in_frame) {
    decode_frame();
    if (finished) return;
  }
  const int base = next_index * channels;
  previous_left = current_left;
  previous_right = current_right;
  current_left = pcm[base] * kSampleScale;
  current_right = pcm[base + channels - 1] * kSampleScale;
  ++next_index;
}

void Voice::sample(float& left, float& right) {
  phase += step;
  while (phase >= 1) {
    next_sample();
    if (finished) return;
    phase -= 1;
  }
  const float t = static_cast<float>(phase);
  left = previous_left + (current_left - previous_left) * t;
  right = previous_right + (current_right - previous_right) * t;
}

void Voice::set_gains(const SoundTransform& transform) {
  const double v = transform.volume, p = transform.pan;
  const double gain_left = p > 0 ? v * (1 - p) : v;
  const double gain_right = p < 0 ? v * (1 + p) : v;
  gain_ll = static_cast<float>(transform.left_to_left * gain_left);
  gain_lr = static_cast<float>(transform.left_to_right * gain_right);
  gain_rl = static_cast<float>(transform.right_to_left * gain_left);
  gain_rr = static_cast<float>(transform.right_to_right * gain_right);
}

int64_t Voice::skip_frames_by_headers(int64_t count) {
  const int available = samples_in_frame - next_index;
  if (samples_in_frame == 0 || count <= available) return count;
  const uint8_t* data = bytes->data();
  const std::size_t size = bytes->size();
  int64_t rest = count - available;
  std::size_t offsets[kKeptFrames];
  int main_data[kKeptFrames];
  int passed = 0;
  std::size_t at = static_cast<std::size_t>(read_offset);
  Mp3FrameHeader first, header;
  while (at < size && read_mp3_frame_header(data + at, size - at, header) &&
         static_cast<std::size_t>(header.length) <= size - at) {
    if (passed == 0) first = header;
    if (header.sync != first.sync || rest <= header.samples) break;
    // A frame counts only where a like frame follows it or the data ends: the decoder drops it
    // otherwise.
    const std::size_t next = at + static_cast<std::size_t>(header.length);
    Mp3FrameHeader following;
    if (next != size &&
        !(read_mp3_frame_header(data + next, size - next, following) && following.sync == first.sync)) {
      break;
    }
    offsets[passed % kKeptFrames] = at;
    main_data[passed % kKeptFrames] = header.main_data;
    ++passed;
    rest -= header.samples;
    at += static_cast<std::size_t>(header.length);
  }
  if (passed == 0) return count;
  // The last two frames passed over are decoded with all their main data, so that the target frame
  // finds the overlap and the synthesis state a decode of every frame leaves; the frames before
  // them refill the bit reservoir, from a decoder started afresh.
  int warm = 2;
  int reservoir = 0;
  while (warm < passed && warm < kKeptFrames && reservoir < kReservoirBytes) {
    reservoir += main_data[(passed - 1 - warm) % kKeptFrames];
    ++warm;
  }
  // The fresh decoder's first frame needs like frames after it: start earlier near other data.
  int ahead = 0;
  for (std::size_t next = at; ahead <= kSyncFrames && next < size; ++ahead) {
    if (!read_mp3_frame_header(data + next, size - next, header) || header.sync != first.sync ||
        static_cast<std::size_t>(header.length) > size - next) {
      break;
    }
    next += static_cast<std::size_t>(header.length);
    if (next == size) ahead = kSyncFrames;  // the data ends: as good as enough frames
  }
  if (warm + ahead <= kSyncFrames) warm = kSyncFrames + 1 - ahead;
  int decode = passed;  // few enough frames: decoded in turn from where the decoder is
  if (warm < passed) {
    decode = warm;
    mp3dec_init(&decoder);
    read_offset = static_cast<int>(offsets[(passed - warm) % kKeptFrames]);
  }
  int samples = 0;
  for (int i = 0; i < decode && read_offset < static_cast<int>(size); ++i) {
    mp3dec_frame_info_t info;
    samples =
        mp3dec_decode_frame(&decoder, data + read_offset, static_cast<int>(size) - read_offset, pcm, &info);
    if (info.frame_bytes == 0) break;
    read_offset += info.frame_bytes;
    if (samples > 0) {
      channels = info.channels;
      step = static_cast<double>(info.hz) / kOutputRate;
      pass_yielded = true;
    }
  }
  // All of the last frame is consumed: its last two samples are the previous and current pair.
  samples_in_frame = samples;
  next_index = samples;
  if (samples >= 2) {
    const int before = (samples - 2) * channels;
    previous_left = pcm[before] * kSampleScale;
    previous_right = pcm[before + channels - 1] * kSampleScale;
  }
  if (samples >= 1) {
    const int last = (samples - 1) * channels;
    current_left = pcm[last] * kSampleScale;
    current_right = pcm[last + channels - 1] * kSampleScale;
  }
  return rest;
}

int64_t Voice::skip_source(int64_t count, int frame_budget) {
  count = skip_frames_by_headers(count);
  while (count > 0) {
    int available = samples_in_frame - next_index;
    if (available <= 0) {
      if (frame_budget == 0) return count;
      --frame_budget;
      decode_frame();
      if (finished) return 0;
      available = samples_in_frame;
    }
    const int take = static_cast<int>(std::min<int64_t>(available, count));
    // The last two samples consumed become the previous and current pair, as fetching them would.
    const int last = (next_index + take - 1) * channels;
    if (take >= 2) {
      const int before = last - channels;
      previous_left = pcm[before] * kSampleScale;
      previous_right = pcm[before + channels - 1] * kSampleScale;
    } else {
      previous_left = current_left;
      previous_right = current_right;
    }
    current_left = pcm[last] * kSampleScale;
    current_right = pcm[last + channels - 1] * kSampleScale;
    next_index += take;
    count -= take;
  }
  return 0;
}

void Voice::mix_into(float* out, int frames) {
  if (finished) return;
  if (samples_to_skip > 0) {
    // The step is known once a frame is decoded: the first output samples go one at a time.
    while (samples_to_skip > 0 && samples_in_frame == 0) {
      float l, r;
      sample(l, r);
      if (finished) return;
      --samples_to_skip;
    }
    // The rest become source samples to pass over, whole frames at a time.
    const double total = phase + static_cast<double>(samples_to_skip) * step;
    const double whole = std::floor(total);
    source_to_skip_ = static_cast<int64_t>(whole);
    phase = total - whole;
    samples_to_skip = 0;
  }
  if (source_to_skip_ > 0) {
    source_to_skip_ = skip_source(source_to_skip_, kSkipFramesPerCallback);
    if (source_to_skip_ > 0 || finished) return;
  }
  for (int i = 0; i < frames; ++i) {
    float l, r;
    sample(l, r);
    if (finished) return;
    out[2 * i] += l * gain_ll + r * gain_rl;
    out[2 * i + 1] += l * gain_lr + r * gain_rr;
  }
}

// ---- AudioEngine ----

AudioEngine& AudioEngine::instance() {
  static AudioEngine engine;
  return engine;
}

AudioEngine::~AudioEngine() {
  close();
}

bool AudioEngine::open() {
  if (stream_) return true;
  const SDL_AudioSpec format{SDL_AUDIO_F32, 2, kOutputRate};
  stream_ = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &format,
                                      &AudioEngine::stream_callback, this);
  if (stream_) SDL_ResumeAudioStreamDevice(stream_);
  return stream_ != nullptr;
}

void AudioEngine::close() {
  if (stream_) {
    // The callback no longer runs from here on. Quitting SDL's audio destroyed the streams that
    // were left: one already gone must not be destroyed again.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_DestroyAudioStream(stream_);
    stream_ = nullptr;
  }
  voices_.clear();
  for (const as3::Ref<SoundChannel>& channel : channels_)
    channel->voice.reset();
}

void AudioEngine::start(const as3::Ref<SoundChannel>& channel) {
  if (stream_ && channel->sound && !channel->sound->bytes->empty()) {
    auto voice = std::make_shared<Voice>(channel->sound->bytes);
    voice->start_at(channel->position, channel->sound->duration, channel->loops);
    voice->set_gains(*channel->transform);
    channel->voice = voice;
    SDL_LockAudioStream(stream_);
    voices_.push_back(std::move(voice));
    SDL_UnlockAudioStream(stream_);
  }
  channels_.push_back(channel);
}

void AudioEngine::update(double dt) {
  sync_voices();
  const double dt_ms = dt * 1000;
  std::vector<as3::Ref<SoundChannel>> kept, completed;
  std::vector<std::shared_ptr<Voice>> ending;
  kept.reserve(channels_.size());
  for (as3::Ref<SoundChannel>& channel : channels_) {
    bool retire = !channel->playing;
    if (!retire) {
      const double d = channel->sound ? channel->sound->duration : 0;
      channel->position += dt_ms;
      while (d > 0 && channel->position >= d && channel->loops > 1) {
        // Whole passes at once when the position covers several (a start far beyond the data).
        const double passes =
            std::min(std::floor(channel->position / d), static_cast<double>(channel->loops - 1));
        if (passes > 1) {
          channel->position -= passes * d;
          channel->loops -= static_cast<int>(passes);
        } else {
          channel->position -= d;
          channel->loops -= 1;
        }
      }
      if (channel->position >= d) {
        channel->position = d;
        channel->playing = false;
        retire = true;
        completed.push_back(channel);
      }
    }
    if (!retire) {
      kept.push_back(std::move(channel));
    } else if (channel->voice) {
      ending.push_back(channel->voice);
    }
  }
  // A retired channel's voice ends with it: nothing reaches it through the channel list afterwards.
  finish_voices(ending);
  channels_.swap(kept);
  kept.clear();  // the retired channels go here, on the main thread
  ending.clear();
  static const std::string kSoundComplete = "soundComplete";
  for (const as3::Ref<SoundChannel>& channel : completed) {
    display::dispatch_event_with(*channel, kSoundComplete, false, as3::undefined_value());
  }
}

void AudioEngine::stop_all() {
  for (const as3::Ref<SoundChannel>& channel : channels_)
    channel->playing = false;
  // The voice list belongs to the audio thread while the stream's lock is free.
  if (stream_) SDL_LockAudioStream(stream_);
  for (const std::shared_ptr<Voice>& voice : voices_)
    voice->finished = true;
  if (stream_) SDL_UnlockAudioStream(stream_);
  std::vector<as3::Ref<SoundChannel>> released;
  released.swap(channels_);
}

void AudioEngine::stream_callback(void* user, SDL_AudioStream* stream, int additional_amount, int) {
  if (additional_amount < 8) return;
  auto* engine = static_cast<AudioEngine*>(user);
  const int frames = additional_amount / 8;
  engine->mix(frames);
  SDL_PutAudioStreamData(stream, engine->mix_buffer_.data(), frames * 8);
}

void AudioEngine::mix(int frames) {
  mix_buffer_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
  for (const std::shared_ptr<Voice>& voice : voices_)
    voice->mix_into(mix_buffer_.data(), frames);
  std::erase_if(voices_, [](const std::shared_ptr<Voice>& voice) { return voice->finished; });
  for (float& x : mix_buffer_) {
    // A NaN (a script's NaN volume, or an infinite one times silence) would reach the device.
    x = x >= -1.0f ? (x <= 1.0f ? x : 1.0f) : (x < -1.0f ? -1.0f : 0.0f);
  }
}

void AudioEngine::sync_voices() {
  if (!stream_) return;
  SDL_LockAudioStream(stream_);
  for (const as3::Ref<SoundChannel>& channel : channels_) {
    if (!channel->voice) continue;
    if (!channel->playing) {
      channel->voice->finished = true;
    } else {
      channel->voice->set_gains(*channel->transform);
    }
  }
  SDL_UnlockAudioStream(stream_);
}

std::size_t AudioEngine::voice_count() {
  if (!stream_) return voices_.size();
  SDL_LockAudioStream(stream_);
  const std::size_t n = voices_.size();
  SDL_UnlockAudioStream(stream_);
  return n;
}

void AudioEngine::finish_voices(const std::vector<std::shared_ptr<Voice>>& voices) {
  if (!stream_ || voices.empty()) return;
  SDL_LockAudioStream(stream_);
  for (const std::shared_ptr<Voice>& voice : voices)
    voice->finished = true;
  SDL_UnlockAudioStream(stream_);
}

}  // namespace audio
