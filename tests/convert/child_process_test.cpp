#include "convert/child_process.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace convert;

namespace {

// Memory the child writes and the parent reads afterwards.
struct Shared {
  Shared() {
    memory = static_cast<volatile int*>(
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  }
  ~Shared() { munmap(const_cast<int*>(memory), sizeof(int)); }
  volatile int* memory;
};

TEST(ChildProcess, OnlyANormalReturnCountsAsSuccess) {
  Shared shared;
  *shared.memory = 0;
  const struct {
    const char* name;
    void (*work)(void*);
    bool ok;
  } cases[] = {
      {"returns", [](void* p) { *static_cast<volatile int*>(p) = 7; }, true},
      {"prints", [](void*) { std::printf("from the child\n"); }, true},
      {"throws", [](void*) { throw std::runtime_error("no"); }, false},
      {"exits 3", [](void*) { std::exit(3); }, false},
      {"segfaults", [](void*) { std::raise(SIGSEGV); }, false},
      {"aborts", [](void*) { std::abort(); }, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_in_child(c.work, const_cast<int*>(shared.memory), 10), c.ok) << c.name;
  }
  EXPECT_EQ(*shared.memory, 7);  // written by the child
}

// Some launchers start programs with SIGCHLD ignored; the kernel then reaps children itself and a
// wait for one fails. The child must still be waited for, and the setting restored afterwards.
TEST(ChildProcess, ChildSignalsIgnoredByTheCallerStillLetTheChildBeWaitedFor) {
  const struct {
    const char* name;
    void (*handler)(int);
    int flags;
  } dispositions[] = {
      {"ignored", SIG_IGN, 0},
      {"handled, children not kept for waiting", [](int) {}, SA_NOCLDWAIT},
  };
  for (const auto& d : dispositions) {
    SCOPED_TRACE(d.name);
    struct sigaction set {};
    set.sa_handler = d.handler;
    set.sa_flags = d.flags;
    sigemptyset(&set.sa_mask);
    ASSERT_EQ(sigaction(SIGCHLD, &set, nullptr), 0);
    EXPECT_TRUE(run_in_child([](void*) {}, nullptr, 10));
    EXPECT_FALSE(run_in_child([](void*) { std::abort(); }, nullptr, 10));
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGCHLD, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, d.handler);
    EXPECT_EQ(now.sa_flags & SA_NOCLDWAIT, d.flags);
  }
  std::signal(SIGCHLD, SIG_DFL);
}

TEST(ChildProcess, ChildThatNeverEndsIsStoppedByItsTimeLimit) {
  unsigned counter = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(run_in_child(
      [](void* p) {
        volatile unsigned* spin = static_cast<volatile unsigned*>(p);
        for (;;)
          *spin = *spin + 1;
      },
      &counter, 1));
  // One second of processor time, or two at the hard limit; generous for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
