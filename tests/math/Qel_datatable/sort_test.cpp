// Sorts of the cell matrix take the table's states (and, on request, names, attributes and
// type records) along.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "qel/math/Qel_datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"
#include "tests/math/Qel_datatable/helpers.h"
#include "tests/support/cpu_levels.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using datatable_internal::Access;
using Names = std::vector<std::string>;

// Rows keyed 3, 1, 2 in column 1; row r carries name "R-r", attribute r and state r.
void Prepare(TDataTable& t) {
  // Resize takes columns before rows, so the table gets 2 columns and 3 rows. No name is set here:
  // the R-1 to R-3 in the tests are what the table gives its rows by itself.
  t.Resize(2, 3);
  const double keys[] = {3, 1, 2};
  for (int r = 1; r <= 3; ++r) {
    t.SetElem(1, r, keys[r - 1]);
    t.SetElem(2, r, 10 * r);
    t.SetRowAttrib(r, r);
    t.SetCellState(1, r, static_cast<uint8_t>(r));
    // Column 2 holds the row number in the high hex digit, so a state tells both the column and
    // the row it came from: 0x20 can only be column 2, row 2.
    t.SetCellState(2, r, static_cast<uint8_t>(0x10 * r));
  }
}

TEST(DataTableSort, RowSortsOfTheMatrixMoveTheStates) {
  for (bool withHeaders : {false, true}) {
    TDataTable t;
    Prepare(t);
    // A sort called on the cell matrix has no argument for the headers, so the choice has to be
    // stored in the table beforehand.
    Access::SortIncludeHd(t) = withHeaders;
    qeltest::EventRecorder rec;
    rec.Attach(t);
    // Keys 3, 1, 2 in ascending order put the old rows in the order 2, 3, 1. The lists below run
    // column by column, so column 2 reads 20, 30, 10 and its states 0x20, 0x30, 0x10.
    t.NumericData->SortRows(1, true, 0, 0, 0, 0);
    EXPECT_EQ(qeltest::ValuesOf(t), (std::vector<double>{1, 2, 3, 20, 30, 10}));
    EXPECT_EQ(qeltest::StatesOf(t), (std::vector<int>{2, 3, 1, 0x20, 0x30, 0x10}));
    EXPECT_EQ(qeltest::RowNamesOf(t), withHeaders ? (Names{"R-2", "R-3", "R-1"}) : (Names{"R-1", "R-2", "R-3"}));
    EXPECT_EQ(t.GetRowAttrib(1), withHeaders ? 2 : 1);
    // Bringing 3, 1, 2 into order moves all three rows, and one exchange moves only two, so two
    // exchanges are the least that will do.
    EXPECT_EQ(rec.Count("exchange 2 "), 2u);  // reported with the table as sender
    EXPECT_EQ(rec.Log().back(), "change");
  }
}

TEST(DataTableSort, ColumnSortsMoveTypeRecordsOnRequest) {
  TDataTable t;
  t.Resize(2, 1);
  t.SetElem(1, 1, 5);
  t.SetElem(2, 1, 4);
  t.SetMScaleType(1, stNominal);
  t.SetNominalID(1, 5, "five");
  t.SetCellState(1, 1, 0x40);
  Access::SortIncludeHd(t) = true;
  // Row 1 holds the keys 5 and 4, so the two columns change places. Column 2 must then be nominal
  // and own the identifier for 5, or the text lookup below would not give "five".
  t.NumericData->SortCols(1, true, 0, 0, 0, 0);
  EXPECT_EQ(t.GetMScaleType(2), stNominal);
  EXPECT_EQ(t.GetElemNominal(2, 1).str(), "five");
  EXPECT_EQ(t.GetCellState(2, 1), 0x40);
  EXPECT_EQ(qeltest::ColNamesOf(t), (Names{"C-2", "C-1"}));
}

TEST(DataTableSort, MatrixCellsBeyondTheTableMoveNoState) {
  TDataTable t;
  qeltest::Grid(t, 2, 3);
  t.SetNrCols(0);  // the matrix keeps two columns
  // Row 1 of the matrix still holds 11 and 21, so the descending sort does exchange two columns.
  // The table has no states for them, and the handling of the exchange must neither index nor
  // enlarge the empty state array.
  t.NumericData->SortCols(1, false, 0, 0, 0, 0);
  EXPECT_TRUE(Access::CState(t).empty());
}

