#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "qel/chem/Qel_cstruct.h"
#include "qel/chem/Qel_cstruct/internal/search_filters.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/chem/Qel_cstruct/ctab_fixtures.h"
#include "tests/chem/Qel_cstruct/search_cases.h"
#include "tests/chem/Qel_cstruct/search_structures.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using qeltest::BondSpec;
using qeltest::BuildCTab;
using qeltest::RingBonds;

constexpr int C = 6, O = 8, Na = 11, Cl = 17;

std::vector<int> Marked(const AtFlagType& m) {
  std::vector<int> out;
  for (size_t i = 0; i < m.size(); ++i)
    if (m[i] != 0) out.push_back(static_cast<int>(i) + 1);
  return out;
}

TEST(CTabSearch, PrecheckRefusesWithoutTraceAndLeavesTheMarks) {
  qeltest::TempDir dir;
  TCTab target, query;
  BuildCTab(target, {C, C, O}, {{1, 2}, {2, 3}});
  BuildCTab(query, {O, O}, {{1, 2}});
  target.SetSearchTraceFile(dir.File("substrct.txt"));
  AtFlagType m{};
  m[5] = 7;
  EXPECT_FALSE(target.SumForContained(query));
  EXPECT_FALSE(target.SearchSubStruc(query, m, false));
  EXPECT_EQ(m[5], 7);
  EXPECT_FALSE(std::filesystem::exists(dir.File("substrct.txt")));
  // A query with a ring the target lacks is refused as well.
  BuildCTab(target, {C, C, C, O}, {{1, 2}, {2, 3}, {3, 4}});
  BuildCTab(query, {C, C, C}, RingBonds(1, 3));
  EXPECT_TRUE(target.SumForContained(query));
  EXPECT_FALSE(target.SearchSubStruc(query, m, false));
  EXPECT_EQ(m[5], 7);
}

TEST(CTabSearch, ChainInBenzeneAndBondTypes) {
  TCTab benzene, chain;
  BuildCTab(benzene, std::vector<int>(6, C), RingBonds(1, 6, true));
  BuildCTab(chain, {C, C, C}, {{1, 2}, {2, 3}});
  AtFlagType m{};
  EXPECT_TRUE(benzene.SearchSubStruc(chain, m, false));
  EXPECT_EQ(Marked(m), (std::vector<int>{1, 5, 6}));  // the first assignment takes slot 2

  TCTab ethanol, co;
  BuildCTab(ethanol, {C, C, O}, {{1, 2}, {2, 3}});
  BuildCTab(co, {C, O}, {{1, 2, 2}});
  EXPECT_FALSE(ethanol.SearchSubStruc(co, m, true));
  EXPECT_EQ(Marked(m), std::vector<int>{});
  EXPECT_TRUE(ethanol.SearchSubStruc(co, m, false));
  EXPECT_EQ(Marked(m), (std::vector<int>{2, 3}));
  // Attributes of the query must be present in the target.
  TCTab ring;
  BuildCTab(ring, {C, C}, {{1, 2}});
  ring.CalcAttributes();
  ethanol.CalcAttributes();
  EXPECT_FALSE(ethanol.SearchSubStruc(ring, m, false));  // 65 at both ends; ethanol's C2 is 1
  benzene.CalcAttributes();
  EXPECT_FALSE(benzene.SearchSubStruc(ring, m, false));
  ring.ClearAttributes();
  EXPECT_TRUE(benzene.SearchSubStruc(ring, m, false));
}

// Mends: each query atom needs a target atom of its own; targets of several fragments keep
// their rings; marks of abandoned assignments are withdrawn.
TEST(CTabSearch, DistinctTargetsSaltsAndMarks) {
  TCTab twoRings, cyclooctane;
  auto b = RingBonds(1, 4);
  for (BondSpec s : RingBonds(5, 4)) b.push_back(s);
  b.push_back({1, 5});
  BuildCTab(twoRings, std::vector<int>(8, C), b);
  BuildCTab(cyclooctane, std::vector<int>(8, C), RingBonds(1, 8));
  AtFlagType m{};
  EXPECT_FALSE(twoRings.SearchSubStruc(cyclooctane, m, false));
  EXPECT_EQ(Marked(m), std::vector<int>{});
  // A five-chain cannot run round a four-ring back onto its start.
  TCTab cyclobutane, pentane;
  BuildCTab(cyclobutane, std::vector<int>(4, C), RingBonds(1, 4));
  BuildCTab(pentane, std::vector<int>(4, C), {{1, 2}, {2, 3}, {3, 4}});
  EXPECT_TRUE(cyclobutane.SearchSubStruc(pentane, m, false));
  pentane.AddAtom(CTElem{.AtNum = C});
  pentane.MakeConnection(4, 5, 1);
  BuildCTab(cyclobutane, {C, C, C, C, C}, RingBonds(1, 4));  // one spare carbon
  EXPECT_FALSE(cyclobutane.SearchSubStruc(pentane, m, false));
  EXPECT_EQ(Marked(m), std::vector<int>{});

  TCTab salt, benzene;
  auto sb = RingBonds(1, 6, true);
  sb.push_back({7, 8});
  BuildCTab(salt, {C, C, C, C, C, C, Na, Cl}, sb);
  BuildCTab(benzene, std::vector<int>(6, C), RingBonds(1, 6, true));
  EXPECT_EQ(salt.RingsInMolecule(), 0);
  EXPECT_TRUE(salt.SearchSubStruc(benzene, m, true));
  EXPECT_EQ(Marked(m), (std::vector<int>{1, 2, 3, 4, 5, 6}));

  // Isobutane in a chain with a branch further on: the first assignments fail; only the
  // matched atoms stay marked.
  TCTab target, query;
  BuildCTab(target, {C, C, C, C, C, C}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {4, 6}});
  BuildCTab(query, {C, C, C, C}, {{1, 2}, {1, 3}, {1, 4}});
  EXPECT_TRUE(target.SearchSubStruc(query, m, false));
  EXPECT_EQ(Marked(m), (std::vector<int>{3, 4, 5, 6}));
}

