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
// procedure and polls the abort flag (polling a while between passes, then sleeping on an
// atomic). A worker stores the cells of its row in its result column (contiguous); the caller
// mirrors them into the rows once all rows of a block are back (and, on an abort, the rows that
// are back), so the threads never share a cache line of the result.
#include <algorithm>
#include <atomic>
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
#include "qel/platform/rtl/simd.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// A point to wait at: Await polls its condition a while (a hand-over between two awake threads
// then costs a fraction of a microsecond), then sleeps until Notify; whoever changes what the
// condition reads calls Notify afterwards.
class TSignal {
 public:
  template <class Pred>
  void Await(Pred Done) {
    for (int i = 0; i < 20000; ++i) {
      if (Done()) return;
#if QEL_CPU_X86
      _mm_pause();
#endif
    }
    std::unique_lock<std::mutex> lock(FLock);
    FWake.wait(lock, Done);
  }
  void Notify() {
    { std::lock_guard<std::mutex> lock(FLock); }
    FWake.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake;
};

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
    if (b >= FBlocks.size()) return;
    TBlock& blk = FBlocks[b];
    if (blk.T) return;
    blk.k0 = b * kBlockRows;
    blk.k1 = std::min(FN, blk.k0 + kBlockRows);
    blk.ldT = FN - blk.k0;
    const size_t parts = std::min(FWorkers, blk.k1 - blk.k0);
    size_t w = (blk.ldT + 2 * parts - 1) / (2 * parts);
    w = std::clamp<size_t>((w + 5) / 6 * 6, 24, 60);  // whole tiles of the dot table
    blk.width = w;
    blk.slices = (blk.ldT + w - 1) / w;
    blk.T.reset(new double[(blk.k1 - blk.k0) * blk.ldT]);
    blk.ready.store(true, std::memory_order_release);
  }

  // Frees the block's cells once its rows are all stored (the caller's thread).
  // Not while a worker may still take slices of it: the caller releases a block once all its
  // rows are back, and the workers of the block before help only until theirs are.
  void Release(size_t b) { FBlocks[b].T.reset(); }

  // Takes slices of the block until none is left, then waits until all are computed.
  void Compute(size_t b) {
    TBlock& blk = FBlocks[b];
    Help(b);
    blk.Done.Await([&blk] { return blk.done.load(std::memory_order_acquire) == blk.slices; });
  }

  // Takes slices of block b, when it is prepared, until none is left; does not wait for them.
  void Help(size_t b) {
    if (b >= FBlocks.size()) return;
    TBlock& blk = FBlocks[b];
    if (!blk.ready.load(std::memory_order_acquire)) return;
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
      if (blk.done.fetch_add(1, std::memory_order_acq_rel) + 1 == blk.slices) blk.Done.Notify();
    }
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

  // The rows of block b from their columns, column by column of the result (runs of up to
  // kBlockRows cells).
  void MirrorBlock(size_t b) {
    const size_t k0 = b * kBlockRows, k1 = std::min(FN, k0 + kBlockRows);
    for (size_t c = k0 + 1; c < FN; ++c) {
      double* dst = FR + c * FN;
      const size_t end = std::min(k1, c);
      for (size_t k = k0; k < end; ++k) dst[k] = FR[k * FN + c];
    }
  }

  bool Failed() const { return FFailed.load(); }

 private:
  struct TBlock {
    size_t k0 = 0, k1 = 0, ldT = 0, width = 0, slices = 0;
    std::atomic<bool> ready{false};  // T allocated, the slices laid out
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    TSignal Done;                 // all slices computed
    std::unique_ptr<double[]> T;  // row k - k0 of the block at (k - k0) * ldT, column c at c - k0
  };

  const double* FA;
  size_t FM, FN;
  double FNorm;
  double* FR;
  size_t FWorkers;
  std::vector<TBlock> FBlocks;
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

  // Its block (helping with the slices), its column, then slices of the next block for the
  // workers to come.
  void Execute() {
    const size_t k = static_cast<size_t>(Column - 1);
    Run->Compute(TSquareRun::BlockOf(k));
    Run->StoreColumn(k);
    Run->Help(TSquareRun::BlockOf(k) + 1);
  }
};

// The call's threads: thread s runs the worker put into slot s, one at a time. The caller puts a
// worker in and starts it; the thread marks it finished and counts it in Finishes, which the
// caller waits on.
class TWorkerPool {
 public:
  enum TState { sEmpty, sReady, sFinished, sQuit };

  explicit TWorkerPool(size_t Threads) : FSlots(new TSlot[Threads]) {
    for (size_t s = 0; s < Threads; ++s) {
      try {
        FThreads.emplace_back([this, s] { Serve(s); });
      } catch (const std::system_error&) {
        break;  // fewer threads than asked for: the slots that have one are used
      }
    }
  }
  ~TWorkerPool() {
    for (size_t s = 0; s < FThreads.size(); ++s) Set(s, sQuit);
    for (std::thread& t : FThreads) t.join();
  }