using Log = std::vector<std::string>;
using Values = std::vector<double>;

TEST(DataTableSort, RowSortsCarryStatesAndOnRequestTheHeaders) {
  for (bool withHeaders : {false, true}) {
    TDataTable t;
    Prepare(t);
    qeltest::EventRecorder rec;
    rec.Attach(t);
    // Attaching the recorder installs an exchange handler, and a handler makes the sort perform
    // and report single exchanges. Clearing it afterwards selects the path that finds the order
    // first, which is why the log below has one "change" and no "exchange" entry.
    t.OnSortExchange = nullptr;
    t.SortRows(1, true, 0, 0, 0, 0, withHeaders);
    EXPECT_EQ(qeltest::ValuesOf(t), (Values{1, 2, 3, 20, 30, 10}));
    EXPECT_EQ(qeltest::StatesOf(t), (std::vector<int>{2, 3, 1, 0x20, 0x30, 0x10}));
    EXPECT_EQ(qeltest::RowNamesOf(t), withHeaders ? (Names{"R-2", "R-3", "R-1"}) : (Names{"R-1", "R-2", "R-3"}));
    EXPECT_EQ(qeltest::RowAttribsOf(t), withHeaders ? (std::vector<int>{2, 3, 1}) : (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rec.Log(), withHeaders ? (Log{"change", "names", "attrib"}) : (Log{"change"}));
    // The flag stays for sorts run on the cell matrix.
    EXPECT_EQ(Access::SortIncludeHd(t), withHeaders);
  }
}

TEST(DataTableSort, ColumnSortsCarryTypeRecordsWithTheHeaders) {
  TDataTable t;
  t.Resize(3, 2);
  const double keys[] = {5, 4, 6};
  for (int c = 1; c <= 3; ++c) {
    t.SetElem(c, 1, keys[c - 1]);
    t.SetElem(c, 2, 10 * c);
    // Only row 2 gets states, so each column shows up in the state list as a pair of 0 and its old
    // number: 0, 2 then 0, 1 then 0, 3.
    t.SetCellState(c, 2, static_cast<uint8_t>(c));
    t.SetColAttrib(c, c);
  }
  t.SetMScaleType(1, stNominal);
  t.SetNominalID(1, 5, "five");
  // The key is row 1 with 5, 4, 6, so columns 1 and 2 change places and column 3 stays.
  t.SortCols(1, true, 0, 0, 0, 0, true);
  EXPECT_EQ(qeltest::ValuesOf(t), (Values{4, 20, 5, 10, 6, 30}));
  EXPECT_EQ(qeltest::StatesOf(t), (std::vector<int>{0, 2, 0, 1, 0, 3}));
  EXPECT_EQ(qeltest::ColNamesOf(t), (Names{"C-2", "C-1", "C-3"}));
  EXPECT_EQ(qeltest::ColAttribsOf(t), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(t.GetMScaleType(2), stNominal);
  EXPECT_EQ(t.GetNominalID(2, 5).str(), "five");
}

TEST(DataTableSort, RangesOfOneLineChangeNothing) {
  TDataTable t;
  Prepare(t);
  qeltest::EventRecorder rec;
  rec.Attach(t);
  // After the direction come first column, first row, last column, last row, with 0 for an open
  // bound. Here only row 2 is in range, and in the next call only column 2.
  t.SortRows(1, false, 0, 2, 0, 2, true);
  t.SortCols(1, false, 2, 0, 2, 0, true);
  t.SortRows(3, false, 0, 0, 0, 0, true);  // no such key column
  // Row 3 alone, and in the next call column 1 alone: the header sorts must also stop before they
  // report anything.
  t.SortRowAttributes(false, 0, 3, 0, 3);
  t.SortColNames(false, true, 1, 0, 1, 0);
  EXPECT_TRUE(rec.Log().empty());
  // A descending sort over all rows would have given 3, 2, 1 in column 1, so the untouched 3, 1, 2
  // shows that no row moved.
  EXPECT_EQ(qeltest::ValuesOf(t), (Values{3, 1, 2, 10, 20, 30}));
}

// A table whose sorts meet equal keys and NaN: rows r of column c hold small integers, names
// "N<k>" in mixed case, attributes, states.
void RandomSortTable(TDataTable& t, int nc, int nr, uint32_t Seed) {
  // The generator is seeded on each call, so equal arguments build equal tables. The comparison of
  // the two sort paths depends on that, since each run sorts a table of its own.
  std::mt19937 gen(Seed);
  t.Resize(nc, nr);
  for (int c = 1; c <= nc; ++c) {
    for (int r = 1; r <= nr; ++r) {
      // Draws run from 0 to 39. A 0 becomes NaN, and the remainder by 23 folds 23 to 39 onto 0 to
      // 16, so 1000 rows are sure to contain many equal keys.
      const auto v = gen() % 40;
      t.SetElem(c, r, v == 0 ? std::numeric_limits<double>::quiet_NaN() : double(v % 23));
      t.SetCellState(c, r, static_cast<uint8_t>(gen()));
    }
    t.SetColAttrib(c, int(gen() % 5) - 2);
    t.SetColName(c, (gen() % 2 ? "c" : "C") + std::to_string(gen() % 7));
    t.SetMScaleType(c, TMScaleType(gen() % 5));
  }
  for (int r = 1; r <= nr; ++r) {
    t.SetRowAttrib(r, int(gen() % 9) - 4);
    // The last byte separates the two name orders: by bytes 0x80 comes before 0xFF, with case
    // ignored it comes after.
    t.SetRowName(r, (gen() % 2 ? "r" : "R") + std::to_string(gen() % 11) + (gen() % 3 ? "\x80" : "\xFF"));
  }
}

// Everything a sort may move, with NaN compared as equal.
struct Snapshot {
  // Cells are kept as text because NaN is unequal to itself, which would make two identical tables
  // differ. The values are small whole numbers, so the text loses no digits.
  std::vector<std::string> Cells;
  std::vector<int> States, ColAtt, RowAtt, Scales;
  std::vector<std::string> ColNames, RowNames;
  explicit Snapshot(const TDataTable& t)
      : States(qeltest::StatesOf(t)),
        ColAtt(qeltest::ColAttribsOf(t)),
        RowAtt(qeltest::RowAttribsOf(t)),
        ColNames(qeltest::ColNamesOf(t)),
        RowNames(qeltest::RowNamesOf(t)) {
    for (double v : qeltest::ValuesOf(t)) Cells.push_back(std::isnan(v) ? "nan" : std::to_string(v));
    for (int c = 1; c <= t.NrOfColumns(); ++c) Scales.push_back(t.GetMScaleType(c));
  }
  // The defaulted comparison covers each member, so a newly added one is compared too, but it says
  // something only if the constructor fills it.
  bool operator==(const Snapshot&) const = default;
};

// The sorts without an exchange handler (the order first, each line moved once) against the
// same sorts with one (each exchange made and reported), on every processor path.
TEST(DataTableSort, OrderFirstGivesTheTableOfTheExchanges) {
  using Sort = std::function<void(TDataTable&)>;
  // The entries vary key, direction and range. "Key outside" means that the key line is not among
  // the cells being moved, as with key column 1 and columns 3 to 5. Some bounds are given in
  // reverse: rows 500 and 2 stand for 2 to 500.
  const std::pair<const char*, Sort> sorts[] = {
      {"rows", [](TDataTable& t) { t.SortRows(2, true, 0, 0, 0, 0, true); }},
      {"rows, key outside", [](TDataTable& t) { t.SortRows(1, false, 3, 5, 2, 900, false); }},
      {"columns", [](TDataTable& t) { t.SortCols(7, true, 2, 3, 9, 800, true); }},
      {"columns, key outside", [](TDataTable& t) { t.SortCols(1, false, 0, 500, 0, 2, false); }},
      {"row attributes", [](TDataTable& t) { t.SortRowAttributes(false, 2, 0, 5, 0); }},
      {"column attributes", [](TDataTable& t) { t.SortColAttributes(true, 0, 4, 0, 700); }},
      {"row names", [](TDataTable& t) { t.SortRowNames(true, 0, 1, 0, 900); }},
      {"row names ignoring case", [](TDataTable& t) { t.SortRowNames(false, true, 3, 0, 8, 0); }},
      {"column names ignoring case", [](TDataTable& t) { t.SortColNames(true, true, 0, 0, 0, 0); }},
  };
  for (const auto& entry : sorts) {
    SCOPED_TRACE(entry.first);
    const Sort& sort = entry.second;
    TDataTable live;
    RandomSortTable(live, 9, 1000, 11);
    size_t exchanges = 0;
    // Having a handler at all is what selects the exchange path; the count only serves the check
    // below.
    live.OnSortExchange = [&exchanges](TObject*, uint8_t, int, int, int, int) { ++exchanges; };
    sort(live);
    // Without an exchange the reference would prove nothing about the path it is meant to
    // represent.
    EXPECT_GT(exchanges, 0u);
    const Snapshot expected(live);
    qeltest::ForEachCpuLevel([&](TCpuLevel) {
      TDataTable t;
      // The sort changes its table, so each processor level starts from a newly built one. It has
      // no handler and therefore takes the order-first path.
      RandomSortTable(t, 9, 1000, 11);
      sort(t);
      EXPECT_TRUE(Snapshot(t) == expected);
    });
  }
}

TEST(DataTableSort, HeaderSortsReportEachExchange) {
  TDataTable t;
  t.Resize(3, 3);
  // 300 does not fit into a byte, so the result also shows that attributes are moved as whole
  // integers.
  const int atts[] = {3, 300, 1};
  for (int r = 1; r <= 3; ++r) {
    t.SetRowAttrib(r, atts[r - 1]);
    for (int c = 1; c <= 3; ++c) {
      t.SetElem(c, r, 10 * c + r);
      t.SetCellState(c, r, static_cast<uint8_t>(10 * c + r));
    }
  }
  qeltest::EventRecorder rec;
  rec.Attach(t);
  // Descending order of 3, 300, 1 needs one exchange, of rows 1 and 2. It stores two cells in each
  // of the columns 1 and 2, which makes the four "change" entries ahead of the "exchange" entry in
  // the log.
  t.SortRowAttributes(false, 1, 0, 2, 0);
  EXPECT_EQ(qeltest::RowAttribsOf(t), (std::vector<int>{300, 3, 1}));
  EXPECT_EQ(qeltest::RowNamesOf(t), (Names{"R-2", "R-1", "R-3"}));
  // Columns 1 and 2 move with their rows, column 3 stays.
  EXPECT_EQ(qeltest::ValuesOf(t), (Values{12, 11, 13, 22, 21, 23, 31, 32, 33}));
  EXPECT_EQ(qeltest::StatesOf(t), (std::vector<int>{12, 11, 13, 22, 21, 23, 31, 32, 33}));
  // One exchange: every value stored fires OnChange through the cell matrix.
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "change", "change", "exchange 2 1 2 1 2", "change", "attrib"}));
}

