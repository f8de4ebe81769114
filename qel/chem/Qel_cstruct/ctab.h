// TCTab: the connection table of one structure, its accessors, queries, edits and CAS number.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "qel/chem/Qel_cstruct/readers.h"
#include "qel/chem/Qel_cstruct/rings.h"
#include "qel/chem/Qel_cstruct/unit.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TextFile;
class TStream;
struct TFormulaRec;
namespace cstruct_internal {
struct TCTabAccess;
}

// Atoms are 1-based (1 .. NAtoms), so are neighbour slots (1..10) and coordinates (1..3).
// Getters answer 0 (or a cleared record) outside those ranges and setters ignore them; nothing
// raises. The setters and Clear, SetCoordsPresent(false), SetCASNr and CopyFrom fire OnChange;
// structural edits fire nothing, so a caller that batches edits calls Changed itself.
class QELSTOIX_EXPORT TCTab : public TComponent {
 public:
  explicit TCTab(TComponent* AOwner = nullptr);

  TNotifyEvent OnChange;

  // Empties the table (atoms, name, CAS number, coordinate unit), then Changed.
  void Clear();
  void Changed();

  // Number of atoms in use. Written directly: neither clears nor checks the records; a count
  // outside 0..63 is ignored.
  int32_t NAtoms() const { return FNumValidAtoms; }
  void SetNAtoms(int32_t Value);

  const std::string& StrucName() const { return FStrucName; }
  void SetStrucName(std::string_view Value) { FStrucName = Value; }

  // The CAS registry number without hyphens (0 = none), and its text form "7732-18-5".
  int32_t BinCASNr() const { return FCASNr; }
  void SetBinCASNr(int32_t Value) { FCASNr = Value; }
  std::string CASNr() const { return GetCASNr(); }
  std::string GetCASNr() const;
  // Takes a valid CAS text (blanks at both ends allowed); any other text keeps the number.
  // Fires OnChange either way.
  void SetCASNr(std::string_view Value);
  // The check-digit rule of the element data unit's CheckCASNr.
  bool CheckCASNr(int32_t n) const;

  CoordUnitType CoordUnits() const { return FCoordUnit; }
  void SetCoordUnits(CoordUnitType Value) { FCoordUnit = Value; }

  // True when any coordinate of atoms 1..NAtoms differs from 0. SetCoordsPresent(false) sets
  // them all to 0 and fires OnChange; SetCoordsPresent(true) does nothing.
  bool CoordinatesPresent() const { return GetCoordsPresent(); }
  bool GetCoordsPresent() const;
  void SetCoordsPresent(bool Value);

  // --- Atom accessors ---
  uint8_t GetAtNum(int32_t AtIx) const;
  uint16_t GetAtWeight(int32_t AtIx) const;
  uint8_t GetAtFlag(int32_t AtIx) const;
  uint8_t GetAttrib(int32_t AtIx) const;
  int8_t GetCharge(int32_t AtIx) const;
  uint8_t GetConnTo(int32_t AtIx, int32_t ConnIx) const;
  uint8_t GetTypConn(int32_t AtIx, int32_t ConnIx) const;
  float GetCoords(int32_t AtIx, int32_t DimIx) const;
  CTElem GetAtomEntries(int32_t AtIx) const;
  // Number of occupied neighbour slots (any of 1..10).
  int32_t GetNBonds(int32_t AtIx) const;

  // AtNum outside 1..103 is ignored.
  void SetAtNum(int32_t AtIx, int32_t AtNum);
  void SetAtWeight(int32_t AtIx, uint16_t AtWeight);
  void SetAtFlag(int32_t AtIx, uint8_t AtFlag);
  void SetAttrib(int32_t AtIx, uint8_t Attrib);
  void SetCharge(int32_t AtIx, int8_t Charge);
  // One side of a bond only. A partner outside 0..63 (0 empties the slot) is ignored.
  void SetConnTo(int32_t AtIx, int32_t ConnIx, int32_t ConnTo);
  void SetTypConn(int32_t AtIx, int32_t ConnIx, uint8_t Typ);
  void SetCoords(int32_t AtIx, int32_t DimIx, float Coord);
  // The whole record, AtDispAtb included; a record naming a partner above 63 is ignored.
  void SetAtomEntries(int32_t AtIx, const CTElem& AE);

