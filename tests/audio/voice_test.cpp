// One voice decoding, resampling and weighting real lame-encoded tones, mixed in callback-sized
// chunks and compared sample for sample with the whole file decoded at once; the voice's bounds on
// hostile data and start positions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/sound.h"
#include "tests/audio/audio_fixture.h"

namespace {

using audio::Voice;
using audio_test::expected_output;
using audio_test::Gains;
using audio_test::tone;

audio::Mp3Bytes shared_bytes(std::vector<uint8_t> bytes) {
  return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

// Everything the voice adds, chunk after chunk, until it finishes (at most `max_chunks`).
std::vector<float> run_voice(Voice& voice, int chunk, int max_chunks = 100000) {
  std::vector<float> out;
  for (int i = 0; i < max_chunks && !voice.finished; ++i) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(chunk) * 2, 0.0f);
    voice.mix_into(out.data() + at, chunk);
  }
  return out;
}

// `got` starts with `want` and holds nothing but silence after it.
void expect_starts_with(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_GE(got.size(), want.size());
  ASSERT_GT(want.size(), 1000u);
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i], want[i]) << "sample " << i << " (frame " << i / 2 << ")";
  }
  for (std::size_t i = want.size(); i < got.size(); ++i)
    ASSERT_EQ(got[i], 0.0f) << "sample " << i;
}

Gains gains_of(const audio::SoundTransform& t) {
  Voice v(shared_bytes({}));
  v.set_gains(t);
  return {v.gain_ll, v.gain_lr, v.gain_rl, v.gain_rr};
}

struct MixCase {
  const char* name;
  const char* file;
  double volume, pan, left_to_right, right_to_left;
  int loops;
  double start_ms;
  int chunk;
};

class VoiceMix : public ::testing::TestWithParam<MixCase> {};

TEST_P(VoiceMix, MatchesTheWholeFileDecodedAtOnce) {
  const MixCase& c = GetParam();
  const std::vector<uint8_t> bytes = tone(c.file);
  const audio_test::Pcm pcm = audio_test::decode_all(bytes);
  audio::SoundTransform transform;
  transform.volume = c.volume;
  transform.pan = c.pan;
  transform.left_to_right = c.left_to_right;
  transform.right_to_left = c.right_to_left;

  Voice voice(shared_bytes(bytes));
  voice.start_at(c.start_ms, audio::mp3_duration_ms(bytes.data(), static_cast<unsigned>(bytes.size())),
                 c.loops);
  voice.set_gains(transform);
  const int64_t skip = static_cast<int64_t>(c.start_ms * 44100 / 1000);
  expect_starts_with(run_voice(voice, c.chunk), expected_output(pcm, c.loops, skip, gains_of(transform)));
}

