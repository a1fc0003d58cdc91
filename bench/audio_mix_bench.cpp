// The stream callback as SDL calls it on the audio thread: eight voices of a 44.1 kHz stereo MP3
// decoded, resampled, weighted, summed and clamped into 1024 frames and put into the stream. The
// device (SDL's dummy driver) is paused so that only the benchmark calls the callback.
// "cpu_share" is CPU time over the real time of the audio produced: 0.01 is 1 % of one core.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/sound.h"
#include "script/ref.h"

namespace {

void BM_MixCallback(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  constexpr int kFrames = 1024;
  setenv("SDL_AUDIO_DRIVER", "dummy", 1);
  if (!SDL_Init(SDL_INIT_AUDIO)) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  std::ifstream in(std::filesystem::path(KORVANEL_AUDIO_TONES) / "tone44.mp3", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  audio::AudioEngine& engine = audio::AudioEngine::instance();
  if (bytes.empty() || !engine.open()) {
    state.SkipWithError("no tone or no audio stream");
    return;
  }
  SDL_PauseAudioStreamDevice(engine.stream());
  auto sound = audio::make_sound("tone44", bytes.data(), bytes.size());
  std::vector<as3::Ref<audio::SoundChannel>> channels;
  for (int i = 0; i < voices; ++i)
    channels.push_back(sound->play(i * 37.0, INT_MAX, nullptr));
  for (auto _ : state) {
    audio::AudioEngine::stream_callback(&engine, engine.stream(), kFrames * 8, kFrames * 8);
    SDL_ClearAudioStream(engine.stream());
  }
  if (engine.voice_count() != static_cast<std::size_t>(voices)) state.SkipWithError("a voice ended");
  state.counters["cpu_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames / 44100.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  engine.stop_all();
  engine.close();
  SDL_Quit();
}
BENCHMARK(BM_MixCallback)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