  // --- Queries ---
  // The largest neighbour count of any atom; AtIx receives the first atom that has it. With no
  // bonded atom the result is 0 and AtIx is left alone.
  int32_t MaxNBonds(int32_t& AtIx) const;
  // The bond type At1 lists for At2 (its first NBonds slots; the last hit wins); 0 when none.
  uint8_t CheckConnect(int32_t At1, int32_t At2) const;
  bool ContainsUnconnectedAtom() const;
  int32_t AtomCount(uint8_t AtNum) const;
  // Bit mask of the differences, 0 = equal: 1 NAtoms, 2 names (upper-cased), 4 CoordUnits, 8 CAS
  // number; over atoms 1..63 as GetAtomEntries gives them: 16 AtNum, 32 AtWeight, 64 AtFlag,
  // 128 Attrib, 256 Charge, 512 x, 1024 y, 2048 z, 4096 ConnTo, 8192 TypConn.
  uint16_t CompareWith(const TCTab& CTabSource) const;
  // The highest-numbered atom within the box (|x - X| <= XRange, ...); -1 when none.
  int32_t FindAtomInBox(double x, double y, double z, double XRange, double YRange, double ZRange) const;
  // The atom nearest to (x, y, z), the lowest index on ties; 0 and uc_MaxDouble for no atom.
  void FindClosestAtom(double x, double y, double z, int32_t& ClosestAtom, double& Dist) const;
  // Means of x, y and z; all 0 for an empty table.
  void CalcMolCenter(double& spx, double& spy, double& spz) const;
  // With two atoms or more: the extremes and means of x and y, and as result the mean
  // two-dimensional bond length over all occupied slots (0 without bonds). With fewer atoms:
  // 1, 1, 10000, 7000, 5000, 3500 and result 0.
  double CalcMolExtents(double& MinX, double& MinY, double& MaxX, double& MAxY, double& CentX, double& CentY) const;
  // The first atom with index >= AtIx (at least 1) that has exactly one neighbour; 0 when none.
  int32_t FindNextEndAtom(int32_t AtIx) const;

  // --- Edits (fire nothing) ---
  // One side of a bond: the first slot of AtIx that is empty or holds Connto gets (Connto,
  // TypConn); nothing when all ten hold other atoms. Indices outside 1..63 (either atom) and
  // types outside 0..255 are ignored; Connto need not be below NAtoms yet.
  void EnterConn(int32_t AtIx, int32_t Connto, int32_t TypConn);
  // CType 1..: makes or retypes the bond on both sides; 0 removes it (slots stay packed), true
  // when either side listed it. False when an index is outside 1..NAtoms.
  bool MakeConnection(int32_t At1, int32_t At2, uint8_t CType);
  // Enters every listed bond on the other side too; where the sides disagree, the type that the
  // lower-numbered atom lists wins.
  void MakeSymmetricConnections();
  // Appends an atom (false at 63 atoms) with AtomRec's element, mass number, charge, flag,
  // attributes and coordinates, and its side of AtomRec's bonds (EnterConn in slot order).
  bool AddAtom(const CTElem& AtomRec);
  // Removes an atom: its neighbours are bridged to each other with its bond types (neighbours
  // already bonded keep their bond), the last atom moves into its place, and every list is freed
  // of repeats and packed.
  void DeleteAtom(int32_t AtomNr);
  void RemoveHydrogen();
  void ClearAttributes();
  // Copies the count, name, unit, CAS number and every field of all 63 records except
  // AtDispAtb; then Changed.
  void CopyFrom(const TCTab& CTabSource);

  // --- Readers (readers.cpp). A text file is left after what was read; a stream is read from
  // its position. Lines may end in CR LF or LF. ---
  // One CTAB from its counts line. False for an atom count outside 1..63 (table untouched), a
  // bond type outside 1..4 (entered as single), a bond partner outside 1..NAtoms (not entered) or
  // input that ends before the last bond line (atoms kept, coordinates 0, bonds one-sided).
  // After the bonds the property block is read up to its "M  END" line, or up to the first line
  // that is no property line ("M  ", "V  ", "A  " and "G  " with the text line after them,
  // "S  SKP" with the lines it skips), which is left for the next read (a stream that cannot
  // seek loses it), or to the end of the input. The first "M  CHG" or "M  RAD" line (a count of
  // 0 too) clears the atom lines' charges; "M  CHG" entries set charges, "M  ISO" entries replace
  // their atoms' mass numbers; an entry naming no atom of the table or a value outside -15..15
  // (charge) or 1..999 (mass number) is ignored, and so is every other property line.
  bool ReadFromMDLCTabFile(TextFile& f);
  bool ReadFromMDLCTabStream(TStream* InStream);
  // Three header lines (the first becomes StrucName), then the CTAB.
  bool ReadFromMDLMolFile(TextFile& f);
  bool ReadFromMDLMolStream(TStream* InStream);
  // One SD record up to and including its "$$$$" line, its numeric data items into Props and
  // its CAS number. A record whose blocks end early (at "$$$$" or the end of the file) answers
  // false and never reads into the next record. The line that ends a property block without its
  // end line is read as a data line.
  bool ReadFromMDLSDFile(TextFile& f, TProps& Props);
  // Clear-text blocks after the tag "/CONTAB " or "/CTABG ".
  bool ReadFromClearTextFile(TextFile& f);
  bool ReadConnTabBody(TextFile& f);
  bool ReadFromClearTextFileCTABG(TextFile& f);

