#include "convert/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <initializer_list>

namespace convert {

// Present only in sanitizer builds; a crash of the child must not run the parent's death callbacks
// (a fuzzer would record the input as its own crash).
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace {

[[noreturn]] void child_main(void (*work)(void*), void* context, unsigned cpu_seconds) {
  // A crash or failed assertion here only ends this child: no handler of the parent (sanitizer
  // reports, a fuzzer's crash recording) may run for it.
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(nullptr);
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGXCPU})
    std::signal(signal, SIG_DFL);
  // The parent waits for this child without a time limit, so the child bounds itself: past
  // cpu_seconds of processor time SIGXCPU ends it, and a second later the hard limit's SIGKILL.
  rlimit limit{};
  if (getrlimit(RLIMIT_CPU, &limit) == 0) {
    const rlim_t soft = cpu_seconds;
    if (limit.rlim_max == RLIM_INFINITY || soft + 1 <= limit.rlim_max) {
      limit.rlim_cur = soft;
      limit.rlim_max = soft + 1;
    } else if (soft < limit.rlim_max) {
      limit.rlim_cur = soft;
    }
    setrlimit(RLIMIT_CPU, &limit);
  }
  // Libraries may print notes; they must not mix with the caller's output.
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
  }
  try {
    work(context);
  } catch (...) {
    _exit(1);
  }
  _exit(0);
}

}  // namespace

bool run_in_child(void (*work)(void*), void* context, unsigned cpu_seconds) {
  std::fflush(nullptr);  // nothing buffered may be written twice
  const pid_t child = fork();
  if (child == 0) child_main(work, context, cpu_seconds);
  if (child < 0) return false;
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace convert
