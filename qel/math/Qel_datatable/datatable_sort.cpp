// TDataTable: sorting by values (through the cell matrix), by attributes and by names; finding
// columns, rows and cells.
//
// Every sort makes the exchanges of the comb sort. When nobody can see them one by one (no
// OnSortExchange handler, and for the header sorts no OnChange handler either) the sort takes
// the order of the keys with their positions first and then moves every line once, which
// gives the same table at a fraction of the cost; otherwise it moves the lines exchange by
// exchange and fires every event.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qel/base/Qel_stringl/strings.h"
#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"
#include "qel/math/Qel_datatable/internal/sortkernels.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace di = datatable_internal;
using di::Access;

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

namespace {

// What moves when lines of the table are put into a new order.
struct TLineMove {
  bool Rows;    // rows (else columns)
  int Low;      // line Low + k receives line Low + Pos[k]
  int OtherLo;  // the range across the lines whose values and states move
  int OtherHi;
  int KeyLine;       // a key column (row) outside OtherLo..OtherHi whose values move too; 0 none
  bool Headers;      // names and attributes (and for columns the type records)
  bool TypeRecords;  // column type records even without Headers
};

// p[k] := p[Pos[k]] for the n entries (each read once, so moved).
template <class T>
void PermuteSpan(T* p, const std::vector<int32_t>& Pos, std::vector<T>& Buf) {
  const size_t n = Pos.size();
  for (size_t k = 0; k < n; ++k) Buf[k] = std::move(p[Pos[k]]);
  std::move(Buf.begin(), Buf.begin() + static_cast<std::ptrdiff_t>(n), p);
}

// Puts the lines into the order Pos, each moved once, with the change hook detached.
void PermuteTableLines(TDataTable& t, const TLineMove& M, const std::vector<int32_t>& Pos) {
  const size_t n = Pos.size();
  TMatrix& m = *t.NumericData;
  const auto line = [&](size_t k) { return M.Low + static_cast<int>(k); };
  const auto from = [&](size_t k) { return M.Low + Pos[k]; };
  di::TPausedMatrixHook pause(t);
  if (M.Rows) {
    std::vector<double> values;
    std::vector<uint8_t> states;
    AllocOrRaise<EQELDataTableError>(t, [&] {
      values.resize(n);
      states.resize(n);
    });
    const auto moveValues = [&](int c) {
      for (size_t k = 0; k < n; ++k) values[k] = m.GetVal(c, from(k));
      for (size_t k = 0; k < n; ++k) m.SetVal(c, line(k), values[k]);
    };
    for (int c = M.OtherLo; c <= M.OtherHi; ++c) {
      moveValues(c);
      PermuteSpan(&Access::State(t, c, M.Low), Pos, states);
    }
    if (M.KeyLine > 0) moveValues(M.KeyLine);
    if (M.Headers) {
      std::vector<TDTNameStr> names;
      std::vector<int32_t> atts;
      AllocOrRaise<EQELDataTableError>(t, [&] {
        names.resize(n);
        atts.resize(n);
      });
      PermuteSpan(Access::RowName(t).data() + (M.Low - 1), Pos, names);
      PermuteSpan(Access::RowAtt(t).data() + (M.Low - 1), Pos, atts);
    }
    return;
  }
  // Columns: the block of rows OtherLo..OtherHi is taken whole, then written back in order.
  const size_t h = M.OtherHi >= M.OtherLo ? static_cast<size_t>(M.OtherHi - M.OtherLo + 1) : 0;
  std::vector<double> block, keys;
  std::vector<uint8_t> states;
  AllocOrRaise<EQELDataTableError>(t, [&] {
    block.resize(n * h);
    states.resize(n * h);
    keys.resize(n);
  });
  for (size_t k = 0; k < n; ++k)
    for (size_t j = 0; j < h; ++j) {
      const int r = M.OtherLo + static_cast<int>(j);
      block[k * h + j] = m.GetVal(line(k), r);
      states[k * h + j] = Access::State(t, line(k), r);
    }
  for (size_t k = 0; k < n; ++k) {
    const auto src = static_cast<size_t>(Pos[k]);
    for (size_t j = 0; j < h; ++j) {
      const int r = M.OtherLo + static_cast<int>(j);
      m.SetVal(line(k), r, block[src * h + j]);
      Access::State(t, line(k), r) = states[src * h + j];
    }
  }
  if (M.KeyLine > 0) {
    for (size_t k = 0; k < n; ++k) keys[k] = m.GetVal(from(k), M.KeyLine);
    for (size_t k = 0; k < n; ++k) m.SetVal(line(k), M.KeyLine, keys[k]);
  }
  if (M.Headers || M.TypeRecords) {
    std::vector<TVTypeSpec> types;
    AllocOrRaise<EQELDataTableError>(t, [&] { types.resize(n); });
    PermuteSpan(Access::VType(t).data() + (M.Low - 1), Pos, types);
  }
  if (M.Headers) {
    std::vector<TDTNameStr> names;
    std::vector<int32_t> atts;
    AllocOrRaise<EQELDataTableError>(t, [&] {
      names.resize(n);
      atts.resize(n);
    });
    PermuteSpan(Access::ColName(t).data() + (M.Low - 1), Pos, names);
    PermuteSpan(Access::ColAtt(t).data() + (M.Low - 1), Pos, atts);
  }
}

// The order of numeric keys by the comb sort, as positions 0..n-1; false when nothing moved.
bool CombOrderOfKeys(const TDataTable& t, std::vector<double>& Keys, bool Ascending, std::vector<int32_t>& Pos) {
  AllocOrRaise<EQELDataTableError>(t, [&] { Pos.resize(Keys.size()); });
  std::iota(Pos.begin(), Pos.end(), 0);
  return di::CombSortKeysWithPositions(Keys.data(), Pos.data(), Keys.size(), Ascending);
}

}  // namespace

