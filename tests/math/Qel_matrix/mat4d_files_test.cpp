/*
 * Exercises how TMat4D reads binary matrix files, and its data fingerprint. ReadBinary hands cells
 * to a handler and leaves the matrix alone, whereas ReadLayer stores one layer in a matrix that
 * must already have the right size. The fixture writes a small file whose values equal their
 * position, so Expected can calculate what any range of time slots must deliver. Damaged files are
 * made by cutting or replacing those bytes, and the tests then check that nothing was delivered or
 * changed. The two readers report failure differently: ReadBinary raises for an unreadable file,
 * ReadLayer returns a negative code.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/support/event_recorder.h"
#include "tests/support/matfile_writer.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using qeltest::EventRecorder;
using qeltest::Mat4DFileBytes;
using qeltest::MatFileBytes;
using qeltest::MatHeaderRecord;
using qeltest::TempDir;
using qeltest::WriteBytes;

// A file of 4 columns, 2 rows, 3 layers and 5 time slots whose cell k holds k.
class Mat4DFile : public ::testing::Test {
 protected:
  // Runs before each test, so tests may overwrite the file freely.
  void SetUp() override { WriteBytes(name, Mat4DFileBytes(4, 2, 3, 5)); }
  // Must stay declared before name, whose initializer calls it.
  TempDir dir;
  const std::string name = dir.File("4d.mat");
};

// The comparison covers the value too and is exact, which works because the file cells are small
// whole numbers or halves.
struct Delivered {
  int ix, iy, il, it;
  double value;
  bool operator==(const Delivered&) const = default;
};

// The handlers hold a pointer to this object, so it must stay in place and alive as long as the
// matrix may call them.
struct Recorder {
  std::vector<Delivered> cells;
  std::vector<int> percents;
  void Attach(TMat4D& m) {
    m.OnReadElement = [this](TObject*, int ix, int iy, int il, int it, double v) {
      cells.push_back({ix, iy, il, it, v});
    };
    m.OnPercentDone = [this](TObject*, int p) { percents.push_back(p); };
  }
};

// The cells of time slots lo..hi of the file, in file order, it counted from 1.
std::vector<Delivered> Expected(int lo, int hi) {
  std::vector<Delivered> r;
  // The delivered slot number is relative to lo, but the value comes from the absolute slot:
  // Expected(4, 5) starts with slot 1 and value 3 * 3 * 2 * 4 = 72.
  for (int t = lo; t <= hi; ++t)
    for (int z = 1; z <= 3; ++z)
      for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 4; ++x)
          r.push_back({x, y, z, t - lo + 1, double((((t - 1) * 3 + z - 1) * 2 + y - 1) * 4 + x - 1)});
  return r;
}

TEST_F(Mat4DFile, HeaderAcceptance) {
  int nc = 0, nr = 0, nl = 0, nt = 0, format = 0;
  std::string id;
  EXPECT_TRUE(TMat4D::ReadBinaryHeader(name, nc, nr, nl, nt, id, format));
  EXPECT_EQ(std::tie(nc, nr, nl, nt, id, format), std::make_tuple(4, 2, 3, 5, std::string("four-d"), 1));
  // The three-dimensional reader refuses the same file because it has time slots.
  EXPECT_FALSE(TMat3D::ReadBinaryHeader(name, nc, nr, nl, nt, id, format));
  for (const qeltest::MatFileHeader& h : {qeltest::MatFileHeader{3, 2, 0, 0, "2d", 1},
                                          {3, 2, 4, 0, "3d", 1},
                                          {3, 2, 4, 5, "ints", 2},
                                          {3, 2, 0, 5, "no layers", 1}}) {
    WriteBytes(name, MatHeaderRecord(h));
    EXPECT_FALSE(TMat4D::ReadBinaryHeader(name, nc, nr, nl, nt, id, format)) << h.DataID;
    // A refused header still fills the outputs with what the file says. Only a file that cannot be
    // opened leaves them untouched, which the -7 below shows.
    EXPECT_EQ(std::tie(nc, nr, nl, nt, id, format),
              std::make_tuple(h.NrColumns, h.NrRows, h.NrLayers, h.NrTimeSlots, h.DataID, h.Format));
  }
  nc = -7;
  EXPECT_FALSE(TMat4D::ReadBinaryHeader(dir.File("none.mat"), nc, nr, nl, nt, id, format));
  EXPECT_EQ(nc, -7);
}

TEST_F(Mat4DFile, ReadBinaryDeliversTheRequestedTimeSlots) {
  struct Case {
    int start, end, lo, hi;
  };
  // An end past the last slot is lowered to 5. A 0 in either place selects the whole file, so 2..0
  // and 0..3 both deliver slots 1..5.
  const std::vector<Case> cases = {{4, 5, 4, 5}, {4, 9, 4, 5}, {0, 0, 1, 5}, {2, 0, 1, 5}, {0, 3, 1, 5}, {3, 3, 3, 3}};
  for (const Case& c : cases) {
    TMat4D m;
    EventRecorder events;
    events.Attach(m);
    Recorder rec;
    rec.Attach(m);
    EXPECT_EQ(m.ReadBinary(name, c.start, c.end), 0) << c.start << " " << c.end;
    EXPECT_EQ(rec.cells, Expected(c.lo, c.hi)) << c.start << " " << c.end;
    // Fewer than 100 cells: every cell announces its percentage, up to 100.
    ASSERT_EQ(rec.percents.size(), rec.cells.size());
    EXPECT_EQ(rec.percents.back(), 100);
    EXPECT_TRUE(events.Log().empty());
    // The matrix itself keeps its initial single zero cell, as the data goes to the handler only.
    EXPECT_EQ(m.GetVal(1, 1, 1, 1), 0.0);
  }
  TMat4D m;
  Recorder rec;
  rec.Attach(m);
  // A start beyond the last slot gives -1 even when the end is 0, which would otherwise mean the
  // whole file.
  EXPECT_EQ(m.ReadBinary(name, 6, 6), -1);
  EXPECT_EQ(m.ReadBinary(name, 6, 0), -1);
  EXPECT_TRUE(rec.cells.empty());
  EXPECT_TRUE(rec.percents.empty());
}

TEST(Mat4DFiles, ReadBinaryProgressOnLargeFiles) {
  TempDir dir;
  const std::string name = dir.File("big.mat");
  WriteBytes(name, Mat4DFileBytes(30, 20, 7, 3, 0.5));  // 12600 cells: 24 full records and a part
  TMat4D m;
  Recorder rec;
  rec.Attach(m);
  EXPECT_EQ(m.ReadBinary(name, 0, 0), 0);
  ASSERT_EQ(rec.cells.size(), 12600u);
  // Checking each 997th cell is enough to notice a shift at a record border, since every value
  // equals its position plus 0.5.
  for (size_t k = 0; k < rec.cells.size(); k += 997) EXPECT_EQ(rec.cells[k].value, 0.5 + double(k));
  EXPECT_EQ(rec.cells.back(), (Delivered{30, 20, 7, 3, 12599.5}));
  ASSERT_EQ(rec.percents.size(), 100u);  // every 126 cells
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(rec.percents[i], int(i) + 1);
}

TEST_F(Mat4DFile, ReadBinaryRefusesBadFilesBeforeDelivering) {
  const std::string good = Mat4DFileBytes(4, 2, 3, 5);
  struct Case {
    std::string what, bytes;
    int code;
  };
  // Cells start at byte 4096 and take 8 bytes each, so the second file lacks just one byte of cell
  // 120. The product of the huge extents does not fit in 64 bits; a wrapped product could make the
  // file look long enough. The error has to come before the first cell is delivered.
  const std::vector<Case> cases = {
      {"short header", good.substr(0, 4000), 100},
      {"short of the last cell", good.substr(0, 4096 + 120 * 8 - 1), 100},
      {"integer cells", MatFileBytes({4, 2, 3, 5, "ints", 2}, std::vector<double>(60)), 106},
      {"huge extents", MatHeaderRecord({2147483647, 2147483647, 2147483647, 5, "", 1}), 100},
  };
  for (const Case& c : cases) {
    WriteBytes(name, c.bytes);
    TMat4D m;
    Recorder rec;
    rec.Attach(m);
    try {
      m.ReadBinary(name, 0, 0);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, c.code) << c.what;
    }
    EXPECT_TRUE(rec.cells.empty()) << c.what;
    EXPECT_TRUE(rec.percents.empty()) << c.what;
  }
  // Only the cells asked for must be there.
  WriteBytes(name, good.substr(0, 4096 + 48 * 8));
  // The file now ends after 48 cells, which are the 24 cells of slot 1 and the 24 of slot 2.
  TMat4D m;
  Recorder rec;
  rec.Attach(m);
  EXPECT_EQ(m.ReadBinary(name, 1, 2), 0);
  EXPECT_EQ(rec.cells, Expected(1, 2));
  // A header without cells in some extent delivers nothing.
  WriteBytes(name, MatHeaderRecord({-4, -2, 3, 5, "", 1}));
  // The extents have to be judged one by one: -4 * -2 * 3 * 5 would be a plausible 120 cells. The
  // count below is still that of the previous read.
  EXPECT_EQ(m.ReadBinary(name, 0, 0), 0);
  EXPECT_EQ(rec.cells.size(), 48u);
  EXPECT_THROW(m.ReadBinary(dir.File("none.mat"), 0, 0), EInOutError);
}

TEST_F(Mat4DFile, ReadLayerStoresOneLayer) {
  TMat4D m;
  m.Resize(4, 2, 3, 5);
  m.Fill(-1);
  EventRecorder events;
  events.Attach(m);
  EXPECT_EQ(m.ReadLayer(name, 2, 4), 0);
  EXPECT_EQ(events.Log(), std::vector<std::string>{"change"});
  // The first cell of layer 2 in slot 4 is number (3 * 3 + 1) * 8 = 80. Cells elsewhere must keep
  // the -1, and the whole layer fires one event.
  for (int t = 1; t <= 5; ++t)
    for (int z = 1; z <= 3; ++z)
      for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 4; ++x)
          EXPECT_EQ(m.GetVal(x, y, z, t), z == 2 && t == 4 ? 80.0 + (y - 1) * 4 + x - 1 : -1.0);
}

// The progress of ReadLayer fires before each hundredth cell is stored, in file order.
TEST_F(Mat4DFile, ReadLayerProgress) {
  TMat4D m;
  m.Resize(4, 2, 3, 5);
  std::vector<std::pair<int, double>> seen;  // percent, the cell about to be stored
  int calls = 0;
  m.OnPercentDone = [&](TObject*, int p) {
    ++calls;
    // Turns the call number into the cell about to be stored, column running fastest. This works
    // because a layer of 8 cells announces each one.
    const int x = (calls - 1) % 4 + 1, y = (calls - 1) / 4 + 1;
    seen.push_back({p, m.GetVal(x, y, 3, 5)});
  };
  EXPECT_EQ(m.ReadLayer(name, 3, 5), 0);
  ASSERT_EQ(seen.size(), 8u);
  // One cell of eight is 12.5 percent, cut to 12. The cell still reads 0.0, since the report
  // precedes the store, and so does the last one at 100.
  EXPECT_EQ(seen.front(), (std::pair<int, double>{12, 0.0}));
  EXPECT_EQ(seen.back(), (std::pair<int, double>{100, 0.0}));
  EXPECT_EQ(m.GetVal(4, 2, 3, 5), 119.0);
}

// A progress handler that shrinks the matrix while a layer is read or fingerprinted: the rest of
// the operation stays inside the new cells.
TEST_F(Mat4DFile, ProgressHandlersThatResizeTheMatrix) {
  struct Case {
    const char* what;
    int nc, nr, nl, nt;  // the size the handler sets at its second call
  };
  for (const Case& c :
       {Case{"fewer columns", 1, 2, 3, 5}, Case{"fewer rows", 4, 1, 3, 5}, Case{"fewer layers", 4, 2, 1, 5},
        Case{"fewer time slots", 4, 2, 3, 1}, Case{"one cell", 1, 1, 1, 1}})
    for (bool read : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (read ? ", ReadLayer" : ", CRCofData"));
      TMat4D m;
      m.Resize(4, 2, 3, 5);
      m.Fill(7);
      int calls = 0;
      m.OnPercentDone = [&](TObject*, int) {
        // Resizing only at the second call means one cell or pixel has been handled under the old
        // size. The rest must be checked against the new one.
        if (++calls == 2) m.Resize(c.nc, c.nr, c.nl, c.nt);
      };
      if (read) {
        EXPECT_EQ(m.ReadLayer(name, 1, 1), 0);
        // Cell (1, 1) is stored before the resize, which keeps it; then the cells the new size
        // holds.
        EXPECT_EQ(m.GetVal(1, 1, 1, 1), 0.0);
        EXPECT_EQ(m.GetVal(2, 1, 1, 1), c.nc >= 2 ? 1.0 : 0.0);  // 0.0: outside
        EXPECT_EQ(m.GetVal(1, 2, 1, 1), c.nr >= 2 ? 4.0 : 0.0);
      } else {
        EXPECT_EQ(m.CRCofData().size(), 64u);
      }
      // Every cell of the file's layer is announced; the pixels (1, 1), (1, 2), then those of
      // the new size from column 2 on.
      EXPECT_EQ(calls, read ? 8 : 2 + (c.nc - 1) * c.nr);
    }
}

TEST_F(Mat4DFile, ReadLayerCodes) {
  struct Case {
    int nc, nr, nl, nt;  // the matrix
    int layer, tslot, code;
  };
  // -1 is a time slot and -2 a layer that the file or the matrix lacks; -3 is a different number
  // of columns or rows. The size is judged first, then the layer, then the slot: layer 4 with slot
  // 6 gives -2, and 9 with 9 on a matrix of one row gives -3.
  const std::vector<Case> cases = {
      {4, 2, 3, 5, 1, 0, -1}, {4, 2, 3, 5, 1, 6, -1}, {4, 2, 3, 3, 1, 4, -1},
      {4, 2, 3, 5, 0, 1, -2}, {4, 2, 3, 5, 4, 1, -2}, {4, 2, 2, 5, 3, 1, -2},
      {4, 2, 3, 5, 4, 6, -2}, {3, 2, 3, 5, 1, 1, -3}, {4, 1, 3, 5, 9, 9, -3},
  };
  for (const Case& c : cases) {
    TMat4D m;
    m.Resize(c.nc, c.nr, c.nl, c.nt);
    m.Fill(7);
    EventRecorder events;
    events.Attach(m);
    EXPECT_EQ(m.ReadLayer(name, c.layer, c.tslot), c.code) << c.layer << " " << c.tslot;
    EXPECT_TRUE(events.Log().empty());
    EXPECT_EQ(m.GetVal(1, 1, 1, 1), 7.0);
  }
}

TEST_F(Mat4DFile, ReadLayerOnBadFilesChangesNothing) {
  const std::string good = Mat4DFileBytes(4, 2, 3, 5);
  // Layer 3 of slot 5 starts at cell (4 * 3 + 2) * 8 = 112, so the second file holds only 7 bytes
  // of its first cell.
  for (const std::string& bytes : {good.substr(0, 300), good.substr(0, 4096 + 112 * 8 + 7),
                                   MatFileBytes({4, 2, 3, 5, "ints", 2}, std::vector<double>(60))}) {
    WriteBytes(name, bytes);
    TMat4D m;
    m.Resize(4, 2, 3, 5);
    m.Fill(7);
    EventRecorder events;
    events.Attach(m);
    EXPECT_EQ(m.ReadLayer(name, 3, 5), -4);
    EXPECT_TRUE(events.Log().empty());
    EXPECT_EQ(m.GetVal(1, 1, 3, 5), 7.0);
  }
  TMat4D m;
  EXPECT_EQ(m.ReadLayer(dir.File("none.mat"), 1, 1), -4);
}

// A layer as ReadLayer and Read4DLayer give it, on a layer of several records.
TEST(Mat4DFiles, ReadLayerAgreesWithRead4DLayer) {
  TempDir dir;
  const std::string name = dir.File("big.mat");
  // A layer has 70 * 45 = 3150 cells, or 25200 bytes.
  WriteBytes(name, Mat4DFileBytes(70, 45, 2, 3, 1.0));
  TMat4D m;
  m.Resize(70, 45, 2, 3);
  ASSERT_EQ(m.ReadLayer(name, 2, 3), 0);
  TDouble2DArray data;
  ASSERT_EQ(Read4DLayer(name, 2, 3, data), 0);
  TDouble2DArray mine;
  ASSERT_EQ(m.CopyLayerToArray(mine, 0, 0, 0, 0, 2, 3), 0);
  EXPECT_EQ(mine, data);
  EXPECT_EQ(m.GetVal(70, 45, 2, 3), 1.0 + 70 * 45 * 6 - 1);
}

// ---- Fingerprint ----

TEST(Mat4DFingerprint, OrderAndLayerSampling) {
  TMat4D m;
  std::string zero;
  for (int j = 0; j < 8; ++j) zero += "D202EF8D";
  // A new matrix is a single cell holding 0.0; the expected text is one group of 8 characters
  // repeated to 64.
  EXPECT_EQ(m.CRCofData(), zero);
  m.Resize(2, 3, 4, 2);
  m.FillSerial(1, 0.5);
  // Column outermost, then row, layer, time slot innermost; only layers that are multiples
  // of the step.
  auto byVector = [&m](int s) {
    // Builds the reference by listing the sampled cells in the expected order and taking the
    // fingerprint of the vector. The serial values all differ, so another order would show.
    TVector v;
    std::vector<double> cells;
    for (int x = 1; x <= 2; ++x)
      for (int y = 1; y <= 3; ++y)
        for (int z = s; z <= 4; z += s)
          for (int t = 1; t <= 2; ++t) cells.push_back(m.GetVal(x, y, z, t));
    v.Resize(int(cells.size()));
    v.CopyFrom(cells, 0, 0, 1);
    return v.CRCofData();
  };
  EXPECT_EQ(m.CRCofData(), byVector(1));
  // Steps below 1 count as 1.
  EXPECT_EQ(m.CRCofData(0), byVector(1));
  EXPECT_EQ(m.CRCofData(-3), byVector(1));
  EXPECT_EQ(m.CRCofData(5), byVector(2));  // lowered to 4 div 2
  EXPECT_EQ(m.CRCofData(2), byVector(2));
  EXPECT_NE(m.CRCofData(2), m.CRCofData(1));
}

TEST(Mat4DFingerprint, ProgressPerPixel) {
  TMat4D m;
  m.Resize(20, 10, 3, 2);
  std::vector<int> percents;
  m.OnPercentDone = [&](TObject*, int p) { percents.push_back(p); };
  m.CRCofData();
  // Layers and time slots do not add to the count; a pixel is one column and row pair, and the
  // first report comes after 2 of 200, which is 1 percent.
  ASSERT_EQ(percents.size(), 100u);  // 200 pixels, every second one
  EXPECT_EQ(percents.front(), 1);
  EXPECT_EQ(percents.back(), 100);
}

}  // namespace
}  // namespace qel
