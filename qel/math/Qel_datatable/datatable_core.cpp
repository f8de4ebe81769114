// TDataTable: construction, the cell matrix and its hooks, size, Assign, Clear, notifications
// and the range rule.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/sys/machine.h"

namespace qel {

namespace di = datatable_internal;

namespace {

TDTNameStr DefaultLineName(const char* Prefix, int Number) { return std::string(Prefix) + IntToStr(Number); }

// Refuses, before anything is allocated, a table whose state bytes alone exceed the machine's
// memory: the allocation would succeed on paper and fail page by page.
void CheckStateByteCount(int NrCols, int NrRows) {
  // The product is taken in 64 bits because 50000 by 50000 already exceeds an int. Both counts
  // must be non-negative, which ChangeSize checks before it calls.
  const uint64_t bytes = static_cast<uint64_t>(NrCols) * static_cast<uint64_t>(NrRows);
  uint64_t total = 0, available = 0;
  // Below 2^30 bytes the machine is not asked, and if its memory size can't be read the allocation
  // is simply tried. Throwing bad_alloc lets the caller handle a refusal like a real failed
  // allocation.
  if (bytes >= (uint64_t{1} << 30) && PhysicalMemory(total, available) && bytes > total) throw std::bad_alloc();
}

// Corrects a 1-based range in place and returns 0 if it was acceptable, -1 if it had to be
// changed. With Count 10, 3..15 becomes 3..10 with -1, while 7..2 becomes 2..7 and gives -1 only
// when ReportSwap is set.
int TableRange(int Count, int& Low, int& High, bool ReportSwap) {
  // An empty table yields 1..0, so a loop from Low to High runs zero times.
  if (Count < 1) {
    const int result = (Low == 0 && High == 0) ? 0 : -1;
    Low = 1;
    High = 0;
    return result;
  }
  // Only a pair of zeros stands for the whole range; 0..5 is clamped to 1..5 and reported.
  if (Low == 0 && High == 0) {
    Low = 1;
    High = Count;
    return 0;
  }
  int result = 0;
  for (int* b : {&Low, &High}) {
    if (*b < 1 || *b > Count) {
      *b = std::clamp(*b, 1, Count);
      result = -1;
    }
  }
  if (Low > High) {
    std::swap(Low, High);
    if (ReportSwap) result = -1;
  }
  return result;
}

}  // namespace

TDataTable::TDataTable(TComponent* AOwner) : TComponent(AOwner) {
  try {
    // The destructor does not run when a constructor throws, so the matrix stays in a unique_ptr
    // until the last allocation has succeeded.
    auto matrix = std::make_unique<TMatrix>(nullptr);
    FCState.assign(1, 0);
    FColName.assign(1, DefaultLineName("C-", 1));
    FRowName.assign(1, DefaultLineName("R-", 1));
    FRowAtt.assign(1, 0);
    FColAtt.assign(1, 0);
    FVType.resize(1);
    NumericData = matrix.release();
  } catch (const std::bad_alloc&) {
    RaiseComponentError<EQELDataTableError>(*this, "failed to initialize (out of memory)");
  }
  HookMatrix();
}

// An adopted matrix belongs to someone else and may outlive the table, so it is only detached: its
// hooks point here and would otherwise call a dead object.
TDataTable::~TDataTable() {
  if (FExtMatAssigned) {
    UnhookMatrix();
    RemoveFreeNotification(NumericData);
  } else {
    delete NumericData;
  }
}

// The hooks carry this table's address, so they must be set again whenever NumericData points to
// another matrix.
void TDataTable::HookMatrix() {
  NumericData->OnChange = di::TChangeHook{this};
  NumericData->OnSortExchange = di::TSortHook{this};
}

void TDataTable::UnhookMatrix() {
  NumericData->OnChange = nullptr;
  NumericData->OnSortExchange = nullptr;
}

// Adopts the caller's matrix without copying it or taking ownership; FExtMatAssigned records that
// for the destructor and Notification. Null or the current matrix changes nothing.
void TDataTable::AssignAnotherDataMatrix(TMatrix* NewDMat) {
  if (NewDMat == nullptr || NewDMat == NumericData) return;
  const int oldCols = FNrOfCols;
  const int oldRows = FNrOfRows;
  {
    di::TPausedHandler change(OnChange);
    di::TPausedHandler setup(OnChangeSetup);
    // The matrix let go keeps its size: an adopted one goes back to its owner with its cells.
    ChangeSize(NewDMat->NrOfColumns(), NewDMat->NrOfRows(), true, false);
    if (FExtMatAssigned) {
      UnhookMatrix();
      RemoveFreeNotification(NumericData);
    } else {
      delete NumericData;
    }
    NumericData = NewDMat;
    FExtMatAssigned = true;
    HookMatrix();
    // Asks the matrix to announce its destruction, which arrives in Notification.
    FreeNotification(NewDMat);
    // Only the scale type is reset; the identifier slots of each record stay.
    for (TVTypeSpec& t : FVType) t.MScaleType = stInterval;
    if (OnResize) OnResize(this, oldCols, oldRows, FNrOfCols, FNrOfRows);
  }
  ChangedData();
  ChangedSetup();
  ChangedNames();
  ChangedAttrib();
  ChangedCellStates();
}

void TDataTable::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !FExtMatAssigned || AComponent != NumericData) return;
  // Runs inside the matrix's destructor, which has released its cells already: the
  // replacement of the same size takes their place.
  auto fresh = std::make_unique<TMatrix>(nullptr);
  // The matrix gets at least one column and one row even if the table has none: a 0 by 5 table
  // receives a 1 by 5 matrix.
  fresh->Resize(std::max(FNrOfCols, 1), std::max(FNrOfRows, 1));
  // The old pointer is overwritten, not deleted, as that object is already being destroyed.
  NumericData = fresh.release();
  FExtMatAssigned = false;
  HookMatrix();
  try {
    ChangedData();
  } catch (...) {
    // Nothing may leave a destructor; the table itself is whole.
  }
}

