// The audio engine: sound channels timed on game time by the main thread, and the voices that SDL's
// audio thread decodes (minimp3), resamples to 44100 Hz, weights and mixes into one stereo stream.
//
// Threads: the channel list, the channels and their transforms belong to the main thread. The voice
// list, the voices and the mix buffer are used by the audio thread inside the stream callback, which
// SDL runs holding the stream's lock; the main thread touches them only while it holds the same lock
// (appending a voice, writing finished flags and gains) or after the stream is destroyed. A voice
// holds only the immutable MP3 bytes of its sound, so whatever the audio thread releases is plain
// memory, never a script object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <minimp3.h>

#include "audio/sound.h"
#include "script/ref.h"

struct SDL_AudioStream;

namespace audio {

inline constexpr int kOutputRate = 44100;

// The decoding and mixing state of one playing channel.
struct Voice {
  explicit Voice(Mp3Bytes bytes);

  // Sets loops left and the output samples to skip for a channel that starts at the position (ms)
  // of a sound lasting duration_ms per pass: whole passes the position covers are dropped at once,
  // and a position at or beyond the last pass leaves nothing to play (the voice is finished).
  void start_at(double position_ms, double duration_ms, int loops);
  // Decodes the next frame that yields samples, playing the data again while loops are left; sets
  // finished when the data is exhausted or a whole pass yielded no samples.
  void decode_frame();
  // Moves the current sample pair to the previous one and fetches the next (decoding as needed).
  void next_sample();
  // Advances by one output sample; the pair interpolated between the previous and current samples.
  void sample(float& left, float& right);
  // The four gains from a transform's volume, pan and channel shares.
  void set_gains(const SoundTransform& transform);
  // Adds up to `frames` stereo frames of this voice to `out` (interleaved left, right), after first
  // working off the samples to skip; stops early when the voice finishes.
  void mix_into(float* out, int frames);

  Mp3Bytes bytes;
  mp3dec_t decoder;
  int read_offset = 0;
  int loops_left = 1;
  int64_t samples_to_skip = 0;  // output samples
  int16_t pcm[MINIMP3_MAX_SAMPLES_PER_FRAME] = {};
  int samples_in_frame = 0;
  int next_index = 0;  // next sample of the frame to use
  int channels = 2;
  double step = 1.0;  // source samples per output sample
  double phase = 0;
  float previous_left = 0, previous_right = 0, current_left = 0, current_right = 0;
  float gain_ll = 1, gain_lr = 0, gain_rl = 0, gain_rr = 1;
  bool finished = false;
  bool pass_yielded = false;  // the current pass through the data has yielded samples

 private:
  // Consumes `count` source samples without output (whole frames at a time), decoding at most
  // `frame_budget` frames where the frame headers cannot be followed; returns the samples still to
  // consume.
  int64_t skip_source(int64_t count, int frame_budget);
  // Passes over the whole frames that `count` samples cover after the current frame by their
  // headers alone, and decodes again only the few frames just before the target, which leaves the
  // decoder as decoding every frame would. Returns the samples still to consume after the frames
  // passed over. Stops at data that is not a run of like Layer III frames.
  int64_t skip_frames_by_headers(int64_t count);
  int64_t source_to_skip_ = 0;  // source samples still to skip, once converted
};

class AudioEngine {
 public:
  // The one engine, made on first use and destroyed at process exit.
  static AudioEngine& instance();

  AudioEngine() = default;
  // Closes the stream if it is still open.
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // Opens and starts a float stereo 44100 Hz stream on the default playback device; false (and no
  // stream) on failure, with SDL's error text left for the caller to print.
  bool open();
  // Destroys the stream (unless SDL's audio was quit, which destroyed it), then drops every voice
  // and detaches the voices from their channels.
  void close();
  // Gives the channel its voice (when a device is open and the sound has bytes) and appends it.
  void start(const as3::Ref<SoundChannel>& channel);
  // Syncs the voices, advances the channels by dt seconds, retires the stopped and completed ones
  // and then dispatches "soundComplete" on each completed channel.
  void update(double dt);
  // Stops every channel and every voice, without events, and empties the channel list.
  void stop_all();

  static void stream_callback(void* user, SDL_AudioStream* stream, int additional_amount, int total_amount);
  // Fills the mix buffer with `frames` stereo frames of all voices, clamped to -1..1, and drops the
  // finished voices. Audio thread, stream locked.
  void mix(int frames);
  // Copies stop flags and gains from the channels to their voices, under the stream's lock.
  void sync_voices();

  bool is_open() const { return stream_ != nullptr; }
  // The open stream (null when none): its lock is the one that guards the voices.
  SDL_AudioStream* stream() const { return stream_; }
  const std::vector<as3::Ref<SoundChannel>>& channels() const { return channels_; }
  // The voices being mixed, counted under the stream's lock.
  std::size_t voice_count();

 private:
  // Marks the voices finished (under the lock when a stream is open).
  void finish_voices(const std::vector<std::shared_ptr<Voice>>& voices);

  std::vector<as3::Ref<SoundChannel>> channels_;
  SDL_AudioStream* stream_ = nullptr;
  std::vector<std::shared_ptr<Voice>> voices_;
  std::vector<float> mix_buffer_;
};

}  // namespace audio
