/*
 * Owns the asset store and the VM built from the cached ABC file, boots the runtime and starts the
 * game by setting up the global class and adding the constructed document class to the stage. The
 * frame loop's calls (mouse, key_down, wheel, resize, toggle_menu, advance) forward to the
 * runtime, each wrapped in guarded so that a thrown std::exception is printed once per distinct
 * message instead of leaving the frame. tear_down serves both the destructor and a constructor
 * that fails after booting.
 */
#include "player/game.h"

#include <cstdio>

#include "animation/juggler.h"
#include "display/container.h"
#include "files/data_layout.h"
#include "files/file_io.h"
#include "game/class_objects.h"
#include "natives/flash_events.h"
#include "natives/native_stage.h"
#include "player/error_messages.h"
#include "player/runtime_driver.h"
#include "runtime/runtime_globals.h"
#include "script/abc_file.h"
#include "script/saturating_cast.h"

namespace player {

using runtime::BootConfig;
using runtime::current_starling;
using runtime::runtime_globals;
using runtime::RuntimeGlobals;

namespace {

// Reads the ABC file from the cache directory, limited to kMaxAbcFileSize, and parses it; the
// constructor calls it while initialising vm.
as3::AbcFile load_abc(const std::filesystem::path& cache_dir) {
  as3::AbcFile abc;
  as3::AbcFile::parse(abc, files::read_whole_file(files::abc_file_path(cache_dir), files::kMaxAbcFileSize));
  return abc;
}

}  // namespace

// Only std::exception is caught; anything else still leaves the call.
template <typename Step>
void GameState::guarded(Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    report_error(e);
  }
}

GameState::GameState(const Options& options, Gfx& gfx, int pixel_width, int pixel_height)
    : assets(gfx, options.data_dir, options.cache_dir), vm(load_abc(options.cache_dir)) {
  // The runtime globals must point at this object's assets and renderer before boot_runtime runs.
  RuntimeGlobals& globals = runtime_globals();
  globals.asset_store = &assets;
  globals.renderer = &gfx;
  vm.verbose = options.verbose;
  // Each trace line gets the frame count, 6 wide, in front when verbose is on.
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
    // Set before booting, so a boot_runtime that throws also gets shutdown_runtime from tear_down.
    booted_ = true;
    starling = boot_runtime(vm, config);
    start_game(options);
  } catch (...) {
    tear_down();
    throw;
  }
}

// A level option is written to data.level of the shared object named resume before the game's
// globals are set.
void GameState::start_game(const Options& options) {
  if (!options.level.empty()) {
    const as3::Value level = as3::make_string_value(options.level);
    const as3::Value resume_name = as3::make_string_value("resume");
    as3::Value shared = as3::call_property_by_name(vm, vm.get_definition("flash.net.SharedObject"),
                                                   "getLocal", std::span(&resume_name, 1));
    as3::set_property_by_name(vm, as3::get_property_by_name(vm, shared, "data"), "level", level);
  }
  const as3::Value global = global_class();
  // The order is fixed: main and sStarling are set, onResize runs, and only then is the document
  // class constructed.
  as3::set_property_by_name(vm, global, "main", game::main_object_value());
  as3::set_property_by_name(vm, global, "sStarling",
                            starling ? as3::make_object_value(starling) : as3::Value::null());
  as3::call_property_by_name(vm, global, "onResize", {});

  root = vm.construct(vm.get_definition("Korvanel1"), {});
  auto child =
      root.is_object() ? std::dynamic_pointer_cast<display::DisplayObject>(root.as_object()) : nullptr;
  if (!child) as3::raise<ErrorKind::DocumentClassNotDisplayObject>();
  // Adding at index num_children puts the root above every existing child.
  starling->stage->add_child_at(child, static_cast<int64_t>(starling->stage->num_children()));
  as3::call_property_by_name(vm, root, "onAddedToStage", {});
  if (options.fullscreen) starling->native_stage->displayState = "fullScreenInteractive";
}