// Takes over the source's contents, sort flag and event handlers. A source of another class is
// left to TComponent.
void TDataTable::Assign(const TPersistent* Source) {
  const bool done = AssignSameClass<TDataTable>(*this, Source, [this](const TDataTable& src) {
    // Copies first, so that a failure leaves this table as it was.
    auto copies = AllocOrRaise<EQELDataTableError>(*this, [&] {
      return std::make_tuple(src.FComment, src.FRowAtt, src.FColAtt, src.FVType, src.FCState, src.FColName,
                             src.FRowName);
    });
    // The cells go into the matrix this table already uses, so an adopted one stays adopted and
    // its owner sees the new values.
    NumericData->Assign(src.NumericData);
    // Makes the matrix report to this table whatever handlers the assignment left on it.
    HookMatrix();
    std::tie(FComment, FRowAtt, FColAtt, FVType, FCState, FColName, FRowName) = std::move(copies);
    FNrOfCols = src.FNrOfCols;
    FNrOfRows = src.FNrOfRows;
    FSortIncludeHd = src.FSortIncludeHd;
    OnChange = src.OnChange;
    OnChangeSetup = src.OnChangeSetup;
    OnChangeNames = src.OnChangeNames;
    OnChangeCellState = src.OnChangeCellState;
    OnChangeAttrib = src.OnChangeAttrib;
    OnPercentDone = src.OnPercentDone;
    OnResize = src.OnResize;
    OnSortExchange = src.OnSortExchange;
    OnExportText = src.OnExportText;
  });
  if (!done) TComponent::Assign(Source);
}

void TDataTable::AssignTo(TPersistent* Dest) const {
  if (!AssignToSameClass<TDataTable>(*this, Dest)) TComponent::AssignTo(Dest);
}

void TDataTable::Resize(int NrCols, int NrRows) { ChangeSize(NrCols, NrRows, false, true); }

void TDataTable::SetNrCols(int Value) { ChangeSize(Value, FNrOfRows, false, false); }

void TDataTable::SetNrRows(int Value) { ChangeSize(FNrOfCols, Value, false, false); }

