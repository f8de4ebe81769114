/*
 * Stores a structure in a fixed array of 63 atom records, of which the first FNumValidAtoms are in
 * use, and answers questions about its bonds and coordinates. Atom subtracts 1 from its index and
 * checks nothing, so ValidAtom or a loop over 1..FNumValidAtoms has to come first. A bond is a
 * partner number and a type in the same slot of two parallel lists, and the setters here write one
 * side of it only. Atom setters that accept their value end in Changed, even if it equals the old
 * one.
 */
#include "qel/chem/Qel_cstruct/ctab.h"

#include <algorithm>
#include <cmath>

#include "qel/base/Qel_univconst.h"
#include "qel/chem/Qel_CData/cas.h"
#include "qel/chem/Qel_CData/unit.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

void ClearCTElem(CTElem& Elem) { Elem = CTElem{}; }

TCTab::TCTab(TComponent* AOwner) : TComponent(AOwner) {}

void TCTab::ResetAll() {
  FNumValidAtoms = 0;
  FStrucName.clear();
  FCoordUnit = cuUnknown;
  FCASNr = 0;
  // Records above the count are cleared as well, because SetNAtoms can bring them back into use as
  // they are.
  for (CTElem& e : FAtomEntries) ClearCTElem(e);
}

void TCTab::Clear() {
  ResetAll();
  Changed();
}

void TCTab::Changed() {
  // The handler runs inside the call that fired it, so a handler that calls such a setter enters
  // itself again.
  if (OnChange) OnChange(this);
}

void TCTab::SetNAtoms(int32_t Value) {
  // Every loop over 1..NAtoms indexes the 63 records.
  if (Value >= 0 && Value <= kMaxCTabAtoms) FNumValidAtoms = Value;
}

std::string TCTab::GetCASNr() const { return FormatCASNr(FCASNr); }

void TCTab::SetCASNr(std::string_view Value) {
  int32_t n = 0;
  if (ConvertStrToCASNr(Value, n)) FCASNr = n;
  Changed();
}

// Without qel:: the name would find this member, which would call itself without end.
bool TCTab::CheckCASNr(int32_t n) const { return qel::CheckCASNr(n); }

// A lone atom at (0, 0, 0) reads as having no coordinates, since nothing but the values tells the
// two cases apart.
bool TCTab::GetCoordsPresent() const {
  for (int32_t i = 1; i <= FNumValidAtoms; ++i)
    for (float c : Atom(i).Coords)
      if (c != 0) return true;
  return false;
}

void TCTab::SetCoordsPresent(bool Value) {
  if (Value) return;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) Atom(i).Coords = {};
  Changed();
}

// --- Accessors ---

uint8_t TCTab::GetAtNum(int32_t AtIx) const { return ValidAtom(AtIx) ? Atom(AtIx).AtNum : 0; }
uint16_t TCTab::GetAtWeight(int32_t AtIx) const { return ValidAtom(AtIx) ? Atom(AtIx).AtWeight : 0; }
uint8_t TCTab::GetAtFlag(int32_t AtIx) const { return ValidAtom(AtIx) ? Atom(AtIx).AtFlag : 0; }
uint8_t TCTab::GetAttrib(int32_t AtIx) const { return ValidAtom(AtIx) ? Atom(AtIx).Attrib : 0; }
int8_t TCTab::GetCharge(int32_t AtIx) const { return ValidAtom(AtIx) ? Atom(AtIx).Charge : 0; }

uint8_t TCTab::GetConnTo(int32_t AtIx, int32_t ConnIx) const {
  if (!ValidAtom(AtIx) || ConnIx < 1 || ConnIx > kMaxCTabBonds) return 0;
  return Atom(AtIx).ConnTo[static_cast<size_t>(ConnIx) - 1];
}

uint8_t TCTab::GetTypConn(int32_t AtIx, int32_t ConnIx) const {
  if (!ValidAtom(AtIx) || ConnIx < 1 || ConnIx > kMaxCTabBonds) return 0;
  return Atom(AtIx).TypConn[static_cast<size_t>(ConnIx) - 1];
}

float TCTab::GetCoords(int32_t AtIx, int32_t DimIx) const {
  if (!ValidAtom(AtIx) || DimIx < 1 || DimIx > 3) return 0;
  return Atom(AtIx).Coords[static_cast<size_t>(DimIx) - 1];
}

CTElem TCTab::GetAtomEntries(int32_t AtIx) const { return ValidAtom(AtIx) ? Atom(AtIx) : CTElem{}; }

int32_t TCTab::GetNBonds(int32_t AtIx) const {
  if (!ValidAtom(AtIx)) return 0;
  int32_t n = 0;
  // Occupied slots count wherever they stand: partners 2, 0, 3 give 2.
  for (uint8_t c : Atom(AtIx).ConnTo) n += c != 0;
  return n;
}

