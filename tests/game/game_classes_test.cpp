// The game's script classes core.Assets, display.Radodu and Main and the global log, reached by
// name as compiled code reaches them, on a booted runtime over an asset store with real level files:
// argument conversions, lookups, the preload queue, the star field singleton, the error messages,
// and the statics that the shutdown clears.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/sound.h"
#include "display/container.h"
#include "display/quad.h"
#include "game/class_objects.h"
#include "game/classes.h"
#include "game/stars.h"
#include "natives/native_stage.h"
#include "player/runtime_driver.h"
#include "runtime/starling.h"
#include "script/bind.h"
#include "script/ref.h"
#include "script/vm.h"
#include "tests/game/game_levels.h"
#include "tests/game/store_fixture.h"
#include "tests/support/booted_runtime.h"
#include "tests/support/error_of.h"

using namespace writers;

namespace {

using as3::Value;

// The descriptor that boot hands to add_class for the test's core.Global; being at namespace
// scope, the same one serves each machine the fixture boots.
as3::NativeClass scene_holder_class;

// Shorthands for the script string and number arguments that the tables and calls below pass.
Value str(const char* text) {
  return as3::make_string_value(text);
}
Value num(double n) {
  return Value::number(n);
}

// A booted runtime (400 x 300) over the store, with a core.Global whose currentScene the test sets.
class GameClassesTest : public StoreTest {
 protected:
  // The level files are written before boot, so they are in the store's directories when a test
  // calls load_level; a fatal failure in the base setup stops here.
  void SetUp() override {
    StoreTest::SetUp();
    if (HasFatalFailure()) return;
    write(alpha_level(), "alpha");
    write(univerzal_level(), "Univerzal");
    boot();
  }
  void TearDown() override {
    shutdown();
    // Stars speed, rotSpeed and time are statics shared by every test, and scripts may set them
    // through display.Radodu, so they go back to their defaults once the machine is gone.
    game::Stars::speed = game::Stars::kDefaultSpeed;
    game::Stars::rotSpeed = game::Stars::kDefaultRotSpeed;
    game::Stars::time = 1.0;
    StoreTest::TearDown();
  }

  // Builds a machine with an empty program, so the only definitions are the native ones plus the
  // core.Global added here. getRadodu takes its base scale from currentScene's scaleX: with this
  // sprite's 2, the first field gets baseScale 2.
  void boot() {
    vm = std::make_unique<as3::Vm>(as3::AbcFile{});
    vm->trace_sink = [this](std::string_view line) { traced.emplace_back(line); };
    runtime = boot_test_runtime(*vm);
    as3::NativeClass& global =
        vm->add_class(scene_holder_class, "core", "Global", &as3::object_native_class, {});
    // The getter and setter close over the fixture, so script reads and writes of currentScene go
    // straight to the scene field.
    as3::bind::static_prop(
        global, "currentScene", [this](as3::Vm&) { return scene; },
        [this](as3::Vm&, const Value& value) { scene = value; });
    auto sprite = as3::make_ref<display::Sprite>();
    sprite->set_scale_x(2);
    scene = Value::object(sprite);
  }
  // The player's order: stage children, juggler, runtime object, game-class statics, the machine.
  void shutdown() {
    // Makes a second call a no-op. The tests that shut down themselves would otherwise run the
    // steps again from TearDown, after vm has been reset.
    if (!vm) return;
    shut_down_runtime(runtime);
    // Drops the fixture's hold on the scene object before the machine is destroyed, so no script
    // object of this machine is kept into the next boot.
    scene = Value();
    vm.reset();
  }

  // Looked up on every call rather than cached, because after a shutdown and boot the definition
  // belongs to a new machine.
  Value assets() { return vm->get_definition("core.Assets"); }
  Value call(const Value& on, const char* name, std::vector<Value> args = {}) {
    return as3::call_property_by_name(*vm, on, name, args);
  }
  Value get(const Value& on, const char* name) { return as3::get_property_by_name(*vm, on, name); }
  Value get(const Value& on, const Value& key) {
    return as3::get_property_by_name(*vm, on, as3::to_string(key));
  }

