/*
 * Checks the readers of binary matrix files against files built byte by byte in a temporary
 * directory. The first tests cover the header readers: which kinds of matrix each accepts, what it
 * assigns, and when it raises an error instead of returning false. The later ones read single
 * layers of four-dimensional files, either replacing an array or adding to it, and check the
 * result codes. In these files a 4096-byte header record is followed by the cells, with columns
 * running fastest, then rows, layers and time slots. Failing layer reads must leave the caller's
 * array as it was.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/support/fifo.h"
#include "tests/support/matfile_writer.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using qeltest::Mat4DFileBytes;
using qeltest::MatCellBytes;
using qeltest::MatFileBytes;
using qeltest::MatFileHeader;
using qeltest::MatHeaderRecord;
using qeltest::TempDir;
using qeltest::WriteBytes;

// The initial values differ from anything the tests write to a file, so an output that was never
// assigned can be recognised.
struct HeaderOut {
  int nc = -9, nr = -9, nl = -9, nt = -9, format = -9;
  std::string id = "untouched";
  bool operator==(const HeaderOut&) const = default;
};

// The four readers on one file: which accepts it, and the outputs each gives.
struct Verdicts {
  bool matrix, intmatrix, mat3d;
};

// o2 receives the outputs of the two-dimensional readers and o3 those of the three-dimensional
// one. o2 starts from fresh values on each call, whereas o3 keeps whatever the caller had in it.
Verdicts ReadAll(const std::string& name, HeaderOut& o2, HeaderOut& o3) {
  HeaderOut a, b;
  Verdicts v{};
  v.matrix = TMatrix::ReadBinaryHeader(name, a.nc, a.nr, a.id, a.format);
  v.intmatrix = TIntMatrix::ReadBinaryHeader(name, b.nc, b.nr, b.id, b.format);
  // Both readers must report the same header even where only one of them accepts the file.
  EXPECT_EQ(a, b);
  v.mat3d = TMat3D::ReadBinaryHeader(name, o3.nc, o3.nr, o3.nl, o3.nt, o3.id, o3.format);
  o2 = a;
  return v;
}

TEST(MatBinaryHeader, AcceptanceByKind) {
  TempDir dir;
  const std::string name = dir.File("m.mat");
  struct Case {
    MatFileHeader h;
    Verdicts want;
  };
  // The extents are columns, rows, layers and time slots. TMatrix and TIntMatrix take files with
  // zero layers, in format 1 and 2 respectively; TMat3D takes format 1 with layers but no time
  // slots. A file with time slots is refused by all three.
  const std::vector<Case> cases = {
      {{3, 2, 0, 0, "two-d", 1}, {true, false, false}},     {{3, 2, 0, 0, "ints", 2}, {false, true, false}},
      {{3, 2, 4, 0, "cube", 1}, {false, false, true}},      {{3, 2, 4, 5, "four-d", 1}, {false, false, false}},
      {{3, 2, 4, 0, "int cube", 2}, {false, false, false}}, {{3, 2, 0, 0, "odd format", 7}, {false, false, false}},
  };
  for (const Case& c : cases) {
    // The header record alone is enough here, as these readers do not need the cells.
    WriteBytes(name, MatHeaderRecord(c.h));
    HeaderOut o2, o3;
    const Verdicts v = ReadAll(name, o2, o3);
    EXPECT_EQ(v.matrix, c.want.matrix) << c.h.DataID;
    EXPECT_EQ(v.intmatrix, c.want.intmatrix) << c.h.DataID;
    EXPECT_EQ(v.mat3d, c.want.mat3d) << c.h.DataID;
    // The outputs are assigned whether accepted or not.
    EXPECT_EQ(o2, (HeaderOut{c.h.NrColumns, c.h.NrRows, -9, -9, c.h.Format, c.h.DataID})) << c.h.DataID;
    EXPECT_EQ(o3, (HeaderOut{c.h.NrColumns, c.h.NrRows, c.h.NrLayers, c.h.NrTimeSlots, c.h.Format, c.h.DataID}))
        << c.h.DataID;
  }
}

TEST(MatBinaryHeader, DataIDTakesItsLengthByte) {
  TempDir dir;
  const std::string name = dir.File("m.mat");
  // 255 is the longest text a length byte can describe. The zero character at its end must
  // survive, so the reader may not treat the text as zero-terminated.
  std::string id(255, 'x');
  id[0] = '\xE9';
  id[254] = '\0';
  WriteBytes(name, MatHeaderRecord({1, 1, 0, 0, id, 1}) + MatCellBytes({7.0}));
  HeaderOut o;
  EXPECT_TRUE(TMatrix::ReadBinaryHeader(name, o.nc, o.nr, o.id, o.format));
  EXPECT_EQ(o.id, id);
  WriteBytes(name, MatHeaderRecord({1, 1, 0, 0, "", 1}));
  EXPECT_TRUE(TMatrix::ReadBinaryHeader(name, o.nc, o.nr, o.id, o.format));
  EXPECT_EQ(o.id, "");
}

TEST(MatBinaryHeader, MissingShortAndUnreadableFiles) {
  TempDir dir;
  HeaderOut o, o3;
  // Missing (or a directory): false, outputs untouched.
  for (const std::string& name : {dir.File("none.mat"), dir.Path().string()}) {
    EXPECT_FALSE(ReadAll(name, o, o3).matrix);
    EXPECT_EQ(o, HeaderOut{});
    EXPECT_EQ(o3, HeaderOut{});
  }
  // Shorter than a record: read beyond the end.
  const std::string name = dir.File("short.mat");
  // One byte less than the 4096 of a full record.
  WriteBytes(name, MatHeaderRecord({3, 2, 0, 0, "x", 1}).substr(0, 4095));
  try {
    TMatrix::ReadBinaryHeader(name, o.nc, o.nr, o.id, o.format);
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 100);
  }
  EXPECT_THROW(TMat3D::ReadBinaryHeader(name, o.nc, o.nr, o.nl, o.nt, o.id, o.format), EInOutError);
  // Root can open a file whatever its mode, so the check would fail for that user.
  if (geteuid() != 0) {
    // The content is a complete header, so the refusal can come only from the mode.
    WriteBytes(name, MatHeaderRecord({3, 2, 0, 0, "x", 1}));
    chmod(name.c_str(), 0);
    try {
      TIntMatrix::ReadBinaryHeader(name, o.nc, o.nr, o.id, o.format);
      FAIL() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, 5);
    }
  }
}

// A FIFO named as a matrix file is refused at once (a blocking open would wait for a writer):
// the readers that raise give the I/O error 5 of a file that cannot be opened, the others their
// failure code.
TEST(MatBinaryHeader, FifoIsRefusedAtOnce) {
  TempDir dir;
  const std::string fifo = dir.File("fifo.mat");
  ASSERT_TRUE(qeltest::MakeFifo(fifo));
  // Turns a raised I/O error into its code, and a normal return into 0.
  auto ioCode = [](const std::function<void()>& Fn) {
    try {
      Fn();
    } catch (const EInOutError& e) {
      return e.ErrorCode;
    }
    return 0;
  };
  HeaderOut o;
  TDouble2DArray data = {{1.0}};
  // Each entry translates its reader's own way of failing into 5, so one loop can check them all.
  // The array is compared inside the entry as well, because a refused file must not alter it.
  const std::function<int()> readers[] = {
      [&] { return ioCode([&] { TMatrix::ReadBinaryHeader(fifo, o.nc, o.nr, o.id, o.format); }); },
      [&] { return ioCode([&] { TMat3D::ReadBinaryHeader(fifo, o.nc, o.nr, o.nl, o.nt, o.id, o.format); }); },
      [&] { return ioCode([&] { TMat4D(nullptr).ReadBinary(fifo, 1, 1); }); },
      [&] { return Read4DLayer(fifo, 1, 1, data) == -3 && data == TDouble2DArray{{1.0}} ? 5 : 0; },
      [&] { return Read4DLayerAndAccumulate(fifo, 1, 1, data) == -4 && data == TDouble2DArray{{1.0}} ? 5 : 0; },
      [&] {
        TMat4D m(nullptr);
        // Gives the matrix a cell for layer 1 and time slot 1, so that the file is the reason for
        // the failure and not the position.
        m.Resize(1, 1, 1, 1);
        return m.ReadLayer(fifo, 1, 1) == -4 ? 5 : 0;
      },
  };
  // Each reader runs in a child process, so one that blocks while opening the FIFO fails its check
  // instead of hanging the test.
  for (size_t i = 0; i < std::size(readers); ++i) EXPECT_EQ(qeltest::InChildWithin(readers[i]), 5) << i;
}

// ---- Layers of four-dimensional files ----

class Mat4DLayerFile : public ::testing::Test {
 protected:
  // 4 columns, 2 rows, 3 layers and 5 time slots: 120 cells that hold their running number from 0.
  void SetUp() override { WriteBytes(name, Mat4DFileBytes(4, 2, 3, 5)); }
  TempDir dir;
  // Initialised from dir, which therefore has to be declared first.
  const std::string name = dir.File("4d.mat");
};

// Data[x - 1][y - 1] of the layer starting at cell k0.
TDouble2DArray Layer(int nc, int nr, double k0) {
  TDouble2DArray d(static_cast<size_t>(nc), TDoubleArray(static_cast<size_t>(nr)));
  // The array is indexed by column first while the file stores whole rows. With 4 columns and k0 =
  // 80, d[1][1] is 80 + 4 + 1 = 85.
  for (int x = 0; x < nc; ++x)
    for (int y = 0; y < nr; ++y) d[x][y] = k0 + y * nc + x;
  return d;
}

TEST_F(Mat4DLayerFile, Read4DLayerReadsTheLayerAtItsRunningNumber) {
  // Starts with the wrong shape, so the reader has to resize it.
  TDouble2DArray data = {{1.0}};
  EXPECT_EQ(Read4DLayer(name, 2, 4, data), 0);
  EXPECT_EQ(data, Layer(4, 2, 80));  // ((4 - 1) * 3 + 1) * 8
  EXPECT_EQ(Read4DLayer(name, 3, 5, data), 0);
  // ((5 - 1) * 3 + 2) * 8 = 112, the last layer of the file.
  EXPECT_EQ(data, Layer(4, 2, 112));
  EXPECT_EQ(Read4DLayer(name, 1, 1, data), 0);
  EXPECT_EQ(data, Layer(4, 2, 0));
}

TEST_F(Mat4DLayerFile, Read4DLayerCodes) {
  struct Case {
    int layer, tslot, code;
  };
  // A time slot outside 1..5 gives -1 and a layer outside 1..3 gives -2. When both are wrong, as
  // in 4, 6, the layer decides.
  const std::vector<Case> cases = {{1, 0, -1}, {1, 6, -1}, {0, 1, -2}, {4, 5, -2}, {4, 6, -2}, {-1, -1, -2}};
  for (const Case& c : cases) {
    TDouble2DArray data = {{9.0}};
    EXPECT_EQ(Read4DLayer(name, c.layer, c.tslot, data), c.code) << c.layer << " " << c.tslot;
    EXPECT_EQ(data, (TDouble2DArray{{9.0}}));
  }
}

TEST_F(Mat4DLayerFile, Read4DLayerAndAccumulateAdds) {
  // Only the shape matters, as the values are overwritten with 0.5 next.
  TDouble2DArray data = Layer(4, 2, 0);
  for (auto& c : data)
    for (double& x : c) x = 0.5;
  EXPECT_EQ(Read4DLayerAndAccumulate(name, 2, 4, data), 0);
  EXPECT_EQ(Read4DLayerAndAccumulate(name, 2, 4, data), 0);
  TDouble2DArray want = Layer(4, 2, 80);
  // Two additions onto 0.5: the cell holding 80 ends as 160.5.
  for (auto& c : want)
    for (double& x : c) x = 2 * x + 0.5;
  EXPECT_EQ(data, want);
}

TEST_F(Mat4DLayerFile, Read4DLayerAndAccumulateCodes) {
  struct Case {
    int layer, tslot;
    TDouble2DArray data;
    int code;
  };
  const TDouble2DArray fits = Layer(4, 2, 0);
  // The codes are swapped compared with Read4DLayer: -1 is the layer and -2 the time slot, and the
  // time slot decides when both are wrong. -3 is an array whose shape is not exactly 4 columns of
  // 2 rows, since accumulating never resizes.
  const std::vector<Case> cases = {
      {0, 1, fits, -1},
      {4, 1, fits, -1},
      {1, 0, fits, -2},
      {0, 9, fits, -2},
      {1, 1, {}, -3},
      {1, 1, Layer(2, 4, 0), -3},
      {1, 1, Layer(4, 3, 0), -3},
      // Ragged: the first column fits, a later one does not.
      {1, 1, {{0, 0}, {0, 0}, {0, 0}, {0}}, -3},
  };
  for (const Case& c : cases) {
    TDouble2DArray data = c.data;
    EXPECT_EQ(Read4DLayerAndAccumulate(name, c.layer, c.tslot, data), c.code) << c.layer << " " << c.tslot;
    EXPECT_EQ(data, c.data);
  }
}

// Truncated and corrupted files: the reader's failure code, nothing changed, and no memory
// sized by the header.
TEST(Mat4DLayerFiles, TruncatedAndCorruptedFiles) {
  TempDir dir;
  const std::string name = dir.File("bad.mat");
  const std::string good = Mat4DFileBytes(4, 2, 3, 5);
  // Layer 3 of time slot 5 is the last one, so its final cell ends with the 120 cells at byte
  // 5056, and cutting one byte damages exactly that cell.
  const size_t lastCellEnd = 4096 + 120 * 8;
  struct Case {
    std::string what, bytes;
  };
  // Only 4096 bytes follow the header, whatever extents it claims.
  auto header = [](MatFileHeader h) { return MatHeaderRecord(h) + std::string(4096, '\0'); };
  // The huge extents would exhaust memory if arrays were sized before checking the file. Zero rows
  // do not help, because the outer array alone would need 2147483647 columns.
  const std::vector<Case> cases = {
      {"cut in the header", good.substr(0, 100)},
      {"cut before the layer's last cell", good.substr(0, lastCellEnd - 1)},
      {"header only", good.substr(0, 4096)},
      {"cells are integers", MatFileBytes({4, 2, 3, 5, "ints", 2}, std::vector<double>(60))},
      {"odd format", MatFileBytes({4, 2, 3, 5, "odd", 0}, std::vector<double>(120))},
      {"huge columns", header({2147483647, 2, 3, 5, "", 1})},
      {"huge columns and rows", header({2147483647, 2147483647, 3, 5, "", 1})},
      {"no rows, huge columns", header({2147483647, 0, 3, 5, "", 1})},
      {"negative extents", header({-4, -2, 3, 5, "", 1})},
  };
  for (const Case& c : cases) {
    WriteBytes(name, c.bytes);
    TDouble2DArray data = {{9.0}};
    EXPECT_EQ(Read4DLayer(name, 3, 5, data), -3) << c.what;
    EXPECT_EQ(data, (TDouble2DArray{{9.0}})) << c.what;
    TDouble2DArray acc = Layer(4, 2, 1);
    const int code = Read4DLayerAndAccumulate(name, 3, 5, acc);
    // Either code is accepted: extents that differ from acc may be noticed as a wrong shape before
    // the file itself is found bad.
    EXPECT_TRUE(code == -4 || code == -3) << c.what;
    EXPECT_EQ(acc, Layer(4, 2, 1)) << c.what;
  }
  // The last record need not be filled: a file ending right after its last cell reads.
  WriteBytes(name, good.substr(0, lastCellEnd));
  TDouble2DArray data;
  EXPECT_EQ(Read4DLayer(name, 3, 5, data), 0);
  EXPECT_EQ(data, Layer(4, 2, 112));
  EXPECT_EQ(Read4DLayer(dir.File("none.mat"), 1, 1, data), -3);
  // data still holds the 4 x 2 layer from the good read, as the failed read before this did not
  // change it.
  EXPECT_EQ(Read4DLayerAndAccumulate(dir.File("none.mat"), 1, 1, data), -4);
}

// Layers larger than a record, starting within one, read in several chunks.
TEST(Mat4DLayerFiles, LargeLayers) {
  TempDir dir;
  const std::string name = dir.File("big.mat");
  // Neither of the two layers' sizes is a multiple of the 512 doubles in a record: 33 * 1025 =
  // 33825 cells put the second layer 33 cells into one. The shapes also cover a single column and
  // very short columns.
  for (const auto& [nc, nr] : std::vector<std::pair<int, int>>{{700, 100}, {1, 40000}, {40000, 2}, {33, 1025}}) {
    WriteBytes(name, Mat4DFileBytes(nc, nr, 2, 1, 0.25));
    TDouble2DArray data;
    ASSERT_EQ(Read4DLayer(name, 2, 1, data), 0) << nc;
    EXPECT_EQ(data, Layer(nc, nr, 0.25 + double(nc) * nr)) << nc;
    TDouble2DArray acc = Layer(nc, nr, 0);
    ASSERT_EQ(Read4DLayerAndAccumulate(name, 1, 1, acc), 0) << nc;
    TDouble2DArray want = Layer(nc, nr, 0);
    // The array held k and the first layer holds k + 0.25, so the sum is 2k + 0.25, exact in a
    // double.
    for (auto& c : want)
      for (double& x : c) x = 2 * x + 0.25;
    EXPECT_EQ(acc, want) << nc;
  }
}

}  // namespace
}  // namespace qel
