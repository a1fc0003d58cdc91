// Sounds and channels on game time, without an audio device: the MP3 header scan, play's arguments,
// loops, completion and its event, stopping.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/sound.h"
#include "script/error.h"
#include "script/value.h"
#include "tests/audio/audio_fixture.h"
#include "tests/audio/completion_log.h"

namespace {

using audio::AudioEngine;
using audio::mp3_duration_ms;

// ---- The header scan ----

struct Frame {
  uint8_t b1, b2;  // second and third header bytes
  int length;      // bytes, header included
};
// 417 is 144 * 128000 / 44100 = 417.96, cut to whole bytes; the padded twin is one byte longer.
constexpr Frame kMpeg1_128k_44100{0xFB, 0x90, 417};
constexpr Frame kMpeg1_128k_44100_padded{0xFB, 0x92, 418};
constexpr Frame kMpeg2_64k_22050{0xF3, 0x80, 208};  // 576 / 8 * 64 * 1000 / 22050
constexpr Frame kMpeg25_8k_11025{0xE3, 0x10, 52};   // 576 / 8 * 8 * 1000 / 11025

// Frames back to back; each body starts with a decoy header that a scan not skipping bodies would count.
std::vector<uint8_t> frames(std::initializer_list<std::pair<Frame, int>> runs) {
  std::vector<uint8_t> out;
  for (const auto& [frame, count] : runs) {
    for (int i = 0; i < count; ++i) {
      const std::size_t at = out.size();
      // Each frame is first filled with 0x55, so only its header and the decoy below are anything
      // a scan could match.
      out.resize(at + static_cast<std::size_t>(frame.length), 0x55);
      out[at] = 0xFF;
      out[at + 1] = frame.b1;
      out[at + 2] = frame.b2;
      out[at + 3] = 0x00;
      // The decoy fills body bytes 6 to 9, so only frames of at least 12 bytes get one; all four
      // constants qualify, the shortest being 52.
      if (frame.length >= 12) {
        const uint8_t decoy[4] = {0xFF, 0xFB, 0x90, 0x00};
        std::copy(decoy, decoy + 4, out.begin() + static_cast<std::ptrdiff_t>(at + 6));
      }
    }
  }
  return out;
}

// Builds an ID3 tag of `body` zero bytes. Its ten-byte header is "ID3", version 4, revision 0,
// flags 0, then the four size bytes as given.
std::vector<uint8_t> id3(uint8_t s6, uint8_t s7, uint8_t s8, uint8_t s9, std::size_t body) {
  std::vector<uint8_t> out = {'I', 'D', '3', 4, 0, 0, s6, s7, s8, s9};
  out.resize(10 + body, 0);
  // A header inside the tag, which the scan must not see.
  if (body >= 8) {
    // Offset 14 is the fifth body byte, so with body >= 8 the fake header lies wholly inside the
    // tag.
    out[14] = 0xFF;
    out[15] = 0xFB;
    out[16] = 0x90;
  }
  return out;
}

std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

double duration(const std::vector<uint8_t>& bytes) {
  // The size is narrowed to unsigned, the type mp3_duration_ms takes; every test input is far
  // below that range.
  return mp3_duration_ms(bytes.data(), static_cast<unsigned>(bytes.size()));
}

TEST(Mp3Duration, HeaderScan) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    double want;
  };
  const std::vector<uint8_t> one = frames({{kMpeg1_128k_44100, 1}});
  // Each ID3 size byte holds seven bits, so 00 00 02 01 is 2 * 128 + 1 = 257 body bytes plus the
  // 10-byte header, 267 in all; 0x80 0x80 0x82 0x81 drops the top bits and means the same. Mixed
  // frames are counted by samples (2 * 1152 + 2 * 576) and divided by the last frame's rate,
  // 22050.
  const Case cases[] = {
      {"100 MPEG-1 frames", frames({{kMpeg1_128k_44100, 100}}), 100 * 1152 * 1000 / 44100.0},
      {"padded frames are 418 bytes", frames({{kMpeg1_128k_44100_padded, 7}, {kMpeg1_128k_44100, 3}}),
       10 * 1152 * 1000 / 44100.0},
      {"MPEG-2", frames({{kMpeg2_64k_22050, 10}}), 10 * 576 * 1000 / 22050.0},
      {"MPEG-2.5", frames({{kMpeg25_8k_11025, 10}}), 10 * 576 * 1000 / 11025.0},
      {"mixed rates count at the last", frames({{kMpeg1_128k_44100, 2}, {kMpeg2_64k_22050, 2}}),
       (2 * 1152 + 2 * 576) * 1000 / 22050.0},
      {"ID3 size 00 00 02 01 skips 267 bytes", cat(id3(0, 0, 2, 1, 257), one), 1152 * 1000 / 44100.0},
      {"ID3 size bytes use seven bits", cat(id3(0x80, 0x80, 0x82, 0x81, 257), one), 1152 * 1000 / 44100.0},
      {"junk before a frame is skipped", cat(std::vector<uint8_t>(33, 0xFF), one), 1152 * 1000 / 44100.0},
      {"fewer than 4 bytes", {0xFF, 0xFB, 0x90}, 0},
      {"ID3 tag leaves 3 bytes", cat(id3(0, 0, 0, 4, 4), {0xFF, 0xFB, 0x90}), 0},
      {"ID3 tag beyond the end", id3(0x7F, 0x7F, 0x7F, 0x7F, 20), 0},
      {"empty", {}, 0},
      {"Layer II", {0xFF, 0xFD, 0x90, 0x00, 0, 0, 0, 0}, 0},
      {"reserved version", {0xFF, 0xEB, 0x90, 0x00}, 0},
      {"free format bitrate", {0xFF, 0xFB, 0x00, 0x00}, 0},
      {"bad bitrate", {0xFF, 0xFB, 0xF0, 0x00}, 0},
      {"reserved sample rate", {0xFF, 0xFB, 0x9C, 0x00}, 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(duration(c.bytes), c.want) << c.name;
}

// A real encoder's files: the scan counts exactly the samples that minimp3 decodes (lame's info
// frame decodes as a frame of silence).
TEST(Mp3Duration, LameFilesLastWhatTheyDecodeTo) {
  for (const char* name : {"tone44.mp3", "tone22.mp3", "loud44.mp3"}) {
    const std::vector<uint8_t> bytes = audio_test::tone(name);
    const audio_test::Pcm pcm = audio_test::decode_all(bytes);
    // This guards against a decode that yields almost nothing, which would let the comparison
    // below pass without meaning.
    ASSERT_GT(pcm.frames, 10u) << name;
    // The expected duration is decoded sample pairs times 1000 over the decoded rate; for example,
    // 44100 samples at 44100 Hz make exactly 1000 ms.
    EXPECT_DOUBLE_EQ(duration(bytes), static_cast<double>(pcm.left.size()) * 1000 / pcm.rate) << name;
  }
}

// ---- Channels on game time ----

class Channels : public ::testing::Test {
 protected:
  // No device is opened in these tests, so channels advance only through update's game time and
  // never get a voice.
  void SetUp() override { ASSERT_FALSE(engine().is_open()); }
  // The engine is one shared instance; clearing its channels keeps one test's channels out of the
  // next.
  void TearDown() override { engine().stop_all(); }
  static AudioEngine& engine() { return AudioEngine::instance(); }

  // A sound lasting `ms` per pass.
  static as3::Ref<audio::Sound> sound_of(double ms) {
    // The data is empty, so the duration is set by hand rather than scanned.
    auto sound = audio::make_sound("s", nullptr, 0);
    sound->duration = ms;
    return sound;
  }
  // Plays the sound with a "soundComplete" listener that records into `log`.
  as3::Ref<audio::SoundChannel> play(const as3::Ref<audio::Sound>& sound, double start, int loops,
                                     const audio::SoundTransform* transform = nullptr) {
    return log.listen(sound->play(start, loops, transform));
  }

  audio_test::CompletionLog log;
  // This is an alias of the log's event list, in the order the events arrived.
  std::vector<as3::EventDispatcher*>& completed = log.events;
};

TEST_F(Channels, PlayArguments) {
  auto sound = audio::make_sound("tone", nullptr, 0);
  struct Case {
    double start;
    int loops;
    double want_position;
    int want_loops;
  };
  // A negative or NaN start becomes 0, and loop counts below 1 (0, -1, INT_MIN) become 1; a huge
  // start such as 1e300 is kept as given.
  const Case cases[] = {{0, 0, 0, 1},     {-5, 3, 0, 3},        {std::nan(""), -1, 0, 1},
                        {250, 1, 250, 1}, {1e300, 2, 1e300, 2}, {0, INT_MIN, 0, 1}};
  for (const Case& c : cases) {
    auto channel = play(sound, c.start, c.loops, nullptr);
    EXPECT_EQ(channel->sound, sound);
    EXPECT_EQ(channel->position, c.want_position);
    EXPECT_EQ(channel->loops, c.want_loops);
    EXPECT_TRUE(channel->playing);
    EXPECT_EQ(channel->transform->volume, 1);
    EXPECT_EQ(channel->transform->right_to_right, 1);
    EXPECT_EQ(channel->voice, nullptr) << "no device, no voice";
    // Each new channel is appended to the engine's list.
    EXPECT_EQ(engine().channels().back(), channel);
  }
}

TEST_F(Channels, PlayCopiesTheTransform) {
  auto sound = sound_of(1000);
  audio::SoundTransform t;
  t.volume = 0.25;
  t.pan = -0.5;
  t.left_to_right = 0.75;
  auto channel = play(sound, 0, 1, &t);
  // Changing the caller's transform after play leaves the channel's values alone, so play stored
  // its own copy.
  t.volume = 0.9;
  EXPECT_EQ(channel->transform->volume, 0.25);
  EXPECT_EQ(channel->transform->pan, -0.5);
  EXPECT_EQ(channel->transform->left_to_right, 0.75);
  EXPECT_NE(channel->transform.get(), &t);
}

TEST_F(Channels, LoopsAndCompletionFollowGameTime) {
  struct Case {
    const char* name;
    double duration, start;
    int loops;
    double dt;
    std::vector<double> positions;  // after each update; the last update completes
  };
  // With 3 passes of 1000 ms in 400 ms steps, time runs 400, 800, 1200 (wraps to 200), 1600, 2000
  // (0), 2400 and 2800; then 3200 passes the 3000 ms end, so the position stops at the duration,
  // 1000. Starting at 600 in 500 ms steps, 1100 wraps to 100, then 600, then 1100 passes the end
  // of the second pass.
  const Case cases[] = {
      {"three loops in 400 ms steps", 1000, 0, 3, 0.4, {400, 800, 200, 600, 0, 400, 800, 1000}},
      {"one update over two passes", 1000, 0, 2, 2.5, {1000}},
      {"start counts in the first pass only", 1000, 600, 2, 0.5, {100, 600, 1000}},
      {"empty sound completes at once", 0, 0, 5, 0.016, {0}},
  };
  for (const Case& c : cases) {
    completed.clear();
    auto channel = play(sound_of(c.duration), c.start, c.loops, nullptr);
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
      // dt is in seconds, while positions are in milliseconds.
      engine().update(c.dt);
      EXPECT_DOUBLE_EQ(channel->position, c.positions[i]) << c.name << ", update " << i + 1;
      const bool last = i + 1 == c.positions.size();
      EXPECT_EQ(channel->playing, !last) << c.name << ", update " << i + 1;
      EXPECT_EQ(completed.size(), last ? 1u : 0u) << c.name << ", update " << i + 1;
    }
    EXPECT_EQ(completed.size(), 1u);
    if (!completed.empty()) {
      EXPECT_EQ(completed[0], channel.get());
    }
    // A completed channel leaves the engine's list in the same update that completes it.
    EXPECT_TRUE(engine().channels().empty()) << c.name;
  }
}

