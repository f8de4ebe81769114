// The generated element tables against what the element data document gives.
#include "qel/chem/Qel_CData/internal/tables.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "qel/chem/Qel_CData.h"

namespace qel::CData_internal {
namespace {

TEST(ElementTables, RowCountsAndSymbolsInOrder) {
  const std::string symbols =
      "H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga Ge As Se Br Kr "
      "Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb "
      "Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am Cm Bk Cf Es Fm Md No Lr";
  std::istringstream in(symbols);
  std::string sym;
  int z = 0;
  while (in >> sym) {
    ++z;
    // This must come before the row access and must be an ASSERT, which leaves the test: a surplus
    // symbol would otherwise index past the end of ElementRows.
    ASSERT_LE(z, kNumElements);
    EXPECT_EQ(ElementRows[z - 1].Symbol, sym) << z;
    EXPECT_EQ(AtomicNumber(sym), z);
  }
  EXPECT_EQ(z, kNumElements);
  EXPECT_EQ(kNumEDXRecords, 92 - 4 + 1);
  // Fragment codes run from 128 to 255, so 128 entries use up the upper half of a byte and a
  // further fragment would have no code.
  EXPECT_EQ(std::size(NameFragments), 128u);
}

TEST(ElementTables, FieldWidthsAndNames) {
  std::set<std::string_view> names;
  for (const auto& r : ElementRows) {
    EXPECT_LE(r.Symbol.size(), 3u);
    EXPECT_LE(r.Name.size(), 12u);
    EXPECT_LE(r.ShortConfig.size(), 22u);
    // The nominal mass has to be the exact mass rounded to the nearest integer, as with 96.905 and
    // 97 for element 43.
    EXPECT_GT(r.ExactMass, r.NominalMass - 0.5) << r.Symbol;
    EXPECT_LT(r.ExactMass, r.NominalMass + 0.5) << r.Symbol;
    names.insert(r.Name);
  }
  // The set drops duplicates, so a size of 103 means that no two elements share a name.
  EXPECT_EQ(names.size(), 103u);
  // The library's own spellings.
  EXPECT_EQ(CElemName(3), "litium");
  EXPECT_EQ(CElemName(9), "flourine");
  EXPECT_EQ(CElemName(23), "vanadin");
  EXPECT_EQ(CElemName(61), "prometium");
  EXPECT_EQ(CElemName(89), "actinum");
  EXPECT_EQ(CElemName(103), "lawrencium");
}

TEST(ElementTables, EdxRecordsHold147Lines) {
  int positive = 0;
  for (int i = 0; i < kNumEDXRecords; ++i) {
    EXPECT_EQ(EDXLines[i].Z, kFirstEDXElement + i);
    // Each comparison adds 0 or 1, so an element contributes up to three lines.
    positive += (EDXLines[i].Ka > 0) + (EDXLines[i].La > 0) + (EDXLines[i].Ma > 0);
  }
  EXPECT_EQ(positive, 147);
}

// Equal lengths may stand in any order, but a longer fragment must not follow a shorter one, or
// "benz" could be tried before "benzoyl".
TEST(ElementTables, FragmentsLongestFirst) {
  for (int i = 1; i < kNumFragments; ++i) EXPECT_GE(NameFragments[i - 1].size(), NameFragments[i].size()) << i;
  EXPECT_EQ(NameFragments[0], "benzoyl");
  EXPECT_EQ(NameFragments[127], "in");
}

TEST(ElementTables, LayoutPlacesEveryElementOnce) {
  std::set<int> seen;
  for (uint8_t v : PeriodicLayout) {
    // Zero marks an empty cell and may repeat. For other values insert reports false on a second
    // occurrence, which names the duplicate, while the final size reveals a missing element.
    if (v == 0) continue;
    EXPECT_TRUE(seen.insert(v).second) << int(v);
  }
  EXPECT_EQ(seen.size(), 103u);
}

}  // namespace
}  // namespace qel::CData_internal
