// The engine on SDL's disk audio driver, which writes exactly what the mixer hands to the stream:
// the file is compared sample for sample with the tones decoded by minimp3 directly. Then the
// engine's threads and lifetimes: stopping, retiring, closing, and where sounds are destroyed.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/sound.h"
#include "audio_fixture.h"
#include "completion_log.h"
#include "script/function.h"
#include "script/value.h"
#include "tests/support/temp_dir.h"

namespace {

using audio::AudioEngine;
using audio_test::expected_output;
using audio_test::Gains;
using audio_test::tone;

class DiskAudio : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_AUDIO_DRIVER", "disk", 1);
    setenv("SDL_AUDIO_DISK_TIMESCALE", "0.1", 1);  // ten times real time
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }
};
const auto* const g_disk_audio = ::testing::AddGlobalTestEnvironment(new DiskAudio);

audio_test::CompletionLog g_log;
std::vector<as3::EventDispatcher*>& g_events = g_log.events;

// Polls until the condition holds or `seconds` pass.
bool eventually(const std::function<bool()>& condition, double seconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<float> read_floats(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = slurp(path);
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

as3::Ref<audio::Sound> sound_from(const char* file) {
  const std::vector<uint8_t> bytes = tone(file);
  return audio::make_sound(file, bytes.data(), bytes.size());
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, output().c_str());
    g_events.clear();
    ASSERT_TRUE(engine().open()) << SDL_GetError();
  }
  void TearDown() override {
    engine().stop_all();
    engine().close();
  }
  static AudioEngine& engine() { return AudioEngine::instance(); }
  std::string output() const { return (dir_ / "out.raw").string(); }

  // Waits until every voice has ended, closes the stream and reads back what was written.
  std::vector<float> finish() {
    EXPECT_TRUE(eventually([] { return engine().voice_count() == 0; }));
    engine().close();
    return read_floats(output());
  }

  TempDir dir_;
};

// What the device received holds, somewhere after silence, exactly the expected samples, followed
// by nothing but silence.
void expect_recorded(const std::vector<float>& file, const std::vector<float>& want) {
  ASSERT_GT(want.size(), 1000u);
  const std::size_t file_start = audio_test::first_sound(file), want_start = audio_test::first_sound(want);
  ASSERT_LT(file_start, file.size() / 2) << "nothing was heard";
  ASSERT_GE(file_start, want_start);
  const std::size_t offset = 2 * (file_start - want_start);
  ASSERT_GE(file.size(), offset + want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(file[offset + i], want[i]) << "sample " << i << " (frame " << i / 2 << ")";
  }
  for (std::size_t i = offset + want.size(); i < file.size(); ++i)
    ASSERT_EQ(file[i], 0.0f) << "sample " << i;
}

struct Played {
  const char* file;
  double start_ms;
  int loops;
  double volume, pan;
};

struct RecordCase {
  const char* name;
  std::vector<Played> sounds;  // started together, inside one hold of the stream's lock
};

class Recording : public Engine, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(Recording, DeviceReceivesTheExactMix) {
  const RecordCase& c = GetParam();
  std::vector<std::vector<float>> wanted;
  std::vector<as3::Ref<audio::SoundChannel>> channels;
  SDL_LockAudioStream(engine().stream());
  for (const Played& p : c.sounds) {
    audio::SoundTransform t;
    t.volume = p.volume;
    t.pan = p.pan;
    channels.push_back(sound_from(p.file)->play(p.start_ms, p.loops, &t));
    ASSERT_NE(channels.back()->voice, nullptr);
    const audio::Voice& v = *channels.back()->voice;
    wanted.push_back(expected_output(audio_test::decode_all(tone(p.file)), p.loops,
                                     static_cast<int64_t>(p.start_ms * 44100 / 1000),
                                     Gains{v.gain_ll, v.gain_lr, v.gain_rl, v.gain_rr}));
  }
  SDL_UnlockAudioStream(engine().stream());
  // Several voices add up in start order and the sum is clamped.
  std::vector<float> want(
      std::max_element(wanted.begin(), wanted.end(), [](auto& a, auto& b) { return a.size() < b.size(); })
          ->size(),
      0.0f);
  for (const auto& w : wanted) {
    for (std::size_t i = 0; i < w.size(); ++i)
      want[i] += w[i];
  }
  std::size_t clamped = 0;
  for (float& x : want) {
    clamped += std::abs(x) > 1.0f;
    x = std::clamp(x, -1.0f, 1.0f);
  }
  if (c.sounds.size() > 1) {
    EXPECT_GT(clamped, 1000u) << "the voices are loud enough to need clamping";
  }
  expect_recorded(finish(), want);
}

