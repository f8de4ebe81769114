// What each operation of the table fires, and in which order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qel/math/Qel_datatable.h"
#include "tests/math/Qel_datatable/helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::EventRecorder;
using Log = std::vector<std::string>;

// Runs one operation at a time on a small prepared table and compares the exact sequence of
// notifications with a list. A case pairs a label and a callable with the expected log, and Check
// builds the table, attaches a recorder, runs the callable and compares. Order and repeats count,
// and an empty list means that the operation must stay silent. The last test works without Check
// because it needs a recorder on two tables at once.
struct Case {
  const char* what;
  std::function<void(TDataTable&)> op;
  Log fires;
};

// Each case runs on a fresh 2 x 2 table whose column 1 is nominal with identifier "a" in slot 0.
void Check(const std::vector<Case>& Cases) {
  for (const Case& c : Cases) {
    TDataTable t;
    qeltest::Grid(t, 2, 2);
    t.SetMScaleType(1, stNominal);
    t.SetNominalID(1, 0, "a");
    // Attached after the setup; otherwise the events of filling the table and naming the
    // identifier would come first in the log.
    EventRecorder rec;
    rec.Attach(t);
    c.op(t);
    EXPECT_EQ(rec.Log(), c.fires) << c.what;
  }
}

// SetElem logs "change" twice, once through the matrix's hook and once by itself. SetIsEmpty and
// SetIsImputed fire "cellstate" only if the byte changes, but "change" either way. SetElemNominal
// with the new text "b" fills a slot without a "setup".
TEST(DataTableNotifications, CellsAndStates) {
  Check({
      {"SetElem", [](TDataTable& t) { t.SetElem(2, 2, 5.0); }, {"change", "change"}},
      {"SetElem outside", [](TDataTable& t) { t.SetElem(3, 1, 5.0); }, {}},
      {"SetElemNominal", [](TDataTable& t) { t.SetElemNominal(1, 1, "b"); }, {"change", "change"}},
      {"SetElemNominal outside", [](TDataTable& t) { t.SetElemNominal(1, 0, "b"); }, {}},
      {"SetCellState new byte", [](TDataTable& t) { t.SetCellState(1, 2, 0x40); }, {"cellstate"}},
      {"SetCellState same byte", [](TDataTable& t) { t.SetCellState(1, 2, 0); }, {}},
      {"SetIsEmpty new bit", [](TDataTable& t) { t.SetIsEmpty(2, 1, true); }, {"cellstate", "change"}},
      {"SetIsEmpty same bit", [](TDataTable& t) { t.SetIsEmpty(2, 1, false); }, {"change"}},
      {"SetIsImputed new bit", [](TDataTable& t) { t.SetIsImputed(2, 1, true); }, {"cellstate", "change"}},
      {"SetIsImputed same bit", [](TDataTable& t) { t.SetIsImputed(2, 1, false); }, {"change"}},
      {"SetIsEmpty outside", [](TDataTable& t) { t.SetIsEmpty(0, 1, true); }, {}},
  });
}

