// TMat4D: copies between four-dimensional matrices and to and from arrays, vectors, matrices and
// three-dimensional matrices; layer arithmetic; the free copies of layers.
//
// Every placement is computed in 64 bits, so no offset can overflow; targets outside the
// destination are dropped. Arrays are read only where they have elements, so a ragged array
// cannot make a copy read outside it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/internal/mat4d_geom.h"
#include "qel/math/Qel_matrix/mat3d.h"
#include "qel/math/Qel_matrix/mat4d.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_vector/vector.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// Raised by the copies to and from TMatrix and TMat3D; the array and vector copies report the same
// condition through a negative return code.
constexpr std::string_view kTimeSlotBeyondRange = "specified time slot beyond data range";

// Positions are 1-based, so 0 is outside. The 64-bit argument lets a target be tested before it is
// narrowed to int for SetVal or Index.
bool Inside(int64_t v, int n) { return v >= 1 && v <= n; }

// Whether Src has Cols columns of Rows rows each.
bool HasShape(const TDouble2DArray& Src, int Cols, int Rows) {
  // Each column is measured on its own because the array may be ragged. Once this holds,
  // MultiplyLayersByArray and AccumulateLayer index the array by column and row without further
  // tests.
  if (Src.size() != static_cast<size_t>(Cols)) return false;
  return std::all_of(Src.begin(), Src.end(),
                     [Rows](const TDoubleArray& c) { return c.size() == static_cast<size_t>(Rows); });
}

// Elements that were already in the array keep their old values, so the caller has to overwrite
// all n of them.
template <class A>
void SizeArray(const TComponent& Owner, A& a, size_t n) {
  mi::AllocOr(Owner, [&] { a.resize(n); });
}

}  // namespace

// The low corner of the source box lands on the destination position and the other cells keep
// their distance from it. The final Changed runs even when every target was dropped; a null source
// returns before it.
void TMat4D::CopyFrom(const TMat4D* MatSource, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                      int SrcLowLayer, int SrcHighLayer, int SrcLowTSlot, int SrcHighTSlot, int DestCol, int DestRow,
                      int DestLayer, int DestTSlot) {
  if (MatSource == nullptr) return;
  const mi::TBox4 b = mi::ValidBox(*MatSource, SrcLowCol, SrcHighCol, SrcLowRow, SrcHighRow, SrcLowLayer, SrcHighLayer,
                                   SrcLowTSlot, SrcHighTSlot);
  // One offset per dimension: with a low source column of 3 and DestCol 1 the shift is -2, so
  // source column 5 lands in column 3.
  const std::array<int64_t, 4> shift{int64_t{DestCol} - b.lo[0], int64_t{DestRow} - b.lo[1],
                                     int64_t{DestLayer} - b.lo[2], int64_t{DestTSlot} - b.lo[3]};
  // A copy within this matrix reads the cells as they were.
  TMat4D* snapshot = nullptr;
  // Owns the snapshot until the function returns, since src refers to it throughout the loops.
  std::unique_ptr<TMat4D> own;
  // Without the snapshot, copying columns 1 .. 3 to 2 .. 4 would overwrite column 2 before it is
  // read, and column 1 would end up in all three targets.
  if (MatSource == this) {
    own = std::make_unique<TMat4D>();
    own->Assign(this);
    // Assign copies the event handlers too; clearing these two keeps the temporary matrix from
    // calling the handlers of this one.
    own->OnChange = nullptr;
    own->OnResize = nullptr;
    snapshot = own.get();
  }
  const TMat4D& src = snapshot ? *snapshot : *MatSource;
  // The + 1 keeps the argument at least 1 when the box is small.
  mi::TProgressCounter progress(b.Pixels() / 100 + 1);
  for (int x = b.lo[0]; x <= b.hi[0]; ++x)
    for (int y = b.lo[1]; y <= b.hi[1]; ++y) {
      const int64_t tx = x + shift[0], ty = y + shift[1];
      for (int z = b.lo[2]; z <= b.hi[2]; ++z) {
        const int64_t tz = z + shift[2];
        for (int t = b.lo[3]; t <= b.hi[3]; ++t) {
          const int64_t tt = t + shift[3];
          // Tested for each cell and not once per column, because the extents may change between
          // two calls of SetVal.
          if (!Inside(tx, FNumX) || !Inside(ty, FNumY) || !Inside(tz, FNumZ) || !Inside(tt, FNumT)) continue;
          // Through SetVal, so that a handler that resizes either matrix cannot make the loop
          // leave it.
          SetVal(static_cast<int>(tx), static_cast<int>(ty), static_cast<int>(tz), static_cast<int>(tt),
                 src.GetVal(x, y, z, t));
        }
      }
      progress.One();
    }
  Changed();
}