// 2-ethyl-6-methylquinuclidine (N is atom 7; the three bridges from it to C4 carry the ethyl and
// the methyl), read from a molfile, searched in its copy. The walk's first permutation gives the
// nitrogen's first child C4's two bridges in swapped order, and that branch ends at its ring
// closures; the later children need them the other way round, so the search must go back into
// the finished branch. Every atom is marked, with and without attributes, bond types and trace.
TEST(CTabSearch, QuinuclidineFoundInItself) {
  const char* const elements[] = {"C", "C", "C", "C", "C", "C", "N", "C", "C", "C", "C"};
  const BondSpec bonds[] = {{1, 2}, {1, 10}, {2, 3}, {2, 7},  {3, 4}, {4, 5},
                            {4, 9}, {5, 6},  {6, 7}, {6, 11}, {7, 8}, {8, 9}};
  std::string text = "quinuclidine\n\n\n" + qeltest::MdlCounts(11, 12);
  for (int i = 0; i < 11; ++i) text += qeltest::MdlAtom(i, 0.5 * (i % 3), 0, elements[i]);
  for (const BondSpec& b : bonds) text += qeltest::MdlBond(b.a, b.b, 1);
  text += "M  END\n";
  TStringStream st(text);
  TCTab read;
  ASSERT_TRUE(read.ReadFromMDLMolStream(&st));
  read.CalcAttributes();
  qeltest::TempDir dir;
  for (bool attributes : {true, false})
    for (bool compare : {false, true})
      for (bool trace : {false, true}) {
        TCTab target, query;
        target.CopyFrom(read);
        query.CopyFrom(read);
        if (!attributes) {
          target.ClearAttributes();
          query.ClearAttributes();
        }
        if (trace) target.SetSearchTraceFile(dir.File("substrct.txt"));
        AtFlagType m{};
        EXPECT_TRUE(target.SearchSubStruc(query, m, compare)) << attributes << compare << trace;
        EXPECT_EQ(Marked(m), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << attributes << compare << trace;
      }
}

// Self-searches whose plain walk is long (search_structures.h).
TEST(CTabSearch, DenseStructuresFoundInThemselves) {
  struct Case {
    std::vector<int> elements;
    const std::vector<BondSpec>& bonds;
  };
  for (const Case& c : {Case{std::vector<int>(60, C), qeltest::C60Bonds()},
                        Case{qeltest::Dense11Elements(), qeltest::Dense11Bonds()}}) {
    TCTab t;
    qeltest::BuildAsRead(t, c.elements, c.bonds);
    for (bool attributes : {false, true})
      for (bool compare : {false, true}) {
        TCTab target, query;
        target.CopyFrom(t);
        query.CopyFrom(t);
        if (attributes) {
          target.CalcAttributes();
          query.CalcAttributes();
        }
        AtFlagType m{};
        EXPECT_TRUE(target.SearchSubStruc(query, m, compare)) << t.NAtoms();
        EXPECT_EQ(Marked(m).size(), c.elements.size());
      }
  }
}

// Aziridine whose ring is closed by a bond of type 0 or -1, read as a molfile and as an SD
// record: the read answers false, the bond is single on both sides, and the table is found in
// itself in every mode, plain aziridine in it with and without bond types.
TEST(CTabSearch, RingClosedByABondTypeBelowOne) {
  TCTab plain;
  ASSERT_TRUE(qeltest::ReadSearchCase("aziridine", plain));
  const std::string text = qeltest::SearchCaseText("aziridine-bond-type-0");
  const size_t at = text.find("  3  1  0  0");
  ASSERT_NE(at, std::string::npos);
  qeltest::TempDir dir;
  for (const char* type : {"  0", " -1"})
    for (bool sd : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type" << type << (sd ? ", SD record" : ", molfile"));
      std::string mol = text;
      mol.replace(at + 6, 3, type);
      TCTab read;
      if (sd) {
        qeltest::WriteBytes(dir.File("r.sdf"), mol + "$$$$\n");
        TextFile f(dir.File("r.sdf"));
        f.Reset();
        TProps props;
        EXPECT_FALSE(read.ReadFromMDLSDFile(f, props));
      } else {
        TStringStream st(mol);
        EXPECT_FALSE(read.ReadFromMDLMolStream(&st));
      }
      ASSERT_EQ(read.NAtoms(), 3);
      EXPECT_EQ(read.CheckConnect(3, 1), 1);
      EXPECT_EQ(read.CheckConnect(1, 3), 1);
      for (bool attributes : {false, true})
        for (bool compare : {false, true})
          for (bool trace : {false, true}) {
            TCTab target, query;
            target.CopyFrom(read);
            query.CopyFrom(read);
            if (attributes) {
              target.CalcAttributes();
              query.CalcAttributes();
            }
            target.SetSearchTraceFile(trace ? dir.File("substrct.txt") : "");
            AtFlagType m{};
            EXPECT_TRUE(target.SearchSubStruc(query, m, compare)) << attributes << compare << trace;
            EXPECT_EQ(Marked(m), (std::vector<int>{1, 2, 3})) << attributes << compare << trace;
            EXPECT_TRUE(target.SearchSubStruc(plain, m, compare)) << attributes << compare << trace;
          }
    }
}

// Symmetric searches whose walk backtracks long (search_cases.h), in the modes that show it: the
// answer, and as marks every atom of the target where the query has as many.
TEST(CTabSearch, SymmetricStructures) {
  struct Case {
    const char* query;
    const char* target;
    std::vector<bool> compare;
    bool found;
  };
  const Case cases[] = {
      {"ladder-30", "ladder-30", {false, true}, true}, {"grid-6x8", "grid-6x8", {false, true}, true},
      {"c20h42-query", "c20h42", {false}, true},       {"c60-one-double", "c60-single", {true}, false},
      {"k8-fragment-triple", "k8", {true}, false},
  };
  for (const Case& c : cases)
    for (bool attributes : {false, true})
      for (bool compare : c.compare) {
        SCOPED_TRACE(testing::Message() << c.query << " in " << c.target << ", attributes " << attributes
                                        << ", bond types " << compare);
        TCTab target, query;
        ASSERT_TRUE(qeltest::ReadSearchCase(c.target, target));
        ASSERT_TRUE(qeltest::ReadSearchCase(c.query, query));
        if (attributes) {
          target.CalcAttributes();
          query.CalcAttributes();
        }
        AtFlagType m{};
        EXPECT_EQ(target.SearchSubStruc(query, m, compare), c.found);
        EXPECT_EQ(Marked(m).size(), c.found ? static_cast<size_t>(target.NAtoms()) : 0u);
      }
}

// A table from its atoms' neighbour lists in slot order: element, then (partner, type) pairs.
struct AtomSlots {
  int el;
  std::vector<std::pair<int, int>> slots;
};
void TableOfSlots(const std::vector<AtomSlots>& Atoms, TCTab& t) {
  t.Clear();
  for (const AtomSlots& a : Atoms) {
    CTElem e;
    e.AtNum = static_cast<uint8_t>(a.el);
    for (size_t k = 0; k < a.slots.size(); ++k) {
      e.ConnTo[k] = static_cast<uint8_t>(a.slots[k].first);
      e.TypConn[k] = static_cast<uint8_t>(a.slots[k].second);
    }
    t.AddAtom(e);
  }
}

// Two searches that need the walk's backtracking to be right (found among random structures),
// bond types compared, each with and without a trace. In the first, the query (seven carbons,
// one match) is only found when the conflicts of the first position's earlier values still
// count once it takes the identity, its last value: a later position that runs out must go back
// into the subtree that took the atom it needs. In the second, the first match of the order is
// found by resuming the oxygen's first branch, whose own first match put carbon 1 where a
// double bond joins it to the oxygen; leaving that branch as it stood would end at another match.
TEST(CTabSearch, BacktrackingThroughFinishedBranches) {
  struct Case {
    std::vector<AtomSlots> target, query;
    std::vector<int> marked;
  };
  const Case cases[] = {
      {{{C, {{5, 1}, {8, 1}}},
        {C, {{9, 1}, {4, 2}, {7, 2}}},
        {C, {{5, 1}, {4, 1}, {6, 2}}},
        {C, {{2, 2}, {3, 1}}},
        {C, {{7, 1}, {3, 1}, {1, 1}, {9, 1}}},
        {C, {{9, 1}, {3, 2}, {7, 1}}},
        {C, {{5, 1}, {8, 1}, {2, 2}, {6, 1}}},
        {C, {{7, 1}, {1, 1}}},
        {C, {{2, 1}, {6, 1}, {5, 1}}}},
       {{C, {{3, 1}, {2, 2}, {5, 1}}},
        {C, {{6, 1}, {1, 2}, {7, 1}}},
        {C, {{1, 1}, {6, 1}, {4, 2}}},
        {C, {{3, 2}, {7, 2}, {5, 1}}},
        {C, {{6, 1}, {4, 1}, {1, 1}}},
        {C, {{5, 1}, {2, 1}, {3, 1}}},
        {C, {{4, 2}, {2, 1}}}},
       {2, 3, 4, 5, 6, 7, 9}},
      {{{C, {{7, 1}, {6, 1}, {3, 1}}},
        {7, {{4, 1}, {5, 1}}},
        {C, {{4, 1}, {6, 1}, {1, 1}}},
        {C, {{6, 1}, {2, 1}, {7, 1}, {3, 1}}},
        {C, {{2, 1}}},
        {O, {{4, 1}, {1, 1}, {3, 1}, {7, 2}}},
        {C, {{4, 1}, {1, 1}, {6, 2}}}},
       {{C, {{3, 1}, {2, 1}}}, {C, {{3, 1}, {1, 1}}}, {O, {{2, 1}, {1, 1}}}},
       {3, 4, 6}},
  };
  qeltest::TempDir dir;
  for (const Case& c : cases) {
    TCTab target, query;
    TableOfSlots(c.target, target);
    TableOfSlots(c.query, query);
    for (bool trace : {false, true}) {
      target.SetSearchTraceFile(trace ? dir.File("substrct.txt") : "");
      AtFlagType m{};
      EXPECT_TRUE(target.SearchSubStruc(query, m, true)) << trace;
      EXPECT_EQ(Marked(m), c.marked) << trace;
    }
  }
}

// A structure as an adjacency matrix of bond types (0: none), atoms 0..n-1.
struct Graph {
  std::vector<int> el;
  std::vector<std::vector<int>> bond;
};

// Whether q maps injectively into t, elements equal, every bond of q onto a bond of t (of the
// same type when Types); with Image >= 0 only maps onto exactly those target atoms count.
bool Embeds(const Graph& q, const Graph& t, bool Types, int64_t Image) {
  const int nq = static_cast<int>(q.el.size()), nt = static_cast<int>(t.el.size());
  std::vector<int> f(static_cast<size_t>(nq), -1);
  std::vector<bool> used(static_cast<size_t>(nt));
  std::function<bool(int)> place = [&](int a) {
    if (a == nq) {
      int64_t image = 0;
      for (int x : f) image |= int64_t{1} << x;
      return Image < 0 || image == Image;
    }
    for (int x = 0; x < nt; ++x) {
      if (used[static_cast<size_t>(x)] || t.el[static_cast<size_t>(x)] != q.el[static_cast<size_t>(a)]) continue;
      bool ok = true;
      for (int b = 0; b < a && ok; ++b) {
        const int qb = q.bond[static_cast<size_t>(a)][static_cast<size_t>(b)];
        const int tb = t.bond[static_cast<size_t>(x)][static_cast<size_t>(f[static_cast<size_t>(b)])];
        ok = qb == 0 || (tb != 0 && (!Types || tb == qb));
      }
      if (!ok) continue;
      f[static_cast<size_t>(a)] = x;
      used[static_cast<size_t>(x)] = true;
      if (place(a + 1)) return true;
      used[static_cast<size_t>(x)] = false;
    }
    return false;
  };
  return place(0);
}

// The table of a graph, its bonds entered in an order and a direction the generator picks.
void TableOf(const Graph& g, std::mt19937& rng, TCTab& t) {
  const int n = static_cast<int>(g.el.size());
  BuildCTab(t, g.el, {});
  std::vector<BondSpec> bonds;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      if (g.bond[static_cast<size_t>(a)][static_cast<size_t>(b)] != 0)
        bonds.push_back(rng() % 2 ? BondSpec{a + 1, b + 1, g.bond[static_cast<size_t>(a)][static_cast<size_t>(b)]}
                                  : BondSpec{b + 1, a + 1, g.bond[static_cast<size_t>(a)][static_cast<size_t>(b)]});
  for (size_t i = bonds.size(); i > 1; --i) std::swap(bonds[i - 1], bonds[rng() % i]);
  for (const BondSpec& b : bonds) t.MakeConnection(b.a, b.b, static_cast<uint8_t>(b.type));
}

// Random structures (4 to 14 atoms of up to four or six neighbours, mostly carbon, single and
// double bonds) searched for connected pieces of themselves (a random spanning tree of some atoms
// and most of the other bonds among them, numbered anew), altered at times (an element, a bond type,
// an extra bond): the answer is that of a brute-force search, the marks are the atoms of one of
// its matches, and a trace file changes neither. The walk's backtracking is where a wrong
// conflict set or a wrong resumption shows.
TEST(CTabSearch, RandomStructuresAsBruteForce) {
  const int kIters = 6000;
  std::mt19937 rng(20241218);
  qeltest::TempDir dir;
  const std::string trace = dir.File("substrct.txt");
  int found = 0, searches = 0;
  for (int iter = 0; iter < kIters; ++iter) {
    Graph t;
    const int n = 4 + static_cast<int>(rng() % 11);
    const int most = rng() % 4 == 0 ? 6 : 4;
    t.el.resize(static_cast<size_t>(n));
    t.bond.assign(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n), 0));
    for (int& e : t.el) e = rng() % 3 == 0 ? C + static_cast<int>(rng() % 3) : C;
    std::vector<int> deg(static_cast<size_t>(n), 0);
    for (int k = 0, want = n - 1 + static_cast<int>(rng() % static_cast<unsigned>(n + 3)); k < 4 * want && want > 0;
         ++k) {
      const int a = static_cast<int>(rng() % static_cast<unsigned>(n)),
                b = static_cast<int>(rng() % static_cast<unsigned>(n));
      auto& ab = t.bond[static_cast<size_t>(a)][static_cast<size_t>(b)];
      if (a == b || ab != 0 || deg[static_cast<size_t>(a)] == most || deg[static_cast<size_t>(b)] == most) continue;
      ab = t.bond[static_cast<size_t>(b)][static_cast<size_t>(a)] = rng() % 4 == 0 ? 2 : 1;
      ++deg[static_cast<size_t>(a)];
      ++deg[static_cast<size_t>(b)];
      --want;
    }
    // The piece: atoms grown from a random one along bonds, in random order.
    std::vector<int> atoms{static_cast<int>(rng() % static_cast<unsigned>(n))}, parent{-1};
    const size_t size = 2 + rng() % 7;
    for (int tries = 0; atoms.size() < size && tries < 50; ++tries) {
      const size_t from = rng() % atoms.size();
      const int a = atoms[from], b = static_cast<int>(rng() % static_cast<unsigned>(n));
      if (t.bond[static_cast<size_t>(a)][static_cast<size_t>(b)] == 0 ||
          std::find(atoms.begin(), atoms.end(), b) != atoms.end())
        continue;
      atoms.push_back(b);
      parent.push_back(static_cast<int>(from));
    }
    const size_t k = atoms.size();
    std::vector<size_t> order(k);
    for (size_t i = 0; i < k; ++i) order[i] = i;
    for (size_t i = k; i > 1; --i) std::swap(order[i - 1], order[rng() % i]);
    std::vector<size_t> place(k);
    for (size_t i = 0; i < k; ++i) place[order[i]] = i;
    Graph q;
    q.el.resize(k);
    q.bond.assign(k, std::vector<int>(k, 0));
    for (size_t i = 0; i < k; ++i) q.el[place[i]] = t.el[static_cast<size_t>(atoms[i])];
    for (size_t i = 0; i < k; ++i)
      for (size_t j = 0; j < i; ++j) {
        const int b = t.bond[static_cast<size_t>(atoms[i])][static_cast<size_t>(atoms[j])];
        if (b != 0 && (parent[i] == static_cast<int>(j) || rng() % 4 != 0))
          q.bond[place[i]][place[j]] = q.bond[place[j]][place[i]] = b;
      }
    switch (rng() % 4) {
      case 1: q.el[rng() % k] = C + static_cast<int>(rng() % 3); break;
      case 2:
        for (size_t i = 0; i < k; ++i)
          for (size_t j = 0; j < i; ++j)
            if (q.bond[i][j] != 0 && rng() % 3 == 0) q.bond[i][j] = q.bond[j][i] = 3 - q.bond[i][j];
        break;
      case 3: {
        const size_t a = rng() % k, b = rng() % k;
        if (a != b && q.bond[a][b] == 0) q.bond[a][b] = q.bond[b][a] = 1;
        break;
      }
      default: break;
    }
    TCTab target, query;
    TableOf(t, rng, target);
    TableOf(q, rng, query);
    for (bool types : {false, true}) {
      SCOPED_TRACE(testing::Message() << "case " << iter << ", bond types " << types);
      AtFlagType m{}, mt{};
      const bool expect = Embeds(q, t, types, -1);
      const bool got = target.SearchSubStruc(query, m, types);
      ASSERT_EQ(got, expect);
      std::filesystem::remove(trace);
      target.SetSearchTraceFile(trace);
      ASSERT_EQ(target.SearchSubStruc(query, mt, types), expect) << "with a trace";
      target.SetSearchTraceFile("");
      ASSERT_EQ(mt, m) << "with a trace";
      if (got) {
        int64_t image = 0;
        for (size_t i = 0; i < m.size(); ++i)
          if (m[i] != 0) image |= int64_t{1} << i;
        ASSERT_TRUE(Embeds(q, t, types, image)) << "marks " << image;
      }
      found += got;
      ++searches;
    }
  }
  EXPECT_GT(found, searches / 3);
  EXPECT_LT(found, searches);
}

