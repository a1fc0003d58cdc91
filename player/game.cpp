#include "player/game.h"

#include <cstdio>

#include "animation/juggler.h"
#include "display/container.h"
#include "files/data_layout.h"
#include "files/file_io.h"
#include "game/game_classes.h"
#include "natives/native_stage.h"
#include "player/runtime_driver.h"
#include "runtime/runtime_globals.h"
#include "script/abc_file.h"
#include "script/error_messages.h"

namespace player {

using runtime::BootConfig;
using runtime::current_starling;
using runtime::runtime_globals;
using runtime::RuntimeGlobals;

namespace {

as3::AbcFile load_abc(const std::filesystem::path& cache_dir) {
  as3::AbcFile abc;
  as3::AbcFile::parse(abc, files::read_whole_file(files::abc_file_path(cache_dir), files::kMaxAbcFileSize));
  return abc;
}

}  // namespace

Game::Game(const Options& options, Gfx& gfx, int pixel_width, int pixel_height)
    : assets(gfx, options.data_dir, options.cache_dir), vm(load_abc(options.cache_dir)) {
  RuntimeGlobals& globals = runtime_globals();
  globals.asset_store = &assets;
  globals.renderer = &gfx;
  vm.verbose = options.verbose;
  vm.trace_sink = [this, verbose = options.verbose](std::string_view text) {
    // The whole text, zero bytes included.
    if (verbose) std::printf("%6d ", frame_count);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  };
  BootConfig config{&gfx, options.save_dir, static_cast<double>(pixel_width),
                    static_cast<double>(pixel_height)};
  // Once the runtime is booted, a failing start-up call leaves through the same teardown as the end
  // of a run: the destructor does not run for an object whose constructor threw.
  try {
    booted_ = true;
    starling = boot_runtime(vm, config);
    start_game(options);
  } catch (...) {
    tear_down();
    throw;
  }
}

void Game::start_game(const Options& options) {
  if (!options.level.empty()) {
    const as3::Value level = as3::make_string_value(options.level);
    const as3::Value resume_name = as3::make_string_value("resume");
    as3::Value shared = as3::call_property_by_name(vm, vm.get_definition("flash.net.SharedObject"),
                                                   "getLocal", std::span(&resume_name, 1));
    as3::set_property_by_name(vm, as3::get_property_by_name(vm, shared, "data"), "level", level);
  }
  const as3::Value global = global_class();
  as3::set_property_by_name(vm, global, "main", game::main_object_value());
  as3::set_property_by_name(vm, global, "sStarling",
                            starling ? as3::make_object_value(starling) : as3::Value::null());
  as3::call_property_by_name(vm, global, "onResize", {});

  root = vm.construct(vm.get_definition("Korvanel1"), {});
  auto child =
      root.is_object() ? std::dynamic_pointer_cast<display::DisplayObject>(root.as_object()) : nullptr;
  if (!child) as3::raise<as3::ErrorKind::DocumentClassNotDisplayObject>();
  starling->stage->add_child_at(child, static_cast<int64_t>(starling->stage->num_children()));
  as3::call_property_by_name(vm, root, "onAddedToStage", {});
  if (options.fullscreen) starling->native_stage->displayState = "fullScreenInteractive";
}

Game::~Game() {
  tear_down();
}

void Game::tear_down() {
  if (starling) {
    try {
      starling->stage->dispose_children();
    } catch (const std::exception& e) {
      report_error(e);
    }
  }
  animation::default_juggler()->purge();
  starling.reset();
  if (booted_) shutdown_runtime();
  booted_ = false;
}

as3::Value Game::global_class() {
  return vm.get_definition("core.Global");
}

void Game::call_global(const char* method) {
  as3::call_property_by_name(vm, global_class(), method, {});
}

void Game::dispatch_mouse(const std::string& type, double x, double y) {
  Starling* runtime = current_starling();
  if (!runtime) return;
  runtime->native_stage->mouseX = x;
  runtime->native_stage->mouseY = y;
  try {
    runtime->mouse_to_touch(type, x, y);
  } catch (const std::exception& e) {
    report_error(e);
  }
}

void Game::report_error(const std::exception& error) {
  if (reported_errors.insert(error.what()).second) std::fprintf(stderr, "korvanel: %s\n", error.what());
}

}  // namespace player
