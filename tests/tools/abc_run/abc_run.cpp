// abc-run FILE [CLASS]: builds the virtual machine over a bytecode file with the built-in classes
// and the core natives (trace prints each line on standard output), boots a runtime object, then
// constructs the global class CLASS (default "Korvanel1") and, like the player, sends the new object
// onAddedToStage() when its class declares it. While timers are pending it then advances game time
// in frames of 1/60 s (at most one minute of it) and fires them. Exits 0, or prints the error and
// exits 1.
//
// The Haxe test programs' document class extends starling.display.Sprite, and their runtime support
// class extends flash.display.MovieClip; stand-ins for both (event dispatchers, nothing more) are
// registered here, for this tool only.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animation/register_animation.h"
#include "host/starling.h"
#include "natives/natives.h"
#include "script/event_dispatcher.h"
#include "script/vm.h"

#ifdef KORVANEL_ABC_RUN_SWF
#include "convert/swf_reader.h"

using namespace convert;
#endif

namespace {

as3::NativeClass sprite_class;
as3::NativeClass movie_clip_class;

std::vector<uint8_t> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot open ") + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_movie(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 3 && (bytes[0] == 'F' || bytes[0] == 'Z' || bytes[0] == 'C') && bytes[1] == 'W' &&
         bytes[2] == 'S';
}

int run(const char* path, const char* class_name) {
  std::vector<uint8_t> bytes = read_file(path);
  if (is_movie(bytes)) {
#ifdef KORVANEL_ABC_RUN_SWF
    bytes = read_swf_file(bytes.data(), bytes.size()).abc;
#else
    throw std::runtime_error("this build reads ABC files only");
#endif
  }
  as3::AbcFile abc;
  as3::AbcFile::parse(abc, std::move(bytes));
  as3::Vm vm(std::move(abc));
  vm.trace_sink = [](std::string_view line) {
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  };
  host::set_current_starling(std::make_shared<host::Starling>());
  struct Shutdown {
    ~Shutdown() { host::set_current_starling(nullptr); }
  } shutdown;
  natives::register_flash_natives(vm, host::BootConfig{});
  auto dispatcher = [](as3::Vm&) -> std::shared_ptr<as3::Object> {
    return std::make_shared<as3::EventDispatcher>();
  };
  vm.add_class(sprite_class, "starling.display", "Sprite", &as3::event_dispatcher_native_class, dispatcher);
  vm.add_class(movie_clip_class, "flash.display", "MovieClip", &as3::event_dispatcher_native_class,
               dispatcher);
  animation::register_animation(vm);

  as3::Value object = vm.construct(vm.get_definition(class_name), {});
  if (as3::Object* instance = object.object_ptr()) vm.call_method_by_name(*instance, "onAddedToStage", {});
  host::Starling& starling = *host::current_starling();
  for (int frame = 0; frame < 3600 && !starling.timers.empty(); ++frame) {
    starling.elapsed += 1.0 / 60;
    starling.fire_due_timers();
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: abc-run FILE [CLASS]\n");
    return 2;
  }
  try {
    return run(argv[1], argc == 3 ? argv[2] : "Korvanel1");
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "abc-run: %s\n", e.what());
    return 1;
  }
}
