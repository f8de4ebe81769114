// TMat4D: construction, assignment, size, ranges, linear addressing, clones and fills.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "qel/math/Qel_math1/random.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/internal/mat4d_geom.h"
#include "qel/math/Qel_matrix/mat4d.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// A buffer of the extents To holding the cells of Buf (extents From) that lie inside both, the
// others 0.0. Buf is unchanged when the allocation fails (the error is raised).
void Reshape4(const TComponent& Owner, std::vector<double>& Buf, const mi::TGeom4& From, const mi::TGeom4& To) {
  const size_t n = mi::CheckedCount(Owner, {To.n[0], To.n[1], To.n[2], To.n[3]}, sizeof(double));
  std::vector<double> fresh;
  mi::AllocOr(Owner, [&] { fresh.assign(n, 0.0); });
  const int kx = std::min(From.n[0], To.n[0]), ky = std::min(From.n[1], To.n[1]), kz = std::min(From.n[2], To.n[2]);
  const size_t kt = static_cast<size_t>(std::min(From.n[3], To.n[3]));
  const double* src = Buf.data();
  double* dst = fresh.data();
  for (int x = 1; x <= kx; ++x)
    for (int y = 1; y <= ky; ++y)
      for (int z = 1; z <= kz; ++z) {
        const double* s = src + From.At(x, y, z, 1);
        double* d = dst + To.At(x, y, z, 1);
        for (size_t i = 0; i < kt; ++i) d[i * To.s[3]] = s[i * From.s[3]];
      }
  Buf.swap(fresh);
}

}  // namespace

TMat4D::TMat4D(TComponent* AOwner) : TComponent(AOwner) {
  mi::AllocOr(*this, [this] { FMat.assign(1, 0.0); });
}

TMat4D::~TMat4D() = default;

void TMat4D::Assign(const TPersistent* Source) {
  const bool done = AssignSameClass<TMat4D>(*this, Source, [this](const TMat4D& src) {
    mi::AllocOr(*this, [&] { FMat = src.FMat; });
    FNumX = src.FNumX;
    FNumY = src.FNumY;
    FNumZ = src.FNumZ;
    FNumT = src.FNumT;
    FDataID = src.FDataID;
    OnChange = src.OnChange;
    OnResize = src.OnResize;
    OnPercentDone = src.OnPercentDone;
    OnReadElement = src.OnReadElement;
  });
  if (!done) TComponent::Assign(Source);
}

void TMat4D::AssignTo(TPersistent* Dest) const {
  if (!AssignToSameClass<TMat4D>(*this, Dest)) TComponent::AssignTo(Dest);
}

void TMat4D::SetNCols(int n) { Resize(std::max(n, 1), FNumY, FNumZ, FNumT); }

void TMat4D::SetNRows(int n) { Resize(FNumX, std::max(n, 1), FNumZ, FNumT); }

void TMat4D::SetNLayers(int n) { Resize(FNumX, FNumY, std::max(n, 1), FNumT); }

void TMat4D::SetNTSlots(int n) { Resize(FNumX, FNumY, FNumZ, std::max(n, 1)); }

int TMat4D::MakeValidColRange(int& LowCol, int& HighCol) const {
  return mi::MakeValidRange(FNumX, LowCol, HighCol, false);
}

int TMat4D::MakeValidRowRange(int& LowRow, int& HighRow) const {
  return mi::MakeValidRange(FNumY, LowRow, HighRow, true);
}

int TMat4D::MakeValidLayerRange(int& LowLayer, int& HighLayer) const {
  return mi::MakeValidRange(FNumZ, LowLayer, HighLayer, false);
}

int TMat4D::MakeValidTSlotRange(int& LowTSlot, int& HighTSlot) const {
  return mi::MakeValidRange(FNumT, LowTSlot, HighTSlot, false);
}

int TMat4D::Lin3DAddr(int ix, int iy, int il) const {
  if (static_cast<double>(FNumX) * static_cast<double>(FNumY) * static_cast<double>(FNumZ) > 2147483647.0) return -2;
  if (ix < 1 || ix > FNumX || iy < 1 || iy > FNumY || il < 1 || il > FNumZ) return -1;
  return static_cast<int>((int64_t{iy - 1} * FNumX + (ix - 1)) * FNumZ + (il - 1));
}

