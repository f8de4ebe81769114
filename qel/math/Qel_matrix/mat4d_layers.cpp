// TMat4D: the layer reductions (mean, maximum, minimum, standard deviation of every pixel over a
// range of layers and time slots) into a TMatrix, on the caller's thread or on worker threads.
//
// The workers are threads of the process-wide pool, at most the thread count and fewer when the
// work is small; each takes the next destination column as it finishes one. The caller sleeps
// until columns are finished and then calls the feedback procedure, so it takes no processor
// from the workers.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/internal/mat4d_geom.h"
#include "qel/math/Qel_matrix/internal/threads.h"
#include "qel/math/Qel_matrix/mat4d.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/platform/rtl/workers.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

enum class TLayerOp { Mean, Maximum, Minimum, StdDev };

// One call: the source cells, the made-valid box and the destination.
struct TLayerJob {
  const double* Cells;
  mi::TGeom4 G;
  mi::TBox4 B;
  double NTotal;
  TMatrix* Dest;
};

// The values of the R pixels (x, y0) .. (x, y0 + R - 1) over the box's layers and time slots.
// Each pixel keeps one running value, fed its layers in order and the time slots of each layer
// in order; the R pixels only go side by side so that their chains overlap in the processor.
template <TLayerOp Op, int R, class Stride>
void PixelValues(const TLayerJob& j, int x, int y0, Stride st, double* Out) {
  const size_t n = static_cast<size_t>(j.B.Len(3));
  double a[R];
  TShiftedSums dev[R];  // the standard deviation's sums, shifted by each pixel's first value
  for (int k = 0; k < R; ++k) {
    a[k] = Op == TLayerOp::Maximum ? -uc_MaxReal : Op == TLayerOp::Minimum ? uc_MaxReal : 0.0;
    if constexpr (Op == TLayerOp::StdDev) dev[k] = TShiftedSums(j.Cells[j.G.At(x, y0 + k, j.B.lo[2], j.B.lo[3])]);
  }
  for (int z = j.B.lo[2]; z <= j.B.hi[2]; ++z) {
    const double* p[R];
    for (int k = 0; k < R; ++k) p[k] = j.Cells + j.G.At(x, y0 + k, z, j.B.lo[3]);
    for (size_t i = 0; i < n; ++i)
      for (int k = 0; k < R; ++k) {
        const double v = p[k][i * st];
        if constexpr (Op == TLayerOp::Mean) {
          a[k] += v;
        } else if constexpr (Op == TLayerOp::StdDev) {
          dev[k].Add(v);
        } else if constexpr (Op == TLayerOp::Maximum) {
          a[k] = v > a[k] ? v : a[k];
        } else {
          a[k] = v < a[k] ? v : a[k];
        }
      }
  }
  for (int k = 0; k < R; ++k) {
    if constexpr (Op == TLayerOp::Mean) {
      Out[k] = a[k] / j.NTotal;
    } else if constexpr (Op == TLayerOp::StdDev) {
      const double var = dev[k].SquaredDeviations(j.NTotal) / j.NTotal;
      Out[k] = std::sqrt(var < 0.0 ? 0.0 : var);
    } else {
      Out[k] = a[k];
    }
  }
}

constexpr int kGroup = 8;

// Calls Store(y, value) for the pixels (x, Lo) .. (x, Hi) in order, computed kGroup at a time.
template <TLayerOp Op, class F>
void ColumnValues(const TLayerJob& j, int x, int Lo, int Hi, F&& Store) {
  mi::WithStride(j.G.s[3], [&](auto st) {
    double v[kGroup];
    int y = Lo;
    for (; Hi - y + 1 >= kGroup; y += kGroup) {
      PixelValues<Op, kGroup>(j, x, y, st, v);
      for (int k = 0; k < kGroup; ++k)
        if (!Store(y + k, v[k])) return;
    }
    for (; y <= Hi; ++y) {
      PixelValues<Op, 1>(j, x, y, st, v);
      if (!Store(y, v[0])) return;
    }
  });
}

// Computes and stores the destination column of source column x.
template <TLayerOp Op>
void ReduceColumn(const TLayerJob& j, int x) {
  ColumnValues<Op>(j, x, j.B.lo[1], j.B.hi[1], [&](int y, double v) {
    j.Dest->SetVal(x - j.B.lo[0] + 1, y - j.B.lo[1] + 1, v);
    return true;
  });
}

// MathFeedBackProc with ProcStat read under the call's lock, when a procedure is assigned.
void FeedBack(std::mutex& Lock) {
  const FeedBackProcType feedback = MathFeedBackProc;
  if (feedback == nullptr) return;
  double state;
  {
    std::lock_guard<std::mutex> guard(Lock);
    state = ProcStat.load();
  }
  feedback(state);
}