// The array is indexed [column][row][layer] from 0, relative to the low bounds: for columns 3 .. 5
// it gets three columns, and column 3 is at index 0.
int TMat4D::CopyTimeSlotToArray(TDouble3DArray& DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLay,
                                int HighLay, int TimeSlot) const {
  // The time range 1, 1 only fills the parameter; TimeSlot is tested separately and used directly
  // in the loop.
  const mi::TBox4 b = mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLay, HighLay, 1, 1);
  // Returns before the allocation, so a bad time slot leaves DestMat as it was.
  if (TimeSlot < 1 || TimeSlot > FNumT) return -1;
  mi::AllocOr(*this, [&] {
    DestMat.assign(static_cast<size_t>(b.Len(0)),
                   TDouble2DArray(static_cast<size_t>(b.Len(1)), TDoubleArray(static_cast<size_t>(b.Len(2)))));
  });
  for (int x = b.lo[0]; x <= b.hi[0]; ++x)
    for (int y = b.lo[1]; y <= b.hi[1]; ++y) {
      TDoubleArray& d = DestMat[static_cast<size_t>(x - b.lo[0])][static_cast<size_t>(y - b.lo[1])];
      // DestMat is a plain array and no handler can run in this loop, so the buffer can be read
      // directly, unlike in CopyTimeSlotToMat3D.
      for (int z = b.lo[2]; z <= b.hi[2]; ++z) d[static_cast<size_t>(z - b.lo[2])] = FMat[Index(x, y, z, TimeSlot)];
    }
  return 0;
}

void TMat4D::CopyTimeSlotToMat3D(TMat3D* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLay,
                                 int HighLay, int TimeSlot) const {
  if (DestMat == nullptr) return;
  const mi::TBox4 b = mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLay, HighLay, 1, 1);
  // Must come before the Resize, so that a bad time slot does not change DestMat.
  if (TimeSlot < 1 || TimeSlot > FNumT) mi::Raise(*this, kTimeSlotBeyondRange);
  DestMat->Resize(static_cast<int>(b.Len(0)), static_cast<int>(b.Len(1)), static_cast<int>(b.Len(2)));
  // GetVal, not the buffer: a handler of DestMat may resize this matrix meanwhile.
  for (int x = b.lo[0]; x <= b.hi[0]; ++x)
    for (int y = b.lo[1]; y <= b.hi[1]; ++y)
      for (int z = b.lo[2]; z <= b.hi[2]; ++z)
        DestMat->SetVal(x - b.lo[0] + 1, y - b.lo[1] + 1, z - b.lo[2] + 1, GetVal(x, y, z, TimeSlot));
}

