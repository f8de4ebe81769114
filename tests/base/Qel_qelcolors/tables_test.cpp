/*
 * Checks the colour tables entry by entry. Names and values lie in two parallel arrays, so a test
 * finds the index of a name and reads the value at the same index. Fixed positions near the start,
 * middle and end of the tables would show an entry that was added, lost or moved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "qel/base/Qel_qelcolors.h"
#include "qel/platform/rtl/random.h"
#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

int IndexOfName(std::string_view Name) {
  for (int i = 0; i < 466; ++i)
    if (AllQELColorNames[i] == Name) return i;
  // A name that is not in the table gives -1, which the caller must rule out before using it as an
  // index.
  return -1;
}

TEST(ColorTables, BasicEntriesX11ValuesAndOverrides) {
  struct Case {
    std::string_view name;
    TColor value;
  } cases[] = {
      {"Black", clBlack},
      {"Maroon", clMaroon},
      {"Navy", clNavy},
      {"Aqua", clAqua},
      {"Cream", clCream},
      {"MedGray", clMedGray},
      {"AliceBlue", RGB(0xF0, 0xF8, 0xFF)},
      {"DarkOrange3", RGB(205, 102, 0)},
      {"LightGoldenRod", RGB(238, 221, 130)},
      {"Crimson", RGB(0xDC, 0x14, 0x3C)},
      {"Bronze", RGB(0x99, 0x88, 0x77)},
      {"SkyBlue", clSkyBlue},
      {"SkyBlue1", RGB(0x87, 0xCE, 0xEB)},
      {"WebMaroon", clMaroon},
      {"YellowGreen", RGB(154, 205, 50)},
  };
  for (const auto& c : cases) {
    const int i = IndexOfName(c.name);
    // The assertion ends the test here, since the next line would otherwise read in front of the
    // array.
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(AllQELColors[i], c.value) << c.name;
  }
  EXPECT_EQ(AllQELColorNames[0], "Black");
  EXPECT_EQ(AllQELColorNames[19], "AliceBlue");
  EXPECT_EQ(AllQELColorNames[465], "YellowGreen");
  // There are fewer distinct values than the 466 names because some names share a colour, such as
  // Maroon and WebMaroon.
  EXPECT_EQ(std::set<TColor>(std::begin(AllQELColors), std::end(AllQELColors)).size(), 417u);
}

TEST(ColorTables, X11AndPredefined) {
  EXPECT_EQ(X11Colors[0], RGB(0xF0, 0xF8, 0xFF));  // AliceBlue
  EXPECT_EQ(X11Colors[2], clAqua);
  EXPECT_EQ(X11Colors[19], RGB(0xDC, 0x14, 0x3C));  // Crimson
  EXPECT_EQ(X11Colors[144], RGB(154, 205, 50));     // YellowGreen
  EXPECT_EQ(PredefinedColors[16], clMoneyGreen);
  EXPECT_EQ(PredefinedColors[17], clSkyBlue);
  EXPECT_EQ(PredefinedColors[18], clCream);
  EXPECT_EQ(PredefinedColors[20], static_cast<TColor>(0xFF00000Au));
  EXPECT_EQ(PredefinedColors[29], clDefault);
  EXPECT_EQ(PredefinedColors[40], clNone);
  EXPECT_EQ(PredefinedColors[46], static_cast<TColor>(0xFF000008u));
  EXPECT_EQ(ColorArray_Rainbow[2], RGB(0x00, 0x12, 0xEF));
}

}  // namespace
}  // namespace qel