// Sorts by values

namespace {

// SortRows (ByRows) and SortCols: unobserved exchanges permute the table's lines once by the
// comb sort's order; observed ones go through the matrix so that every exchange is reported.
void SortTableByValues(TDataTable& t, bool ByRows, int KeyIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                       int HighRow, bool IncludeHeaders) {
  Access::SortIncludeHd(t) = IncludeHeaders;
  TMatrix& m = *t.NumericData;
  int c0 = LowCol, c1 = HighCol, r0 = LowRow, r1 = HighRow;
  m.MakeValidColRange(c0, c1);
  m.MakeValidRowRange(r0, r1);
  // Sorted lines run along the other dimension than the key.
  const int lo = ByRows ? r0 : c0, hi = ByRows ? r1 : c1;
  const int across0 = ByRows ? c0 : r0, across1 = ByRows ? c1 : r1;
  // What the matrix would refuse: nothing moves and nothing fires.
  if (hi - lo < 1 || KeyIx < 1 || KeyIx > (ByRows ? m.NrOfColumns() : m.NrOfRows())) return;
  if (di::SortExchangesUnobserved(t) && m.NrOfColumns() == t.NrOfColumns() && m.NrOfRows() == t.NrOfRows()) {
    const auto n = static_cast<size_t>(hi - lo + 1);
    std::vector<double> keys;
    std::vector<int32_t> pos;
    AllocOrRaise<EQELDataTableError>(t, [&] { keys.resize(n); });
    for (size_t k = 0; k < n; ++k) {
      const int line = lo + static_cast<int>(k);
      keys[k] = ByRows ? m.GetVal(KeyIx, line) : m.GetVal(line, KeyIx);
    }
    if (CombOrderOfKeys(t, keys, Ascending, pos)) {
      const bool keyOutside = KeyIx < across0 || KeyIx > across1;
      PermuteTableLines(t, {ByRows, lo, across0, across1, keyOutside ? KeyIx : 0, IncludeHeaders, false}, pos);
    }
    m.Changed();
  } else if (ByRows) {
    m.SortRows(KeyIx, Ascending, LowCol, LowRow, HighCol, HighRow);
  } else {
    m.SortCols(KeyIx, Ascending, LowCol, LowRow, HighCol, HighRow);
  }
  if (IncludeHeaders) {
    t.ChangedNames();
    t.ChangedAttrib();
  }
}

}  // namespace

void TDataTable::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                          bool IncludeHeaders) {
  SortTableByValues(*this, true, SortColIx, Ascending, LowCol, LowRow, HighCol, HighRow, IncludeHeaders);
}

void TDataTable::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                          bool IncludeHeaders) {
  SortTableByValues(*this, false, SortRowIx, Ascending, LowCol, LowRow, HighCol, HighRow, IncludeHeaders);
}

// Sorts by attributes and names

