// The cycle collector over compiled code. Each row constructs a class of the Haxe program
// tests/cycles/haxe/Patterns.hx, which makes a number of objects of one pattern, with the automatic
// collections off: reference counting alone leaves them alive. A full collection then frees every
// one of them, or, for what something outside holds, none: those still work afterwards.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/swf_reader.h"
#include "player/runtime_driver.h"
#include "script/cycle_collector.h"
#include "script/vm.h"
#include "tests/support/booted_runtime.h"
#include "tests/support/slurp.h"

namespace {

constexpr std::size_t kCount = 40;  // Patterns.COUNT

std::vector<uint8_t> movie_abc() {
  const std::vector<uint8_t> movie = slurp(MOVIE_PATH);
  return convert::read_swf_file(movie.data(), movie.size()).abc;
}

// A machine over the program with the runtime booted, as abc-run makes it; automatic collections
// stay off while it lives.
class BootedMovie {
 public:
  BootedMovie() : vm_(parsed()) {
    as3::set_cycle_collection(false);
    vm_.trace_sink = [this](std::string_view line) { printed_.emplace_back(line); };
    runtime_ = boot_test_runtime(vm_);
  }
  ~BootedMovie() {
    shut_down_runtime(runtime_);
    as3::set_cycle_collection(true);
  }

  // Constructs the class, drops the object and runs a few frames (tweens finish in one).
  void make(const std::string& class_name) {
    vm_.construct(vm_.get_definition(class_name), {});
    for (int frame = 0; frame < 3; ++frame)
      player::advance_time(*runtime_, 1.0 / 60);
  }

  std::vector<std::string>& printed() { return printed_; }

 private:
  static as3::AbcFile parsed() {
    as3::AbcFile abc;
    as3::AbcFile::parse(abc, movie_abc());
    return abc;
  }

  as3::Vm vm_;
  as3::Ref<runtime::Starling> runtime_;
  std::vector<std::string> printed_;
};

struct Pattern {
  const char* name;
  const char* check;    // the class printing how many held objects still work; null: freed
  const char* working;  // what it prints
};

void PrintTo(const Pattern& pattern, std::ostream* out) {
  *out << pattern.name;
}

class CyclePatterns : public testing::TestWithParam<Pattern> {};

TEST_P(CyclePatterns, FreedUnlessHeldFromOutside) {
  // The held rows print the objects of both rounds (two times 40); the juggler's tweens count their
  // updates: 40 tweens for three frames, then 80 for three more.
  const Pattern& pattern = GetParam();
  BootedMovie run;
  // The first round makes the class objects, activation records and caches the pattern needs.
  run.make(pattern.name);
  as3::collect_cycles(true);
  const std::size_t before = as3::tracked_object_count();

  run.make(pattern.name);
  const std::size_t left = as3::tracked_object_count() - before;
  // Reference counting alone frees none of them.
  EXPECT_GE(left, 2 * kCount);

  const as3::CollectionResult result = as3::collect_cycles(true);
  if (!pattern.check) {
    EXPECT_EQ(as3::tracked_object_count(), before);
    EXPECT_EQ(result.freed, left);
    return;
  }
  EXPECT_EQ(result.freed, 0u);
  EXPECT_EQ(as3::tracked_object_count(), before + left);
  run.make(pattern.check);
  ASSERT_FALSE(run.printed().empty());
  EXPECT_EQ(run.printed().back(), pattern.working);
}

// The machine's caches of global lookups remember which captured chains were searched, without
// holding them: a closure freed by the collector takes what it captured along, however often it
// read a global name.
TEST(GlobalLookups, ClosureThatReadAGlobalIsFreedOnceDropped) {
  constexpr std::size_t kLinks = 1000;  // GlobalReadingClosure.LINKS
  BootedMovie run;
  as3::collect_cycles(true);
  const std::size_t before = as3::tracked_object_count();
  run.make("GlobalReadingClosure");
  EXPECT_GE(as3::tracked_object_count(), before + kLinks);
  as3::collect_cycles(true);
  // The first run leaves a few objects of its own (the closure's activation class).
  EXPECT_LT(as3::tracked_object_count(), before + kLinks / 10);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, CyclePatterns,
    testing::Values(Pattern{"SelfListeners", nullptr, nullptr}, Pattern{"ClosureListeners", nullptr, nullptr},
                    Pattern{"SelfHandlers", nullptr, nullptr}, Pattern{"Pairs", nullptr, nullptr},
                    Pattern{"SelfTweens", nullptr, nullptr}, Pattern{"PooledTweens", nullptr, nullptr},
                    Pattern{"CallbackArgTweens", nullptr, nullptr},
                    Pattern{"HeldByStage", "HeldByStageCheck", "working 80"},
                    Pattern{"HeldByStatic", "HeldByStaticCheck", "working 80"},
                    Pattern{"HeldByJuggler", "HeldByJugglerCheck", "working 360"}),
    [](const testing::TestParamInfo<Pattern>& info) { return std::string(info.param.name); });

}  // namespace
