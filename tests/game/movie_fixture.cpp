/*
 * Builds the world each timeline movie test runs in. SetUp resets the runtime globals and the
 * audio engine, makes an asset store on a renderer shared by the whole run, and registers a
 * core.Global whose static methods write to the fixture's log and whose properties read and write
 * its fields. define stores writer code under an id in a level of its own, unstarted makes a movie
 * from that entry, and movie runs init on it as well. TearDown purges the juggler and drops the
 * store before resetting the globals.
 */
#include "tests/game/movie_fixture.h"

#include <filesystem>
#include <utility>

#include "animation/juggler.h"
#include "audio/audio_engine.h"
#include "display/event.h"
#include "runtime/runtime_globals.h"
#include "script/bind.h"
#include "script/function.h"
#include "tests/gfx/gl_context.h"

using namespace writers;

namespace movie_test {

namespace {

as3::NativeClass global_class;  // the game's core.Global, as the tests stand in for it

gfx::Gfx& renderer() {
  // Made on first use and kept for the whole run; if the headless GL context failed, each call
  // throws its error, so every test fails with it.
  static gfx::Gfx* gfx = [] {
    if (!gl_test::context_error().empty()) throw std::runtime_error(gl_test::context_error());
    return new gfx::Gfx();
  }();
  return *gfx;
}

// Display objects are logged by name, so "named:lever" shows the name the place op gave.
std::string text_of(const Value& v) {
  if (auto* object = v.object_as<display::DisplayObject>()) return object->name;
  return as3::to_string(v);
}

}  // namespace

void MovieTest::SetUp() {
  runtime::runtime_globals() = runtime::RuntimeGlobals{};
  audio::AudioEngine::instance().stop_all();
  // A directory that does not exist: the store finds nothing on disk, and the tests fill its
  // tables by hand.
  const std::filesystem::path nowhere = "/nonexistent-movie-test-dir";
  store = std::make_unique<game::AssetStore>(renderer(), nowhere, nowhere);
  runtime::runtime_globals().asset_store = store.get();

  as3::NativeClass& g = machine->add_class(global_class, "core", "Global", &as3::object_native_class, {});
  g.add_static_method("onAddNamedObject", 1, [this](as3::Vm&, const Value&, Args args) {
    log.push_back("named:" + text_of(as3::arg(args, 0)));
    if (on_named_object) on_named_object(as3::arg(args, 0));
    return Value();
  });
  g.add_static_method("playSound", 2, [this](as3::Vm&, const Value&, Args args) {
    const std::string name = as3::to_string(as3::arg(args, 0));
    // The third field is the argument count, e.g. "sound:s1,1,2" for a name, a 1 and two
    // arguments.
    log.push_back("sound:" + name + "," + as3::to_string(as3::arg(args, 1)) + "," +
                  std::to_string(args.size()));
    if (on_play_sound) on_play_sound(name);
    return Value();
  });
  as3::bind::static_prop(
      g, "globalVolume", [this](as3::Vm&) { return global_volume; },
      [this](as3::Vm&, const Value& v) { global_volume = as3::to_number(v); });
  as3::bind::static_prop(
      g, "onGlobalAnimLabel", [this](as3::Vm&) { return global_anim_label; },
      [this](as3::Vm&, const Value& v) { global_anim_label = v; });
}

void MovieTest::TearDown() {
  // Purged so no movie of this test is advanced by the next test's juggler steps.
  animation::default_juggler()->purge();
  audio::AudioEngine::instance().stop_all();
  store.reset();
  runtime::runtime_globals() = runtime::RuntimeGlobals{};
}

void MovieTest::define(uint16_t id, const TimelineCodeWriter& code) {
  auto level = as3::make_ref<game::Level>(renderer());
  level->name = "t" + std::to_string(id);
  level->data.bytes = code.bytes();
  // The span points into the level's own bytes, so the level must outlive every movie made from
  // it; unloading "t" plus the id empties the timeline entry, as the unload tests check.
  const game::ByteSpan span(level->data.bytes);
  level->data.timelines[id] = span;
  store->timelines[id] = game::TimelineCode{level, span};
  store->levels[level->name] = level;
}

as3::Ref<game::TimelineMovie> MovieTest::unstarted(const TimelineCodeWriter& code, uint16_t id) {
  define(id, code);
  const game::TimelineCode& entry = store->timelines.at(id);
  return std::static_pointer_cast<game::TimelineMovie>(game::make_timeline_movie(entry.level, entry.code));
}

as3::Ref<game::TimelineMovie> MovieTest::movie(const TimelineCodeWriter& code, uint16_t id) {
  auto made = unstarted(code, id);
  made->init();
  return made;
}

Value MovieTest::function(int arity, std::function<void(Args)> body) {
  auto call = [body = std::move(body)](as3::Vm&, const Value&, Args args) {
    body(args);
    return Value();
  };
  return Value::object(as3::make_native_function(std::move(call), arity));
}

void MovieTest::handle_labels(game::TimelineMovie& m, std::function<void(const std::string&)> then) {
  m.onFrameLabel = function(2, [this, &m, then](Args args) {
    // The handler is called with the movie itself first and the label text second.
    EXPECT_EQ(as3::arg(args, 0).object_ptr(), static_cast<as3::Object*>(&m));
    const std::string text = as3::to_string(as3::arg(args, 1));
    log.push_back("label:" + text);
    if (then) then(text);
  });
}

void MovieTest::on_complete(game::TimelineMovie& m, std::function<void()> then) {
  m.add_listener("complete", function(0, [this, then](Args) {
                   log.push_back("complete");
                   if (then) then();
                 }));
}

bool MovieTest::in_juggler(const game::TimelineMovie& m) const {
  return animation::default_juggler()->contains(&m);
}

std::vector<int> MovieTest::ids(const display::Container& c) {
  std::vector<int> out;
  for (const auto& child : c.children())
    out.push_back(child->num_id);
  return out;
}

}  // namespace movie_test
