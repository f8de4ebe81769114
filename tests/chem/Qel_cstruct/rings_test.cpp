#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qel/chem/Qel_cform/unit.h"
#include "qel/chem/Qel_cstruct.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/chem/Qel_cstruct/ctab_fixtures.h"
#include "tests/chem/Qel_cstruct/ring_digest.h"
#include "tests/chem/Qel_cstruct/sd_records.h"
#include "tests/support/ci.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using qeltest::BondSpec;
using qeltest::BuildCTab;
using qeltest::ChemCorpus;
using qeltest::ReadCorpusFile;
using qeltest::ReadSDRecords;
using qeltest::RingBonds;
using qeltest::TableList;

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
  EXPECT_EQ(t.GetAttrib(60), 34 + 16);  // beyond the rings kept, still a ring atom
  // Ten neighbours stay within the slots of the fragment code.
  for (int k = 2; k <= 11; ++k) b.push_back({61, k});
  BuildCTab(t, std::vector<int>(61, C), b);
  ASSERT_EQ(t.GetNBonds(61), 10);
  int32_t outer = 0;
  EXPECT_EQ(t.FragmentCode(61, outer), -2);
}

// With 100 rings kept, an atom on a bond of some cycle that no kept ring holds is a ring atom of
// code 34 (ring atom, size neither 5 nor 6); atoms on bonds of no cycle stay chain atoms.
TEST(CTabRings, RingAtomsBeyondAHundredRings) {
  // Twelve groups of five atoms, each bonded to the other four (ten three-rings a group, the
  // first ten groups kept); a terminal atom 61 on atom 60, atom 62 between groups 11 and 12 and
  // atom 63 between groups 1 and 11, so their bonds lie on no cycle.
  std::vector<BondSpec> b;
  for (int g = 0; g < 12; ++g)
    for (int i = 1; i <= 5; ++i)
      for (int j = i + 1; j <= 5; ++j) b.push_back({5 * g + i, 5 * g + j});
  for (BondSpec s : std::vector<BondSpec>{{60, 61}, {55, 62}, {62, 56}, {1, 63}, {63, 51}}) b.push_back(s);
  TCTab t;
  BuildCTab(t, std::vector<int>(63, C), b);
  EXPECT_EQ(t.CalcAttributes(), 100);
  std::vector<int> want(63, 34 + 128 + 16);
  for (int i = 51; i <= 60; ++i) want[static_cast<size_t>(i) - 1] = 34 + 16;
  want[60] = 65;
  want[61] = want[62] = 1;
  EXPECT_EQ(Attribs(t), want);

  // Sixty-three atoms bonded to the five nearest on either side around a circle: 630 triangles,
  // the 100 kept hold 16 atoms.
  b.clear();
  for (int i = 0; i < 63; ++i)
    for (int d = 1; d <= 5; ++d) b.push_back({1 + i, 1 + (i + d) % 63});
  BuildCTab(t, std::vector<int>(63, C), b);
  EXPECT_EQ(t.CalcAttributes(), 100);
  const std::vector<int> a = Attribs(t);
  EXPECT_EQ(std::count(a.begin(), a.end(), 34 + 128 + 16), 16);
  EXPECT_EQ(std::count(a.begin(), a.end(), 34 + 16), 47);

  // Random tables of dense groups, joined by trees of chains and now and then by a bond that
  // closes a long cycle through them: with 100 rings kept, the ring atoms are those on a bond
  // whose removal leaves its atoms connected.
  std::mt19937 rng(11);
  int full = 0;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    b.clear();
    int n = 0;
    while (n < 50) {
      const int size = 5 + static_cast<int>(rng() % 3), first = n + 1;
      for (int i = first; i < first + size; ++i)
        for (int j = i + 1; j < first + size; ++j)
          if (rng() % 10 < 9) b.push_back({i, j});
      if (n > 0) b.push_back({first, 1 + static_cast<int>(rng() % static_cast<unsigned>(n))});
      n += size;
    }
    for (++n; n <= 63; ++n) b.push_back({n, 1 + static_cast<int>(rng() % static_cast<unsigned>(n - 1))});
    if (trial % 2 == 0) b.push_back({63, 1 + static_cast<int>(rng() % 40)});
    BuildCTab(t, std::vector<int>(63, C), b);
    if (t.CalcAttributes() < 100) continue;
    ++full;
    for (int v = 1; v <= 63; ++v) {
      bool onCycle = false;
      for (int k = 1; k <= t.GetNBonds(v) && !onCycle; ++k) {
        const int w = t.GetConnTo(v, k);
        std::vector<int> seen(64, 0), todo{v};
        seen[static_cast<size_t>(v)] = 1;
        while (!todo.empty() && !seen[static_cast<size_t>(w)]) {
          const int x = todo.back();
          todo.pop_back();
          for (int m = 1; m <= t.GetNBonds(x); ++m) {
            const int y = t.GetConnTo(x, m);
            if ((x == v && y == w) || seen[static_cast<size_t>(y)]) continue;
            seen[static_cast<size_t>(y)] = 1;
            todo.push_back(y);
          }
        }
        onCycle = seen[static_cast<size_t>(w)] != 0;
      }
      EXPECT_EQ((t.GetAttrib(v) & 32) != 0, onCycle) << "atom " << v;
      EXPECT_EQ((t.GetAttrib(v) & 1) != 0, !onCycle) << "atom " << v;
    }
  }
  EXPECT_GT(full, 30);
}