  // --- Rings, attributes and fragments (rings.cpp, fragments.cpp) ---
  // Occupied slots div 2 - NAtoms + 1: the ring count of one connected molecule.
  int32_t RingsInMolecule() const;
  // A ring list holds 100 rings: the lists below keep the first 100 they find, in their order,
  // and drop the rest.
  // All shortest rings through the atom (at most 100 kept), in the order of the depth-first walk
  // over simple paths in slot order; AtFlag of every atom ends 0. Cost: breadth-first searches
  // give the shortest ring's length first (an atom on no ring costs no more); the walk then
  // enters only atoms that close a ring of that length with the path so far, each step one
  // breadth-first search over the table. With bonds listed on both sides the walk meets at most
  // 200 rings (100 kept, each met from both ends), so it takes at most 200 x the ring length
  // steps.
  int32_t FindShortestRings(uint16_t AtomIx, RingListType& RingList);
  // The smallest rings: those of FindShortestRings from each atom in turn (skipping atoms of at
  // most two neighbours on a ring already kept) not already covered by one kept; the first 100.
  int32_t FindSSSR(RingListType& RingList);
  // Recomputes Attrib of every atom from the rings of FindSSSR; their number. When FindSSSR
  // keeps 100 rings (so some may be left out), an atom on a bond of some cycle (a bond that is no
  // bridge) that no kept ring holds is a ring atom with the size code of 3, 4 and 7 or more
  // (kAtbRingAtom | kAtbOtherRing), never a chain atom; found by one depth-first search, linear
  // in atoms and bonds. With fewer rings the kept rings alone decide.
  int32_t CalcAttributes();
  // Code of the atom and its neighbours; -1 for an element without a type, -2 for more than
  // four neighbours (also for an index outside the table: -1).
  int32_t FragmentCode(int32_t AtIx, int32_t& NOuterBonds) const;
  int32_t FragmentCount(FrgType FrgCode) const;
  // Hydrogens of the atom, explicit and implicit, never negative; 0 for hydrogen itself and
  // for an index outside the table.
  int32_t NrHAtoms(int32_t AtIx) const;
  int32_t CalcMissingH() const;
  // The formula with hydrogens; false (BForm untouched) when it needs more than 20 entries.
  bool CalcMolecularFormula(TFormulaRec& BForm) const;
  double CalcChemMolWeight() const;
  // Deletes the chains down to the ring systems; the atoms left.
  int32_t StripfromChains();

  // --- Substructure search and fragment editing (search.cpp); none fires OnChange ---
  // False when CTabSmall has more atoms or more atoms of some element than this table.
  bool SumForContained(const TCTab& CTabSmall) const;
  // True when CTabSmall is found in this table; MatchedAtoms[i - 1] = 1 for its matched atoms
  // (all 0 after a search that fails past the precheck). Each matched query atom has its own
  // target atom; the search backtracks into finished branches for it, so a match of the walk's
  // component is found whenever one exists (as RDKit's substructure match on 5971 fragment
  // searches of the rdkit-data records). With a trace file set it takes and writes every step
  // of the walk (C60 in itself: 7 million); without one it leaves out steps that cannot change
  // the answer or the marks, and targets outside candidates worked out once per search (bond
  // type counts, classes of neighbourhoods where a match is an isomorphism): C60 in itself
  // takes 0.2 ms, a 30-rung ladder or a 6 x 8 grid in itself 0.1 ms or less, the median of the
  // benchmark's real-molecule pairs a few microseconds. Memory: some 14 KB of bond views and
  // candidates, a frame per open node and per node under which a live assignment was made,
  // plus kept states of identity prefixes.
  bool SearchSubStruc(const TCTab& CTabSmall, AtFlagType& MatchedAtoms, bool CompareBonds);
  // The file the search appends its trace to, opened once per search; empty (the default):
  // no trace.
  const std::string& SearchTraceFile() const { return FSearchTraceFile; }
  void SetSearchTraceFile(std::string_view FileName) { FSearchTraceFile = FileName; }
  // Atoms passing an element, a neighbour-count and a bond template, ascending.
  void MatchAtomTemplate(int8_t An, int8_t Nb, const BondListType& TypB, AtListType& AtomsMatched) const;
  // Merges a fragment, identifying atoms by equal non-zero AtFlag.
  void JoinFragment(const TCTab& CTabSource);
  // Appends a fragment and bonds its labelled atoms to the atoms here with the same AtFlag.
  void LinkFragment(const TCTab& CTabSource);
  // Rotates the coordinates onto the principal axes of x and y (writes the eigen store).
  void RotateWithPCA();

 private:
  friend struct cstruct_internal::TCTabAccess;
  bool ValidAtom(int32_t AtIx) const { return AtIx >= 1 && AtIx <= FNumValidAtoms; }
  CTElem& Atom(int32_t AtIx) { return FAtomEntries[static_cast<size_t>(AtIx) - 1]; }
  const CTElem& Atom(int32_t AtIx) const { return FAtomEntries[static_cast<size_t>(AtIx) - 1]; }
  void ResetAll();

  int32_t FNumValidAtoms = 0;
  std::string FStrucName;
  int32_t FCASNr = 0;
  CoordUnitType FCoordUnit = cuUnknown;
  std::array<CTElem, kMaxCTabAtoms> FAtomEntries{};
  std::string FSearchTraceFile;
};

}  // namespace qel
