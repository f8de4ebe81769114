// Record and list types of the connection table.
//
// Arrays that hold atoms or slots 1..N are std::array<T, N>: atom, slot or coordinate k is at
// [k - 1]. RingType::AtList keeps its 64 bytes indexed by position, so positions 1..RingSize are
// at [1] .. [RingSize] ([0] is unused).
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "qel/base/Qel_qelbase.h"
#include "qel/chem/qelstoix_export.h"

namespace qel {

// Atoms a table holds at most; the number of neighbour slots per atom.
inline constexpr int32_t kMaxCTabAtoms = 63;
inline constexpr int32_t kMaxCTabBonds = 10;

// Neighbour slots 1..10 of an atom.
using BondListType = std::array<uint8_t, kMaxCTabBonds>;

// One atom. A value-initialised record is a cleared one (ClearCTElem).
struct CTElem {
  uint8_t AtNum = 0;  // atomic number 1..103; 0 for an unknown symbol
  // Mass number (the element's nominal mass plus the isotope's difference). 16 bits: the
  // nominal masses of Fm, Md and Lr are above 255.
  uint16_t AtWeight = 0;
  uint8_t AtFlag = 0;             // link label of fragment joining; visited mark of the ring search
  uint8_t Attrib = 0;             // topology attribute bits
  int8_t Charge = 0;              // formal charge
  BondListType ConnTo{};          // indices 1..63 of the bonded atoms, 0 = empty slot
  BondListType TypConn{};         // 1 single, 2 double, 3 triple, 4 aromatic; 0 with an empty slot
  std::array<float, 3> Coords{};  // x, y, z
  // Display word of the drawing control: bits 0..25 the atom's colour, bits 28..30 its
  // visibility (0..7), bit 31 set = no colour of its own.
  int32_t AtDispAtb = std::numeric_limits<int32_t>::min();

  friend bool operator==(const CTElem&, const CTElem&) = default;
};

// One mark per atom 1..63.
using AtFlagType = std::array<uint8_t, kMaxCTabAtoms>;

// Atom indices in AtList[0 .. NrAtoms - 1].
struct AtListType {
  int32_t NrAtoms = 0;
  std::array<int32_t, kMaxCTabAtoms> AtList{};
};

// A ring's atoms in path order at AtList[1 .. RingSize].
struct RingType {
  uint8_t RingSize = 0;
  std::array<uint8_t, 64> AtList{};
};

// At most 100 rings; the ring searches keep the first 100 they find.
struct RingListType {
  int32_t NrOfRings = 0;
  std::array<RingType, 100> RList{};
};

// The unit of the coordinates: kept and copied, never converted.
enum CoordUnitType : uint8_t { cuUnknown, cuPixel, cuNanoM, cuPicoM, cuAngstrom };

enum SSSMode : uint8_t { smSkeleton, smAtoms, smBonds, smAtomAndBonds };

// Clears one record: every byte field, slot and coordinate 0, AtDispAtb -2147483648.
QELSTOIX_EXPORT void ClearCTElem(CTElem& Elem);

}  // namespace qel