  // Held by pointer so that shutdown can destroy the machine and boot can build a new one within
  // one test.
  std::unique_ptr<as3::Vm> vm;
  as3::Ref<runtime::Starling> runtime;
  Value scene;
  // Collects each line the machine traces, in order; MainAndLog compares it with the log's output.
  std::vector<std::string> traced;
};

// A member of a descriptor called directly with any receiver, as a script could after taking the
// function off one object and calling it on another.
Value call_member(as3::Vm& vm, const as3::NativeClass& cls, const char* name, const Value& receiver,
                  std::vector<Value> args = {}) {
  // The receiver is not checked here, so a wrong receiver reaches the member itself; that is what
  // produces the "TypeError: receiver is ..." messages.
  const as3::NativeMember* member = cls.find_member(name);
  if (!member) throw std::runtime_error(std::string("no member ") + name);
  // A method takes the arguments as given. A property uses its getter when called with no
  // arguments and its setter otherwise, so passing {Value()} calls the setter with undefined.
  if (member->method) return member->method(vm, receiver, args);
  if (args.empty()) return member->getter(vm, receiver, args);
  return member->setter(vm, receiver, args);
}

// Each case runs through error_of, and the whole message text must match; two of the lookups
// report without an "Error: " prefix.
TEST_F(GameClassesTest, ErrorMessages) {
  const Value plain = Value::object(as3::make_ref<as3::Object>());
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string error;
  };
  const Case cases[] = {
      {"getFlashMovie with a name", [&] { call(assets(), "getFlashMovie", {str("intro")}); },
       "Error: Unknown FlashMovie with name: intro"},
      {"getFlashMovie without one", [&] { call(assets(), "getFlashMovie"); },
       "Error: Unknown FlashMovie with name: "},
      {"getTimelineObject of a name no level gives",
       [&] { call(assets(), "getTimelineObject", {str("door")}); }, "Error: unknown timeline object door"},
      {"getTimelineObjectByID of an id no level has",
       [&] { call(assets(), "getTimelineObjectByID", {num(3)}); }, "unknown timeline object 3"},
      {"getTimelineShapeByID of an id no level has",
       [&] { call(assets(), "getTimelineShapeByID", {num(5)}); }, "unknown shape 5"},
      {"preloadFiles on a plain object",
       [&] { call_member(*vm, game::assets_native_class, "preloadFiles", plain); },
       "TypeError: receiver is Object"},
      {"isFileLoaded on a number",
       [&] { call_member(*vm, game::assets_native_class, "isFileLoaded", num(4)); },
       "TypeError: receiver is 4"},
      {"Radodu.update on a plain object",
       [&] { call_member(*vm, game::radodu_native_class, "update", plain); },
       "TypeError: receiver is Object"},
      {"Radodu.centerX on a plain object",
       [&] { call_member(*vm, game::radodu_native_class, "centerX", plain); },
       "TypeError: receiver is Object"},
      {"Main.stage on a plain object", [&] { call_member(*vm, game::main_native_class, "stage", plain); },
       "TypeError: receiver is Object"},
      {"getRadodu before Univerzal is loaded", [&] { call(assets(), "getRadodu"); }, "map::at"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(c.run), c.error) << c.what;
  // None of the failing calls loads a level as a side effect.
  EXPECT_TRUE(store->levels.empty());
}

// univerzal_level(false) writes a level that lacks the image getRadodu needs. A failed call must
// leave no star field behind, both for the missing image and later for a null currentScene.
TEST_F(GameClassesTest, GetRadoduFailsWithoutItsImageOrSceneAndKeepsNoField) {
  write(univerzal_level(false), "Univerzal");
  store->load_level("Univerzal");
  EXPECT_EQ(error_of([&] { call(assets(), "getRadodu"); }), "unknown named image Univerzal/Radodu/H0");
  EXPECT_EQ(game::star_field(), nullptr);

  // The level is unloaded before its file is rewritten so that the next load_level reads the full
  // version.
  store->unload_level("Univerzal");
  write(univerzal_level(), "Univerzal");
  store->load_level("Univerzal");
  scene = Value::null();
  EXPECT_NE(error_of([&] { call(assets(), "getRadodu"); }), "no error");
  EXPECT_EQ(game::star_field(), nullptr);
}

// The first call centres the field on the 400 x 300 stage, at (200, 150). The second call, after
// the stage becomes 640 x 480, returns the same object moved to (320, 240) with its orientation
// flag set again; the new scene's scaleX of 3 is not read.
TEST_F(GameClassesTest, GetRadoduMakesOneFieldAndCentresItOnEveryCall) {
  store->load_level("Univerzal");
  const Value first = call(assets(), "getRadodu");
  auto* stars = first.object_as<game::Stars>();
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->baseScale, 2);  // the scene's scaleX
  EXPECT_EQ(stars->x(), 200);
  EXPECT_EQ(stars->y(), 150);
  EXPECT_EQ(stars->texture(), &store->levels.at("Univerzal")->textures.at("stars"));