// The search with a trace (every step of the walk) and without one, with each candidate filter
// alone, all of them and none: the same answer and the same marks.
void ExpectAsTheTracedWalk(TCTab& target, const TCTab& query, bool types, const std::string& trace) {
  std::filesystem::remove(trace);
  target.SetSearchTraceFile(trace);
  AtFlagType walked{};
  const bool found = target.SearchSubStruc(query, walked, types);
  target.SetSearchTraceFile("");
  for (uint32_t filters : {0u, uint32_t{cstruct_internal::kSrchTypeCounts}, uint32_t{cstruct_internal::kSrchRefinement},
                           uint32_t{cstruct_internal::kSrchAllFilters}}) {
    AtFlagType m{};
    ASSERT_EQ(cstruct_internal::SrchSearch(target, query, m, types, filters), found) << "filters " << filters;
    ASSERT_EQ(Marked(m), Marked(walked)) << "filters " << filters;
  }
}

// A bond listed by one atom only: the walk follows the slots of the atom it stands on, and so
// does everything the search leaves out without a trace. Found both ways, the same atoms marked.
TEST(CTabSearch, OneSidedBondsAsTheWalkReadsThem) {
  qeltest::TempDir dir;
  TCTab target, query;
  BuildCTab(target, {C, C, O, C, C, C, C}, {{1, 2}, {2, 4}, {5, 6}, {6, 7}, {7, 5}});
  target.EnterConn(3, 2, 1);  // O lists its carbon, which does not list it
  BuildCTab(query, {C, C, O}, {{1, 2}, {2, 3}});
  for (bool types : {false, true}) {
    ExpectAsTheTracedWalk(target, query, types, dir.File("substrct.txt"));
    AtFlagType m{};
    EXPECT_TRUE(target.SearchSubStruc(query, m, types));
    EXPECT_EQ(Marked(m), (std::vector<int>{2, 3, 4}));  // the carbon's first other partner goes last
  }
  // A band of 24 carbons, atom i listing i + 1 .. i + 3 and listed by none of them, in itself
  // (its walk is long: no closure ever cuts it).
  TCTab band;
  BuildCTab(band, std::vector<int>(24, C), {});
  for (int i = 1; i <= 24; ++i)
    for (int d = 1; d <= 3; ++d) band.EnterConn(i, i + d <= 24 ? i + d : 0, 1);
  for (bool types : {false, true}) {
    TCTab copy;
    copy.CopyFrom(band);
    AtFlagType m{};
    EXPECT_TRUE(band.SearchSubStruc(copy, m, types));
    EXPECT_EQ(Marked(m).size(), 24u);
  }
}

