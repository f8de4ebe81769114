// TDataTable: the long form, one row per cell.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace di = datatable_internal;

void TDataTable::Serialize(bool ColHeadsAsVar, bool IncludeColRowNumbers) {
  const int nc = FNrOfCols;
  const int nr = FNrOfRows;
  const int64_t cells = int64_t{nc} * nr;
  // A long form beyond a count's range cannot be held; refused before anything changes.
  if (cells > std::numeric_limits<int>::max()) RaiseComponentError<EQELDataTableError>(*this, kNotEnoughMemory);
  {
    di::TPausedMatrixHook hook(*this);
    di::TPausedHandler change(OnChange);
    const TMScaleType level = FindHighestMLevel(0, 0);
    auto source = AllocOrRaise<EQELDataTableError>(*this, [] { return std::make_unique<TDataTable>(nullptr); });
    source->Clone(this);
    const int k = 1 + (ColHeadsAsVar ? 1 : 0) + (IncludeColRowNumbers ? 2 : 0);
    Resize(k, static_cast<int>(cells));
    // Resize binds the matrix's hook again; values go into the matrix without it.
    di::TPausedMatrixHook quiet(*this);
    if (ColHeadsAsVar) {
      ClearNominalIDs(1);
      // Slot c - 1 for source column c, as far as the slots go.
      for (int c = 1; c <= nc; ++c) AddNominalID(1, IntToStr(c) + ":" + source->GetColName(c).str());
      SetColName(1, "(column)");
    }
    if (IncludeColRowNumbers) {
      SetColName(k - 2, "(col. index)");
      SetColName(k - 1, "(row index)");
    }
    SetColName(k, "(data)");
    SetMScaleType(k, level);
    for (int c = 1; c <= nc; ++c)
      for (int r = 1; r <= nr; ++r) {
        const int m = (c - 1) * nr + r;
        if (ColHeadsAsVar) NumericData->SetVal(1, m, c - 1);
        if (IncludeColRowNumbers) {
          NumericData->SetVal(k - 2, m, c);
          NumericData->SetVal(k - 1, m, r);
        }
        NumericData->SetVal(k, m, source->GetElem(c, r));
        SetRowName(m, source->GetRowName(r));
        SetRowAttrib(m, source->GetRowAttrib(r));
        SetCellState(k, m, source->GetCellState(c, r));
      }
  }
  ChangedSetup();
}

}  // namespace qel
