// Running a piece of work in a forked copy of this process, so that a crash or a hang there cannot
// take the caller down. Results travel back through memory the caller shares with the child
// (for instance an anonymous shared mapping made before the call).
#pragma once

namespace convert {

// Runs work(context) in a forked child and waits for it to end. The child's standard output and
// error go to /dev/null. Returns true only when work returned normally; an exception out of work,
// a crash or any other signal, and a child that used more than cpu_seconds of processor time (it is
// killed) all give false. When the child cannot be started or waited for, throws
// std::runtime_error "fork: REASON" or "wait: REASON" instead: that says nothing about the work.
// SIGCHLD set to be ignored by whoever started this process (the kernel would then reap the child
// before it can be waited for) is set back to its default while the child runs.
bool run_in_child(void (*work)(void*), void* context, unsigned cpu_seconds);

}  // namespace convert
