// TMat4D: operations that rebuild the block (cut, resampling, transposition) and the mirrors.
//
// The rebuilding operations work in the buffer's order and move their OnPercentDone counter
// forward by each column's share, so the reports are those of the per-(layer, time slot) or
// per-(column, row) count while the memory is read in sequence. A handler of OnPercentDone
// that changes the matrix ends the operation where it stands (the handler's change stays).
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/internal/mat4d_geom.h"
#include "qel/math/Qel_matrix/mat4d.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// Whether a handler left the matrix as it was (the same buffer and extents).
struct TSameMatrix {
  const std::vector<double>& Buf;
  const double* Data;
  mi::TGeom4 G;
  const TMat4D& M;
  bool operator()() const { return Buf.data() == Data && mi::TGeom4::Of(M).n == G.n; }
};

// Copies the run of n cells along the time slots from Src (stride ss) to Dst (stride ds).
inline void CopyRun(const double* Src, size_t ss, double* Dst, size_t ds, size_t n) {
  if (ss == 1 && ds == 1) {
    std::copy_n(Src, n, Dst);
    return;
  }
  for (size_t i = 0; i < n; ++i) Dst[i * ds] = Src[i * ss];
}

inline void SwapRuns(double* A, double* B, size_t Stride, size_t n) {
  mi::WithStride(Stride, [&](auto st) {
    for (size_t i = 0; i < n; ++i) std::swap(A[i * st], B[i * st]);
  });
}

}  // namespace

void TMat4D::Cut(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeslot,
                 int HighTimeslot) {
  const mi::TBox4 b =
      mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeslot, HighTimeslot);
  const int nx = static_cast<int>(b.Len(0)), ny = static_cast<int>(b.Len(1)), nz = static_cast<int>(b.Len(2)),
            nt = static_cast<int>(b.Len(3));
  const int64_t pairs = int64_t{nz} * nt;
  mi::TPercentCounter percent(pairs * 2, [this](int p) { PercDone(this, p); });
  const mi::TGeom4 g = mi::TGeom4::Of(*this), ng = mi::TGeom4::Make(nx, ny, nz, nt);
  std::vector<double> kept;
  const size_t n = mi::CheckedCount(*this, {nx, ny, nz, nt}, sizeof(double));
  mi::AllocOr(*this, [&] { kept.resize(n); });
  const TSameMatrix same{FMat, FMat.data(), g, *this};
  for (int x = 1; x <= nx; ++x) {
    for (int y = 1; y <= ny; ++y)
      for (int z = 1; z <= nz; ++z)
        CopyRun(FMat.data() + g.At(b.lo[0] + x - 1, b.lo[1] + y - 1, b.lo[2] + z - 1, b.lo[3]), g.s[3],
                kept.data() + ng.At(x, y, z, 1), ng.s[3], static_cast<size_t>(nt));
    if (OnPercentDone) {
      percent.AdvanceTo(pairs * x / nx);
      if (!same()) return;
    }
  }
  FMat.swap(kept);
  kept = std::vector<double>();
  FNumX = nx;
  FNumY = ny;
  FNumZ = nz;
  FNumT = nt;
  // The second half of the count: the kept block is already in place.
  if (OnPercentDone) percent.AdvanceTo(pairs * 2);
  Changed();
  Resized();
}

