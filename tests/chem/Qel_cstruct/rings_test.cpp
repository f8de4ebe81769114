#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/chem/Qel_cform/unit.h"
#include "qel/chem/Qel_cstruct.h"
#include "tests/chem/Qel_cstruct/ctab_fixtures.h"

namespace qel {
namespace {

using qeltest::BondSpec;
using qeltest::BuildCTab;
using qeltest::RingBonds;

constexpr int C = 6, N = 7, O = 8, H = 1, Cl = 17, Na = 11;

void Benzene(TCTab& t) { BuildCTab(t, std::vector<int>(6, C), RingBonds(1, 6, true)); }

void Naphthalene(TCTab& t) {
  auto b = RingBonds(1, 6);
  for (BondSpec s : std::vector<BondSpec>{{5, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 6}}) b.push_back(s);
  BuildCTab(t, std::vector<int>(10, C), b);
}

std::vector<int> Attribs(const TCTab& t) {
  std::vector<int> a;
  for (int i = 1; i <= t.NAtoms(); ++i) a.push_back(t.GetAttrib(i));
  return a;
}

TEST(CTabRings, BenzeneNaphthaleneAndASubstitutedRing) {
  TCTab t;
  Benzene(t);
  EXPECT_EQ(t.RingsInMolecule(), 1);
  RingListType rl;
  EXPECT_EQ(t.FindSSSR(rl), 1);
  EXPECT_EQ(rl.RList[0].RingSize, 6);
  EXPECT_EQ(t.CalcAttributes(), 1);
  EXPECT_EQ(Attribs(t), std::vector<int>(6, 40));
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(t.GetAtFlag(i), 0);

  Naphthalene(t);
  EXPECT_EQ(t.RingsInMolecule(), 2);
  EXPECT_EQ(t.CalcAttributes(), 2);
  EXPECT_EQ(Attribs(t), (std::vector<int>{40, 40, 40, 40, 184, 184, 40, 40, 40, 40}));
  // The shortest rings through a fusion atom: both six-rings, in path order from it.
  EXPECT_EQ(t.FindShortestRings(5, rl), 2);
  EXPECT_EQ(rl.RList[0].AtList[1], 5);

  // Methylcyclohexane; cyclopentane, cyclopropane and a seven-ring give their codes.
  auto b = RingBonds(1, 6);
  b.push_back({1, 7});
  BuildCTab(t, std::vector<int>(7, C), b);
  t.CalcAttributes();
  EXPECT_EQ(t.GetAttrib(7), 65);
  EXPECT_EQ(t.GetAttrib(1), 56);
  EXPECT_EQ(t.GetAttrib(2), 40);
  for (auto [n, code] : std::vector<std::pair<int, int>>{{3, 34}, {4, 34}, {5, 36}, {7, 34}}) {
    BuildCTab(t, std::vector<int>(static_cast<size_t>(n) + 1, C), RingBonds(1, n));
    EXPECT_EQ(t.CalcAttributes(), 1);
    EXPECT_EQ(t.GetAttrib(1), code) << n;
    EXPECT_EQ(t.GetAttrib(n + 1), 1) << n;  // isolated atom
  }
  // An empty table counts one ring; RingInRingList is a subset test.
  TCTab e;
  EXPECT_EQ(e.RingsInMolecule(), 1);
  RingType r;
  r.RingSize = 2;
  r.AtList[1] = 5;
  r.AtList[2] = 1;
  EXPECT_TRUE(RingInRingList(r, rl));
  r.AtList[2] = 99;
  EXPECT_FALSE(RingInRingList(r, rl));
  EXPECT_EQ(t.FindShortestRings(0, rl), 0);
  EXPECT_EQ(t.FindShortestRings(99, rl), 0);
}

TEST(CTabRings, MoreThanAHundredRingsAreCapped) {
  // Twelve separate groups of five atoms, each bonded to the other four: 120 three-rings.
  std::vector<BondSpec> b;
  for (int g = 0; g < 12; ++g)
    for (int i = 1; i <= 5; ++i)
      for (int j = i + 1; j <= 5; ++j) b.push_back({5 * g + i, 5 * g + j});
  TCTab t;
  BuildCTab(t, std::vector<int>(60, C), b);
  RingListType rl;
  EXPECT_EQ(t.FindShortestRings(1, rl), 6);
  EXPECT_EQ(t.FindSSSR(rl), 100);
  EXPECT_EQ(rl.RList[99].RingSize, 3);
  EXPECT_EQ(t.CalcAttributes(), 100);
  EXPECT_EQ(t.GetAttrib(60), 1 + 16);  // beyond the rings kept
  // Ten neighbours stay within the slots of the fragment code.
  for (int k = 2; k <= 11; ++k) b.push_back({61, k});
  BuildCTab(t, std::vector<int>(61, C), b);
  ASSERT_EQ(t.GetNBonds(61), 10);
  int32_t outer = 0;
  EXPECT_EQ(t.FragmentCode(61, outer), -2);
}

TEST(CTabFragments, CodesAndTheirTexts) {
  TCTab t;
  // Acetone: C1 carbonyl (=O4) with C2, C3.
  BuildCTab(t, {C, C, C, O}, {{1, 2}, {1, 3}, {1, 4, 2}});
  int32_t outer = -5;
  const int32_t code = t.FragmentCode(1, outer);
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(FragmentStr(code), "C2O1C1C");
  EXPECT_EQ(code, 3 + (22 << 4) + (13 << 10) + (13 << 16));
  EXPECT_EQ(t.FragmentCode(2, outer), 3 + (13 << 4));
  EXPECT_EQ(outer, 2);
  BuildCTab(t, {C, C, C, C, C, C, Na}, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 7}});
  EXPECT_EQ(t.FragmentCode(1, outer), -2);
  EXPECT_EQ(t.FragmentCode(7, outer), -1);
  EXPECT_EQ(t.FragmentCode(2, outer), -1);  // a neighbour without a type
  EXPECT_EQ(t.FragmentCode(0, outer), -1);
  EXPECT_EQ(FragmentStr(-2), "ERROR");
  EXPECT_EQ(FragmentStr(15), "RR");
  BuildCTab(t, {C, C}, {{1, 2, 4}});
  EXPECT_EQ(FragmentStr(t.FragmentCode(1, outer)), "C4C");
}

