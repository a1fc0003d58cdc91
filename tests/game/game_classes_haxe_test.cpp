// The game's own script classes driven by a compiled Haxe program (tests/game/haxe_classes): the
// runtime is booted and core.Global.main set as the player does, over an asset store whose data and
// cache directories hold the levels of game_levels.h. The program's lines (through trace and the
// global log) must be those of classes.expected; frames are advanced while timers are pending, so
// the preload callback runs from the timers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "display/container.h"
#include "game/class_objects.h"
#include "player/runtime_driver.h"
#include "runtime/starling.h"
#include "script/ref.h"
#include "script/vm.h"
#include "tests/game/game_levels.h"
#include "tests/support/booted_runtime.h"
#include "tests/support/haxe_movie.h"

using namespace writers;

namespace {

using GameClassesHaxeTest = StoreTest;

TEST_F(GameClassesHaxeTest, CompiledProgramUsesEveryMember) {
  write(alpha_level(), "alpha");
  write(univerzal_level(), "Univerzal");
  as3::AbcFile abc = haxe_movie::read_abc(MOVIE_PATH);
  std::vector<std::string> lines;
  {
    as3::Vm vm(std::move(abc));
    vm.trace_sink = [&](std::string_view line) { lines.emplace_back(line); };
    as3::Ref<runtime::Starling> runtime = boot_test_runtime(vm);
    try {
      as3::set_property_by_name(vm, vm.get_definition("core.Global"), "main", game::main_object_value());
      as3::Value doc = vm.construct(vm.get_definition("Korvanel1"), {});
      runtime->stage->add_child_at(doc.object_as<display::DisplayObject>()->shared_display(), 0);
      vm.call_method_by_name(*doc.object_ptr(), "onAddedToStage", {});
      for (int frame = 0; frame < 10 && (frame == 0 || !runtime->timers.empty()); ++frame)
        player::advance_time(*runtime, 1.0 / 60);
    } catch (const std::exception& e) {
      lines.push_back(std::string("error: ") + e.what());
    }
    shut_down_runtime(runtime);
  }
  audio::AudioEngine::instance().stop_all();
  haxe_movie::expect_printed(lines, EXPECTED_PATH);
}

}  // namespace
