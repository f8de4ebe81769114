#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "qel/base/Qel_qelcolors.h"
#include "qel/platform/rtl/random.h"
#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

// Asymmetric channels everywhere, so a red/blue swap shows.
constexpr TColor kA = RGB(0x12, 0x34, 0x56);

class ColorArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ca.SetName("Pal");
    ca.OnChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, &ca);
      ++changes;
    };
  }
  // Entries 1..n set to RGB(i, 2i, 3i).
  void Ramp(int n) {
    ca.Resize(n);
    for (int i = 1; i <= n; ++i) ca.SetColorElem(i, RGB(i, 2 * i, 3 * i));
    changes = 0;
  }
  std::vector<TColor> Entries() const {
    std::vector<TColor> v;
    for (int i = 1; i <= ca.Size(); ++i) v.push_back(ca.GetColorElem(i));
    return v;
  }

  TColorArray ca;
  int changes = 0;
};

TEST_F(ColorArrayTest, CreatedWithTheRainbow) {
  TColorArray fresh;
  EXPECT_EQ(fresh.Size(), 1000);
  EXPECT_EQ(fresh.GetColorElem(1), ColorArray_Rainbow[0]);
  EXPECT_EQ(fresh.GetColorElem(100), ColorArray_Rainbow[1]);
  EXPECT_EQ(fresh.GetColorElem(1000), ColorArray_Rainbow[10]);
  fresh.Fill(clRed);
  fresh.Restore();  // the backup holds the rainbow
  EXPECT_EQ(fresh.GetColorElem(1000), ColorArray_Rainbow[10]);
}

TEST_F(ColorArrayTest, IndicesAreClampedOnReadAndIgnoredOnWrite) {
  Ramp(10);
  EXPECT_EQ(ca.GetColorElem(0), RGB(1, 2, 3));
  EXPECT_EQ(ca.GetColorElem(-7), RGB(1, 2, 3));
  EXPECT_EQ(ca.GetColorElem(15), RGB(10, 20, 30));
  EXPECT_EQ(ca.ColorElem(4), RGB(4, 8, 12));
  ca.SetColorElem(0, kA);
  ca.SetColorElem(11, kA);
  ca.SetColorElem(-1, kA);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(ca.GetColorElem(1), RGB(1, 2, 3));
  ca.SetColorElem(10, kA);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ca.GetColorElem(10), kA);
}

TEST_F(ColorArrayTest, Resize) {
  Ramp(10);
  EXPECT_FALSE(ca.Resize(0));
  EXPECT_TRUE(ca.Resize(10));
  EXPECT_EQ(changes, 0);
  ca.SetSize(-3);
  EXPECT_EQ(ca.Size(), 10);
  ca.Backup();
  EXPECT_TRUE(ca.Resize(12));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ca.GetColorElem(10), RGB(10, 20, 30));
  EXPECT_EQ(ca.GetColorElem(12), 0);
  ca.SetSize(3);
  EXPECT_EQ(Entries(), (std::vector<TColor>{RGB(1, 2, 3), RGB(2, 4, 6), RGB(3, 6, 9)}));
  ca.Restore();  // the backup follows the size
  EXPECT_EQ(ca.Size(), 3);
}

TEST_F(ColorArrayTest, FillByInterpolation) {
  ca.Resize(5);
  changes = 0;
  const TColor one[] = {kA};
  ca.Fill(clWhite);
  ca.FillByInterpolation(0, one);
  EXPECT_EQ(changes, 1);  // the Fill only
  EXPECT_EQ(ca.GetColorElem(3), clWhite);
  ca.FillByInterpolation(0, {RGB(0, 0, 100), RGB(200, 100, 0)});
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(Entries(), (std::vector<TColor>{RGB(40, 20, 80), RGB(80, 40, 60), RGB(120, 60, 40), RGB(160, 80, 20),
                                            RGB(200, 100, 0)}));
}

TEST_F(ColorArrayTest, QuantisedFillKeepsIndicesInTheColourList) {
  ca.Resize(1000);
  ca.FillByInterpolation(4, ColorArray_Rainbow);
  const auto e = Entries();
  EXPECT_LE(std::set<TColor>(e.begin(), e.end()).size(), 5u);
  // More colours than entries: a quantised step of 0 must not reach before the first colour.
  ca.Resize(3);
  ca.FillByInterpolation(1, ColorArray_Contrast);
  EXPECT_EQ(ca.GetColorElem(1), ColorArray_Contrast[0]);
}

