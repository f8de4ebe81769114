// The formula model of the formula control: parsers, texts, weights, comparison, finder.
#include "qel/chem/Qel_cform/internal/formula.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/chem/Qel_CData.h"

namespace qel::cform_internal {
namespace {

// One atom entry widened to plain ints, so that the tables can hold expected values beyond the
// width of a stored field. The defaulted comparison lets whole vectors of entries be compared at
// once.
struct Entry {
  int AtNum, AtWgt, AtCnt;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// Reads the entries through the 1-based accessors, in stored order and without merging repeats, so
// a test sees exactly what the parser or the finder left behind.
std::vector<Entry> Entries(const TFormulaCore& f) {
  std::vector<Entry> out;
  for (int i = 1; i <= f.NumAtoms(); ++i) out.push_back({f.AtNum(i), f.AtWgt(i), f.AtCnt(i)});
  return out;
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Entry. Failures then print {6,12,2} instead of raw bytes.
void PrintTo(const Entry& e, std::ostream* os) { *os << "{" << e.AtNum << "," << e.AtWgt << "," << e.AtCnt << "}"; }

TEST(Formula, NewFormulaIsWater) {
  TFormulaCore f;
  EXPECT_EQ(Entries(f), (std::vector<Entry>{{1, 1, 2}, {8, 16, 1}}));
  // Format 1 puts the mass number in front and ends each entry with a blank. The count 1 of the
  // last entry is left out.
  EXPECT_EQ(f.AsString(1), "1H2 16O ");
  EXPECT_EQ(f.AsString(0), "H2 O ");
  EXPECT_EQ(f.FormulaText(), "H2O");
  // 2 * 1 + 16 = 18 from the mass numbers; the two weights below come to 18.01534 and 18.010565.
  EXPECT_EQ(f.NominalMolWgt(), 18);
  EXPECT_DOUBLE_EQ(f.ChemMolWgt(), 2 * 1.00797 + 15.9994);
  EXPECT_DOUBLE_EQ(f.ExactMolWgt(), 2 * 1.007825 + 15.994915);
}

// A run of letters is taken as one symbol: "CO" is cobalt and "NaCl" gives nothing, while "Na Cl"
// gives two entries. Groups multiply their counts, so (C1H3)2 becomes C 2 and H 3 * 2 = 6, and a
// repeated element gets a further entry instead of being merged. A plain count of 0 becomes 1, but
// a 0 after a group is kept.
TEST(Formula, ScanMolFormula) {
  const struct {
    const char* text;
    std::vector<Entry> entries;
  } cases[] = {
      {"C6H6", {{6, 12, 6}, {1, 1, 6}}},
      {"NaCl", {}},
      {"Na Cl", {{11, 23, 1}, {17, 35, 1}}},
      {"13C1H4", {{6, 13, 1}, {1, 1, 4}}},
      {"C H4", {{6, 12, 1}, {1, 1, 4}}},
      {"D2O", {{1, 2, 2}, {8, 16, 1}}},
      {"C0", {{6, 12, 1}}},
      {"0C2", {{6, 12, 2}}},  // mass number 0 counts as none
      {"(CH3)2", {}},         // CH is no element
      {"(C1H3)2", {{6, 12, 2}, {1, 1, 6}}},
      {"(C1H3)2O1(C1H3)3", {{6, 12, 2}, {1, 1, 6}, {8, 16, 1}, {6, 12, 3}, {1, 1, 9}}},
      {"(C1H3)", {{6, 12, 1}, {1, 1, 3}}},   // no number after the group: once
      {"(C1H3)0", {{6, 12, 0}, {1, 1, 0}}},  // an explicit 0 stays
      {"(C1H3)-2", {}},                      // a negative count is refused
      {"C,H.O", {{6, 12, 1}, {1, 1, 1}, {8, 16, 1}}},
      {"15N2 H-4", {{7, 15, 2}, {1, 1, 4}}},  // characters of no class are passed over
      {"CO", {{27, 59, 1}}},                  // symbols are matched in upper case
      {"13 C", {{6, 13, 1}}},
      {"13 5C", {}},
      {"", {}},
      {"C300 H602", {{6, 12, 300}, {1, 1, 602}}},         // counts above 255 are kept
      {"257Fm1 256Lr2", {{100, 257, 1}, {103, 256, 2}}},  // and mass numbers
      {"Fm", {{100, 257, 1}}},
      {"C65535 O1", {{6, 12, 65535}, {8, 16, 1}}},
      {"C65536 O1", {}},                  // beyond the count field: refused, parsing ends
      {"(C1H2)40000", {{6, 12, 40000}}},  // H 80000 does not fit
      {"C1 99999999999H", {{6, 12, 1}}},
  };
  for (const auto& c : cases) {
    // A new object holds water, so an expected empty list also shows that the parser dropped the
    // old entries before it refused the text.
    TFormulaCore f;
    f.SetMolFormula(c.text);
    EXPECT_EQ(Entries(f), c.entries) << c.text;
    // The text is kept as given, also when no entry came out of it.
    EXPECT_EQ(f.FormulaText(), c.text);
  }
}

// This reader knows no groups: the parenthesis ends it, and the N behind the group is not read
// either. An unknown symbol at the start leaves no entries, not even those of the read before.
TEST(Formula, ReadFromStringStopsAtAParenthesis) {
  TFormulaCore f;
  f.ReadFromString("C2 H6 (O1)2 N");
  EXPECT_EQ(Entries(f), (std::vector<Entry>{{6, 12, 2}, {1, 1, 6}}));
  f.ReadFromString("Xx C2");
  EXPECT_EQ(f.NumAtoms(), 0);
  EXPECT_EQ(f.AsString(0), "");
  EXPECT_EQ(f.AsString(1), "");
}

TEST(Formula, TwentyEntriesAtMost) {
  std::string text;
  // Builds "H1 He1 Li1 ..." for atomic numbers 1 to 25. The count and the blank keep neighbouring
  // symbols from running together.
  for (int z = 1; z <= 25; ++z) text += CElemSymb(z) + "1 ";
  // Both parsers have to stop at the same limit: the first twenty elements stay and the last five
  // are dropped.
  for (bool parens : {true, false}) {
    TFormulaCore f;
    if (parens)
      f.ScanMolFormula(text);
    else
      f.ReadFromString(text);
    ASSERT_EQ(f.NumAtoms(), 20);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(f.AtNum(i), i);
  }
}

// The index is 1-based and is both input and output. From 1 in "C6H6" the scan takes C and 6 and
// stops at 3, on the H; from 3 it stops at 5, one past the end. A blank after a symbol is passed
// over, since a count could still follow, but a blank after a count ends the part.
TEST(Formula, ScanNextFormPartLeavesTheIndexOnTheEndingCharacter) {
  const struct {
    const char* text;
    int start;
    bool ok;
    int atNr, atWt, count, index;
  } cases[] = {
      {"C6H6", 1, true, 6, 12, 6, 3}, {"C6H6", 3, true, 1, 1, 6, 5}, {"  13C2 O", 1, true, 6, 13, 2, 7},
      {"C H4", 1, true, 6, 12, 1, 3}, {"D", 1, true, 1, 2, 1, 2},    {"C(H)", 1, true, 6, 12, 1, 2},
      {"(C", 1, false, 0, 0, 0, 1},   {"Q2", 1, false, 0, 0, 0, 3},  {"xe3", 1, true, 54, 132, 3, 4},
  };
  for (const auto& c : cases) {
    int32_t index = c.start, atNr = 0, atWt = 0, count = 0;
    EXPECT_EQ(TFormulaCore::ScanNextFormPart(c.text, index, atNr, atWt, count), c.ok) << c.text;
    // The outputs are compared only where the scan answered true.
    if (!c.ok) continue;
    EXPECT_EQ(atNr, c.atNr) << c.text;
    EXPECT_EQ(atWt, c.atWt) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
}

TEST(Formula, TextsReadBackAsWritten) {
  const char* formulas[] = {"1H2 16O", "1H1 16O1", "23Na1 35Cl", "2D1 16O",   "2D2 16O",   "13C1 1H4",
                            "C6H6",    "C2 H6 O1", "N1 O1 Cl1",  "257Fm 1H1", "C300 H602", "H1"};
  for (const char* text : formulas) {
    TFormulaCore a;
    a.SetMolFormula(text);
    // Without this an unreadable text would pass, because two empty formulas are equal.
    ASSERT_GT(a.NumAtoms(), 0) << text;
    // Format 1 carries the mass numbers that the second parse needs; format 0 writes 16O as plain
    // O.
    for (int fmt : {1}) {
      TFormulaCore b;
      b.SetMolFormula(a.AsString(fmt));
      EXPECT_EQ(Entries(b), Entries(a)) << text << " -> \"" << a.AsString(fmt) << "\"";
    }
  }
  // A count of 1 is written in format 1 when another entry follows and dropped at the last one.
  // Format 0 drops it in both places.
  TFormulaCore f;
  f.SetMolFormula("1H1 16O1");
  EXPECT_EQ(f.AsString(1), "1H1 16O ");
  EXPECT_EQ(f.AsString(0), "H O ");
  f.SetMolFormula("23Na1 35Cl1");
  EXPECT_EQ(f.AsString(1), "23Na1 35Cl ");
}

// Atomic numbers outside 1 to 103 and a count of 0 give an empty text. Hydrogen of mass 2 is
// written as D in either format, and format 7 behaves like format 0.
TEST(Formula, ChemElem) {
  const struct {
    int atNum, atWgt, atCnt, fmt;
    const char* text;
  } cases[] = {
      {1, 1, 2, 1, "1H2"}, {1, 2, 1, 1, "2D"}, {8, 16, 1, 1, "16O"}, {8, 16, 1, 0, "O"}, {1, 2, 3, 0, "D3"},
      {6, 13, 2, 7, "C2"}, {0, 1, 1, 1, ""},   {104, 1, 1, 1, ""},   {6, 12, 0, 1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TFormulaCore::ChemElem(c.atNum, c.atWgt, c.atCnt, static_cast<uint8_t>(c.fmt)), c.text);
}

TEST(Formula, AccessorsAndWeights) {
  TFormulaCore f;
  f.SetMolFormula("13C1 H4");
  // 13 + 4 * 1 = 17: the nominal weight uses the mass number of the entry, whereas the exact
  // weight below takes 12.0 for the same carbon.
  EXPECT_EQ(f.NominalMolWgt(), 17);
  EXPECT_DOUBLE_EQ(f.ExactMolWgt(), 12.0 + 4 * 1.007825);  // the element's nominal isotope
  EXPECT_EQ(f.AtNum(0), 0);
  EXPECT_EQ(f.AtNum(3), 0);
  // Four writes that must be ignored: an atomic number above 103, an entry that does not exist, a
  // count above 65535 and a negative mass number.
  f.SetAtNum(1, 104);
  f.SetAtNum(3, 8);
  f.SetAtCnt(2, 70000);
  f.SetAtWgt(2, -1);
  EXPECT_EQ(Entries(f), (std::vector<Entry>{{6, 13, 1}, {1, 1, 4}}));
  f.SetAtCnt(2, 300);
  f.SetAtWgt(1, 14);
  EXPECT_EQ(Entries(f), (std::vector<Entry>{{6, 14, 1}, {1, 1, 300}}));
  // 0 and 21 lie outside the accepted range of 1 to 20 and leave the count at 2. Clear is the way
  // to an empty formula.
  f.SetNumAtoms(0);
  f.SetNumAtoms(21);
  EXPECT_EQ(f.NumAtoms(), 2);
  f.SetNumAtoms(3);
  EXPECT_EQ(f.NumAtoms(), 3);
  f.Clear();
  EXPECT_EQ(f.NumAtoms(), 0);
  EXPECT_EQ(f.FormulaText(), "");
  EXPECT_EQ(f.NominalMolWgt(), 0);
}

// 0 means equal, 1 that the first formula has the higher counts, 2 that the second has them, -1
// that the entries do not match and -2 that one side is empty. Order does not matter, repeats are
// summed (H2 H2 counts as H4) and entries with count 0 are ignored, but 13C and 12C are different.
TEST(Formula, CompareTo) {
  const struct {
    const char *a, *b;
    int result;
  } cases[] = {
      {"C1H4", "C1H4", 0},   {"C1H4", "C2H6", 2},      {"C2H6", "C1H4", 1},     {"C1H4", "H2O1", -1},
      {"C1H4", "", -2},      {"", "C1H4", -2},         {"H2 H2 O1", "H4O1", 0}, {"13C1H4", "C1H4", -1},
      {"C1 H4", "H4 C1", 0}, {"C1H4(O1)0", "C1H4", 0},
  };
  for (const auto& c : cases) {
    TFormulaCore a, b;
    a.SetMolFormula(c.a);
    b.SetMolFormula(c.b);
    EXPECT_EQ(a.CompareTo(b), c.result) << c.a << " vs " << c.b;
  }
}

// Builds a bound for the finder. The record's arrays are 0-based, unlike the accessors of the
// formula, and its fields are narrower than those of Entry, so the values given must fit them.
TFormulaRec Rec(const std::vector<Entry>& entries) {
  TFormulaRec r;
  r.FLeng = static_cast<int32_t>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    r.AtNum[i] = static_cast<uint8_t>(entries[i].AtNum);
    r.AtWgt[i] = static_cast<uint16_t>(entries[i].AtWgt);
    r.AtCnt[i] = static_cast<uint16_t>(entries[i].AtCnt);
  }
  return r;
}

TEST(Formula, FinderFindsWaterOnceThenStops) {
  TFormulaCore f;
  const TFormulaRec low = Rec({{6, 12, 0}, {1, 1, 0}, {8, 16, 0}});
  const TFormulaRec high = Rec({{6, 12, 2}, {1, 1, 4}, {8, 16, 2}});
  ASSERT_TRUE(f.InitFindFormula(18, 0.05, low, high));
  ASSERT_TRUE(f.FindFormulaIntern(true, false));
  // The entries follow the bounds position by position, so carbon stays in the list with count 0.
  // In the text below it leaves just its blank, hence the leading space.
  EXPECT_EQ(Entries(f), (std::vector<Entry>{{6, 12, 0}, {1, 1, 2}, {8, 16, 1}}));
  EXPECT_EQ(f.AsString(0), " H2 O ");
  EXPECT_FALSE(f.FindFormulaIntern(true, false));
  EXPECT_EQ(Entries(f), (std::vector<Entry>{{6, 12, 0}, {1, 1, 2}, {8, 16, 1}}));  // kept on failure
  // Exhausted: the counts are back at the upper formula, so the search starts over.
  EXPECT_TRUE(f.FindFormulaIntern(true, false));
}

TEST(Formula, FinderListsSolutionsInOdometerOrder) {
  // Nominal mass 28 from C 0..2, N 0..2, O 0..2, H 0..4: counts descending, H fastest.
  const TFormulaRec low = Rec({{6, 12, 0}, {7, 14, 0}, {8, 16, 0}, {1, 1, 0}});
  const TFormulaRec high = Rec({{6, 12, 2}, {7, 14, 2}, {8, 16, 2}, {1, 1, 4}});
  TFormulaCore f;
  // The fraction of 28.2 does not count in a nominal search, although 0.2 is more than the
  // tolerance.
  ASSERT_TRUE(f.InitFindFormula(28.2, 0.05, low, high));
  std::vector<std::string> found;
  while (f.FindFormulaIntern(true, false)) found.push_back(f.AsString(0));
  // In order: 24 + 4, 12 + 14 + 2, 12 + 16 and 2 * 14. Each entry with count 0 still leaves a
  // blank, which explains the runs of spaces.
  EXPECT_EQ(found, (std::vector<std::string>{"C2   H4 ", "C N  H2 ", "C  O  ", " N2   "}));
  // With the plausibility rule: N + 2 C + 2 >= H + F + Cl + Br + I.
  ASSERT_TRUE(f.InitFindFormula(16, 0.05, Rec({{6, 12, 0}, {1, 1, 0}}), Rec({{6, 12, 1}, {1, 1, 16}})));
  found.clear();
  while (f.FindFormulaIntern(true, true)) found.push_back(f.AsString(0));
  // CH4 passes the rule with 2 * 1 + 2 = 4 >= 4. H16 has the right mass as well but fails with 2 <
  // 16, so it turns up only in the search without the rule.
  EXPECT_EQ(found, (std::vector<std::string>{"C H4 "}));
  ASSERT_TRUE(f.InitFindFormula(16, 0.05, Rec({{6, 12, 0}, {1, 1, 0}}), Rec({{6, 12, 1}, {1, 1, 16}})));
  found.clear();
  while (f.FindFormulaIntern(true, false)) found.push_back(f.AsString(0));
  EXPECT_EQ(found, (std::vector<std::string>{"C H4 ", " H16 "}));
}

// A loop over the solutions ends after each pass, also when the last candidate is a solution:
// the call after it answers false, and the one after that starts over.
TEST(Formula, FinderPassEndsAfterASolutionAtTheLastCandidate) {
  // The found texts are those of a single pass, in the order of discovery.
  struct Case {
    const char* what;
    double mass;
    TFormulaRec low, high;
    std::vector<std::string> found;
  };
  const TFormulaRec ch4 = Rec({{6, 12, 1}, {1, 1, 4}});
  // Equal bounds make one candidate both the first and the last. In the second case H runs 3, 2,
  // 1, so mass 13 is met at the very end. Without entries the sum is 0, which matches 0.2 once as
  // an empty text and 16 not at all.
  const std::vector<Case> cases = {
      {"one candidate", 16, ch4, ch4, {"C H4 "}},
      {"the lowest counts", 13, Rec({{6, 12, 1}, {1, 1, 1}}), Rec({{6, 12, 1}, {1, 1, 3}}), {"C H "}},
      {"no entries at mass 0", 0.2, TFormulaRec{}, TFormulaRec{}, {""}},
      {"no entries at another mass", 16, TFormulaRec{}, TFormulaRec{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFormulaCore f;
    ASSERT_TRUE(f.InitFindFormula(c.mass, 0.05, c.low, c.high));
    // The second pass shows that the search starts over by itself after the false that ended the
    // first.
    for (int pass = 0; pass < 2; ++pass) {
      // The limit of five in the loop below turns a finder that would go on answering true into a
      // failed comparison instead of a hang.
      std::vector<std::string> found;
      while (found.size() < 5 && f.FindFormulaIntern(true, false)) found.push_back(f.AsString(0));
      EXPECT_EQ(found, c.found) << pass;
    }
  }
}

TEST(Formula, FinderByExactMass) {
  // CO 27.994915, N2 28.006148, C2H4 28.0313: a tolerance of 0.005 tells them apart.
  const TFormulaRec low = Rec({{6, 12, 0}, {7, 14, 0}, {8, 16, 0}, {1, 1, 0}});
  const TFormulaRec high = Rec({{6, 12, 2}, {7, 14, 2}, {8, 16, 2}, {1, 1, 4}});
  TFormulaCore f;
  // N2 is 0.000048 away from the target, CO about 0.011, CH2N about 0.013 and C2H4 about 0.025, so
  // one candidate fits.
  ASSERT_TRUE(f.InitFindFormula(28.0061, 0.005, low, high));
  ASSERT_TRUE(f.FindFormulaIntern(false, false));
  EXPECT_EQ(f.AsString(0), " N2   ");
  EXPECT_FALSE(f.FindFormulaIntern(false, false));
  TFormulaRec tooLong;
  tooLong.FLeng = 21;
  EXPECT_FALSE(f.InitFindFormula(1, 1, low, tooLong));
}

TEST(Formula, CopyFromTakesEverything) {
  TFormulaCore a, b;
  a.SetMolFormula("C2 H6 O1");
  // Setting up a search must leave the entries and the text alone, as the expectations on the copy
  // show.
  a.InitFindFormula(46, 0.1, TFormulaRec{}, TFormulaRec{});
  b.CopyFrom(a);
  EXPECT_EQ(Entries(b), Entries(a));
  EXPECT_EQ(b.FormulaText(), "C2 H6 O1");
  EXPECT_EQ(b.CompareTo(a), 0);
}

}  // namespace
}  // namespace qel::cform_internal