void TMat4D::CopyLayerToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int Layer,
                               int TimeSlot) const {
  if (DestMat == nullptr) return;
  // The bounds are passed by reference and corrected in place; the new size of DestMat and both
  // loops rely on the corrected values.
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (Layer < 1 || Layer > FNumZ) mi::Raise(*this, mi::kLayerBeyondRange);
  if (TimeSlot < 1 || TimeSlot > FNumT) mi::Raise(*this, kTimeSlotBeyondRange);
  DestMat->Resize(HighCol - LowCol + 1, HighRow - LowRow + 1);
  // Reads through GetVal for the same reason as CopyTimeSlotToMat3D.
  for (int c = LowCol; c <= HighCol; ++c)
    for (int r = LowRow; r <= HighRow; ++r)
      DestMat->SetVal(c - LowCol + 1, r - LowRow + 1, GetVal(c, r, Layer, TimeSlot));
}

int TMat4D::CopyLayerToArray(TDouble2DArray& DestArray, int LowCol, int HighCol, int LowRow, int HighRow, int Layer,
                             int TimeSlot) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  // Later tests overwrite earlier ones: when both the layer and the time slot are bad, the result
  // is -2.
  int result = 0;
  if (Layer < 1 || Layer > FNumZ) result = -1;
  if (TimeSlot < 1 || TimeSlot > FNumT) result = -2;
  if (result != 0) return result;
  // assign replaces the old contents and shape of DestArray, so nothing of them remains beside the
  // copied cells.
  mi::AllocOr(*this, [&] {
    DestArray.assign(static_cast<size_t>(HighCol - LowCol + 1),
                     TDoubleArray(static_cast<size_t>(HighRow - LowRow + 1)));
  });
  for (int c = LowCol; c <= HighCol; ++c)
    for (int r = LowRow; r <= HighRow; ++r)
      DestArray[static_cast<size_t>(c - LowCol)][static_cast<size_t>(r - LowRow)] = FMat[Index(c, r, Layer, TimeSlot)];
  return 0;
}

int TMat4D::CopyArrayToLayer(const TDouble2DArray& SrcArray, int Col, int Row, int Layer, int TimeSlot) {
  int result = 0;
  if (Layer < 1 || Layer > FNumZ) result = -1;
  if (TimeSlot < 1 || TimeSlot > FNumT) result = -2;
  if (result != 0) return result;
  if (SrcArray.empty()) return 0;
  // The first column sets the number of rows, and a shorter column ends sooner: columns of 3, 5
  // and 2 elements write 3, 3 and 2 cells.
  const size_t rows = SrcArray[0].size();
  for (size_t i = 0; i < SrcArray.size(); ++i) {
    // Col may lie below 1. With Col = -1 the first two source columns fall on -1 and 0 and are
    // dropped, and the third lands in column 1.
    const int64_t x = int64_t{Col} + static_cast<int64_t>(i);
    for (size_t j = 0; j < rows && j < SrcArray[i].size(); ++j) {
      const int64_t y = int64_t{Row} + static_cast<int64_t>(j);
      if (Inside(x, FNumX) && Inside(y, FNumY))
        SetVal(static_cast<int>(x), static_cast<int>(y), Layer, TimeSlot, SrcArray[i][j]);
    }
  }
  return 0;
}

void TMat4D::CopyMatrixToLayer(const TMatrix* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                               int Layer, int TimeSlot, int LayLowCol, int LayLowRow) {
  if (SrcMat == nullptr) return;
  if (Layer < 1 || Layer > FNumZ) mi::Raise(*this, mi::kLayerBeyondRange);
  if (TimeSlot < 1 || TimeSlot > FNumT) mi::Raise(*this, kTimeSlotBeyondRange);
  // Against this matrix's extents: SrcMat reads 0.0 outside its own.
  MakeValidColRange(SrcLowCol, SrcHighCol);
  MakeValidRowRange(SrcLowRow, SrcHighRow);
  for (int c = SrcLowCol; c <= SrcHighCol; ++c) {
    // Widening c first makes the whole sum 64-bit. With SrcLowCol = 3 and LayLowCol = 10, source
    // column 4 goes to column 11.
    const int64_t x = int64_t{c} - SrcLowCol + LayLowCol;
    if (!Inside(x, FNumX)) continue;
    for (int r = SrcLowRow; r <= SrcHighRow; ++r) {
      const int64_t y = int64_t{r} - SrcLowRow + LayLowRow;
      if (Inside(y, FNumY))
        FMat[Index(static_cast<int>(x), static_cast<int>(y), Layer, TimeSlot)] = SrcMat->GetVal(c, r);
    }
  }
}

