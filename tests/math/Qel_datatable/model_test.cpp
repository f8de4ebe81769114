// The table's model: construction, size, cells, identifiers, names, attributes, scales, comment,
// states, the range rule, Assign and the adopted cell matrix.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qel/math/Qel_datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/math/Qel_datatable/helpers.h"
#include "tests/support/event_recorder.h"
#include "tests/support/messages.h"

namespace qel {
namespace {

using datatable_internal::Access;
using qeltest::ColNamesOf;
using qeltest::EventRecorder;
using qeltest::Grid;
using qeltest::RowNamesOf;
using qeltest::StatesOf;
using qeltest::ValuesOf;
using Log = std::vector<std::string>;
using Names = std::vector<std::string>;

using qeltest::MessageOf;

// Checks the table's model through its public calls, using Access for the internal lists and the
// range functions. A table keeps its own counts, names, attributes, scales, identifiers and states
// beside a cell matrix reached through NumericData, which is either the table's own or one adopted
// from a caller. The tests change one side and read the other, and so fix where the two may
// differ, as in size or rounding. Columns and rows count from 1, identifier slots from 0. In the
// event logs a write straight to the matrix gives one "change" and SetElem gives two.
TEST(DataTableModel, NewTable) {
  TDataTable t;
  EXPECT_EQ(t.NrOfColumns(), 1);
  EXPECT_EQ(t.NrOfRows(), 1);
  EXPECT_EQ(t.NumericData->NrOfColumns(), 1);
  EXPECT_EQ(t.NumericData->NrOfRows(), 1);
  EXPECT_EQ(t.GetElem(1, 1), 0.0);
  EXPECT_EQ(t.GetCellState(1, 1), 0);
  EXPECT_EQ(t.GetColName(1).str(), "C-1");
  EXPECT_EQ(t.GetRowName(1).str(), "R-1");
  EXPECT_EQ(t.GetColAttrib(1), 0);
  EXPECT_EQ(t.GetRowAttrib(1), 0);
  EXPECT_EQ(t.GetMScaleType(1), stInterval);
  EXPECT_EQ(t.CountNominalIDs(1), 0);
  EXPECT_EQ(t.Comment(), "");
  EXPECT_FALSE(Access::SortIncludeHd(t));
  EXPECT_FALSE(Access::ExtMatAssigned(t));
  EXPECT_TRUE(t.NumericData->OnChange && t.NumericData->OnSortExchange);
  EXPECT_FALSE(t.OnChange || t.OnChangeSetup || t.OnChangeNames || t.OnChangeAttrib || t.OnChangeCellState ||
               t.OnPercentDone || t.OnResize || t.OnSortExchange || t.OnExportText);
}

// Resize keeps the common part and gives the new part defaults: value 0, state 0, numbered names
// and interval scale. The recorder is attached after the setup, so the log holds the size changes
// alone.
TEST(DataTableModel, GrowingKeepsTheOldPartAndNamesTheNew) {
  TDataTable t;
  Grid(t, 2, 2);
  t.SetCellState(2, 2, 0x41);
  t.SetColName(1, "first");
  t.SetRowAttrib(2, 7);
  t.SetColAttrib(2, -3);
  t.SetMScaleType(2, stOrdinal);
  EventRecorder rec;
  rec.Attach(t);
  t.Resize(4, 3);
  EXPECT_EQ(rec.Log(), (Log{"resize 2 2 4 3"}));
  EXPECT_EQ(t.NumericData->NrOfColumns(), 4);
  EXPECT_EQ(t.NumericData->NrOfRows(), 3);
  // Values run column by column, so a third row shifts the cells: 11, 12 is followed by the new
  // row's 0 before 21 starts. The last six zeros are columns 3 and 4.
  EXPECT_EQ(ValuesOf(t), (std::vector<double>{11, 12, 0, 21, 22, 0, 0, 0, 0, 0, 0, 0}));
  // State 0x41 of cell (2, 2) sat at index 3 while a column had two rows and has to move to (2 -
  // 1) * 3 + (2 - 1) = 4 with three. Merely lengthening the list would leave it at 3, which is now
  // cell (2, 1).
  EXPECT_EQ(StatesOf(t), (std::vector<int>{0, 0, 0, 0, 0x41, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ColNamesOf(t), (Names{"first", "C-2", "C-3", "C-4"}));
  EXPECT_EQ(RowNamesOf(t), (Names{"R-1", "R-2", "R-3"}));
  EXPECT_EQ(t.GetRowAttrib(2), 7);
  EXPECT_EQ(t.GetColAttrib(2), -3);
  EXPECT_EQ(t.GetMScaleType(2), stOrdinal);
  EXPECT_EQ(t.GetMScaleType(4), stInterval);

  t.SetNrCols(1);  // shrinking keeps the common part
  t.SetNrRows(2);
  EXPECT_EQ(ValuesOf(t), (std::vector<double>{11, 12}));
  EXPECT_EQ(ColNamesOf(t), (Names{"first"}));
  // An entry gives old columns, old rows, new columns, new rows. The two count setters log a step
  // each, so 4 x 3 passes through 1 x 3 on its way to 1 x 2.
  EXPECT_EQ(rec.Log(), (Log{"resize 2 2 4 3", "resize 4 3 1 3", "resize 1 3 1 2"}));
}

// Without columns the table's own lists are empty while the matrix is still three columns wide.
// Getters therefore have to go by the table's counts; going by the matrix's, GetElem(1, 1) would
// return the leftover 11.
TEST(DataTableModel, ATableWithoutColumnsOrRows) {
  TDataTable t;
  Grid(t, 3, 2);
  t.SetCellState(1, 1, 0x02);
  t.SetNrCols(0);
  EXPECT_EQ(t.NrOfColumns(), 0);
  EXPECT_EQ(t.NumericData->NrOfColumns(), 3);  // the matrix keeps its last size
  EXPECT_EQ(t.GetElem(1, 1), 0.0);
  EXPECT_EQ(t.GetColName(1).str(), "");
  EXPECT_EQ(t.GetMScaleType(1), stUnknown);
  EXPECT_EQ(t.MaxColNameLength(), 0);
  EXPECT_TRUE(Access::CState(t).empty());
  EXPECT_TRUE(Access::ColName(t).empty() && Access::ColAtt(t).empty() && Access::VType(t).empty());
  t.SetElem(1, 1, 5.0);  // ignored
  // Looks past the table into the matrix: the 11 still there shows that SetElem stopped at the
  // table's bounds and did not write 5 into a cell the table no longer has.
  EXPECT_EQ(t.NumericData->GetVal(1, 1), 11.0);

  // Columns that come back are new: no value or state of the matrix's leftovers.
  t.SetNrCols(2);
  EXPECT_EQ(ValuesOf(t), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(StatesOf(t), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(ColNamesOf(t), (Names{"C-1", "C-2"}));

  t.Resize(0, 0);
  t.Resize(1, 1);
  EXPECT_EQ(ValuesOf(t), (std::vector<double>{0}));
}

// A refused size has to leave counts and cells as they were and fire no resize. Negative and
// oversized requests end in the same exception and message, which carries the component's name.
TEST(DataTableModel, RefusedSizesKeepTheTable) {
  TDataTable t;
  t.SetName("Tab");
  Grid(t, 2, 3);
  EventRecorder rec;
  rec.Attach(t);
  const std::string msg = "Component \"Tab\": not enough memory on heap";
  EXPECT_EQ(MessageOf<EQELDataTableError>([&] { t.Resize(-1, 2); }), msg);
  EXPECT_EQ(MessageOf<EQELDataTableError>([&] { t.SetNrRows(INT_MIN); }), msg);
  // Neither count is negative here, but their product does not fit an int, so a test of the signs
  // alone would let this request through.
  EXPECT_EQ(MessageOf<EQELDataTableError>([&] { t.Resize(INT_MAX, INT_MAX); }), msg);
  EXPECT_EQ(t.NrOfColumns(), 2);
  EXPECT_EQ(t.NrOfRows(), 3);
  EXPECT_EQ(ValuesOf(t), (std::vector<double>{11, 12, 13, 21, 22, 23}));
  EXPECT_TRUE(rec.Log().empty());
  t.SetElem(1, 1, 4.0);  // the hook is bound again
  // One "change" comes through the matrix's hook and the other from SetElem itself. Had the
  // refused Resize left the hook unbound, a single entry would appear.
  EXPECT_EQ(rec.Log(), (Log{"change", "change"}));
}

// A caller can put its own handler on the matrix. SetNrCols leaves that handler in place
// afterwards, so the next write raises own to 1. Resize installs the table's handler instead, so
// own stays 1 and the table reports the second write.
TEST(DataTableModel, ResizeBindsTheHookAgainWhileTheCountSettersPutItBack) {
  TDataTable t;
  int own = 0;
  t.NumericData->OnChange = [&](TObject*) { ++own; };
  t.SetNrCols(3);
  t.NumericData->SetVal(1, 1, 1.0);
  EXPECT_EQ(own, 1);
  EventRecorder rec;
  rec.Attach(t);
  t.Resize(2, 2);
  t.NumericData->SetVal(1, 1, 2.0);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(rec.Log(), (Log{"resize 3 1 2 2", "change"}));
}

// Rounding happens on reading, with halves going to the even neighbour: 2.5 reads as 2, 3.5 as 4
// and -2.5 as -2. Nominal and ordinal columns do this, interval and ratio columns do not. The
// matrix keeps the exact number, so a later change of scale loses nothing.
TEST(DataTableModel, ValuesOfCategoricalColumnsReadRounded) {
  TDataTable t;
  t.Resize(4, 1);
  t.SetMScaleType(1, stNominal);
  t.SetMScaleType(2, stOrdinal);
  t.SetMScaleType(3, stInterval);
  t.SetMScaleType(4, stRatio);
  struct Case {
    double stored;
    double want[4];
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The 1e300 case has to come back unchanged, which rules out rounding by way of an integer type
  // too small to hold it.
  for (const Case c : {Case{2.5, {2, 2, 2.5, 2.5}}, Case{3.5, {4, 4, 3.5, 3.5}}, Case{-2.5, {-2, -2, -2.5, -2.5}},
                       Case{2.6, {3, 3, 2.6, 2.6}}, Case{1e300, {1e300, 1e300, 1e300, 1e300}}}) {
    for (int col = 1; col <= 4; ++col) {
      t.SetElem(col, 1, c.stored);
      EXPECT_EQ(t.GetElem(col, 1), c.want[col - 1]) << c.stored << " in column " << col;
      EXPECT_EQ(t.Elem(col, 1), c.want[col - 1]);
      EXPECT_EQ(t.NumericData->GetVal(col, 1), c.stored);
    }
  }
  t.SetElem(1, 1, nan);
  EXPECT_TRUE(std::isnan(t.GetElem(1, 1)));
  // One step outside on each side: columns 0 and 5 of 4, rows 0 and 2 of 1. Such reads give 0.0
  // and do not throw.
  for (auto [c, r] : {std::pair{0, 1}, {5, 1}, {1, 0}, {1, 2}}) EXPECT_EQ(t.GetElem(c, r), 0.0);
}

TEST(DataTableModel, NominalElementsAsText) {
  TDataTable t;
  t.Resize(2, 1);
  t.SetMScaleType(1, stNominal);
  t.SetNominalID(1, 0, "zero");
  t.SetNominalID(1, 150, "last");
  t.SetNominalID(2, 0, "x");  // interval: not stored
  struct Case {
    double stored;
    const char* want;
  } cases[] = {
      {0.0, "zero"},
      {150.4, "last"},
      {3.0, ""},  // an empty slot
      {200.0, "200"},
      {-3.0, "-3"},
      {-0.4, "zero"},
      {1e20, "1000000000"},  // the decimal text cut to 10 characters
      {-2147483649.0, "-214748364"},
      {std::numeric_limits<double>::quiet_NaN(), "Nan"},
  };
  // The minus sign counts towards the 10 characters, so -2147483649 loses its last digit. That
  // value and 1e20 do not fit a 32-bit int, so their text cannot be made through one.
  for (const Case& c : cases) {
    t.SetElem(1, 1, c.stored);
    EXPECT_EQ(t.GetElemNominal(1, 1).str(), c.want) << c.stored;
  }
  t.SetElem(2, 1, 0.0);
  EXPECT_EQ(t.GetElemNominal(2, 1).str(), "");  // interval column
  EXPECT_EQ(t.GetElemNominal(0, 1).str(), "");
}

// A text is turned into a slot number, and that number becomes the cell's value. The search
// ignores case, so "abc" finds "ABC" in slot 4; an unknown text takes the lowest empty slot.
TEST(DataTableModel, SetElemNominalFindsOrTakesASlot) {
  TDataTable t;
  t.SetName("Tab");
  t.Resize(1, 2);
  t.SetMScaleType(1, stNominal);
  t.SetNominalID(1, 0, "x");
  t.SetNominalID(1, 4, "ABC");
  t.SetElemNominal(1, 1, "abc");
  EXPECT_EQ(t.GetElem(1, 1), 4.0);
  EXPECT_EQ(t.CountNominalIDs(1), 2);
  t.SetElemNominal(1, 2, "new");
  EXPECT_EQ(t.GetElem(1, 2), 1.0);  // the lowest empty slot
  EXPECT_EQ(t.GetNominalID(1, 1).str(), "new");
  // Slots 0, 1 and 4 are taken, so this text lands in 2, cut to 10 characters. "new" keeps slot 1
  // although no cell refers to it now: replacing a cell's text does not free the old identifier.
  t.SetElemNominal(1, 2, "a text longer than ten");
  EXPECT_EQ(t.GetNominalID(1, 2).str(), "a text lon");
  EXPECT_EQ(t.GetMScaleType(1), stNominal);

  // Fills slots 0 to 150, the whole range, so that an unknown text has nowhere to go. The 7
  // written next shows that the failing call leaves the cell alone.
  for (int k = 0; k <= 150; ++k) t.SetNominalID(1, k, "id" + std::to_string(k));
  t.SetElem(1, 1, 7.0);
  EXPECT_EQ(MessageOf<EQELDataTableError>([&] { t.SetElemNominal(1, 1, "more"); }),
            "Component \"Tab\": number of available nominal values exceeded");
  EXPECT_EQ(t.GetElem(1, 1), 7.0);
  t.SetElemNominal(1, 1, "ID9");  // still found in a full table
  EXPECT_EQ(t.GetElem(1, 1), 9.0);
}

// SetElemNominal stores identifiers in an interval column without changing its scale, and has to
// search them whatever the scale. If it saw none of them, as GetNominalID does for such a column,
// "same" would take a new slot each time and the cells would read 0, 1, 2.
TEST(DataTableModel, SetElemNominalOnAnIntervalColumnFindsItsOwnIdentifiers) {
  TDataTable t;
  t.Resize(1, 3);
  for (int r = 1; r <= 3; ++r) t.SetElemNominal(1, r, "same");
  EXPECT_EQ(t.GetMScaleType(1), stInterval);
  EXPECT_EQ(t.CountNominalIDs(1), 1);
  EXPECT_EQ(ValuesOf(t), (std::vector<double>{0, 0, 0}));
  t.SetElemNominal(1, 2, "SAME");
  t.SetElemNominal(1, 3, "other");
  EXPECT_EQ(ValuesOf(t), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(t.CountNominalIDs(1), 2);
}

// AddNominalID returns the slot it found or filled, or -1 for a column outside the table or a full
// list. Adding makes the column nominal, even an ordinal one, while finding leaves an ordinal
// column ordinal.
TEST(DataTableModel, AddNominalID) {
  TDataTable t;
  t.Resize(3, 1);
  t.SetMScaleType(2, stOrdinal);
  t.SetNominalID(2, 0, "low");
  EXPECT_EQ(t.AddNominalID(1, "a"), 0);  // interval: added, now nominal
  EXPECT_EQ(t.GetMScaleType(1), stNominal);
  EXPECT_EQ(t.AddNominalID(2, "high"), 1);  // ordinal without it: added, now nominal too
  EXPECT_EQ(t.GetMScaleType(2), stNominal);
  t.SetMScaleType(2, stOrdinal);
  EXPECT_EQ(t.AddNominalID(2, "HIGH"), 1);  // differs in case only: found, scale stays
  EXPECT_EQ(t.GetMScaleType(2), stOrdinal);
  EXPECT_EQ(t.AddNominalID(4, "x"), -1);
  for (int k = 0; k <= 150; ++k) t.SetNominalID(3, k, "v" + std::to_string(k));  // interval: not stored
  EXPECT_EQ(t.CountNominalIDs(3), 0);
  t.SetMScaleType(3, stNominal);
  for (int k = 0; k <= 150; ++k) t.SetNominalID(3, k, "v" + std::to_string(k));
  // The search for an existing text comes before the need for a free slot: in a full list "w"
  // fails, yet "V150" still finds slot 150.
  EXPECT_EQ(t.AddNominalID(3, "w"), -1);
  EXPECT_EQ(t.AddNominalID(3, "V150"), 150);
}

// A column made interval (or any scale but nominal and ordinal) keeps its identifiers: adding
// one of them again returns its slot instead of a second copy, and still makes the column
// nominal (OnChangeSetup for that change).
TEST(DataTableModel, AddNominalIDFindsTheSlotsANonCategoricalColumnKept) {
  for (const TMScaleType scale : {stInterval, stRatio, stUnknown}) {
    TDataTable t;
    t.Resize(1, 1);
    t.SetMScaleType(1, stNominal);
    t.SetNominalID(1, 0, "low");
    t.SetNominalID(1, 1, "high");
    t.SetMScaleType(1, scale);
    int setups = 0;
    // Counting starts after the setup. The first AddNominalID finds its text and fires once for
    // the change of scale, "new" fires once for the addition, and "low", found in a column that is
    // nominal by then, fires nothing: 2 in total.
    t.OnChangeSetup = [&setups](TObject*) { ++setups; };
    EXPECT_EQ(t.AddNominalID(1, "HIGH"), 1) << int{scale};
    EXPECT_EQ(t.CountNominalIDs(1), 2) << int{scale};
    EXPECT_EQ(t.GetMScaleType(1), stNominal) << int{scale};
    EXPECT_EQ(setups, 1) << int{scale};
    EXPECT_EQ(t.AddNominalID(1, "new"), 2) << int{scale};
    EXPECT_EQ(t.AddNominalID(1, "low"), 0) << int{scale};
    EXPECT_EQ(t.CountNominalIDs(1), 3) << int{scale};
    EXPECT_EQ(setups, 2) << int{scale};
  }
}

// Slots 3 and 5 differ in case only. An exact search tells them apart, and a search ignoring case
// returns the lower one, so "RED" gives 3. An empty text gives -1 and does not match the empty
// slot 0.
TEST(DataTableModel, IdentifierLookups) {
  TDataTable t;
  t.Resize(2, 1);
  t.SetMScaleType(1, stNominal);
  t.SetNominalID(1, 3, "Red");
  t.SetNominalID(1, 5, "red");
  t.SetMScaleType(2, stOrdinal);
  t.SetNominalID(2, 0, "Red");
  t.SetMScaleType(2, stInterval);  // the identifiers stay, unseen
  struct Case {
    int col;
    const char* id;
    bool ignoreCase;
    int want;
  } cases[] = {
      {1, "Red", false, 3}, {1, "red", false, 5}, {1, "RED", true, 3},  {1, "RED", false, -1},
      {1, "", true, -1},    {2, "Red", true, -1}, {0, "Red", true, -1}, {3, "Red", true, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(t.OrdinalOfNominalID(c.col, c.id, c.ignoreCase), c.want) << c.col << " " << c.id << " " << c.ignoreCase;
  EXPECT_EQ(t.GetNominalID(1, 5).str(), "red");
  EXPECT_EQ(t.NominalID(1, 3).str(), "Red");
  EXPECT_EQ(t.GetNominalID(2, 0).str(), "");  // not categorical
  EXPECT_EQ(t.CountNominalIDs(2), 1);         // counted whatever the scale
  // 151 and -1 lie just outside the slots 0 to 150 and read as an empty text.
  EXPECT_EQ(t.GetNominalID(1, 151).str(), "");
  EXPECT_EQ(t.GetNominalID(1, -1).str(), "");

  t.SetNominalID(2, 0, "");  // an empty text clears whatever the scale
  EXPECT_EQ(t.CountNominalIDs(2), 0);
  t.ClearNominalIDs(1);
  EXPECT_EQ(t.CountNominalIDs(1), 0);
}

// Writes outside the 2 x 3 table are dropped, and reads there give neutral answers: an empty name,
// attribute 0, scale stUnknown. A name is cut to 50 characters.
TEST(DataTableModel, NamesAttributesScalesAndComment) {
  TDataTable t;
  t.Resize(2, 3);
  t.SetColName(2, std::string(60, 'n'));
  t.SetRowName(3, "longest row");
  t.SetRowName(4, "outside");
  EXPECT_EQ(t.GetColName(2).str(), std::string(50, 'n'));
  EXPECT_EQ(t.MaxColNameLength(), 50);
  EXPECT_EQ(t.MaxRowNameLength(), 11);
  EXPECT_EQ(t.RowName(3).str(), "longest row");
  EXPECT_EQ(t.GetRowName(0).str(), "");

  t.SetRowAttributes(0xF0);
  // The second argument is a mask of the bits to replace; the others stay. From 0xF0, mask 0x03
  // takes the low two bits of 0x0F, which gives 0xF3.
  t.SetRowAttributes(0x0F, 0x03);
  EXPECT_EQ(t.GetRowAttrib(1), 0xF3);
  t.SetColAttributes(-1);
  // Starting from 32 set bits, the mask clears just the highest and the lowest: 0xFFFFFFFF becomes
  // 0x7FFFFFFE. The sign bit is treated like the rest.
  t.SetColAttributes(0, 0x80000001u);
  EXPECT_EQ(t.GetColAttrib(2), 0x7FFFFFFE);
  t.SetColAttrib(1, INT_MIN);
  EXPECT_EQ(t.ColAttrib(1), INT_MIN);
  EXPECT_EQ(t.GetColAttrib(3), 0);
  EXPECT_EQ(t.RowAttrib(0), 0);

  t.SetMScaleType(1, stRatio);
  t.SetMScaleType(3, stRatio);
  EXPECT_EQ(t.MScaleType(1), stRatio);
  EXPECT_EQ(t.GetMScaleType(3), stUnknown);

  // Control characters are removed, not turned into blanks, so the words run together. The "!"
  // also ends the \x1F escape; a hex digit in its place would be read as part of it.
  t.SetFComment("line one\tand\r\ntwo\x1F!");
  EXPECT_EQ(t.Comment(), "line oneandtwo!");
}

TEST(DataTableModel, StateBits) {
  TDataTable t;
  t.Resize(1, 1);
  struct Case {
    uint8_t state;
    bool number, empty, imputed;
  };
  // A cell is a number when the low two bits are both clear. 0xDC sets other bits and still counts
  // as one; 0x23 has both low bits and 0x20, so it is empty and imputed but no number.
  for (const Case c : {Case{0x00, true, false, false}, Case{0x01, false, false, false}, Case{0x02, false, true, false},
                       Case{0x20, true, false, true}, Case{0xDC, true, false, false}, Case{0x23, false, true, true}}) {
    t.SetCellState(1, 1, c.state);
    EXPECT_EQ(t.CellState(1, 1), c.state);
    EXPECT_EQ(t.IsNumber(1, 1), c.number) << int(c.state);
    EXPECT_EQ(t.IsEmpty(1, 1), c.empty) << int(c.state);
    EXPECT_EQ(t.IsImputed(1, 1), c.imputed) << int(c.state);
  }
  // The setters touch their own bit and keep the rest: 0x41 with 0x02 and 0x20 added is 0x63, and
  // taking 0x02 away leaves 0x61.
  t.SetCellState(1, 1, 0x41);
  t.SetIsEmpty(1, 1, true);
  t.SetIsImputed(1, 1, true);
  EXPECT_EQ(t.GetCellState(1, 1), 0x63);
  t.SetIsEmpty(1, 1, false);
  EXPECT_EQ(t.GetCellState(1, 1), 0x61);
  EXPECT_FALSE(t.GetIsNumber(2, 1));  // outside: no number
  // Outside the table the state reads 0, which inside would mean a number. GetIsNumber therefore
  // has to check the bounds itself and cannot rely on the state alone.
  EXPECT_EQ(t.GetCellState(1, 2), 0);
}

// The second argument receives the first cell's value even when the answer is false: column 3
// holds 31 and 11 and reports 31. For a column outside the table it is left as it was.
TEST(DataTableModel, ConstantColumnsAndRows) {
  TDataTable t;
  Grid(t, 3, 2);
  t.SetElem(2, 1, 5.0);
  t.SetElem(2, 2, 5.0);
  t.SetElem(1, 2, 11.0);
  t.SetElem(3, 2, 11.0);
  t.SetCellState(2, 2, 0x02);  // states play no part
  double v = -1;
  EXPECT_TRUE(t.IsConstantColumn(2, v));
  EXPECT_EQ(v, 5.0);
  EXPECT_FALSE(t.IsConstantColumn(3, v));
  EXPECT_EQ(v, 31.0);
  EXPECT_TRUE(t.IsConstantColumn(1));
  v = -1;
  EXPECT_FALSE(t.IsConstantColumn(4, v));
  EXPECT_EQ(v, -1.0);
  EXPECT_FALSE(t.IsConstantRow(1, v));
  EXPECT_EQ(v, 11.0);
  t.SetElem(2, 2, 11.0);
  EXPECT_TRUE(t.IsConstantRow(2, v));
  EXPECT_FALSE(t.IsConstantRow(0));
  t.SetElem(1, 1, std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(t.IsConstantColumn(1));

  t.SetNrRows(0);  // no rows: constant, and no value to report
  EXPECT_TRUE(t.IsConstantColumn(1, v));
  EXPECT_EQ(v, 0.0);
}

// Only the pair 0, 0 asks for the whole range without complaint; a single 0, as in 0, 7, is
// corrected to 1 and reported with -1. Reversed bounds are swapped, so 12, 0 ends as 1, 10.
// Columns and rows differ in one case: 5, 2 gives 0 for columns and -1 for rows.
TEST(DataTableModel, RangeRule) {
  TDataTable t;
  t.Resize(10, 10);
  struct Case {
    int lo, hi;
    int wantLo, wantHi, colResult, rowResult;
  } cases[] = {
      {0, 0, 1, 10, 0, 0},   {5, 2, 2, 5, 0, -1},    {0, 20, 1, 10, -1, -1}, {3, 4, 3, 4, 0, 0},
      {-5, 3, 1, 3, -1, -1}, {12, 0, 1, 10, -1, -1}, {0, 7, 1, 7, -1, -1},
  };
  for (const Case& c : cases) {
    int lo = c.lo, hi = c.hi;
    EXPECT_EQ(Access::MakeValidColRange(t, lo, hi), c.colResult) << c.lo << ", " << c.hi;
    EXPECT_EQ(lo, c.wantLo);
    EXPECT_EQ(hi, c.wantHi);
    // The column call has overwritten both bounds, so the row call needs the case's values again.
    lo = c.lo, hi = c.hi;
    EXPECT_EQ(Access::MakeValidRowRange(t, lo, hi), c.rowResult) << c.lo << ", " << c.hi;
    EXPECT_EQ(lo, c.wantLo);
    EXPECT_EQ(hi, c.wantHi);
  }
  // An empty dimension gives the empty range, whatever the bounds.
  t.Resize(0, 0);
  // The bindings are copies, because the calls write the corrected range into them. The result 1,
  // 0 has its upper bound below the lower, so a loop over it runs zero times.
  for (auto [lo, hi, result] : {std::tuple{0, 0, 0}, {1, 1, -1}, {5, 2, -1}}) {
    EXPECT_EQ(Access::MakeValidColRange(t, lo, hi), result);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 0);
  }
}

TEST(DataTableModel, ClearKeepsTheSize) {
  TDataTable t;
  Grid(t, 2, 2);
  t.SetColName(1, "x");
  t.SetRowName(2, "y");
  t.SetCellState(1, 2, 0xFF);
  t.SetRowAttrib(1, 5);
  t.SetColAttrib(2, 6);
  t.SetMScaleType(1, stNominal);
  t.SetNominalID(1, 2, "id");
  t.SetFComment("note");
  t.Clear();
  EXPECT_EQ(t.NrOfColumns(), 2);
  EXPECT_EQ(ValuesOf(t), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(StatesOf(t), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(ColNamesOf(t), (Names{"C-1", "C-2"}));
  EXPECT_EQ(RowNamesOf(t), (Names{"R-1", "R-2"}));
  // Joined with OR, the two attributes give 0 only if both were reset.
  EXPECT_EQ(t.GetRowAttrib(1) | t.GetColAttrib(2), 0);
  EXPECT_EQ(t.GetMScaleType(1), stInterval);
  EXPECT_EQ(t.CountNominalIDs(1), 0);
  EXPECT_EQ(t.Comment(), "");
}

// Assign copies cells, settings and handlers into the table but keeps the target's matrix object,
// so pointers to that matrix stay valid. Names, identifiers and states are set on the source first
// to show that they travel too.
TEST(DataTableModel, AssignCopiesContentAndHandlersButNotTheMatrix) {
  TDataTable source;
  Grid(source, 3, 2);
  source.SetFComment("c");
  source.SetColName(3, "third");
  source.SetRowAttrib(2, 9);
  source.SetMScaleType(2, stNominal);
  source.SetNominalID(2, 1, "one");
  source.SetCellState(3, 1, 0x20);
  int sourceChanges = 0;
  source.OnChange = [&](TObject*) { ++sourceChanges; };
  source.NumericData->SetDataID("data");

  TDataTable copy;
  TMatrix* own = copy.NumericData;
  copy.Assign(&source);
  EXPECT_EQ(copy.NumericData, own);
  EXPECT_EQ(copy.NrOfColumns(), 3);
  EXPECT_EQ(ValuesOf(copy), ValuesOf(source));
  EXPECT_EQ(copy.NumericData->DataID(), "data");
  EXPECT_EQ(copy.Comment(), "c");
  EXPECT_EQ(ColNamesOf(copy), (Names{"C-1", "C-2", "third"}));
  EXPECT_EQ(copy.GetRowAttrib(2), 9);
  EXPECT_EQ(copy.GetNominalID(2, 1).str(), "one");
  EXPECT_EQ(copy.GetCellState(3, 1), 0x20);
  ASSERT_TRUE(copy.OnChange);  // the handlers come along
  copy.OnChange(&copy);
  EXPECT_EQ(sourceChanges, 1);

  // The copy's matrix reports to the copy.
  EventRecorder onCopy;
  // Attaching the recorder replaces the handler copied from the source, so from here sourceChanges
  // must stay at 1 while the copy's matrix reports to the copy.
  onCopy.Attach(copy);
  copy.NumericData->SetVal(1, 1, 5.0);
  EXPECT_EQ(onCopy.Log(), (Log{"change"}));
  EXPECT_EQ(sourceChanges, 1);

  copy.Assign(&copy);  // itself: nothing
  EXPECT_EQ(copy.NrOfColumns(), 3);
  TMatrix stranger;
  // A table and a bare matrix cannot be assigned to each other in either direction; both calls end
  // in EConvertError.
  EXPECT_THROW(copy.Assign(&stranger), EConvertError);
  EXPECT_THROW(stranger.Assign(&copy), EConvertError);
}

TEST(DataTableModel, AssignFromATableWithAnAdoptedMatrix) {
  auto* m = new TMatrix();
  m->Resize(2, 2);
  m->SetVal(2, 2, 4.0);
  auto* source = new TDataTable();
  source->AssignAnotherDataMatrix(m);
  TDataTable copy;
  copy.Assign(source);
  EXPECT_NE(copy.NumericData, m);
  EXPECT_FALSE(Access::ExtMatAssigned(copy));
  // Source and matrix are deleted before the copy is read, so any cell or hook still shared with
  // them would show up here. The table goes first, while its adopted matrix still exists.
  delete source;
  delete m;
  EventRecorder rec;
  rec.Attach(copy);
  EXPECT_EQ(copy.GetElem(2, 2), 4.0);
  copy.SetElem(1, 1, 3.0);
  EXPECT_EQ(rec.Log(), (Log{"change", "change"}));
}

TEST(DataTableModel, AdoptedMatrix) {
  TMatrix m;
  m.Resize(3, 2);
  m.SetVal(3, 2, 32.0);
  {
    // The inner block ends the table's life before the matrix's, so the hooks can be checked after
    // the table has let go.
    TDataTable t;
    Grid(t, 2, 2);
    t.SetColName(1, "kept");
    t.SetCellState(2, 2, 0x40);
    t.SetMScaleType(1, stNominal);
    t.SetNominalID(1, 0, "id");
    TMatrix* own = t.NumericData;
    // Adoption takes the size from the matrix, here 3 x 2, and keeps the table's names, states and
    // identifiers where they still fit. The scales are the exception and are reset.
    t.AssignAnotherDataMatrix(&m);
    EXPECT_NE(t.NumericData, own);
    EXPECT_EQ(t.NumericData, &m);
    EXPECT_TRUE(Access::ExtMatAssigned(t));
    EXPECT_EQ(t.NrOfColumns(), 3);
    EXPECT_EQ(t.GetElem(3, 2), 32.0);
    EXPECT_EQ(t.GetColName(1).str(), "kept");
    EXPECT_EQ(t.GetCellState(2, 2), 0x40);
    EXPECT_EQ(t.GetMScaleType(1), stInterval);  // every column interval, identifiers kept
    EXPECT_EQ(t.CountNominalIDs(1), 1);
    EventRecorder rec;
    rec.Attach(t);
    m.SetVal(1, 1, 1.0);
    EXPECT_EQ(rec.Log(), (Log{"change"}));
  }
  // The table is gone, the matrix stays and no longer reports to it.
  EXPECT_FALSE(m.OnChange || m.OnSortExchange);
  EXPECT_EQ(m.GetVal(3, 2), 32.0);
}

// Both matrices are local objects, so the table must only unhook the first one when it moves on;
// deleting it would be an error.
TEST(DataTableModel, AdoptingAnotherMatrixLetsTheFirstGoAsItWas) {
  TMatrix first;
  first.Resize(3, 3);
  first.SetVal(3, 3, 33.0);
  TMatrix second;
  second.Resize(1, 2);
  TDataTable t;
  t.AssignAnotherDataMatrix(&first);
  t.AssignAnotherDataMatrix(&second);
  EXPECT_EQ(t.NumericData, &second);
  EXPECT_EQ(t.NrOfColumns(), 1);
  EXPECT_EQ(t.NrOfRows(), 2);
  // The first keeps its size and cells, unhooked.
  EXPECT_FALSE(first.OnChange || first.OnSortExchange);
  EXPECT_EQ(first.NrOfColumns(), 3);
  EXPECT_EQ(first.GetVal(3, 3), 33.0);
}

// When an adopted matrix is destroyed from outside, the table puts a zero-filled matrix of its own
// in place, so NumericData never stays dangling. This has to work both for a direct delete and for
// a matrix destroyed along with its owner.
TEST(DataTableModel, AnAdoptedMatrixFreedByItsOwnerIsReplaced) {
  struct Case {
    const char* what;
    bool freedThroughOwner;
  };
  for (const Case c : {Case{"deleted", false}, Case{"owner destroyed", true}}) {
    auto* owner = new TComponent();
    auto* m = new TMatrix(c.freedThroughOwner ? owner : nullptr);
    m->Resize(3, 2);
    m->Fill(7.0);
    TDataTable t;
    t.AssignAnotherDataMatrix(m);
    t.SetNrRows(4);  // the table's size, not the matrix's, counts
    t.SetCellState(1, 1, 0x40);
    EventRecorder rec;
    rec.Attach(t);
    if (c.freedThroughOwner)
      delete owner;
    else
      delete m;
    // The replacement is announced by a single "change" and no resize, since the table's counts
    // stay 3 x 4. States belong to the table, so 0x40 outlives the matrix.
    EXPECT_EQ(rec.Log(), (Log{"change"})) << c.what;
    ASSERT_NE(t.NumericData, nullptr);
    EXPECT_FALSE(Access::ExtMatAssigned(t));
    EXPECT_EQ(t.NumericData->NrOfColumns(), 3);
    EXPECT_EQ(t.NumericData->NrOfRows(), 4);
    EXPECT_EQ(ValuesOf(t), std::vector<double>(12, 0.0));
    EXPECT_EQ(t.GetCellState(1, 1), 0x40);
    t.SetElem(2, 2, 5.0);
    EXPECT_EQ(t.GetElem(2, 2), 5.0);
    // In the other case the owner is already gone, and a second delete would be an error.
    if (!c.freedThroughOwner) delete owner;
  }
}

// Deleting a matrix the table has already let go must not set off the replacement, which would
// throw out the second matrix while it is in use.
TEST(DataTableModel, AMatrixLetGoOfNoLongerConcernsTheTable) {
  auto* first = new TMatrix();
  TMatrix second;
  TDataTable t;
  t.AssignAnotherDataMatrix(first);
  t.AssignAnotherDataMatrix(&second);
  delete first;
  EXPECT_EQ(t.NumericData, &second);
  EXPECT_TRUE(Access::ExtMatAssigned(t));
}

}  // namespace
}  // namespace qel
