// flash.media through the script's own entry points: construction, properties, play's argument
// conversions, the channel's transform copies and peaks, SoundMixer, and the receiver checks.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/sound.h"
#include "audio_fixture.h"
#include "natives/classes.h"
#include "script/abc_file.h"
#include "script/error.h"
#include "script/value.h"
#include "script/vm.h"
#include "tests/support/script_fixture.h"

namespace {

using as3::Value;
using script_test::num;
using script_test::str;

// Builds one Vm on first use with the flash.media natives registered, so every helper below can
// look up and construct those classes through it; the machine is never deleted and is shared by
// all tests.
as3::Vm& vm() {
  static as3::Vm* machine = [] {
    auto* m = new as3::Vm(as3::AbcFile{});
    natives::register_media(*m);
    return m;
  }();
  return *machine;
}

// Constructs a class by prefixing "flash.media." to the given name and passing the script
// arguments unchanged, as a script's own construction would.
Value make(std::string_view cls, std::vector<Value> args = {}) {
  return vm().construct(vm().get_definition(std::string("flash.media.") + std::string(cls)), args);
}
// The get, set and call helpers go through the by-name property paths, so getters, setters and
// methods are reached as a script would reach them.
Value get(const Value& object, std::string_view name) {
  return as3::get_property_by_name(vm(), object, name);
}
void set(const Value& object, std::string_view name, const Value& value) {
  as3::set_property_by_name(vm(), object, name, value);
}
Value call(const Value& object, std::string_view name, std::vector<Value> args = {}) {
  return as3::call_property_by_name(vm(), object, name, args);
}
double number(const Value& v) {
  return as3::to_number(v);
}

// TearDown stops every channel on the shared engine, so tests that check channels() for emptiness
// or a count of one never see channels left by an earlier test.
class Media : public ::testing::Test {
 protected:
  void TearDown() override { audio::AudioEngine::instance().stop_all(); }