struct CountCase {
  const char* name;
  std::vector<int> atoms;
  std::vector<BondSpec> bonds;
  std::vector<std::pair<FrgType, int>> counts;
  std::vector<int8_t> charges = {};
};

TEST(CTabFragments, CountsOfFunctionalGroups) {
  const std::vector<CountCase> cases = {
      {"acetic acid",
       {C, C, O, O},
       {{1, 2}, {2, 3, 2}, {2, 4}},
       {{COOH, 1}, {COO, 0}, {AnyCO, 1}, {AnyOH, 1}, {NSglBnd, 2}, {NDblBnd, 1}}},
      {"methyl acetate",
       {C, C, O, O, C},
       {{1, 2}, {2, 3, 2}, {2, 4}, {4, 5}},
       {{COO, 1}, {OCH3, 1}, {COOH, 0}, {NCCSgl, 1}}},
      {"ethanol", {C, C, O}, {{1, 2}, {2, 3}}, {{AnyOH, 1}, {PhOH, 0}, {NBranch, 0}}},
      {"nitro as N(=O)=O", {C, N, O, O}, {{1, 2}, {2, 3, 2}, {2, 4, 2}}, {{NO2, 1}}},
      {"nitro charge 3", {C, N, O, O}, {{1, 2}, {2, 3, 2}, {2, 4}}, {{NO2, 1}}, {0, 3, 0, -1}},
      {"nitro charge +1", {C, N, O, O}, {{1, 2}, {2, 3, 2}, {2, 4}}, {{NO2, 1}}, {0, 1, 0, -1}},
      {"uncharged N(=O)O", {C, N, O, O}, {{1, 2}, {2, 3, 2}, {2, 4}}, {{NO2, 0}}},
      {"urea", {N, C, O, N}, {{1, 2}, {2, 3, 2}, {2, 4}}, {{NCON, 1}, {NH2, 0}, {CONR2, 0}}},
      {"acetamide", {C, C, O, N}, {{1, 2}, {2, 3, 2}, {2, 4}}, {{CONR2, 1}, {NH2, 0}, {AnyCO, 1}}},
      {"ethylamine", {C, C, N}, {{1, 2}, {2, 3}}, {{NH2, 1}}},
      {"diethylamine", {C, C, N, C, C}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}}, {{NHR, 1}, {NR2, 0}}},
      {"trimethylamine", {N, C, C, C}, {{1, 2}, {1, 3}, {1, 4}}, {{NR2, 1}, {NBranch, 1}}},
      {"acetonitrile", {C, C, N}, {{1, 2}, {2, 3, 3}}, {{CN, 1}, {NTrplBnd, 1}, {NCCTrpl, 0}}},
      {"acetaldehyde", {C, C, O}, {{1, 2}, {2, 3, 2}}, {{CHO, 1}, {AnyCO, 1}}},
      {"acetyl chloride", {C, C, O, Cl}, {{1, 2}, {2, 3, 2}, {2, 4}}, {{COX, 1}, {XCnt, 1}, {AroCl, 0}}},
      {"dimethyl sulfoxide", {C, 16, O, C}, {{1, 2}, {2, 3, 2}, {2, 4}}, {{AnySO, 1}}},
      {"nitroso", {C, N, O}, {{1, 2}, {2, 3, 2}}, {{NO, 1}}},
      {"methylhydrazine", {C, N, N}, {{1, 2}, {2, 3}}, {{NNH2, 1}}},
      {"phenol and chlorobenzene",
       {C, C, C, C, C, C, O, Cl},
       {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}, {1, 7}, {4, 8}},
       {{PhOH, 1}, {AroCl, 1}, {NAroBnd, 6}, {AroBr, 0}}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    TCTab t;
    BuildCTab(t, c.atoms, c.bonds);
    for (size_t i = 0; i < c.charges.size(); ++i) t.SetCharge(static_cast<int>(i) + 1, c.charges[i]);
    for (auto [kind, n] : c.counts) EXPECT_EQ(t.FragmentCount(kind), n) << int(kind);
  }
}