INSTANTIATE_TEST_SUITE_P(Tones, Recording,
                         ::testing::Values(RecordCase{"stereo44", {{"tone44.mp3", 0, 1, 1, 0}}},
                                           RecordCase{"mono22_step_half", {{"tone22.mp3", 0, 1, 1, 0}}},
                                           RecordCase{"volume_and_pan", {{"tone44.mp3", 0, 1, 0.5, 0.5}}},
                                           RecordCase{"pan_full_left", {{"tone22.mp3", 0, 1, 1, -1}}},
                                           RecordCase{"two_loops", {{"tone22.mp3", 0, 2, 1, 0}}},
                                           RecordCase{"start_500ms", {{"tone44.mp3", 500, 1, 1, 0}}},
                                           RecordCase{"start_5s", {{"long44.mp3", 5000, 1, 1, 0}}},
                                           RecordCase{"start_15s", {{"long22.mp3", 15000, 1, 1, 0}}},
                                           RecordCase{
                                               "two_loud_voices_clamped",
                                               {{"loud44.mp3", 0, 1, 1, 0}, {"loud44.mp3", 0, 1, 1, 0}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A script's NaN volume (or an infinite one meeting silence) gives NaN samples; the device gets
// silence instead.
TEST_F(Engine, NanSamplesReachTheDeviceAsSilence) {
  audio::SoundTransform t;
  t.volume = std::numeric_limits<double>::quiet_NaN();
  sound_from("tone22.mp3")->play(0, 1, &t);
  t.volume = std::numeric_limits<double>::infinity();
  sound_from("tone22.mp3")->play(0, 1, &t);
  const std::vector<float> file = finish();
  ASSERT_GT(file.size(), 40000u);
  for (std::size_t i = 0; i < file.size(); ++i) {
    ASSERT_FALSE(std::isnan(file[i])) << "sample " << i;
    ASSERT_LE(std::abs(file[i]), 1.0f) << "sample " << i;
  }
}

TEST(EngineCallback, MixesWholeFramesOfWhatIsAsked) {
  const SDL_AudioSpec format{SDL_AUDIO_F32, 2, 44100};
  SDL_AudioStream* stream = SDL_CreateAudioStream(&format, &format);
  ASSERT_NE(stream, nullptr) << SDL_GetError();
  AudioEngine local;
  for (auto [asked, put] : {std::pair{4, 0}, std::pair{1000, 1000}, std::pair{1001, 1000}, std::pair{7, 0}}) {
    SDL_ClearAudioStream(stream);
    AudioEngine::stream_callback(&local, stream, asked, asked);
    EXPECT_EQ(SDL_GetAudioStreamAvailable(stream), put) << asked;
  }
  SDL_DestroyAudioStream(stream);
}

TEST_F(Engine, StopFinishesTheVoiceAtTheNextUpdate) {
  auto channel = g_log.listen(sound_from("tone44.mp3")->play(0, 1000, nullptr));
  ASSERT_EQ(engine().voice_count(), 1u);
  channel->stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(engine().voice_count(), 1u) << "the voice plays on until the update";
  engine().update(0.016);
  EXPECT_TRUE(eventually([] { return engine().voice_count() == 0; }, 5));
  EXPECT_TRUE(g_events.empty());
}

// A channel that completed on game time leaves the list; its voice must end with it, or nothing
// could stop it any more (it would play its remaining loops out).
TEST_F(Engine, CompletedChannelsVoiceEnds) {
  auto channel = g_log.listen(sound_from("tone44.mp3")->play(0, 1000, nullptr));
  engine().update(1e6);
  EXPECT_EQ(g_events, std::vector<as3::EventDispatcher*>{channel.get()});
  EXPECT_TRUE(eventually([] { return engine().voice_count() == 0; }, 5));
}

TEST_F(Engine, StopAllFinishesEveryVoice) {
  auto a = g_log.listen(sound_from("tone44.mp3")->play(0, 1000, nullptr));
  auto b = g_log.listen(sound_from("tone22.mp3")->play(0, 1000, nullptr));
  engine().update(0.016);
  a->voice.reset();  // a voice whose channel no longer refers to it stops as well
  engine().stop_all();
  EXPECT_TRUE(engine().channels().empty());
  EXPECT_TRUE(eventually([] { return engine().voice_count() == 0; }, 5));
  engine().update(1e6);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(Engine, CloseDropsVoicesAndChannelsGoOnBeingTimed) {
  auto sound = sound_from("tone44.mp3");
  auto channel = g_log.listen(sound->play(0, 3, nullptr));
  ASSERT_NE(channel->voice, nullptr);
  engine().close();
  EXPECT_FALSE(engine().is_open());
  EXPECT_EQ(engine().voice_count(), 0u);
  EXPECT_EQ(channel->voice, nullptr);
  ASSERT_EQ(engine().channels().size(), 1u);
  engine().update(0.1);
  EXPECT_EQ(channel->position, 100);
  auto later = g_log.listen(sound->play(0, 1, nullptr));
  EXPECT_EQ(later->voice, nullptr);
  engine().update(1e6);
  EXPECT_EQ(g_events.size(), 2u);
}

// An engine destroyed with its stream open closes it first: the callback never runs on a
// destroyed engine. One whose stream SDL already destroyed (SDL_Quit) does not destroy it again.
TEST_F(Engine, DestructorClosesAnOpenStream) {
  auto sound = sound_from("tone44.mp3");
  for (bool quit_first : {false, true}) {
    {
      AudioEngine local;
      ASSERT_TRUE(local.open()) << SDL_GetError();
      auto channel = audio::make_sound_channel();
      channel->sound = sound;
      channel->loops = 100;
      local.start(channel);
      EXPECT_TRUE(eventually([&] { return std::filesystem::file_size(output()) > 100000; }, 5));
      if (quit_first) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (quit_first) {
      engine().close();  // its stream went with SDL's audio as well
      ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO));
      ASSERT_TRUE(engine().open());
    }
  }
}

// The last reference to a playing sound goes while its voice is still in the mix: the sound, a
// script object with its listeners, must still be destroyed on the main thread.
struct Witness {
  ~Witness() { destroyed_on = std::this_thread::get_id(); }
  static inline std::atomic<std::thread::id> destroyed_on;
};

TEST_F(Engine, SoundsAreDestroyedOnTheMainThread) {
  Witness::destroyed_on = std::thread::id();
  const std::thread::id main_thread = std::this_thread::get_id();
  for (int round = 0; round < 20; ++round) {
    auto sound = sound_from("tone44.mp3");
    auto witness = as3::make_ref<Witness>();
    sound->add_listener("complete",
                        as3::make_object_value(as3::make_native_function(
                            [witness](as3::Vm&, const as3::Value&, as3::Args) { return as3::Value(); }, 0)));
    witness.reset();
    auto channel = g_log.listen(sound->play(0, 1000, nullptr));
    sound.reset();
    channel->stop();
    channel.reset();
    engine().update(0.016);  // retires the channel and finishes the voice; the next callback drops it
    ASSERT_TRUE(eventually([] { return engine().voice_count() == 0; }, 5));
    ASSERT_EQ(Witness::destroyed_on.load(), main_thread) << "round " << round;
    Witness::destroyed_on = std::thread::id();
  }
}

}  // namespace