void TCTab::SetAtNum(int32_t AtIx, int32_t AtNum) {
  // The int is checked before it is narrowed; 257 cast to a byte would otherwise be stored as 1.
  if (!ValidAtom(AtIx) || AtNum < 1 || AtNum > kMaxAtomicNumber) return;
  Atom(AtIx).AtNum = static_cast<uint8_t>(AtNum);
  Changed();
}

void TCTab::SetAtWeight(int32_t AtIx, uint16_t AtWeight) {
  if (!ValidAtom(AtIx)) return;
  Atom(AtIx).AtWeight = AtWeight;
  Changed();
}

void TCTab::SetAtFlag(int32_t AtIx, uint8_t AtFlag) {
  if (!ValidAtom(AtIx)) return;
  Atom(AtIx).AtFlag = AtFlag;
  Changed();
}

void TCTab::SetAttrib(int32_t AtIx, uint8_t Attrib) {
  if (!ValidAtom(AtIx)) return;
  Atom(AtIx).Attrib = Attrib;
  Changed();
}

void TCTab::SetCharge(int32_t AtIx, int8_t Charge) {
  if (!ValidAtom(AtIx)) return;
  Atom(AtIx).Charge = Charge;
  Changed();
}

void TCTab::SetConnTo(int32_t AtIx, int32_t ConnIx, int32_t ConnTo) {
  // The partner is checked against 63 and not against the count, so bonds may be entered before
  // their atoms. A bond between 1 and 2 takes two calls, SetConnTo(1, 1, 2) and SetConnTo(2, 1,
  // 1), besides its types.
  if (!ValidAtom(AtIx) || ConnIx < 1 || ConnIx > kMaxCTabBonds || ConnTo < 0 || ConnTo > kMaxCTabAtoms) return;
  Atom(AtIx).ConnTo[static_cast<size_t>(ConnIx) - 1] = static_cast<uint8_t>(ConnTo);
  Changed();
}

void TCTab::SetTypConn(int32_t AtIx, int32_t ConnIx, uint8_t Typ) {
  if (!ValidAtom(AtIx) || ConnIx < 1 || ConnIx > kMaxCTabBonds) return;
  Atom(AtIx).TypConn[static_cast<size_t>(ConnIx) - 1] = Typ;
  Changed();
}

void TCTab::SetCoords(int32_t AtIx, int32_t DimIx, float Coord) {
  if (!ValidAtom(AtIx) || DimIx < 1 || DimIx > 3) return;
  Atom(AtIx).Coords[static_cast<size_t>(DimIx) - 1] = Coord;
  Changed();
}

void TCTab::SetAtomEntries(int32_t AtIx, const CTElem& AE) {
  if (!ValidAtom(AtIx)) return;
  // Checked before the copy, so a refused record leaves the atom as it was.
  for (uint8_t c : AE.ConnTo)
    if (c > kMaxCTabAtoms) return;
  Atom(AtIx) = AE;
  Changed();
}

// --- Queries ---

int32_t TCTab::MaxNBonds(int32_t& AtIx) const {
  int32_t best = 0;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) {
    const int32_t n = GetNBonds(i);
    if (n > best) {
      best = n;
      AtIx = i;
    }
  }
  return best;
}

uint8_t TCTab::CheckConnect(int32_t At1, int32_t At2) const {
  uint8_t typ = 0;
  // Only the first n slots are searched, so the list must be packed, with no empty slot ahead of
  // an occupied one. An invalid At1 gives n = 0, and its record is not touched.
  const int32_t n = GetNBonds(At1);
  for (int32_t k = 0; k < n; ++k)
    if (Atom(At1).ConnTo[static_cast<size_t>(k)] == At2) typ = Atom(At1).TypConn[static_cast<size_t>(k)];
  return typ;
}

bool TCTab::ContainsUnconnectedAtom() const {
  for (int32_t i = 1; i <= FNumValidAtoms; ++i)
    if (GetNBonds(i) == 0) return true;
  return false;
}

int32_t TCTab::AtomCount(uint8_t AtNum) const {
  int32_t n = 0;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) n += Atom(i).AtNum == AtNum;
  return n;
}

