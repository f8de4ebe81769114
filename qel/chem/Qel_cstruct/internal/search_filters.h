// What the substructure search reads of its tables, and the candidate targets of its query atoms,
// worked out once per search. The walk (search.cpp) reads bonds only through TSrchBonds, so its
// steps and the filters below see the same bonds; the filters prune only what every run of the
// walk that finds the query would reject, so they change no answer and no mark.
//
// The walk's checks, for a query atom q matched to target t and reached from (qPrev, tPrev):
// element, attribute bits, t listing at least as many partners as q, with bond types the type
// qPrev lists for q against the type tPrev lists for t, and for every partner n of q other than
// qPrev that is on the path, t listing n's target with a non-zero type (a ring closure). A node
// without a closure gives each partner of q other than qPrev (its children) a distinct partner of
// t other than tPrev. So the shape of the walk's tree depends on the query alone, and a run finds
// the query only when every node of that tree passes with one target per query atom.
//
// Sure steps: the start atom is sure, and an atom x at breadth-first distance d >= 1 from it
// (along the partners each atom lists) is sure when it lists no atom at distance d - 2 or less
// and a sure atom at distance d - 1 lists it. By induction a sure atom ends a shortest path of
// sure atoms none of which closes a ring (of the path, each lists at most its parent), and the
// walk's tree holds that path in every run; so x is visited and each partner y it lists, other
// than that parent, is one of its children there: the step x -> y compares the type x lists for
// y and needs y's target listed by x's. For a table whose bonds are listed on both sides every
// bond of the start atom's component is such a step, from its atom nearer the start (both ways
// at equal distances).
//
// Cost: the views, the plan and the type counts are linear in the slots; the refinement of
// neighbourhoods, only where a match is an isomorphism (as many atoms and bonds on each side),
// at most 126 rounds of sorting 126 signatures, once per search and once per attempt the classes
// let through. Memory: fixed arrays of some 14 KB on the caller's stack, and some 5 KB more while
// the candidates are worked out.
#pragma once

#include <array>
#include <cstdint>

#include "qel/chem/Qel_cstruct/ctab.h"

namespace qel::cstruct_internal {

// A table's bonds as the walk reads them: each atom's occupied slots in slot order (partners
// 1..63), the type CheckConnect gives (its first NBonds slots, the last hit winning), and masks.
struct TSrchBonds {
  int32_t N = 0;                                       // atoms
  std::array<uint8_t, kMaxCTabAtoms + 1> Count{};      // occupied slots (NBonds)
  std::array<BondListType, kMaxCTabAtoms + 1> List{};  // the partners in slot order
  std::array<uint64_t, kMaxCTabAtoms + 1> Listed{};    // bit b - 1: b in List
  std::array<uint64_t, kMaxCTabAtoms + 1> Either{};    // atoms 1..N listed by a or listing a, a itself aside
  std::array<std::array<uint8_t, kMaxCTabAtoms + 1>, kMaxCTabAtoms + 1> Ty{};  // CheckConnect(a, b)

  void Build(const TCTab& t);
  uint8_t Type(int32_t a, int32_t b) const { return Ty[static_cast<size_t>(a)][static_cast<size_t>(b)]; }
  bool Lists(int32_t a, int32_t b) const { return ((Listed[static_cast<size_t>(a)] >> (b - 1)) & 1) != 0; }
  // Atoms 1..N as a mask.
  uint64_t All() const { return N >= 64 ? ~uint64_t{0} : (uint64_t{1} << N) - 1; }
};

// What every run of the walk from Root that finds the query visits and compares (see above).
struct TSrchPlan {
  int32_t Root = 0;
  uint64_t Visited = 0;                            // query atoms every such run visits
  std::array<uint64_t, kMaxCTabAtoms + 1> Sure{};  // bit y - 1 of x: x -> y is a child step in every such run

  std::array<uint64_t, kMaxCTabAtoms + 1> SureIn{};  // bit x - 1 of y: x -> y sure

  void Build(const TSrchBonds& q, int32_t Start);
  // The query atoms joined to a by a sure step either way.
  uint64_t Joined(int32_t a) const { return SureIn[static_cast<size_t>(a)] | Sure[static_cast<size_t>(a)]; }
};

// The filters of the candidates beyond the pair test's own checks: counts of the bond types the
// sure steps compare (with bond types), and classes of a refinement of neighbourhoods where a
// match is an isomorphism of the graphs.
enum : uint32_t { kSrchTypeCounts = 1, kSrchRefinement = 2, kSrchAllFilters = 3 };

// The targets each query atom may take in a run that finds the query (bit t - 1); all empty when
// no run can.
struct TSrchCandidates {
  std::array<uint64_t, kMaxCTabAtoms + 1> Of{};
  bool None = false;
  bool Isomorphism = false;  // a match is an isomorphism: Narrow applies
  bool Types = false;        // and keeps the bond types

  void Build(const TCTab& Target, const TCTab& Query, const TSrchBonds& t, const TSrchBonds& q, const TSrchPlan& p,
             bool CompareBonds, uint32_t Filters);
  // Of narrowed to the classes of the refinement with Root and RootTarget singled out (0, 0:
  // none): the candidates of the walk's attempt from RootTarget, which a match maps Root to.
  void Narrow(const TCTab& Target, const TCTab& Query, const TSrchBonds& t, const TSrchBonds& q, int32_t Root,
              int32_t RootTarget, std::array<uint64_t, kMaxCTabAtoms + 1>& Out) const;
};

// Every query atom has one candidate in Of, each its own, and every bond a query atom lists goes
// to a bond its target lists with a type (the same type where types count): then every node of
// the walk passes with those targets, so the walk finds that map, the only one it can.
bool SrchForcedMatch(const TSrchBonds& t, const TSrchBonds& q, const std::array<uint64_t, kMaxCTabAtoms + 1>& Of,
                     bool CompareBonds);

// SearchSubStruc with the candidate filters chosen (the tests hold each to the traced walk).
bool SrchSearch(TCTab& Target, const TCTab& Query, AtFlagType& MatchedAtoms, bool CompareBonds, uint32_t Filters);

}  // namespace qel::cstruct_internal