void TMat4D::Resample(int XDiv, int XOffset, int YDiv, int YOffset, int ZDiv, int ZOffset, int TDiv, int TOffset,
                      bool Average) {
  // A divisor below 1 has no meaning (0 would divide by zero).
  if (XDiv < 1 || YDiv < 1 || ZDiv < 1 || TDiv < 1) return;
  const std::array<int, 4> div{XDiv, YDiv, ZDiv, TDiv};
  const std::array<int, 4> off{XOffset % XDiv, YOffset % YDiv, ZOffset % ZDiv, TOffset % TDiv};
  const mi::TGeom4 g = mi::TGeom4::Of(*this);
  std::array<int, 4> nn{};
  for (size_t d = 0; d < 4; ++d) nn[d] = static_cast<int>((int64_t{g.n[d]} - off[d] - 1) / div[d] + 1);
  const mi::TGeom4 ng = mi::TGeom4::Make(nn[0], nn[1], nn[2], nn[3]);
  std::vector<double> result;
  const size_t n = mi::CheckedCount(*this, {nn[0], nn[1], nn[2], nn[3]}, sizeof(double));
  mi::AllocOr(*this, [&] { result.resize(n); });

  // Source positions of result position r (1-based) in dimension d: base + 1 .. base + div,
  // of which first .. last lie inside the matrix (none when first > last).
  struct TSpan {
    int first, last;
  };
  auto span = [&](size_t d, int r) {
    const int64_t base = int64_t{r - 1} * div[d] + off[d];
    return TSpan{static_cast<int>(std::max<int64_t>(base + 1, 1)),
                 static_cast<int>(std::min<int64_t>(base + div[d], g.n[d]))};
  };
  auto start = [&](size_t d, int r) { return int64_t{r - 1} * div[d] + off[d] + 1; };
  const double divisor =
      static_cast<double>(XDiv) * static_cast<double>(YDiv) * static_cast<double>(ZDiv) * static_cast<double>(TDiv);
  const int64_t total = int64_t{nn[2]} * nn[3];
  mi::TPercentCounter percent(total, [this](int p) { PercDone(this, p); });
  const TSameMatrix same{FMat, FMat.data(), g, *this};
  const double* src = FMat.data();
  for (int x = 1; x <= nn[0]; ++x) {
    const TSpan sx = span(0, x);
    for (int y = 1; y <= nn[1]; ++y) {
      const TSpan sy = span(1, y);
      for (int z = 1; z <= nn[2]; ++z) {
        const TSpan sz = span(2, z);
        for (int t = 1; t <= nn[3]; ++t) {
          double v = 0.0;
          if (Average) {
            const TSpan st = span(3, t);
            double sum = 0.0;
            for (int i = sx.first; i <= sx.last; ++i)
              for (int j = sy.first; j <= sy.last; ++j)
                for (int k = sz.first; k <= sz.last; ++k)
                  for (int l = st.first; l <= st.last; ++l) sum += src[g.At(i, j, k, l)];
            v = sum / divisor;
          } else {
            const int64_t i = start(0, x), j = start(1, y), k = start(2, z), l = start(3, t);
            if (i >= 1 && i <= g.n[0] && j >= 1 && j <= g.n[1] && k >= 1 && k <= g.n[2] && l >= 1 && l <= g.n[3])
              v = src[g.At(static_cast<int>(i), static_cast<int>(j), static_cast<int>(k), static_cast<int>(l))];
          }
          result[ng.At(x, y, z, t)] = v;
        }
      }
    }
    if (OnPercentDone) {
      percent.AdvanceTo(total * x / nn[0]);
      if (!same()) return;
    }
  }
  FMat.swap(result);
  FNumX = nn[0];
  FNumY = nn[1];
  FNumZ = nn[2];
  FNumT = nn[3];
  Changed();
  Resized();
}

bool TMat4D::Transpose() {
  const mi::TGeom4 g = mi::TGeom4::Of(*this), ng = mi::TGeom4::Make(FNumY, FNumX, FNumZ, FNumT);
  const int nx = FNumX, ny = FNumY, nz = FNumZ;
  const size_t nt = static_cast<size_t>(FNumT);
  // The working copy keeps the cells as they were until the last column is written, so an
  // abort can always put them back.
  std::vector<double> copy;
  mi::AllocOr(*this, [&] { copy.resize(FMat.size()); });
  mi::TPercentCounter percent(int64_t{nx} * ny * 2, [this](int p) { PercDone(this, p); });
  const TSameMatrix same{FMat, FMat.data(), g, *this};
  for (int x = 1; x <= nx; ++x) {
    if (AbortMathProc) return false;
    for (int y = 1; y <= ny; ++y)
      for (int z = 1; z <= nz; ++z) {
        const size_t at = g.At(x, y, z, 1);
        CopyRun(FMat.data() + at, g.s[3], copy.data() + at, g.s[3], nt);
      }
    if (OnPercentDone) {
      percent.AdvanceTo(int64_t{ny} * x);
      if (!same()) return false;
    }
  }
  for (int x = 1; x <= nx; ++x) {
    if (AbortMathProc) {
      FMat.swap(copy);
      return false;
    }
    for (int y = 1; y <= ny; ++y)
      for (int z = 1; z <= nz; ++z)
        CopyRun(copy.data() + g.At(x, y, z, 1), g.s[3], FMat.data() + ng.At(y, x, z, 1), ng.s[3], nt);
    if (OnPercentDone) {
      percent.AdvanceTo(int64_t{nx} * ny + int64_t{ny} * x);
      if (!same()) return false;
    }
  }
  std::swap(FNumX, FNumY);
  Changed();
  Resized();
  return true;
}

