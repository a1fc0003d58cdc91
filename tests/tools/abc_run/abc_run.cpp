// abc-run FILE [CLASS]: builds the virtual machine over a bytecode file with the built-in classes
// and boots the runtime object (a 400 by 300 stage, every native class registered; the global trace
// prints each line on standard output), then constructs the global class CLASS (default
// "Korvanel1") and, like the player, adds it on top of the stage when it is a display object and
// sends it onAddedToStage() when its class declares it; then runs frame advances of 1/60 s: one,
// so touch input the program queued is processed and its enterFrame listeners run, and more while
// timers are pending (at most one minute of game time). Exits 0, or prints the error and exits 1.
// The shared objects keep their files in the directory KORVANEL_SAVE names (default: the current one).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/swf_reader.h"
#include "display/container.h"
#include "player/memory_policy.h"
#include "player/runtime_driver.h"
#include "runtime/starling.h"
#include "script/ref.h"
#include "script/vm.h"

using namespace convert;

namespace {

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
  if (is_movie(bytes)) bytes = read_swf_file(bytes.data(), bytes.size()).abc;
  as3::AbcFile abc;
  as3::AbcFile::parse(abc, std::move(bytes));
  as3::Vm vm(std::move(abc));
  vm.trace_sink = [](std::string_view line) {
    // The whole line, zero bytes included, as the player writes it.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  };
  runtime::BootConfig config;
  config.width = 400;
  config.height = 300;
  if (const char* save = std::getenv("KORVANEL_SAVE")) config.save_directory = save;
  as3::Ref<runtime::Starling> runtime = player::boot_runtime(vm, config);
  struct Shutdown {
    ~Shutdown() { player::shutdown_runtime(); }
  } shutdown;

  as3::Value object = vm.construct(vm.get_definition(class_name), {});
  if (auto* display_object = object.object_as<display::DisplayObject>()) {
    runtime->stage->add_child_at(display_object->shared_display(),
                                 static_cast<int64_t>(runtime->stage->num_children()));
  }
  if (as3::Object* instance = object.object_ptr()) vm.call_method_by_name(*instance, "onAddedToStage", {});
  player::advance_time(*runtime, 1.0 / 60);
  for (int frame = 1; frame < 3600 && !runtime->timers.empty(); ++frame)
    player::advance_time(*runtime, 1.0 / 60);
  std::fflush(stdout);
  runtime->stage->dispose_children();
  runtime.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  player::keep_freed_memory();  // as the player does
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
