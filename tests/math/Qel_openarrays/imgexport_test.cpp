/*
 * Checks the mapping of integer levels to colours and the export of a colour grid to an image file
 * or the clipboard. Exported images are read back and compared with the grid, in which a cell
 * becomes a square block of zoom x zoom pixels. The fixture supplies the shared grid, a temporary
 * folder and the block comparison. The clipboard is shared by the whole process, so tests that use
 * it clear it first.
 */
#include "qel/math/Qel_openarrays/imgexport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "qel/platform/graphics/graphics.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

TEST(ConvertToColorMap, LevelsAreClampedIntoTheTable) {
  TColorArray table;
  // Elements are numbered from 1: levels 0 and -5 take the first colour, and 99 takes the third.
  table.SetSize(3);
  table.SetColorElem(1, clRed);
  table.SetColorElem(2, clLime);
  table.SetColorElem(3, clBlue);
  TInt2DArray d = {{0, -5, 1}, {2, 3, 99}};
  EXPECT_EQ(ConvertToColorMap(d, &table), 0);
  EXPECT_EQ(d, (TInt2DArray{{clRed, clRed, clRed}, {clLime, clBlue, clBlue}}));
  TInt2DArray keep = {{1}};
  EXPECT_EQ(ConvertToColorMap(keep, nullptr), -2);
  EXPECT_EQ(keep, (TInt2DArray{{1}}));
  TInt2DArray none, noRows(2);
  EXPECT_EQ(ConvertToColorMap(none, &table), -1);
  // The table is null as well, but emptiness is reported first.
  EXPECT_EQ(ConvertToColorMap(noRows, nullptr), -1);
}

class SaveArrayAsImg_ : public ::testing::Test {
 protected:
  // Three columns, two rows of distinct colours.
  const TInt2DArray grid = {{clRed, clBlue}, {clLime, clBlack}, {clWhite, RGB(200, 100, 50)}};
  qeltest::TempDir dir;

  // The pixel of each cell's block, for every pixel of the bitmap.
  void ExpectBlocks(const TBitmap& B, int Zoom, int Tolerance) {
    // ASSERT here leaves just this helper, which is enough to keep the loop from running with
    // wrong dimensions.
    ASSERT_EQ(B.Width(), 3 * Zoom);
    ASSERT_EQ(B.Height(), 2 * Zoom);
    for (int y = 0; y < B.Height(); ++y)
      for (int x = 0; x < B.Width(); ++x) {
        // Integer division finds the cell of a pixel: at zoom 10, x = 27 belongs to column 2.
        // ScanLine takes the row first, the grid the column.
        const TColor want = grid[x / Zoom][y / Zoom], got = B.ScanLine(y)[x];
        for (int shift : {0, 8, 16})
          ASSERT_LE(std::abs(((want >> shift) & 0xFF) - ((got >> shift) & 0xFF)), Tolerance)
              << x << "," << y << " " << std::hex << got << " for " << want;
      }
  }
};

TEST_F(SaveArrayAsImg_, FilesDecodeBackToTheGrid) {
  struct Case {
    // The mixed-case names show that the extension is matched without regard to case.
    std::string name;
    int zoom;
    int tolerance;
  } cases[] = {{"grid.bmp", 1, 0}, {"grid.PNG", 2, 0}, {"grid.png", 10, 0}, {"grid.Jpg", 8, 0}};
  for (const auto& c : cases) {
    const std::string file = dir.File(c.name);
    ASSERT_EQ(SaveArrayAsImg(file, grid, c.zoom), 0) << c.name;
    const std::string ext = c.name.substr(c.name.size() - 3);
    if (ext == "bmp") {
      TBitmap b;
      b.LoadFromFile(file);
      ExpectBlocks(b, c.zoom, 0);
    } else if (ext == "PNG" || ext == "png") {
      TPngImage p;
      p.LoadFromFile(file);
      ExpectBlocks(p.AsBitmap(), c.zoom, 0);
    } else {
      // JPEG is lossy: blocks of 8 x 8 pixels keep their colour up to rounding and the chroma
      // subsampling of neighbouring blocks.
      TJPEGImage j;
      j.LoadFromFile(file);
      ASSERT_EQ(j.Width(), 24);
      ASSERT_EQ(j.Height(), 16);
      for (int cx = 0; cx < 3; ++cx)
        for (int cy = 0; cy < 2; ++cy) {
          // Samples a pixel in the middle of the block, away from the edges where neighbouring
          // colours bleed in.
          const TColor want = grid[cx][cy], got = j.AsBitmap().ScanLine(cy * 8 + 4)[cx * 8 + 4];
          for (int shift : {0, 8, 16})
            EXPECT_LE(std::abs(((want >> shift) & 0xFF) - ((got >> shift) & 0xFF)), 40)
                << cx << "," << cy << std::hex << " " << got << " for " << want;
        }
    }
  }
}