void TMat4D::CopyMat3DToTimeSlot(const TMat3D* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                                 int SrcLowLay, int SrcHighLay, int TimeSlot, int DestCol, int DestRow, int DestLayer) {
  if (SrcMat == nullptr) return;
  if (TimeSlot < 1 || TimeSlot > FNumT) mi::Raise(*this, kTimeSlotBeyondRange);
  // The source corrects the bounds here, so they follow its extents; CopyMatrixToLayer corrects
  // them against the destination instead.
  SrcMat->MakeValidColRange(SrcLowCol, SrcHighCol);
  SrcMat->MakeValidRowRange(SrcLowRow, SrcHighRow);
  SrcMat->MakeValidLayerRange(SrcLowLay, SrcHighLay);
  for (int x = SrcLowCol; x <= SrcHighCol; ++x) {
    const int64_t tx = int64_t{x} - SrcLowCol + DestCol;
    if (!Inside(tx, FNumX)) continue;
    for (int y = SrcLowRow; y <= SrcHighRow; ++y) {
      const int64_t ty = int64_t{y} - SrcLowRow + DestRow;
      if (!Inside(ty, FNumY)) continue;
      for (int z = SrcLowLay; z <= SrcHighLay; ++z) {
        const int64_t tz = int64_t{z} - SrcLowLay + DestLayer;
        if (Inside(tz, FNumZ))
          FMat[Index(static_cast<int>(tx), static_cast<int>(ty), static_cast<int>(tz), TimeSlot)] =
              SrcMat->GetVal(x, y, z);
      }
    }
  }
}

// Source bounds count from 0, as in the array, while TimeSlot and the destination position count
// from 1.
int TMat4D::CopyArrayToTimeSlot(const TDouble3DArray& SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow,
                                int SrcHighRow, int SrcLowLay, int SrcHighLay, int TimeSlot, int DestCol, int DestRow,
                                int DestLayer) {
  const int64_t cols = static_cast<int64_t>(SrcMat.size());
  // Rows and layers are measured on the first column and its first run. Each count is 0 when the
  // level above is empty, so element 0 is not read from an empty array.
  const int64_t rows = cols > 0 ? static_cast<int64_t>(SrcMat[0].size()) : 0;
  const int64_t lays = rows > 0 ? static_cast<int64_t>(SrcMat[0][0].size()) : 0;
  struct TPair {
    int64_t lo, hi;
  };
  // A pair of zeros is the whole dimension; a bound outside 0 .. n - 1 is refused.
  auto pair = [](int lo, int hi, int64_t n) { return lo == 0 && hi == 0 ? TPair{0, n - 1} : TPair{lo, hi}; };
  // An empty dimension given as a pair of zeros becomes 0 .. -1 and is refused because lo >= n. An
  // entirely empty array therefore gives -3, unless one of the later tests also fails.
  auto outside = [](const TPair& p, int64_t n) { return p.lo < 0 || p.lo >= n || p.hi < 0 || p.hi >= n; };
  const TPair pc = pair(SrcLowCol, SrcHighCol, cols), pr = pair(SrcLowRow, SrcHighRow, rows),
              pl = pair(SrcLowLay, SrcHighLay, lays);
  // The last failing test decides the code: a bad time slot together with a bad DestRow returns
  // -6.
  int result = 0;
  if (outside(pc, cols)) result = -1;
  if (outside(pr, rows)) result = -2;
  if (outside(pl, lays)) result = -3;
  if (TimeSlot < 1 || TimeSlot > FNumT) result = -4;
  if (DestCol < 1 || DestCol > FNumX) result = -5;
  if (DestRow < 1 || DestRow > FNumY) result = -6;
  if (DestLayer < 1 || DestLayer > FNumZ) result = -7;
  if (result != 0) return result;
  // A reversed pair that lies within the array passes the tests, but its loop does not run, so
  // nothing is copied and the result is 0.
  for (int64_t i = pc.lo; i <= pc.hi; ++i) {
    const int64_t x = i - pc.lo + DestCol;
    if (!Inside(x, FNumX)) continue;
    const TDouble2DArray& column = SrcMat[static_cast<size_t>(i)];
    // pr.hi was checked against the first column only, so the length of this column has to be
    // tested as well.
    for (int64_t j = pr.lo; j <= pr.hi && j < static_cast<int64_t>(column.size()); ++j) {
      const int64_t y = j - pr.lo + DestRow;
      if (!Inside(y, FNumY)) continue;
      const TDoubleArray& run = column[static_cast<size_t>(j)];
      for (int64_t k = pl.lo; k <= pl.hi && k < static_cast<int64_t>(run.size()); ++k) {
        const int64_t z = k - pl.lo + DestLayer;
        if (Inside(z, FNumZ))
          FMat[Index(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), TimeSlot)] =
              run[static_cast<size_t>(k)];
      }
    }
  }
  return 0;
}