  // Each call wraps the tone22 bytes in a new Sound object.
  static Value tone_sound() {
    const std::vector<uint8_t> bytes = audio_test::tone("tone22.mp3");
    return as3::make_object_value(audio::make_sound("tone22", bytes.data(), bytes.size()));
  }
};

TEST_F(Media, SoundTransformConstruction) {
  struct Case {
    const char* name;
    std::vector<Value> args;
    double volume, pan;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Undefined keeps the default volume of 1 while null converts to 0; text goes through number
  // conversion, so "0.25" gives 0.25 and "x" gives a NaN pan.
  const Case cases[] = {
      {"no arguments", {}, 1, 0},
      {"volume only", {num(0.5)}, 0.5, 0},
      {"undefined volume", {Value(), num(-1)}, 1, -1},
      {"null is 0", {Value::null()}, 0, 0},
      {"text", {str("0.25"), str("x")}, 0.25, nan},
  };
  for (const Case& c : cases) {
    const Value t = make("SoundTransform", c.args);
    // NaN never compares equal to itself, so a NaN expectation is checked with isnan.
    if (std::isnan(c.pan)) {
      EXPECT_TRUE(std::isnan(number(get(t, "pan")))) << c.name;
    } else {
      EXPECT_EQ(number(get(t, "pan")), c.pan) << c.name;
    }
    EXPECT_EQ(number(get(t, "volume")), c.volume) << c.name;
    // In every case the four channel gains keep 1, 0, 0, 1 whatever the constructor was given.
    EXPECT_EQ(number(get(t, "leftToLeft")), 1) << c.name;
    EXPECT_EQ(number(get(t, "leftToRight")), 0) << c.name;
    EXPECT_EQ(number(get(t, "rightToLeft")), 0) << c.name;
    EXPECT_EQ(number(get(t, "rightToRight")), 1) << c.name;
  }
}

TEST_F(Media, SoundTransformProperties) {
  const Value t = make("SoundTransform");
  for (const char* name : {"volume", "pan", "leftToLeft", "leftToRight", "rightToLeft", "rightToRight"}) {
    set(t, name, str("0.375"));
    EXPECT_EQ(number(get(t, name)), 0.375) << name;
    // A setter called without a value stores NaN.
    audio::sound_transform_native_class.find_member(name)->setter(vm(), t, {});
    EXPECT_TRUE(std::isnan(number(get(t, name)))) << name;
  }
}

// A script-made Sound has no bytes, yet play still returns a channel; a single update completes
// it, leaving position 0 and playing false.
TEST_F(Media, ScriptMadeSoundIsEmptyAndCompletesAtOnce) {
  const Value sound = make("Sound");
  EXPECT_EQ(number(get(sound, "length")), 0);
  EXPECT_EQ(number(get(sound, "bytesLoaded")), 0);
  EXPECT_EQ(number(get(sound, "bytesTotal")), 0);
  const Value channel = call(sound, "play");
  ASSERT_NE(channel.object_as<audio::SoundChannel>(), nullptr);
  audio::AudioEngine::instance().update(0.016);
  EXPECT_EQ(number(get(channel, "position")), 0);
  EXPECT_FALSE(channel.object_as<audio::SoundChannel>()->playing);
}

// The whole buffer is handed over at once, so bytesLoaded equals bytesTotal; length reports the
// decoded duration.
TEST_F(Media, SoundSizesAndLength) {
  const Value sound = tone_sound();
  const auto* s = sound.object_as<audio::Sound>();
  EXPECT_EQ(number(get(sound, "bytesTotal")), static_cast<double>(s->bytes->size()));
  EXPECT_EQ(number(get(sound, "bytesLoaded")), static_cast<double>(s->bytes->size()));
  EXPECT_EQ(number(get(sound, "length")), s->duration);
  EXPECT_GT(s->duration, 700);
}

TEST_F(Media, PlayArguments) {
  const Value sound = tone_sound();
  const Value transform = make("SoundTransform", {num(0.25), num(0.5)});
  const Value plain = vm().construct(vm().get_definition("Object"), {});
  struct Case {
    const char* name;
    std::vector<Value> args;
    double position;
    int loops;
    double volume;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Loops are truncated toward zero, so 2.9 gives 2, and -1 and NaN fall back to 1 while 1e20
  // saturates at INT_MAX; the start position is converted from text and an infinite one is kept as
  // it is; only a SoundTransform third argument supplies a volume, and null or a plain object
  // leaves 1.
  const Case cases[] = {
      {"none", {}, 0, 1, 1},
      {"loops 2.9 plays two passes", {num(0), num(2.9)}, 0, 2, 1},
      {"loops -1 plays once", {num(0), num(-1)}, 0, 1, 1},
      {"NaN loops", {num(0), num(std::nan(""))}, 0, 1, 1},
      {"loops beyond int saturate", {num(0), num(1e20)}, 0, INT_MAX, 1},
      {"start as text", {str("250")}, 250, 1, 1},
      {"infinite start", {num(inf), num(3)}, inf, 3, 1},
      {"transform copied", {num(0), num(0), transform}, 0, 1, 0.25},
      {"null transform", {num(0), num(0), Value::null()}, 0, 1, 1},
      {"other object", {num(0), num(0), plain}, 0, 1, 1},
      {"undefined", {Value(), Value(), Value()}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    const Value channel = call(sound, "play", c.args);
    const auto* ch = channel.object_as<audio::SoundChannel>();
    ASSERT_NE(ch, nullptr) << c.name;
    EXPECT_EQ(ch->position, c.position) << c.name;
    EXPECT_EQ(ch->loops, c.loops) << c.name;
    EXPECT_EQ(ch->transform->volume, c.volume) << c.name;
    // Even when values come from the passed transform, the channel holds its own object, never the
    // one it was given.
    EXPECT_NE(ch->transform.get(), transform.object_ptr()) << c.name;
  }
}

TEST_F(Media, ChannelTransformIsCopiedBothWays) {
  const Value channel = call(tone_sound(), "play");
  auto* ch = channel.object_as<audio::SoundChannel>();
  const Value copy = get(channel, "soundTransform");
  EXPECT_EQ(number(get(copy, "volume")), 1);
  set(copy, "volume", num(0));
  EXPECT_EQ(ch->transform->volume, 1) << "the getter hands out a copy";
  set(channel, "soundTransform", copy);
  EXPECT_EQ(ch->transform->volume, 0) << "assigning copies the values in";
  // The cast lets the channel's transform pointer be compared with the copy's object pointer.
  EXPECT_NE(static_cast<as3::Object*>(ch->transform.get()), copy.object_ptr());
  set(channel, "soundTransform", str("loud"));
  set(channel, "soundTransform", Value::null());
  // Text and null are ignored, so the volume of 0 assigned earlier remains.
  EXPECT_EQ(ch->transform->volume, 0) << "anything but a SoundTransform is ignored";
  // With volume 0 the peak reads 0 even while the channel is playing.
  EXPECT_EQ(number(get(channel, "leftPeak")), 0);
}

// While playing, both peaks equal the transform volume; stop zeroes them immediately, but the
// channel stays in the engine's list until the next update retires it.
TEST_F(Media, PeaksReadTheVolumeWhilePlaying) {
  const Value channel = call(tone_sound(), "play", {num(0), num(1), make("SoundTransform", {num(0.75)})});
  EXPECT_EQ(number(get(channel, "leftPeak")), 0.75);
  EXPECT_EQ(number(get(channel, "rightPeak")), 0.75);
  call(channel, "stop");
  EXPECT_EQ(number(get(channel, "leftPeak")), 0) << "at once, before the next update";
  EXPECT_EQ(number(get(channel, "rightPeak")), 0);
  EXPECT_EQ(audio::AudioEngine::instance().channels().size(), 1u);
  audio::AudioEngine::instance().update(0.016);
  EXPECT_TRUE(audio::AudioEngine::instance().channels().empty());
}

TEST_F(Media, SoundMixer) {
  const Value mixer = vm().get_definition("flash.media.SoundMixer");
  // The playback mode always reads "media", and assigning another mode has no effect.
  EXPECT_EQ(as3::to_string(get(mixer, "audioPlaybackMode")), "media");
  set(mixer, "audioPlaybackMode", str("ambient"));
  EXPECT_EQ(as3::to_string(get(mixer, "audioPlaybackMode")), "media");
  const Value a = call(tone_sound(), "play");
  const Value b = call(tone_sound(), "play");
  // stopAll empties the channel list and clears playing on each channel it held.
  call(mixer, "stopAll");
  EXPECT_TRUE(audio::AudioEngine::instance().channels().empty());
  EXPECT_FALSE(a.object_as<audio::SoundChannel>()->playing);
  EXPECT_FALSE(b.object_as<audio::SoundChannel>()->playing);
}

// SoundChannel and SoundMixer refuse script construction; native members called on the wrong
// receiver throw a TypeError naming that receiver's class or value.
TEST_F(Media, Errors) {
  EXPECT_NE(error_of([] { make("SoundChannel"); }), "no error");
  EXPECT_NE(error_of([] { make("SoundMixer"); }), "no error");
  const Value transform = make("SoundTransform");
  EXPECT_EQ(error_of([&] { audio::sound_native_class.find_member("play")->method(vm(), transform, {}); }),
            "TypeError: receiver is flash.media.SoundTransform");
  EXPECT_EQ(
      error_of([&] { audio::sound_channel_native_class.find_member("stop")->method(vm(), num(3), {}); }),
      "TypeError: receiver is 3");
  EXPECT_EQ(
      error_of([&] { audio::sound_transform_native_class.find_member("pan")->getter(vm(), Value(), {}); }),
      "TypeError: receiver is undefined");
}

}  // namespace
