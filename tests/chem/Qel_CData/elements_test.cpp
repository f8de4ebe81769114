/*
 * Checks the per-element queries of Qel_CData: symbols, names, masses, radii, electron
 * configurations, table positions and EDX lines. Most queries take an atomic number, and one
 * outside the table yields zero or an empty string rather than an error. The EDX query has two
 * forms, one for the lines of a single element and one that gathers the lines of all elements
 * within an energy window.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/chem/Qel_CData.h"

namespace qel {
namespace {

TEST(ElementData, LookupsByNumber) {
  EXPECT_EQ(AtomicNumber("Cl"), 17);
  EXPECT_EQ(AtomicNumber("CL"), 0);
  EXPECT_EQ(AtomicNumber(" Cl"), 0);
  EXPECT_EQ(AtomicNumber(""), 0);
  EXPECT_EQ(CElemSymb(104), "");
  EXPECT_EQ(CElemSymb(0), "");
  EXPECT_EQ(CElemName(-1), "");
  // Element 43 has no chemical weight but does have exact and integer masses, so a zero from
  // ChemAtWeight does not prove that the number is out of range.
  EXPECT_EQ(ChemAtWeight(43), 0.0);
  EXPECT_EQ(ExactAtWeight(43), 96.905);
  EXPECT_EQ(IntAtWeight(43), 97);
  EXPECT_EQ(IntAtWeight(100), 257);
  EXPECT_EQ(ChemAtWeight(6), 12.01115);
  EXPECT_EQ(ExactAtWeight(6), 12.0);
  for (int z : {0, 104, -5}) {
    EXPECT_EQ(IntAtWeight(z), 0);
    EXPECT_EQ(ExactAtWeight(z), 0.0);
    EXPECT_EQ(ChemAtWeight(z), 0.0);
    EXPECT_EQ(NumOuterElectrons(z), 0);
    EXPECT_EQ(ShortElectronConfig(z), "");
    EXPECT_EQ(FullElectronConfig(z), "");
  }
}

TEST(ElementData, RadiiAndOuterElectrons) {
  EXPECT_DOUBLE_EQ(VDWRadius(6), 1.8);
  EXPECT_DOUBLE_EQ(VDWRadius(1), 1.2);
  EXPECT_DOUBLE_EQ(VDWRadius(53), 2.15);
  EXPECT_EQ(VDWRadius(54), 0.0);
  EXPECT_EQ(VDWRadius(2), 0.0);
  EXPECT_EQ(VDWRadius(0), 0.0);
  const struct {
    int Z, Outer;
  } cases[] = {{1, 1},  {2, 2},  {43, 2}, {46, 0}, {57, 2}, {77, 2},
               {78, 1}, {79, 1}, {80, 2}, {86, 8}, {87, 1}, {103, 2}};
  // Element 46 gives 0 because its configuration ends in 4d10 with no 5s electrons.
  for (const auto& c : cases) EXPECT_EQ(NumOuterElectrons(c.Z), c.Outer) << c.Z;
}

TEST(ElementData, ElectronConfigurations) {
  EXPECT_EQ(ShortElectronConfig(26), "[Ar] 3d6 4s2");
  EXPECT_EQ(FullElectronConfig(26), "1s2 2s2 2p6 3s2 3p6 3d6 4s2");
  EXPECT_EQ(FullElectronConfig(1), "1s1");
  EXPECT_EQ(FullElectronConfig(2), "1s2");
  EXPECT_EQ(FullElectronConfig(3), "1s2 2s1");
  EXPECT_EQ(FullElectronConfig(46), "1s2 2s2 2p6 3s2 3p6 3d10 4s2 4p6 4d10");
  EXPECT_EQ(FullElectronConfig(103), "1s2 2s2 2p6 3s2 3p6 3d10 4s2 4p6 4d10 5s2 5p6 4f14 5d10 6s2 6p6 5f14 6d1 7s2");
}

TEST(ElementData, PeriodicPositions) {
  const struct {
    int Z, Col, Row;
  } cases[] = {{58, 4, 7}, {57, 2, 5}, {1, 0, 0},    {2, 17, 0}, {5, 12, 1},  {18, 17, 2}, {72, 3, 5},
               {89, 2, 6}, {90, 4, 8}, {103, 17, 8}, {0, 0, 0},  {104, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    // The values of -9 show that both outputs are written even for an invalid number. Such a
    // number gives (0, 0), the same cell as hydrogen, so callers cannot tell the two apart by
    // position.
    int32_t col = -9, row = -9;
    PerSysCoord(c.Z, col, row);
    EXPECT_EQ(col, c.Col) << c.Z;
    EXPECT_EQ(row, c.Row) << c.Z;
  }
}

TEST(ElementData, EdxLinesOfOneElement) {
  const struct {
    int Z, Answer;
    double Ka, La, Ma;
  } cases[] = {{47, 1, 0, 2.984, 0},      {3, -1, 0, 0, 0},         {93, -1, 0, 0, 0},       {4, 1, 0.11, 0, 0},
               {92, 2, 0, 13.612, 3.164}, {26, 2, 6.398, 0.705, 0}, {49, 2, 0, 3.286, 0.368}};
  for (const auto& c : cases) {
    // The answer is the number of non-zero lines, or -1 for an element without a record, such as 3
    // or 93. Starting at 9 proves that absent lines are set to 0 in both cases.
    double ka = 9, la = 9, ma = 9;
    EXPECT_EQ(GetEDXLines(c.Z, ka, la, ma), c.Answer) << c.Z;
    EXPECT_EQ(ka, c.Ka) << c.Z;
    EXPECT_EQ(la, c.La) << c.Z;
    EXPECT_EQ(ma, c.Ma) << c.Z;
  }
}

TEST(ElementData, EdxLinesInAWindowAreSortedWithTheirElements) {
  TDoubleArray e;
  TIntArray z;
  EXPECT_EQ(GetEDXLines(6.39, 6.41, e, z), 1);
  EXPECT_EQ(e, TDoubleArray{6.398});
  EXPECT_EQ(z, TIntArray{26});

  // K, L and M lines of different elements interleave: the elements follow their lines.
  EXPECT_EQ(GetEDXLines(2.0, 2.2, e, z), 6);
  EXPECT_EQ(e, (TDoubleArray{2.013, 2.042, 2.048, 2.12, 2.166, 2.195}));
  EXPECT_EQ(z, (TIntArray{15, 40, 78, 79, 41, 80}));

  // The window starts at 0, yet absent lines, stored as 0, are not counted: 147 is the number of
  // positive entries in the table.
  EXPECT_EQ(GetEDXLines(0, 100, e, z), 147);
  for (size_t i = 1; i < e.size(); ++i) EXPECT_LE(e[i - 1], e[i]);

  // Leftovers of unequal length show that a reversed window empties both arrays instead of leaving
  // old results.
  e = {1, 2};
  z = {3};
  EXPECT_EQ(GetEDXLines(5, 4, e, z), 0);
  EXPECT_TRUE(e.empty());
  EXPECT_TRUE(z.empty());
}

}  // namespace
}  // namespace qel