int TMat4D::CopyVectorToPixel(const TVector* Src, int Col, int Row, int FirstLayer, int TimeSlot) {
  // The tests run from the time slot down to the column, so the first failure returned is the one
  // that Copy1DArrayToPixel reports by overwriting.
  if (TimeSlot < 1 || TimeSlot > FNumT) return -4;
  if (FirstLayer < 1 || FirstLayer > FNumZ) return -3;
  if (Row < 1 || Row > FNumY) return -2;
  if (Col < 1 || Col > FNumX) return -1;
  // Comes after the position tests, so a bad position is reported even for a null vector.
  if (Src == nullptr) return 0;
  // Clips to the layers left from FirstLayer on: 10 elements with FirstLayer = 6 in 8 layers give
  // n = 3, filling layers 6 .. 8.
  const int n = std::min(Src->NrOfElem(), FNumZ - FirstLayer + 1);
  for (int i = 1; i <= n; ++i) FMat[Index(Col, Row, FirstLayer + i - 1, TimeSlot)] = Src->GetVal(i);
  return 0;
}

int TMat4D::Copy1DArrayToPixel(const TDoubleArray& Src, int Col, int Row, int FirstLayer, int TimeSlot) {
  int result = 0;
  if (Col < 1 || Col > FNumX) result = -1;
  if (Row < 1 || Row > FNumY) result = -2;
  if (FirstLayer < 1 || FirstLayer > FNumZ) result = -3;
  if (TimeSlot < 1 || TimeSlot > FNumT) result = -4;
  if (result != 0) return result;
  // The array's length is compared in 64 bits, so narrowing cannot distort it; the result fits an
  // int because it is at most FNumZ.
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(Src.size()), FNumZ - FirstLayer + 1);
  for (int64_t i = 1; i <= n; ++i)
    FMat[Index(Col, Row, FirstLayer + static_cast<int>(i) - 1, TimeSlot)] = Src[static_cast<size_t>(i - 1)];
  return 0;
}

int TMat4D::CopyPixelTo1DArray(TDoubleArray& Dest, int Col, int Row, int TimeSlot) const {
  if (TimeSlot < 1 || TimeSlot > FNumT) return -3;
  if (Row < 1 || Row > FNumY) return -2;
  if (Col < 1 || Col > FNumX) return -1;
  // Sized only after the tests, so Dest is unchanged on an error. The loop then overwrites every
  // element, as SizeArray requires.
  SizeArray(*this, Dest, static_cast<size_t>(FNumZ));
  for (int z = 1; z <= FNumZ; ++z) Dest[static_cast<size_t>(z - 1)] = FMat[Index(Col, Row, z, TimeSlot)];
  return 0;
}

