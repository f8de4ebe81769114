// TDataTable: counting the categories of nominal and ordinal columns.
#include <algorithm>
#include <cmath>
#include <vector>

#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"

namespace qel {

namespace di = datatable_internal;

namespace {

// This bounds both the category values that can be counted and the side of the square work array,
// which has 150 * 150 = 22500 counters.
constexpr int kContingencyCategories = 150;

// The rounded value when it is a category 1..150, else 0 (NaN and any size of value included).
int ContingencyCategory(double x) {
  const double v = std::nearbyint(x);
  // NaN fails both comparisons and gives 0. The cast runs only inside 1..150, since converting a
  // double too large for int is undefined.
  return v >= 1 && v <= kContingencyCategories ? static_cast<int>(v) : 0;
}

}  // namespace

// Tallies into a flat work array first, because the table's size is known only after the scan.
// Both columns must be categorical, else ContTab stays untouched.
int TDataTable::CreateContingencyTable(int Col1, int Col2, int LowRow, int HighRow, TInt2DArray& ContTab) const {
  if (!ColInside(Col1) || !ColInside(Col2)) return -1;
  if (!di::IsCategorical(GetMScaleType(Col1)) || !di::IsCategorical(GetMScaleType(Col2))) return -2;
  MakeValidRowRange(LowRow, HighRow);
  std::vector<int32_t> counts(static_cast<size_t>(kContingencyCategories) * kContingencyCategories, 0);
  int ma = 0;
  int mb = 0;
  bool outside = false;
  for (int r = LowRow; r <= HighRow; ++r) {
    const int a = ContingencyCategory(NumericData->GetVal(Col1, r));
    const int b = ContingencyCategory(NumericData->GetVal(Col2, r));
    // Tested before the cell states, so a value outside 1..150 leads to -3 even when its cell is
    // marked as not a number.
    if (a == 0 || b == 0) {
      outside = true;
      continue;
    }
    if ((GetCellState(Col1, r) | GetCellState(Col2, r)) & di::csNotNumber) continue;
    // Pair a = 2, b = 3 goes to index 1 * 150 + 2 = 152.
    ++counts[static_cast<size_t>(a - 1) * kContingencyCategories + static_cast<size_t>(b - 1)];
    ma = std::max(ma, a);
    mb = std::max(mb, b);
  }
  // Categories 1..ma by 1..mb, then the margins in the last column and row.
  ContTab.assign(static_cast<size_t>(ma) + 1, TIntArray(static_cast<size_t>(mb) + 1, 0));
  for (int i = 0; i < ma; ++i)
    for (int j = 0; j < mb; ++j) {
      const int32_t n = counts[static_cast<size_t>(i) * kContingencyCategories + static_cast<size_t>(j)];
      ContTab[static_cast<size_t>(i)][static_cast<size_t>(j)] = n;
      ContTab[static_cast<size_t>(ma)][static_cast<size_t>(j)] += n;
      ContTab[static_cast<size_t>(i)][static_cast<size_t>(mb)] += n;
      ContTab[static_cast<size_t>(ma)][static_cast<size_t>(mb)] += n;
    }
  // The table is complete for the counted rows even when -3 is returned.
  return outside ? -3 : 0;
}

// OrdList[v] receives the number of cells that round to v, and the result is the number of cells
// outside 0..kMaxNominalID, NaN included. Cell states are not consulted.
int TDataTable::ScanForCatValues(int ACol, int LowRow, int HighRow, TIntArray& OrdList) const {
  if (!ColInside(ACol) || !di::IsCategorical(GetMScaleType(ACol))) return -1;
  MakeValidRowRange(LowRow, HighRow);
  OrdList.assign(kMaxNominalID + 1, 0);
  int outside = 0;
  for (int r = LowRow; r <= HighRow; ++r) {
    const double v = std::nearbyint(NumericData->GetVal(ACol, r));
    if (v >= 0 && v <= kMaxNominalID)
      ++OrdList[static_cast<size_t>(v)];
    else
      ++outside;
  }
  return outside;
}

}  // namespace qel
