// TMatrix::Square: A' A / Norm by one worker per result row.
//
// The work is shared out by blocks of rows: the cells of a block are computed together, as
// products of the block's columns of A (packed once) with slices of the columns from the
// diagonal on, which the block's workers take in turn (a worker that finds the slices taken
// waits for them); a worker whose block is done helps with the next few blocks. Then every worker
// stores its own row into its result column. Each cell is one running sum of the product kernel,
// whatever the blocks and the threads, so any thread count gives the same cells, and the same
// as TransposeAndMultiply.
//
// A worker is a task run by one of the call's threads, which the call creates and joins; the
// caller's thread hands out the rows, counts the finished ones (ProcStat), calls the feedback
// procedure and polls the abort flag (polling a while between passes, then sleeping). The
// mirror images of the rows are written once all rows of a block are back, in runs of columns
// that the next workers share out (the caller writes what is left at the end, and on an abort
// the rows that are back), so that no two threads ever write one cache line of the result.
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
#include "qel/math/Qel_matrix/internal/workbuffers.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/platform/rtl/simd.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// A point to wait at: Await polls its condition a while (a hand-over between two awake threads
// then costs a fraction of a microsecond), then sleeps until Notify; whoever changes what the
// condition reads calls Notify afterwards, which only takes the lock when someone sleeps.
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
    FSleepers.fetch_add(1, std::memory_order_seq_cst);
    FWake.wait(lock, Done);
    FSleepers.fetch_sub(1, std::memory_order_relaxed);
  }
  // The change and the tests of the condition are sequentially consistent atomic operations, as
  // is this load: either it sees a sleeper that registered, or that sleeper's own test (after
  // registering) sees the change.
  void Notify() {
    if (FSleepers.load(std::memory_order_seq_cst) == 0) return;
    { std::lock_guard<std::mutex> lock(FLock); }
    FWake.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake;
  std::atomic<int> FSleepers{0};
};

// Rows of A per packing task: the products' runs of k, where a piece of packed B must begin.
constexpr size_t kPackRows = mi::kGemmKc;
// Blocks ahead of its own that a worker helps with.
constexpr size_t kLookAhead = 3;
// Columns per run of mirror images.
constexpr size_t kMirrorColumns = 64;

class TSquareRun {
 public:
  // Workers: the number of threads that will take slices (each with its own scratch, Slot
  // 0 .. Workers - 1). Raises std::bad_alloc.
  TSquareRun(const double* A, size_t m, size_t n, double Norm, double* R, size_t Workers)
      : FA(A),
        FM(m),
        FN(n),
        FNorm(Norm),
        FR(R),
        FWorkers(std::max<size_t>(1, Workers)),
        FKernel(mi::SelectGemmKernel()) {
    // Rows per block: up to 256, fewer when A is tall, so that a block's packed columns stay
    // within a few megabytes.
    const size_t budget = (size_t{8} << 20) / sizeof(double);
    FBlockRows = std::clamp<size_t>(budget / std::max<size_t>(FM, 1) / 16 * 16, 16, 256);
    FBlocks = std::vector<TBlock>((n + FBlockRows - 1) / FBlockRows);
    FScratch = std::vector<mi::TWorkBuffer>(FWorkers);
    for (auto& sc : FScratch) sc = mi::TWorkBuffer(mi::GemmScratchSize(FKernel));
  }

  size_t BlockOf(size_t k) const { return k / FBlockRows; }
  size_t BlockRows() const { return FBlockRows; }
  size_t RowsOf(size_t b) const { return std::min(FN, (b + 1) * FBlockRows) - b * FBlockRows; }

  // Makes the block's cells ready (the caller's thread); raises std::bad_alloc.
  void Prepare(size_t b) {
    if (b >= FBlocks.size()) return;
    TBlock& blk = FBlocks[b];
    if (blk.T) return;
    blk.k0 = b * FBlockRows;
    blk.k1 = blk.k0 + RowsOf(b);
    blk.ldT = FN - blk.k0;
    // Slices of columns from the diagonal on, about two per worker.
    size_t w = (blk.ldT + 2 * FWorkers - 1) / (2 * FWorkers);
    w = std::clamp<size_t>((w + 15) / 16 * 16, 64, 192);
    for (size_t c0 = blk.k0; c0 < FN; c0 += w) blk.Slices.push_back({c0, std::min(FN, c0 + w)});
    blk.packs = std::max<size_t>(1, (FM + kPackRows - 1) / kPackRows);
    blk.Packed = Take(FFreePacked, mi::PackedBSize(FKernel, FBlockRows, FM));
    blk.T = Take(FFreeT, FBlockRows * FN);
    blk.ready.store(true, std::memory_order_release);
  }