GameState::~GameState() {
  tear_down();
}

void GameState::tear_down() {
  // Each step can repeat: a second call finds starling reset and booted_ false, so disposal and
  // shutdown run at most once, and a throwing disposal still lets shutdown happen.
  if (starling) guarded([this] { starling->stage->dispose_children(); });
  animation::default_juggler()->purge();
  starling.reset();
  if (booted_) shutdown_runtime();
  booted_ = false;
}

as3::Value GameState::global_class() {
  return vm.get_definition("core.Global");
}

as3::Value GameState::global_instance() {
  return as3::get_property_by_name(vm, global_class(), "instance");
}

void GameState::call_global(const char* method) {
  as3::call_property_by_name(vm, global_class(), method, {});
}

void GameState::mouse(runtime::MouseAction action, double x, double y) {
  // The position is stored before the guarded conversion, so it holds even when the conversion
  // throws; wheel reads it back.
  starling->native_stage->mouseX = x;
  starling->native_stage->mouseY = y;
  guarded([&] { starling->mouse_to_touch(action, x, y); });
}

void GameState::key_down(int key_code) {
  guarded([&] {
    display::dispatch_event(*starling->native_stage, *natives::new_keyboard_event("keyDown", key_code));
  });
}

void GameState::wheel(double notches) {
  natives::NativeStage& stage = *starling->native_stage;
  // Each notch counts three: 1 notch gives 3 and -2 give -6, saturated to the int32_t range.
  const int32_t delta = as3::saturating_cast<int32_t>(notches * 3.0);
  guarded([&] {
    display::dispatch_event(stage,
                            *natives::new_mouse_event("mouseWheel", stage.mouseX, stage.mouseY, delta));
  });
}

void GameState::resize(int pixel_width, int pixel_height) {
  // The stage size changes unguarded; only the script's onResize is guarded.
  starling->set_stage_size(pixel_width, pixel_height);
  guarded([this] { call_global("onResize"); });
}

void GameState::toggle_menu() {
  guarded([this] {
    const as3::Value menu = as3::get_property_by_name(vm, global_instance(), "guiMenu");
    // Without a menu, the Start button does nothing.
    if (menu.is_undefined() || menu.is_null()) return;
    if (as3::to_boolean(as3::get_property_by_name(vm, menu, "isOpen"))) {
      as3::call_property_by_name(vm, menu, "close", {});
    } else {
      const as3::Value yes = as3::Value::boolean(true);
      as3::call_property_by_name(vm, menu, "open", std::span(&yes, 1));
    }
  });
}

std::optional<std::pair<double, double>> GameState::sensor_centre(const std::string& sensor) {
  // A lookup that fails says the same as a sensor that is not there.
  try {
    const as3::Value name = as3::make_string_value(sensor);
    const as3::Value found =
        as3::call_property_by_name(vm, global_instance(), "getSensor", std::span(&name, 1));
    auto* object = found.object_as<display::DisplayObject>();
    // Only a touchable, visible display object on the stage counts as a sensor.
    if (!object || !object->touchable || !object->visible || !object->stage()) return std::nullopt;
    const gfx::Rect bounds = object->get_bounds(object);
    // The centre of the object's own bounds in global coordinates: bounds at x 10 and 40 wide give
    // local x 30.
    return object->local_to_global(bounds.x + bounds.width * 0.5, bounds.y + bounds.height * 0.5);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void GameState::advance(double dt) {
  guarded([&] { advance_time(*starling, dt); });
  // Counted even when the advance throws, so trace prefixes keep pace with the frames.
  ++frame_count;
}

void GameState::report_error(const std::exception& error) {
  // A script error that repeats every frame is printed only the first time its message appears.
  if (reported_errors.insert(error.what()).second) std::fprintf(stderr, "korvanel: %s\n", error.what());
}

}  // namespace player