// Random tables, bonds entered on both sides, on one side only, or with another type on each
// side (or all on both sides); queries that are pieces of the target (at times with a second piece apart from the
// first), renumbered copies of the whole target (where a match is an isomorphism) altered at
// times, or other random tables. Each candidate filter and the prunings of the walk give the
// traced walk's answer and marks, with and without bond types.
TEST(CTabSearch, PruningsAsTheTracedWalk) {
  std::mt19937 rng(20250117);
  qeltest::TempDir dir;
  const std::string trace = dir.File("substrct.txt");
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  struct Bond {
    int a, b, type;
  };
  // Enters a bond as both sides, one side, or two types (in a table of one kind or another).
  bool alike = false;
  auto enter = [&](TCTab& t, const Bond& b) {
    switch (alike ? 7 : pick(8)) {
      case 0: t.EnterConn(b.a, b.b, b.type); break;
      case 1: t.EnterConn(b.b, b.a, b.type); break;
      case 2:
        t.EnterConn(b.a, b.b, b.type);
        t.EnterConn(b.b, b.a, 3 - b.type);
        break;
      default: t.MakeConnection(b.a, b.b, static_cast<uint8_t>(b.type)); break;
    }
  };
  auto randomBonds = [&](int n, int most) {
    std::vector<Bond> bonds;
    std::vector<int> deg(static_cast<size_t>(n) + 1, 0);
    for (int k = 0, want = n - 1 + pick(n + 2); k < 4 * want && static_cast<int>(bonds.size()) < want; ++k) {
      const int a = 1 + pick(n), b = 1 + pick(n);
      if (a == b || deg[static_cast<size_t>(a)] == most || deg[static_cast<size_t>(b)] == most) continue;
      if (std::any_of(bonds.begin(), bonds.end(),
                      [&](const Bond& x) { return (x.a == a && x.b == b) || (x.a == b && x.b == a); }))
        continue;
      bonds.push_back({a, b, pick(4) == 0 ? 2 : 1});
      ++deg[static_cast<size_t>(a)];
      ++deg[static_cast<size_t>(b)];
    }
    return bonds;
  };
  int found = 0, searches = 0;
  for (int iter = 0; iter < 1500; ++iter) {
    const int n = 3 + pick(7);
    alike = pick(2) == 0;
    std::vector<int> el(static_cast<size_t>(n));
    for (int& e : el) e = pick(4) == 0 ? C + 1 + pick(2) : C;
    const std::vector<Bond> bonds = randomBonds(n, pick(3) == 0 ? 5 : 3);
    TCTab target, query;
    BuildCTab(target, el, {});
    for (const Bond& b : bonds) enter(target, b);
    std::vector<int> qel;
    std::vector<Bond> qbonds;
    switch (pick(3)) {
      case 0: {  // a piece of the target, at times with a second one apart
        std::vector<int> place(static_cast<size_t>(n) + 1, 0), atoms;
        const int pieces = 1 + (pick(3) == 0);
        for (int piece = 0; piece < pieces; ++piece) {
          int a = 1 + pick(n);
          if (place[static_cast<size_t>(a)] != 0) continue;
          const size_t first = atoms.size(), size = first + 1 + static_cast<size_t>(pick(5));
          atoms.push_back(a);
          place[static_cast<size_t>(a)] = static_cast<int>(atoms.size());
          for (int tries = 0; atoms.size() < size && tries < 40; ++tries) {
            const Bond& b = bonds[static_cast<size_t>(pick(std::max<int>(1, static_cast<int>(bonds.size()))))];
            if (bonds.empty()) break;
            const bool ina = place[static_cast<size_t>(b.a)] > static_cast<int>(first),
                       inb = place[static_cast<size_t>(b.b)] > static_cast<int>(first);
            if (ina == inb) continue;
            const int c = ina ? b.b : b.a;
            if (place[static_cast<size_t>(c)] != 0) continue;
            atoms.push_back(c);
            place[static_cast<size_t>(c)] = static_cast<int>(atoms.size());
          }
        }
        for (int a : atoms) qel.push_back(el[static_cast<size_t>(a) - 1]);
        for (const Bond& b : bonds) {
          const int pa = place[static_cast<size_t>(b.a)], pb = place[static_cast<size_t>(b.b)];
          if (pa == 0 || pb == 0 || pick(5) == 0) continue;
          // Pieces stay apart: a bond between them is left out.
          qbonds.push_back({pa, pb, pick(6) == 0 ? 3 - b.type : b.type});
        }
        break;
      }
      case 1: {  // the whole target renumbered, altered at times
        std::vector<int> perm(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) perm[static_cast<size_t>(i)] = i + 1;
        std::shuffle(perm.begin(), perm.end(), rng);
        qel.assign(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i)
          qel[static_cast<size_t>(perm[static_cast<size_t>(i)]) - 1] = el[static_cast<size_t>(i)];
        for (const Bond& b : bonds)
          qbonds.push_back({perm[static_cast<size_t>(b.a) - 1], perm[static_cast<size_t>(b.b) - 1], b.type});
        if (!qbonds.empty() && pick(2) == 0) {
          Bond& b = qbonds[static_cast<size_t>(pick(static_cast<int>(qbonds.size())))];
          if (pick(2) == 0) {
            b.type = 3 - b.type;  // another type
          } else {
            const int a = 1 + pick(n), c = 1 + pick(n);  // moved elsewhere, keeping the count
            if (a != c) b = {a, c, b.type};
          }
        }
        break;
      }
      default: {
        const int m = 2 + pick(std::min(n, 6) - 1);
        for (int i = 0; i < m; ++i) qel.push_back(pick(4) == 0 ? C + 1 + pick(2) : C);
        qbonds = randomBonds(m, 3);
        break;
      }
    }
    BuildCTab(query, qel, {});
    for (const Bond& b : qbonds) enter(query, b);
    if (pick(3) == 0) {
      target.CalcAttributes();
      query.CalcAttributes();
    }
    for (bool types : {false, true}) {
      SCOPED_TRACE(testing::Message() << "case " << iter << ", bond types " << types);
      ExpectAsTheTracedWalk(target, query, types, trace);
      AtFlagType m{};
      found += target.SearchSubStruc(query, m, types);
      ++searches;
    }
  }
  EXPECT_GT(found, searches / 5);
  EXPECT_LT(found, searches);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find("\r\n", p);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(p, e - p));
    p = e + 2;
  }
  return out;
}