int TMat4D::CopyPixelToVector(TVector* Dest, int Col, int Row, int TimeSlot) const {
  if (TimeSlot < 1 || TimeSlot > FNumT) return -3;
  if (Row < 1 || Row > FNumY) return -2;
  if (Col < 1 || Col > FNumX) return -1;
  if (Dest == nullptr) return 0;
  // One count serves both the vector's size and the loop, so the two agree even if the number of
  // layers changes in between.
  const int nz = FNumZ;
  Dest->SetVecSize(nz);
  for (int z = 1; z <= nz; ++z) Dest->SetVal(z, GetVal(Col, Row, z, TimeSlot));
  return 0;
}

// FactorArray has to cover the full column and row extents even when the ranges select less,
// because factors are looked up by absolute position.
int TMat4D::MultiplyLayersByArray(const TDouble2DArray& FactorArray, int LowCol, int HighCol, int LowRow, int HighRow,
                                  int LowLayer, int HighLayer, int LowTimeSlot, int HighTimeSlot) {
  int result = HasShape(FactorArray, FNumX, FNumY) ? 0 : -1;
  // A pair of zeros is the whole dimension, a reversed pair is exchanged, a bound outside is
  // refused with the dimension's code.
  auto check = [&result](int& lo, int& hi, int n, int code) {
    if (lo == 0 && hi == 0) {
      lo = 1;
      hi = n;
    }
    // Both bounds are tested, so the exchange can follow: with n = 8 the pair 5, 2 becomes 2 .. 5,
    // while 0, 3 is refused because only a pair of zeros has a special meaning.
    if (lo < 1 || lo > n || hi < 1 || hi > n) result = code;
    if (lo > hi) std::swap(lo, hi);
  };
  check(LowCol, HighCol, FNumX, -2);
  check(LowRow, HighRow, FNumY, -3);
  check(LowLayer, HighLayer, FNumZ, -4);
  check(LowTimeSlot, HighTimeSlot, FNumT, -5);
  if (result != 0) return result;
  const mi::TGeom4 g = mi::TGeom4::Of(*this);
  const mi::TBox4 b{{LowCol, LowRow, LowLayer, LowTimeSlot}, {HighCol, HighRow, HighLayer, HighTimeSlot}};
  const size_t n = static_cast<size_t>(b.Len(3));
  // g.s[3] is the distance in the buffer between consecutive time slots, so each run is n cells
  // spaced st apart, starting at index at.
  mi::WithStride(g.s[3], [&](auto st) {
    mi::ForEachLayerRun(
        g, b,
        [&](int x, int y, int, size_t at) {
          // The factor depends only on column and row, so it is read once for a whole run of time
          // slots.
          const double f = FactorArray[static_cast<size_t>(x - 1)][static_cast<size_t>(y - 1)];
          double* p = FMat.data() + at;
          for (size_t i = 0; i < n; ++i) p[i * st] *= f;
        },
        [] {});
  });
  return 0;
}

int TMat4D::AccumulateLayer(int Layer, int TimeSlot, const TDouble2DArray& Src) {
  int result = HasShape(Src, FNumX, FNumY) ? 0 : -1;
  if (Layer < 1 || Layer > FNumZ) result = -2;
  if (TimeSlot < 1 || TimeSlot > FNumT) result = -3;
  if (result != 0) return result;
  // HasShape has established that each column holds FNumY elements, so the indexing below needs no
  // bounds test.
  for (int x = 1; x <= FNumX; ++x) {
    const TDoubleArray& column = Src[static_cast<size_t>(x - 1)];
    for (int y = 1; y <= FNumY; ++y) FMat[Index(x, y, Layer, TimeSlot)] += column[static_cast<size_t>(y - 1)];
  }
  Changed();
  return 0;
}