// The one place where the dimensions change for Resize, both setters and matrix adoption. Cells in
// the overlap of old and new size keep their states, and added lines get default names and zero
// attributes. KeepMatrix leaves the matrix alone while another is about to replace it. An
// unchanged size returns at once.
void TDataTable::ChangeSize(int NrCols, int NrRows, bool KeepMatrix, bool RebindHook) {
  if (NrCols == FNrOfCols && NrRows == FNrOfRows) return;
  // Must come before the casts to size_t, which would turn a negative count into a huge one.
  if (NrCols < 0 || NrRows < 0) RaiseComponentError<EQELDataTableError>(*this, kNotEnoughMemory);
  const int oldCols = FNrOfCols;
  const int oldRows = FNrOfRows;
  const int m = std::min(oldCols, NrCols);
  const int n = std::min(oldRows, NrRows);
  const bool colsChange = NrCols != oldCols;
  const bool rowsChange = NrRows != oldRows;

  // Whatever may fail comes first, into new arrays, so that a failure changes nothing.
  std::vector<uint8_t> cstate;
  std::vector<TDTNameStr> colName, rowName;
  std::vector<int32_t> colAtt, rowAtt;
  std::vector<TVTypeSpec> vtype;
  AllocOrRaise<EQELDataTableError>(*this, [&] {
    CheckStateByteCount(NrCols, NrRows);
    cstate.assign(static_cast<size_t>(NrCols) * static_cast<size_t>(NrRows), 0);
    // States lie column after column, so a new row count moves every column but the first: going
    // from 3 rows to 5, column 2 moves from index 3 to 5. Without kept rows there is no byte to
    // point at, hence the test of n.
    for (int c = 1; c <= m && n > 0; ++c)
      std::memcpy(&cstate[static_cast<size_t>(c - 1) * static_cast<size_t>(NrRows)], &FCState[StateIndex(c, 1)],
                  static_cast<size_t>(n));
    // Only the names of added columns are built here, because that may allocate; growing from 3 to
    // 5 makes C-4 and C-5. Slots 1 to m stay empty until the old names are moved in below.
    if (colsChange) {
      colName.resize(static_cast<size_t>(NrCols));
      colAtt.assign(static_cast<size_t>(NrCols), 0);
      vtype.resize(static_cast<size_t>(NrCols));
      for (int c = m + 1; c <= NrCols; ++c) colName[static_cast<size_t>(c - 1)] = DefaultLineName("C-", c);
    }
    if (rowsChange) {
      rowName.resize(static_cast<size_t>(NrRows));
      rowAtt.assign(static_cast<size_t>(NrRows), 0);
      for (int r = n + 1; r <= NrRows; ++r) rowName[static_cast<size_t>(r - 1)] = DefaultLineName("R-", r);
    }
  });

  // The matrix is not shrunk to nothing: when a dimension is 0 it keeps its former size, and the
  // table's own counts decide which cells exist.
  if (!KeepMatrix && NrCols >= 1 && NrRows >= 1) {
    di::TPausedMatrixHook pause(*this);
    NumericData->Resize(NrCols, NrRows);
    // A table without columns or rows had no cells: what the matrix kept is not the table's.
    if (oldCols == 0 || oldRows == 0) NumericData->Fill(0.0);
  }
  if (!KeepMatrix && RebindHook) HookMatrix();

  // Nothing below allocates.
  if (colsChange) {
    std::move(FColName.begin(), FColName.begin() + m, colName.begin());
    std::copy_n(FColAtt.begin(), m, colAtt.begin());
    std::move(FVType.begin(), FVType.begin() + m, vtype.begin());
    FColName.swap(colName);
    FColAtt.swap(colAtt);
    FVType.swap(vtype);
  }
  if (rowsChange) {
    std::move(FRowName.begin(), FRowName.begin() + n, rowName.begin());
    std::copy_n(FRowAtt.begin(), n, rowAtt.begin());
    FRowName.swap(rowName);
    FRowAtt.swap(rowAtt);
  }
  FCState.swap(cstate);
  FNrOfCols = NrCols;
  FNrOfRows = NrRows;
  // Comes last, so the handler finds the new counts and arrays in place.
  if (OnResize) OnResize(this, oldCols, oldRows, NrCols, NrRows);
}

// Keeps the size but resets the contents; names are numbered afresh from their positions.
void TDataTable::Clear() {
  for (int c = 1; c <= FNrOfCols; ++c) FColName[static_cast<size_t>(c - 1)] = DefaultLineName("C-", c);
  for (int r = 1; r <= FNrOfRows; ++r) FRowName[static_cast<size_t>(r - 1)] = DefaultLineName("R-", r);
  std::fill(FCState.begin(), FCState.end(), 0);
  std::fill(FRowAtt.begin(), FRowAtt.end(), 0);
  std::fill(FColAtt.begin(), FColAtt.end(), 0);
  for (TVTypeSpec& t : FVType) t = TVTypeSpec{};
  FComment.clear();
  NumericData->Fill(0.0);
  ChangedNames();
  ChangedAttrib();
  ChangedCellStates();
  ChangedSetup();
}

// An unset handler is skipped, which is also what makes a paused one silent.
void TDataTable::ChangedData() {
  if (OnChange) OnChange(this);
}

void TDataTable::ChangedSetup() {
  if (OnChangeSetup) OnChangeSetup(this);
}

void TDataTable::ChangedNames() {
  if (OnChangeNames) OnChangeNames(this);
}

void TDataTable::ChangedAttrib() {
  if (OnChangeAttrib) OnChangeAttrib(this);
}

void TDataTable::ChangedCellStates() {
  if (OnChangeCellState) OnChangeCellState(this);
}

// The host receives the table as sender, not the object that reported the change.
void TDataTable::DataHasChanged(TObject* /*Sender*/) { ChangedData(); }

void TDataTable::PercDone(TObject* /*Sender*/, int Percent) {
  if (OnPercentDone) OnPercentDone(this, Percent);
}

// Columns given in reverse are swapped without being reported, whereas MakeValidRowRange returns
// -1 for the same case.
int TDataTable::MakeValidColRange(int& LowCol, int& HighCol) const {
  return TableRange(FNrOfCols, LowCol, HighCol, false);
}

int TDataTable::MakeValidRowRange(int& LowRow, int& HighRow) const {
  return TableRange(FNrOfRows, LowRow, HighRow, true);
}

}  // namespace qel