  size_t Size() const { return FThreads.size(); }
  uint64_t Finishes() const { return FFinishes.load(std::memory_order_acquire); }
  void AwaitFinishAfter(uint64_t Seen) {
    FFinished.Await([this, Seen] { return FFinishes.load(std::memory_order_acquire) != Seen; });
  }
  void AwaitFinished(size_t s) {
    FFinished.Await([this, s] { return IsFinished(s); });
  }
  bool IsFinished(size_t s) const { return FSlots[s].State.load(std::memory_order_acquire) == sFinished; }
  // Hands a worker (created suspended) to slot s; Start lets its thread run it.
  void Put(size_t s, TMatSq1ColThread* Worker) { FSlots[s].Worker = Worker; }
  void Start(size_t s) { Set(s, sReady); }
  void Clear(size_t s) { FSlots[s].State.store(sEmpty, std::memory_order_relaxed); }

 private:
  struct alignas(64) TSlot {
    std::atomic<int> State{sEmpty};
    TMatSq1ColThread* Worker = nullptr;
    TSignal Wake;
  };

  void Set(size_t s, TState State) {
    FSlots[s].State.store(State, std::memory_order_release);
    FSlots[s].Wake.Notify();
  }

  void Serve(size_t s) {
    TSlot& slot = FSlots[s];
    for (;;) {
      slot.Wake.Await([&slot] {
        const int v = slot.State.load(std::memory_order_acquire);
        return v == sReady || v == sQuit;
      });
      if (slot.State.load(std::memory_order_acquire) == sQuit) return;
      slot.Worker->Execute();
      slot.State.store(sFinished, std::memory_order_release);
      FFinishes.fetch_add(1, std::memory_order_release);
      FFinished.Notify();
    }
  }

  std::unique_ptr<TSlot[]> FSlots;
  std::vector<std::thread> FThreads;
  std::atomic<uint64_t> FFinishes{0};
  TSignal FFinished;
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
    size_t ready = SIZE_MAX, stored = 0;
    for (size_t k = 0; k < n; ++k) {
      if (AbortMathProc) {
        result = false;
        break;
      }
      mi::StepProgress();
      const size_t b = TSquareRun::BlockOf(k);
      if (b != ready) {
        mi::AllocOr(*this, [&] { run.Prepare(b); });
        run.Compute(b);
        ready = b;
      }
      run.StoreColumn(k);
      stored = k + 1;
      if (stored == n || TSquareRun::BlockOf(stored) != b) {
        run.MirrorBlock(b);
        run.Release(b);
      }
    }
    // The rows of a block left unfinished by an abort.
    if (stored % kBlockRows != 0 && stored < n)
      for (size_t k = stored / kBlockRows * kBlockRows; k < stored; ++k) run.Mirror(k);
    failed = run.Failed();
  } else {
    const size_t nt = pool->Size();
    const size_t blocks = (n + kBlockRows - 1) / kBlockRows;
    std::vector<size_t> counted(blocks, 0);
    std::vector<char> taken(n, 0);
    std::vector<std::unique_ptr<TMatSq1ColThread>> workers(nt);
    size_t next = 0;  // the next row to hand out (0-based)
    auto handOut = [&](size_t s) {
      try {
        run.Prepare(TSquareRun::BlockOf(next));
        run.Prepare(TSquareRun::BlockOf(next) + 1);  // for the helpers
        workers[s] = std::make_unique<TMatSq1ColThread>();
      } catch (const std::bad_alloc&) {
        failed = true;
        return false;
      }
      TMatSq1ColThread& w = *workers[s];
      w.Column = static_cast<int>(next) + 1;
      w.Norm = Norm;
      w.SrcMat = this;
      w.ResMat = MatRes;
      w.Run = &run;
      pool->Put(s, &w);
      ++next;
      return true;
    };
    // A finished worker: counted (unless stopping), freed; a block whose rows are all back is
    // mirrored as a whole and its cells released.
    auto takeBack = [&](size_t s, bool Count) {
      const size_t k = static_cast<size_t>(workers[s]->Column - 1);
      workers[s].reset();
      pool->Clear(s);
      if (Count) ProcStat.fetch_add(1.0);
      taken[k] = 1;
      const size_t b = TSquareRun::BlockOf(k);
      if (++counted[b] == std::min(n, (b + 1) * kBlockRows) - b * kBlockRows) {
        run.MirrorBlock(b);
        run.Release(b);
      }
    };
    size_t first = 0;
    while (first < nt && handOut(first)) ++first;
    for (size_t s = 0; s < first; ++s) pool->Start(s);
    while (!failed) {
      Feedback();
      if (AbortMathProc) {
        result = false;
        break;
      }
      const uint64_t seen = pool->Finishes();
      bool busy = false, any = false;
      for (size_t s = 0; s < nt; ++s) {
        if (!workers[s]) continue;
        if (pool->IsFinished(s)) {
          any = true;
          takeBack(s, true);
          if (next < n && handOut(s)) pool->Start(s);
        }
        busy = busy || workers[s] != nullptr;
      }
      if (!busy && next >= n) break;
      if (!any) pool->AwaitFinishAfter(seen);
    }
    // Stopped (aborted or out of memory): the running workers finish their rows.
    for (size_t s = 0; s < nt; ++s)
      if (workers[s]) {
        pool->AwaitFinished(s);
        takeBack(s, false);
      }
    pool.reset();
    // Rows of blocks that were not completed.
    for (size_t k = 0; k < n; ++k)
      if (taken[k] && counted[TSquareRun::BlockOf(k)] <
                          std::min(n, (TSquareRun::BlockOf(k) + 1) * kBlockRows) - TSquareRun::BlockOf(k) * kBlockRows)
        run.Mirror(k);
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
