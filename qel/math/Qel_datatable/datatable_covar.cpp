// TDataTable: the covariance-type matrix of a block of columns with pairwise deletion.
//
// The block is read in chunks of rows into contiguous columns; the sums of every pair come from
// the lane kernels (internal/covarkernels.h). When every cell of the block is a number, all pairs
// share their rows and one product of the block with itself serves every pair. Otherwise the
// cells without a number become zeros beside a column of ones and zeros telling which cells
// count, and products with that column give each pair its own count and sums (a value that is
// not finite would turn a zero into NaN there, so such a block takes a plain loop per pair).
//
// Pearson's r (modes 2 and 3) comes from sums shifted by a value of each column, its first finite
// cell with a number (the library's moments, Qel_math1/moments.h: with no deletion these are the
// pair sums shifted by the first pair), so a large common offset cancels nothing.
//
// The result rows are computed by panels of columns, then stored row by row with the progress
// steps and abort tests of the row-by-row algorithm, so a host sees the same steps and, after an
// abort, the same rows filled.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"
#include "qel/math/Qel_datatable/internal/covarkernels.h"
#include "qel/math/Qel_datatable/internal/lanesum.h"
#include "qel/platform/rtl/workbuffers.h"

namespace qel {

namespace di = datatable_internal;

namespace {

void StepCovarProgress() {
  const double state = ProcStat.fetch_add(1.0) + 1.0;
  if (const FeedBackProcType feedback = MathFeedBackProc) feedback(state);
}

size_t RoundUpToFour(size_t n) { return (n + 3) & ~size_t{3}; }

// The sums a mode needs, each an array of lane accumulators over the panel.
enum TCovarSum : uint8_t { csumN, csumS, csumSx, csumSy, csumSxx, csumSyy, csumRxx, csumRyy, csumCount };

// Reads the block: block column c is table column LoC + c, block row r table row LoR + r; cells
// outside the table are valid zeros. Values as GetElem gives them.
class TCovarBlock {
 public:
  TCovarBlock(const TDataTable& T, int LoC, int LoR) : FTable(T), FLoC(LoC), FLoR(LoR) {}

  // Rows r0 .. r0 + Rows - 1 of block column c into Values (and Valid as 1.0 / 0.0 when given);
  // rows past Count are zeros that count for nothing.
  void Gather(size_t c, size_t r0, size_t Rows, size_t Count, double* Values, double* Valid) {
    const size_t live = r0 < Count ? std::min(Rows, Count - r0) : 0;
    if (Valid) {
      std::fill_n(Valid, live, 1.0);
      std::fill_n(Valid + live, Rows - live, 0.0);
    }
    const int64_t col = int64_t{FLoC} + static_cast<int64_t>(c);
    // The rows of the chunk that lie inside the table.
    const int64_t first = std::max<int64_t>(int64_t{FLoR} + static_cast<int64_t>(r0), 1);
    const int64_t last = std::min<int64_t>(int64_t{FLoR} + static_cast<int64_t>(r0 + live) - 1, FTable.NrOfRows());
    if (col < 1 || col > FTable.NrOfColumns() || first > last) {
      std::fill_n(Values, Rows, 0.0);
      return;
    }
    const int tc = static_cast<int>(col);
    const auto off = static_cast<size_t>(first - FLoR) - r0;
    const auto len = static_cast<size_t>(last - first + 1);
    const TMatrix& m = *FTable.NumericData;
    if (tc <= m.NrOfColumns() && last <= m.NrOfRows()) {
      // The matrix's own copy: zeros around the rows inside, those rows straight from its cells.
      FLine.resize(Rows);
      m.CopyColTo1DArray(FLine, tc, static_cast<int>(first), static_cast<int>(last), static_cast<int>(off));
      std::copy_n(FLine.data(), Rows, Values);
    } else {
      // A matrix resized behind the table's back: cell by cell, 0.0 outside it.
      std::fill_n(Values, Rows, 0.0);
      for (size_t i = 0; i < len; ++i) Values[off + i] = m.GetVal(tc, static_cast<int>(first) + static_cast<int>(i));
    }
    if (di::IsCategorical(FTable.GetMScaleType(tc)))
      for (size_t i = 0; i < len; ++i) Values[off + i] = std::nearbyint(Values[off + i]);
    if (Valid) {
      const uint8_t* s =
          &di::Access::CState(FTable)[static_cast<size_t>(tc - 1) * FTable.NrOfRows() + static_cast<size_t>(first - 1)];
      for (size_t i = 0; i < len; ++i) Valid[off + i] = (s[i] & di::csNotNumber) == 0 ? 1.0 : 0.0;
    }
  }

