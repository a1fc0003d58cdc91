// The game state of a run: the asset store, the virtual machine over "Main.abc", the runtime object
// and the document-class instance on the stage.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string>

#include "game/asset_store.h"
#include "player/options.h"
#include "runtime/starling.h"
#include "script/value.h"
#include "script/vm.h"

namespace gfx {
class Gfx;
}

namespace player {

using gfx::Gfx;
using runtime::Starling;

class Game {
 public:
  // Loads "Main.abc" from the cache directory, boots the runtime, and starts the game's script: the
  // "resume" level, core.Global's main, sStarling and onResize(), then the document class
  // "Korvanel1" constructed, put on top of the stage and sent onAddedToStage(). Errors propagate.
  Game(const Options& options, Gfx& gfx, int pixel_width, int pixel_height);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  // Disposes the stage's children, purges the default juggler and shuts the runtime down.
  ~Game();

  // The one way mouse input reaches the runtime: "mouseMove", "mouseDown" or "mouseUp" at a pixel
  // position. Errors are reported, not thrown.
  void dispatch_mouse(const std::string& type, double x, double y);
  // Prints "korvanel: MESSAGE" on standard error the first time that message occurs in the run.
  void report_error(const std::exception& error);
  // Calls core.Global's method of that name with no arguments.
  void call_global(const char* method);
  // core.Global, the game's static hub class.
  as3::Value global_class();

  game::AssetStore assets;
  as3::Vm vm;
  as3::Ref<Starling> starling;
  as3::Value root;
  std::set<std::string> reported_errors;
  int32_t frame_count = 0;

 private:
  // The start-up calls into the game's script, after the boot.
  void start_game(const Options& options);
  // Disposes the stage's children, purges the default juggler and shuts the booted runtime down.
  void tear_down();

  bool booted_ = false;  // the runtime was booted: the teardown shuts it down
};

}  // namespace player
