// TMatrix::Square: A' A / Norm by one worker per result row.
//
// The work is shared out by blocks of rows: the cells of a block are computed together, so that
// each column of A serves every row of the block while it is in the cache, in slices of columns
// that the block's workers take in turn (a worker that finds the slices taken waits for them).
// Then every worker stores its own row. Each cell is one lane sum of the dot table, whatever the
// blocks and the threads, so any thread count gives the same cells.
//
// A worker is a task run by one of the call's threads, which the call creates and joins; the
// caller's thread hands out the rows, counts the finished ones (ProcStat), calls the feedback
// procedure and polls the abort flag, waiting on a condition variable between passes. A worker
// stores the cells of its row in its result column (contiguous); the caller mirrors them into the
// row when it takes the worker back, so the threads never share a cache line of the result.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/internal/kernels.h"
#include "qel/math/Qel_matrix/internal/progress.h"
#include "qel/math/Qel_matrix/matrix.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// Rows per block; a block's columns of A stay in the second-level cache.
constexpr size_t kBlockRows = 32;

class TSquareRun {
 public:
  TSquareRun(const double* A, size_t m, size_t n, double Norm, double* R, size_t Workers)
      : FA(A),
        FM(m),
        FN(n),
        FNorm(Norm),
        FR(R),
        FWorkers(std::max<size_t>(1, Workers)),
        FBlocks((n + kBlockRows - 1) / kBlockRows) {}

  static size_t BlockOf(size_t k) { return k / kBlockRows; }

  // Makes the block's cells ready (the caller's thread); raises std::bad_alloc.
  void Prepare(size_t b) {
    TBlock& blk = FBlocks[b];
    if (blk.T) return;
    blk.k0 = b * kBlockRows;
    blk.k1 = std::min(FN, blk.k0 + kBlockRows);
    blk.ldT = FN - blk.k0;
    const size_t parts = std::min(FWorkers, blk.k1 - blk.k0);
    size_t w = (blk.ldT + 2 * parts - 1) / (2 * parts);
    w = std::clamp<size_t>((w + 7) / 8 * 8, 16, 64);
    blk.width = w;
    blk.slices = (blk.ldT + w - 1) / w;
    blk.T.reset(new double[(blk.k1 - blk.k0) * blk.ldT]);
  }

  // Frees the block's cells once its rows are all stored (the caller's thread).
  void Release(size_t b) { FBlocks[b].T.reset(); }

  // Takes slices of the block until none is left, then waits until all are computed.
  void Compute(size_t b) {
    TBlock& blk = FBlocks[b];
    for (;;) {
      const size_t s = blk.next.fetch_add(1, std::memory_order_relaxed);
      if (s >= blk.slices) break;
      const size_t c0 = blk.k0 + s * blk.width, c1 = std::min(FN, c0 + blk.width);
      try {
        mi::DotTable(FA + blk.k0 * FM, FM, blk.k1 - blk.k0, FA + c0 * FM, FM, c1 - c0, FM, blk.T.get() + (c0 - blk.k0),
                     blk.ldT, true, static_cast<ptrdiff_t>(blk.k0), static_cast<ptrdiff_t>(c0));
      } catch (const std::bad_alloc&) {
        FFailed.store(true);
      }
      std::lock_guard<std::mutex> lock(FLock);
      if (++blk.done == blk.slices) FSlicesDone.notify_all();
    }
    std::unique_lock<std::mutex> lock(FLock);
    FSlicesDone.wait(lock, [&blk] { return blk.done == blk.slices; });
  }

  // Column k of the result from row k: the cells (k, c), c >= k (0-based).
  void StoreColumn(size_t k) {
    const TBlock& blk = FBlocks[BlockOf(k)];
    const double* t = blk.T.get() + (k - blk.k0) * blk.ldT + (k - blk.k0);
    double* r = FR + k * FN;
    for (size_t c = k; c < FN; ++c, ++t) r[c] = *t / FNorm;
  }

  // Row k of the result from its column: the cells (c, k), c > k.
  void Mirror(size_t k) {
    const double* r = FR + k * FN;
    for (size_t c = k + 1; c < FN; ++c) FR[c * FN + k] = r[c];
  }

  bool Failed() const { return FFailed.load(); }

 private:
  struct TBlock {
    size_t k0 = 0, k1 = 0, ldT = 0, width = 0, slices = 0;
    std::atomic<size_t> next{0};
    size_t done = 0;              // guarded by FLock
    std::unique_ptr<double[]> T;  // row k - k0 of the block at (k - k0) * ldT, column c at c - k0
  };

