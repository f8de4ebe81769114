/*
 * Stops a running copy from a second thread, with two atomic flags that fix the order: the copy
 * reports its first block, the stopper sends the request, and only then does the callback let the
 * copy go on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "qel/base/Qel_filesys.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

std::atomic<bool> gStarted{false};
std::atomic<bool> gAbortSent{false};

// Holds the copy after its first block until the other thread has asked it to stop.
void WaitForAbort(int64_t Copied, int64_t) {
  if (Copied == 0) return;
  gStarted.store(true);
  // The time limit turns a lost signal into a failed expectation instead of an endless wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!gAbortSent.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

TEST(FileCopyThreads, AbortFromAnotherThread) {
  qeltest::TempDir tmp;
  qeltest::WriteBytes(tmp.File("src.bin"), std::string(100000, 'q'));
  gStarted = false;
  gAbortSent = false;
  std::thread stopper([] {
    while (!gStarted.load()) std::this_thread::yield();
    AbortAnyFileCopying();
    // Set after the request, so the copy cannot resume before the request is pending.
    gAbortSent.store(true);
  });
  const int r = FileCopyFeedBk(tmp.File("src.bin"), tmp.File("dst.bin"), false, WaitForAbort);
  stopper.join();
  EXPECT_EQ(r, kFileCopyAborted);
  EXPECT_LT(qeltest::ReadBytes(tmp.File("dst.bin")).size(), 100000u);
}

}  // namespace
}  // namespace qel
