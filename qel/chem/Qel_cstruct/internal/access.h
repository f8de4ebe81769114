// What the readers, ring and search sources share: access to the table's records and the
// rescaling of read coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "qel/chem/Qel_cstruct/ctab.h"

namespace qel::cstruct_internal {

struct TCTabAccess {
  static CTElem& Atom(TCTab& t, int32_t AtIx) { return t.Atom(AtIx); }
  static const CTElem& Atom(const TCTab& t, int32_t AtIx) { return t.Atom(AtIx); }
  // Empties the table without firing OnChange.
  static void Reset(TCTab& t) { t.ResetAll(); }
  static void SetCount(TCTab& t, int32_t n) { t.FNumValidAtoms = n; }
  static void SetName(TCTab& t, std::string Name) { t.FStrucName = std::move(Name); }
};

// Coordinates as read, in double precision, for atoms 1..n at [0 .. n - 1].
using TReadCoords = std::array<std::array<double, 3>, kMaxCTabAtoms>;

// Rescales the read coordinates of atoms 1..NAtoms into 0..32767 and stores them.
void RescaleReadCoords(TCTab& t, const TReadCoords& xyz);

// Neighbour n (slot order) of an atom, for slots holding a partner 1..63.
inline int32_t CountPartners(const CTElem& e) {
  int32_t n = 0;
  for (uint8_t c : e.ConnTo)
    if (c != 0 && c <= kMaxCTabAtoms) ++n;
  return n;
}

}  // namespace qel::cstruct_internal