// A script's start position far beyond the data, with the largest loop count: one update settles
// it, instead of subtracting one pass at a time.
TEST_F(Channels, HugeStartWithHugeLoopCountCompletesInOneUpdate) {
  for (double start : {1e15, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max()}) {
    completed.clear();
    auto channel = play(sound_of(1000), start, INT_MAX, nullptr);
    engine().update(0.016);
    EXPECT_FALSE(channel->playing) << start;
    // Completion leaves the position at the sound's duration, not at the huge start value.
    EXPECT_EQ(channel->position, 1000) << start;
    EXPECT_EQ(completed.size(), 1u) << start;
  }
}

TEST_F(Channels, StoppedChannelsLeaveWithoutAnEvent) {
  auto a = play(sound_of(1000), 0, 1, nullptr);
  auto b = play(sound_of(1000), 0, 1, nullptr);
  engine().update(0.1);
  a->stop();
  EXPECT_EQ(engine().channels().size(), 2u) << "stop takes effect at the next update";
  engine().update(0.1);
  ASSERT_EQ(engine().channels().size(), 1u);
  EXPECT_EQ(engine().channels()[0], b);
  EXPECT_EQ(a->position, 100) << "a stopped channel keeps its position";
  a->stop();  // again, on a retired channel: nothing changes
  engine().update(2);
  // Only b reaches its end and raises an event; a was stopped and retired without one.
  EXPECT_EQ(completed, std::vector<as3::EventDispatcher*>{b.get()});
}