  stars->set_x(5);
  stars->set_orientation_changed(false);
  runtime->set_stage_size(640, 480);
  auto other_scene = as3::make_ref<display::Sprite>();
  other_scene->set_scale_x(3);
  scene = Value::object(other_scene);
  const Value second = call(assets(), "getRadodu");
  EXPECT_EQ(second.object_ptr(), first.object_ptr());
  EXPECT_EQ(stars->baseScale, 2);  // read only when the field is made
  EXPECT_EQ(stars->x(), 320);
  EXPECT_EQ(stars->y(), 240);
  EXPECT_TRUE(stars->orientation_changed());

  // Unloading the level does not pull the texture from under the field.
  call(assets(), "unloadLevel", {str("Univerzal")});
  // A nonzero texture id shows the field still has its texture after the level is gone.
  EXPECT_FALSE(store->is_level_loaded("Univerzal"));
  EXPECT_NE(stars->texture()->id, 0u);
}

// With update's first argument ignored, the second call differs from the first only in its missing
// and undefined arguments, which count as 0.
TEST_F(GameClassesTest, RadoduMembersConvertTheirArguments) {
  store->load_level("Univerzal");
  const Value field = call(assets(), "getRadodu");
  auto* stars = field.object_as<game::Stars>();
  const Value radodu = vm->get_definition("display.Radodu");

  // update(unused, a, b, c, d, e) on a field of base scale 1: the 7 is not read.
  as3::set_property_by_name(*vm, field, "baseScale", num(1));
  call(field, "update", {num(7), num(10), num(20), num(30), num(40), num(0)});
  EXPECT_DOUBLE_EQ(stars->rotation(), game::Stars::kDefaultRotSpeed);
  EXPECT_EQ(stars->scale_x(), 1);
  EXPECT_DOUBLE_EQ(stars->x(), 875);
  EXPECT_DOUBLE_EQ(stars->y(), -760);
  // Missing and undefined arguments count as 0.
  call(field, "update", {num(0), num(10), Value()});
  EXPECT_EQ(stars->x(), 860);
  EXPECT_EQ(stars->y(), -800);

  // The instance setters store NaN without an argument; center() stores 0.
  call_member(*vm, game::radodu_native_class, "centerX", field, {Value()});
  EXPECT_TRUE(std::isnan(stars->centerX));
  call(field, "center");
  EXPECT_EQ(stars->centerX, 0);
  EXPECT_EQ(stars->centerY, 0);

  // The static setters store 0 for undefined; reset() and a new field restore the speeds only.
  as3::set_property_by_name(*vm, radodu, "speed", Value());
  EXPECT_EQ(get(radodu, "speed").as_number(), 0);
  as3::set_property_by_name(*vm, radodu, "rotSpeed", num(3));
  // The string "4.5" is converted to a number. reset restores speed and rotSpeed but not time,
  // which stays 4.5.
  as3::set_property_by_name(*vm, radodu, "time", str("4.5"));
  call(field, "reset");
  EXPECT_EQ(get(radodu, "speed").as_number(), 2.5e-07);
  EXPECT_EQ(get(radodu, "rotSpeed").as_number(), 0.0006);
  EXPECT_EQ(get(radodu, "time").as_number(), 4.5);
  EXPECT_EQ(get(radodu, "defaultSpeed").as_number(), 2.5e-07);
  EXPECT_EQ(get(radodu, "defaultRotSpeed").as_number(), 0.0006);
  // After reset, centerX is 860, the x left by the second update, not the 0 that center() stored.
  EXPECT_EQ(stars->centerX, 860);

  // Infinite and NaN speeds and scales from script neither hang nor leave the rotation unbounded.
  for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN(), 1e308}) {
    SCOPED_TRACE(bad);
    call(field, "reset");
    as3::set_property_by_name(*vm, radodu, "rotSpeed", num(bad));
    as3::set_property_by_name(*vm, radodu, "speed", num(bad));
    call(field, "updateRotation");
    call(field, "update", {num(0), num(bad), num(bad), num(bad), num(bad), num(bad)});
    EXPECT_FALSE(std::fabs(stars->rotation()) > 3.1416);
    runtime->stage->add_child_at(stars->shared_display(), 0);
    player::render(*runtime, *gfx);
    runtime->stage->remove_child_at(0, false);
  }
}