namespace {

// About a hundred steps per mirror: Trunc(a * 0.005 * b * c) + 1, evaluated in that order.
int64_t MirrorStep(int a, int b, int c) {
  return static_cast<int64_t>(Trunc(static_cast<double>(a) * 0.005 * static_cast<double>(b) * static_cast<double>(c))) +
         1;
}

}  // namespace

void TMat4D::MirrorColumns() {
  const mi::TGeom4 g = mi::TGeom4::Of(*this);
  const size_t nt = static_cast<size_t>(FNumT);
  mi::TProgressCounter progress(MirrorStep(FNumX, FNumY, FNumZ));
  for (int i = 1; i <= FNumX / 2; ++i) {
    for (int y = 1; y <= FNumY; ++y)
      for (int z = 1; z <= FNumZ; ++z)
        SwapRuns(FMat.data() + g.At(i, y, z, 1), FMat.data() + g.At(FNumX + 1 - i, y, z, 1), g.s[3], nt);
    progress.Add(int64_t{FNumY} * FNumZ);
  }
  Changed();
}

void TMat4D::MirrorRows() {
  const mi::TGeom4 g = mi::TGeom4::Of(*this);
  const size_t nt = static_cast<size_t>(FNumT);
  const int pairs = FNumY / 2;
  mi::TProgressCounter progress(MirrorStep(FNumX, FNumY, FNumZ));
  for (int x = 1; x <= FNumX; ++x) {
    for (int j = 1; j <= pairs; ++j)
      for (int z = 1; z <= FNumZ; ++z)
        SwapRuns(FMat.data() + g.At(x, j, z, 1), FMat.data() + g.At(x, FNumY + 1 - j, z, 1), g.s[3], nt);
    progress.Add(int64_t{pairs} * FNumZ);
  }
  Changed();
}

void TMat4D::MirrorLayers() {
  const mi::TGeom4 g = mi::TGeom4::Of(*this);
  const size_t nt = static_cast<size_t>(FNumT);
  const int pairs = FNumZ / 2;
  mi::TProgressCounter progress(MirrorStep(FNumX, FNumY, FNumZ));
  for (int x = 1; x <= FNumX; ++x) {
    for (int y = 1; y <= FNumY; ++y)
      for (int k = 1; k <= pairs; ++k)
        SwapRuns(FMat.data() + g.At(x, y, k, 1), FMat.data() + g.At(x, y, FNumZ + 1 - k, 1), g.s[3], nt);
    progress.Add(int64_t{pairs} * FNumY);
  }
  Changed();
}

void TMat4D::MirrorTimeSlots() {
  const mi::TGeom4 g = mi::TGeom4::Of(*this);
  const int pairs = FNumT / 2;
  mi::TProgressCounter progress(MirrorStep(FNumX, FNumY, FNumT));
  for (int x = 1; x <= FNumX; ++x) {
    for (int y = 1; y <= FNumY; ++y)
      for (int z = 1; z <= FNumZ; ++z) {
        double* p = FMat.data() + g.At(x, y, z, 1);
        for (int l = 0; l < pairs; ++l)
          std::swap(p[static_cast<size_t>(l) * g.s[3]], p[static_cast<size_t>(FNumT - 1 - l) * g.s[3]]);
      }
    progress.Add(int64_t{pairs} * FNumY);
  }
  Changed();
}

}  // namespace qel
