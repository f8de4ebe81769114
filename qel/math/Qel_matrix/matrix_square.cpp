// TMatrix::Square: A' A / Norm.
//
// The result is cut into tiles of T x T cells, T a whole number of the product kernel's register
// blocks both ways. The tiles on and above the diagonal are the tasks, block of rows by block of
// rows (block b: the result rows b T .. b T + T - 1), each block's tiles from the diagonal out.
// A tile is one product of its block's columns of A (transposed) with a slice of A's columns,
// packed for the kernel once, by the first tile that needs it; the tile divides its cells by
// Norm and copies them to their mirror images. Each cell is one running sum of the product
// kernel over the rows of A, whatever the tiles and the threads, so every thread count gives
// the same cells, and the same as TransposeAndMultiply.
//
// With one thread the caller steps the rows one at a time through the progress protocol and
// computes a block once its rows are stepped (after an abort, the rows stepped). With threads the
// tiles go to the caller and to threads of the process-wide pool; between its tiles the caller
// adds the rows of the complete blocks to ProcStat, calls the feedback procedure and polls the
// abort flag. After an abort the blocks already begun are finished and no other begins, so every
// row is either complete, with its mirror image, or untouched.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/internal/kernels.h"
#include "qel/math/Qel_matrix/internal/progress.h"
#include "qel/math/Qel_matrix/internal/threads.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/platform/rtl/workbuffers.h"
#include "qel/platform/rtl/workers.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// Multiply-adds that pay for a thread: some hundreds of microseconds of the kernel, well above
// what handing tiles to a pool thread costs.
constexpr double kWorkPerThread = double{1 << 22};
// The largest tile side: a block's columns of A, packed, stay in the second-level cache.
constexpr size_t kMaxTile = 128;

class TSquare {
 public:
  // Threads: how many will take tiles (each with its own scratch, Worker 0 .. Threads - 1).
  // Raises std::bad_alloc.
  TSquare(const double* A, size_t m, size_t n, double Norm, double* R, size_t Threads)
      : FA(A), FM(m), FN(n), FNorm(Norm), FR(R), FKernel(mi::SelectGemmKernel()) {
    // The largest tiles that still give each thread six or more.
    const size_t unit = std::lcm(FKernel.mr, FKernel.nr);
    FT = std::max(unit, kMaxTile / unit * unit);
    while (Threads > 1 && FT > unit && TileCount(FT) < 6 * Threads) FT -= unit;
    FBlocks = (n + FT - 1) / FT;
    for (size_t b = 0; b < FBlocks; ++b)
      for (size_t s = b; s < FBlocks; ++s) FTiles.push_back({b, s});
    FPacked = TWorkBuffer(FBlocks * FT * m);
    FPackOnce = std::make_unique<std::once_flag[]>(FBlocks);
    FTilesDone = std::make_unique<std::atomic<size_t>[]>(FBlocks);
    FScratch.resize(Threads);
  }

  size_t Blocks() const { return FBlocks; }
  size_t Tiles() const { return FTiles.size(); }
  std::pair<size_t, size_t> TileAt(size_t t) const { return FTiles[t]; }
  size_t BlockStart(size_t b) const { return b * FT; }
  size_t BlockEnd(size_t b) const { return std::min(FN, (b + 1) * FT); }
  // Rows of the blocks whose tiles are all done.
  size_t RowsDone() const { return FRowsDone.load(std::memory_order_acquire); }

  // The rows k0 .. kEnd - 1 of tile (b, s): the cells (k, c) of its columns c >= k, and their
  // mirror images (c, k).
  void Tile(size_t b, size_t s, size_t kEnd, size_t Worker) {
    const size_t k0 = BlockStart(b), c0 = s * FT, c1 = std::min(FN, c0 + FT);
    const size_t rows = kEnd - k0, cols = c1 - c0;
    double* const packed = FPacked.get() + s * FT * FM;
    std::call_once(FPackOnce[s], [&] { mi::PackB(FKernel, cols, FM, FA + c0 * FM, FM, false, packed); });
    // Column c of the tile holds the rows k0 .. kEnd - 1 at FR + c * FN + k0.
    double* const C = FR + c0 * FN + k0;
    if (!FScratch[Worker]) FScratch[Worker] = TWorkBuffer(mi::GemmScratchSize(FKernel));
    mi::GemmPacked(FKernel, false, true, rows, cols, FM, FA + k0 * FM, FM, true, packed, cols, C, FN,
                   FScratch[Worker].get(), s == b);
    for (size_t c = c0; c < c1; ++c) {
      double* const col = FR + c * FN;
      for (size_t k = k0; k < std::min(kEnd, c + 1); ++k) col[k] = col[k] / FNorm;
    }
    for (size_t k = k0; k < kEnd; ++k) {
      double* const col = FR + k * FN;
      for (size_t c = std::max(c0, k + 1); c < c1; ++c) col[c] = FR[c * FN + k];
    }
    if (FTilesDone[b].fetch_add(1, std::memory_order_acq_rel) + 1 == FBlocks - b)
      FRowsDone.fetch_add(BlockEnd(b) - k0, std::memory_order_release);
  }

