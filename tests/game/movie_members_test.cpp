// The script members of the timeline classes, driven by a compiled Haxe program (tests/game/haxe):
// the runtime is booted as the player boots it, the asset store holds the timelines below, and the
// program takes its objects from the native class MovieFixture. The lines it prints (and the error
// that ends it) must be those of members.expected.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_engine.h"
#include "game/asset_store.h"
#include "game/classes.h"
#include "game/timeline_object.h"
#include "gfx/gfx.h"
#include "player/runtime_driver.h"
#include "runtime/runtime_globals.h"
#include "runtime/starling.h"
#include "script/bind.h"
#include "script/ref.h"
#include "script/vm.h"
#include "tests/gfx/gl_context.h"
#include "tests/support/booted_runtime.h"
#include "tests/support/haxe_movie.h"
#include "writers/timeline_code.h"

using namespace writers;

namespace {

as3::NativeClass fixture_class;

// The timelines the program plays: 1, five frames, frame k placing image 10 + k at depth k - 1;
// frame 2 with the label "5" and the sound "tick", frame 3 with the label "three", frame 4 adding
// the named image "door". 2, a sprite of an image and the movie 3, which shows one image.
void define_timelines(game::AssetStore& store, gfx::Gfx& gfx) {
  store.strings[3] = "three";
  store.strings[4] = "5";
  store.strings[5] = "tick";
  store.strings[6] = "door";
  TimelineCodeWriter walk(5);
  walk.place({.id = 11, .depth = 0}).end_frame();
  walk.place({.id = 12, .depth = 1}).label(4).named_sound(5).end_frame();
  walk.place({.id = 13, .depth = 2}).label(3).end_frame();
  walk.place({.id = 14, .depth = 3}).place_named(6, {.id = 60, .depth = 9}).end_frame();
  walk.place({.id = 15, .depth = 4}).end_frame().end();
  TimelineCodeWriter sprite(1);
  sprite.place({.id = 70, .depth = 0}).place({.id = 3, .depth = 1, .kind = Placed::timeline}).end_frame();
  TimelineCodeWriter inner(2);
  inner.place({.id = 80, .depth = 0}).end_frame().end_frame().end();

  auto level = as3::make_ref<game::Level>(gfx);
  level->name = "members";
  const TimelineCodeWriter* codes[] = {&walk, &sprite, &inner};
  std::vector<uint8_t>& bytes = level->data.bytes;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const TimelineCodeWriter* code : codes) {
    ranges.emplace_back(bytes.size(), code->size());
    bytes.insert(bytes.end(), code->bytes().begin(), code->bytes().end());
  }
  for (uint16_t id = 1; id <= 3; ++id) {
    const auto [offset, size] = ranges[id - 1];
    const game::ByteSpan span(bytes.data() + offset, size);
    level->data.timelines[id] = span;
    store.timelines[id] = game::TimelineCode{level, span};
  }
  store.levels[level->name] = level;
}

TEST(TimelineMembers, CompiledProgramDrivesTheTimelineClasses) {
  ASSERT_EQ(gl_test::context_error(), "");
  gfx::Gfx gfx;
  as3::AbcFile abc = haxe_movie::read_abc(MOVIE_PATH);
  std::vector<std::string> lines;
  {
    game::AssetStore store(gfx, "/nonexistent", "/nonexistent");
    runtime::runtime_globals().asset_store = &store;
    as3::Vm vm(std::move(abc));
    vm.trace_sink = [&](std::string_view line) { lines.emplace_back(line); };
    as3::Ref<runtime::Starling> runtime = boot_test_runtime(vm);
    if (!game::timeline_movie_native_class.class_object) game::register_timelines(vm);  // unless the boot did
    as3::NativeClass& fixture =
        vm.add_class(fixture_class, "", "MovieFixture", &as3::object_native_class, {});
    as3::bind::static_method(fixture, "object", 1, [&](as3::Vm&, as3::Args args) {
      return as3::Value::object(
          store.acquire_timeline_object(static_cast<uint16_t>(as3::int_arg(args, 0, 0)), false));
    });
    define_timelines(store, gfx);
    try {
      as3::Value doc = vm.construct(vm.get_definition("Korvanel1"), {});
      vm.call_method_by_name(*doc.object_ptr(), "onAddedToStage", {});
    } catch (const std::exception& e) {
      lines.push_back(std::string("error: ") + e.what());
    }
    shut_down_runtime(runtime);
    store.timeline_pool.clear();
  }
  audio::AudioEngine::instance().stop_all();
  runtime::runtime_globals() = runtime::RuntimeGlobals{};
  gfx.release();
  haxe_movie::expect_printed(lines, EXPECTED_PATH);
}

// The receiver checks: a movie member on a sprite fails with the sprite's class, the
// TimelineObject members work on movies and sprites; totalFrames and isPlaying have no setter.
TEST(TimelineMembers, ReceiversAreCheckedByClass) {
  ASSERT_EQ(gl_test::context_error(), "");
  gfx::Gfx gfx;
  {
    as3::Vm vm{as3::AbcFile{}};
    runtime::BootConfig config;
    as3::Ref<runtime::Starling> runtime = player::boot_runtime(vm, config);
    if (!game::timeline_movie_native_class.class_object) game::register_timelines(vm);
    game::AssetStore store(gfx, "/nonexistent", "/nonexistent");
    runtime::runtime_globals().asset_store = &store;
    define_timelines(store, gfx);
    const as3::Value sprite = as3::Value::object(store.acquire_timeline_object(2, false));
    const as3::Value movie = as3::Value::object(store.acquire_timeline_object(1, false));

    const as3::NativeMember* play = game::timeline_movie_native_class.find_member("play");
    ASSERT_NE(play, nullptr);
    std::string error = "no error";
    try {
      play->method(vm, sprite, {});
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, "TypeError: receiver is display.TimelineSprite");

    const as3::NativeMember* tint = game::timeline_object_native_class.find_member("setColorTransform");
    const as3::Value half[] = {as3::Value::number(0.5), as3::Value::number(0.5), as3::Value::number(0.5)};
    for (const as3::Value& target : {sprite, movie}) {
      tint->method(vm, target, half);
      EXPECT_TRUE(target.object_as<game::TimelineObject>()->hasTint);
    }
    for (const char* name : {"totalFrames", "isPlaying"}) {
      const as3::NativeMember* member = game::timeline_movie_native_class.find_member(name);
      ASSERT_NE(member, nullptr) << name;
      EXPECT_TRUE(member->getter) << name;
      EXPECT_FALSE(member->setter) << name;
    }
    shut_down_runtime(runtime);
    store.timeline_pool.clear();
  }
  runtime::runtime_globals() = runtime::RuntimeGlobals{};
  gfx.release();
}

}  // namespace
