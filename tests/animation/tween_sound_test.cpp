/*
 * Tests TweenSound, which moves a sound channel's volume from a start value to an end value
 * through a named transition, writing a sound transform to the channel at each step. The fixture
 * makes one channel per test and a make helper whose callbacks log each event, appending the
 * channel volume to each update, so a test reads the step sequence from the log. Later tests cover
 * reset, completion and removal in jugglers, and the script-facing class with its pool.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/tween_sound.h"
#include "audio/sound.h"
#include "script/ref.h"
#include "tests/animation/animation_fixture.h"

namespace animation_test {
namespace {

using animation::TweenSound;

class TweenSoundTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    channel = audio::make_sound_channel();
    channel_value = Value::object(channel);
  }
  // A tween of the channel with logging callbacks; each update logs the channel's volume.
  as3::Ref<TweenSound> make(double time, const std::string& transition = "linear") {
    auto tween = as3::make_ref<TweenSound>();
    // The native reset takes the transition before the time, the reverse of the script method's
    // order in ScriptMembers.
    tween->reset(channel_value, transition, time);
    tween->callbacks.on_start = log.callback("start");
    tween->callbacks.on_update = log.callback("update", [this](auto) {
      log.lines.back() += " " + as3::to_string(num(channel->transform->volume));
    });
    tween->callbacks.on_complete = log.callback("complete");
    return tween;
  }
  as3::Ref<audio::SoundChannel> channel;
  Value channel_value;
  Log log;
};

TEST_F(TweenSoundTest, FadesTheChannelVolume) {
  channel->transform->volume = 0.75;
  channel->transform->pan = -1;
  auto tween = make(2);
  tween->fade_to(0.25);
  // fade_to reads the channel's present volume, 0.75, as the start; one second of two then gives
  // 0.75 + (0.25 - 0.75) * 0.5 = 0.5.
  EXPECT_DOUBLE_EQ(tween->start_volume, 0.75);
  tween->advance_time(0);  // nothing
  EXPECT_TRUE(log.lines.empty());
  tween->advance_time(1);
  EXPECT_EQ(log.joined(), "start; update 0.5");
  EXPECT_EQ(channel->transform->pan, 0);  // every step writes a whole fresh transform
  tween->advance_time(5);                 // overshoots: exactly the end volume, the surplus kept in the time
  EXPECT_EQ(log.joined(), "start; update 0.5; update 0.25; complete");
  // The time becomes 1 + 5 = 6 rather than being capped at the total of 2, while the volume stops
  // at the end value.
  EXPECT_DOUBLE_EQ(tween->current_time, 6);
  EXPECT_TRUE(tween->is_complete());
  // A completed tween ignores further steps, so the log keeps its four lines.
  tween->advance_time(1);
  EXPECT_EQ(log.lines.size(), 4u);

  // Never faded: from 0 to 0.
  auto silent = make(1);
  // Without fade_to both volumes are 0, so the first step overwrites the 1 set here.
  channel->transform->volume = 1;
  silent->advance_time(0.5);
  EXPECT_EQ(channel->transform->volume, 0);
}

TEST_F(TweenSoundTest, DelayedStartCallsOnStartAtZeroAndAfter) {
  auto tween = make(2);
  tween->start_volume = 0.25;
  tween->end_volume = 1;
  // A negative time acts as a delay: the first half step reaches only -0.5, the next reaches 0 and
  // starts at ratio 0 (volume 0.25), and the third gives 0.25 + 0.75 * 0.25 = 0.4375, logging
  // start again.
  tween->current_time = -1;
  tween->advance_time(0.5);
  EXPECT_TRUE(log.lines.empty());
  tween->advance_time(0.5);
  tween->advance_time(0.5);
  EXPECT_EQ(log.joined(), "start; update 0.25; start; update 0.4375");
}

TEST_F(TweenSoundTest, ResetKeepsItsTransformAndVolumes) {
  auto tween = make(0);
  // A time of 0 is raised to the 0.0001 minimum, as is the -1 given to the later reset.
  EXPECT_DOUBLE_EQ(tween->total_time, 0.0001);
  Value transform = tween->sound_transform;
  ASSERT_NE(transform.object_as<audio::SoundTransform>(), nullptr);
  tween->end_volume = 0.5;
  tween->reset(channel_value, "easeIn", -1);
  EXPECT_EQ(tween->sound_transform.object_ptr(), transform.object_ptr());
  EXPECT_EQ(tween->end_volume, 0.5);
  EXPECT_TRUE(tween->callbacks.on_update.is_null());
  // One step of the minimum time completes; easeIn(1) = 1 puts the kept end volume 0.5 on the
  // channel and in the reused transform object.
  tween->advance_time(0.0001);
  EXPECT_EQ(channel->transform->volume, 0.5);
  EXPECT_EQ(transform.object_as<audio::SoundTransform>()->volume, 0.5);
}

TEST_F(TweenSoundTest, CompletionInTheDefaultJugglerClearsIt) {
  auto tween = make(1);
  Value args = array({str("a")});
  tween->callbacks.on_complete_args = args;
  tween->add_listener("x", log.callback("listener"));
  // In the default juggler, completion also clears the tween: the args array is emptied in place,
  // the target, callbacks and listeners become null or empty, and only the sound transform stays.
  // The log's "complete a" shows the args were passed first.
  animation::default_juggler()->add(tween);
  animation::default_juggler()->advance_time(1);
  EXPECT_EQ(log.joined(), "start; update 0; complete a");
  EXPECT_FALSE(animation::default_juggler()->contains(tween.get()));
  EXPECT_TRUE(args.object_as<as3::Array>()->elements.empty());  // emptied in place
  EXPECT_TRUE(tween->target.is_null() && tween->callbacks.on_complete.is_null() &&
              tween->callbacks.on_start_args.is_null());
  EXPECT_TRUE(tween->listeners.empty());
  EXPECT_TRUE(tween->sound_transform.is_object());

  // In another juggler nothing is cleared and the entry stays.
  animation::Juggler other;
  auto kept = make(1);
  other.add(kept);
  // Two seconds exceed the one-second tween, yet this juggler keeps both the entry and the target.
  other.advance_time(2);
  EXPECT_TRUE(other.contains(kept.get()));
  EXPECT_TRUE(kept->target.is_object());
}

TEST_F(TweenSoundTest, OnCompleteCannotKeepItInTheDefaultJuggler) {
  auto tween = make(1);
  // on_complete re-arms the tween and adds it again. The add is ignored because the tween is still
  // listed, and the clearing that follows removes it and nulls what this reset set up.
  tween->callbacks.on_complete = log.callback("complete", [&](auto) {
    tween->reset(channel_value, "linear", 1);
    tween->callbacks.on_update = log.callback("again");
    animation::default_juggler()->add(tween);  // still there: ignored
  });
  animation::default_juggler()->add(tween);
  animation::default_juggler()->advance_time(1);
  EXPECT_FALSE(animation::default_juggler()->contains(tween.get()));
  EXPECT_TRUE(tween->target.is_null() && tween->callbacks.on_update.is_null());
}

TEST_F(TweenSoundTest, RemovedByTargetItDropsItsReferences) {
  animation::Juggler juggler;
  auto tween = make(1);
  juggler.add(tween);
  EXPECT_FALSE(juggler.contains_tweens(channel_value));  // only Tweens count there
  // remove_tweens still takes the TweenSound off by its target and drops its references.
  juggler.remove_tweens(channel_value);
  EXPECT_FALSE(juggler.contains(tween.get()));
  EXPECT_TRUE(tween->target.is_null() && tween->callbacks.on_update.is_null());
}

TEST_F(TweenSoundTest, ScriptMembers) {
  using animation::tween_sound_native_class;
  Value made = construct(tween_sound_native_class, {channel_value, num(2)});
  EXPECT_EQ(as3::to_string(get(tween_sound_native_class, "transition", made)), "linear");
  EXPECT_EQ(get(tween_sound_native_class, "totalTime", made).as_number(), 2);
  EXPECT_EQ(error_of([&] { as3::set_property_by_name(vm(), made, "transition", str("easeIn")); }),
            "ReferenceError: property transition of starling.animation.TweenSound is read only");
  // The script reset takes the time before the transition and returns the same object.
  Value same = call(tween_sound_native_class, "reset", made, {channel_value, num(1), str("easeOut")});
  EXPECT_EQ(same.object_ptr(), made.object_ptr());
  // fadeFrom(1, 0) starts at 1 whatever the channel holds, so the 0.3 set next is ignored; half of
  // one second with easeOut gives 1 + (0 - 1) * 0.875 = 0.125.
  call(tween_sound_native_class, "fadeFrom", made, {num(1), num(0)});
  channel->transform->volume = 0.3;
  call(tween_sound_native_class, "advanceTime", made, {num(0.5)});
  EXPECT_DOUBLE_EQ(channel->transform->volume, 1 - (1 - 0.125));  // easeOut(0.5) = 0.875
  EXPECT_FALSE(get(tween_sound_native_class, "isComplete", made).as_boolean());
  call(tween_sound_native_class, "fadeTo", made, {num(1)});
  // fadeTo takes the channel's present volume, 0.125, as the new start.
  EXPECT_DOUBLE_EQ(made.object_as<TweenSound>()->start_volume, 0.125);

  Value a = call_static(tween_sound_native_class, "fromPool", {channel_value, num(1)});
  Value b = call_static(tween_sound_native_class, "fromPool", {channel_value, num(1)});
  // Two draws with nothing returned in between give distinct objects.
  EXPECT_NE(a.object_ptr(), b.object_ptr());
  call_static(tween_sound_native_class, "toPool", {num(3)});
  set(tween_sound_native_class, "onUpdate", a, log.callback("u"));
  // Returning a to the pool clears its callbacks and target, so later steps fail on the null
  // target.
  call_static(tween_sound_native_class, "toPool", {a});
  EXPECT_TRUE(get(tween_sound_native_class, "onUpdate", a).is_null());
  EXPECT_EQ(error_of([&] { call(tween_sound_native_class, "advanceTime", a, {num(0.5)}); }),
            "TypeError: cannot set property soundTransform of null");
  EXPECT_EQ(error_of([&] { call(tween_sound_native_class, "fadeTo", a, {num(0.5)}); }),
            "TypeError: cannot access property soundTransform of null");

  // Construction accepts a null transition; the invalid-transition error comes only at the first
  // advanceTime, naming "null".
  Value wrong = construct(tween_sound_native_class, {channel_value, num(1), Value::null()});
  EXPECT_EQ(error_of([&] { call(tween_sound_native_class, "advanceTime", wrong, {num(0.5)}); }),
            "ArgumentError: Invalid transiton: null");
}

}  // namespace
}  // namespace animation_test