  const double* FA;
  size_t FM, FN;
  double FNorm;
  double* FR;
  size_t FWorkers;
  std::vector<TBlock> FBlocks;
  std::mutex FLock;
  std::condition_variable FSlicesDone;
  std::atomic<bool> FFailed{false};
};

// The worker of one result row.
class TMatSq1ColThread {
 public:
  int Column = 0;
  double Norm = 1;
  const TMatrix* SrcMat = nullptr;
  TMatrix* ResMat = nullptr;
  TSquareRun* Run = nullptr;

  void Execute() {
    const size_t k = static_cast<size_t>(Column - 1);
    Run->Compute(TSquareRun::BlockOf(k));
    Run->StoreColumn(k);
  }
};

// The call's threads: thread s runs the worker put into slot s, one at a time.
class TWorkerPool {
 public:
  enum TState { sEmpty, sReady, sRunning, sFinished };

  explicit TWorkerPool(size_t Threads) : FSlots(Threads) {
    for (size_t s = 0; s < Threads; ++s) {
      try {
        FThreads.emplace_back([this, s] { Serve(s); });
      } catch (const std::system_error&) {
        break;  // fewer threads than asked for: the slots that have one are used
      }
    }
  }
  ~TWorkerPool() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FQuit = true;
    }
    FToPool.notify_all();
    for (std::thread& t : FThreads) t.join();
  }

  size_t Size() const { return FThreads.size(); }

  // Puts a worker (created suspended) into an empty slot.
  void Put(size_t s, std::unique_ptr<TMatSq1ColThread> Worker) {
    std::lock_guard<std::mutex> lock(FLock);
    FSlots[s].Worker = std::move(Worker);
    FSlots[s].State = sEmpty;
  }
  // Starts the workers of the slots First..Last-1.
  void Start(size_t First, size_t Last) {
    {
      std::lock_guard<std::mutex> lock(FLock);
      for (size_t s = First; s < Last; ++s) FSlots[s].State = sReady;
    }
    FToPool.notify_all();
  }
  // The slots whose workers have finished (waits up to Timeout for one when there is none).
  std::vector<size_t> Finished(std::chrono::microseconds Timeout) {
    std::unique_lock<std::mutex> lock(FLock);
    auto any = [this] {
      for (const TSlot& slot : FSlots)
        if (slot.Worker && slot.State == sFinished) return true;
      return false;
    };
    if (!any()) FToCaller.wait_for(lock, Timeout, any);
    std::vector<size_t> done;
    for (size_t s = 0; s < FSlots.size(); ++s)
      if (FSlots[s].Worker && FSlots[s].State == sFinished) done.push_back(s);
    return done;
  }
  // Frees the finished worker of a slot; returns its column.
  int Free(size_t s) {
    std::lock_guard<std::mutex> lock(FLock);
    const int column = FSlots[s].Worker->Column;
    FSlots[s].Worker.reset();
    FSlots[s].State = sEmpty;
    return column;
  }
  bool Busy() {
    std::lock_guard<std::mutex> lock(FLock);
    for (const TSlot& slot : FSlots)
      if (slot.Worker) return true;
    return false;
  }
  // Waits until every worker that was started has finished.
  void WaitAll() {
    std::unique_lock<std::mutex> lock(FLock);
    FToCaller.wait(lock, [this] {
      for (const TSlot& slot : FSlots)
        if (slot.Worker && (slot.State == sReady || slot.State == sRunning)) return false;
      return true;
    });
  }

 private:
  struct TSlot {
    std::unique_ptr<TMatSq1ColThread> Worker;
    TState State = sEmpty;
  };

  void Serve(size_t s) {
    for (;;) {
      TMatSq1ColThread* worker = nullptr;
      {
        std::unique_lock<std::mutex> lock(FLock);
        FToPool.wait(lock, [this, s] { return FQuit || FSlots[s].State == sReady; });
        if (FSlots[s].State != sReady) return;
        FSlots[s].State = sRunning;
        worker = FSlots[s].Worker.get();
      }
      worker->Execute();
      {
        std::lock_guard<std::mutex> lock(FLock);
        FSlots[s].State = sFinished;
      }
      FToCaller.notify_one();
    }
  }

  std::vector<TSlot> FSlots;
  std::vector<std::thread> FThreads;
  std::mutex FLock;
  std::condition_variable FToPool, FToCaller;
  bool FQuit = false;
};

void Feedback() {
  if (const FeedBackProcType feedback = MathFeedBackProc) feedback(ProcStat.load());
}

}  // namespace

bool TMatrix::Square(TMatrix* MatRes, double Norm) const {
  const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
  return Square(MatRes, Norm, cpus > 1 ? static_cast<int>(cpus - 1) : static_cast<int>(cpus));
}