  // Once the caller stops handing out rows, the workers do only their own blocks.
  void Stop() { FStopping.store(true, std::memory_order_relaxed); }

  // Frees the block's cells once its rows are all stored (the caller's thread). Not while a
  // worker may still take slices of it: the caller releases a block once all its rows are back,
  // and the workers of the block before help only until theirs are.
  void Release(size_t b) {
    if (FBlocks[b].T) FFreeT.push_back(std::move(FBlocks[b].T));
    if (FBlocks[b].Packed) FFreePacked.push_back(std::move(FBlocks[b].Packed));
    FBlocks[b].T = mi::TWorkBuffer();
    FBlocks[b].Packed = mi::TWorkBuffer();
  }

  // Takes the block's work until none is left, then waits until all of it is done.
  void Compute(size_t b, size_t Slot) {
    TBlock& blk = FBlocks[b];
    Help(b, Slot, true);
    blk.Done.Await([&blk] { return blk.done.load(std::memory_order_seq_cst) == blk.Slices.size(); });
  }

  // Takes work of block b, when it is prepared, until none is left; Wait: also waits for the
  // packing to end before the slices (otherwise leaves them to others). The block's columns are
  // packed first, in runs of rows that the workers share out; then each slice is the cells
  // (c, k) of its columns and of the block's rows k <= c: one product of the slice's columns of
  // A (transposed) with the packed block.
  void Help(size_t b, size_t Slot, bool Wait = false) {
    if (b >= FBlocks.size() || (!Wait && FStopping.load(std::memory_order_relaxed))) return;
    TBlock& blk = FBlocks[b];
    if (!blk.ready.load(std::memory_order_acquire)) return;
    const size_t rowsB = blk.k1 - blk.k0, width = mi::PackedBSize(FKernel, rowsB, 1);
    // (A look before each claim: the workers that come late find everything taken without
    // writing the shared counters.)
    while (blk.packNext.load(std::memory_order_relaxed) < blk.packs) {
      const size_t p = blk.packNext.fetch_add(1, std::memory_order_relaxed);
      if (p >= blk.packs) break;
      const size_t r0 = p * kPackRows, len = std::min(kPackRows, FM - std::min(FM, r0));
      if (len > 0) mi::PackB(FKernel, rowsB, len, FA + blk.k0 * FM + r0, FM, false, blk.Packed.get() + r0 * width);
      if (blk.packDone.fetch_add(1, std::memory_order_seq_cst) + 1 == blk.packs) blk.Packed_.Notify();
    }
    if (blk.packDone.load(std::memory_order_seq_cst) != blk.packs) {
      if (!Wait) return;
      blk.Packed_.Await([&blk] { return blk.packDone.load(std::memory_order_seq_cst) == blk.packs; });
    }
    while (blk.next.load(std::memory_order_relaxed) < blk.Slices.size()) {
      const size_t s = blk.next.fetch_add(1, std::memory_order_relaxed);
      if (s >= blk.Slices.size()) break;
      const size_t c0 = blk.Slices[s].c0, c1 = blk.Slices[s].c1;
      const size_t rows = std::min(blk.k1, c1) - blk.k0;
      mi::GemmPacked(FKernel, false, true, c1 - c0, rows, FM, FA + c0 * FM, FM, true, blk.Packed.get(), rowsB,
                     blk.T.get() + (c0 - blk.k0), blk.ldT, FScratch[Slot].get());
      if (blk.done.fetch_add(1, std::memory_order_seq_cst) + 1 == blk.Slices.size()) blk.Done.Notify();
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

  // The rows of block b from their columns, column by column of the result (runs of up to a
  // block's rows), for the columns c0 .. c1 - 1.
  void MirrorBlock(size_t b, size_t c0 = 0, size_t c1 = SIZE_MAX) {
    const size_t k0 = b * FBlockRows, k1 = k0 + RowsOf(b);
    for (size_t c = std::max(c0, k0 + 1); c < std::min(c1, FN); ++c) {
      double* dst = FR + c * FN;
      const size_t end = std::min(k1, c);
      for (size_t k = k0; k < end; ++k) dst[k] = FR[k * FN + c];
    }
  }

  // With threads the mirror images of a block whose rows are all stored are shared out too, in
  // runs of columns: the caller publishes the block, the workers of the next block take runs,
  // and the caller takes what is left at the end (Finish).
  void PublishMirror(size_t b) { FBlocks[b].mirrorReady.store(true, std::memory_order_release); }
  void HelpMirror(size_t b, bool Finish = false) {
    if (b >= FBlocks.size()) return;
    TBlock& blk = FBlocks[b];
    if (!Finish && !blk.mirrorReady.load(std::memory_order_acquire)) return;
    const size_t k0 = b * FBlockRows, runs = (FN - k0 + kMirrorColumns - 1) / kMirrorColumns;
    while (blk.mirrorNext.load(std::memory_order_relaxed) < runs) {
      const size_t t = blk.mirrorNext.fetch_add(1, std::memory_order_relaxed);
      if (t >= runs) break;
      MirrorBlock(b, k0 + t * kMirrorColumns, k0 + (t + 1) * kMirrorColumns);
    }
  }

 private:
  struct TSlice {
    size_t c0, c1;
  };
  struct TBlock {
    size_t k0 = 0, k1 = 0, ldT = 0, packs = 0;
    std::vector<TSlice> Slices;
    std::atomic<bool> ready{false};  // laid out and allocated
    std::atomic<bool> mirrorReady{false};
    std::atomic<size_t> mirrorNext{0};
    std::atomic<size_t> packNext{0}, packDone{0};
    TSignal Packed_;  // all runs packed
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    TSignal Done;            // all slices computed
    mi::TWorkBuffer Packed;  // the block's columns, packed for the products
    mi::TWorkBuffer T;       // row k - k0 of the block at (k - k0) * ldT, column c at c - k0
  };

  const double* FA;
  size_t FM, FN;
  double FNorm;
  double* FR;
  size_t FWorkers;
  mi::TGemmKernel FKernel;
  size_t FBlockRows = 0;
  std::vector<TBlock> FBlocks;
  std::vector<mi::TWorkBuffer> FScratch;  // one per thread: the products' scratch
  std::atomic<bool> FStopping{false};
  // The buffers of released blocks, for the next ones (the caller's thread only); new ones are
  // cleared by the caller, so that their pages are not first touched by several threads at once.
  std::vector<mi::TWorkBuffer> FFreeT, FFreePacked;
  static mi::TWorkBuffer Take(std::vector<mi::TWorkBuffer>& Free, size_t n) {
    if (!Free.empty()) {
      mi::TWorkBuffer p = std::move(Free.back());
      Free.pop_back();
      return p;
    }
    return mi::TWorkBuffer(n);
  }
};

// The worker of one result row.
class TMatSq1ColThread {
 public:
  int Column = 0;
  double Norm = 1;
  const TMatrix* SrcMat = nullptr;
  TMatrix* ResMat = nullptr;
  TSquareRun* Run = nullptr;
  size_t Slot = 0;  // the thread that runs it

  // Its block (helping with the slices), its column, then slices of the next block for the
  // workers to come.
  void Execute() {
    const size_t k = static_cast<size_t>(Column - 1);
    const size_t b = Run->BlockOf(k);
    Run->Compute(b, Slot);
    Run->StoreColumn(k);
    for (size_t ahead = 1; ahead <= kLookAhead; ++ahead) Run->Help(b + ahead, Slot);
    if (b > 0) Run->HelpMirror(b - 1);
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
    FFinished.Await([this, Seen] { return FFinishes.load(std::memory_order_seq_cst) != Seen; });
  }
  void AwaitFinished(size_t s) {
    FFinished.Await([this, s] { return IsFinished(s); });
  }
  bool IsFinished(size_t s) const { return FSlots[s].State.load(std::memory_order_seq_cst) == sFinished; }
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
    FSlots[s].State.store(State, std::memory_order_seq_cst);
    FSlots[s].Wake.Notify();
  }

  void Serve(size_t s) {
    TSlot& slot = FSlots[s];
    for (;;) {
      slot.Wake.Await([&slot] {
        const int v = slot.State.load(std::memory_order_seq_cst);
        return v == sReady || v == sQuit;
      });
      if (slot.State.load(std::memory_order_acquire) == sQuit) return;
      slot.Worker->Execute();
      slot.State.store(sFinished, std::memory_order_seq_cst);
      FFinishes.fetch_add(1, std::memory_order_seq_cst);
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

  // A count below 1 computes like 1 (it used to compute nothing and report success).
  // More threads than a few per processor would only cost memory and switches: at most
  // min(NThreads, n) workers run at a time, fewer is allowed.
  std::unique_ptr<TWorkerPool> pool;
  const size_t cap = 4 * std::max(1u, std::thread::hardware_concurrency());
  if (NThreads > 1) pool = std::make_unique<TWorkerPool>(std::min({static_cast<size_t>(NThreads), n, cap}));
  if (pool && pool->Size() == 0) pool.reset();
  std::unique_ptr<TSquareRun> owner;
  mi::AllocOr(*this, [&] { owner = std::make_unique<TSquareRun>(a, m, n, Norm, r, pool ? pool->Size() : 1); });
  TSquareRun& run = *owner;
  bool result = true;
  bool failed = false;
  if (!pool) {
    size_t ready = SIZE_MAX, stored = 0;
    for (size_t k = 0; k < n; ++k) {
      if (AbortMathProc) {
        result = false;
        break;
      }
      mi::StepProgress();
      const size_t b = run.BlockOf(k);
      if (b != ready) {
        mi::AllocOr(*this, [&] { run.Prepare(b); });
        run.Compute(b, 0);
        ready = b;
      }
      run.StoreColumn(k);
      stored = k + 1;
      if (stored == n || run.BlockOf(stored) != b) {
        run.MirrorBlock(b);
        run.Release(b);
      }
    }
    // The rows of a block left unfinished by an abort.
    if (stored < n)
      for (size_t k = stored / run.BlockRows() * run.BlockRows(); k < stored; ++k) run.Mirror(k);
  } else {
    const size_t nt = pool->Size();
    std::vector<size_t> counted((n + run.BlockRows() - 1) / run.BlockRows(), 0);
    std::vector<char> taken(n, 0);
    std::vector<std::unique_ptr<TMatSq1ColThread>> workers(nt);
    size_t next = 0;  // the next row to hand out (0-based)
    auto handOut = [&](size_t s) {
      try {
        for (size_t ahead = 0; ahead <= kLookAhead; ++ahead) run.Prepare(run.BlockOf(next) + ahead);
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
      w.Slot = s;
      pool->Put(s, &w);
      ++next;
      return true;
    };
    // A finished worker: counted (unless stopping), freed; a block whose rows are all back is
    // mirrored as a whole and its cells released.
    auto takeBack = [&](size_t s, bool Count) {
      const size_t k = static_cast<size_t>(workers[s]->Column - 1);
      workers[s].reset();
      if (Count) ProcStat.fetch_add(1.0);
      taken[k] = 1;
      const size_t b = run.BlockOf(k);
      if (++counted[b] == run.RowsOf(b)) {
        run.PublishMirror(b);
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
    run.Stop();
    for (size_t s = 0; s < nt; ++s)
      if (workers[s]) {
        pool->AwaitFinished(s);
        takeBack(s, false);
      }
    pool.reset();
    // The mirror images left: of complete blocks, the runs no worker took; of the others, the
    // rows that are back.
    for (size_t b = 0; b < counted.size(); ++b)
      if (counted[b] == run.RowsOf(b)) run.HelpMirror(b, true);
    for (size_t k = 0; k < n; ++k)
      if (taken[k] && counted[run.BlockOf(k)] < run.RowsOf(run.BlockOf(k))) run.Mirror(k);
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
