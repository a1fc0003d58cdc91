/*
 * Runs a match either on the caller's stack or, for larger work, on one long-lived thread whose
 * stack regexp_stack_size sets. Matcher::run publishes a pointer to the work under mutex_, wakes
 * the thread and waits until the thread clears that pointer, then throws again any exception the
 * work raised there; caller_ keeps a second caller out until then.
 */
#include "natives/regexp_stack.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace natives {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define KORVANEL_REGEXP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANEL_REGEXP_ASAN 1
#endif
#endif

#if defined(KORVANEL_REGEXP_ASAN)
// Sanitizer frames are larger, so each unit of work takes more stack.
constexpr std::size_t kStackPerUnit = 336;
#elif UINTPTR_MAX > 0xffffffffu
constexpr std::size_t kStackPerUnit = 144;
#else
constexpr std::size_t kStackPerUnit = 56;
#endif

// The thread and the one work it has been handed.
class Matcher {
 public:
  Matcher() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, regexp_stack_size());
    if (error == 0) error = pthread_create(&thread_, &attributes, &Matcher::main, this);
    pthread_attr_destroy(&attributes);
    if (error != 0)
      throw std::system_error(error, std::generic_category(), "RegExp: cannot start the matcher");
  }
  ~Matcher() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    pthread_join(thread_, nullptr);
  }
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  void run(const std::function<void()>& work) {
    std::lock_guard<std::mutex> one_at_a_time(caller_);
    std::exception_ptr failure;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_ = &work;
      failure_ = nullptr;
      wake_.notify_all();
      // The predicate keeps the caller waiting through spurious wakeups and its own notify, until
      // the thread has cleared work_.
      wake_.wait(lock, [this] { return work_ == nullptr; });
      failure = std::move(failure_);
    }
    if (failure) std::rethrow_exception(failure);
  }

 private:
  static void* main(void* self) {
    static_cast<Matcher*>(self)->loop();
    return nullptr;
  }
  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || work_ != nullptr; });
      // Work already handed over still runs when stopping_ is set; only an empty slot ends the
      // loop.
      if (work_ == nullptr) return;  // stopping
      // The mutex is released while the work runs, so a long or throwing match never holds it.
      lock.unlock();
      std::exception_ptr failure;
      try {
        (*work_)();
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      failure_ = std::move(failure);
      work_ = nullptr;
      wake_.notify_all();
    }
  }

  pthread_t thread_{};
  std::mutex caller_;
  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void()>* work_ = nullptr;
  std::exception_ptr failure_;
  bool stopping_ = false;
};

}  // namespace

std::size_t regexp_stack_size() {
  // On 64-bit without the sanitizer: 2^19 * 144 * 2 = 150994944 bytes (144 MiB), plus 8 MiB, gives
  // 152 MiB.
  return kMaxRegExpWork * kStackPerUnit * 2 + (std::size_t{8} << 20);
}

void run_match(std::size_t units, const std::function<void()>& work) {
  if (units <= kMaxRegExpWorkInPlace) {
    work();
    return;
  }
  // Built at the first call beyond the in-place limit; if starting the thread throws, the next
  // such call tries again.
  static Matcher matcher;
  matcher.run(work);
}

}  // namespace natives