TEST(CTabSearch, TraceFollowsEveryStep) {
  qeltest::TempDir dir;
  const std::string fn = dir.File("substrct.txt");
  TCTab target, query;
  BuildCTab(target, {C, C, C}, RingBonds(1, 3));
  BuildCTab(query, {C, C, C}, RingBonds(1, 3));
  AtFlagType m{};
  EXPECT_TRUE(target.SearchSubStruc(query, m, false));  // no trace by default
  target.SetSearchTraceFile(fn);
  qeltest::WriteBytes(fn, "old\r\n");
  EXPECT_TRUE(target.SearchSubStruc(query, m, false));
  const std::vector<std::string> want = {
      "old",
      "level=0  0 0 1 1",
      "T F",
      "level=1  1 1 3 2",
      "T F",  // the first assignment is the successor of (1, 2)
      "level=2  3 2 2 3",
      "T T",  // closes the ring with atom 1 on the path
      "final: T",
      "--------------",
      "final: T",
      "--------------",
      "level=1  1 1 2 3",
      "T F",
      "level=2  2 3 3 2",
      "T T",
      "final: T",
      "--------------",
      "final: T",
      "--------------",
      "final: T",
      "--------------",
  };
  EXPECT_EQ(Lines(qeltest::ReadBytes(fn)), want);

  // A failing pair writes its line and its final F.
  BuildCTab(query, {O}, {});
  BuildCTab(target, {C, O}, {{1, 2}});
  target.SetSearchTraceFile(fn);
  qeltest::WriteBytes(fn, "");
  EXPECT_TRUE(target.SearchSubStruc(query, m, false));
  EXPECT_EQ(Lines(qeltest::ReadBytes(fn)),
            (std::vector<std::string>{"level=0  0 0 2 1", "T F", "final: T", "--------------"}));

  target.SetSearchTraceFile(dir.File("missing/substrct.txt"));
  EXPECT_THROW(target.SearchSubStruc(query, m, false), EInOutError);
}

