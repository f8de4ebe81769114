// A function run in a forked child process, which is killed when it takes too long, so that a
// child that blocks fails its test instead of hanging the run.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace qeltest {

// Fn's result (0 .. 255) from a child process; empty when the child did not finish within
// Seconds (it is killed then) or died. The child leaves by _exit, without the exit handlers.
inline std::optional<int> InChildWithin(const std::function<int()>& Fn, int Seconds = 20) {
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    int r = 255;
    try {
      r = Fn();
    } catch (...) {
    }
    _exit(r);
  }
  int status = 0;
  for (int waited = 0; waited < Seconds * 100; ++waited) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    const timespec tick{0, 10'000'000};
    ::nanosleep(&tick, nullptr);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return std::nullopt;
}

// Expects Fn to give 0 in a process of its own, started afresh from this test program (gtest's
// "threadsafe" death tests run the calling test there again, up to this call): there the
// libraries have done nothing but their start-up at load, and what Fn leaves behind (fork
// handlers, threads) ends with it. The process is killed when it takes more than Seconds.
inline void ExpectZeroInFreshProcess(const std::function<int()>& Fn, unsigned Seconds = 60) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::alarm(Seconds);
        std::_Exit(Fn());
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace qeltest
