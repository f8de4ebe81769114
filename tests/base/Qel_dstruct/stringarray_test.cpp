/*
 * Checks the string table: cell access, numeric reading, resizing, sorting, searching, row and
 * column operations, and the pooled storage behind the cells. Cells are addressed as column, row;
 * rows count from 1 and column 0 is an extra title column outside NrOfColumns. Sort only changes
 * an index from shown rows to stored rows, so the row operations have to work through it until
 * CommitSorting moves the rows themselves. The fixture counts OnChange calls in a shared counter,
 * which tests set to 0 just before the step they measure. TPeek exposes addresses and pool levels
 * that the public methods hide.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/strutils.h"
#include "tests/base/Qel_dstruct/peek.h"

namespace qel {
namespace {

using dstruct_internal::TPeek;

class StringArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler insists on this very table as Sender, so a table that receives it through Assign
    // must have it replaced before it is modified.
    a.OnChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, &a);
      ++changes;
    };
  }
  // Column c from row 1 down.
  std::vector<std::string> Column(int c) const {
    std::vector<std::string> r;
    for (int i = 1; i <= a.NrOfRows(); ++i) r.push_back(a.GetString(c, i));
    return r;
  }
  // Sets the row count to exactly v.size() but never drops columns. v must not be empty, because
  // Resize refuses 0 rows and the old rows would then stay.
  void SetColumn(int c, const std::vector<std::string>& v) {
    a.Resize(std::max(a.NrOfColumns(), c), static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) a.SetString(c, static_cast<int>(i) + 1, v[i]);
  }
  TStringArray a;
  int changes = 0;
};

using Strings = std::vector<std::string>;

TEST_F(StringArrayTest, NewTableAndCellRanges) {
  EXPECT_EQ(a.NrOfColumns(), 1);
  EXPECT_EQ(a.NrOfRows(), 1);
  EXPECT_EQ(a.AllocRowsBy(), 10);
  EXPECT_EQ(a.NumBuffers(), 1);
  EXPECT_EQ(TPeek::AllocRows(a), 10);
  a.SetString(0, 1, "title");
  a.SetString(1, 1, "cell");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(a.GetString(0, 1), "title");
  EXPECT_EQ(a.Elem(1, 1), "cell");
  EXPECT_EQ(a.GetString(2, 1), "");
  // One step outside on each side: a write there is dropped without an OnChange, which is why the
  // counter still stands at 2 afterwards.
  for (auto [c, r] : {std::pair{-1, 1}, {2, 1}, {1, 0}, {1, 2}}) {
    a.SetString(c, r, "x");
    EXPECT_EQ(a.GetString(c, r), "");
  }
  EXPECT_EQ(changes, 2);
  // Texts are cut to 255 bytes.
  a.SetString(1, 1, std::string(300, 'q'));
  EXPECT_EQ(a.GetString(1, 1), std::string(255, 'q'));
}

TEST_F(StringArrayTest, NumericViews) {
  a.Resize(2, 3);
  struct Case {
    const char* text;
    double number;
    int integer;
  };
  // Comma and point both work as decimal sign. Halves round to the even neighbour, so 2.5 gives 2
  // and 3.5 gives 4. Integers are limited to plus or minus 2147483647, so even -2147483648 comes
  // back as -2147483647.
  const Case cases[] = {
      {"3,5", 3.5, 4},
      {"2.5", 2.5, 2},
      {"3.5", 3.5, 4},
      {"  -1e2 ", -100.0, -100},
      {"", 0.0, 0},
      {".5", 0.5, 0},
      {"5.", 5.0, 5},
      {"+7", 7.0, 7},
      {"1e10", 1e10, 2147483647},
      {"-2147483648", -2147483648.0, -2147483647},
      {"-2.5", -2.5, -2},
  };
  for (const Case& c : cases) {
    a.SetString(2, 3, c.text);
    EXPECT_DOUBLE_EQ(a.GetAsNumber(2, 3), c.number) << c.text;
    EXPECT_EQ(a.AsInteger(2, 3), c.integer) << c.text;
  }
  // The whole text has to be a number apart from outer blanks; a valid beginning such as in 12kg
  // or 1e is not enough.
  for (const char* bad : {"abc", "1e", ".", "+", "1,2,3", "12kg", "1 2", "e5", "--1"}) {
    a.SetString(2, 3, bad);
    EXPECT_THROW(a.GetAsNumber(2, 3), EQELDStructError) << bad;
    EXPECT_THROW(a.GetAsInteger(2, 3), EQELDStructError) << bad;
  }
  a.SetString(2, 3, "abc");
  try {
    a.GetAsNumber(2, 3);
    FAIL();
  } catch (const EQELDStructError& e) {
    // The position in the message is column first, then row.
    EXPECT_STREQ(e.what(), "Class TStringArray: invalid numeric string: [2,3]: abc");
  }
  EXPECT_EQ(a.GetAsNumber(5, 5), 0.0);  // outside: an empty text
}

TEST_F(StringArrayTest, ResizeRules) {
  a.SetString(0, 1, "t");
  a.SetString(1, 1, "a");
  changes = 0;
  // Asking for the present size succeeds but is no change, whereas a size below 1 in either
  // direction is refused with false.
  EXPECT_TRUE(a.Resize(1, 1));
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(a.Resize(0, 5));
  EXPECT_FALSE(a.Resize(3, 0));
  EXPECT_EQ(changes, 0);

  EXPECT_TRUE(a.Resize(1, 10));
  EXPECT_EQ(TPeek::AllocRows(a), 10);
  a.SetString(1, 10, "last");
  a.SetRowAttrib(10, 7);
  // Storage grows in steps of AllocRowsBy: 10 rows fit the first step exactly, and the eleventh
  // raises the allocation to 20 while texts and attributes move along.
  a.SetNrOfRows(11);
  EXPECT_EQ(TPeek::AllocRows(a), 20);
  EXPECT_EQ(a.GetString(1, 10), "last");
  EXPECT_EQ(a.GetRowAttrib(10), 7);
  EXPECT_EQ(a.GetString(1, 11), "");
  EXPECT_EQ(a.GetRowAttrib(11), 0);

  // Within the allocation, dropped rows come back empty.
  EXPECT_EQ(a.AddRow(), 12);
  a.SetString(0, 12, "x");
  a.SetRowAttrib(12, 3);
  // Row 12 stays inside the 20 allocated rows, so no new memory hides its old content; it has to
  // be cleared explicitly.
  a.SetNrOfRows(11);
  a.SetNrOfRows(12);
  EXPECT_EQ(a.GetString(0, 12), "");
  EXPECT_EQ(a.GetRowAttrib(12), 0);
  EXPECT_EQ(TPeek::AllocRows(a), 20);

  // A change of columns keeps what lies in both shapes.
  a.SetColAttrib(1, 9);
  a.SetNrOfColumns(3);
  EXPECT_EQ(a.GetString(0, 1), "t");
  EXPECT_EQ(a.GetString(1, 1), "a");
  EXPECT_EQ(a.GetColAttrib(1), 9);
  EXPECT_EQ(a.GetColAttrib(3), 0);
  a.SetString(3, 2, "gone");
  // Here the allocation also shrinks back to one step of 10, unlike the pure row changes above,
  // which left it at 20.
  a.Resize(2, 1);
  EXPECT_EQ(TPeek::AllocRows(a), 10);
  a.Resize(3, 2);
  EXPECT_EQ(a.GetString(3, 2), "");
  EXPECT_EQ(a.GetString(1, 1), "a");

  // A step of 0 is raised to 1, so the 25 rows below are allocated without spare ones.
  a.SetAllocRowsBy(0);
  EXPECT_EQ(a.AllocRowsBy(), 1);
  a.Resize(3, 25);
  EXPECT_EQ(TPeek::AllocRows(a), 25);
}

TEST_F(StringArrayTest, SortCommitAndUnsort) {
  SetColumn(1, {"b", "A", "c"});
  a.SetString(0, 1, "r1");
  a.SetRowAttrib(1, 11);
  std::vector<int> percent;
  a.OnPercentDone = [&](TObject*, int p) { percent.push_back(p); };
  changes = 0;
  // The second argument names a secondary key column, with 0 for none. Titles and row attributes
  // follow their rows: r1 and 11 belong to b and move with it to row 2.
  a.Sort(1, 0, true);
  EXPECT_EQ(Column(1), (Strings{"A", "b", "c"}));
  EXPECT_EQ(Column(0), (Strings{"", "r1", ""}));
  EXPECT_EQ(a.GetRowAttrib(2), 11);
  EXPECT_EQ(changes, 1);
  ASSERT_GE(percent.size(), 2u);
  EXPECT_EQ(percent.front(), 0);
  EXPECT_EQ(percent.back(), 100);
  // Each entry gives the stored row behind a shown row: A is shown first but stored second. Rows
  // outside the table answer -1.
  EXPECT_EQ((std::vector<int>{a.GetSortOrder(1), a.GetSortOrder(2), a.GetSortOrder(3)}), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(a.GetSortOrder(0), -1);
  EXPECT_EQ(a.GetSortOrder(4), -1);

  // The rows are now stored in the order shown, so the index becomes 1, 2, 3 and the look of the
  // table does not change.
  a.CommitSorting();
  EXPECT_EQ(Column(1), (Strings{"A", "b", "c"}));
  EXPECT_EQ(a.GetRowAttrib(2), 11);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(a.GetSortOrder(r), r);

  a.Sort(1, 0, false);
  EXPECT_EQ(Column(1), (Strings{"c", "b", "A"}));
  // Goes back to the committed order A, b, c, not to the order b, A, c in which the texts were
  // first entered.
  a.UnSort();
  EXPECT_EQ(Column(1), (Strings{"A", "b", "c"}));

  // A single row: progress 0 and 100, no change.
  a.Resize(1, 1);
  percent.clear();
  changes = 0;
  a.Sort(1, 0, true);
  EXPECT_EQ(percent, (std::vector<int>{0, 100}));
  EXPECT_EQ(changes, 0);
}

TEST_F(StringArrayTest, SecondaryKeyAndHook) {
  a.Resize(2, 5);
  const Strings prim = {"x", "y", "X", "x", "a"};
  const Strings sec = {"3", "1", "1", "2", "9"};
  for (int r = 1; r <= 5; ++r) {
    a.SetString(1, r, prim[static_cast<size_t>(r - 1)]);
    a.SetString(2, r, sec[static_cast<size_t>(r - 1)]);
  }
  // Primary key descending, secondary ascending. X and x count as equal, so those three rows are
  // ordered by their second column: 1, 2, 3.
  a.Sort(1, 2, false, true);
  EXPECT_EQ(Column(1), (Strings{"y", "X", "x", "x", "a"}));
  EXPECT_EQ(Column(2), (Strings{"1", "1", "2", "3", "9"}));

  // The hook sees every compared text and can replace it: here numbers by their width.
  a.UnSort();
  int calls = 0;
  a.OnBeforeSortExchange = [&](TObject* Sender, const std::string& In, std::string& Out) {
    EXPECT_EQ(Sender, &a);
    EXPECT_EQ(Out, In);
    ++calls;
    // Padding with zeros makes text order equal number order: 9 becomes 0000000009 and sorts
    // before 0000000025. In must not exceed 10 bytes, or the unsigned difference wraps around.
    Out = std::string(10 - In.size(), '0') + In;
  };
  SetColumn(1, {"100", "9", "25"});
  a.Sort(1, 0, true);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(Column(1), (Strings{"9", "25", "100"}));
}

// Without a hook the sort folds each row's text once; with a hook that changes nothing the
// order must be the same.
TEST_F(StringArrayTest, SortWithAndWithoutHookAgree) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 gen(12345);
  auto Random = [&](int k) { return static_cast<int>(gen() % static_cast<unsigned>(k)); };
  const int n = 300;
  a.Resize(2, n);
  for (int r = 1; r <= n; ++r) {
    // One to three letters give at most 39 texts once case is ignored, and with 5 secondary values
    // at most 195 key pairs. With 300 rows some must tie on both keys, so the index comparison
    // below also covers how ties are ordered.
    std::string s(static_cast<size_t>(1 + Random(3)), ' ');
    for (char& ch : s) ch = static_cast<char>("aAbBcC"[Random(6)]);
    a.SetString(1, r, s);
    a.SetString(2, r, std::to_string(Random(5)));
  }
  TStringArray b;
  b.Assign(&a);
  // The copied handler would fail, since it expects the fixture's table as Sender.
  b.OnChange = nullptr;
  b.OnBeforeSortExchange = [](TObject*, const std::string&, std::string&) {};
  for (bool asc : {true, false}) {
    a.Sort(1, 2, asc, !asc);
    b.Sort(1, 2, asc, !asc);
    for (int r = 1; r <= n; ++r) ASSERT_EQ(a.GetSortOrder(r), b.GetSortOrder(r)) << r;
    // Checks the order itself, since two sorts that agree could both be wrong. Rows with equal
    // folded primary texts must run the opposite way in column 2, because the sorts pass !asc for
    // it.
    for (int r = 1; r < n; ++r) {
      const std::string x = LowerCase(a.GetString(1, r)), y = LowerCase(a.GetString(1, r + 1));
      if (x == y)
        EXPECT_TRUE(asc ? a.GetString(2, r) >= a.GetString(2, r + 1) : a.GetString(2, r) <= a.GetString(2, r + 1));
      else
        EXPECT_EQ(x < y, asc) << r;
    }
  }
}

// Bytes of the code page sort as the characters they stand for, by UTF-16 code units: the euro
// sign (0x80, U+20AC) after y diaeresis (0xFF), the undefined 0x81 (U+0081) before 0xA0.
TEST_F(StringArrayTest, SortsByCodeUnits) {
  const std::string euro = "\x80";
  // 0xFF (U+00FF) and 0x9F (U+0178) are the small and capital form of one letter, yet 0x8A
  // (U+0160) stands between them, so case is not folded there. Texts with the same start go on to
  // the next unit: euro alone, then euro with a (U+0061), then euro twice.
  const Strings ascending = {"z", "\x81", "\xA0", "\xFF", "\x8A", "\x9F", euro, euro + "a", euro + euro};
  for (bool hook : {false, true}) {
    for (bool asc : {true, false}) {
      // Reversing and then swapping two entries gives an input that is sorted in neither
      // direction.
      Strings shuffled = ascending;
      std::reverse(shuffled.begin(), shuffled.end());
      std::swap(shuffled[1], shuffled[5]);
      SetColumn(1, shuffled);
      a.OnBeforeSortExchange = nullptr;
      if (hook) a.OnBeforeSortExchange = [](TObject*, const std::string&, std::string&) {};
      a.Sort(1, 0, asc);
      Strings expected = ascending;
      if (!asc) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(Column(1), expected) << hook << asc;
      // The search follows the same order.
      for (int r = 1; r <= a.NrOfRows(); ++r) {
        int row = 0;
        EXPECT_TRUE(a.FindCellInSortedColumn(expected[static_cast<size_t>(r - 1)], true, 1, -1, -1, asc, row)) << r;
        EXPECT_EQ(row, r);
      }
    }
  }
}

TEST_F(StringArrayTest, BinarySearchInSortedColumn) {
  SetColumn(1, {"Alpha", "beta", "beta", "beta", "delta", "gamma"});
  struct Case {
    const char* find;
    bool match_case;
    int low, high;
    bool found;
    int row;
  };
  // When nothing matches, row is the first one that sorts after the text: carrot gives 5, the row
  // of delta. Bounds of -1 stand for the whole column. The search from row 4 to 4 still answers 2,
  // as a run of equal texts is followed up past the lower bound.
  const Case cases[] = {
      {"gamma", false, -1, -1, true, 6},  // the last row
      {"alpha", false, -1, -1, true, 1},   {"alpha", true, -1, -1, false, 2},
      {"beta", false, -1, -1, true, 2},  // first of a run
      {"beta", false, 4, 4, true, 2},    // a range of one row; the run is followed upwards
      {"delta", false, 6, 5, true, 5},   // reversed bounds
      {"delta", false, 0, 99, true, 5},  // clamped bounds
      {"carrot", false, -1, -1, false, 5},
  };
  for (const Case& c : cases) {
    int row = -7;
    EXPECT_EQ(a.FindCellInSortedColumn(c.find, c.match_case, 1, c.low, c.high, true, row), c.found) << c.find;
    EXPECT_EQ(row, c.row) << c.find;  // set in any case
  }
  // In a column sorted downwards the first row of a run is still the one reported, here 3 for the
  // two m.
  SetColumn(1, {"z", "y", "m", "m", "a"});
  int row = 0;
  EXPECT_TRUE(a.FindCellInSortedColumn("m", true, 1, -1, -1, false, row));
  EXPECT_EQ(row, 3);
  EXPECT_TRUE(a.FindCellInSortedColumn("a", true, 1, -1, -1, false, row));
  EXPECT_EQ(row, 5);
}

TEST_F(StringArrayTest, LinearSearch) {
  a.Resize(2, 3);
  a.SetString(0, 2, "Needle row");
  a.SetString(2, 1, "haystack");
  a.SetString(1, 3, "needle");
  a.SetString(2, 3, "NEEDLE");
  struct Case {
    const char* find;
    bool exact, match_case;
    int cl, ch, rl, rh;
    bool found;
    int col, row;
  };
  // Bounds of -1 mean the full range, with column 0 included. Others are put in order and cut to
  // the table: columns 5 to 9 become column 2, and rows 0 to 1 become row 1.
  const Case cases[] = {
      {"needle", false, false, -1, -1, -1, -1, true, 0, 2},  // column 0, row by row
      {"needle", true, false, -1, -1, -1, -1, true, 1, 3},  {"needle", false, true, -1, -1, -1, -1, true, 1, 3},
      {"NEEDLE", true, true, 2, 1, 3, 3, true, 2, 3},  // reversed column pair
      {"needle", false, false, 1, 2, -1, -1, true, 1, 3},   {"stack", false, false, 5, 9, 0, 1, true, 2, 1},
      {"needle", false, false, 1, 2, 1, 2, false, 0, 0},    {"", false, false, -1, -1, -1, -1, false, 0, 0},
      {"", true, false, -1, -1, -1, -1, true, 0, 1},
  };
  for (const Case& c : cases) {
    // Unlike the binary search, a failed search must leave both outputs untouched, which these
    // start values reveal.
    int col = -5, row = -5;
    const bool found = c.exact ? a.FindCellExact(c.find, c.match_case, c.cl, c.ch, c.rl, c.rh, col, row)
                               : a.FindCell(c.find, c.match_case, c.cl, c.ch, c.rl, c.rh, col, row);
    EXPECT_EQ(found, c.found) << c.find << " " << c.cl << c.ch << c.rl << c.rh;
    if (c.found) {
      EXPECT_EQ(col, c.col) << c.find;
      EXPECT_EQ(row, c.row) << c.find;
    } else {
      EXPECT_EQ(col, -5);
      EXPECT_EQ(row, -5);
    }
  }
}

TEST_F(StringArrayTest, PoolFirstFitRule) {
  const std::string s255(255, 's');
  a.Resize(1, 200);
  // 127 texts of 255 bytes and one of 250 leave 4 bytes in the first pool.
  for (int r = 1; r <= 127; ++r) a.SetString(1, r, s255);
  // Each text takes its length plus one byte, and offsets start at 1: 127 * 256 + 251 = 32763
  // bytes are used, so the next free offset is 32764 and the last usable one 32767.
  a.SetString(1, 128, std::string(250, 't'));
  EXPECT_EQ(TPeek::FirstFree(a, 1), 32764);
  EXPECT_EQ(a.NumBuffers(), 1);
  a.SetString(1, 129, s255);  // no room: a new pool
  EXPECT_EQ(a.NumBuffers(), 2);
  // An address holds the pool number above bit 16 and the offset below it.
  EXPECT_EQ(TPeek::Address(a, 1, 129), (2u << 16) | 1u);
  // A pool other than the last needs more free bytes than the length.
  a.SetString(1, 130, "abcd");
  EXPECT_EQ(TPeek::Address(a, 1, 130) >> 16, 2u);
  // Length 3 is less than the 4 bytes free in pool 1, so the text goes there and fills it exactly,
  // moving the free offset to 32768. The four letters before it failed this test and went to pool
  // 2.
  a.SetString(1, 131, "abc");
  EXPECT_EQ(TPeek::Address(a, 1, 131), (1u << 16) | 32764u);
  EXPECT_EQ(TPeek::FirstFree(a, 1), 32768);
  // An empty text takes one byte when the cell had none.
  a.SetString(0, 1, "");
  EXPECT_EQ(TPeek::Address(a, 0, 1) >> 16, 2u);
  EXPECT_EQ(a.GetString(1, 131), "abc");
  EXPECT_EQ(a.GetString(1, 129), s255);

  // A text no longer than the slot's recorded length reuses it; the slot then records the
  // shorter length, so a longer text afterwards moves.
  const uint32_t at = TPeek::Address(a, 1, 5);
  // The slot was recorded with 255, so 5 bytes fit and 5 is recorded; the next text lowers that to
  // 4, and 5 bytes no longer fit.
  a.SetString(1, 5, "short");
  EXPECT_EQ(TPeek::Address(a, 1, 5), at);
  a.SetString(1, 5, "shor");
  EXPECT_EQ(TPeek::Address(a, 1, 5), at);
  a.SetString(1, 5, "short");
  EXPECT_NE(TPeek::Address(a, 1, 5), at);
  EXPECT_EQ(a.GetString(1, 5), "short");
}

TEST_F(StringArrayTest, GarbageCollectionKeepsEveryText) {
  a.Resize(3, 40);
  std::vector<std::string> expect;
  // Every round makes each text one byte longer than its slot, so each write takes new space and
  // abandons the old. About 87700 bytes are used up this way, of which only some 5200 still hold
  // current texts.
  for (int round = 1; round <= 30; ++round)
    for (int c = 0; c <= 3; ++c)
      for (int r = 1; r <= 40; ++r)
        a.SetString(c, r, std::string(static_cast<size_t>(round), char('a' + c)) + std::to_string(r));
  const int pools = a.NumBuffers();
  EXPECT_GT(pools, 1);
  std::vector<int> before;
  for (int p = 1; p <= pools; ++p) before.push_back(TPeek::FirstFree(a, p));
  a.SetString(2, 7, "");
  changes = 0;
  a.GarbageCollection();
  EXPECT_EQ(changes, 0);
  // Collecting packs the texts but gives no pool back; only the fill levels drop.
  EXPECT_EQ(a.NumBuffers(), pools);
  for (int c = 0; c <= 3; ++c)
    for (int r = 1; r <= 40; ++r)
      EXPECT_EQ(a.GetString(c, r), c == 2 && r == 7 ? "" : std::string(30, char('a' + c)) + std::to_string(r));
  int sumBefore = 0, sumAfter = 0;
  for (int p = 1; p <= pools; ++p) {
    EXPECT_LE(TPeek::FirstFree(a, p), before[static_cast<size_t>(p - 1)]);
    sumBefore += before[static_cast<size_t>(p - 1)];
    sumAfter += TPeek::FirstFree(a, p);
  }
  EXPECT_LT(sumAfter, sumBefore / 4);
  // The compacted storage is used again.
  a.SetString(1, 1, std::string(200, 'z'));
  EXPECT_EQ(a.NumBuffers(), pools);
  EXPECT_EQ(a.GetString(1, 1), std::string(200, 'z'));
}

TEST_F(StringArrayTest, CopiedRowsHaveTheirOwnStorage) {
  a.Resize(2, 3);
  a.SetString(0, 1, "title");
  a.SetString(1, 1, "long text");
  a.SetString(2, 1, "other");
  a.SetRowAttrib(1, 5);
  changes = 0;
  a.CopyRow(1, 3);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(a.GetString(0, 3), "title");
  EXPECT_EQ(a.GetString(1, 3), "long text");
  EXPECT_EQ(a.GetRowAttrib(3), 5);
  // The addresses must differ because a shorter text is written into the existing slot: with a
  // shared slot, changing the copy would change the source as well.
  EXPECT_NE(TPeek::Address(a, 1, 3), TPeek::Address(a, 1, 1));
  a.SetString(1, 3, "short");  // fits the copy's slot: must not touch the source
  EXPECT_EQ(a.GetString(1, 1), "long text");
  a.SetString(1, 1, "x");
  EXPECT_EQ(a.GetString(1, 3), "short");
  a.CopyRow(2, 1);  // an empty row
  EXPECT_EQ(a.GetString(1, 1), "");
  EXPECT_EQ(a.GetString(0, 1), "");
  // Row 0 and row 4 do not exist, so both calls leave the table alone.
  a.CopyRow(0, 1);
  a.CopyRow(1, 4);
  EXPECT_EQ(a.GetString(1, 3), "short");

  // A sort index that shows a row twice: committing gives the second copy its own storage.
  a.SetString(1, 2, "twice");
  // Stored row 2 is now shown as rows 1 and 2, and stored row 1 not at all. The next call names a
  // row outside the table and has no effect.
  a.SetSortOrder(1, 2);
  a.SetSortOrder(9, 1);
  a.CommitSorting();
  EXPECT_EQ(a.GetString(1, 1), "twice");
  EXPECT_EQ(a.GetString(1, 2), "twice");
  a.SetString(1, 1, "one");
  EXPECT_EQ(a.GetString(1, 2), "twice");
}

TEST_F(StringArrayTest, RowOperationsKeepTheSortedOrder) {
  SetColumn(1, {"d", "b", "c", "a"});
  for (int r = 1; r <= 4; ++r) a.SetRowAttrib(r, static_cast<uint8_t>(r));
  a.Sort(1, 0, true);  // a b c d, not committed
  changes = 0;
  // Removes the second row as shown, which is b, although d b c a is the stored order. Attribute 3
  // then identifies c in row 2.
  a.RemoveRow(2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Column(1), (Strings{"a", "c", "d"}));
  EXPECT_EQ(a.GetRowAttrib(2), 3);
  a.Sort(1, 0, false);  // d c a
  a.InsertRow(2);
  EXPECT_EQ(Column(1), (Strings{"d", "", "c", "a"}));
  EXPECT_EQ(a.GetRowAttrib(2), 0);
  EXPECT_EQ(a.GetRowAttrib(3), 3);
  // With 4 rows, none of these positions is valid. InsertRow(5) does not append either; that is
  // what AddRow is for.
  a.RemoveRow(0);
  a.RemoveRow(5);
  a.InsertRow(5);
  EXPECT_EQ(a.NrOfRows(), 4);

  a.Resize(1, 1);
  a.SetString(1, 1, "only");
  a.SetString(0, 1, "t");
  a.SetRowAttrib(1, 4);
  // A table keeps at least one row, so removing the last one only clears its texts, its title and
  // its attribute.
  a.RemoveRow(1);
  EXPECT_EQ(a.NrOfRows(), 1);
  EXPECT_EQ(a.GetString(1, 1), "");
  EXPECT_EQ(a.GetString(0, 1), "");
  EXPECT_EQ(a.GetRowAttrib(1), 0);

  // Inserting rows past the allocation.
  a.Resize(1, 10);
  for (int r = 1; r <= 10; ++r) a.SetString(1, r, std::to_string(r));
  // All 10 allocated rows are in use, so this insertion must enlarge the storage and still shift
  // every row down by one.
  a.InsertRow(1);
  EXPECT_EQ(a.NrOfRows(), 11);
  EXPECT_EQ(a.GetString(1, 1), "");
  EXPECT_EQ(a.GetString(1, 11), "10");
}

TEST_F(StringArrayTest, ColumnOperations) {
  a.Resize(3, 2);
  for (int c = 0; c <= 3; ++c) a.SetString(c, 1, "c" + std::to_string(c));
  for (int c = 1; c <= 3; ++c) a.SetColAttrib(c, static_cast<uint8_t>(10 + c));
  changes = 0;
  // Columns 1 to 3 move to 2 to 4 together with their attributes, while the title column stays in
  // place.
  a.InsertColumn(1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(a.NrOfColumns(), 4);
  EXPECT_EQ(a.GetString(0, 1), "c0");
  EXPECT_EQ(a.GetString(1, 1), "");
  EXPECT_EQ(a.GetString(2, 1), "c1");
  EXPECT_EQ(a.GetString(4, 1), "c3");
  EXPECT_EQ((std::vector<int>{a.GetColAttrib(1), a.GetColAttrib(2), a.GetColAttrib(4)}), (std::vector<int>{0, 11, 13}));
  // Column 3 now holds c2 because of the insertion, so c3 closes the gap.
  a.RemoveColumn(3);
  EXPECT_EQ(a.NrOfColumns(), 3);
  EXPECT_EQ(a.GetString(3, 1), "c3");
  EXPECT_EQ(a.GetColAttrib(3), 13);
  a.InsertColumn(0);
  a.InsertColumn(4);
  a.RemoveColumn(0);
  EXPECT_EQ(a.NrOfColumns(), 3);

  a.Resize(1, 2);
  a.SetString(1, 2, "x");
  a.SetColAttrib(1, 5);
  // The only column is cleared rather than removed, and the titles in column 0 survive.
  a.RemoveColumn(1);
  EXPECT_EQ(a.NrOfColumns(), 1);
  EXPECT_EQ(a.GetString(1, 2), "");
  EXPECT_EQ(a.GetColAttrib(1), 0);
  EXPECT_EQ(a.GetString(0, 1), "c0");
}

TEST_F(StringArrayTest, AttributesClearFillAndEmptiness) {
  a.Resize(2, 3);
  // Column 0 carries no attribute, and row 4 lies outside the table; both writes are ignored.
  a.SetColAttrib(0, 1);
  a.SetRowAttrib(4, 1);
  EXPECT_EQ(a.GetColAttrib(0), 0);
  EXPECT_EQ(a.GetRowAttrib(4), 0);
  EXPECT_TRUE(a.ColumnEmpty(1));
  a.SetString(1, 2, "   ");
  a.SetString(0, 3, "title");
  EXPECT_TRUE(a.ColumnEmpty(1));
  EXPECT_FALSE(a.ColumnEmpty(0));
  EXPECT_TRUE(a.ColumnEmpty(7));
  EXPECT_TRUE(a.RowEmpty(3));  // column 0 is not looked at
  a.SetString(2, 3, " x");
  EXPECT_FALSE(a.RowEmpty(3));
  EXPECT_TRUE(a.RowEmpty(0));

  changes = 0;
  a.Fill("v");
  // Three columns, counting column 0, times three rows: one OnChange for each cell.
  EXPECT_EQ(changes, 9);
  EXPECT_EQ(a.GetString(0, 1), "v");
  a.SetRowAttrib(1, 2);
  a.SetColAttrib(2, 2);
  a.Sort(1, 0, true);
  // The lengths climb from 1 to 250 eight times. While they climb each text outgrows its slot,
  // using 31625 bytes per climb, so several pools are needed.
  for (int i = 0; i < 2000; ++i) a.SetString(1, 1, std::string(static_cast<size_t>(i % 250) + 1, 'w'));
  EXPECT_GT(a.NumBuffers(), 1);
  changes = 0;
  // This call resets the storage instead of writing cell by cell: one pool remains, attributes
  // return to 0 and no OnChange is raised, but the shape is kept.
  a.Fill("");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(a.NumBuffers(), 1);
  EXPECT_EQ(a.NrOfColumns(), 2);
  EXPECT_EQ(a.NrOfRows(), 3);
  EXPECT_EQ(a.GetString(0, 1), "");
  EXPECT_EQ(a.GetRowAttrib(1), 0);
  EXPECT_EQ(a.GetColAttrib(2), 0);
  // Address 0 marks a cell that has no storage at all.
  EXPECT_EQ(TPeek::Address(a, 1, 1), 0u);
}

TEST_F(StringArrayTest, AssignCopiesIndependentStorage) {
  a.Resize(2, 12);
  a.SetAllocRowsBy(4);
  // The rows hold 12 down to 1. They sort as text, with 10 before 2, so the index that Assign has
  // to copy is not a mere reversal.
  for (int r = 1; r <= 12; ++r) a.SetString(1, r, std::to_string(13 - r));
  a.SetRowAttrib(3, 9);
  a.Sort(1, 0, true);
  std::vector<TObject*> senders;
  // Replaces the fixture's handler, so that the table reporting a change is recorded instead of
  // being checked against a.
  a.OnChange = [&](TObject* Sender) { senders.push_back(Sender); };
  TStringArray b;
  b.Assign(&a);
  EXPECT_EQ(b.NrOfColumns(), 2);
  EXPECT_EQ(b.NrOfRows(), 12);
  EXPECT_EQ(b.AllocRowsBy(), 4);
  for (int r = 1; r <= 12; ++r) {
    EXPECT_EQ(b.GetString(1, r), a.GetString(1, r));
    EXPECT_EQ(b.GetSortOrder(r), a.GetSortOrder(r));
    EXPECT_EQ(b.GetRowAttrib(r), a.GetRowAttrib(r));
  }
  EXPECT_TRUE(senders.empty());
  b.SetString(1, 1, "x");  // the copied handler, reporting the copy
  EXPECT_EQ(senders, (std::vector<TObject*>{&b}));
  // A second write, to another row, checks that no cell storage is shared with the source.
  b.SetString(1, 2, "y");
  EXPECT_NE(a.GetString(1, 1), "x");
  EXPECT_NE(a.GetString(1, 2), "y");

  TByteMatrix other;
  // Assigning between unrelated classes has to fail in both directions.
  EXPECT_THROW(a.Assign(&other), EConvertError);
  EXPECT_THROW(other.Assign(&a), EConvertError);
}

}  // namespace
}  // namespace qel
