/*
 * Stores a table of short texts as 32-bit addresses into byte pools, where each text follows its
 * length byte. Cells lie column by column, with column 0 ahead of the numbered ones, and a sort
 * index maps the row a caller names to a physical row. Reads go through that index and Cell to
 * TextAt; writes end in Store. Sort reorders the index alone. Resizing resets it, so operations
 * that shift rows or columns first call CommitSorting to make the shown order physical. Two cells
 * must not share an address, because Store overwrites in place.
 */
#include "qel/base/Qel_dstruct/stringarray.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "qel/base/Qel_dstruct/internal/numtext.h"
#include "qel/base/Qel_stringl.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

using namespace dstruct_internal;

namespace {

constexpr size_t kMaxCellText = 255;
// Addresses hold the pool number in their upper 16 bits.
constexpr size_t kMaxPools = 65535;

// Pools are numbered from 1 here so that no address is 0, the mark of an empty cell: pool index 2
// and position 5 give 0x00030005.
uint32_t MakeAddress(size_t Pool, int Pos) {
  return static_cast<uint32_t>((Pool + 1) << 16) | static_cast<uint32_t>(Pos);
}

bool BlanksOnly(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Texts are ordered by UTF-16 code units: a byte compares as the character it stands for in the
// code page (0x80, the euro sign, is U+20AC and sorts after 0xFF). Every such character lies in
// the basic plane, so one code unit per byte; the table ranks the bytes in that order.
struct TCodeUnitRanks {
  std::array<uint8_t, 256> Rank{};
  TCodeUnitRanks() {
    std::array<int, 256> bytes{};
    for (int b = 0; b < 256; ++b) bytes[static_cast<size_t>(b)] = b;
    std::sort(bytes.begin(), bytes.end(), [](int a, int b) {
      return Cp1252ToCodePoint(static_cast<unsigned char>(a)) < Cp1252ToCodePoint(static_cast<unsigned char>(b));
    });
    for (size_t r = 0; r < 256; ++r) Rank[static_cast<size_t>(bytes[r])] = static_cast<uint8_t>(r);
  }
};

const std::array<uint8_t, 256>& CodeUnitRank() {
  static const TCodeUnitRanks ranks;
  return ranks.Rank;
}

int CompareCodeUnits(std::string_view A, std::string_view B) {
  const auto& rank = CodeUnitRank();
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i)
    if (A[i] != B[i]) return rank[static_cast<unsigned char>(A[i])] < rank[static_cast<unsigned char>(B[i])] ? -1 : 1;
  return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

// The text with each byte replaced by its rank: such keys compare bytewise in code-unit order.
std::string RankedKey(std::string Text) {
  const auto& rank = CodeUnitRank();
  for (char& c : Text) c = static_cast<char>(rank[static_cast<unsigned char>(c)]);
  return Text;
}

}  // namespace

TStringArray::TStringArray(TComponent* AOwner) : TComponent(AOwner) {
  try {
    // IdentitySort takes its length from FAllocRows, so this has to be set first. The cells need
    // one column more than FNCols for column 0, which has no column attribute.
    FAllocRows = FAllocRowsBy;
    FCells.assign(static_cast<size_t>(FNCols + 1) * static_cast<size_t>(FAllocRows), 0);
    FRowAttrib.assign(static_cast<size_t>(FAllocRows), 0);
    FColAttrib.assign(static_cast<size_t>(FNCols), 0);
    IdentitySort();
    ResetPools();
  } catch (const std::bad_alloc&) {
    throw EQELDStructError("Class TStringArray: failed to initialize (out of memory)");
  }
}

TStringArray::~TStringArray() = default;

// ResizeStorage divides by this value, hence the minimum of 1. Storage already allocated keeps its
// size until the next reallocation.
void TStringArray::SetAllocRowsBy(int n) { FAllocRowsBy = std::max(n, 1); }

void TStringArray::ResetPools() {
  FPools.clear();
  FPools.push_back(TPoolSlot{std::make_unique<TStringPool>(), 1});
  FScanFrom.fill(0);
}

void TStringArray::IdentitySort() {
  FSortIx.resize(static_cast<size_t>(FAllocRows));
  for (size_t i = 0; i < FSortIx.size(); ++i) FSortIx[i] = static_cast<int>(i) + 1;
}

std::string TStringArray::TextAt(uint32_t Address) const {
  if (Address == 0) return {};
  const size_t pool = Address >> 16;
  const int pos = static_cast<int>(Address & 0xFFFF);
  if (pool < 1 || pool > FPools.size() || pos < 1 || pos > kStringPoolSize) return {};
  const TStringPool& d = *FPools[pool - 1].Data;
  // Position pos is 1-based, so the length byte is at index pos - 1 and the text begins at index
  // pos.
  const int len = d[static_cast<size_t>(pos - 1)];
  if (pos + len > kStringPoolSize) return {};
  return std::string(reinterpret_cast<const char*>(d.data()) + pos, static_cast<size_t>(len));
}

// Writes s for one cell, reusing its present slot when the text fits and otherwise taking new
// space. The caller must pass at most 255 bytes, since the length is stored in a byte and also
// indexes FScanFrom.
void TStringArray::Store(uint32_t& Address, std::string_view s) {
  const int len = static_cast<int>(s.size());
  if (Address != 0) {
    const size_t pool = Address >> 16;
    const int pos = static_cast<int>(Address & 0xFFFF);
    if (pool >= 1 && pool <= FPools.size() && pos >= 1 && pos <= kStringPoolSize) {
      TStringPool& d = *FPools[pool - 1].Data;
      uint8_t& slot = d[static_cast<size_t>(pos - 1)];
      // A slot's capacity is known only by its current length: after 10 bytes are replaced by 4, a
      // text of 7 no longer fits and moves. The bytes given up stay unused until
      // GarbageCollection.
      if (slot >= len) {
        slot = static_cast<uint8_t>(len);
        std::memcpy(d.data() + pos, s.data(), s.size());
        return;
      }
    }
  }
  // First fit: a pool other than the last needs more free bytes than the text's length, the
  // last one only room for it.
  const size_t nPools = FPools.size();
  // Holds, per text length, the pool that took the last text of that length. Pools before it had
  // no room, and FirstFree only rises until this table is reset, so they need not be tried again.
  int& from = FScanFrom[static_cast<size_t>(len)];
  size_t target = nPools;
  for (auto p = static_cast<size_t>(from); p < nPools; ++p) {
    const int ff = FPools[p].FirstFree;
    const bool fits = p + 1 < nPools ? kStringPoolSize - ff > len : ff + len <= kStringPoolSize;
    if (fits) {
      target = p;
      break;
    }
  }
  if (target == nPools) {
    if (nPools >= kMaxPools) throw EOutOfMemory("Out of memory");
    FPools.push_back(TPoolSlot{std::make_unique<TStringPool>(), 1});
  }
  from = static_cast<int>(target);
  TPoolSlot& slot = FPools[target];
  const int ff = slot.FirstFree;
  (*slot.Data)[static_cast<size_t>(ff - 1)] = static_cast<uint8_t>(len);
  std::memcpy(slot.Data->data() + ff, s.data(), s.size());
  Address = MakeAddress(target, ff);
  // Steps over the length byte and the text: 5 bytes stored at position 1 make 7 the next free
  // position.
  slot.FirstFree = ff + len + 1;
}

// Changes the dimensions while keeping texts by physical position, then resets the sort index. On
// failure it returns false with the old contents intact. Raising OnChange is left to the callers.
bool TStringArray::ResizeStorage(int Nc, int Nr) {
  if (Nc < 1 || Nr < 1) return false;
  try {
    if (Nc != FNCols || Nr > FAllocRows) {
      // Rounds the rows up to a multiple of FAllocRowsBy, in 64 bits against overflow: 21 rows in
      // steps of 10 allocate 30. Nc == INT_MAX is refused because Nc + 1 columns are needed.
      const int64_t alloc64 = (int64_t{Nr} + FAllocRowsBy - 1) / FAllocRowsBy * FAllocRowsBy;
      if (alloc64 > INT_MAX || Nc == INT_MAX) return false;
      const auto alloc = static_cast<size_t>(alloc64);
      std::vector<uint32_t> cells(static_cast<size_t>(Nc + 1) * alloc, 0);
      std::vector<uint8_t> rowAttrib(alloc, 0);
      std::vector<uint8_t> colAttrib(static_cast<size_t>(Nc), 0);
      std::vector<int> sortIx(alloc);
      const int keepCols = std::min(Nc, FNCols);
      const int keepRows = std::min(Nr, FNRows);
      for (int c = 0; c <= keepCols; ++c)
        for (int p = 1; p <= keepRows; ++p)
          cells[static_cast<size_t>(c) * alloc + static_cast<size_t>(p - 1)] = Cell(c, p);
      std::copy_n(FRowAttrib.begin(), keepRows, rowAttrib.begin());
      std::copy_n(FColAttrib.begin(), keepCols, colAttrib.begin());
      // The allocations are done by now and the swaps cannot fail, so the array is not left half
      // resized.
      FCells.swap(cells);
      FRowAttrib.swap(rowAttrib);
      FColAttrib.swap(colAttrib);
      FSortIx.swap(sortIx);
      FAllocRows = static_cast<int>(alloc64);
    } else {
      // Rows dropped or added within the allocation become empty.
      for (int p = std::min(Nr, FNRows) + 1; p <= std::max(Nr, FNRows); ++p) {
        for (int c = 0; c <= FNCols; ++c) Cell(c, p) = 0;
        FRowAttrib[static_cast<size_t>(p - 1)] = 0;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  FNCols = Nc;
  FNRows = Nr;
  IdentitySort();
  return true;
}

bool TStringArray::Resize(int Nc, int Nr) {
  if (Nc == FNCols && Nr == FNRows) return true;
  if (!ResizeStorage(Nc, Nr)) return false;
  Changed();
  return true;
}

// If the resize fails, the old row count comes back, which is how a caller can tell. A successful
// call also undoes the sort order.
int TStringArray::AddRow() {
  if (FNRows < INT_MAX) Resize(FNCols, FNRows + 1);
  return FNRows;
}

std::string TStringArray::GetString(int c, int r) const {
  if (!Inside(c, r)) return {};
  return TextAt(Cell(c, Physical(r)));
}

void TStringArray::SetString(int c, int r, const std::string& s) {
  if (!Inside(c, r)) return;
  Store(Cell(c, Physical(r)), std::string_view(s).substr(0, kMaxCellText));
  Changed();
}

double TStringArray::GetAsNumber(int c, int r) const {
  const std::string text = GetString(c, r);
  // A comma is accepted as the decimal sign, so "1,5" reads as 1.5; a blank cell gives 0 rather
  // than an error.
  const std::string t = ReplaceCharInString(StripLTBlanks(text), ',', '.');
  if (t.empty()) return 0.0;
  double v = 0.0;
  if (!StrictFloat(t, v))
    throw EQELDStructError("Class TStringArray: invalid numeric string: [" + std::to_string(c) + "," +
                           std::to_string(r) + "]: " + text);
  return v;
}

int TStringArray::GetAsInteger(int c, int r) const {
  const double v = GetAsNumber(c, r);
  // Clamped before rounding so that the result fits an int. The limits are symmetric: -3000000000
  // gives -2147483647.
  if (v < -2147483647.0) return -2147483647;
  if (v > 2147483647.0) return 2147483647;
  return RoundInt(v);
}

uint8_t TStringArray::GetRowAttrib(int r) const {
  if (r < 1 || r > FNRows) return 0;
  return FRowAttrib[static_cast<size_t>(Physical(r) - 1)];
}

void TStringArray::SetRowAttrib(int r, uint8_t b) {
  if (r < 1 || r > FNRows) return;
  // Attributes belong to the physical row, so they follow their row when Sort reorders the index.
  FRowAttrib[static_cast<size_t>(Physical(r) - 1)] = b;
  Changed();
}

uint8_t TStringArray::GetColAttrib(int c) const {
  if (c < 1 || c > FNCols) return 0;
  return FColAttrib[static_cast<size_t>(c - 1)];
}

void TStringArray::SetColAttrib(int c, uint8_t b) {
  if (c < 1 || c > FNCols) return;
  FColAttrib[static_cast<size_t>(c - 1)] = b;
  Changed();
}

int TStringArray::GetSortOrder(int ix) const {
  if (ix < 1 || ix > FNRows) return -1;
  return Physical(ix);
}

// Accepts a position that another row already uses, so the index need not be a permutation;
// CommitSorting handles repeats. OnChange is not raised.
void TStringArray::SetSortOrder(int ix, int position) {
  if (ix < 1 || ix > FNRows || position < 1 || position > FNRows) return;
  FSortIx[static_cast<size_t>(ix - 1)] = position;
}

void TStringArray::Clear() {
  // Cells must be zeroed whenever the pools are reset, otherwise old addresses would point into
  // fresh pools. The dimensions stay as they are.
  std::fill(FCells.begin(), FCells.end(), 0);
  std::fill(FRowAttrib.begin(), FRowAttrib.end(), 0);
  std::fill(FColAttrib.begin(), FColAttrib.end(), 0);
  IdentitySort();
  ResetPools();
}

void TStringArray::Fill(const std::string& s) {
  // An empty text takes the quick way, which also resets attributes and sort order and raises no
  // OnChange; other texts raise it for each cell through SetString.
  if (s.empty()) {
    Clear();
    return;
  }
  for (int c = 0; c <= FNCols; ++c)
    for (int r = 1; r <= FNRows; ++r) SetString(c, r, s);
}

bool TStringArray::ColumnEmpty(int ACol) const {
  if (ACol < 0 || ACol > FNCols) return true;
  for (int r = 1; r <= FNRows; ++r)
    if (!BlanksOnly(GetString(ACol, r))) return false;
  return true;
}

bool TStringArray::RowEmpty(int ARow) const {
  if (ARow < 1 || ARow > FNRows) return true;
  for (int c = 1; c <= FNCols; ++c)
    if (!BlanksOnly(GetString(c, ARow))) return false;
  return true;
}

namespace {

void ClampPair(int& Low, int& High, int Min, int Max) {
  Low = std::clamp(Low, Min, Max);
  High = std::clamp(High, Min, Max);
  if (Low > High) std::swap(Low, High);
}

// The search of FindCell and FindCellExact over the range they take: the first cell, row by
// row, whose text (lower-cased without MatchCase) satisfies Match.
template <class M>
bool FindInRange(const TStringArray& A, bool MatchCase, int ColLow, int ColHigh, int RowLow, int RowHigh, int& Col,
                 int& row, M Match) {
  // One column bound of -1 selects all columns, but for rows both must be -1. A single -1 is
  // clamped instead: rows 3 and -1 become 3 and 1, then swap to 1 .. 3.
  if (ColLow == -1 || ColHigh == -1) {
    ColLow = 0;
    ColHigh = A.NrOfColumns();
  }
  if (RowLow == -1 && RowHigh == -1) {
    RowLow = 1;
    RowHigh = A.NrOfRows();
  }
  ClampPair(ColLow, ColHigh, 0, A.NrOfColumns());
  ClampPair(RowLow, RowHigh, 1, A.NrOfRows());
  for (int r = RowLow; r <= RowHigh; ++r)
    for (int c = ColLow; c <= ColHigh; ++c) {
      const std::string text = MatchCase ? A.GetString(c, r) : LowerCase(A.GetString(c, r));
      if (Match(text)) {
        Col = c;
        row = r;
        return true;
      }
    }
  return false;
}

}  // namespace

bool TStringArray::FindCell(const std::string& FindStr, bool MatchCase, int ColLow, int ColHigh, int RowLow,
                            int RowHigh, int& Col, int& row) const {
  const std::string key = MatchCase ? FindStr : LowerCase(FindStr);
  if (key.empty()) return false;  // an empty text is contained nowhere
  return FindInRange(*this, MatchCase, ColLow, ColHigh, RowLow, RowHigh, Col, row,
                     [&key](const std::string& text) { return text.find(key) != std::string::npos; });
}

bool TStringArray::FindCellExact(const std::string& FindStr, bool MatchCase, int ColLow, int ColHigh, int RowLow,
                                 int RowHigh, int& Col, int& row) const {
  const std::string key = MatchCase ? FindStr : LowerCase(FindStr);
  return FindInRange(*this, MatchCase, ColLow, ColHigh, RowLow, RowHigh, Col, row,
                     [&key](const std::string& text) { return text == key; });
}

// Binary search over logical rows, which must be ordered by CompareCodeUnits in the stated
// direction. When nothing matches, row holds the last row probed.
bool TStringArray::FindCellInSortedColumn(const std::string& FindStr, bool MatchCase, int ColIx, int RowLow,
                                          int RowHigh, bool ColIsAscending, int& row) const {
  const std::string key = MatchCase ? FindStr : LowerCase(FindStr);
  auto text = [&](int r) { return MatchCase ? GetString(ColIx, r) : LowerCase(GetString(ColIx, r)); };
  if (RowLow == -1 && RowHigh == -1) {
    RowLow = 1;
    RowHigh = FNRows;
  }
  ColIx = std::clamp(ColIx, 0, FNCols);
  ClampPair(RowLow, RowHigh, 1, FNRows);
  int lo = RowLow;
  int hi = RowHigh;
  bool found = false;
  for (;;) {
    const int mid = lo + (hi - lo) / 2;
    row = mid;
    const int cmp = CompareCodeUnits(key, text(mid));
    if (cmp == 0) {
      found = true;
      break;
    }
    if (lo >= hi) break;
    // In a descending column a smaller key lies further down, so the direction flips the choice.
    // With 7 ascending rows and the key in row 6, mid is 4, then lo becomes 5 and mid 6.
    if ((cmp < 0) == ColIsAscending)
      hi = mid;
    else
      lo = mid + 1;
  }
  // Equal texts may surround the hit; the walk back makes row the first of them, going as far as
  // row 1 rather than RowLow.
  if (found)
    while (row > 1 && text(row - 1) == key) --row;
  return found;
}

void TStringArray::RemoveColumn(int c) {
  if (c < 1 || c > FNCols) return;
  // ResizeStorage refuses zero columns, so the last numbered column is emptied instead of removed.
  if (FNCols == 1) {
    for (int p = 1; p <= FNRows; ++p) Cell(1, p) = 0;
    FColAttrib[0] = 0;
    Changed();
    return;
  }
  // The resize further down resets the sort index, so the shown order has to become physical
  // beforehand.
  CommitSorting();
  const auto rows = static_cast<size_t>(FAllocRows);
  std::copy(FCells.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(c + 1) * rows), FCells.end(),
            FCells.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(c) * rows));
  // After a shift the last block still holds addresses that now also stand one block earlier;
  // zeroing it keeps each address in one cell.
  std::fill(FCells.end() - static_cast<std::ptrdiff_t>(rows), FCells.end(), 0);
  FColAttrib.erase(FColAttrib.begin() + (c - 1));
  FColAttrib.push_back(0);
  ResizeStorage(FNCols - 1, FNRows);  // should that fail, an empty last column remains
  Changed();
}

void TStringArray::InsertColumn(int c) {
  if (c < 1 || c > FNCols) return;
  CommitSorting();
  if (!ResizeStorage(FNCols + 1, FNRows)) return;
  // Read after the resize, which may have reallocated with a different row count.
  const auto rows = static_cast<size_t>(FAllocRows);
  const auto at = FCells.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(c) * rows);
  std::copy_backward(at, FCells.end() - static_cast<std::ptrdiff_t>(rows), FCells.end());
  std::fill(at, at + static_cast<std::ptrdiff_t>(rows), 0);
  // ResizeStorage has already appended an attribute; dropping it first keeps the length at FNCols
  // after the insertion.
  FColAttrib.pop_back();
  FColAttrib.insert(FColAttrib.begin() + (c - 1), 0);
  Changed();
}

void TStringArray::RemoveRow(int r) {
  if (r < 1 || r > FNRows) return;
  if (FNRows == 1) {
    const int p = Physical(1);
    for (int c = 0; c <= FNCols; ++c) Cell(c, p) = 0;
    FRowAttrib[static_cast<size_t>(p - 1)] = 0;
    Changed();
    return;
  }
  CommitSorting();
  for (int c = 0; c <= FNCols; ++c) {
    for (int p = r; p < FNRows; ++p) Cell(c, p) = Cell(c, p + 1);
    Cell(c, FNRows) = 0;
  }
  for (int p = r; p < FNRows; ++p) FRowAttrib[static_cast<size_t>(p - 1)] = FRowAttrib[static_cast<size_t>(p)];
  // This stays within the allocation and therefore also clears the attribute left in the dropped
  // last row.
  ResizeStorage(FNCols, FNRows - 1);
  Changed();
}

void TStringArray::InsertRow(int r) {
  if (r < 1 || r > FNRows) return;
  CommitSorting();
  if (FNRows == INT_MAX || !ResizeStorage(FNCols, FNRows + 1)) return;
  for (int c = 0; c <= FNCols; ++c) {
    // FNRows is already the new count. Starting at the bottom reads each row before it is
    // overwritten: inserting at row 2 of 3 moves 3 to 4, then 2 to 3.
    for (int p = FNRows; p > r; --p) Cell(c, p) = Cell(c, p - 1);
    Cell(c, r) = 0;
  }
  for (int p = FNRows; p > r; --p) FRowAttrib[static_cast<size_t>(p - 1)] = FRowAttrib[static_cast<size_t>(p - 2)];
  FRowAttrib[static_cast<size_t>(r - 1)] = 0;
  Changed();
}

void TStringArray::CopyRow(int Source, int Target) {
  if (Source < 1 || Source > FNRows || Target < 1 || Target > FNRows || Source == Target) return;
  const int ps = Physical(Source);
  const int pt = Physical(Target);
  // Each copy gets storage of its own: a later overwrite of one cell must not show in the other.
  for (int c = 0; c <= FNCols; ++c) {
    const std::string text = TextAt(Cell(c, ps));
    uint32_t& target = Cell(c, pt);
    if (text.empty() && Cell(c, ps) == 0)
      target = 0;
    else
      Store(target, text);
  }
  FRowAttrib[static_cast<size_t>(pt - 1)] = FRowAttrib[static_cast<size_t>(ps - 1)];
  Changed();
}

void TStringArray::BeforeSortExchange(const std::string& InString, std::string& OutString) {
  OutString = InString;
  if (OnBeforeSortExchange) OnBeforeSortExchange(this, InString, OutString);
}

std::string TStringArray::SortKey(int Col, int r) {
  const int p = Physical(r);
  std::string out;
  BeforeSortExchange(Col >= 0 && Col <= FNCols ? TextAt(Cell(Col, p)) : std::string(), out);
  // Folding comes after the hook, so sorting ignores case whatever text the hook hands back.
  return LowerCase(out);
}

// Positive when logical row a must come after row b.
int TStringArray::CompareRows(int a, int b, int PrimCol, int SecCol, bool AscendPrim, bool AscendSec,
                              const std::vector<std::string>* KeysPrim, const std::vector<std::string>* KeysSec) {
  auto order = [](int cmp, bool ascending) { return ascending ? cmp : -cmp; };
  std::string pa, pb;
  if (KeysPrim) {
    // Cached keys are indexed by physical row, since the sort swaps index entries while the keys
    // stay put. They are already ranked, so a plain string comparison gives code-unit order.
    const std::string& ka = (*KeysPrim)[static_cast<size_t>(Physical(a) - 1)];
    const std::string& kb = (*KeysPrim)[static_cast<size_t>(Physical(b) - 1)];
    const int cmp = ka.compare(kb);
    if (cmp != 0 || SecCol < 1) return order(cmp, AscendPrim);
    const std::string& sa = (*KeysSec)[static_cast<size_t>(Physical(a) - 1)];
    const std::string& sb = (*KeysSec)[static_cast<size_t>(Physical(b) - 1)];
    return order(sa.compare(sb), AscendSec);
  }
  pa = SortKey(PrimCol, a);
  pb = SortKey(PrimCol, b);
  const int cmp = CompareCodeUnits(pa, pb);
  if (cmp != 0 || SecCol < 1) return order(cmp, AscendPrim);
  const std::string sa = SortKey(SecCol, a);
  const std::string sb = SortKey(SecCol, b);
  return order(CompareCodeUnits(sa, sb), AscendSec);
}

// Comb sort of the index; cells and attributes stay where they are. It begins from the current
// order, and rows with equal keys may change places.
void TStringArray::Sort(int PrimCol, int SecCol, bool AscendPrim, bool AscendSec) {
  if (OnPercentDone) OnPercentDone(this, 0);
  const int n = FNRows;
  double estimate = 0;
  int g = n;
  do {
    // Dry run of the gap sequence to estimate the comparisons for progress reports: 10 rows give
    // gaps 7, 5, 3, 2, 1 and 3 + 5 + 7 + 8 + 9 = 32, plus 10. The product needs 64 bits, as it
    // exceeds an int from a gap of 214749 on.
    g = std::max(1, static_cast<int>(int64_t{g} * 10000 / 13000));
    estimate += n - g;
  } while (g != 1);
  estimate += n;
  if (n >= 2) {
    // Without a hook the compared texts never change during the sort: fold and rank them once
    // per row.
    std::vector<std::string> keysPrim, keysSec;
    const bool cached = !OnBeforeSortExchange;
    if (cached) {
      auto fold = [&](int Col, std::vector<std::string>& Keys) {
        Keys.resize(static_cast<size_t>(FNRows));
        for (int p = 1; p <= FNRows; ++p)
          Keys[static_cast<size_t>(p - 1)] =
              Col >= 0 && Col <= FNCols ? RankedKey(LowerCase(TextAt(Cell(Col, p)))) : std::string();
      };
      fold(PrimCol, keysPrim);
      if (SecCol >= 1) fold(SecCol, keysSec);
    }
    int gap = n;
    double comparisons = 0;
    bool exchanged = false;
    do {
      gap = std::max(1, static_cast<int>(int64_t{gap} * 10000 / 13000));
      exchanged = false;
      for (int i = 1; i + gap <= n; ++i) {
        comparisons += 1;
        // Equal rows are left alone. Exchanging them would keep the loop from ending, since it
        // stops after a pass at gap 1 without an exchange.
        if (CompareRows(i, i + gap, PrimCol, SecCol, AscendPrim, AscendSec, cached ? &keysPrim : nullptr,
                        cached ? &keysSec : nullptr) > 0) {
          std::swap(FSortIx[static_cast<size_t>(i - 1)], FSortIx[static_cast<size_t>(i + gap - 1)]);
          exchanged = true;
        }
      }
      if (OnPercentDone) OnPercentDone(this, static_cast<int>(Round(comparisons / estimate * 100)));
    } while (gap > 1 || exchanged);
    Changed();
  }
  if (OnPercentDone) OnPercentDone(this, 100);
}

void TStringArray::UnSort() {
  IdentitySort();
  Changed();
}

// Rewrites cells and row attributes in shown order and resets the index. Index {1, 1, 3} yields
// rows 1, 1, 3: physical row 2 is dropped and row 1 duplicated. OnChange is left to the caller.
void TStringArray::CommitSorting() {
  bool identity = true;
  for (int r = 1; r <= FNRows && identity; ++r) identity = Physical(r) == r;
  if (identity) return;
  const auto rows = static_cast<size_t>(FAllocRows);
  std::vector<uint32_t> cells(FCells.size(), 0);
  std::vector<uint8_t> rowAttrib(FRowAttrib.size(), 0);
  std::vector<uint8_t> seen(rows + 1, 0);
  std::vector<std::pair<int, int>> repeated;  // (logical, physical) rows met a second time
  for (int r = 1; r <= FNRows; ++r) {
    const int p = Physical(r);
    rowAttrib[static_cast<size_t>(r - 1)] = FRowAttrib[static_cast<size_t>(p - 1)];
    // Copying the address a second time would make two cells share a slot, so the texts of
    // repeated rows are stored after the swap.
    if (seen[static_cast<size_t>(p)]) {
      repeated.emplace_back(r, p);
      continue;
    }
    seen[static_cast<size_t>(p)] = 1;
    for (int c = 0; c <= FNCols; ++c) cells[static_cast<size_t>(c) * rows + static_cast<size_t>(r - 1)] = Cell(c, p);
  }
  FCells.swap(cells);  // cells now holds the old addresses
  FRowAttrib.swap(rowAttrib);
  IdentitySort();
  // A sort index that is no permutation shows a row twice: the second copy gets its own storage.
  for (const auto& [r, p] : repeated)
    for (int c = 0; c <= FNCols; ++c) {
      const uint32_t old = cells[static_cast<size_t>(c) * rows + static_cast<size_t>(p - 1)];
      if (old != 0) Store(Cell(c, r), TextAt(old));
    }
}

// Repacks each pool through a spare one, dropping bytes that no cell refers to. The number of
// pools does not fall, even if some end up empty.
void TStringArray::GarbageCollection() {
  const size_t nPools = FPools.size();
  // Live cells by pool, each pool's cells in column order and within a column by physical row.
  std::vector<size_t> start(nPools + 1, 0);
  for (uint32_t a : FCells)
    if (a != 0 && (a >> 16) >= 1 && (a >> 16) <= nPools) ++start[a >> 16];
  // Running totals turn counts into ranges: with 2 and 3 live cells in two pools, start becomes
  // {0, 2, 5}, so pool index k owns the entries of order from start[k] up to, but not including,
  // start[k + 1].
  for (size_t k = 1; k <= nPools; ++k) start[k] += start[k - 1];
  std::vector<size_t> order(start[nPools]);
  std::vector<size_t> next(start.begin(), start.end() - 1);
  for (size_t i = 0; i < FCells.size(); ++i) {
    const uint32_t a = FCells[i];
    if (a != 0 && (a >> 16) >= 1 && (a >> 16) <= nPools) order[next[(a >> 16) - 1]++] = i;
  }
  std::vector<std::pair<size_t, std::string>> overflow;
  auto fresh = std::make_unique<TStringPool>();
  for (size_t k = 0; k < nPools; ++k) {
    fresh->fill(0);
    int ff = 1;
    for (size_t j = start[k]; j < start[k + 1]; ++j) {
      const size_t i = order[j];
      const std::string text = TextAt(FCells[i]);
      const int len = static_cast<int>(text.size());
      if (ff + len > kStringPoolSize) {  // only when two cells shared a slot
        overflow.emplace_back(i, text);
        FCells[i] = 0;
        continue;
      }
      (*fresh)[static_cast<size_t>(ff - 1)] = static_cast<uint8_t>(len);
      std::memcpy(fresh->data() + ff, text.data(), text.size());
      FCells[i] = MakeAddress(k, ff);
      ff += len + 1;
    }
    // The old pool becomes the spare for the next round, so one extra pool serves the whole pass.
    std::swap(FPools[k].Data, fresh);
    FPools[k].FirstFree = ff;
  }
  // Earlier pools may have room again, so searches must restart at the first one before the
  // overflow texts are stored.
  FScanFrom.fill(0);
  for (auto& [i, text] : overflow) Store(FCells[i], text);
}

void TStringArray::Changed() {
  if (OnChange) OnChange(this);
}

void TStringArray::Assign(const TPersistent* Source) {
  if (AssignSameClass(*this, Source, [&](const TStringArray& src) {
        // The pools are cloned before a field is changed. Addresses name pools by number, so the
        // copied cells fit the clones, and neither object can overwrite the other's texts.
        std::vector<TPoolSlot> pools;
        pools.reserve(src.FPools.size());
        for (const TPoolSlot& s : src.FPools)
          pools.push_back(TPoolSlot{std::make_unique<TStringPool>(*s.Data), s.FirstFree});
        FCells = src.FCells;
        FRowAttrib = src.FRowAttrib;
        FSortIx = src.FSortIx;
        FColAttrib = src.FColAttrib;
        FPools = std::move(pools);
        FScanFrom.fill(0);
        FNCols = src.FNCols;
        FNRows = src.FNRows;
        FAllocRowsBy = src.FAllocRowsBy;
        FAllocRows = src.FAllocRows;
        OnChange = src.OnChange;
        OnBeforeSortExchange = src.OnBeforeSortExchange;
        OnPercentDone = src.OnPercentDone;
      }))
    return;
  TComponent::Assign(Source);
}

void TStringArray::AssignTo(TPersistent* Dest) const {
  if (AssignToSameClass(*this, Dest)) return;
  TComponent::AssignTo(Dest);
}

}  // namespace qel
