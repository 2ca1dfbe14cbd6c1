// Runs a piece of a test in a forked child, so that limits set there (file
// size, address space) and anything that might hang stay out of the test
// process. The child ends with _exit(body()), so the body reports by its
// return value: 0 for success and small numbers naming the step that failed.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// Exit status when the child was still running at the deadline (and was
// killed), and when it did not exit normally (a signal, a failed fork).
constexpr int CHILD_TIMED_OUT = -2;
constexpr int CHILD_DIED = -1;

// Returns the child's exit status. With a non-zero `limit` the child is
// killed once that much time has passed.
template <typename Body>
int inChild(Body body, std::chrono::milliseconds limit = std::chrono::milliseconds(0)) {
    // Output still buffered here would otherwise be written a second time
    // by the child, wherever its standard output then points.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    if (child < 0)
        return CHILD_DIED;
    int status = 0;
    if (limit.count() > 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        pid_t done = 0;
        while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return CHILD_TIMED_OUT;
        }
        if (done != child)
            return CHILD_DIED;
    } else if (waitpid(child, &status, 0) != child) {
        return CHILD_DIED;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : CHILD_DIED;
}

// For a child: makes writes past `bytes` fail with EFBIG instead of killing
// the process with SIGXFSZ. False when the limit cannot be set.
inline bool limitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

} // namespace testsupport
