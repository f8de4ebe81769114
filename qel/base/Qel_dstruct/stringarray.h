// A two-dimensional table of short strings kept in pooled storage, seen through a sort index.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct/unit.h"
#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

namespace dstruct_internal {
struct TPeek;  // the unit's tests look at the storage through it
}

// Lets the host transform every text the sort compares (OutString starts as InString).
using TBeforeSortExchgEvent = std::function<void(TObject* Sender, const std::string& InString, std::string& OutString)>;

// Size of one string pool in bytes.
inline constexpr int kStringPoolSize = 32768;
using TStringPool = std::array<uint8_t, kStringPoolSize>;

// Columns 0 .. NrOfColumns (column 0 is an extra column for row titles, without attribute),
// rows 1 .. NrOfRows in the current sorted order. Cells hold 0 to 255 characters (longer text
// is cut). A cell refers to its text by a 32-bit address, pool number (from 1) * 65536 + position
// (from 1), or 0 when it has no storage. Space given up by overwritten cells is regained only by
// GarbageCollection. Reads outside the table give an empty string, 0 or false; writes there
// are ignored.
class QELFUNDIX_EXPORT TStringArray : public TComponent {
 public:
  // One column besides column 0, one row, rows allocated by 10, one empty pool. Raises
  // EQELDStructError "Class TStringArray: failed to initialize (out of memory)".
  explicit TStringArray(TComponent* AOwner = nullptr);
  ~TStringArray() override;

  int NrOfColumns() const { return FNCols; }
  int NrOfRows() const { return FNRows; }
  void SetNrOfColumns(int n) { Resize(n, FNRows); }
  void SetNrOfRows(int n) { Resize(FNCols, n); }
  int AllocRowsBy() const { return FAllocRowsBy; }
  // Values below 1 are taken as 1.
  void SetAllocRowsBy(int n);
  int NumBuffers() const { return static_cast<int>(FPools.size()); }

  // True without change when the size is already Nc x Nr; false for Nc or Nr below 1 or when
  // the storage cannot be allocated. Otherwise keeps the cells inside both shapes, empties the
  // rest, drops an uncommitted sort and fires OnChange.
  bool Resize(int Nc, int Nr);
  // Appends a row through Resize; returns the new number of rows.
  int AddRow();

  std::string GetString(int c, int r) const;
  // Stores the text (cut to 255 characters) and fires OnChange.
  void SetString(int c, int r, const std::string& s);
  std::string Elem(int c, int r) const { return GetString(c, r); }

  // The cell text stripped of blanks at both ends, commas read as points, as a number: empty
  // gives 0, anything else that is not a number raises EQELDStructError
  // "Class TStringArray: invalid numeric string: [c,r]: text".
  double GetAsNumber(int c, int r) const;
  // The same, limited to -2147483647 .. 2147483647 and rounded half to even.
  int GetAsInteger(int c, int r) const;
  double AsNumber(int c, int r) const { return GetAsNumber(c, r); }
  int AsInteger(int c, int r) const { return GetAsInteger(c, r); }

  // Attributes travel with their row (column) when sorting and moving; writing fires OnChange.
  uint8_t GetRowAttrib(int r) const;
  void SetRowAttrib(int r, uint8_t b);
  uint8_t GetColAttrib(int c) const;
  void SetColAttrib(int c, uint8_t b);
  uint8_t RowAttrib(int r) const { return GetRowAttrib(r); }
  uint8_t ColAttrib(int c) const { return GetColAttrib(c); }

  // The physical row of logical row ix, -1 outside 1 .. NrOfRows. The setter takes effect when
  // both values lie in 1 .. NrOfRows; the caller keeps the index a permutation.
  int GetSortOrder(int ix) const;
  void SetSortOrder(int ix, int position);
  int SortOrder(int ix) const { return GetSortOrder(ix); }

  // Every cell empty, sort index identity, attributes 0, one empty pool; size kept, no event.
  void Clear();
  // An empty s clears; otherwise SetString on every cell (one OnChange per cell).
  void Fill(const std::string& s);
  // Every cell (rows 1 .. NrOfRows) empty or blanks only; true outside the table. RowEmpty
  // looks at columns 1 .. NrOfColumns.
  bool ColumnEmpty(int ACol) const;
  bool RowEmpty(int ARow) const;