INSTANTIATE_TEST_SUITE_P(
    Tones, VoiceMix,
    ::testing::Values(MixCase{"stereo44", "tone44.mp3", 1, 0, 0, 0, 1, 0, 1024},
                      MixCase{"mono22_step_half", "tone22.mp3", 1, 0, 0, 0, 1, 0, 1024},
                      MixCase{"one_frame_callbacks", "tone22.mp3", 1, 0, 0, 0, 1, 0, 1},
                      MixCase{"odd_callbacks", "tone44.mp3", 1, 0, 0, 0, 1, 0, 333},
                      MixCase{"volume_half_pan_right", "tone44.mp3", 0.5, 0.5, 0, 0, 1, 0, 1024},
                      MixCase{"pan_left_crossed", "tone44.mp3", 1, -1, 0.5, 0.25, 1, 0, 1024},
                      MixCase{"three_loops", "tone22.mp3", 1, 0, 0, 0, 3, 0, 4096},
                      MixCase{"start_500ms_44", "tone44.mp3", 1, 0, 0, 0, 1, 500, 1024},
                      MixCase{"start_500ms_22", "tone22.mp3", 1, 0, 0, 0, 1, 500, 777},
                      MixCase{"start_500ms_looped", "tone44.mp3", 0.7, 0.2, 0, 0, 2, 500, 512},
                      // Far into the data the voice still plays from its first callback on.
                      MixCase{"start_5s_44", "long44.mp3", 1, 0, 0, 0, 1, 5000, 1024},
                      MixCase{"start_15s_44", "long44.mp3", 1, 0, 0, 0, 1, 15000, 4096},
                      MixCase{"start_5s_22_reservoir", "long22.mp3", 1, 0, 0, 0, 1, 5000, 1024},
                      MixCase{"start_15s_22_reservoir", "long22.mp3", 1, 0, 0, 0, 1, 15000, 333}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Voice, HalfRateSourceAlternatesSamplesAndMidpoints) {
  const std::vector<uint8_t> bytes = tone("tone22.mp3");
  const audio_test::Pcm pcm = audio_test::decode_all(bytes);
  ASSERT_EQ(pcm.rate, 22050);
  Voice voice(shared_bytes(bytes));
  const std::vector<float> out = run_voice(voice, 4096);
  ASSERT_GT(out.size(), 4000u);
  EXPECT_EQ(out[0], 0.0f);  // the first output sample is silent
  for (std::size_t i = 1; i < 2000; ++i) {
    const float left = out[2 * i];
    const std::size_t j = i / 2;
    if (i % 2 == 0) {
      EXPECT_EQ(left, pcm.left[j - 1]) << "output " << i;
    } else {
      const float before = j >= 1 ? pcm.left[j - 1] : 0.0f;
      EXPECT_NEAR(left, (before + pcm.left[j]) / 2, 1e-6) << "output " << i;
    }
    EXPECT_EQ(out[2 * i + 1], left) << "mono feeds both sides";
  }
}

TEST(Voice, GainsFromVolumePanAndShares) {
  struct Case {
    double volume, pan, ll, lr, rl, rr;
    float want_ll, want_lr, want_rl, want_rr;
  };
  const Case cases[] = {
      {1, 0.5, 1, 0, 0, 1, 0.5f, 0, 0, 1},     // pan right: left at 1 - p
      {1, -1, 1, 0, 0, 1, 1, 0, 0, 0},         // full left
      {0.5, 0, 1, 0, 0, 1, 0.5f, 0, 0, 0.5f},  // volume alone
      {1, 0.5, 1, 1, 1, 1, 0.5f, 1, 0.5f, 1},  // shares take the gain of their output side
  };
  for (const Case& c : cases) {
    audio::SoundTransform t;
    t.volume = c.volume;
    t.pan = c.pan;
    t.left_to_left = c.ll;
    t.left_to_right = c.lr;
    t.right_to_left = c.rl;
    t.right_to_right = c.rr;
    const Gains g = gains_of(t);
    EXPECT_EQ(g.ll, c.want_ll);
    EXPECT_EQ(g.lr, c.want_lr);
    EXPECT_EQ(g.rl, c.want_rl);
    EXPECT_EQ(g.rr, c.want_rr);
  }
}

// Data that never yields a sample, played with the largest loop count, ends within one callback
// instead of being scanned again once per loop.
TEST(Voice, DataWithoutSamplesEndsInItsFirstCallbackWhateverTheLoopCount) {
  std::vector<uint8_t> id3_only = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
  id3_only.resize(30, 0);
  std::vector<uint8_t> junk(1 << 18);
  uint32_t x = 12345;
  for (auto& b : junk) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  const std::vector<std::vector<uint8_t>> inputs = {std::vector<uint8_t>(1 << 18, 0), id3_only, junk,
                                                    std::vector<uint8_t>(3, 0xFF)};
  for (const auto& bytes : inputs) {
    Voice voice(shared_bytes(bytes));
    voice.start_at(0, 0, INT_MAX);
    std::vector<float> out(2048, 0.0f);
    voice.mix_into(out.data(), 1024);
    EXPECT_TRUE(voice.finished) << bytes.size() << " bytes";
  }
}

// Start positions from script: beyond every pass (+Infinity passes "more than 0") nothing plays, and
// no value reaches an undefined conversion.
TEST(Voice, StartBeyondTheLastPassPlaysNothing) {
  const std::vector<uint8_t> bytes = tone("tone44.mp3");
  const double d = audio::mp3_duration_ms(bytes.data(), static_cast<unsigned>(bytes.size()));
  struct Case {
    double start;
    int loops;
  };
  const Case cases[] = {{std::numeric_limits<double>::infinity(), 1},
                        {std::numeric_limits<double>::infinity(), INT_MAX},
                        {1e300, INT_MAX},
                        {d, 1},
                        {3 * d, 3},
                        {std::numeric_limits<double>::max(), 2}};
  for (const Case& c : cases) {
    Voice voice(shared_bytes(bytes));
    voice.start_at(c.start, d, c.loops);
    EXPECT_TRUE(voice.finished) << c.start << " x" << c.loops;
    std::vector<float> out(2048, 0.0f);
    voice.mix_into(out.data(), 1024);
    EXPECT_EQ(audio_test::first_sound(out), 1024u);
  }
}

TEST(Voice, StartInALaterPassPlaysTheRestOfThatPassAndThoseAfter) {
  const std::vector<uint8_t> bytes = tone("tone44.mp3");
  const audio_test::Pcm pcm = audio_test::decode_all(bytes);
  const double d = audio::mp3_duration_ms(bytes.data(), static_cast<unsigned>(bytes.size()));
  Voice voice(shared_bytes(bytes));
  voice.start_at(2.5 * d, d, 4);
  EXPECT_EQ(voice.loops_left, 2);
  const std::vector<float> got = run_voice(voice, 1024);
  // Sample by sample, 2.5 passes of the file are skipped; the voice drops the two whole passes at
  // once and may land a sample away from that count.
  const std::vector<float> want = expected_output(pcm, 4, static_cast<int64_t>(pcm.left.size() * 5 / 2));
  bool matched = false;
  for (int64_t shift = -2; shift <= 2 && !matched; ++shift) {
    const int64_t from = shift > 0 ? 2 * shift : 0, to = shift < 0 ? -2 * shift : 0;
    if (want.size() < 4000 + static_cast<std::size_t>(from)) continue;
    matched = std::equal(want.begin() + from, want.end() - 8, got.begin() + to);
  }
  EXPECT_TRUE(matched);
}

// Where the data stops being a run of like frames (here a block of junk after frame 100, 2.6 s in),
// the start is decoded towards, a bounded number of frames per callback: the voice stays silent
// meanwhile and then plays from the right sample.
TEST(Voice, SkipThroughDataThatIsNotAFrameRunSpreadsOverCallbacks) {
  std::vector<uint8_t> bytes = tone("long44.mp3");
  std::size_t at = 0;
  audio::Mp3FrameHeader header;
  for (int frame = 0; frame < 100; ++frame) {
    ASSERT_TRUE(audio::read_mp3_frame_header(bytes.data() + at, bytes.size() - at, header));
    at += static_cast<std::size_t>(header.length);
  }
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 300, 0x55);
  const audio_test::Pcm pcm = audio_test::decode_all(bytes);
  Voice voice(shared_bytes(bytes));
  voice.start_at(10000, audio::mp3_duration_ms(bytes.data(), static_cast<unsigned>(bytes.size())), 1);
  const std::vector<float> got = run_voice(voice, 1024);
  const std::size_t silent = audio_test::first_sound(got);
  ASSERT_GE(silent, 1024u) << "the first callback only skips";
  const std::vector<float> want = expected_output(pcm, 1, 10000 * 441 / 10);
  const std::size_t lead = audio_test::first_sound(want);
  ASSERT_EQ((silent - lead) % 1024, 0u);
  expect_starts_with(
      std::vector<float>(got.begin() + 2 * static_cast<std::ptrdiff_t>(silent - lead), got.end()), want);
}

}  // namespace
