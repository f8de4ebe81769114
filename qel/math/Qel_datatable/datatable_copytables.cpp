// TDataTable: copies from another table (whole, one column, a block, the states).
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"

namespace qel {

namespace di = datatable_internal;

namespace {

// The five notifications, detached for the guard's life.
class TPausedTableEvents {
 public:
  explicit TPausedTableEvents(TDataTable& T)
      : FChange(T.OnChange),
        FSetup(T.OnChangeSetup),
        FNames(T.OnChangeNames),
        FAttrib(T.OnChangeAttrib),
        FCellState(T.OnChangeCellState) {}

 private:
  di::TPausedHandler FChange, FSetup, FNames, FAttrib, FCellState;
};

// The type record of a column as the identifier getter reads it: the slots stay empty unless
// the column is nominal or ordinal.
TVTypeSpec TypeRecordOf(const TDataTable& t, int Col) {
  // The loop bound is inclusive, so IDs has to hold kMaxNominalID + 1 entries.
  TVTypeSpec spec;
  spec.MScaleType = t.GetMScaleType(Col);
  for (int k = 0; k <= kMaxNominalID; ++k) spec.IDs[static_cast<size_t>(k)] = t.GetNominalID(Col, k);
  return spec;
}

}  // namespace

// Copies one column with its name, attribute, type record, values and states. Results -4, -2 and
// -1 (no source, bad destination, bad source column) leave the table unchanged; -3 means the copy
// was made but the row counts differ. A 10-row table filled from a 6-row source gets rows 1 to 6,
// keeps the values and states of rows 7 to 10, and returns -3.
int TDataTable::CopyColumnFrom(const TDataTable* ExtTab, int SrcCol, int DestCol) {
  if (ExtTab == nullptr) return -4;
  if (!ColInside(DestCol)) return -2;
  if (SrcCol < 1 || SrcCol > ExtTab->NrOfColumns()) return -1;
  const int rows = std::min(FNrOfRows, ExtTab->NrOfRows());
  {
    // The inner block must end before the Changed calls: its guard gives the handlers back, and
    // while they are detached those calls reach nobody.
    TPausedTableEvents pause(*this);
    const auto d = static_cast<size_t>(DestCol - 1);
    FColName[d] = ExtTab->GetColName(SrcCol);
    FColAtt[d] = ExtTab->GetColAttrib(SrcCol);
    FVType[d] = TypeRecordOf(*ExtTab, SrcCol);
    di::TPausedMatrixHook hook(*this);
    for (int r = 1; r <= rows; ++r) {
      NumericData->SetVal(DestCol, r, ExtTab->GetElem(SrcCol, r));
      FCState[StateIndex(DestCol, r)] = ExtTab->GetCellState(SrcCol, r);
    }
  }
  ChangedData();
  ChangedCellStates();
  ChangedSetup();
  ChangedNames();
  ChangedAttrib();
  return FNrOfRows != ExtTab->NrOfRows() ? -3 : 0;
}

// Makes this table match the source in size, comment, names, attributes, types, states and values.
// Event handlers and the sort flag stay this table's own, unlike in Assign. A null source does
// nothing.
void TDataTable::Clone(const TDataTable* ExtTab) {
  if (ExtTab == nullptr) return;
  const int oldCols = FNrOfCols;
  const int oldRows = FNrOfRows;
  {
    TPausedTableEvents pause(*this);
    // Everything of the source is taken before this table changes: it may be the source.
    std::string comment = ExtTab->Comment();
    std::vector<TDTNameStr> colName, rowName;
    std::vector<int32_t> colAtt, rowAtt;
    std::vector<TVTypeSpec> vtype;
    std::vector<uint8_t> states;
    const int nc = ExtTab->NrOfColumns();
    const int nr = ExtTab->NrOfRows();
    // A failed allocation here is raised as EQELDataTableError, before Resize has touched this
    // table.
    AllocOrRaise<EQELDataTableError>(*this, [&] {
      for (int c = 1; c <= nc; ++c) {
        colName.push_back(ExtTab->GetColName(c));
        colAtt.push_back(ExtTab->GetColAttrib(c));
        vtype.push_back(TypeRecordOf(*ExtTab, c));
      }
      for (int r = 1; r <= nr; ++r) {
        rowName.push_back(ExtTab->GetRowName(r));
        rowAtt.push_back(ExtTab->GetRowAttrib(r));
      }
      states = di::Access::CState(*ExtTab);
    });
    Resize(nc, nr);
    // The collected vectors have exactly nc, nr or nc * nr elements, so they may replace the
    // arrays only after Resize has set the same dimensions; the indexing elsewhere relies on that
    // match.
    FComment = std::move(comment);
    FColName = std::move(colName);
    FColAtt = std::move(colAtt);
    FVType = std::move(vtype);
    FRowName = std::move(rowName);
    FRowAtt = std::move(rowAtt);
    FCState = std::move(states);
    // Cell by cell: a source that is this table reads each cell just before it is stored.
    di::TPausedMatrixHook hook(*this);
    for (int c = 1; c <= nc; ++c)
      for (int r = 1; r <= nr; ++r) NumericData->SetVal(c, r, ExtTab->GetElem(c, r));
  }
  ChangedData();
  ChangedCellStates();
  ChangedSetup();
  ChangedNames();
  ChangedAttrib();
  if (OnResize) OnResize(this, oldCols, oldRows, FNrOfCols, FNrOfRows);
}

void TDataTable::CopyContentsFrom(const TDataTable* ExtTab) { Clone(ExtTab); }

// The states are copied as one array, so both dimensions must agree, not just the cell count.
// Tables of 2 columns by 6 rows and 3 by 4 both hold 12 states, but column 2 starts at index 6 in
// one and 4 in the other.
bool TDataTable::CopyCellStatesFrom(const TDataTable* ExtTab) {
  if (ExtTab == nullptr || ExtTab->NrOfColumns() != FNrOfCols || ExtTab->NrOfRows() != FNrOfRows) return false;
  if (ExtTab != this) FCState = di::Access::CState(*ExtTab);
  ChangedCellStates();
  return true;
}

// Copies values and states only. The source corners may come in either order, and the part of the
// block that would fall outside this table is dropped. The two notifications follow even when
// nothing was copied, unless the source is null.
void TDataTable::CopyFrom(const TDataTable* ExtTab, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                          int DestCol, int DestRow) {
  if (ExtTab == nullptr) return;
  {
    TPausedTableEvents pause(*this);
    const int nc = ExtTab->NrOfColumns();
    const int nr = ExtTab->NrOfRows();
    // std::clamp needs its lower bound not above the upper one, so an empty source has to be ruled
    // out first.
    if (nc >= 1 && nr >= 1) {
      // DestCol and DestRow belong to the corner left after clamping and swapping: a requested
      // first column of -2 becomes 1, and column 1 is what lands on DestCol.
      SourceColLo = std::clamp(SourceColLo, 1, nc);
      SourceColHi = std::clamp(SourceColHi, 1, nc);
      SourceRowLo = std::clamp(SourceRowLo, 1, nr);
      SourceRowHi = std::clamp(SourceRowHi, 1, nr);
      if (SourceColLo > SourceColHi) std::swap(SourceColLo, SourceColHi);
      if (SourceRowLo > SourceRowHi) std::swap(SourceRowLo, SourceRowHi);
      // The part of the block that lands inside the table.
      const int64_t c0 = std::max<int64_t>(SourceColLo, int64_t{SourceColLo} - DestCol + 1);
      // Source columns 3 to 7 sent to DestCol -1 in a table of 4 columns give c0 = max(3, 5) = 5
      // and c1 = min(7, 8) = 7, which land on columns 1 to 3. The 64-bit sums keep an extreme
      // DestCol from overflowing.
      const int64_t c1 = std::min<int64_t>(SourceColHi, int64_t{SourceColLo} - DestCol + FNrOfCols);
      const int64_t r0 = std::max<int64_t>(SourceRowLo, int64_t{SourceRowLo} - DestRow + 1);
      const int64_t r1 = std::min<int64_t>(SourceRowHi, int64_t{SourceRowLo} - DestRow + FNrOfRows);
      if (c0 <= c1 && r0 <= r1) {
        const auto width = static_cast<size_t>(c1 - c0 + 1), height = static_cast<size_t>(r1 - r0 + 1);
        // Taken first, as the source may be this table and the blocks may overlap.
        std::vector<double> values;
        std::vector<uint8_t> states;
        AllocOrRaise<EQELDataTableError>(*this, [&] {
          values.resize(width * height);
          states.resize(width * height);
        });
        for (size_t i = 0; i < width; ++i)
          for (size_t j = 0; j < height; ++j) {
            const int c = static_cast<int>(c0 + static_cast<int64_t>(i));
            const int r = static_cast<int>(r0 + static_cast<int64_t>(j));
            // The buffers are filled column by column: with height 3, i = 2 and j = 1 use slot 7.
            // The storing loop must use the same formula.
            values[i * height + j] = ExtTab->GetElem(c, r);
            states[i * height + j] = ExtTab->GetCellState(c, r);
          }
        di::TPausedMatrixHook hook(*this);
        for (size_t i = 0; i < width; ++i)
          for (size_t j = 0; j < height; ++j) {
            const int c = static_cast<int>(int64_t{DestCol} + (c0 - SourceColLo) + static_cast<int64_t>(i));
            const int r = static_cast<int>(int64_t{DestRow} + (r0 - SourceRowLo) + static_cast<int64_t>(j));
            NumericData->SetVal(c, r, values[i * height + j]);
            FCState[StateIndex(c, r)] = states[i * height + j];
          }
      }
    }
  }
  ChangedData();
  ChangedCellStates();
}

}  // namespace qel
