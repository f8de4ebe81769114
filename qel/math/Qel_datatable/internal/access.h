// The private parts of TDataTable, for the unit's own sources: the arrays behind the accessors,
// the state bits, and guards that detach handlers while an operation works.
#pragma once

#include <cstdint>
#include <utility>

#include "qel/math/Qel_datatable/datatable.h"

namespace qel::datatable_internal {

inline constexpr uint8_t csNaN = 0x01;
inline constexpr uint8_t csEmpty = 0x02;
inline constexpr uint8_t csNotNumber = csNaN | csEmpty;
inline constexpr uint8_t csImputed = 0x20;
inline constexpr uint8_t csMark1 = 0x40;
inline constexpr uint8_t csMark2 = 0x80;

// Nominal and ordinal columns are the categorical ones.
constexpr bool IsCategorical(TMScaleType t) { return t == stNominal || t == stOrdinal; }

struct Access {
  static auto& ColAtt(TDataTable& t) { return t.FColAtt; }
  static auto& RowAtt(TDataTable& t) { return t.FRowAtt; }
  static auto& ColName(TDataTable& t) { return t.FColName; }
  static auto& RowName(TDataTable& t) { return t.FRowName; }
  static auto& VType(TDataTable& t) { return t.FVType; }
  static auto& CState(TDataTable& t) { return t.FCState; }
  static const auto& CState(const TDataTable& t) { return t.FCState; }
  // The state byte of a cell inside the table.
  static uint8_t& State(TDataTable& t, int c, int r) { return t.FCState[t.StateIndex(c, r)]; }
  static bool& SortIncludeHd(TDataTable& t) { return t.FSortIncludeHd; }
  static bool ExtMatAssigned(const TDataTable& t) { return t.FExtMatAssigned; }
  static int MakeValidColRange(const TDataTable& t, int& Low, int& High) { return t.MakeValidColRange(Low, High); }
  static int MakeValidRowRange(const TDataTable& t, int& Low, int& High) { return t.MakeValidRowRange(Low, High); }
  static void ExchangeDuringSort(TDataTable& t, uint8_t What, int i1, int i2, int First, int Last) {
    t.ExchangeDuringSort(&t, What, i1, i2, First, Last);
  }
  static void DataHasChanged(TDataTable& t) { t.DataHasChanged(&t); }
};

// The cell matrix's hooks, types of their own so that an operation can tell whether the matrix
// still reports to the table (and nobody else sees its events).
struct TChangeHook {
  TDataTable* Table;
  void operator()(TObject* /*Sender*/) const { Access::DataHasChanged(*Table); }
};
struct TSortHook {
  TDataTable* Table;
  void operator()(TObject* /*Sender*/, uint8_t What, int i1, int i2, int First, int Last) const {
    Access::ExchangeDuringSort(*Table, What, i1, i2, First, Last);
  }
};

// True when the cell matrix's change event reaches nobody but the table's own OnChange, and
// that is unassigned: its single events can then be left out.
inline bool MatrixChangesUnobserved(const TDataTable& t) {
  if (t.OnChange) return false;
  if (!t.NumericData->OnChange) return true;
  const auto* hook = t.NumericData->OnChange.target<TChangeHook>();
  return hook != nullptr && hook->Table == &t;
}

// True when the cell matrix reports its sort exchanges to this table and the table passes them
// to nobody: a sort may then take the lines' order first and move each line once.
inline bool SortExchangesUnobserved(const TDataTable& t) {
  if (t.OnSortExchange) return false;
  const auto* hook = t.NumericData->OnSortExchange.target<TSortHook>();
  return hook != nullptr && hook->Table == &t;
}

// Detaches one of the table's handlers for the guard's life.
class TPausedHandler {
 public:
  explicit TPausedHandler(TNotifyEvent& Slot) : FSlot(Slot), FSaved(std::move(Slot)) { FSlot = nullptr; }
  ~TPausedHandler() { FSlot = std::move(FSaved); }
  TPausedHandler(const TPausedHandler&) = delete;
  TPausedHandler& operator=(const TPausedHandler&) = delete;

 private:
  TNotifyEvent& FSlot;
  TNotifyEvent FSaved;
};

// Detaches the cell matrix's change hook for the guard's life. A matrix that the table let go
// of meanwhile (adoption, or the fallback after its owner freed it) is left alone.
class TPausedMatrixHook {
 public:
  explicit TPausedMatrixHook(TDataTable& T) : FTable(T), FMatrix(T.NumericData), FSaved(std::move(FMatrix->OnChange)) {
    FMatrix->OnChange = nullptr;
  }
  ~TPausedMatrixHook() {
    if (FTable.NumericData == FMatrix) FMatrix->OnChange = std::move(FSaved);
  }
  TPausedMatrixHook(const TPausedMatrixHook&) = delete;
  TPausedMatrixHook& operator=(const TPausedMatrixHook&) = delete;

 private:
  TDataTable& FTable;
  TMatrix* FMatrix;
  TNotifyEvent FSaved;
};

}  // namespace qel::datatable_internal