 private:
  size_t TileCount(size_t T) const {
    const size_t blocks = (FN + T - 1) / T;
    return blocks * (blocks + 1) / 2;
  }

  const double* FA;
  size_t FM, FN;
  double FNorm;
  double* FR;
  mi::TGemmKernel FKernel;
  size_t FT = 0, FBlocks = 0;
  std::vector<std::pair<size_t, size_t>> FTiles;  // (block, slice), in the order handed out
  TWorkBuffer FPacked;                            // slice s at s * T * m
  std::unique_ptr<std::once_flag[]> FPackOnce;
  std::unique_ptr<std::atomic<size_t>[]> FTilesDone;
  std::atomic<size_t> FRowsDone{0};
  std::vector<TWorkBuffer> FScratch;  // the product's scratch, one per thread
};

void Feedback() {
  if (const FeedBackProcType feedback = MathFeedBackProc) feedback(ProcStat.load());
}

// One thread: each row stepped before its block is computed; false after an abort.
bool OnCaller(TSquare& sq) {
  for (size_t b = 0; b < sq.Blocks(); ++b) {
    size_t kEnd = sq.BlockStart(b);
    bool aborted = false;
    for (; kEnd < sq.BlockEnd(b); ++kEnd) {
      if (AbortMathProc) {
        aborted = true;
        break;
      }
      mi::StepProgress();
    }
    if (kEnd > sq.BlockStart(b))
      for (size_t s = b; s < sq.Blocks(); ++s) sq.Tile(b, s, kEnd, 0);
    if (aborted) return false;
  }
  return true;
}

// Threads in all, the caller's included; false after an abort.
bool OnThreads(TSquare& sq, size_t Threads) {
  // Blocks below Open may begin; Begun: the blocks begun so far.
  std::mutex gate;
  size_t open = sq.Blocks(), begun = 0;
  auto task = [&](size_t t, size_t worker) {
    const auto [b, s] = sq.TileAt(t);
    {
      std::lock_guard<std::mutex> lock(gate);
      if (b >= open) return;
      begun = std::max(begun, b + 1);
    }
    sq.Tile(b, s, sq.BlockEnd(b), worker);
  };
  size_t counted = 0;
  auto count = [&] {
    const size_t done = sq.RowsDone();
    ProcStat.fetch_add(static_cast<double>(done - counted));
    counted = done;
  };
  bool aborted = false;
  auto pass = [&] {
    if (aborted) return true;  // the tiles left are handed out only to be skipped
    Feedback();
    if (AbortMathProc) {
      std::lock_guard<std::mutex> lock(gate);
      open = begun;
      aborted = true;
      return true;
    }
    count();
    return true;
  };
  RunOnWorkers(Threads - 1, sq.Tiles(), true, task, pass);
  if (aborted) return false;
  count();
  Feedback();
  return true;
}

}  // namespace

bool TMatrix::Square(TMatrix* MatRes, double Norm) const {
  const int cpus = ProcessorCount();
  return Square(MatRes, Norm, cpus > 1 ? cpus - 1 : cpus);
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

  // A count below 1 computes like 1, rather than computing nothing and reporting success. Threads
  // beyond the work or the processors would only wait. The processors are asked last: the system
  // call costs a tenth of a small product.
  size_t threads = 1;
  if (NThreads > 1) {
    threads = mi::ThreadsFor(std::min(static_cast<size_t>(NThreads), n),
                             0.5 * static_cast<double>(n) * static_cast<double>(n + 1) * static_cast<double>(m),
                             kWorkPerThread);
    if (threads > 1) threads = std::min(threads, static_cast<size_t>(ProcessorCount()));
  }
  bool result = true;
  mi::AllocOr(*this, [&] {
    TSquare sq(a, m, n, Norm, r, threads);
    result = NThreads > 1 ? OnThreads(sq, threads) : OnCaller(sq);
  });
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
