#include "convert/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>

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

// Sets SIGCHLD back to its default disposition for as long as it lives, where it was ignored or
// had SA_NOCLDWAIT (either makes the kernel reap children itself, so waitpid cannot wait for one).
class ChildSignalDefault {
 public:
  ChildSignalDefault() {
    if (sigaction(SIGCHLD, nullptr, &saved_) != 0) return;
    if (saved_.sa_handler != SIG_IGN && (saved_.sa_flags & SA_NOCLDWAIT) == 0) return;
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    changed_ = sigaction(SIGCHLD, &plain, nullptr) == 0;
  }
  ~ChildSignalDefault() {
    if (changed_) sigaction(SIGCHLD, &saved_, nullptr);
  }
  ChildSignalDefault(const ChildSignalDefault&) = delete;
  ChildSignalDefault& operator=(const ChildSignalDefault&) = delete;

 private:
  struct sigaction saved_ {};
  bool changed_ = false;
};

std::runtime_error system_failure(const char* call, int error) {
  return std::runtime_error(std::string(call) + ": " + std::strerror(error));
}

}  // namespace

bool run_in_child(void (*work)(void*), void* context, unsigned cpu_seconds) {
  const ChildSignalDefault child_signal;
  std::fflush(nullptr);  // nothing buffered may be written twice
  const pid_t child = fork();
  if (child == 0) child_main(work, context, cpu_seconds);
  if (child < 0) throw system_failure("fork", errno);
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != child) throw system_failure("wait", errno);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace convert