TEST_F(Channels, StopAllSendsNoEvents) {
  auto a = play(sound_of(1000), 0, 1, nullptr);
  // A zero-length sound would complete at the next update, but stop_all removes it first, so no
  // event ever follows.
  auto b = play(sound_of(0), 0, 1, nullptr);
  engine().stop_all();
  EXPECT_TRUE(engine().channels().empty());
  EXPECT_FALSE(a->playing);
  EXPECT_FALSE(b->playing);
  engine().update(5);
  EXPECT_TRUE(completed.empty());
}

// Listeners run after the list is settled: one may start new sounds.
TEST_F(Channels, CompletionListenerMayStartASound) {
  auto sound = sound_of(100);
  as3::Ref<audio::SoundChannel> started;
  // The listener plays again the same sound that just completed.
  log.also = [&](audio::SoundChannel&) { started = play(sound, 0, 1, nullptr); };
  auto first = play(sound, 0, 1, nullptr);
  engine().update(0.2);
  ASSERT_NE(started, nullptr);
  ASSERT_EQ(engine().channels().size(), 1u);
  EXPECT_EQ(engine().channels()[0], started);
  // The new channel was added after this update moved time forward, so it is still at 0 and first
  // advances at the next update.
  EXPECT_EQ(started->position, 0);
}

// A listener's error leaves the update; the list is settled and the other completed channels of
// that update get no event.
TEST_F(Channels, ListenerErrorLeavesTheUpdate) {
  int calls = 0;
  log.also = [&](audio::SoundChannel&) {
    ++calls;
    throw as3::Error("Error: listener");
  };
  auto a = play(sound_of(100), 0, 1, nullptr);
  auto b = play(sound_of(100), 0, 1, nullptr);
  auto c = play(sound_of(1000), 0, 1, nullptr);
  // Both 100 ms channels complete within the 500 ms step; the first listener call throws out of
  // update.
  EXPECT_THROW(engine().update(0.5), as3::Error);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(engine().channels().size(), 1u);
  EXPECT_EQ(engine().channels()[0], c);
  // The channel whose event never ran is still marked as not playing and has left the list.
  EXPECT_FALSE(b->playing);
}

}  // namespace