  // The mean MeanVarOfNumCells gives for table column Col over rows LoR..HiR, when every cell
  // of those rows is a number of an interval or ratio column: the same four lanes shifted by the
  // first value, taken from runs of the matrix's column instead of cell by cell (the one pass over
  // the block ahead of the products). False, Mean untouched, for any other column.
  bool NumberColumnMean(int Col, int LoR, int HiR, double& Mean) {
    const TMScaleType scale = FTable.GetMScaleType(Col);
    if (scale != stInterval && scale != stRatio) return false;
    di::Access::MakeValidRowRange(FTable, LoR, HiR);
    const TMatrix& m = *FTable.NumericData;
    if (LoR < 1 || HiR < LoR || Col > m.NrOfColumns() || HiR > m.NrOfRows()) return false;
    const uint8_t* s = &di::Access::CState(FTable)[static_cast<size_t>(Col - 1) * FTable.NrOfRows()];
    uint8_t any = 0;
    for (int r = LoR; r <= HiR; ++r) any |= s[r - 1];
    if ((any & di::csNotNumber) != 0) return false;
    const size_t count = static_cast<size_t>(HiR - LoR + 1);
    constexpr size_t kRun = 4096;  // a multiple of four: every run starts at lane 0
    FLine.resize(std::min(count, kRun));
    double shift = 0, l0 = 0, l1 = 0, l2 = 0, l3 = 0;
    for (size_t r0 = 0; r0 < count; r0 += kRun) {
      const size_t len = std::min(kRun, count - r0);
      const int first = LoR + static_cast<int>(r0);
      m.CopyColTo1DArray(FLine, Col, first, first + static_cast<int>(len) - 1, 0);
      const double* x = FLine.data();
      if (r0 == 0) shift = x[0];
      size_t t = 0;
      for (; t + 4 <= len; t += 4) {
        l0 += x[t] - shift;
        l1 += x[t + 1] - shift;
        l2 += x[t + 2] - shift;
        l3 += x[t + 3] - shift;
      }
      if (t < len) l0 += x[t] - shift;
      if (t + 1 < len) l1 += x[t + 1] - shift;
      if (t + 2 < len) l2 += x[t + 2] - shift;
    }
    Mean = TShiftedSums(shift, (l0 + l1) + (l2 + l3), 0.0).Mean(static_cast<double>(static_cast<int>(count)));
    return true;
  }

  // Whether every cell of block columns 0..k-1, rows 0..m-1 inside the table is a number.
  bool AllNumbers(size_t k, size_t m) const {
    const int64_t r0 = std::max<int64_t>(FLoR, 1);
    const int64_t r1 = std::min<int64_t>(int64_t{FLoR} + static_cast<int64_t>(m) - 1, FTable.NrOfRows());
    for (size_t c = 0; c < k && r0 <= r1; ++c) {
      const int64_t col = int64_t{FLoC} + static_cast<int64_t>(c);
      if (col < 1 || col > FTable.NrOfColumns()) continue;
      const uint8_t* s = &di::Access::CState(FTable)[static_cast<size_t>(col - 1) * FTable.NrOfRows()];
      uint8_t any = 0;
      for (int64_t r = r0; r <= r1; ++r) any |= s[r - 1];
      if ((any & di::csNotNumber) != 0) return false;
    }
    return true;
  }