bool TMatrix::Square(TMatrix* MatRes, double Norm, int NThreads) const {
  if (MatRes == nullptr) return false;
  // The cells of A are read from a copy when the result is this matrix.
  std::vector<double> own;
  if (MatRes == this) mi::AllocOr(*this, [&] { own = FMat; });
  const int nA = FNCol, mA = FNRow;
  MatRes->Resize(nA, nA);
  const double* a = MatRes == this ? own.data() : FMat.data();
  const size_t n = static_cast<size_t>(MatRes == this ? nA : FNCol);
  const size_t m = static_cast<size_t>(MatRes == this ? mA : FNRow);
  // The cells go straight into MatRes; into a buffer of our own (copied at the end as far as
  // it fits) should a handler of its resize have given it another size.
  std::vector<double> spare;
  double* r = mi::Access::Cells(*MatRes).data();
  const bool direct = static_cast<size_t>(MatRes->FNCol) == n && static_cast<size_t>(MatRes->FNRow) == n;
  if (!direct) {
    mi::AllocOr(*this, [&] { spare.assign(n * n, 0.0); });
    r = spare.data();
  }

  TSquareRun run(a, m, n, Norm, r, static_cast<size_t>(std::max(1, NThreads)));
  bool result = true;
  bool failed = false;
  // A count below 1 computes like 1 (it used to compute nothing and report success).
  std::unique_ptr<TWorkerPool> pool;
  if (NThreads > 1) pool = std::make_unique<TWorkerPool>(std::min(static_cast<size_t>(NThreads), n));
  if (!pool || pool->Size() == 0) {
    size_t ready = SIZE_MAX;
    for (size_t k = 0; k < n; ++k) {
      if (AbortMathProc) {
        result = false;
        break;
      }
      mi::StepProgress();
      const size_t b = TSquareRun::BlockOf(k);
      if (b != ready) {
        if (ready != SIZE_MAX) run.Release(ready);
        mi::AllocOr(*this, [&] { run.Prepare(b); });
        run.Compute(b);
        ready = b;
      }
      run.StoreColumn(k);
      run.Mirror(k);
    }
    failed = run.Failed();
  } else {
    const size_t nt = pool->Size();
    std::vector<size_t> counted((n + kBlockRows - 1) / kBlockRows, 0);
    size_t next = 0;  // the next row to hand out (0-based)
    auto handOut = [&](size_t s) {
      const size_t b = TSquareRun::BlockOf(next);
      try {
        run.Prepare(b);
      } catch (const std::bad_alloc&) {
        failed = true;
        return false;
      }
      auto worker = std::make_unique<TMatSq1ColThread>();
      worker->Column = static_cast<int>(next) + 1;
      worker->Norm = Norm;
      worker->SrcMat = this;
      worker->ResMat = MatRes;
      worker->Run = &run;
      pool->Put(s, std::move(worker));
      ++next;
      return true;
    };
    auto takeBack = [&](size_t s, bool Count) {
      const size_t k = static_cast<size_t>(pool->Free(s) - 1);
      if (Count) ProcStat.fetch_add(1.0);
      run.Mirror(k);
      const size_t b = TSquareRun::BlockOf(k);
      if (++counted[b] == std::min(n, (b + 1) * kBlockRows) - b * kBlockRows) run.Release(b);
    };
    size_t first = 0;
    while (first < nt && handOut(first)) ++first;
    pool->Start(0, first);
    while (!failed) {
      Feedback();
      if (AbortMathProc) {
        result = false;
        break;
      }
      for (size_t s : pool->Finished(std::chrono::milliseconds(1))) {
        takeBack(s, true);
        if (next < n && handOut(s)) pool->Start(s, s + 1);
      }
      if (next >= n && !pool->Busy()) break;
    }
    // Stopped (aborted or out of memory): the running workers finish their rows.
    pool->WaitAll();
    for (size_t s : pool->Finished(std::chrono::microseconds(0))) takeBack(s, false);
    pool.reset();
    failed = failed || run.Failed();
    if (!failed && result) Feedback();
  }
  if (failed) mi::Raise(*this, kNotEnoughMemory);
  if (!direct) {
    const size_t nc = std::min(n, static_cast<size_t>(MatRes->FNCol));
    const size_t nr = std::min(n, static_cast<size_t>(MatRes->FNRow));
    for (size_t c = 0; c < nc; ++c)
      for (size_t rr = 0; rr < nr; ++rr)
        mi::Access::Cells(*MatRes)[c * static_cast<size_t>(MatRes->FNRow) + rr] = spare[c * n + rr];
  }
  return result;
}

}  // namespace qel