// Values read that pay for a worker: a call that reads fewer per worker uses fewer workers.
constexpr double kValuesPerWorker = double{1 << 18};

// The workers are threads of the process-wide pool, each taking the next destination column as it
// finishes one; the caller sleeps until columns are done and then calls the feedback procedure.
template <TLayerOp Op>
void RunThreaded(const TLayerJob& j, int NThreads) {
  const size_t cols = static_cast<size_t>(j.B.Len(0));
  const double share = 100.0 / static_cast<double>(cols);
  const size_t workers = mi::ThreadsFor(std::min(static_cast<size_t>(NThreads), cols),
                                        static_cast<double>(j.B.Pixels()) * j.NTotal, kValuesPerWorker);
  std::mutex lock;  // the call's: guards its steps of ProcStat
  RunOnWorkers(
      workers, cols, false,
      [&](size_t k, size_t) {
        ReduceColumn<Op>(j, j.B.lo[0] + static_cast<int>(k));
        std::lock_guard<std::mutex> guard(lock);
        ProcStat.fetch_add(share);
      },
      [&] {
        FeedBack(lock);
        return true;
      });
  FeedBack(lock);
}

template <TLayerOp Op>
void ReduceLayers(const TMat4D& m, TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                  int HighLayer, int LowTimeSlot, int HighTimeSlot, int NThreads) {
  if (DestMat == nullptr) return;
  const mi::TBox4 b = mi::ValidBox(m, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  NThreads = std::clamp(NThreads, 1, ProcessorCount());
  DestMat->Resize(static_cast<int>(b.Len(0)), static_cast<int>(b.Len(1)));
  DestMat->Fill(0.0);
  const std::vector<double>& cells = mi::Access::Cells(m);
  const TLayerJob j{cells.data(), mi::TGeom4::Of(m), b, static_cast<double>(b.Len(2) * b.Len(3)), DestMat};
  if (NThreads > 1) {
    RunThreaded<Op>(j, NThreads);
    return;
  }
  mi::TProgressCounter progress(b.Pixels() / 100 + 1);
  for (int x = b.lo[0]; x <= b.hi[0]; ++x) {
    bool same = true;
    ColumnValues<Op>(j, x, b.lo[1], b.hi[1], [&](int y, double v) {
      progress.One();
      DestMat->SetVal(x - b.lo[0] + 1, y - b.lo[1] + 1, v);
      // A handler of DestMat that changed this matrix ends the reduction (its cells are gone).
      same = !DestMat->OnChange || (cells.data() == j.Cells && mi::TGeom4::Of(m).n == j.G.n);
      return same;
    });
    if (!same) return;
  }
}

}  // namespace

void TMat4D::MeanOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                  int HighLayer, int LowTimeSlot, int HighTimeSlot, int NThreads) const {
  ReduceLayers<TLayerOp::Mean>(*this, DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot,
                               HighTimeSlot, NThreads);
}

void TMat4D::MeanOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                  int HighLayer, int LowTimeSlot, int HighTimeSlot) const {
  MeanOfLayersToMatrix(DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot,
                       ProcessorCount());
}

void TMat4D::MaximumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                     int HighLayer, int LowTimeSlot, int HighTimeSlot, int NThreads) const {
  ReduceLayers<TLayerOp::Maximum>(*this, DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot,
                                  HighTimeSlot, NThreads);
}

void TMat4D::MaximumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                     int HighLayer, int LowTimeSlot, int HighTimeSlot) const {
  MaximumOfLayersToMatrix(DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot,
                          ProcessorCount());
}

void TMat4D::MinimumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                     int HighLayer, int LowTimeSlot, int HighTimeSlot, int NThreads) const {
  ReduceLayers<TLayerOp::Minimum>(*this, DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot,
                                  HighTimeSlot, NThreads);
}

void TMat4D::MinimumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                     int HighLayer, int LowTimeSlot, int HighTimeSlot) const {
  MinimumOfLayersToMatrix(DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot,
                          ProcessorCount());
}

void TMat4D::StdDevOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                    int HighLayer, int LowTimeSlot, int HighTimeSlot, int NThreads) const {
  ReduceLayers<TLayerOp::StdDev>(*this, DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot,
                                 HighTimeSlot, NThreads);
}

void TMat4D::StdDevOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                    int HighLayer, int LowTimeSlot, int HighTimeSlot) const {
  StdDevOfLayersToMatrix(DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot,
                         ProcessorCount());
}

}  // namespace qel