TEST_F(ColorArrayTest, LogTransform) {
  Ramp(10);
  ca.LogTransform(0);
  EXPECT_EQ(ca.GetColorElem(7), RGB(7, 14, 21));
  ca.LogTransform(std::nan(""));
  EXPECT_EQ(ca.GetColorElem(7), RGB(7, 14, 21));
  ca.LogTransform(5);  // clamped to 1
  const int expect[] = {1, 4, 6, 7, 8, 9, 9, 10, 10, 10};
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(ca.GetColorElem(i), RGB(expect[i - 1], 2 * expect[i - 1], 3 * expect[i - 1])) << i;
  EXPECT_EQ(changes, 3);
  // A single entry has nothing to stretch.
  ca.Resize(1);
  ca.SetColorElem(1, kA);
  ca.LogTransform(1);
  EXPECT_EQ(ca.GetColorElem(1), kA);
}

TEST_F(ColorArrayTest, WholeTableTransforms) {
  Ramp(3);
  ca.MirrorColors();
  EXPECT_EQ(Entries(), (std::vector<TColor>{RGB(3, 6, 9), RGB(2, 4, 6), RGB(1, 2, 3)}));
  ca.ReverseRGB();
  EXPECT_EQ(ca.GetColorElem(1), RGB(9, 6, 3));
  ca.InvertColors();
  EXPECT_EQ(ca.GetColorElem(1), RGB(246, 249, 252));
  EXPECT_EQ(changes, 3);
  ca.Backup();  // no event
  EXPECT_EQ(changes, 3);
  ca.Fill(clRed);
  ca.Restore();
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(ca.GetColorElem(1), RGB(246, 249, 252));
}

TEST_F(ColorArrayTest, ColorToIndex) {
  Ramp(5);
  ca.SetColorElem(4, RGB(2, 4, 6));  // a tie with entry 2
  double d = -1;
  EXPECT_EQ(ca.ColorToIndex(RGB(2, 4, 6), d), 2);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(ca.ColorToIndex(RGB(5, 10, 16), d), 5);
  EXPECT_DOUBLE_EQ(d, RGBColorDistance(RGB(5, 10, 16), RGB(5, 10, 15)));
  ca.Fill(clWhite);
  EXPECT_EQ(ca.ColorToIndex(clBlack, d), 1);
  EXPECT_EQ(d, 1);
}

TEST_F(ColorArrayTest, CopyFrom) {
  TColorArray src;
  src.Resize(5);
  for (int i = 1; i <= 5; ++i) src.SetColorElem(i, RGB(0, 0, i));
  ca.Resize(10);
  ca.Fill(0);
  changes = 0;
  ca.CopyFrom(nullptr, 1, 5, 1);
  EXPECT_EQ(changes, 0);
  ca.CopyFrom(&src, 4, 100, 9);  // 4..5 to 9..10
  ca.CopyFrom(&src, 3, -2, -1);  // swapped to 1..3, to -1..1
  EXPECT_EQ(Entries(), (std::vector<TColor>{RGB(0, 0, 3), 0, 0, 0, 0, 0, 0, 0, RGB(0, 0, 4), RGB(0, 0, 5)}));
  EXPECT_EQ(changes, 2);
  // Within one table the range is read before it is written.
  Ramp(7);
  ca.CopyFrom(&ca, 1, 4, 3);
  const int expect[] = {1, 2, 1, 2, 3, 4, 7};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(GetRValue(ca.GetColorElem(i)), expect[i - 1]) << i;
}

TEST_F(ColorArrayTest, AssignAndIsEqual) {
  Ramp(4);
  ca.Backup();
  TColorArray other;
  int otherChanges = 0;
  other.OnChange = [&](TObject*) { ++otherChanges; };
  EXPECT_FALSE(other.IsEqual(&ca));
  EXPECT_FALSE(ca.IsEqual(nullptr));
  other.Assign(&ca);
  EXPECT_EQ(otherChanges, 0);
  EXPECT_TRUE(other.IsEqual(&ca));
  other.Fill(0);
  other.Restore();  // the backup came along
  EXPECT_TRUE(other.IsEqual(&ca));
  TStringList list;
  EXPECT_THROW(ca.Assign(&list), EConvertError);
  EXPECT_THROW(list.Assign(&ca), EConvertError);
}

class PaletteFileTest : public ColorArrayTest {
 protected:
  qeltest::TempDir dir;
  std::string file = dir.File("pal.txt");
};

TEST_F(PaletteFileTest, WriteLayoutAndReadBack) {
  Ramp(4);
  ca.SetColorElem(2, kA);
  ASSERT_TRUE(ca.StoreOnFile(3, 0, file));  // swapped to 0..3, raised to 1
  EXPECT_EQ(qeltest::ReadBytes(file), "1 3\r\n00030201\r\n00563412\r\n00090603\r\n");
  TColorArray back;
  int backChanges = 0;
  back.OnChange = [&](TObject*) { ++backChanges; };
  ASSERT_TRUE(back.LoadFromFile(file, true));
  EXPECT_EQ(back.Size(), 3);
  EXPECT_EQ(back.GetColorElem(2), kA);
  EXPECT_EQ(back.GetColorElem(3), RGB(3, 6, 9));
  EXPECT_GE(backChanges, 1);
}

