// TDataTable: sorting; the exchanges reported by the cell matrix's sorts.
#include <algorithm>
#include <utility>

#include "qel/math/Qel_datatable/datatable.h"

namespace qel {

void TDataTable::ExchangeDuringSort(TObject* /*Sender*/, uint8_t ExchgWhat, int index1, int index2, int first,
                                    int last) {
  // The matrix may be larger than the table (a table without columns or rows keeps a matrix of
  // one): only what lies inside the table moves.
  if (ExchgWhat == 1) {
    if (ColInside(index1) && ColInside(index2)) {
      const auto i = static_cast<size_t>(index1 - 1);
      const auto j = static_cast<size_t>(index2 - 1);
      if (FSortIncludeHd) {
        std::swap(FColAtt[i], FColAtt[j]);
        std::swap(FVType[i], FVType[j]);
        std::swap(FColName[i], FColName[j]);
      }
      for (int r = std::max(first, 1); r <= std::min(last, FNrOfRows); ++r)
        std::swap(FCState[StateIndex(index1, r)], FCState[StateIndex(index2, r)]);
    }
  } else if (RowInside(index1) && RowInside(index2)) {
    const auto i = static_cast<size_t>(index1 - 1);
    const auto j = static_cast<size_t>(index2 - 1);
    if (FSortIncludeHd) {
      std::swap(FRowAtt[i], FRowAtt[j]);
      std::swap(FRowName[i], FRowName[j]);
    }
    for (int c = std::max(first, 1); c <= std::min(last, FNrOfCols); ++c)
      std::swap(FCState[StateIndex(c, index1)], FCState[StateIndex(c, index2)]);
  }
  if (OnSortExchange) OnSortExchange(this, ExchgWhat, index1, index2, first, last);
}

}  // namespace qel