TEST_F(SaveArrayAsImg_, EmptyNameGoesToTheClipboard) {
  // Without this, a bitmap left by earlier use could satisfy the format check.
  Clipboard()->Clear();
  ASSERT_EQ(SaveArrayAsImg("", grid, 3), 0);
  ASSERT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  TBitmap b;
  b.Assign(Clipboard());
  ExpectBlocks(b, 3, 0);
  Clipboard()->Clear();
}

// The codes reveal the order of the checks: an unsupported extension gives -1 even with a bad
// zoom, a bad zoom outranks an absent extension, and an empty grid comes last with -3. Zoom 11 is
// refused while 10 works above. The dot in a.d/noext belongs to the folder and is no extension.
TEST_F(SaveArrayAsImg_, RefusalsWriteNothing) {
  struct Case {
    std::string name;
    TInt2DArray data;
    int zoom;
    int result;
  } cases[] = {
      {"a.gif", grid, 2, -1}, {"a.png", grid, 11, -2},    {"a.png", grid, 0, -2},  {"a.gif", grid, 11, -1},
      {"noext", grid, 1, -1}, {"a.d/noext", grid, 1, -1}, {"noext", grid, 11, -2}, {"noext", {}, 1, -1},
      {"a.png", {}, 1, -3},   {"a.bmp", {{}, {}}, 1, -3}, {"a.jpeg", grid, 1, -1},
  };
  for (const auto& c : cases) {
    const std::string file = dir.File(c.name);
    EXPECT_EQ(SaveArrayAsImg(file, c.data, c.zoom), c.result) << c.name << " " << c.zoom;
    EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
  }
  Clipboard()->Clear();
  EXPECT_EQ(SaveArrayAsImg("", TInt2DArray{}, 1), -3);
  EXPECT_EQ(SaveArrayAsImg("", grid, 0), -2);
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
}

TEST_F(SaveArrayAsImg_, SystemColoursAndRaggedGrids) {
  // A cell holding a system colour gets its RGB value; a cell a ragged grid lacks stays white.
  const TInt2DArray d = {{clBtnFace, clRed}, {clBlack}};
  const std::string file = dir.File("sys.bmp");
  ASSERT_EQ(SaveArrayAsImg(file, d, 1), 0);
  TBitmap b;
  b.LoadFromFile(file);
  // The system colour is resolved before it is written, since a bitmap file stores plain RGB
  // values.
  EXPECT_EQ(b.ScanLine(0)[0], ColorToRGB(clBtnFace));
  EXPECT_EQ(b.ScanLine(1)[0], clRed);
  EXPECT_EQ(b.ScanLine(0)[1], clBlack);
  EXPECT_EQ(b.ScanLine(1)[1], clWhite);
}

TEST_F(SaveArrayAsImg_, FileErrorsReachTheCaller) {
  // A folder that does not exist leads to an exception, not a return code, so callers must handle
  // both.
  EXPECT_THROW(SaveArrayAsImg(dir.File("missing/folder/a.png"), grid, 1), Exception);
}

}  // namespace
}  // namespace qel