  // First cell, row by row and within a row column by column, that contains FindStr (FindCell)
  // or equals it (FindCellExact). ColLow or ColHigh -1 means columns 0 .. NrOfColumns; RowLow and
  // RowHigh both -1 mean all rows; bounds are clamped and may come in either order. Col and row
  // are set only when a cell is found. Without MatchCase the letters A-Z are folded.
  bool FindCell(const std::string& FindStr, bool MatchCase, int ColLow, int ColHigh, int RowLow, int RowHigh, int& Col,
                int& row) const;
  bool FindCellExact(const std::string& FindStr, bool MatchCase, int ColLow, int ColHigh, int RowLow, int RowHigh,
                     int& Col, int& row) const;
  // Binary search in column ColIx sorted in the given direction (in the order of Sort); row ends
  // on the first of a run of equal texts when found, and is set in any case.
  bool FindCellInSortedColumn(const std::string& FindStr, bool MatchCase, int ColIx, int RowLow, int RowHigh,
                              bool ColIsAscending, int& row) const;

  // Column (row) operations keep the current order of the rows. A table keeps at least one
  // column and one row: removing the last one empties it instead. Each fires OnChange once.
  void RemoveColumn(int c);
  void InsertColumn(int c);
  void RemoveRow(int r);
  void InsertRow(int r);
  // Copies the texts of every column and the row attribute; the copies have storage of their own.
  void CopyRow(int Source, int Target);

  // Comb sort of the sort index on PrimCol, equal texts (ignoring the case of A-Z) ordered by
  // SecCol when it is at least 1. Texts compare by UTF-16 code units: each byte as the character
  // it stands for in Windows-1252 (the euro sign 0x80 after 0xFF). Reports progress through
  // OnPercentDone, fires OnChange.
  void Sort(int PrimCol, int SecCol, bool AscendPrim, bool AscendSec);
  void Sort(int PrimCol, int SecCol, bool Ascending) { Sort(PrimCol, SecCol, Ascending, true); }
  // The sort index becomes the identity; OnChange.
  void UnSort();
  // Moves the cells and row attributes into the current order; sort index identity, no event.
  void CommitSorting();
  // OutString := InString, then OnBeforeSortExchange when assigned.
  void BeforeSortExchange(const std::string& InString, std::string& OutString);
  // Compacts every pool, keeping the number of pools.
  void GarbageCollection();
  void Changed();

  // From another TStringArray: sizes, AllocRowsBy, storage, sort index, attributes and the three
  // event handlers; fires nothing.
  void Assign(const TPersistent* Source) override;

  TNotifyEvent OnChange;
  TBeforeSortExchgEvent OnBeforeSortExchange;
  TOnPercentDoneEvent OnPercentDone;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  friend struct dstruct_internal::TPeek;

  struct TPoolSlot {
    std::unique_ptr<TStringPool> Data;
    int FirstFree = 1;  // 1-based, as in the addresses
  };

  bool Inside(int c, int r) const { return c >= 0 && c <= FNCols && r >= 1 && r <= FNRows; }
  // Address slot of column c (0 ..) and physical row p (1 ..).
  uint32_t& Cell(int c, int p) {
    return FCells[static_cast<size_t>(c) * static_cast<size_t>(FAllocRows) + static_cast<size_t>(p - 1)];
  }
  uint32_t Cell(int c, int p) const {
    return FCells[static_cast<size_t>(c) * static_cast<size_t>(FAllocRows) + static_cast<size_t>(p - 1)];
  }
  int Physical(int r) const { return FSortIx[static_cast<size_t>(r - 1)]; }
  std::string TextAt(uint32_t Address) const;
  // Stores s for the cell slot by the pool rules (in place when it fits the old slot).
  void Store(uint32_t& Address, std::string_view s);
  void ResetPools();
  void IdentitySort();
  // Resize without the event; false when it cannot allocate.
  bool ResizeStorage(int Nc, int Nr);
  int CompareRows(int a, int b, int PrimCol, int SecCol, bool AscendPrim, bool AscendSec,
                  const std::vector<std::string>* KeysPrim, const std::vector<std::string>* KeysSec);
  std::string SortKey(int Col, int r);

  int FNCols = 1;
  int FNRows = 1;
  int FAllocRowsBy = 10;
  int FAllocRows = 0;
  std::vector<TPoolSlot> FPools;
  std::vector<uint32_t> FCells;     // (FNCols + 1) columns of FAllocRows addresses
  std::vector<uint8_t> FRowAttrib;  // per physical row
  std::vector<int> FSortIx;         // logical row - 1 -> physical row
  std::vector<uint8_t> FColAttrib;  // columns 1 .. FNCols
  // For each text length, the first pool that may still hold it; pools only fill up between
  // compactions, so the first-fit search never looks at a full pool twice.
  std::array<int, 256> FScanFrom{};
};

}  // namespace qel
