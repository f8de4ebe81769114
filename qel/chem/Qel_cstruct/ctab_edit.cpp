// Structural edits of the connection table: bonds, atoms added and deleted, copies.
#include <algorithm>

#include "qel/chem/Qel_cstruct/ctab.h"

namespace qel {

namespace {

// Drops repeated atoms (the first listing wins) and empty slots, keeping the order.
void CTabPackBondList(CTElem& e) {
  BondListType conn{}, typ{};
  size_t n = 0;
  for (size_t k = 0; k < e.ConnTo.size(); ++k) {
    const uint8_t c = e.ConnTo[k];
    if (c == 0 || std::find(conn.begin(), conn.begin() + static_cast<std::ptrdiff_t>(n), c) !=
                      conn.begin() + static_cast<std::ptrdiff_t>(n))
      continue;
    conn[n] = c;
    typ[n] = e.TypConn[k];
    ++n;
  }
  e.ConnTo = conn;
  e.TypConn = typ;
}

// Removes the slot listing Other and moves the later slots one place forward; true when found.
bool CTabRemoveBondSlot(CTElem& e, int32_t Other) {
  bool found = false;
  for (size_t k = 0; k < e.ConnTo.size(); ++k) {
    if (e.ConnTo[k] != Other) continue;
    for (size_t j = k; j + 1 < e.ConnTo.size(); ++j) {
      e.ConnTo[j] = e.ConnTo[j + 1];
      e.TypConn[j] = e.TypConn[j + 1];
    }
    e.ConnTo.back() = 0;
    e.TypConn.back() = 0;
    found = true;
    break;
  }
  return found;
}

}  // namespace

void TCTab::EnterConn(int32_t AtIx, int32_t Connto, int32_t TypConn) {
  // The partner may not be filled in yet (readers enter bonds ahead), but it must be an index
  // a record exists for, and the type must fit its byte.
  if (AtIx < 1 || AtIx > kMaxCTabAtoms || Connto < 1 || Connto > kMaxCTabAtoms) return;
  if (TypConn < 0 || TypConn > 255) return;
  CTElem& e = Atom(AtIx);
  for (size_t k = 0; k < e.ConnTo.size(); ++k) {
    if (e.ConnTo[k] == 0 || e.ConnTo[k] == Connto) {
      e.ConnTo[k] = static_cast<uint8_t>(Connto);
      e.TypConn[k] = static_cast<uint8_t>(TypConn);
      return;
    }
  }
}

bool TCTab::MakeConnection(int32_t At1, int32_t At2, uint8_t CType) {
  if (!ValidAtom(At1) || !ValidAtom(At2)) return false;
  if (CType != 0) {
    EnterConn(At1, At2, CType);
    EnterConn(At2, At1, CType);
    return true;
  }
  const bool a = CTabRemoveBondSlot(Atom(At1), At2);
  const bool b = CTabRemoveBondSlot(Atom(At2), At1);
  return a || b;
}

void TCTab::MakeSymmetricConnections() {
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) {
    for (size_t k = 0; k < kMaxCTabBonds; ++k) {
      const uint8_t n = Atom(i).ConnTo[k];
      if (n != 0) EnterConn(n, i, Atom(i).TypConn[k]);
    }
  }
}

bool TCTab::AddAtom(const CTElem& AtomRec) {
  if (FNumValidAtoms >= kMaxCTabAtoms) return false;
  ++FNumValidAtoms;
  CTElem& e = Atom(FNumValidAtoms);
  e.AtNum = AtomRec.AtNum;
  e.Coords = AtomRec.Coords;
  e.Charge = AtomRec.Charge;
  e.AtWeight = AtomRec.AtWeight;
  e.AtFlag = AtomRec.AtFlag;
  e.Attrib = AtomRec.Attrib;
  // A record above NAtoms may be stale (NAtoms written down directly): its old bonds are not the
  // new atom's.
  e.ConnTo = {};
  e.TypConn = {};
  for (size_t k = 0; k < kMaxCTabBonds; ++k)
    if (AtomRec.ConnTo[k] != 0) EnterConn(FNumValidAtoms, AtomRec.ConnTo[k], AtomRec.TypConn[k]);
  return true;
}

void TCTab::DeleteAtom(int32_t AtomNr) {
  if (!ValidAtom(AtomNr)) return;
  const int32_t n = AtomNr;
  const CTElem gone = Atom(n);
  // 1. Bridge: every atom that listed n takes n's other neighbours, with n's bond types.
  for (int32_t u = 1; u <= FNumValidAtoms; ++u) {
    if (u == n) continue;
    CTElem& e = Atom(u);
    bool listed = false;
    for (size_t k = 0; k < kMaxCTabBonds; ++k) {
      if (e.ConnTo[k] == n) {
        e.ConnTo[k] = 0;
        e.TypConn[k] = 0;
        listed = true;
      }
    }
    if (!listed) continue;
    for (size_t j = 0; j < kMaxCTabBonds; ++j) {
      const uint8_t m = gone.ConnTo[j];
      if (m == 0 || m == u || m == n) continue;
      // Atoms already bonded keep their bond: a bridge would take the freed slot ahead of it.
      if (std::find(e.ConnTo.begin(), e.ConnTo.end(), m) != e.ConnTo.end()) continue;
      // The first empty slot; a full list drops the remaining bridges.
      auto* slot = std::find(e.ConnTo.begin(), e.ConnTo.end(), uint8_t{0});
      if (slot == e.ConnTo.end()) break;
      *slot = m;
      e.TypConn[static_cast<size_t>(slot - e.ConnTo.begin())] = gone.TypConn[j];
    }
  }
  // 2. The last atom moves into place n (its display word stays that of record n).
  const int32_t last = FNumValidAtoms;
  if (last != n) {
    const CTElem& src = Atom(last);
    CTElem& dst = Atom(n);
    dst.ConnTo = src.ConnTo;
    dst.TypConn = src.TypConn;
    dst.AtNum = src.AtNum;
    dst.AtWeight = src.AtWeight;
    dst.Charge = src.Charge;
    dst.AtFlag = src.AtFlag;
    dst.Attrib = src.Attrib;
    dst.Coords = src.Coords;
  }
  // 3. One atom less; references to the old last index now name n.
  --FNumValidAtoms;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i)
    for (uint8_t& c : Atom(i).ConnTo)
      if (c == last) c = static_cast<uint8_t>(n);
  // 4. The old last record is cleared.
  ClearCTElem(Atom(last));
  // 5. No list repeats an atom, occupied slots first.
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) CTabPackBondList(Atom(i));
}

void TCTab::RemoveHydrogen() {
  int32_t i = 1;
  while (i <= FNumValidAtoms) {
    if (Atom(i).AtNum == 1)
      DeleteAtom(i);
    else
      ++i;
  }
}

void TCTab::ClearAttributes() {
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) Atom(i).Attrib = 0;
}

void TCTab::CopyFrom(const TCTab& CTabSource) {
  if (&CTabSource != this) {
    FNumValidAtoms = CTabSource.FNumValidAtoms;
    FStrucName = CTabSource.FStrucName;
    FCoordUnit = CTabSource.FCoordUnit;
    FCASNr = CTabSource.FCASNr;
    for (size_t i = 0; i < FAtomEntries.size(); ++i) {
      const int32_t disp = FAtomEntries[i].AtDispAtb;
      FAtomEntries[i] = CTabSource.FAtomEntries[i];
      FAtomEntries[i].AtDispAtb = disp;
    }
  }
  Changed();
}

}  // namespace qel
