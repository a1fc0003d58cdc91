// What the timeline movie tests share: a virtual machine with a stand-in core.Global that logs the
// timelines' calls, an asset store (on the headless GL context) whose timelines, strings and
// sounds the tests fill in directly, and movies made from TimelineCodeWriter code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/asset_store.h"
#include "game/level.h"
#include "game/timeline_movie.h"
#include "gfx/gfx.h"
#include "script/ref.h"
#include "tests/support/abc_assembler.h"
#include "tests/support/script_fixture.h"
#include "writers/timeline_code.h"

namespace movie_test {

using as3::Args;
using as3::Value;

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts the code in a level of its own (named after the id), loaded in the store under the id.
  void define(uint16_t id, const writers::TimelineCodeWriter& code);
  // A movie of the code (defined under the id) that has not run init.
  as3::Ref<game::TimelineMovie> unstarted(const writers::TimelineCodeWriter& code, uint16_t id = 1);
  // The same after init: playing, frame 1 run.
  as3::Ref<game::TimelineMovie> movie(const writers::TimelineCodeWriter& code, uint16_t id = 1);

  // A native function of that declared parameter count that runs the body.
  static Value function(int arity, std::function<void(Args)> body);
  // Sets onFrameLabel to a function that logs "label:<text>" and then runs `then`.
  void handle_labels(game::TimelineMovie& m, std::function<void(const std::string&)> then = {});
  // Logs "complete" on each "complete" event, then runs `then`.
  void on_complete(game::TimelineMovie& m, std::function<void()> then = {});

  bool in_juggler(const game::TimelineMovie& m) const;
  // The ids (num_id) of the children, bottom first.
  static std::vector<int> ids(const display::Container& c);

  AbcAssembler assembler;
  script_test::ScriptMachine machine{assembler};
  std::unique_ptr<game::AssetStore> store;
  std::vector<std::string> log;
  // What core.Global's hooks do besides logging.
  std::function<void(const Value&)> on_named_object;
  std::function<void(const std::string&)> on_play_sound;
  double global_volume = 0.5;
  Value global_anim_label;
};

}  // namespace movie_test
