/*
 * Checks how TCTab reads connection tables from MDL CTABs, molfiles, SD files and two clear-text
 * forms, and what the table holds when an input is refused or breaks off. The texts are mostly
 * built in the tests, written to a temporary file and read through TextFile; for CTABs and
 * molfiles the stream reader gets the same content and has to give an equal table. Several tests
 * call a reader again on the same open file, so the place where one read stops is tested by what
 * the next one finds. One test instead reads installed rdkit-data files and compares them with a
 * table of RDKit's results. Atoms, connection slots and coordinate axes count from 1, entries of
 * TProps from 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qel/base/Qel_streams/textscan.h"
#include "qel/chem/Qel_CData.h"
#include "qel/chem/Qel_cform/unit.h"
#include "qel/chem/Qel_cstruct.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/chem/Qel_cstruct/ctab_fixtures.h"
#include "tests/chem/Qel_cstruct/rdkit_data.h"
#include "tests/support/ci.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using qeltest::MdlAtom;
using qeltest::MdlBond;
using qeltest::MdlCounts;

// Puts a CR before every LF, so it expects text with bare LFs: a CR LF already there would become
// CR CR LF. A last line without LF stays without either.
std::string WithCRLF(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Reads Text as a CTAB from a file and from a stream; both readers must agree.
struct CTabReadResult {
  bool ok;
  bool streamOk;
};
// Answers both readers' results and leaves in t what the file reader made of Text. The caller's
// earlier content of t matters, since a refused text is expected to leave it in place.
CTabReadResult ReadCTabBothWays(TCTab& t, const std::string& Text) {
  qeltest::TempDir dir;
  const std::string fn = dir.File("ctab.mol");
  qeltest::WriteBytes(fn, Text);
  TextFile f(fn);
  f.Reset();
  TCTab s;
  // Has to come before the file read: both tables must start with the same content, or a refused
  // text would leave two different tables and the comparison below would fail.
  s.CopyFrom(t);
  const bool ok = t.ReadFromMDLCTabFile(f);
  TStringStream st(Text);
  const bool sok = s.ReadFromMDLCTabStream(&st);
  EXPECT_EQ(t.CompareWith(s), 0) << Text;
  return {ok, sok};
}

// Also serves as the previous structure that refused inputs must leave untouched.
const std::string kEthane = MdlCounts(2, 1) + MdlAtom(0, 0, 0, "C") + MdlAtom(1.5, 0, 0, "C") + MdlBond(1, 2, 1);

TEST(CTabReaders, EthaneAlongXIsRescaledTo800AndBondedBothWays) {
  for (const std::string& text : {kEthane, WithCRLF(kEthane)}) {
    TCTab t;
    int changes = 0;
    t.OnChange = [&](TObject*) { ++changes; };
    auto r = ReadCTabBothWays(t, text);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.streamOk);
    EXPECT_EQ(changes, 1);  // from Clear only
    ASSERT_EQ(t.NAtoms(), 2);
    EXPECT_EQ(t.GetAtNum(1), 6);
    EXPECT_EQ(t.GetAtWeight(1), 12);
    // The atoms lie 1.5 apart in x, so the factor is 800 / 1.5, about 533.3. The zero height must
    // not upset the scaling, and y stays 0.
    EXPECT_EQ(t.GetCoords(2, 1), 800.0f);
    EXPECT_EQ(t.GetCoords(1, 1), 0.0f);
    EXPECT_EQ(t.GetCoords(2, 2), 0.0f);
    EXPECT_EQ(t.CheckConnect(1, 2), 1);
    EXPECT_EQ(t.CheckConnect(2, 1), 1);
  }
}

TEST(CTabReaders, LargerOfTheTwoFactorsWins) {
  // 1 wide and 0.2 high: 800 against 3000.
  const std::string text =
      MdlCounts(3, 0) + MdlAtom(0, 0, 0, "C") + MdlAtom(1, 0.1, 0, "O") + MdlAtom(0.5, 0.2, 0, "N");
  TCTab t;
  EXPECT_TRUE(ReadCTabBothWays(t, text).ok);
  // Width 1 alone would give 800 / 1, but height 0.2 gives 600 / 0.2 = 3000, which applies to both
  // axes: x 1 becomes 3000, y 0.2 becomes 600 and y 0.1 becomes 300.
  EXPECT_EQ(t.GetCoords(2, 1), 3000.0f);
  EXPECT_EQ(t.GetCoords(3, 2), 600.0f);
  EXPECT_EQ(t.GetCoords(2, 2), 300.0f);
  // A span that would pass 32767 at that factor is squeezed.
  const std::string wide = MdlCounts(2, 0) + MdlAtom(0, 0, 0, "C") + MdlAtom(100, 0.01, 0, "C");
  EXPECT_TRUE(ReadCTabBothWays(t, wide).ok);
  // Height 0.01 asks for a factor of 600 / 0.01 = 60000, which would put x 100 at 6000000; the
  // span is cut to 32767 instead.
  EXPECT_EQ(t.GetCoords(2, 1), 32767.0f);
}

TEST(CTabReaders, ChargeCodesAndMassDifferences) {
  struct Case {
    int code, charge;
  };
  // Codes 1 to 7 stand for 4 minus the code: 1 gives 3, 4 gives 0, 7 gives -3. Code 8 lies outside
  // that range and comes through as it is.
  const std::vector<Case> cases = {{0, 0}, {1, 3}, {2, 2}, {3, 1}, {4, 0}, {5, -1}, {6, -2}, {7, -3}, {8, 8}};
  for (const Case& c : cases) {
    TCTab t;
    EXPECT_TRUE(ReadCTabBothWays(t, MdlCounts(1, 0) + MdlAtom(0, 0, 0, "N", 1, c.code)).ok);
    EXPECT_EQ(t.GetCharge(1), c.charge) << c.code;
    // The atom line's mass difference of 1 is added to nitrogen's 14, whatever the charge code.
    EXPECT_EQ(t.GetAtWeight(1), 15) << c.code;
  }
  TCTab t;
  // An unknown element symbol does not fail the read; the atom is kept with atomic number 0.
  EXPECT_TRUE(ReadCTabBothWays(t, MdlCounts(1, 0) + MdlAtom(0, 0, 0, "Xx")).ok);
  EXPECT_EQ(t.GetAtNum(1), 0);
  EXPECT_TRUE(ReadCTabBothWays(t, MdlCounts(1, 0) + MdlAtom(0, 0, 0, "Cl", -2)).ok);
  EXPECT_EQ(t.GetAtNum(1), 17);
  // The difference counts from the whole mass number 35, so -2 gives 33.
  EXPECT_EQ(t.GetAtWeight(1), 33);
}

// Damaged or refused CTABs: what the reader answers and what the table holds afterwards.
TEST(CTabReaders, RefusedAndDamagedInputs) {
  const std::string atoms2 = MdlAtom(0, 0, 0, "C") + MdlAtom(1.5, 0, 0, "O");
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    int nAtoms;  // -1: the previous structure (ethane) stays
    int bond12;  // type atom 1 lists for atom 2
    // The type atom 2 lists for atom 1. It is checked apart from bond12 because a block that
    // breaks off leaves only the first atom's side filled: "1 2 2" then shows 2 one way and 0 the
    // other.
    int bond21;
  };
  // A counts line without a usable atom count from 1 to 63 is refused before the table is touched.
  // Past that point the table is already the new one, so a false answer comes with partial
  // content. NAtoms follows the counts line even when fewer atom lines come: 3 announced and two
  // present still gives 3. A bond type outside 1 to 4 makes the answer false, yet the bond is kept
  // as single; a bond whose partner is 0, too high or the atom itself is dropped.
  const std::vector<Case> cases = {
      {"empty input", "", false, -1, 1, 1},
      {"zero atoms", MdlCounts(0, 0), false, -1, 1, 1},
      {"64 atoms", MdlCounts(64, 0) + atoms2, false, -1, 1, 1},
      {"negative count", "-5  0\n" + atoms2, false, -1, 1, 1},
      {"garbage counts", "abcdef\n" + atoms2, false, -1, 1, 1},
      {"bond type 5", MdlCounts(2, 1) + atoms2 + MdlBond(1, 2, 5), false, 2, 1, 1},
      {"bond type 0", MdlCounts(2, 1) + atoms2 + MdlBond(1, 2, 0), false, 2, 1, 1},
      {"bond type -1", MdlCounts(2, 1) + atoms2 + MdlBond(1, 2, -1), false, 2, 1, 1},
      {"ends in the bond block", MdlCounts(2, 2) + atoms2 + MdlBond(1, 2, 2), false, 2, 2, 0},
      {"ends in the atom block", MdlCounts(3, 0) + atoms2, false, 3, 0, 0},
      {"partner above NAtoms", MdlCounts(2, 2) + atoms2 + MdlBond(1, 9, 1) + MdlBond(2, 1, 1), false, 2, 1, 1},
      {"partner 0", MdlCounts(2, 1) + atoms2 + MdlBond(0, 1, 1), false, 2, 0, 0},
      {"bond to itself", MdlCounts(2, 1) + atoms2 + MdlBond(2, 2, 1), false, 2, 0, 0},
      {"cut lines", MdlCounts(2, 1) + "   1.0\n" + "   0\n" + "  1  2", false, 2, 1, 1},  // no type: single
      {"huge numbers",
       MdlCounts(2, 1) + "9e999999999e9999 -9e9999 C\n" + atoms2.substr(0, 40) + "\n" + MdlBond(1, 2, 1), true, 2, 1,
       1},
      {"long lines", MdlCounts(1, 0) + std::string(100000, '9') + "\n", true, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCTab t;
    // Gives the table a structure and a name to lose, so that a refusal which cleared it would
    // show.
    ASSERT_TRUE(ReadCTabBothWays(t, kEthane).ok);
    t.SetStrucName("old");
    auto r = ReadCTabBothWays(t, c.text);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.streamOk, c.ok);
    if (c.nAtoms < 0) {
      EXPECT_EQ(t.NAtoms(), 2);
      EXPECT_EQ(t.StrucName(), "old");
    } else {
      EXPECT_EQ(t.NAtoms(), c.nAtoms);
    }
    EXPECT_EQ(t.CheckConnect(1, 2), c.bond12);
    EXPECT_EQ(t.CheckConnect(2, 1), c.bond21);
    // Holds for damaged tables too: code that follows a connection uses it as an atom number, so
    // none of the ten slots may point past NAtoms.
    for (int i = 1; i <= t.NAtoms(); ++i)
      for (int k = 1; k <= 10; ++k) EXPECT_LE(t.GetConnTo(i, k), t.NAtoms());
  }
}

// Two bonds are announced and one is there. Both atom lines were read whole, one with x 1.5, but
// the table must not show coordinates from a block that was not finished.
TEST(CTabReaders, EarlyEndKeepsCoordinatesZero) {
  TCTab t;
  EXPECT_FALSE(
      ReadCTabBothWays(t, MdlCounts(2, 2) + MdlAtom(0, 0, 0, "C") + MdlAtom(1.5, 0, 0, "O") + MdlBond(1, 2, 1)).ok);
  EXPECT_FALSE(t.CoordinatesPresent());
}

TEST(CTabReaders, MolfileTakesItsNameAndLeavesTheFileAfterTheCTab) {
  const std::string text = "Ethanol\n  program line\n\n" + MdlCounts(3, 2) + MdlAtom(0, 0, 0, "C") +
                           MdlAtom(1, 0, 0, "C") + MdlAtom(2, 0, 0, "O") + MdlBond(1, 2, 1) + MdlBond(2, 3, 1) +
                           "M  END\nM  CHG  1   3  -1\n";
  qeltest::TempDir dir;
  const std::string fn = dir.File("e.mol");
  qeltest::WriteBytes(fn, WithCRLF(text));
  TextFile f(fn);
  f.Reset();
  TCTab t;
  EXPECT_TRUE(t.ReadFromMDLMolFile(f));
  EXPECT_EQ(t.StrucName(), "Ethanol");
  EXPECT_EQ(t.NAtoms(), 3);
  EXPECT_EQ(t.GetCharge(3), 0);  // after the property block's end
  std::string rest;
  // The next line must be the one right after "M  END": the reader takes the end line and nothing
  // beyond it.
  f.ReadLn(rest);
  EXPECT_EQ(rest, "M  CHG  1   3  -1");
  TStringStream st(text);
  TCTab s;
  EXPECT_TRUE(s.ReadFromMDLMolStream(&st));
  // One table came from CR LF text in a file, the other from LF text in a stream; the line ends
  // must leave no trace in name or atoms.
  EXPECT_EQ(s.CompareWith(t), 0);
  // The name is taken whatever the CTAB's result.
  TStringStream bad("Name only\n\n\n  0  0\n");
  EXPECT_FALSE(s.ReadFromMDLMolStream(&bad));
  EXPECT_EQ(s.StrucName(), "Name only");
}

// Charges and mass numbers of the property block: acetate (C1, C2, =O3, O4) beside an N5.
TEST(CTabReaders, PropertyBlockChargesAndMassNumbers) {
  // Builds the acetate and N5 with the atom-line values the property block competes with. The
  // charge code of O4 comes first, then that of C1, then C1's mass difference: ctab(5, 3, 1, "")
  // gives O4 charge -1, C1 charge 1 and C1 mass 13.
  auto ctab = [](int chargeCode4, int chargeCode1, int massDiff1, const std::string& props) {
    return MdlCounts(5, 3) + MdlAtom(0, 0, 0, "C", massDiff1, chargeCode1) + MdlAtom(1.5, 0, 0, "C") +
           MdlAtom(2, 1, 0, "O") + MdlAtom(2, -1, 0, "O", 0, chargeCode4) + MdlAtom(4, 0, 0, "N") + MdlBond(1, 2, 1) +
           MdlBond(2, 3, 2) + MdlBond(2, 4, 1) + props;
  };
  struct Case {
    const char* what;
    std::string text;
    // Expected values for atoms 1 to 5 in order, so both need five entries.
    std::vector<int> charges, masses;
  };
  // Masses when no difference or "M  ISO" entry applies.
  const std::vector<int> plain = {12, 12, 16, 16, 14};
  // A "M  CHG" or "M  RAD" line with a valid count, 0 included, first drops all charges of the
  // atom lines; further charge lines add to the earlier ones. A line with a bad count does
  // nothing, so O4 keeps its -1 from code 5. Within a line, bad pairs are passed over one by one:
  // of "4 -x", "5 1" and "1.5 2" only the middle one counts. "M  ISO" gives the mass itself, not a
  // difference, and replaces only the atoms it lists. The line after an A or G line is text, even
  // if it looks like a charge line.
  const std::vector<Case> cases = {
      {"no property lines", ctab(5, 3, 1, ""), {1, 0, 0, -1, 0}, {13, 12, 16, 16, 14}},
      {"an empty property block", ctab(5, 3, 1, "M  END\n"), {1, 0, 0, -1, 0}, {13, 12, 16, 16, 14}},
      {"charges only in M  CHG", ctab(0, 0, 0, "M  CHG  2   4  -1   5   1\nM  END\n"), {0, 0, 0, -1, 1}, plain},
      {"the charge lines supersede the atom lines",
       ctab(3, 5, 0, "M  CHG  1   4  -1\nM  END\n"),
       {0, 0, 0, -1, 0},
       plain},
      {"two charge lines", ctab(0, 0, 0, "M  CHG  1   4  -1\nM  CHG  1   5   1\nM  END\n"), {0, 0, 0, -1, 1}, plain},
      {"M  ISO", ctab(0, 0, 1, "M  ISO  2   1  14   3  18\nM  END\n"), {0, 0, 0, 0, 0}, {14, 12, 18, 16, 14}},
      {"entries naming no atom or out of range",
       ctab(0, 0, 0, "M  CHG  4   4  -1   0   1  99   1   5  16\nM  ISO  2   1   0   3 -99\nM  END\n"),
       {0, 0, 0, -1, 0},
       plain},
      {"a count beyond the line", ctab(0, 0, 0, "M  CHG  3   4  -1   5   1\nM  END\n"), {0, 0, 0, -1, 1}, plain},
      {"fields that are no numbers",
       ctab(0, 0, 0, "M  CHG  3   4  -x   5   1 1.5   2\nM  END\n"),
       {0, 0, 0, 0, 1},
       plain},
      {"a count that is no number",
       ctab(5, 0, 0, "M  CHG  x   4   1\nM  CHG -1   4   1\nM  END\n"),
       {0, 0, 0, -1, 0},
       plain},
      {"other property lines",
       ctab(0, 0, 0, "M  RAD  1   5   2\nA    5\nNH4\nV    1 x\nM  CHG  1   4  -1\nM  END\n"),
       {0, 0, 0, -1, 0},
       plain},
      {"lines after the end line", ctab(0, 0, 0, "M  END\nM  CHG  1   4  -1\n"), {0, 0, 0, 0, 0}, plain},
      {"no end line", ctab(0, 0, 0, "M  CHG  1   4  -1\n"), {0, 0, 0, -1, 0}, plain},
      {"M  RAD supersedes the atom lines' charges",
       ctab(3, 5, 0, "M  RAD  1   5   2\nM  END\n"),
       {0, 0, 0, 0, 0},
       plain},
      {"M  CHG  0 supersedes them too", ctab(3, 5, 0, "M  CHG  0\nM  END\n"), {0, 0, 0, 0, 0}, plain},
      {"an unlisted atom keeps its mass difference",
       ctab(0, 0, 1, "M  ISO  1   3  18\nM  END\n"),
       {0, 0, 0, 0, 0},
       {13, 12, 18, 16, 14}},
      {"the text lines of A and G are no properties",
       ctab(3, 0, 0, "A    4\nM  CHG  1   4  -1\nV    4 x\nG    5  1\nM  ISO  1   5  15\nM  CHG  1   5   1\nM  END\n"),
       {0, 0, 0, 0, 1},
       plain},
      {"S  SKP skips its lines",
       ctab(0, 0, 0, "S  SKP  2\nM  CHG  1   4  -1\nM  ISO  1   1  13\nM  CHG  1   5   1\nM  END\n"),
       {0, 0, 0, 0, 1},
       plain},
      {"a line that is no property line ends the block",
       ctab(0, 0, 0, "M  CHG  1   4  -1\nfree text\nM  CHG  1   5   1\nM  END\n"),
       {0, 0, 0, -1, 0},
       plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An ASSERT in here leaves only the lambda, not the test; it keeps the loop from asking for
    // atoms that a failed read did not make.
    auto check = [&](const TCTab& t) {
      ASSERT_EQ(t.NAtoms(), 5);
      for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(t.GetCharge(i), c.charges[static_cast<size_t>(i) - 1]) << i;
        EXPECT_EQ(t.GetAtWeight(i), c.masses[static_cast<size_t>(i) - 1]) << i;
      }
    };
    TCTab t;
    EXPECT_TRUE(ReadCTabBothWays(t, c.text).ok);
    check(t);
    const std::string mol = "acetate\n  prog\n\n" + c.text;
    TStringStream st(mol);
    EXPECT_TRUE(t.ReadFromMDLMolStream(&st));
    check(t);
    qeltest::TempDir dir;
    const std::string fn = dir.File("p.sdf");
    // Two records of the same molecule: the first block, if it has no end line, is closed by a
    // data header, the second by "$$$$".
    qeltest::WriteBytes(fn, WithCRLF(mol + "> <MELTP>\n12\n\n$$$$\n" + mol + "$$$$\n"));
    TextFile f(fn);
    f.Reset();
    TProps props;
    for (int r = 0; r < 2; ++r) {  // with and without data items
      EXPECT_TRUE(t.ReadFromMDLSDFile(f, props));
      check(t);
    }
    // The second record has no data items, so the MELTP entry of the first must be gone.
    EXPECT_EQ(props[0].ID.str(), "");
  }
  // The acetate's oxygen takes no hydrogen once its charge is read, the ammonium nitrogen four.
  TCTab t;
  ReadCTabBothWays(t, ctab(0, 0, 0, "M  CHG  2   4  -1   5   1\nM  END\n"));
  EXPECT_EQ(t.NrHAtoms(4), 0);
  EXPECT_EQ(t.NrHAtoms(5), 4);
  // C1 lacks 3 hydrogens and N5 lacks 4. C2 has bonds of order 1 + 2 + 1 = 4 and lacks none, nor
  // do the two oxygens, which makes 7.
  EXPECT_EQ(t.CalcMissingH(), 7);
}

// In an SD record the property block ends at its end line or at the first data header: a charge
// line among the data items is data.
TEST(CTabReaders, SDPropertyBlockEndsAtTheFirstDataHeader) {
  const std::string mol =
      "x\n\n\n" + MdlCounts(2, 1) + MdlAtom(0, 0, 0, "C") + MdlAtom(1.5, 0, 0, "O") + MdlBond(1, 2, 1);
  qeltest::TempDir dir;
  const std::string fn = dir.File("d.sdf");
  qeltest::WriteBytes(
      fn, mol + "M  CHG  1   2  -1\n> <MELTP>\n7\nM  CHG  1   1   1\n$$$$\n" + mol + "M  CHG  1   2   1\n$$$$\n");
  TextFile f(fn);
  f.Reset();
  TCTab t;
  TProps props;
  EXPECT_TRUE(t.ReadFromMDLSDFile(f, props));
  EXPECT_EQ(t.GetCharge(1), 0);
  EXPECT_EQ(t.GetCharge(2), -1);
  EXPECT_EQ(props[0].Par, 7.0);
  EXPECT_TRUE(t.ReadFromMDLSDFile(f, props));  // no end line: the record's end closes the block
  EXPECT_EQ(t.GetCharge(2), 1);
  // A refused record (70 atoms) leaves the table and its charges as they were.
  std::string big = "big\n\n\n" + MdlCounts(70, 0);
  for (int i = 0; i < 70; ++i) big += MdlAtom(i, 0, 0, "C");
  qeltest::WriteBytes(fn, big + "M  CHG  1   1  -1\nM  END\n$$$$\n");
  TextFile g(fn);
  g.Reset();
  EXPECT_FALSE(t.ReadFromMDLSDFile(g, props));
  // The refused record's charge line names atom 1, which the kept table has as well; it must not
  // be applied there. Atom 2 still has the 1 of the record before.
  EXPECT_EQ(t.GetCharge(1), 0);
  EXPECT_EQ(t.GetCharge(2), 1);
}

// A property block without its end line ends at the first line that is no property line, and
// that line is left for the next read: CTABs back to back, each read from a file and a stream.
TEST(CTabReaders, PropertyBlockLeavesTheLineThatEndsIt) {
  const std::string first = MdlCounts(3, 2) + MdlAtom(0, 0, 0, "N") + MdlAtom(1.5, 0, 0, "C") + MdlAtom(3, 0, 0, "C") +
                            MdlBond(1, 2, 1) + MdlBond(2, 3, 1);
  const std::string second = MdlCounts(2, 1) + MdlAtom(0, 0, 0, "O") + MdlAtom(1.5, 0, 0, "C") + MdlBond(1, 2, 1);
  struct Case {
    const char* what;
    std::string between;  // after the first CTAB's bonds
    int charge1;          // of the first CTAB's N
  };
  // In the second case "M  END" is the text line of "A    1" and so does not end the block. In the
  // third, "$$$$" would end it, but "S  SKP  1" passes over that line and the charge line after it
  // still counts.
  const std::vector<Case> cases = {
      {"no property lines", "", 0},
      {"property lines without an end line", "M  CHG  1   1   1\nA    1\nM  END\nV    1 x\n", 1},
      {"a skipped line that is no property", "S  SKP  1\n$$$$\nM  CHG  1   1  -1\n", -1},
      {"an end line", "M  CHG  1   1   1\nM  END\n", 1},
  };
  for (const Case& c : cases) {
    for (const std::string& text : {first + c.between + second, WithCRLF(first + c.between + second)}) {
      SCOPED_TRACE(testing::Message() << c.what << (text.find('\r') != std::string::npos ? ", CR LF" : ""));
      qeltest::TempDir dir;
      const std::string fn = dir.File("two.ctab");
      qeltest::WriteBytes(fn, text);
      TextFile f(fn);
      f.Reset();
      TStringStream st(text);
      TCTab t, s;
      ASSERT_TRUE(t.ReadFromMDLCTabFile(f));
      ASSERT_TRUE(s.ReadFromMDLCTabStream(&st));
      EXPECT_EQ(t.NAtoms(), 3);
      EXPECT_EQ(t.GetCharge(1), c.charge1);
      EXPECT_EQ(s.CompareWith(t), 0);
      // Starts at the second CTAB's counts line, which is the line that ended the first block when
      // there was no end line. Had the first read swallowed it, an atom line would now be taken
      // for the counts.
      ASSERT_TRUE(t.ReadFromMDLCTabFile(f));
      ASSERT_TRUE(s.ReadFromMDLCTabStream(&st));
      ASSERT_EQ(t.NAtoms(), 2);
      EXPECT_EQ(t.GetAtNum(1), 8);
      EXPECT_EQ(t.GetAtNum(2), 6);
      EXPECT_EQ(t.CheckConnect(2, 1), 1);
      EXPECT_EQ(s.CompareWith(t), 0);
      EXPECT_TRUE(f.Eof());
    }
  }
  // A molfile: the line after its property block is the next line of the file.
  const std::string mol = "name\n\n\n" + second + "M  CHG  1   1  -1\nnext\n";
  qeltest::TempDir dir;
  const std::string fn = dir.File("m.mol");
  qeltest::WriteBytes(fn, mol);
  TextFile f(fn);
  f.Reset();
  TCTab t;
  ASSERT_TRUE(t.ReadFromMDLMolFile(f));
  EXPECT_EQ(t.GetCharge(1), -1);
  std::string rest;
  f.ReadLn(rest);
  EXPECT_EQ(rest, "next");
  TStringStream st(mol);
  ASSERT_TRUE(t.ReadFromMDLMolStream(&st));
  bool eos = false;
  EXPECT_EQ(ReadLnStream(&st, eos, 0), "next");
}

// The charged records of the SD files rdkit-data ships (charges in "M  CHG" lines only) against
// RDKit's reading (tools/gen_sd_charges.cpp): the library's hydrogen rule gives every atom of
// them RDKit's hydrogens, so the formula and the average weight agree too.
struct RDKitCharged {
  const char* file;
  // Counts from 1 over all records of the file, refused ones included.
  int record;
  // One number per atom, each followed by a comma, with -1 for an atom that is itself a hydrogen:
  // a carbon with three hydrogens and an oxygen with one give "3,1,".
  const char* hydrogens;
  const char* formula;
  double weight;
};
// The included file stands inside the braces, so it may hold only initialisers, with values in the
// order of the fields above.
const RDKitCharged kRDKitCharged[] = {
#include "tests/chem/Qel_cstruct/sd_charges_rdkit.inc"
};

// Adds up the counts per symbol and writes C, then H, then the rest in the map's alphabetical
// order. Counts of 1 are written out and H comes before the others even without carbon, so ethanol
// gives C2H6O1 and ammonia H3N1; the expected formulas must use the same form.
std::string HillFormula(const TFormulaRec& f) {
  std::map<std::string, int> count;
  for (int i = 0; i < f.FLeng; ++i)
    count[CElemSymb(f.AtNum[static_cast<size_t>(i)])] += f.AtCnt[static_cast<size_t>(i)];
  std::string s;
  for (const char* first : {"C", "H"})
    if (count[first] > 0) s += first + std::to_string(count[first]);
  for (const auto& [sym, n] : count)
    if (sym != "C" && sym != "H" && n > 0) s += sym + std::to_string(n);
  return s;
}

TEST(CTabReaders, ChargedRecordsOfTheRDKitSDFiles) {
  const std::map<std::string, std::string> paths = {
      {"cdk2.sdf", qeltest::RDKitDataFile("Contrib/Fastcluster/testdata/cdk2.sdf")},
      {"egfr.sdf", qeltest::RDKitDataFile("Contrib/PBF/testData/egfr.sdf")},
      {"first_200.props.sdf", qeltest::RDKitDataFile("Data/NCI/first_200.props.sdf")}};
  if (!qeltest::HaveFiles({paths.at("cdk2.sdf"), paths.at("egfr.sdf"), paths.at("first_200.props.sdf")}, "rdkit-data"))
    return;
  std::map<std::pair<std::string, int>, std::unique_ptr<TCTab>> tables;
  for (const auto& [name, path] : paths) {
    TextFile f(path);
    f.Reset();
    TProps props;
    // The reader's answer is left aside so that the numbering keeps step with the file. A new
    // table for each record keeps a refused one from showing its predecessor's atoms.
    for (int record = 1; !f.Eof(); ++record) {
      auto t = std::make_unique<TCTab>();
      t->ReadFromMDLSDFile(f, props);
      tables[{name, record}] = std::move(t);
    }
  }
  for (const RDKitCharged& r : kRDKitCharged) {
    SCOPED_TRACE(testing::Message() << r.file << " record " << r.record);
    // A record number the file does not reach makes at() throw instead of comparing an empty
    // table.
    TCTab& t = *tables.at({r.file, r.record});
    std::string hs;
    for (int i = 1; i <= t.NAtoms(); ++i) hs += std::to_string(t.GetAtNum(i) == 1 ? -1 : t.NrHAtoms(i)) + ",";
    EXPECT_EQ(hs, r.hydrogens);
    TFormulaRec f;
    ASSERT_TRUE(t.CalcMolecularFormula(f));
    EXPECT_EQ(HillFormula(f), r.formula);
    EXPECT_NEAR(t.CalcChemMolWeight(), r.weight, 0.02);
  }
}

// Makes one whole SD record: a chain of single-bonded carbons 1.5 apart, with one bond fewer than
// atoms. Items holds complete lines ending in LF; the LF added after it gives the blank line that
// closes the last item.
std::string SdRecord(const std::string& name, int atoms, const std::string& items) {
  std::string s = name + "\n  prog\n\n" + MdlCounts(atoms, atoms - 1);
  for (int i = 0; i < atoms; ++i) s += MdlAtom(i * 1.5, 0, 0, "C");
  for (int i = 1; i < atoms; ++i) s += MdlBond(i, i + 1, 1);
  return s + "M  END\n" + items + "\n$$$$\n";
}

TEST(CTabReaders, SDRecordsWithDataItemsInTheirUsualForms) {
  // The header forms differ on purpose: a record number after the name, a field number before it,
  // extra blanks and lower case.
  const std::string text = SdRecord("one", 2,
                                    "> <MELTP>\n123.5\n\n> <CAS_RN>\n50-00-0\n\n>  <boilp>  (1)\n-7.25 C\n\n> 25 "
                                    "<DENSI>\n0.9\n\n> <OTHER>\n1\n") +
                           SdRecord("too big", 70, "> <MELTP>\n1\n") + SdRecord("three", 3, "> <REFRX>   \n1.5\n");
  qeltest::TempDir dir;
  const std::string fn = dir.File("x.sdf");
  qeltest::WriteBytes(fn, WithCRLF(text));
  TextFile f(fn);
  f.Reset();
  TCTab t;
  TProps props;
  int changes = 0;
  t.OnChange = [&](TObject*) { ++changes; };
  EXPECT_TRUE(t.ReadFromMDLSDFile(f, props));
  EXPECT_EQ(t.StrucName(), "one");
  EXPECT_EQ(t.NAtoms(), 2);
  EXPECT_EQ(t.CASNr(), "50-00-0");
  EXPECT_EQ(props[0].ID.str(), "MELTP");
  EXPECT_EQ(props[0].Par, 123.5);
  EXPECT_EQ(props[1].ID.str(), "BOILP");
  // The value ends at the blank, so the unit after it is ignored.
  EXPECT_EQ(props[1].Par, -7.25);
  EXPECT_EQ(props[2].ID.str(), "DENSI");
  // Entries are filled without gaps in the order found: CAS_RN goes to the table's CASNr and OTHER
  // is ignored, so four slots are not needed for five items.
  EXPECT_TRUE(props[3].ID.empty());
  EXPECT_EQ(t.GetCoords(2, 1), 800.0f);
  EXPECT_EQ(t.CheckConnect(2, 1), 1);

  EXPECT_FALSE(t.ReadFromMDLSDFile(f, props));  // 70 atoms: refused, record consumed
  EXPECT_EQ(t.StrucName(), "one");
  // The data items of a refused record are still read: props now belongs to the 70-atom record
  // while the table holds the one before. A caller has to heed the result before pairing the two.
  EXPECT_EQ(props[0].ID.str(), "MELTP");
  EXPECT_EQ(props[0].Par, 1.0);

  EXPECT_TRUE(t.ReadFromMDLSDFile(f, props));
  EXPECT_EQ(t.StrucName(), "three");
  EXPECT_EQ(t.NAtoms(), 3);
  EXPECT_EQ(props[0].ID.str(), "REFRX");
  EXPECT_TRUE(props[1].ID.empty());
  EXPECT_EQ(props[1].Par, -7.25);  // a freed entry keeps its value
  EXPECT_TRUE(f.Eof());
  // Reading on at the end of the file answers false and does not raise.
  EXPECT_FALSE(t.ReadFromMDLSDFile(f, props));
}

TEST(CTabReaders, CutSDRecordNeverReadsIntoTheNext) {
  // The first record claims four atoms but holds two; its "$$$$" ends it.
  const std::string cut = "cut\n\n\n" + MdlCounts(4, 3) + MdlAtom(0, 0, 0, "C") + MdlAtom(1, 0, 0, "C") + "$$$$\n";
  // Announces three bonds and holds one, so the bond block meets the "$$$$".
  const std::string noBonds =
      "cut2\n\n\n" + MdlCounts(2, 3) + MdlAtom(0, 0, 0, "C") + MdlAtom(1, 0, 0, "C") + MdlBond(1, 2, 1) + "$$$$\n";
  const std::string text = cut + noBonds + SdRecord("next", 2, "") + "tail\n\n\n";
  qeltest::TempDir dir;
  const std::string fn = dir.File("cut.sdf");
  qeltest::WriteBytes(fn, text);
  TextFile f(fn);
  f.Reset();
  TCTab t;
  TProps props;
  EXPECT_FALSE(t.ReadFromMDLSDFile(f, props));
  // Unlike the record refused for its atom count, this one passed its counts line, so the name is
  // taken although the answer is false.
  EXPECT_EQ(t.StrucName(), "cut");
  EXPECT_FALSE(t.CoordinatesPresent());
  // Must start at the name line of the second record. A reader that had used up "$$$$" as an atom
  // line and then looked for another would skip this record whole.
  EXPECT_FALSE(t.ReadFromMDLSDFile(f, props));
  EXPECT_EQ(t.StrucName(), "cut2");
  EXPECT_EQ(t.CheckConnect(2, 1), 0);  // one-sided: the block ended early
  EXPECT_TRUE(t.ReadFromMDLSDFile(f, props));
  EXPECT_EQ(t.StrucName(), "next");
  EXPECT_FALSE(t.ReadFromMDLSDFile(f, props));  // a header without counts at the end of the file
  EXPECT_TRUE(f.Eof());
}

TEST(CTabReaders, SDValueThatIsNoNumberRaisesTheTextFileError) {
  qeltest::TempDir dir;
  const std::string fn = dir.File("bad.sdf");
  qeltest::WriteBytes(fn, SdRecord("x", 2, "> <MELTP>\n12-14\n"));
  TextFile f(fn);
  f.Reset();
  TCTab t;
  TProps props;
  try {
    // Must throw: a data value that is no number is an error, whereas a bad field in a property
    // line is passed over.
    t.ReadFromMDLSDFile(f, props);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 106);
  }
}

// Writes text to a file and reads it with the /CTABG reader if ctabg is set, otherwise with the
// /CONTAB reader. Errors the reader raises pass through to the caller.
bool ReadClear(TCTab& t, const std::string& text, bool ctabg = false) {
  qeltest::TempDir dir;
  const std::string fn = dir.File("c.txt");
  qeltest::WriteBytes(fn, text);
  TextFile f(fn);
  f.Reset();
  return ctabg ? t.ReadFromClearTextFileCTABG(f) : t.ReadFromClearTextFile(f);
}

TEST(CTabReaders, ContabBlocks) {
  // Two atoms: number, AtNum, mass, attrib, charge, x, y, z, k, partners, types.
  const std::string atoms = "1 6 13 65 0 1.5 2.5 3.5 1 2 2\n2 8 16 65 3 4 5 6\n1\n1 2\n";
  TCTab t;
  int changes = 0;
  t.OnChange = [&](TObject*) { ++changes; };
  // Text before the tag, other words with a slash included, is passed over. The 4 counts the lines
  // of the block and the 2 its atoms; values run on over line ends, as the second atom's three
  // lines show.
  EXPECT_TRUE(ReadClear(t, "junk /OTHER text /CONTAB 4 2\n" + atoms));
  EXPECT_EQ(changes, 3);  // Clear, the body's end, the reader's end
  EXPECT_EQ(t.StrucName(), "");
  ASSERT_EQ(t.NAtoms(), 2);
  EXPECT_EQ(t.GetAtWeight(1), 13);
  EXPECT_EQ(t.GetAttrib(1), 65);
  EXPECT_EQ(t.GetCharge(2), 3);
  EXPECT_EQ(t.GetCoords(1, 3), 3.5f);
  EXPECT_EQ(t.CheckConnect(1, 2), 2);
  EXPECT_EQ(t.CheckConnect(2, 1), 2);

  // Six lines are the four of the atoms plus two of the name, whose parts are joined without their
  // "#".
  EXPECT_TRUE(ReadClear(t, "/CONTAB 6 2\r\n#Ethyl\r\n#ene\r\n" + WithCRLF(atoms)));
  EXPECT_EQ(t.StrucName(), "Ethylene");
  // The tag at the end of its line keeps the counts on the next line.
  EXPECT_TRUE(ReadClear(t, "/CONTAB\n4 2\n" + atoms));
  EXPECT_EQ(t.NAtoms(), 2);

  struct Case {
    const char* what;
    std::string text;
    int nAtoms;  // -1: the previous table stays
  };
  // Without a tag or a usable line count the old table stays. After that the table is cleared and
  // keeps the atoms read before the fault: 2 of 3 when the text runs out, none when the first atom
  // claims eleven neighbours. Of 64 atoms the first 63 stay, where the MDL reader would refuse the
  // whole table and keep the old one.
  const std::vector<Case> bad = {
      {"no tag", "CONTAB 4 2\n" + atoms, -1},
      {"no lines", "/CONTAB 0 2\n" + atoms, -1},
      {"end after the tag", "/CONTAB ", -1},
      {"eleven neighbours", "/CONTAB 4 2\n1 6 12 0 0 0 0 0 11 2 2 2 2 2 2 2 2 2 2 2 1 1 1 1 1 1 1 1 1 1 1\n", 0},
      {"partner outside", "/CONTAB 4 2\n1 6 12 0 0 0 0 0 1 7 1\n2 6 12 0 0 0 0 0 0\n", 2},
      {"block ends early", "/CONTAB 4 3\n" + atoms, 2},
      {"64 atoms",
       "/CONTAB 128 64\n" +
           [] {
             std::string s;
             for (int i = 0; i < 64; ++i) s += "1 6 12 0 0 0 0 0 0\n";
             return s;
           }(),
       63},
      {"huge counts", "/CONTAB 2147483647 -2147483647\nname\n", 0},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.what);
    TCTab u;
    ASSERT_TRUE(ReadClear(u, "/CONTAB 4 2\n" + atoms));
    EXPECT_FALSE(ReadClear(u, c.text));
    EXPECT_EQ(u.NAtoms(), c.nAtoms < 0 ? 2 : c.nAtoms);
    for (int i = 1; i <= u.NAtoms(); ++i)
      for (int k = 1; k <= 10; ++k) EXPECT_LE(u.GetConnTo(i, k), u.NAtoms());
  }
  // A field that is no number raises, while the faults listed above only answer false.
  EXPECT_THROW(ReadClear(t, "/CONTAB 4 2\n1 6 x\n"), EInOutError);
}

TEST(CTabReaders, CtabgBlocks) {
  // Eight partner numbers followed by their eight bond types, with 0 for a free slot: here a
  // single bond to atom 2.
  const std::string slots = " 2 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n";
  // The 3 counts the name line and two atom lines. Unlike /CONTAB, an atom has no leading number
  // and no z, which is why z is expected to be 0.
  const std::string text =
      "/CTABG 3 2\n#Name\n6 12 0 0 1.5 2.5" + slots + "8 16 0 -1 3 4 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n";
  TCTab t;
  EXPECT_TRUE(ReadClear(t, text, true));
  EXPECT_EQ(t.StrucName(), "Name");
  ASSERT_EQ(t.NAtoms(), 2);
  EXPECT_EQ(t.GetCoords(1, 2), 2.5f);
  EXPECT_EQ(t.GetCoords(1, 3), 0.0f);
  EXPECT_EQ(t.GetCharge(2), -1);
  EXPECT_EQ(t.CheckConnect(1, 2), 1);
  // Each reader accepts only its own tag; this refusal and the one for a negative line count must
  // leave the two atoms in place.
  EXPECT_FALSE(ReadClear(t, "/CONTAB 3 2\n", true));
  EXPECT_FALSE(ReadClear(t, "/CTABG -1 2\n", true));
  EXPECT_EQ(t.NAtoms(), 2);
}

}  // namespace
}  // namespace qel