 private:
  const TDataTable& FTable;
  int FLoC, FLoR;
  TDoubleArray FLine;
};

}  // namespace

bool TDataTable::CalcCovar(TMatrix* CovarMat, int LoC, int HiC, int LoR, int HiR, int Mode) const {
  AbortMathProc = false;
  if (CovarMat == nullptr) return false;
  const int64_t kk = int64_t{HiC} - LoC + 1;
  if (kk > CovarMat->NrOfColumns() || kk > CovarMat->NrOfRows()) return false;
  if (kk < 1) return true;
  const auto k = static_cast<size_t>(kk);
  const auto m = static_cast<size_t>(std::max<int64_t>(int64_t{HiR} - LoR + 1, 0));

  std::vector<double> means, shifts, diagSquares;
  std::vector<di::TLaneSum> devSums, rawSquares;
  AllocOrRaise<EQELDataTableError>(*this, [&] {
    means.assign(k, 0.0);
    shifts.assign(k, 0.0);
    diagSquares.assign(k, 0.0);
    devSums.assign(k, di::TLaneSum{});
    rawSquares.assign(k, di::TLaneSum{});
  });
  TCovarBlock block(*this, LoC, LoR);
  if (Mode > 0)
    for (size_t i = 0; i < k; ++i) {
      // A column outside the table is zeros without a numeric cell: mean 0, as for a column
      // whose cells are all without a number (the range rule would take another column's).
      const int col = LoC + static_cast<int>(i);
      if (Mode == 1 && ColInside(col) && !block.NumberColumnMean(col, LoR, HiR, means[i])) {
        double variance = 0;
        MeanVarOfNumCells(col, LoR, col, HiR, means[i], variance);
      }
      StepCovarProgress();
    }

  const bool known = Mode >= 0 && Mode <= 4;
  const bool pearson = Mode == 2 || Mode == 3;
  const bool masked = known && m > 0 && !block.AllNumbers(k, m);
  const auto chunkRowsFor = [](size_t arrays, size_t cols) {
    const size_t rows = (size_t{1} << 14) / std::max<size_t>(arrays * cols, 1);
    return std::clamp<size_t>(rows & ~size_t{3}, 16, 4096);
  };

  // Before the sums: the shifts (Pearson), and whether a cell with a number beside cells without
  // one holds a value that is not finite (the products with the column of ones and zeros would
  // then make NaN of the zeros).
  bool finite = true;
  if (known && (pearson || masked) && m > 0) {
    std::vector<double> chunk, valid;
    const size_t rows = chunkRowsFor(2, 1);
    AllocOrRaise<EQELDataTableError>(*this, [&] {
      chunk.resize(rows);
      valid.resize(rows);
    });
    for (size_t c = 0; c < k; ++c) {
      bool shifted = !pearson;
      for (size_t r0 = 0; r0 < m && (!shifted || (masked && finite)); r0 += rows) {
        const size_t live = std::min(rows, m - r0);
        block.Gather(c, r0, rows, m, chunk.data(), valid.data());
        for (size_t t = 0; t < live; ++t) {
          if (valid[t] == 0.0) continue;
          if (!std::isfinite(chunk[t])) {
            finite = false;
          } else if (!shifted) {
            // A shift that is not finite would spoil the sums of every pair.
            shifts[c] = chunk[t];
            shifted = true;
          }
        }
      }
    }
  }
  const bool perPairLoop = masked && !finite;

  // The sums each mode needs.
  std::vector<TCovarSum> sums;
  if (known && m > 0) {
    if (masked) sums.push_back(csumN);
    sums.push_back(csumS);
    if (pearson && masked)
      for (TCovarSum s : {csumSx, csumSy, csumSxx, csumSyy, csumRxx, csumRyy}) sums.push_back(s);
  }
  // What a chunk holds: the values (less the mean for mode 1, the shift for r), which count,
  // their squares and, for the guard of r, the squares of the raw values.
  const size_t arrays = masked ? (pearson ? 4 : 2) : 1;

  std::vector<double> acc[csumCount];
  // The chunk's columns: Gather writes every row of the block's columns (zeros past the block),
  // so only the columns that round a panel up to four are cleared.
  TWorkBuffer data;
  size_t i0 = 0;
  while (i0 < k) {
    if (AbortMathProc) break;
    // A panel of result rows i0 .. i1 - 1: bounded work between its progress steps, and bounded
    // accumulators.
    size_t i1 = i0;
    double work = 0;
    do {
      i1 = std::min(i1 + 4, k);
      work += 4.0 * static_cast<double>(i1) * static_cast<double>(std::max<size_t>(m, 1));
    } while (i1 < k && work < 268435456.0 && (i1 + 4 - i0) * RoundUpToFour(i1 + 4) * sums.size() <= (size_t{1} << 18));
    const size_t stride = RoundUpToFour(i1);
    const size_t height = RoundUpToFour(i1 - i0);
    const size_t rows = chunkRowsFor(arrays, stride);
    AllocOrRaise<EQELDataTableError>(*this, [&] {
      for (TCovarSum s : sums) acc[s].assign(height * stride * 4, 0.0);
      if (data.size() < arrays * rows * stride) data = TWorkBuffer(arrays * rows * stride);
    });
    double* values = data.get();
    double* counts = masked ? values + rows * stride : nullptr;
    double* squares = masked && pearson ? counts + rows * stride : nullptr;
    double* rawSq = masked && pearson ? squares + rows * stride : nullptr;
    for (size_t a = 0; a < arrays; ++a)
      std::fill(values + (a * stride + i1) * rows, values + (a + 1) * stride * rows, 0.0);
    for (size_t r0 = 0; r0 < m && !sums.empty(); r0 += rows) {
      const size_t live = std::min(rows, m - r0);
      for (size_t c = 0; c < i1; ++c) {
        double* x = values + c * rows;
        double* v = counts ? counts + c * rows : nullptr;
        block.Gather(c, r0, rows, m, x, v);
        const double shift = Mode == 1 ? means[c] : pearson ? shifts[c] : 0.0;
        if (!masked) {
          // The column's own sums, once, in the panel where it first appears.
          if (pearson && c >= i0) rawSquares[c].AddSquaresRun(x, live);
          if (shift != 0.0)
            for (size_t t = 0; t < live; ++t) x[t] -= shift;
          if (pearson && c >= i0) devSums[c].AddRun(x, live);
          continue;
        }
        if (rawSq)
          for (size_t t = 0; t < rows; ++t) rawSq[c * rows + t] = v[t] != 0.0 ? x[t] * x[t] : 0.0;
        if (perPairLoop) continue;  // the loop below reads the values as they are
        for (size_t t = 0; t < rows; ++t) x[t] = v[t] != 0.0 ? x[t] - shift : 0.0;
        if (squares)
          for (size_t t = 0; t < rows; ++t) squares[c * rows + t] = x[t] * x[t];
      }
      if (perPairLoop) {
        // Values that are not finite beside cells without a number: the pairs one by one.
        for (size_t i = i0; i < i1; ++i)
          for (size_t j = 0; j <= i; ++j) {
            const double *xi = values + i * rows, *xj = values + j * rows;
            const double *vi = counts + i * rows, *vj = counts + j * rows;
            double* cell[csumCount] = {};
            for (TCovarSum s : sums) cell[s] = &acc[s][((i - i0) * stride + j) * 4];
            for (size_t t = 0; t < live; ++t) {
              if (vi[t] == 0.0 || vj[t] == 0.0) continue;
              const double x = xi[t], y = xj[t];
              *cell[csumN] += 1.0;
              if (Mode == 0) *cell[csumS] += x * y;
              if (Mode == 1) *cell[csumS] += (x - means[i]) * (y - means[j]);
              if (Mode == 4) *cell[csumS] += (x - y) * (x - y);
              if (pearson) {
                const double dx = x - shifts[i], dy = y - shifts[j];
                *cell[csumS] += dx * dy;
                *cell[csumSx] += dx;
                *cell[csumSy] += dy;
                *cell[csumSxx] += dx * dx;
                *cell[csumSyy] += dy * dy;
                *cell[csumRxx] += x * x;
                *cell[csumRyy] += y * y;
              }
            }
          }
        continue;
      }
      if (Mode == 4) {
        di::AddLowerSquaredDiffs(values, counts, rows, i0, i0 + height, stride, acc[csumS].data());
      } else {
        di::AddLowerProducts(values, values, rows, i0, i0 + height, stride, acc[csumS].data());
      }
      if (masked) di::AddLowerProducts(counts, counts, rows, i0, i0 + height, stride, acc[csumN].data());
      if (masked && pearson) {
        di::AddLowerProducts(values, counts, rows, i0, i0 + height, stride, acc[csumSx].data());
        di::AddLowerProducts(counts, values, rows, i0, i0 + height, stride, acc[csumSy].data());
        di::AddLowerProducts(squares, counts, rows, i0, i0 + height, stride, acc[csumSxx].data());
        di::AddLowerProducts(counts, squares, rows, i0, i0 + height, stride, acc[csumSyy].data());
        di::AddLowerProducts(rawSq, counts, rows, i0, i0 + height, stride, acc[csumRxx].data());
        di::AddLowerProducts(counts, rawSq, rows, i0, i0 + height, stride, acc[csumRyy].data());
      }
    }

    const auto total = [&](TCovarSum s, size_t i, size_t j) {
      return di::LaneTotal(&acc[s][((i - i0) * stride + j) * 4]);
    };
    if (pearson && !masked && !sums.empty())
      for (size_t i = i0; i < i1; ++i) diagSquares[i] = total(csumS, i, i);
    // The result of pair (i, j), j <= i.
    const auto result = [&](size_t i, size_t j) -> double {
      if (!known || m == 0) return pearson && i == j ? 1.0 : 0.0;
      const double n = masked ? total(csumN, i, j) : static_cast<double>(m);
      if (!pearson) return n >= 2.0 ? total(csumS, i, j) / (n - 1.0) : 0.0;
      if (i == j) return 1.0;
      if (n < 3.0) return 0.0;
      const double rxx = masked ? total(csumRxx, i, j) : rawSquares[i].Total();
      const double ryy = masked ? total(csumRyy, i, j) : rawSquares[j].Total();
      if (!(rxx > 0.0 && ryy > 0.0)) return 0.0;
      const double sx = masked ? total(csumSx, i, j) : devSums[i].Total();
      const double sy = masked ? total(csumSy, i, j) : devSums[j].Total();
      const double sxx = (masked ? total(csumSxx, i, j) : diagSquares[i]) - sx * sx / n;
      const double syy = (masked ? total(csumSyy, i, j) : diagSquares[j]) - sy * sy / n;
      if (sxx == 0.0 || syy == 0.0) return 0.0;
      const double r = (total(csumS, i, j) - sx * sy / n) / std::sqrt(std::fabs(sxx * syy));
      return Mode == 3 ? r * r : r;
    };
    for (size_t i = i0; i < i1; ++i) {
      if (AbortMathProc) break;
      StepCovarProgress();
      for (size_t j = 0; j <= i; ++j) {
        const double x = result(i, j);
        CovarMat->SetVal(static_cast<int>(j) + 1, static_cast<int>(i) + 1, x);
        CovarMat->SetVal(static_cast<int>(i) + 1, static_cast<int>(j) + 1, x);
      }
    }
    i0 = i1;
  }
  return !AbortMathProc;
}

}  // namespace qel