// A setter fires when its target lies inside the table, even if nothing is stored: SetNominalID on
// interval column 2 still gives "setup". AddNominalID is stricter and stays silent when "A" finds
// "a".
TEST(DataTableNotifications, SettersFireTheirOwnNotificationOnce) {
  Check({
      {"SetColName", [](TDataTable& t) { t.SetColName(1, "x"); }, {"names"}},
      {"SetRowName", [](TDataTable& t) { t.SetRowName(2, "x"); }, {"names"}},
      {"SetColAttrib", [](TDataTable& t) { t.SetColAttrib(1, 3); }, {"attrib"}},
      {"SetRowAttrib", [](TDataTable& t) { t.SetRowAttrib(1, 3); }, {"attrib"}},
      {"SetColAttributes", [](TDataTable& t) { t.SetColAttributes(3); }, {"attrib"}},
      {"SetRowAttributes masked", [](TDataTable& t) { t.SetRowAttributes(3, 1); }, {"attrib"}},
      {"SetMScaleType", [](TDataTable& t) { t.SetMScaleType(2, stRatio); }, {"setup"}},
      {"SetNominalID", [](TDataTable& t) { t.SetNominalID(1, 4, "x"); }, {"setup"}},
      {"SetNominalID not stored", [](TDataTable& t) { t.SetNominalID(2, 4, "x"); }, {"setup"}},
      {"ClearNominalIDs", [](TDataTable& t) { t.ClearNominalIDs(1); }, {"setup"}},
      {"AddNominalID adding", [](TDataTable& t) { t.AddNominalID(1, "b"); }, {"setup"}},
      {"AddNominalID finding", [](TDataTable& t) { t.AddNominalID(1, "A"); }, {}},
      {"SetFComment", [](TDataTable& t) { t.SetFComment("c"); }, {"setup"}},
      {"setters outside",
       [](TDataTable& t) {
         // Each call misses in its own way: column 3 of 2, row 0, column -1, slot 151 past the
         // last one, 150, and column 3 again.
         t.SetColName(3, "x");
         t.SetRowAttrib(0, 1);
         t.SetMScaleType(-1, stRatio);
         t.SetNominalID(1, 151, "x");
         t.ClearNominalIDs(3);
       },
       {}},
  });
}

// A size change gives one "resize" with the old and new counts and no "change", although cells
// come or go. Asking for the current size gives nothing.
TEST(DataTableNotifications, SizeChangesFireOnlyOnResize) {
  Check({
      {"Resize", [](TDataTable& t) { t.Resize(4, 3); }, {"resize 2 2 4 3"}},
      {"Resize to the same size", [](TDataTable& t) { t.Resize(2, 2); }, {}},
      {"SetNrCols", [](TDataTable& t) { t.SetNrCols(1); }, {"resize 2 2 1 2"}},
      {"SetNrCols to the same count", [](TDataTable& t) { t.SetNrCols(2); }, {}},
      {"SetNrRows", [](TDataTable& t) { t.SetNrRows(5); }, {"resize 2 2 2 5"}},
      {"SetNrRows to 0", [](TDataTable& t) { t.SetNrRows(0); }, {"resize 2 2 2 0"}},
  });
}

// Adoption ends in one "resize" even at equal size, and another precedes it when the size differs.
// The matrices are declared before Check runs, so they outlive the tables that adopt them.
TEST(DataTableNotifications, AdoptionClearAndAssign) {
  TMatrix other;
  other.Resize(3, 4);
  TMatrix same;
  same.Resize(2, 2);
  TDataTable source;
  Check({
      {"AssignAnotherDataMatrix of another size",
       [&](TDataTable& t) { t.AssignAnotherDataMatrix(&other); },
       {"resize 2 2 3 4", "resize 2 2 3 4", "change", "setup", "names", "attrib", "cellstate"}},
      {"AssignAnotherDataMatrix of the same size",
       [&](TDataTable& t) { t.AssignAnotherDataMatrix(&same); },
       {"resize 2 2 2 2", "change", "setup", "names", "attrib", "cellstate"}},
      {"AssignAnotherDataMatrix of nil", [](TDataTable& t) { t.AssignAnotherDataMatrix(nullptr); }, {}},
      {"AssignAnotherDataMatrix of its own matrix",
       [](TDataTable& t) { t.AssignAnotherDataMatrix(t.NumericData); },
       {}},
      {"Clear", [](TDataTable& t) { t.Clear(); }, {"change", "names", "attrib", "cellstate", "setup"}},
      {"Assign", [&](TDataTable& t) { t.Assign(&source); }, {}},
  });
}

// Assign hands over the handlers as well, so after the first call the copy's events may reach the
// source's recorder. Checking both logs catches an event whichever recorder receives it.
TEST(DataTableNotifications, AssignFiresNothingOnEitherSide) {
  TDataTable source;
  qeltest::Grid(source, 3, 2);
  TDataTable copy;
  EventRecorder onSource, onCopy;
  onSource.Attach(source);
  onCopy.Attach(copy);
  copy.Assign(&source);
  source.Assign(&copy);
  EXPECT_TRUE(onSource.Log().empty());
  EXPECT_TRUE(onCopy.Log().empty());
}

}  // namespace
}  // namespace qel