TEST(CTabEdit, AtomTemplate) {
  TCTab t;
  // C1(=O2)(-C3)-C4, C3#C5, and a carbon C6 with four neighbours.
  BuildCTab(t, {C, O, C, C, C, C, C, C, C}, {{1, 2, 2}, {1, 3}, {1, 4}, {3, 5, 3}, {6, 7}, {6, 8}, {6, 9}, {6, 4}});
  AtListType l;
  l.NrAtoms = 9;
  BondListType none{};
  t.MatchAtomTemplate(6, -4, none, l);
  EXPECT_EQ(l.NrAtoms, 7);
  EXPECT_EQ(l.AtList[0], 1);
  t.MatchAtomTemplate(-6, 0, none, l);
  EXPECT_EQ(l.NrAtoms, 1);
  EXPECT_EQ(l.AtList[0], 2);
  EXPECT_EQ(l.AtList[1], 0);
  t.MatchAtomTemplate(0, 3, BondListType{2, 1}, l);
  ASSERT_EQ(l.NrAtoms, 1);
  EXPECT_EQ(l.AtList[0], 1);
  t.MatchAtomTemplate(0, 0, BondListType{3}, l);
  EXPECT_EQ(l.NrAtoms, 2);
  t.MatchAtomTemplate(0, 0, BondListType{1, 1, 1, 1}, l);
  EXPECT_EQ(l.NrAtoms, 1);
  EXPECT_EQ(l.AtList[0], 6);
}