bool TMat4D::ConvertLinTo3DAddr(int LinAddr, int& ix, int& iy, int& il) const {
  if (LinAddr < 0 || int64_t{LinAddr} >= int64_t{FNumX} * FNumY * FNumZ) return false;
  il = LinAddr % FNumZ + 1;
  const int q = LinAddr / FNumZ;
  ix = q % FNumX + 1;
  iy = q / FNumX + 1;
  return true;
}

double TMat4D::MemoryConsumed() const {
  return static_cast<double>(FNumX) / 1048576.0 * static_cast<double>(FNumY) * static_cast<double>(FNumZ) *
         static_cast<double>(FNumT) * 8.0;
}

bool TMat4D::Resize(int Nc, int Nr, int Nl, int Nt) {
  if (Nc < 1 || Nr < 1 || Nl < 1 || Nt < 1) return false;
  if (Nc == FNumX && Nr == FNumY && Nl == FNumZ && Nt == FNumT) return false;
  Reshape4(*this, FMat, mi::TGeom4::Of(*this), mi::TGeom4::Make(Nc, Nr, Nl, Nt));
  FNumX = Nc;
  FNumY = Nr;
  FNumZ = Nl;
  FNumT = Nt;
  Changed();
  Resized();
  return true;
}

bool TMat4D::ResizeAndClear(int Nc, int Nr, int Nl, int Nt) {
  if (!Resize(Nc, Nr, Nl, Nt)) return false;
  Fill(0.0);
  return true;
}

void TMat4D::Clone(const TMat4D* MatSource) {
  if (MatSource == nullptr) return;
  const int nx = MatSource->FNumX, ny = MatSource->FNumY, nz = MatSource->FNumZ, nt = MatSource->FNumT;
  Resize(nx, ny, nz, nt);
  mi::TProgressCounter progress(static_cast<int64_t>(Trunc(static_cast<double>(nx) * ny / 100.0)) + 1);
  if (MatSource == this) {
    progress.Add(int64_t{nx} * ny);
  } else if (FNumX == nx && FNumY == ny && FNumZ == nz && FNumT == nt) {
    // The same extents give the same buffer: copy it a column's share at a time.
    const size_t cells = FMat.size();
    for (int x = 1; x <= nx; ++x) {
      const size_t from = cells * static_cast<size_t>(x - 1) / static_cast<size_t>(nx);
      const size_t to = cells * static_cast<size_t>(x) / static_cast<size_t>(nx);
      std::copy(MatSource->FMat.begin() + static_cast<ptrdiff_t>(from),
                MatSource->FMat.begin() + static_cast<ptrdiff_t>(to), FMat.begin() + static_cast<ptrdiff_t>(from));
      progress.Add(ny);
    }
  } else {
    // A handler of the resize changed this matrix: copy what still fits.
    for (int x = 1; x <= nx; ++x) {
      for (int y = 1; y <= ny; ++y)
        for (int z = 1; z <= nz; ++z)
          for (int t = 1; t <= nt; ++t)
            if (InRange(x, y, z, t)) FMat[Index(x, y, z, t)] = MatSource->GetVal(x, y, z, t);
      progress.Add(ny);
    }
  }
  Changed();
}

void TMat4D::Fill(double value) {
  // Zero of either sign leaves the cells +0.0, as a freshly cleared block.
  std::fill(FMat.begin(), FMat.end(), value == 0.0 ? 0.0 : value);
  Changed();
}

void TMat4D::FillDiag(double value) {
  const int n = std::min({FNumX, FNumY, FNumZ, FNumT});
  for (int i = 1; i <= n; ++i) FMat[Index(i, i, i, i)] = value;
  Changed();
}