TEST(CTabFragments, HydrogensFormulaAndWeight) {
  TCTab t;
  BuildCTab(t, {C, C, O}, {{1, 2}, {2, 3}});
  EXPECT_EQ(t.CalcMissingH(), 6);
  TFormulaRec f;
  ASSERT_TRUE(t.CalcMolecularFormula(f));
  ASSERT_EQ(f.FLeng, 3);
  EXPECT_EQ(f.AtNum[0], C);
  EXPECT_EQ(f.AtCnt[0], 2);
  EXPECT_EQ(f.AtNum[1], H);
  EXPECT_EQ(f.AtCnt[1], 6);
  EXPECT_EQ(f.AtWgt[1], 1);
  EXPECT_EQ(f.AtNum[2], O);
  EXPECT_NEAR(t.CalcChemMolWeight(), 46.07, 0.01);

  struct HCase {
    const char* name;
    std::vector<int> atoms;
    std::vector<BondSpec> bonds;
    std::vector<int> h;
    std::vector<int8_t> charges = {};
  };
  const std::vector<HCase> cases = {
      {"methyl isocyanide", {C, N, C}, {{1, 2}, {2, 3, 3}}, {3, 0, 0}},
      {"hydrogen cyanide", {C, N}, {{1, 2, 3}}, {1, 0}},
      {"explicit hydrogens", {C, H, H}, {{1, 2}, {1, 3}}, {4, 0, 0}},
      {"ammonium", {N}, {}, {4}, {1}},
      {"charge below the valence", {O}, {}, {0}, {-3}},
      {"benzene ring atom", {C, C}, {{1, 2, 4}}, {2, 2}},
      {"phosphorus with four bonds", {15, O, C, C}, {{1, 2, 2}, {1, 3}, {1, 4}}, {1, 0, 3, 3}},
      {"an element without a valence", {Na}, {}, {0}},
  };
  for (const HCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildCTab(t, c.atoms, c.bonds);
    for (size_t i = 0; i < c.charges.size(); ++i) t.SetCharge(static_cast<int>(i) + 1, c.charges[i]);
    for (size_t i = 0; i < c.h.size(); ++i) EXPECT_EQ(t.NrHAtoms(static_cast<int>(i) + 1), c.h[i]) << i + 1;
  }
  EXPECT_EQ(t.NrHAtoms(0), 0);

  // Isotopes form entries of their own; a 21st entry refuses.
  BuildCTab(t, {C, C}, {});
  t.SetAtWeight(2, 13);
  ASSERT_TRUE(t.CalcMolecularFormula(f));
  EXPECT_EQ(f.FLeng, 3);
  EXPECT_EQ(f.AtWgt[1], 13);
  std::vector<int> many;
  for (int z = 20; z < 41; ++z) many.push_back(z);
  BuildCTab(t, many, {});
  f.FLeng = 7;
  EXPECT_FALSE(t.CalcMolecularFormula(f));
  EXPECT_EQ(f.FLeng, 7);
  TCTab e;
  EXPECT_TRUE(e.CalcMolecularFormula(f));
  EXPECT_EQ(f.FLeng, 0);
  EXPECT_EQ(e.CalcChemMolWeight(), 0.0);
}

TEST(CTabFragments, StripFromChains) {
  TCTab t;
  BuildCTab(t, std::vector<int>(6, C), {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}});
  EXPECT_EQ(t.StripfromChains(), 0);
  auto b = RingBonds(1, 6, true);
  b.push_back({3, 7});
  BuildCTab(t, std::vector<int>(7, C), b);
  EXPECT_EQ(t.StripfromChains(), 6);
  EXPECT_EQ(t.RingsInMolecule(), 1);
  // Isolated atoms stay, also the one a deletion leaves behind, unless a single atom is left.
  BuildCTab(t, {C, C, O}, {{1, 2}});
  EXPECT_EQ(t.StripfromChains(), 2);
  BuildCTab(t, {C, O, N, C}, {{1, 2}});
  EXPECT_EQ(t.StripfromChains(), 3);
  BuildCTab(t, {C, O}, {{1, 2}});
  EXPECT_EQ(t.StripfromChains(), 0);
}

}  // namespace
}  // namespace qel
