// The game state of a run: the asset store, the virtual machine over "Main.abc", the runtime object
// and the document-class instance on the stage.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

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

class GameState {
 public:
  // Loads "Main.abc" from the cache directory, boots the runtime, and starts the game's script: the
  // "resume" level, core.Global's main, sStarling and onResize(), then the document class
  // "Korvanel1" constructed, put on top of the stage and sent onAddedToStage(). Errors propagate.
  GameState(const Options& options, Gfx& gfx, int pixel_width, int pixel_height);
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;
  // Disposes the stage's children, purges the default juggler and shuts the runtime down.
  ~GameState();

  // The player's input, one call per kind, and the frame advance. Each reports the error it meets
  // instead of throwing it: "korvanel: MESSAGE" on standard error, the first time that message
  // occurs in the run.
  //
  // The pointer's button at a pixel position: the flash stage's mouse position, then touch 0.
  void mouse(runtime::MouseAction action, double x, double y);
  // A "keyDown" event with that window-key code on the flash stage.
  void key_down(int key_code);
  // A "mouseWheel" event on the flash stage at its mouse position, three lines per notch (rounded
  // toward zero, saturated to 32 bits).
  void wheel(double notches);
  // The window's new pixel size: the stages take it, then core.Global's onResize() runs.
  void resize(int pixel_width, int pixel_height);
  // Closes the game's menu (core.Global.instance.guiMenu) when it is open, else opens it animated;
  // nothing when the game has no menu.
  void toggle_menu();
  // Advances the runtime by dt seconds and counts the frame.
  void advance(double dt);

  // The stage position of the centre of the sensor core.Global.instance.getSensor(name) gives, when
  // it is a touchable, visible display object on the stage; none otherwise, a failing lookup
  // included.
  std::optional<std::pair<double, double>> sensor_centre(const std::string& sensor);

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
  // Runs the step, reporting the error it throws.
  template <typename Step>
  void guarded(Step&& step);
  // Prints "korvanel: MESSAGE" on standard error the first time that message occurs in the run.
  void report_error(const std::exception& error);
  // Calls core.Global's method of that name with no arguments.
  void call_global(const char* method);
  // core.Global, the game's static hub class.
  as3::Value global_class();
  // core.Global.instance, the game object the menu and the sensors belong to.
  as3::Value global_instance();

  bool booted_ = false;  // the runtime was booted: the teardown shuts it down
};

}  // namespace player