TEST(DataTableSort, NameSortsCompareBytesOrFoldedCharacters) {
  struct Case {
    Names In;
    bool IgnoreCase;
    Names Out;
  };
  // By bytes "B" (0x42) precedes "a" (0x61) and "b" (0x62), and a name precedes a longer one that
  // begins with it, as "a" does "ab".
  const Case cases[] = {
      {{"b", "a", "B"}, false, {"B", "a", "b"}},
      {{"b", "a", "B"}, true, {"a", "b", "B"}},  // equal keys stay where the exchanges leave them
      {{"ab", "a", "A"}, false, {"A", "a", "ab"}},
      // The euro sign (0x80) stands for U+20AC, after y with diaeresis (0xFF, U+00FF).
      {{"\x80", "\xFF"}, true, {"\xFF", "\x80"}},
      {{"\xFF", "\x80"}, false, {"\x80", "\xFF"}},
  };
  for (const auto& k : cases) {
    TDataTable t;
    t.Resize(2, static_cast<int>(k.In.size()));
    for (size_t r = 0; r < k.In.size(); ++r) t.SetRowName(int(r) + 1, k.In[r]);
    t.SortRowNames(true, k.IgnoreCase, 0, 0, 0, 0);
    EXPECT_EQ(qeltest::RowNamesOf(t), k.Out);
  }
}

TEST(DataTableSort, SortsOfATableWithoutColumns) {
  TDataTable t;
  qeltest::Grid(t, 2, 3);
  t.SetNrCols(0);  // the cell matrix keeps two columns
  // The key column 1 exists in the matrix but no longer in the table, so the sort must get by
  // without any states to carry along.
  t.SortRows(1, false, 0, 0, 0, 0, true);
  EXPECT_TRUE(Access::CState(t).empty());
  t.SortRowAttributes(true, 0, 0, 0, 0);
  EXPECT_EQ(t.NrOfRows(), 3);
}

}  // namespace
}  // namespace qel
