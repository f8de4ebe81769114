/*
 * Tests the connection table: a fixed set of 63 atom records, each with ten slots for bond
 * partners and their types. A bond is listed separately by both of its atoms, so many tests check
 * both sides: EnterConn writes one side, MakeConnection both, and MakeSymmetricConnections
 * completes lists that disagree. Atoms, slots and coordinate axes are counted from 1, and a
 * partner of 0 marks an empty slot. Deleting an atom moves the last one into its place, which
 * renumbers partners elsewhere. Most tests build a small carbon table, change it and read the
 * lists back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "qel/base/Qel_univconst.h"
#include "qel/chem/Qel_cstruct.h"

namespace qel {
namespace {

// The fields not set here keep the values of a new record: no charge, no flags and no bonds.
CTElem MakeAtom(int AtNum, float x = 0, float y = 0, float z = 0) {
  CTElem e;
  e.AtNum = static_cast<uint8_t>(AtNum);
  e.Coords = {x, y, z};
  return e;
}

// A table of n carbon atoms (atom i at x = i, y = -i, z = 10 i) and the given single bonds.
void Build(TCTab& t, int n, const std::vector<std::pair<int, int>>& bonds = {}) {
  // Clearing first lets one test build several tables in the same object.
  t.Clear();
  // A failed ASSERT in a helper leaves the helper only; the calling test goes on with a partly
  // built table. The three coordinates differ, so a mixed-up axis is noticed.
  for (int i = 1; i <= n; ++i) ASSERT_TRUE(t.AddAtom(MakeAtom(6, float(i), float(-i), float(10 * i))));
  for (auto [a, b] : bonds) ASSERT_TRUE(t.MakeConnection(a, b, 1));
}

// Reads all the slots and cuts the zeros at the end. A zero between two partners stays in the
// result, so a list that is not packed fails the comparison.
std::vector<int> Neighbours(const TCTab& t, int AtIx) {
  std::vector<int> out;
  for (int k = 1; k <= kMaxCTabBonds; ++k) out.push_back(t.GetConnTo(AtIx, k));
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

TEST(CTab, NewTableIsEmptyWithClearedRecords) {
  TCTab t;
  EXPECT_EQ(t.NAtoms(), 0);
  EXPECT_EQ(t.CASNr(), "0-00-0");
  EXPECT_FALSE(t.CoordinatesPresent());
  EXPECT_EQ(t.CoordUnits(), cuUnknown);
  EXPECT_EQ(t.StrucName(), "");
  // AddAtom keeps the record's display word, so 63 additions show every record.
  for (int i = 1; i <= 63; ++i) ASSERT_TRUE(t.AddAtom(MakeAtom(6)));
  for (int i = 1; i <= 63; ++i) EXPECT_EQ(t.GetAtomEntries(i).AtDispAtb, INT_MIN) << i;
  // Two fields are given other values first, so that equality with a new record shows the clearing
  // worked.
  CTElem e;
  e.AtNum = 9;
  e.AtDispAtb = 5;
  ClearCTElem(e);
  EXPECT_EQ(e, CTElem{});
  EXPECT_EQ(e.AtDispAtb, INT_MIN);
}

TEST(CTab, SettersIgnoreIndicesOutsideTheTableAndFireOnChangeOtherwise) {
  TCTab t;
  Build(t, 2);
  int changes = 0;
  // Attached after Build, so that the additions made there are not counted.
  t.OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &t);
    ++changes;
  };
  // The rows sit on both sides of the limits: atomic numbers 1 to 103, slots 1 to 10, partners up
  // to 63 and axes 1 to 3.
  const struct {
    const char* what;
    std::function<void()> call;
    bool stored;
  } cases[] = {
      {"AtNum ok", [&] { t.SetAtNum(2, 7); }, true},
      {"AtNum 0", [&] { t.SetAtNum(2, 0); }, false},
      {"AtNum 104", [&] { t.SetAtNum(2, 104); }, false},
      {"AtNum atom 3", [&] { t.SetAtNum(3, 7); }, false},
      {"AtNum atom 0", [&] { t.SetAtNum(0, 7); }, false},
      {"AtWeight 257", [&] { t.SetAtWeight(1, 257); }, true},
      {"AtWeight atom 3", [&] { t.SetAtWeight(3, 12); }, false},
      {"AtFlag", [&] { t.SetAtFlag(1, 200); }, true},
      {"Attrib", [&] { t.SetAttrib(2, 65); }, true},
      {"Charge", [&] { t.SetCharge(2, -3); }, true},
      {"Charge atom -1", [&] { t.SetCharge(-1, 1); }, false},
      {"ConnTo", [&] { t.SetConnTo(1, 10, 2); }, true},
      {"ConnTo slot 11", [&] { t.SetConnTo(1, 11, 2); }, false},
      {"ConnTo slot 0", [&] { t.SetConnTo(1, 0, 2); }, false},
      {"ConnTo partner 64", [&] { t.SetConnTo(1, 1, 64); }, false},
      {"ConnTo partner -1", [&] { t.SetConnTo(1, 1, -1); }, false},
      {"TypConn", [&] { t.SetTypConn(1, 10, 2); }, true},
      {"TypConn slot 11", [&] { t.SetTypConn(1, 11, 2); }, false},
      {"Coords z", [&] { t.SetCoords(2, 3, 7.5f); }, true},
      {"Coords dim 4", [&] { t.SetCoords(2, 4, 1); }, false},
      {"Coords dim 0", [&] { t.SetCoords(2, 0, 1); }, false},
  };
  for (const auto& c : cases) {
    const int before = changes;
    c.call();
    // A stored value raises the event exactly once; an ignored one must stay silent.
    EXPECT_EQ(changes - before, c.stored ? 1 : 0) << c.what;
  }
  EXPECT_EQ(t.GetAtNum(2), 7);
  EXPECT_EQ(t.GetAtWeight(1), 257);
  EXPECT_EQ(t.GetAtFlag(1), 200);
  EXPECT_EQ(t.GetAttrib(2), 65);
  EXPECT_EQ(t.GetCharge(2), -3);
  EXPECT_EQ(t.GetConnTo(1, 10), 2);
  EXPECT_EQ(t.GetTypConn(1, 10), 2);
  EXPECT_EQ(t.GetCoords(2, 3), 7.5f);
  // The partner sits in slot 10 behind nine empty slots and is still counted, so counting does not
  // stop at the first empty slot.
  EXPECT_EQ(t.GetNBonds(1), 1);
  // Getters outside the ranges.
  EXPECT_EQ(t.GetAtNum(3), 0);
  // Reading outside the ranges gives zero values or a new record instead of an error.
  EXPECT_EQ(t.GetConnTo(1, 11), 0);
  EXPECT_EQ(t.GetCoords(1, 4), 0.0f);
  EXPECT_EQ(t.GetNBonds(0), 0);
  EXPECT_EQ(t.GetAtomEntries(64), CTElem{});

  CTElem bad = MakeAtom(8);
  // A single partner beyond 63 makes the table refuse the whole record, so atom 1 remains carbon.
  bad.ConnTo[0] = 64;
  t.SetAtomEntries(1, bad);
  EXPECT_EQ(t.GetAtNum(1), 6);
  CTElem good = MakeAtom(8);
  // Writing a whole record stores the display word too, unlike AddAtom, which keeps the one
  // already in the table.
  good.AtDispAtb = 0x123;
  t.SetAtomEntries(1, good);
  EXPECT_EQ(t.GetAtomEntries(1), good);
}

TEST(CTab, AtomCountWritesOutsideTheRecordsAreIgnored) {
  TCTab t;
  Build(t, 3);
  // Values outside 0 to 63 leave the count as it was; both ends of the range are accepted below.
  for (int n : {-1, 64, 1000}) {
    t.SetNAtoms(n);
    EXPECT_EQ(t.NAtoms(), 3) << n;
  }
  t.SetNAtoms(63);
  EXPECT_EQ(t.NAtoms(), 63);
  t.SetNAtoms(0);
  EXPECT_EQ(t.NAtoms(), 0);
}

TEST(CTab, AddAtomRefusesThe64thAndEntersItsOwnSideOfBonds) {
  TCTab t;
  // With 62 atoms in place the next one takes the last free record, and the one after that must be
  // refused.
  Build(t, 62);
  CTElem a = MakeAtom(8, 1, 2, 3);
  // The empty second slot is closed up when the bonds are entered: partner 2 moves from slot 3 to
  // slot 2.
  a.ConnTo = {1, 0, 2, 70};
  a.TypConn = {2, 0, 1, 1};
  a.AtDispAtb = 77;
  a.AtWeight = 18;
  ASSERT_TRUE(t.AddAtom(a));
  EXPECT_EQ(t.NAtoms(), 63);
  EXPECT_EQ(Neighbours(t, 63), (std::vector<int>{1, 2}));  // slot order; partner 70 ignored
  EXPECT_EQ(t.GetTypConn(63, 1), 2);
  EXPECT_EQ(t.GetNBonds(1), 0);  // only the new atom's side
  EXPECT_EQ(t.GetAtomEntries(63).AtDispAtb, INT_MIN);
  EXPECT_EQ(t.GetAtWeight(63), 18);

  // The copy shows that a refused addition leaves nothing half written.
  TCTab copy;
  copy.CopyFrom(t);
  EXPECT_FALSE(t.AddAtom(MakeAtom(1)));
  EXPECT_EQ(t.CompareWith(copy), 0);

  // A stale record above NAtoms does not lend its bonds to the next added atom.
  TCTab s;
  Build(s, 3, {{1, 2}, {2, 3}});
  // Lowering the count does not wipe record 2, which still lists atoms 1 and 3. AddAtom then
  // reuses that record and must start its bond list afresh.
  s.SetNAtoms(1);
  ASSERT_TRUE(s.AddAtom(MakeAtom(7)));
  EXPECT_EQ(s.GetNBonds(2), 0);
}

TEST(CTab, EnterConn) {
  TCTab t;
  Build(t, 12);
  // Partners 2 to 11 fill slots 1 to 10 in this order, which puts partner 5 in slot 4.
  for (int k = 2; k <= 11; ++k) t.EnterConn(1, k, 1);
  EXPECT_EQ(t.GetNBonds(1), 10);
  t.EnterConn(1, 12, 2);  // ten other atoms: nothing
  EXPECT_EQ(t.CheckConnect(1, 12), 0);
  t.EnterConn(1, 5, 3);  // already listed: the type only
  EXPECT_EQ(t.GetNBonds(1), 10);
  EXPECT_EQ(t.GetConnTo(1, 4), 5);
  EXPECT_EQ(t.GetTypConn(1, 4), 3);
  // Out-of-range atoms or partners are ignored, whoever asks.
  const CTElem before2 = t.GetAtomEntries(2);
  for (auto [a, b] : std::vector<std::pair<int, int>>{{0, 3}, {2, 0}, {2, 64}, {64, 2}, {2, 255}, {-1, 2}})
    t.EnterConn(a, b, 1);
  t.EnterConn(2, 3, 256);
  EXPECT_EQ(t.GetAtomEntries(2), before2);
  // A partner not filled in yet is allowed (readers enter bonds ahead).
  t.EnterConn(2, 40, 1);
  EXPECT_EQ(t.GetConnTo(2, 1), 40);
}

TEST(CTab, MakeConnectionRemovesAndPacks) {
  TCTab t;
  Build(t, 11);
  for (int k = 2; k <= 11; ++k) ASSERT_TRUE(t.MakeConnection(1, k, 1));
  // Type 0 removes the bond on both sides. The partners behind the gap move up one slot, and the
  // freed slot 10 loses both its partner and its type.
  EXPECT_TRUE(t.MakeConnection(1, 4, 0));
  EXPECT_EQ(Neighbours(t, 1), (std::vector<int>{2, 3, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(t.GetConnTo(1, 10), 0);
  EXPECT_EQ(t.GetTypConn(1, 10), 0);
  EXPECT_EQ(t.GetNBonds(4), 0);
  EXPECT_FALSE(t.MakeConnection(1, 4, 0));  // not bonded any more
  // Both atoms have to exist here; atom 12 is beyond the eleven in the table. EnterConn is more
  // lenient and takes partner 40 in a table of twelve.
  EXPECT_FALSE(t.MakeConnection(1, 12, 1));
  EXPECT_FALSE(t.MakeConnection(0, 2, 1));
  // An existing bond gets the new type on both sides, whichever atom is named first.
  EXPECT_TRUE(t.MakeConnection(2, 1, 2));
  EXPECT_EQ(t.CheckConnect(1, 2), 2);
  EXPECT_EQ(t.CheckConnect(2, 1), 2);
}

TEST(CTab, SymmetricConnectionsTakeTheLowerAtomsType) {
  TCTab t;
  Build(t, 4);
  // The two sides disagree, 2 at atom 1 and 1 at atom 2, and the value of atom 1 wins. The bond
  // between 3 and 4 is listed by atom 4 alone and has to be added to atom 3.
  t.EnterConn(1, 2, 2);
  t.EnterConn(2, 1, 1);
  t.EnterConn(4, 3, 3);
  t.MakeSymmetricConnections();
  EXPECT_EQ(t.CheckConnect(1, 2), 2);
  EXPECT_EQ(t.CheckConnect(2, 1), 2);
  EXPECT_EQ(t.CheckConnect(3, 4), 3);
  EXPECT_EQ(t.CheckConnect(4, 3), 3);
  EXPECT_EQ(t.GetNBonds(3), 1);
}

TEST(CTab, DeleteAtomBridgesNeighboursAndMovesTheLastAtom) {
  TCTab t;
  // Chain A-X-B: deleting X bonds A and B with single bonds.
  Build(t, 3, {{1, 2}, {2, 3}});
  t.DeleteAtom(2);
  EXPECT_EQ(t.NAtoms(), 2);
  EXPECT_EQ(Neighbours(t, 1), std::vector<int>{2});
  EXPECT_EQ(Neighbours(t, 2), std::vector<int>{1});
  EXPECT_EQ(t.CheckConnect(1, 2), 1);
  // Atom 3 moved into place 2 with all three coordinates.
  EXPECT_EQ(t.GetCoords(2, 1), 3.0f);
  EXPECT_EQ(t.GetCoords(2, 2), -3.0f);
  EXPECT_EQ(t.GetCoords(2, 3), 30.0f);

  // Deleting a terminal atom bridges nothing.
  Build(t, 3, {{1, 2}, {2, 3}});
  // Atom 3 is also the last one, so no record moves; its own is cleared.
  t.DeleteAtom(3);
  EXPECT_EQ(Neighbours(t, 2), std::vector<int>{1});
  EXPECT_EQ(t.GetAtomEntries(3), CTElem{});

  // A bridge takes the types the deleted atom X had: A receives B with the type of X-B, B receives
  // A with that of X-A. Atoms already bonded keep the bond they have, on both sides (the bridge
  // would fill the slot X left, ahead of their own listing).
  struct BridgeCase {
    int ax, xb, ab;  // bond types A-X, X-B, A-B (0: none)
    int atA, atB;    // the types A and B list afterwards
  };
  // In the first row A receives 3 and B receives 2, so the two sides differ afterwards. In the
  // other rows A and B are already bonded, and the bridge must neither change that type nor add a
  // second listing.
  for (const BridgeCase& c :
       std::vector<BridgeCase>{{2, 3, 0, 3, 2}, {1, 3, 1, 1, 1}, {1, 3, 2, 2, 2}, {2, 3, 1, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.ax << c.xb << c.ab);
    Build(t, 4);  // A = 1, X = 2, B = 3, and atom 4 on B
    t.MakeConnection(1, 2, static_cast<uint8_t>(c.ax));
    t.MakeConnection(2, 3, static_cast<uint8_t>(c.xb));
    if (c.ab != 0) t.MakeConnection(1, 3, static_cast<uint8_t>(c.ab));
    t.MakeConnection(3, 4, 1);
    t.DeleteAtom(2);  // atom 4 becomes 2
    // Atom 4 was the last one and now has number 2, so A must not list it: the only partner left
    // is B.
    EXPECT_EQ(Neighbours(t, 1), std::vector<int>{3});
    EXPECT_EQ(t.CheckConnect(1, 3), c.atA);
    EXPECT_EQ(Neighbours(t, 3), (std::vector<int>{1, 2}));
    EXPECT_EQ(t.CheckConnect(3, 1), c.atB);
    EXPECT_EQ(t.CheckConnect(3, 2), 1);
    EXPECT_EQ(Neighbours(t, 2), std::vector<int>{3});
  }

  // Renaming: every reference to the old last atom names the new place.
  Build(t, 5, {{1, 5}, {4, 5}, {2, 3}});
  const CTElem moved = t.GetAtomEntries(5);
  t.DeleteAtom(2);
  EXPECT_EQ(Neighbours(t, 1), std::vector<int>{2});
  EXPECT_EQ(Neighbours(t, 4), std::vector<int>{2});
  EXPECT_EQ(Neighbours(t, 2), (std::vector<int>{1, 4}));
  EXPECT_EQ(t.GetNBonds(3), 0);
  EXPECT_EQ(t.GetAtomEntries(2).Coords, moved.Coords);

  // Out of range: unchanged.
  Build(t, 2, {{1, 2}});
  TCTab copy;
  copy.CopyFrom(t);
  // 0, one past the end and a negative number must change nothing.
  for (int n : {0, 3, -1}) t.DeleteAtom(n);
  EXPECT_EQ(t.CompareWith(copy), 0);
}

TEST(CTab, DeleteAtomDropsBridgesThatDoNotFit) {
  TCTab t;
  // Atom 1 holds ten neighbours (2..11); atom 2 holds 1 and 12..20 (ten). Deleting 1 offers atom
  // 2 nine bridges (3..11) for one freed slot.
  Build(t, 20);
  // Atom 2 gets atom 1 as its first partner here, and nine more in the next loop fill its ten
  // slots.
  for (int k = 2; k <= 11; ++k) t.MakeConnection(1, k, 1);
  for (int k = 12; k <= 20; ++k) t.MakeConnection(2, k, 1);
  t.DeleteAtom(1);  // atom 20 becomes 1
  EXPECT_EQ(t.NAtoms(), 19);
  // Partner 3 takes the slot that atom 1 left, and 4 to 11 find no room. Old atom 20 keeps the
  // last slot under its new number 1.
  EXPECT_EQ(Neighbours(t, 2), (std::vector<int>{3, 12, 13, 14, 15, 16, 17, 18, 19, 1}));  // 20 is now 1
  EXPECT_EQ(Neighbours(t, 1), std::vector<int>{2});
  // No atom may exceed its ten slots, and a zero inside a list would be a gap, since Neighbours
  // has already cut those at the end.
  for (int i = 1; i <= t.NAtoms(); ++i) {
    EXPECT_LE(t.GetNBonds(i), 10);
    const auto nb = Neighbours(t, i);
    for (int k : nb) EXPECT_NE(k, 0) << i;  // packed
  }
}

TEST(CTab, RemoveHydrogenDeletesEveryHydrogen) {
  TCTab t;
  // The hydrogens stand first, next to each other and last. Deleting atom 1 brings atom 6, another
  // hydrogen, into place 1, so a loop that simply went on to the next index would miss it.
  t.AddAtom(MakeAtom(1));
  t.AddAtom(MakeAtom(6));
  t.AddAtom(MakeAtom(1));
  t.AddAtom(MakeAtom(1));
  t.AddAtom(MakeAtom(8));
  t.AddAtom(MakeAtom(1));
  for (int h : {1, 3, 4}) t.MakeConnection(2, h, 1);
  t.MakeConnection(2, 5, 1);
  t.MakeConnection(5, 6, 1);
  t.RemoveHydrogen();
  ASSERT_EQ(t.NAtoms(), 2);
  EXPECT_EQ(t.AtomCount(1), 0);
  EXPECT_EQ(t.AtomCount(6), 1);
  EXPECT_EQ(t.AtomCount(8), 1);
  // Holds whichever of the two atoms ends up first; the bond between carbon and oxygen has to
  // survive the deletions.
  EXPECT_NE(t.CheckConnect(1, 2), 0);
}

TEST(CTab, Queries) {
  TCTab t;
  Build(t, 5, {{1, 2}, {2, 3}, {2, 4}});
  // A value no search would give, which shows whether the output was written.
  int32_t at = -7;
  EXPECT_EQ(t.MaxNBonds(at), 3);
  EXPECT_EQ(at, 2);
  EXPECT_TRUE(t.ContainsUnconnectedAtom());
  // An end atom has exactly one bond. The search includes the start atom, treats starts below 1 as
  // 1 and answers 0 when none follows; atom 5 has no bond and does not count.
  EXPECT_EQ(t.FindNextEndAtom(1), 1);
  EXPECT_EQ(t.FindNextEndAtom(2), 3);
  EXPECT_EQ(t.FindNextEndAtom(0), 1);
  EXPECT_EQ(t.FindNextEndAtom(-5), 1);
  EXPECT_EQ(t.FindNextEndAtom(5), 0);
  EXPECT_EQ(t.CheckConnect(1, 3), 0);
  EXPECT_EQ(t.CheckConnect(9, 3), 0);
  Build(t, 2);
  at = -7;
  EXPECT_EQ(t.MaxNBonds(at), 0);
  // Without a single bond the output keeps the caller's value, so it may be used only when the
  // answer is above 0.
  EXPECT_EQ(at, -7);
}

TEST(CTab, Geometry) {
  TCTab t;
  int32_t closest = 5;
  double dist = 0;
  // An empty table gives atom 0 and the largest distance, while the box search below reports a
  // miss as -1.
  t.FindClosestAtom(0, 0, 0, closest, dist);
  EXPECT_EQ(closest, 0);
  EXPECT_EQ(dist, uc_MaxDouble);
  EXPECT_EQ(t.FindAtomInBox(0, 0, 0, 100, 100, 100), -1);
  double cx = 9, cy = 9, cz = 9;
  t.CalcMolCenter(cx, cy, cz);
  EXPECT_EQ(cx + cy + cz, 0.0);

  Build(t, 3);                                      // (1, -1, 10), (2, -2, 20), (3, -3, 30)
  // In a tie the lower atom number wins.
  t.FindClosestAtom(1.5, -1.5, 15, closest, dist);  // equally far from 1 and 2
  EXPECT_EQ(closest, 1);
  t.FindClosestAtom(3, -3, 29, closest, dist);
  EXPECT_EQ(closest, 3);
  EXPECT_DOUBLE_EQ(dist, 1.0);
  // The last three arguments are half widths and the limits are included: z runs from 10 to 30,
  // which takes in all three atoms. With 9 it runs from 11 to 29 and leaves atom 2.
  EXPECT_EQ(t.FindAtomInBox(2, -2, 20, 1, 1, 10), 3);  // the highest within the box
  EXPECT_EQ(t.FindAtomInBox(2, -2, 20, 1, 1, 9), 2);
  EXPECT_EQ(t.FindAtomInBox(9, 9, 9, 1, 1, 1), -1);
  // The centre is the plain mean of the coordinates, without atomic weights: (1 + 2 + 3) / 3 = 2.
  t.CalcMolCenter(cx, cy, cz);
  EXPECT_DOUBLE_EQ(cx, 2);
  EXPECT_DOUBLE_EQ(cy, -2);
  EXPECT_DOUBLE_EQ(cz, 20);

  EXPECT_TRUE(t.CoordinatesPresent());
  int changes = 0;
  t.OnChange = [&](TObject*) { ++changes; };
  // The flag is already set because atoms were added, so writing the same value raises no event.
  t.SetCoordsPresent(true);
  EXPECT_EQ(changes, 0);
  t.SetCoordsPresent(false);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(t.CoordinatesPresent());
}

TEST(CTab, MolExtents) {
  TCTab t;
  double minX, minY, maxX, maxY, cx, cy;
  Build(t, 1);
  // A single atom spans no area: the fixed frame comes back and the position of -500 plays no
  // part.
  t.SetCoords(1, 1, -500);
  EXPECT_EQ(t.CalcMolExtents(minX, minY, maxX, maxY, cx, cy), 0.0);
  EXPECT_EQ(std::vector<double>({minX, minY, maxX, maxY, cx, cy}),
            std::vector<double>({1, 1, 10000, 7000, 5000, 3500}));

  // All-negative coordinates, and coordinates beyond 10000 / 7000: the extremes are the atoms'.
  const struct { float x1, y1, x2, y2; } cases[] = {{-30, -40, -10, -20}, {12000, 8000, 15000, 9000}, {-5, 3, 4, -1}};
  for (const auto& c : cases) {
    Build(t, 2, {{1, 2}});
    t.SetCoords(1, 1, c.x1);
    t.SetCoords(1, 2, c.y1);
    t.SetCoords(2, 1, c.x2);
    t.SetCoords(2, 2, c.y2);
    const double len = t.CalcMolExtents(minX, minY, maxX, maxY, cx, cy);
    EXPECT_EQ(minX, std::min(c.x1, c.x2));
    EXPECT_EQ(maxX, std::max(c.x1, c.x2));
    EXPECT_EQ(minY, std::min(c.y1, c.y2));
    EXPECT_EQ(maxY, std::max(c.y1, c.y2));
    EXPECT_DOUBLE_EQ(cx, (c.x1 + c.x2) / 2);
    EXPECT_DOUBLE_EQ(cy, (c.y1 + c.y2) / 2);
    // With one bond the result is its length; in the first case the differences are 20 and 20,
    // which gives about 28.28.
    EXPECT_DOUBLE_EQ(len, std::hypot(double(c.x1) - c.x2, double(c.y1) - c.y2));
  }
  // Two atoms without a bond have extents but no bond length, so the answer is 0.
  Build(t, 2);
  EXPECT_EQ(t.CalcMolExtents(minX, minY, maxX, maxY, cx, cy), 0.0);
}

TEST(CTab, CasNumberText) {
  TCTab t;
  int changes = 0;
  t.OnChange = [&](TObject*) { ++changes; };
  // Blanks around the number are accepted. The check digit holds: 5 * 4 = 20, which ends in 0.
  t.SetCASNr(" 50-00-0 ");
  EXPECT_EQ(t.BinCASNr(), 50000);
  EXPECT_EQ(t.CASNr(), "50-00-0");
  // The first text lacks its second dash and the other has a wrong check digit. Both leave the
  // number alone, yet each of the three calls raises the event.
  t.SetCASNr("50-000");
  t.SetCASNr("50-00-1");
  EXPECT_EQ(t.BinCASNr(), 50000);
  EXPECT_EQ(changes, 3);
  t.SetBinCASNr(7732185);
  EXPECT_EQ(t.GetCASNr(), "7732-18-5");
  // 8*1 + 1*2 + 2*3 + 3*4 + 7*5 + 7*6 = 105 ends in 5, the last digit; the number ending in 4
  // therefore fails.
  EXPECT_TRUE(t.CheckCASNr(7732185));
  EXPECT_FALSE(t.CheckCASNr(7732184));
}

TEST(CTab, CompareWithNamesEachDifference) {
  TCTab a, b;
  Build(a, 3, {{1, 2}, {2, 3}});
  a.SetStrucName("Propane");
  a.SetCASNr("74-98-6");
  a.SetCoordUnits(cuAngstrom);
  b.CopyFrom(a);
  EXPECT_EQ(a.CompareWith(b), 0);
  // Names are compared without regard to case.
  b.SetStrucName("PROPANE");
  EXPECT_EQ(a.CompareWith(b), 0);

  // Each row makes one change and names the bits it must set. The added atom lies at the origin
  // without bonds, so beside the count only its atomic number differs. Removing a bond changes
  // partner and type, while a new type sets the type bit alone.
  const struct {
    uint16_t bit;
    std::function<void(TCTab&)> change;
  } cases[] = {
      {1 | 16, [](TCTab& t) { t.AddAtom(MakeAtom(6)); }},
      {2, [](TCTab& t) { t.SetStrucName("Butane"); }},
      {4, [](TCTab& t) { t.SetCoordUnits(cuPixel); }},
      {8, [](TCTab& t) { t.SetBinCASNr(0); }},
      {16, [](TCTab& t) { t.SetAtNum(2, 7); }},
      {32, [](TCTab& t) { t.SetAtWeight(2, 13); }},
      {64, [](TCTab& t) { t.SetAtFlag(2, 1); }},
      {128, [](TCTab& t) { t.SetAttrib(2, 1); }},
      {256, [](TCTab& t) { t.SetCharge(2, 1); }},
      {512, [](TCTab& t) { t.SetCoords(2, 1, 9); }},
      {1024, [](TCTab& t) { t.SetCoords(2, 2, 9); }},
      {2048, [](TCTab& t) { t.SetCoords(2, 3, 9); }},
      {4096 | 8192, [](TCTab& t) { t.MakeConnection(1, 2, 0); }},
      {8192, [](TCTab& t) { t.MakeConnection(1, 2, 2); }},
  };
  for (const auto& c : cases) {
    // A new copy for each row keeps the differences from adding up.
    TCTab x;
    x.CopyFrom(a);
    c.change(x);
    EXPECT_EQ(a.CompareWith(x), c.bit) << c.bit;
  }
  // Stale records above NAtoms never count.
  TCTab y;
  y.CopyFrom(a);
  y.SetNAtoms(2);
  // Atom 3 now counts as an empty record in y: the count, the atomic number, the three coordinates
  // and the bond's partner and type differ, which gives the seven bits.
  EXPECT_EQ(a.CompareWith(y), 1 | 16 | 512 | 1024 | 2048 | 4096 | 8192);
  a.SetNAtoms(2);
  EXPECT_EQ(a.CompareWith(y), 0);
}

TEST(CTab, CopyFromKeepsDisplayWordsAndClearResets) {
  TCTab a, b;
  Build(a, 2, {{1, 2}});
  CTElem e = a.GetAtomEntries(1);
  // A display word that must not reach the copy: b keeps its own, still at the initial value.
  e.AtDispAtb = 0x0FF;
  a.SetAtomEntries(1, e);
  int changes = 0;
  b.OnChange = [&](TObject*) { ++changes; };
  b.CopyFrom(a);
  // The whole copy raises one event, not one for each atom.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b.GetAtomEntries(1).AtDispAtb, INT_MIN);
  EXPECT_EQ(b.GetConnTo(1, 1), 2);
  b.SetStrucName("x");
  b.SetCoordUnits(cuPixel);
  b.SetBinCASNr(50000);
  b.ClearAttributes();
  b.Clear();
  // The five calls since the copy add a single event between them.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(b.NAtoms(), 0);
  EXPECT_EQ(b.StrucName(), "");
  EXPECT_EQ(b.BinCASNr(), 0);
  EXPECT_EQ(b.CoordUnits(), cuUnknown);
  // Raising the count brings the old records back into view, which shows that Clear wiped them and
  // did not merely set the count to 0.
  b.SetNAtoms(2);
  EXPECT_EQ(b.GetAtomEntries(1), CTElem{});
}

}  // namespace
}  // namespace qel
