// Flood fill by runs along the rows, with the pending runs on a list of its own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "qel/math/Qel_openarrays/grids.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Fills the region of cells that satisfy Match and connect to [X][Y]. NewValue never matches,
// so a filled cell is never taken again and the fill ends.
template <class T, class M>
int Flood(std::vector<std::vector<T>>& Data, Idx X, Idx Y, T NewValue, bool OrthogonalOnly, M&& Match, int& RowHigh,
          int& RowLow, int& ColLow, int& ColHigh) {
  const Idx nc = static_cast<Idx>(Data.size());
  const Idx nr = static_cast<Idx>(Data[0].size());
  auto matches = [&](Idx c, Idx r) {
    const auto& col = Data[static_cast<size_t>(c)];
    return r < static_cast<Idx>(col.size()) && Match(col[static_cast<size_t>(r)]);
  };
  Idx count = 0, cl = X, ch = X, rl = Y, rh = Y;
  // One seed per stretch of matching cells found next to a filled run.
  std::vector<std::pair<Idx, Idx>> pending{{X, Y}};
  while (!pending.empty()) {
    const auto [c, r] = pending.back();
    pending.pop_back();
    if (!matches(c, r)) continue;  // filled since it was listed
    Idx lo = c, hi = c;
    while (lo > 0 && matches(lo - 1, r)) --lo;
    while (hi < nc - 1 && matches(hi + 1, r)) ++hi;
    for (Idx k = lo; k <= hi; ++k) Data[static_cast<size_t>(k)][static_cast<size_t>(r)] = NewValue;
    count += hi - lo + 1;
    cl = std::min(cl, lo);
    ch = std::max(ch, hi);
    rl = std::min(rl, r);
    rh = std::max(rh, r);
    // Diagonal neighbours lie one column beyond the run.
    const Idx a = OrthogonalOnly || lo == 0 ? lo : lo - 1;
    const Idx b = OrthogonalOnly || hi == nc - 1 ? hi : hi + 1;
    for (const Idx rr : {r - 1, r + 1}) {
      if (rr < 0 || rr >= nr) continue;
      bool inStretch = false;
      for (Idx k = a; k <= b; ++k) {
        const bool m = matches(k, rr);
        if (m && !inStretch) pending.emplace_back(k, rr);
        inStretch = m;
      }
    }
  }
  RowHigh = static_cast<int>(rh);
  RowLow = static_cast<int>(rl);
  ColLow = static_cast<int>(cl);
  ColHigh = static_cast<int>(ch);
  return static_cast<int>(count);
}

// The start cell lies in the grid (and its column holds it).
template <class T>
bool StartInGrid(const std::vector<std::vector<T>>& Data, int x, int y) {
  if (Data.empty() || x < 0 || y < 0) return false;
  const Idx nc = static_cast<Idx>(Data.size()), nr = static_cast<Idx>(Data[0].size());
  return x < nc && y < nr && y < static_cast<Idx>(Data[static_cast<size_t>(x)].size());
}

}  // namespace

int FloodFillArray(int x, int y, int NewValue, bool OrthogonalOnly, TInt2DArray& Data, int& RowHigh, int& RowLow,
                   int& ColLow, int& ColHigh) {
  if (!StartInGrid(Data, x, y)) return -1;
  const int v = Data[static_cast<size_t>(x)][static_cast<size_t>(y)];
  if (v == NewValue) return -2;
  return Flood(
      Data, x, y, NewValue, OrthogonalOnly, [v](int d) { return d == v; }, RowHigh, RowLow, ColLow, ColHigh);
}

int FloodFillArray(int x, int y, double Tolerance, double NewValue, bool OrthogonalOnly, TDouble2DArray& Data,
                   int& RowHigh, int& RowLow, int& ColLow, int& ColHigh) {
  if (!StartInGrid(Data, x, y)) return -1;
  const double v = Data[static_cast<size_t>(x)][static_cast<size_t>(y)];
  const double lo = v - std::fabs(Tolerance), hi = v + std::fabs(Tolerance);
  auto inBand = [lo, hi](double d) { return lo <= d && d <= hi; };
  if (inBand(NewValue)) return -2;
  return Flood(Data, x, y, NewValue, OrthogonalOnly, inBand, RowHigh, RowLow, ColLow, ColHigh);
}

}  // namespace qel