TEST(CTabEdit, LinkAndJoinFragments) {
  TCTab t, frag;
  BuildCTab(t, {C, C, C}, {{1, 2}, {2, 3}});
  t.SetAtFlag(3, 5);
  BuildCTab(frag, {O, C}, {{1, 2}});
  frag.SetAtFlag(1, 5);
  t.LinkFragment(frag);
  ASSERT_EQ(t.NAtoms(), 5);
  EXPECT_EQ(t.GetAtNum(4), O);
  EXPECT_EQ(t.CheckConnect(3, 4), 1);
  EXPECT_EQ(t.CheckConnect(4, 3), 1);
  EXPECT_EQ(t.CheckConnect(4, 5), 1);
  EXPECT_EQ(frag.NAtoms(), 2);
  TCTab big;
  BuildCTab(big, std::vector<int>(60, C), {});
  BuildCTab(frag, std::vector<int>(10, C), {});
  big.LinkFragment(frag);
  EXPECT_EQ(big.NAtoms(), 60);

  // Join: fragment atom 1 (label 7) is atom 2 here; atom 2 of the fragment is new.
  BuildCTab(t, {C, C, C}, {{1, 2}, {2, 3}});
  t.SetAtFlag(2, 7);
  BuildCTab(frag, {15, O, Cl}, {{1, 2, 2}, {1, 3}});
  frag.SetAtFlag(1, 7);
  frag.SetAtFlag(3, 9);  // no partner here: dropped with its bond
  t.JoinFragment(frag);
  ASSERT_EQ(t.NAtoms(), 4);
  EXPECT_EQ(t.GetAtNum(2), 15);
  EXPECT_EQ(t.GetAtNum(4), O);
  EXPECT_EQ(t.CheckConnect(2, 4), 2);
  EXPECT_EQ(t.CheckConnect(4, 2), 2);
  EXPECT_EQ(t.CheckConnect(2, 1), 1);
  EXPECT_EQ(t.GetNBonds(2), 3);
  EXPECT_EQ(frag.NAtoms(), 3);
}

TEST(CTabEdit, RotateWithPCA) {
  TCTab t;
  BuildCTab(t, {C, C, C, C}, {{1, 2}, {2, 3}, {3, 4}});
  for (int i = 1; i <= 4; ++i) {
    t.SetCoords(i, 1, 100.0f * i);
    t.SetCoords(i, 2, 100.0f * i + 50.0f);
  }
  t.RotateWithPCA();
  // Along the first axis now; the line keeps its distance from the origin on the second.
  const float y = t.GetCoords(1, 2);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(t.GetCoords(i, 2), y) << i;
    EXPECT_EQ(t.GetCoords(i, 3), 0.0f);
  }
  EXPECT_NEAR(std::fabs(t.GetCoords(4, 1) - t.GetCoords(1, 1)), 300 * std::sqrt(2.0), 1.0);
  EXPECT_NEAR(std::fabs(y), 50 / std::sqrt(2.0), 1.0);
  TCTab e;
  e.RotateWithPCA();
  EXPECT_EQ(e.NAtoms(), 0);
}

}  // namespace
}  // namespace qel