namespace {

// The key of a row or column name for the name sorts: the bytes, or with IgnoreCase the UTF-16
// units of the Windows-1252 characters after folding A-Z.
std::u16string NameSortKey(const TDTNameStr& Name, bool IgnoreCase) {
  std::u16string key;
  for (const char ch : Name.str()) {
    const auto b = static_cast<unsigned char>(IgnoreCase ? LoCase(ch) : ch);
    key.push_back(IgnoreCase ? static_cast<char16_t>(Cp1252ToCodePoint(b)) : static_cast<char16_t>(b));
  }
  return key;
}

// The sort of rows (Rows) or columns LowLine..HighLine by a header key, KeyOf(line); OtherLo..
// OtherHi is the range across whose values and states move.
template <class K>
void SortLinesByHeader(TDataTable& t, bool Rows, int LowLine, int HighLine, int OtherLo, int OtherHi, K&& KeyOf,
                       bool Ascending) {
  if (HighLine - LowLine < 1) return;
  const auto count = [&t](bool r) { return r ? t.NrOfRows() : t.NrOfColumns(); };
  const auto inside = [&](bool r, int ix) { return ix >= 1 && ix <= count(r); };
  if (!t.OnSortExchange && di::MatrixChangesUnobserved(t)) {
    // The order first, then every line moved once.
    const auto n = static_cast<size_t>(HighLine - LowLine + 1);
    using Key = decltype(KeyOf(LowLine));
    std::vector<Key> keys;
    std::vector<int32_t> pos;
    AllocOrRaise<EQELDataTableError>(t, [&] {
      keys.reserve(n);
      for (size_t k = 0; k < n; ++k) keys.push_back(KeyOf(LowLine + static_cast<int>(k)));
      pos.resize(n);
    });
    std::iota(pos.begin(), pos.end(), 0);
    bool moved = false;
    if constexpr (std::is_arithmetic_v<Key>) {
      std::vector<double> numeric;
      AllocOrRaise<EQELDataTableError>(t, [&] { numeric.assign(keys.begin(), keys.end()); });
      moved = di::CombSortKeysWithPositions(numeric.data(), pos.data(), n, Ascending);
    } else {
      di::CombSortEntries(
          0, static_cast<int64_t>(n) - 1,
          [&](int64_t i, int64_t j) {
            const Key& a = keys[static_cast<size_t>(pos[static_cast<size_t>(i)])];
            const Key& b = keys[static_cast<size_t>(pos[static_cast<size_t>(j)])];
            return Ascending ? b < a : a < b;
          },
          [&](int64_t i, int64_t j) {
            std::swap(pos[static_cast<size_t>(i)], pos[static_cast<size_t>(j)]);
            moved = true;
          });
    }
    if (moved) PermuteTableLines(t, {Rows, LowLine, OtherLo, OtherHi, 0, true, true}, pos);
    return;
  }
  // Live: each exchange moves the lines themselves and is reported; handlers may change the
  // table, so every index is checked against its size at that moment.
  const auto outOfOrder = [&](int64_t i, int64_t j) {
    const int a = static_cast<int>(i), b = static_cast<int>(j);
    if (!inside(Rows, a) || !inside(Rows, b)) return false;
    return Ascending ? KeyOf(b) < KeyOf(a) : KeyOf(a) < KeyOf(b);
  };
  di::CombSortEntries(LowLine, HighLine, outOfOrder, [&](int64_t i64, int64_t j64) {
    const int i = static_cast<int>(i64), j = static_cast<int>(j64);
    if (!inside(Rows, i) || !inside(Rows, j)) return;
    const auto a = static_cast<size_t>(i - 1), b = static_cast<size_t>(j - 1);
    if (Rows) {
      std::swap(Access::RowName(t)[a], Access::RowName(t)[b]);
      std::swap(Access::RowAtt(t)[a], Access::RowAtt(t)[b]);
    } else {
      std::swap(Access::ColName(t)[a], Access::ColName(t)[b]);
      std::swap(Access::ColAtt(t)[a], Access::ColAtt(t)[b]);
      std::swap(Access::VType(t)[a], Access::VType(t)[b]);
    }
    const auto cellsInside = [&](int o) { return inside(Rows, i) && inside(Rows, j) && inside(!Rows, o); };
    for (int o = OtherLo; o <= OtherHi && cellsInside(o); ++o) {
      const int ci = Rows ? o : i, ri = Rows ? i : o, cj = Rows ? o : j, rj = Rows ? j : o;
      const double vi = t.NumericData->GetVal(ci, ri), vj = t.NumericData->GetVal(cj, rj);
      t.NumericData->SetVal(ci, ri, vj);
      if (!cellsInside(o)) break;
      t.NumericData->SetVal(cj, rj, vi);
      if (!cellsInside(o)) break;
      std::swap(Access::State(t, ci, ri), Access::State(t, cj, rj));
    }
    if (t.OnSortExchange) t.OnSortExchange(&t, Rows ? 2 : 1, i, j, OtherLo, OtherHi);
  });
}

}  // namespace