// The shortest-ring walk unbounded: every simple path from the start in slot order, pruned only
// by the best ring length so far, a ring recorded at an atom listing the start after that atom's
// earlier slots were walked. Slot 0 ends a list; an atom beyond the table, the atom itself and
// the previous atom are passed over.
class ExhaustiveRingWalk {
 public:
  ExhaustiveRingWalk(const TCTab& t, int Start, RingListType& Out) : FTab(t), FStart(Start), FOut(Out) {
    FOut.NrOfRings = 0;
    Visit(0, Start);
  }

 private:
  void Visit(int Prev, int Cur) {
    FPath.push_back(Cur);
    bool closed = false;
    for (int k = 1; k <= kMaxCTabBonds; ++k) {
      const int b = FTab.GetConnTo(Cur, k);
      if (b == 0) break;
      if (b == FStart && FStart != Prev) {
        closed = b != Cur;
        break;
      }
      if (b == Prev || b > FTab.NAtoms() || b == Cur || FMark[static_cast<size_t>(b)]) continue;
      if (static_cast<int>(FPath.size()) > FBest) continue;
      FMark[static_cast<size_t>(Cur)] = true;
      Visit(Cur, b);
    }
    if (closed) {
      RingType r;
      r.RingSize = static_cast<uint8_t>(FPath.size());
      for (size_t i = 0; i < FPath.size(); ++i) r.AtList[i + 1] = static_cast<uint8_t>(FPath[i]);
      const int size = static_cast<int>(FPath.size());
      if (size < FBest) {
        FOut.NrOfRings = 0;
        FBest = size;
      }
      if (size == FBest && !RingInRingList(r, FOut) && FOut.NrOfRings < 100)
        FOut.RList[static_cast<size_t>(FOut.NrOfRings++)] = r;
    }
    FPath.pop_back();
    FMark[static_cast<size_t>(Cur)] = false;
  }

  const TCTab& FTab;
  int FStart;
  RingListType& FOut;
  int FBest = 64;
  std::vector<int> FPath;
  std::array<bool, kMaxCTabAtoms + 1> FMark{};
};

// FindSSSR over the unbounded walk.
void ExhaustiveSSSR(const TCTab& t, RingListType& Out) {
  Out.NrOfRings = 0;
  std::array<bool, kMaxCTabAtoms + 1> done{};
  for (int i = 1; i <= t.NAtoms(); ++i) {
    if (done[static_cast<size_t>(i)]) continue;
    RingListType found;
    ExhaustiveRingWalk(t, i, found);
    for (int r = 0; r < found.NrOfRings; ++r) {
      const RingType& ring = found.RList[static_cast<size_t>(r)];
      if (RingInRingList(ring, Out)) continue;
      if (Out.NrOfRings < 100) Out.RList[static_cast<size_t>(Out.NrOfRings++)] = ring;
      for (size_t m = 1; m <= ring.RingSize; ++m)
        if (t.GetNBonds(ring.AtList[m]) <= 2) done[ring.AtList[m]] = true;
    }
  }
}

std::string RingsOf(const RingListType& rl) {
  std::string s;
  qeltest::AppendRings(s, rl);
  return s;
}

// The bounded search gives the unbounded walk's rings in its order, on random tables of up to ten
// atoms: bonds on both sides, and tables written slot by slot (bonds listed on one side only, an
// empty slot before others, an atom listing itself or an atom beyond the table).
TEST(CTabRings, BoundedSearchGivesTheWalksRingsInItsOrder) {
  std::mt19937 rng(47);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const int n = 3 + static_cast<int>(rng() % 8);
    const double p = 0.2 + 0.5 * static_cast<double>(rng() % 1000) / 1000;
    std::vector<std::pair<int, int>> pairs;
    for (int a = 1; a <= n; ++a)
      for (int b = a + 1; b <= n; ++b)
        if (static_cast<double>(rng() % 1000) / 1000 < p)
          pairs.push_back(rng() % 2 ? std::pair{a, b} : std::pair{b, a});
    std::shuffle(pairs.begin(), pairs.end(), rng);
    TCTab t;
    std::vector<qeltest::BondSpec> bonds;
    for (auto [a, b] : pairs) bonds.push_back({a, b});
    qeltest::BuildCTab(t, std::vector<int>(static_cast<size_t>(n), 6), bonds);
    if (trial % 3 == 0) {
      for (int q = static_cast<int>(rng() % 5); q >= 0; --q) {
        const int a = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
        const int k = 1 + static_cast<int>(rng() % 6);
        // An empty slot, the atom itself, an atom beyond the table or a bond on this side only.
        const int kind = static_cast<int>(rng() % 4);
        const int v = kind == 0   ? 0
                      : kind == 1 ? a
                      : kind == 2 ? n + 1 + static_cast<int>(rng() % 3)
                                  : 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
        t.SetConnTo(a, k, v);
      }
    }
    for (int i = 1; i <= n; ++i) {
      RingListType got, want;
      t.SetAtFlag(i, 7);
      t.FindShortestRings(static_cast<uint16_t>(i), got);
      ExhaustiveRingWalk(t, i, want);
      ASSERT_EQ(RingsOf(got), RingsOf(want)) << "from atom " << i;
      for (int j = 1; j <= n; ++j) ASSERT_EQ(t.GetAtFlag(j), 0);
    }
    RingListType got, want;
    t.FindSSSR(got);
    ExhaustiveSSSR(t, want);
    ASSERT_EQ(RingsOf(got), RingsOf(want));
  }
}