// The id is truncated, clamped to the unsigned 32-bit range and then taken modulo 65536. So 70000
// and "70000" give 4464, and 4464.9 also gives 4464. The values -1, NaN, undefined and null give
// 0. Both 2^32 and 1e300 clamp to 4294967295, which gives 65535.
TEST_F(GameClassesTest, IdArgumentsAreTruncatedSaturatedAndTakenModulo65536) {
  store->load_level("alpha");
  struct Case {
    Value id;
    int region_width;  // the widths tell the regions 0, 4464 and 65535 apart
  };
  const Case cases[] = {
      {num(70000), 2},        {num(4464.9), 2}, {num(-1), 1},      {num(std::nan("")), 1}, {Value(), 1},
      {num(4294967296.0), 3}, {num(1e300), 3},  {str("70000"), 2}, {Value::null(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(as3::to_string(c.id));
    // The true second argument makes the image touchable.
    const Value image = call(assets(), "getTimelineImageByID", {c.id, Value::boolean(true)});
    auto* quad = image.object_as<display::Image>();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->region().width, c.region_width);
    EXPECT_TRUE(quad->touchable);
    // Each image is detached before the next case.
    quad->remove_from_parent(false);
  }
  // The touchable argument is false when missing.
  EXPECT_FALSE(
      call(assets(), "getTimelineImageByID", {num(7)}).object_as<display::DisplayObject>()->touchable);
}

TEST_F(GameClassesTest, TimelineObjectsImagesAndShapesComeFromTheStore) {
  store->load_level("alpha");
  const Value by_name = call(assets(), "getTimelineObject", {str("door"), Value::boolean(true)});
  auto* door = by_name.object_as<display::DisplayObject>();
  ASSERT_NE(door, nullptr);
  EXPECT_TRUE(door->touchable);
  EXPECT_EQ(door->native_class()->name, "TimelineSprite");
  // Taken again while the first is free: the pool hands out the same object.
  const Value by_id = call(assets(), "getTimelineObjectByID", {num(65536 + 3)});
  EXPECT_EQ(by_id.object_ptr(), by_name.object_ptr());
  EXPECT_FALSE(door->touchable);
  const Value shape = call(assets(), "getTimelineShapeByID", {num(5)});
  EXPECT_EQ(shape.object_as<display::DisplayObject>()->native_class()->name, "TimelineShape2");
  // An unknown region gives the placeholder quad.
  EXPECT_EQ(call(assets(), "getTimelineImageByID", {num(99)}).object_as<display::Image>(), nullptr);

  // isFileLoaded is an instance member, so it is called on a fresh instance of the class.
  EXPECT_TRUE(as3::to_boolean(call(vm->construct(assets(), {}), "isFileLoaded", {str("alpha")})));
  call(assets(), "unloadLevel", {str("alpha")});
  // Unloading a level that was never loaded does not throw.
  call(assets(), "unloadLevel", {str("never loaded")});
  EXPECT_FALSE(as3::to_boolean(call(vm->construct(assets(), {}), "isFileLoaded", {str("alpha")})));
  // Object names belong to no level: the name is still known, its timeline is not.
  EXPECT_EQ(error_of([&] { call(assets(), "getTimelineObject", {str("door")}); }),
            "unknown timeline object 3");
}

// Each lookup property returns the same object every time. Its entries are read from the store on
// demand, not from stored properties.
TEST_F(GameClassesTest, LookupsReadTheStoreAndIgnoreWrittenProperties) {
  store->load_level("alpha");
  const Value sound_ids = get(assets(), "mSoundNameIDs");
  const Value sounds = get(assets(), "mSounds");
  const Value image_ids = get(assets(), "mImageNameIDs");
  EXPECT_EQ(get(assets(), "mSounds").object_ptr(), sounds.object_ptr());  // one object per property

  // Sound ids are keyed by "level/name", so the bare "boom" is not found.
  EXPECT_EQ(get(sound_ids, "alpha/boom").as_number(), 2);
  EXPECT_TRUE(get(sound_ids, "boom").is_undefined());
  const Value boom = get(sounds, "2");
  ASSERT_NE(boom.object_as<audio::Sound>(), nullptr);
  EXPECT_EQ(boom.object_as<audio::Sound>()->name, "alpha/boom");
  // "02" is not the canonical form of an index, so it does not reach sound 2. "70000" shows the
  // sound table applies no modulo.
  EXPECT_EQ(as3::get_property_by_name(*vm, sounds, "02").object_ptr(), nullptr) << "not an array index";
  EXPECT_TRUE(get(sounds, "70000").is_undefined());
  EXPECT_TRUE(get(sounds, "3").is_undefined());
  EXPECT_EQ(get(image_ids, "hero").as_number(), 7);
  // An id of 0 is still reported as present.
  EXPECT_EQ(get(image_ids, "zero").as_number(), 0);
  EXPECT_TRUE(get(image_ids, "nobody").is_undefined());
  EXPECT_TRUE(as3::has_property_by_name(*vm, image_ids, "hero"));
  EXPECT_FALSE(as3::has_property_by_name(*vm, image_ids, "nobody"));

  // Written properties are kept but never read back; the plain objects read theirs back.
  as3::set_property_by_name(*vm, image_ids, "mine", num(1));
  // The table accepts the write but keeps answering from the store.
  EXPECT_TRUE(get(image_ids, "mine").is_undefined());
  // Unlike the lookup tables, these four are plain objects that keep a single identity and read
  // written values back.
  for (const char* name : {"mSoundGroupVolumes", "mSoundGroups", "mSoundSourceLevel", "mSoundSources"}) {
    SCOPED_TRACE(name);
    const Value table = get(assets(), name);
    EXPECT_EQ(get(assets(), name).object_ptr(), table.object_ptr());
    as3::set_property_by_name(*vm, table, "music", num(0.5));
    EXPECT_EQ(get(table, "music").as_number(), 0.5);
  }
  // Image names belong to no level and outlive it; sounds go with it.
  call(assets(), "unloadLevel", {str("alpha")});
  // Sounds belong to the level and vanish with it; image ids are still answered.
  EXPECT_TRUE(get(sounds, "2").is_undefined());
  EXPECT_EQ(get(image_ids, "hero").as_number(), 7);
}

TEST_F(GameClassesTest, PreloadFilesLoadsTheQueueAndSchedulesItsCallback) {
  const Value instance = vm->construct(assets(), {});
  // _instance starts as null and can be set from script.
  EXPECT_TRUE(get(assets(), "_instance").is_null());
  as3::set_property_by_name(*vm, assets(), "_instance", instance);
  EXPECT_EQ(get(assets(), "_instance").object_ptr(), instance.object_ptr());

  int calls = 0;
  const Value callback = Value::object(as3::make_native_function(
      [&](as3::Vm&, const Value&, std::span<const Value> args) {
        ++calls;
        EXPECT_TRUE(args.empty());
        return Value();
      },
      0));
  // alpha is queued twice. preloadFiles loads the whole queue without failing and empties it, and
  // it runs the callback only from one timer, on the next frame, without arguments.
  call(assets(), "addAssetFileToPreload", {str("alpha")});
  call(assets(), "addAssetFileToPreload", {str("Univerzal")});
  call(assets(), "addAssetFileToPreload", {str("alpha")});
  call(instance, "preloadFiles", {callback});
  EXPECT_TRUE(store->is_level_loaded("alpha"));
  EXPECT_TRUE(store->is_level_loaded("Univerzal"));
  EXPECT_TRUE(game::preload_list().empty());
  EXPECT_EQ(calls, 0) << "called from the timers, not from preloadFiles";
  ASSERT_EQ(runtime->timers.size(), 1u);
  player::advance_time(*runtime, 1.0 / 60);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(runtime->timers.empty());

  // No callback, or null: nothing is scheduled.
  call(instance, "preloadFiles");
  call(instance, "preloadFiles", {Value::null()});
  EXPECT_TRUE(runtime->timers.empty());

  // A failing load ends the call: the rest stays queued and nothing is scheduled. Null queues "".
  call(assets(), "addAssetFileToPreload", {str("missing")});
  // A null name is queued as "". When "missing" fails, it and every entry after it stay queued,
  // and the callback is not scheduled.
  call(assets(), "addAssetFileToPreload", {Value::null()});
  EXPECT_NE(error_of([&] { call(instance, "preloadFiles", {callback}); }), "no error");
  EXPECT_EQ(game::preload_list(), (std::vector<std::string>{"missing", ""}));
  EXPECT_TRUE(runtime->timers.empty());
}

TEST_F(GameClassesTest, MainAndLog) {
  const Value main_class = vm->get_definition("Main");
  // Main's statics read as fixed values; logUDP accepts a message and returns undefined.
  EXPECT_EQ(get(main_class, "mScaleFactor").as_number(), 1);
  EXPECT_EQ(get(main_class, "sScreenDPI").as_number(), 96);
  EXPECT_TRUE(call(main_class, "logUDP", {str("x")}).is_undefined());
  const Value main = game::main_object_value();
  // main_object_value returns the same object on every call, and its stage property is the
  // runtime's native stage.
  EXPECT_EQ(main.object_ptr(), game::main_object_value().object_ptr());
  EXPECT_EQ(main.object_ptr()->native_class(), &game::main_native_class);
  EXPECT_EQ(get(main, "stage").object_ptr(), runtime->native_stage.get());

  Value log;
  // Several globals may share the name "log"; the one with an empty package is the top-level
  // function that scripts call.
  for (const as3::NativeGlobal& global : vm->native_globals.find(std::string_view("log"))->second) {
    if (global.package.empty()) log = global.value;
  }
  for (const Value& message : {str("hello"), num(3), Value(), Value::null()})
    as3::call_function(*vm, log, Value(), std::span(&message, 1));
  as3::call_function(*vm, log, Value(), {});
  // Undefined, null and a missing argument each trace an empty line.
  EXPECT_EQ(traced, (std::vector<std::string>{"hello", "3", "", "", ""}));
  vm->trace_sink = nullptr;
  // With no trace sink the log call must still return without throwing.
  as3::call_function(*vm, log, Value(), {});
}

TEST_F(GameClassesTest, ShutdownReleasesWhatTheStaticsHeldWhileTheRendererLives) {
  store->load_level("Univerzal");
  store->load_level("alpha");
  // Weak references observe whether shutdown releases the objects without keeping them alive
  // themselves.
  as3::WeakRef<as3::Object> field_alive, instance_alive, sound_alive;
  std::vector<as3::WeakRef<as3::Object>> stored_alive;
  {
    const Value field = call(assets(), "getRadodu");
    field_alive = field.as_object();
    const Value instance = vm->construct(assets(), {});
    instance_alive = instance.as_object();
    as3::set_property_by_name(*vm, assets(), "_instance", instance);
    const Value sound = get(get(assets(), "mSounds"), "2");
    sound_alive = sound.as_object();
    // An object in each static place: the four plain objects, the three lookup tables' own
    // properties and the Main singleton; the star field and a sound among them.
    const char* places[] = {"mSoundGroupVolumes", "mSoundGroups", "mSoundSourceLevel", "mSoundSources",
                            "mSoundNameIDs",      "mSounds",      "mImageNameIDs"};
    // Each static place is given a new sprite, the star field and the sound, so that one leftover
    // reference in any of them would keep its objects alive.
    for (const char* place : places) {
      auto sprite = as3::make_ref<display::Sprite>();
      stored_alive.push_back(sprite);
      const Value table = get(assets(), place);
      as3::set_property_by_name(*vm, table, "sprite", Value::object(sprite));
      as3::set_property_by_name(*vm, table, "stars", field);
      as3::set_property_by_name(*vm, table, "sound", sound);
    }
    auto sprite = as3::make_ref<display::Sprite>();
    stored_alive.push_back(sprite);
    as3::set_property_by_name(*vm, game::main_object_value(), "sprite", Value::object(sprite));
    as3::set_property_by_name(*vm, game::main_object_value(), "stars", field);
    // The queued "beta" must also be gone after shutdown.
    call(assets(), "addAssetFileToPreload", {str("beta")});
  }
  // A script keeps a second star field elsewhere: its buffers still go at shutdown.
  auto kept = game::make_stars(*store, 1);

  // The store and the renderer outlive the machine. The kept field's vertex buffer is still
  // released, while the sound lasts until its level is unloaded from the store.
  shutdown();
  EXPECT_TRUE(field_alive.expired());
  EXPECT_TRUE(instance_alive.expired());
  for (const auto& alive : stored_alive)
    EXPECT_TRUE(alive.expired());
  EXPECT_EQ(kept->mesh().vertex_buffer, 0u);
  EXPECT_TRUE(game::preload_list().empty());
  EXPECT_TRUE(game::assets_instance().is_null());
  EXPECT_EQ(game::star_field(), nullptr);
  store->unload_level("alpha");
  EXPECT_TRUE(sound_alive.expired());
}

// The store is not reset between machines, so Univerzal stays loaded and getRadodu works in the
// second machine without reloading it.
TEST_F(GameClassesTest, StaticsStartFreshInASecondMachine) {
  store->load_level("Univerzal");
  call(assets(), "getRadodu");
  as3::set_property_by_name(*vm, assets(), "_instance", vm->construct(assets(), {}));
  as3::set_property_by_name(*vm, get(assets(), "mSoundGroupVolumes"), "music", num(0.5));
  as3::set_property_by_name(*vm, get(assets(), "mSoundNameIDs"), "mine", num(1));
  const Value main = game::main_object_value();
  as3::set_property_by_name(*vm, main, "handler", vm->construct(assets(), {}));
  shutdown();

  boot();
  // The Main object is the same one as before, but the property that the first machine wrote on it
  // is no longer there.
  EXPECT_TRUE(get(main, "handler").is_undefined()) << "nothing of the first machine reaches the second";
  EXPECT_TRUE(get(assets(), "_instance").is_null());
  EXPECT_TRUE(get(get(assets(), "mSoundGroupVolumes"), "music").is_undefined());
  EXPECT_EQ(game::star_field(), nullptr);
  const Value field = call(assets(), "getRadodu");
  EXPECT_NE(field.object_as<game::Stars>(), nullptr);
  EXPECT_EQ(game::main_object_value().object_ptr(), main.object_ptr()) << "Main lives for the process";
}

}  // namespace