namespace {

// Whether Source[i][j][Layer] exists for every i, j of the 0-based ranges (never for a reversed
// or negative range).
bool HasLayerBlock(const TDouble3DArray& Source, int FirstCol, int LastCol, int FirstRow, int LastRow, int Layer) {
  // Signs are tested before the casts below, because a negative index would turn into a huge
  // size_t.
  if (FirstCol < 0 || FirstRow < 0 || Layer < 0 || LastCol < FirstCol || LastRow < FirstRow) return false;
  if (static_cast<size_t>(LastCol) >= Source.size()) return false;
  for (int i = FirstCol; i <= LastCol; ++i) {
    const TDouble2DArray& column = Source[static_cast<size_t>(i)];
    // Rows ascend from FirstRow, so testing the last one covers the others. It is repeated for
    // each column because their lengths may differ.
    if (static_cast<size_t>(LastRow) >= column.size()) return false;
    for (int j = FirstRow; j <= LastRow; ++j)
      if (static_cast<size_t>(Layer) >= column[static_cast<size_t>(j)].size()) return false;
  }
  return true;
}

}  // namespace

// A block that is not wholly present is refused without a report, and Dest keeps its size and
// contents.
void CopyArr3DLayerToMatrix(const TDouble3DArray& Source, TMatrix* Dest, int FirstCol, int LastCol, int FirstRow,
                            int LastRow, int Layer) {
  if (Dest == nullptr || !HasLayerBlock(Source, FirstCol, LastCol, FirstRow, LastRow, Layer)) return;
  Dest->Resize(LastCol - FirstCol + 1, LastRow - FirstRow + 1);
  for (int i = FirstCol; i <= LastCol; ++i)
    for (int j = FirstRow; j <= LastRow; ++j)
      Dest->SetVal(i - FirstCol + 1, j - FirstRow + 1,
                   Source[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(Layer)]);
}

void CopyMatrixToArray(const TMatrix* Source, TDouble2DArray& Dest, int FirstCol, int LastCol, int FirstRow,
                       int LastRow) {
  // A bad range is refused here, not corrected as in the member copies, and Dest stays as it was.
  // Source bounds count from 1, while Dest is filled from index 0.
  if (Source == nullptr || FirstCol < 1 || FirstRow < 1 || LastCol < FirstCol || LastRow < FirstRow ||
      LastCol > Source->NrOfColumns() || LastRow > Source->NrOfRows())
    return;
  mi::AllocOr(*Source, [&] {
    Dest.assign(static_cast<size_t>(LastCol - FirstCol + 1), TDoubleArray(static_cast<size_t>(LastRow - FirstRow + 1)));
  });
  for (int c = FirstCol; c <= LastCol; ++c)
    for (int r = FirstRow; r <= LastRow; ++r)
      Dest[static_cast<size_t>(c - FirstCol)][static_cast<size_t>(r - FirstRow)] = Source->GetVal(c, r);
}

void CopyArr3DLayerToArr2D(const TDouble3DArray& Source, TDouble2DArray& Dest, int FirstCol, int LastCol, int FirstRow,
                           int LastRow, int Layer) {
  if (!HasLayerBlock(Source, FirstCol, LastCol, FirstRow, LastRow, Layer)) return;
  // Built apart from Dest and swapped in at the end, so a failed allocation leaves Dest intact,
  // and Dest may even be a column of Source without disturbing the reads.
  TDouble2DArray out(static_cast<size_t>(LastCol - FirstCol + 1),
                     TDoubleArray(static_cast<size_t>(LastRow - FirstRow + 1)));
  for (int i = FirstCol; i <= LastCol; ++i)
    for (int j = FirstRow; j <= LastRow; ++j)
      out[static_cast<size_t>(i - FirstCol)][static_cast<size_t>(j - FirstRow)] =
          Source[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(Layer)];
  Dest.swap(out);
}

}  // namespace qel