TEST_F(PaletteFileTest, ReaderEdgeCases) {
  Ramp(5);
  // A header larger than the table without AdjustSize: false, nothing changed, still an event.
  qeltest::WriteBytes(file, "1 6\r\n000000FF\r\n");
  EXPECT_FALSE(ca.LoadFromFile(file, false));
  EXPECT_EQ(ca.GetColorElem(1), RGB(1, 2, 3));
  EXPECT_EQ(changes, 1);
  // Lines with '$', unreadable lines and missing lines leave their entries; indices below 1 skip.
  qeltest::WriteBytes(file, "0 4\r\n00000001\r\n$00563412\r\nzz\r\n");
  EXPECT_TRUE(ca.LoadFromFile(file, false));
  EXPECT_EQ(Entries(), (std::vector<TColor>{kA, RGB(2, 4, 6), RGB(3, 6, 9), RGB(4, 8, 12), RGB(5, 10, 15)}));
  // A huge range in a short file ends at the end of the file.
  qeltest::WriteBytes(file, "-2000000000 2\r\n00000001\r\n");
  EXPECT_TRUE(ca.LoadFromFile(file, false));
  for (const char* bad : {"", "x 3\r\n", "3\r\n", "1 -\r\n"}) {
    qeltest::WriteBytes(file, bad);
    EXPECT_FALSE(ca.LoadFromFile(file, true)) << bad;
  }
  // A FIFO is refused at once (a blocking open would wait for a writer).
  const std::string fifo = file + ".fifo";
  ASSERT_TRUE(qeltest::MakeFifo(fifo));
  EXPECT_EQ(qeltest::InChildWithin([&] { return ca.LoadFromFile(fifo, true) ? 0 : 1; }), 1);
  EXPECT_EQ(ca.Size(), 5);
  EXPECT_FALSE(ca.LoadFromFile(dir.File("missing.txt"), true));
}

// With AdjustSize the file must hold what its header asks for: a line per entry, and a line
// per entry added to the table. Refused headers change nothing and fire nothing; they never
// allocate what the header names.
TEST_F(PaletteFileTest, HeadersTheFileCannotHoldAreRefused) {
  Ramp(5);
  changes = 0;
  for (const char* bad : {"1 2147483647\r\n00000001\r\n", "2147483640 2147483647\r\n00000001\r\n",
                          "1 6\r\n00000001\r\n00000002\r\n", "4 40\r\n00000001\r\n"}) {
    qeltest::WriteBytes(file, bad);
    EXPECT_FALSE(ca.LoadFromFile(file, true)) << bad;
  }
  EXPECT_EQ(ca.Size(), 5);
  EXPECT_EQ(ca.GetColorElem(1), RGB(1, 2, 3));
  EXPECT_EQ(changes, 0);
  // A partial palette grows the table by the entries its lines fill.
  qeltest::WriteBytes(file, "5 7\r\n00000005\r\n00000006\r\n00000007\r\n");
  EXPECT_TRUE(ca.LoadFromFile(file, true));
  EXPECT_EQ(ca.Size(), 7);
  EXPECT_EQ(ca.GetColorElem(4), RGB(4, 8, 12));
  EXPECT_EQ(ca.GetColorElem(7), 7);
  // Shrinking needs only the lines of the range.
  qeltest::WriteBytes(file, "2 3\r\n00000002\r\nzz\r\n");
  EXPECT_TRUE(ca.LoadFromFile(file, true));
  EXPECT_EQ(ca.Size(), 3);
  EXPECT_EQ(Entries(), (std::vector<TColor>{RGB(1, 2, 3), 2, RGB(3, 6, 9)}));
  EXPECT_FALSE(ca.StoreOnFile(1, 5, dir.File("no/such/dir.txt")));
}

TEST_F(PaletteFileTest, WriterOnAnOpenFile) {
  Ramp(3);
  TextFile f(file);
  f.Rewrite();
  f.WriteLn("head");
  EXPECT_TRUE(ca.WriteToOpenTextFile(f, 2, 99));
  f.CloseFile();
  EXPECT_EQ(qeltest::ReadBytes(file), "head\r\n2 3\r\n00060402\r\n00090603\r\n");
  TextFile closed(file);
  EXPECT_FALSE(ca.WriteToOpenTextFile(closed, 1, 3));
  EXPECT_FALSE(ca.ReadFromOpenTextFile(closed, true));
}

TEST(ColorUnit, StartedByThePackage) { EXPECT_NE(Qel_qelcolors_Unit.Counter(), 0); }

}  // namespace
}  // namespace qel