void TMat4D::FillSerial(double Offset, double Diff) {
  // A running sum with the column fastest, then row, layer and time slot: the value of a cell
  // is the value at the start of its row (y, z, t) plus Diff added once per column before it.
  const mi::TGeom4 g = mi::TGeom4::Of(*this);
  const size_t nx = static_cast<size_t>(FNumX);
  const size_t rows = g.Cells() / nx;
  constexpr size_t kTile = 8;
  std::vector<double> state, tile;
  // The tiles cost (kTile + 1) / NrOfColumns of the cells in memory.
  if (g.s[0] > g.s[1] && nx >= 8 * kTile) {
    try {
      state.resize(rows);
      tile.resize(rows * kTile);
    } catch (const std::bad_alloc&) {
      state.clear();
    }
  }
  if (state.empty()) {
    // The order of the sum is also the order of the buffer (or no room to do better).
    double v = Offset;
    for (int t = 1; t <= FNumT; ++t)
      for (int z = 1; z <= FNumZ; ++z)
        for (int y = 1; y <= FNumY; ++y)
          for (int x = 1; x <= FNumX; ++x) {
            FMat[g.At(x, y, z, t)] = v;
            v += Diff;
          }
    return;
  }
  // With the column slowest, the rows are numbered in the buffer's order within a column; the
  // sum runs once to find each row's start, then columns are formed kTile at a time, each row
  // on its own, and stored in the buffer's order.
  auto rowOf = [&](int y, int z, int t) {
    return (static_cast<size_t>(y - 1) * static_cast<size_t>(FNumZ) + static_cast<size_t>(z - 1)) *
               static_cast<size_t>(FNumT) +
           static_cast<size_t>(t - 1);
  };
  double v = Offset;
  for (int t = 1; t <= FNumT; ++t)
    for (int z = 1; z <= FNumZ; ++z)
      for (int y = 1; y <= FNumY; ++y) {
        state[rowOf(y, z, t)] = v;
        for (size_t x = 0; x < nx; ++x) v += Diff;
      }
  for (size_t x0 = 0; x0 < nx; x0 += kTile) {
    const size_t w = std::min(kTile, nx - x0);
    for (size_t r = 0; r < rows; ++r)
      for (size_t i = 0; i < w; ++i) {
        tile[r * kTile + i] = state[r];
        state[r] += Diff;
      }
    for (size_t i = 0; i < w; ++i) {
      const int x = static_cast<int>(x0 + i) + 1;
      for (int y = 1; y <= FNumY; ++y)
        for (int z = 1; z <= FNumZ; ++z)
          for (int t = 1; t <= FNumT; ++t) FMat[g.At(x, y, z, t)] = tile[rowOf(y, z, t) * kTile + i];
    }
  }
}

void TMat4D::FillLayer(int Layer, double value) {
  if (Layer < 1 || Layer > FNumZ) return;
  for (int x = 1; x <= FNumX; ++x)
    for (int y = 1; y <= FNumY; ++y)
      for (int t = 1; t <= FNumT; ++t) FMat[Index(x, y, Layer, t)] = value;
  Changed();
}

int TMat4D::FillLayer(int Layer, int TimeSlot, int Mode, double par1, double par2) {
  int result = 0;
  if (Layer < 1 || Layer > FNumZ) result = -1;
  if (TimeSlot < 1 || TimeSlot > FNumT) result = -2;
  if (Mode < 0 || Mode > 2) result = -3;
  if (result != 0) return result;
  for (int x = 1; x <= FNumX; ++x)
    for (int y = 1; y <= FNumY; ++y) {
      double& cell = FMat[Index(x, y, Layer, TimeSlot)];
      if (Mode == 0)
        cell = par1;
      else if (Mode == 1)
        cell = par1 + (par2 - par1) * Random();
      else
        cell = par1 + par2 * GRandom();
    }
  Changed();
  return 0;
}

namespace {

// Visits every cell column outermost, time slot innermost: the order in which the random fills
// draw, so that a seed gives the same block whatever the layout.
template <class F>
void ForEachCellInOrder(std::vector<double>& Buf, const mi::TGeom4& g, F&& f) {
  const size_t nt = static_cast<size_t>(g.n[3]);
  mi::WithStride(g.s[3], [&](auto st) {
    for (int x = 1; x <= g.n[0]; ++x)
      for (int y = 1; y <= g.n[1]; ++y)
        for (int z = 1; z <= g.n[2]; ++z) {
          double* p = Buf.data() + g.At(x, y, z, 1);
          for (size_t i = 0; i < nt; ++i) p[i * st] = f();
        }
  });
}

}  // namespace

void TMat4D::FillRandomUniform(double RangeLow, double RangeHigh) {
  ForEachCellInOrder(FMat, mi::TGeom4::Of(*this), [&] { return RangeLow + (RangeHigh - RangeLow) * Random(); });
  Changed();
}

void TMat4D::FillRandomGauss(double Mean, double StdDev) {
  ForEachCellInOrder(FMat, mi::TGeom4::Of(*this), [&] { return Mean + StdDev * GRandom(); });
  Changed();
}

void TMat4D::PercDone(TObject* /*Sender*/, int Percent) {
  if (OnPercentDone) OnPercentDone(this, Percent);
}

void TMat4D::ReadElement(TObject* /*Sender*/, int ix, int iy, int il, int it, double Value) {
  if (OnReadElement) OnReadElement(this, ix, iy, il, it, Value);
}

}  // namespace qel