uint16_t TCTab::CompareWith(const TCTab& CTabSource) const {
  uint16_t diff = 0;
  if (FNumValidAtoms != CTabSource.FNumValidAtoms) diff |= 1;
  if (UpperCase(FStrucName) != UpperCase(CTabSource.FStrucName)) diff |= 2;
  if (FCoordUnit != CTabSource.FCoordUnit) diff |= 4;
  if (FCASNr != CTabSource.FCASNr) diff |= 8;
  // Past its count a table yields a cleared record, so leftovers there do not show up as
  // differences. Atoms are compared by position and neighbours by slot: the same structure
  // numbered differently differs, and so do partners 2, 3 and 3, 2.
  for (int32_t i = 1; i <= kMaxCTabAtoms; ++i) {
    const CTElem a = GetAtomEntries(i);
    const CTElem b = CTabSource.GetAtomEntries(i);
    if (a.AtNum != b.AtNum) diff |= 16;
    if (a.AtWeight != b.AtWeight) diff |= 32;
    if (a.AtFlag != b.AtFlag) diff |= 64;
    if (a.Attrib != b.Attrib) diff |= 128;
    if (a.Charge != b.Charge) diff |= 256;
    if (a.Coords[0] != b.Coords[0]) diff |= 512;
    if (a.Coords[1] != b.Coords[1]) diff |= 1024;
    if (a.Coords[2] != b.Coords[2]) diff |= 2048;
    if (a.ConnTo != b.ConnTo) diff |= 4096;
    if (a.TypConn != b.TypConn) diff |= 8192;
  }
  return diff;
}

int32_t TCTab::FindAtomInBox(double x, double y, double z, double XRange, double YRange, double ZRange) const {
  // The ranges are half widths: x = 5 with XRange 0.5 takes 4.5 to 5.5, ends included.
  for (int32_t i = FNumValidAtoms; i >= 1; --i) {
    const auto& c = Atom(i).Coords;
    if (std::fabs(x - c[0]) <= XRange && std::fabs(y - c[1]) <= YRange && std::fabs(z - c[2]) <= ZRange) return i;
  }
  return -1;
}

void TCTab::FindClosestAtom(double x, double y, double z, int32_t& ClosestAtom, double& Dist) const {
  ClosestAtom = 0;
  Dist = uc_MaxDouble;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) {
    const auto& c = Atom(i).Coords;
    const double dx = x - c[0], dy = y - c[1], dz = z - c[2];
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < Dist) {
      Dist = d;
      ClosestAtom = i;
    }
  }
}

void TCTab::CalcMolCenter(double& spx, double& spy, double& spz) const {
  spx = spy = spz = 0;
  // Returns before the division, as 0 / 0 would turn the zeros into NaN.
  if (FNumValidAtoms == 0) return;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) {
    spx += Atom(i).Coords[0];
    spy += Atom(i).Coords[1];
    spz += Atom(i).Coords[2];
  }
  spx /= FNumValidAtoms;
  spy /= FNumValidAtoms;
  spz /= FNumValidAtoms;
}

double TCTab::CalcMolExtents(double& MinX, double& MinY, double& MaxX, double& MAxY, double& CentX,
                             double& CentY) const {
  if (FNumValidAtoms < 2) {
    MinX = 1;
    MaxX = 10000;
    MinY = 1;
    MAxY = 7000;
    CentX = 5000;
    CentY = 3500;
    return 0;
  }
  // The extremes start from the first atom: fixed start values would stay put for structures
  // with all-negative coordinates or beyond the start box.
  MinX = MaxX = Atom(1).Coords[0];
  MinY = MAxY = Atom(1).Coords[1];
  float sumX = 0, sumY = 0;
  double bondSum = 0;
  int32_t slots = 0;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) {
    const CTElem& a = Atom(i);
    MinX = std::min<double>(MinX, a.Coords[0]);
    MaxX = std::max<double>(MaxX, a.Coords[0]);
    MinY = std::min<double>(MinY, a.Coords[1]);
    MAxY = std::max<double>(MAxY, a.Coords[1]);
    sumX += a.Coords[0];
    sumY += a.Coords[1];
    for (uint8_t n : a.ConnTo) {
      // A partner may lie above the count, hence the direct array access; the bound keeps the
      // index within the 63 records.
      if (n == 0 || n > kMaxCTabAtoms) continue;
      const CTElem& b = FAtomEntries[n - 1u];
      // A bond listed on both sides enters the sum and the count twice, which leaves the mean
      // right: lengths 1 and 2 give 6 / 4 = 1.5. A bond listed on one side weighs half as much.
      bondSum += std::hypot(double(a.Coords[0]) - b.Coords[0], double(a.Coords[1]) - b.Coords[1]);
      ++slots;
    }
  }
  // The centre is the mean of the atoms, not the middle of the box: x values 0, 0, 3 give 1 and
  // not 1.5.
  CentX = sumX / static_cast<float>(FNumValidAtoms);
  CentY = sumY / static_cast<float>(FNumValidAtoms);
  return slots > 0 ? bondSum / slots : 0.0;
}

// To visit all end atoms, pass the last result plus 1: in a chain 1-2-3, AtIx 1 gives 1, then 2
// gives 3, then 4 gives 0.
int32_t TCTab::FindNextEndAtom(int32_t AtIx) const {
  for (int32_t i = std::max(AtIx, 1); i <= FNumValidAtoms; ++i)
    if (GetNBonds(i) == 1) return i;
  return 0;
}

}  // namespace qel