// Records of the SD files rdkit-data ships and of the chemistry fuzz corpus, with the rings the
// unbounded walk gave them (tools/gen_ring_golden.cpp).
struct GoldenRings {
  const char* file;
  int record;
  int atoms;
  const char* sssr;
  uint64_t digest;
};
const GoldenRings kGoldenRings[] = {
#include "tests/chem/Qel_cstruct/rings_golden.inc"
};

void CompareWithGolden(const TableList& Tables, bool Corpus) {
  size_t rows = 0;
  for (const GoldenRings& g : kGoldenRings) {
    if ((std::string(g.file).rfind("corpus/", 0) == 0) != Corpus) continue;
    ++rows;
    SCOPED_TRACE(testing::Message() << g.file << " record " << g.record);
    const auto it = Tables.find({g.file, g.record});
    ASSERT_NE(it, Tables.end());
    TCTab& t = *it->second;
    ASSERT_EQ(t.NAtoms(), g.atoms);
    EXPECT_EQ(qeltest::SSSRText(t), g.sssr);
    std::string text = qeltest::RingText(t);
    if (std::string(g.file) == "corpus/regress-rings-chain-beside-dense") {
      // Recorded with the chain atom's bond cut (the unbounded walk from it does not end): the
      // same rings, the atom isolated (attribute 1) instead of terminal (65).
      const size_t at = text.find(':', text.find("|A")) + 1;
      ASSERT_EQ(text.substr(at, 3), "65,");
      text.replace(at, 2, "1");
    }
    EXPECT_EQ(qeltest::TextDigest(text), g.digest);
  }
  EXPECT_EQ(Tables.size(), rows);  // no record without its recorded rings
}

TEST(CTabRings, SameRingsAsTheUnboundedWalkOnTheRDKitSDFiles) {
  const std::vector<std::string> files = qeltest::RDKitSDFiles();
  if (!qeltest::HaveFiles(files, "rdkit-data")) return;
  TableList tables;
  for (const std::string& fn : files) ReadSDRecords(fn, std::filesystem::path(fn).filename().string(), tables);
  CompareWithGolden(tables, false);
}

TEST(CTabRings, SameRingsAsTheUnboundedWalkOnTheFuzzCorpus) {
  ASSERT_TRUE(std::filesystem::is_directory(ChemCorpus())) << ChemCorpus();
  TableList tables;
  for (const auto& e : std::filesystem::directory_iterator(ChemCorpus())) ReadCorpusFile(e.path(), tables);
  CompareWithGolden(tables, true);
}

// Sixty-three atoms, each bonded to the five nearest on either side around a circle, and a chain
// atom on a system of 23 ring atoms of six neighbours: the unbounded walk takes minutes on the
// first and does not end from the chain atom of the second.
TEST(CTabRings, DenseRingSystemsAndAChainAtomBesideOne) {
  auto circulant = [](int n, int reach, int first) {
    std::vector<BondSpec> b;
    for (int i = 0; i < n; ++i)
      for (int d = 1; d <= reach; ++d) b.push_back({first + i, first + (i + d) % n});
    return b;
  };
  TCTab t;
  BuildCTab(t, std::vector<int>(63, C), circulant(63, 5, 1));
  RingListType rl;
  // Through each atom: the pairs of neighbours at most five apart, 30 triangles.
  for (int i : {1, 32, 63}) {
    EXPECT_EQ(t.FindShortestRings(static_cast<uint16_t>(i), rl), 30);
    EXPECT_EQ(rl.RList[29].RingSize, 3);
  }
  EXPECT_EQ(t.FindSSSR(rl), 100);  // 630 triangles in all, 100 kept
  EXPECT_EQ(t.CalcAttributes(), 100);

  auto b = circulant(23, 3, 2);
  b.push_back({1, 2});
  BuildCTab(t, std::vector<int>(24, C), b);
  EXPECT_EQ(t.FindShortestRings(1, rl), 0);
  EXPECT_EQ(t.FindShortestRings(2, rl), 9);
  EXPECT_EQ(t.FindSSSR(rl), 69);
  EXPECT_EQ(t.CalcAttributes(), 69);
  EXPECT_EQ(t.GetAttrib(1), 65);
  for (int i = 2; i <= 24; ++i) EXPECT_EQ(t.GetAttrib(i), 34 + 128 + 16) << i;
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