void TDataTable::SortRowAttributes(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighRow - LowRow < 1) return;
  SortLinesByHeader(
      *this, true, LowRow, HighRow, LowCol, HighCol, [this](int r) { return FRowAtt[static_cast<size_t>(r - 1)]; },
      Ascending);
  ChangedData();
  ChangedAttrib();
}

void TDataTable::SortColAttributes(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighCol - LowCol < 1) return;
  SortLinesByHeader(
      *this, false, LowCol, HighCol, LowRow, HighRow, [this](int c) { return FColAtt[static_cast<size_t>(c - 1)]; },
      Ascending);
  ChangedData();
  ChangedAttrib();
}

void TDataTable::SortRowNames(bool Ascending, bool IgnoreCase, int LowCol, int LowRow, int HighCol, int HighRow) {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighRow - LowRow < 1) return;
  SortLinesByHeader(
      *this, true, LowRow, HighRow, LowCol, HighCol,
      [this, IgnoreCase](int r) { return NameSortKey(FRowName[static_cast<size_t>(r - 1)], IgnoreCase); }, Ascending);
  ChangedData();
  ChangedNames();
}

void TDataTable::SortRowNames(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  SortRowNames(Ascending, false, LowCol, LowRow, HighCol, HighRow);
}

void TDataTable::SortColNames(bool Ascending, bool IgnoreCase, int LowCol, int LowRow, int HighCol, int HighRow) {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighCol - LowCol < 1) return;
  SortLinesByHeader(
      *this, false, LowCol, HighCol, LowRow, HighRow,
      [this, IgnoreCase](int c) { return NameSortKey(FColName[static_cast<size_t>(c - 1)], IgnoreCase); }, Ascending);
  ChangedData();
  ChangedNames();
}

void TDataTable::SortColNames(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  SortColNames(Ascending, false, LowCol, LowRow, HighCol, HighRow);
}

// Search

namespace {

std::string NameSearchKey(std::string_view Name) { return UpperCase(StripLTBlanks(Name)); }

int FindNameIndex(const std::vector<TDTNameStr>& Names, const TDTNameStr& ID) {
  const std::string key = NameSearchKey(ID.str());
  for (size_t i = 0; i < Names.size(); ++i)
    if (NameSearchKey(Names[i].str()) == key) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

int TDataTable::FindColIndex(const TDTNameStr& ColID) const { return FindNameIndex(FColName, ColID); }

int TDataTable::FindRowIndex(const TDTNameStr& RowID) const { return FindNameIndex(FRowName, RowID); }

int TDataTable::FindCells(double Limit, double Limit2, TCompareMode CompareOp, int LowCol, int LowRow, int HighCol,
                          int HighRow, TInt2DArray& CellList) const {
  constexpr size_t kMaxCells = 10000;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  AllocOrRaise<EQELDataTableError>(*this, [&] { CellList.assign(2, TIntArray(kMaxCells)); });
  size_t n = 0;
  int result = 0;
  for (int c = LowCol; c <= HighCol && result == 0; ++c)
    for (int r = LowRow; r <= HighRow; ++r) {
      const double v = NumericData->GetVal(c, r);
      bool meets;
      switch (CompareOp) {
        case cmLT: meets = v < Limit; break;
        case cmGT: meets = v > Limit; break;
        case cmLE: meets = v <= Limit; break;
        case cmGE: meets = v >= Limit; break;
        case cmEQ: meets = v == Limit; break;
        case cmNE: meets = v != Limit; break;
        case cmInRange: meets = Limit <= v && v <= Limit2; break;
        case cmOutOfRange: meets = v < Limit || v > Limit2; break;
        default: result = -1; meets = false;
      }
      if (result != 0) break;
      if (!meets) continue;
      if (n == kMaxCells) {
        result = -2;
        break;
      }
      CellList[0][n] = c;
      CellList[1][n] = r;
      ++n;
    }
  CellList[0].resize(n);
  CellList[1].resize(n);
  return result != 0 ? result : static_cast<int>(n);
}

}  // namespace qel
