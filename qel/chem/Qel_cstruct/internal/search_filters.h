// What the substructure search reads of its tables, and what every run of its walk that finds
// the query visits and compares, worked out once per search. The walk (search.cpp) reads bonds
// only through TSrchBonds, so its steps and what it leaves out without a trace see the same
// bonds; that prunes only what every run that finds the query would reject, so it changes no
// answer and no mark.
//
// The walk's checks, for a query atom q matched to target t and reached from (qPrev, tPrev):
// element, attribute bits, t listing at least as many partners as q, with bond types the type
// qPrev lists for q against the type tPrev lists for t, and for every partner n of q other than
// qPrev that is on the path, t listing n's target with a non-zero type (a ring closure). A node
// without a closure gives each partner of q other than qPrev (its children) a distinct partner of
// t other than tPrev. So the shape of the walk's tree depends on the query alone, and a run finds
// the query only when every node of that tree passes with one target per query atom.
//
// Sure edges: a query atom x at breadth-first distance d from the start atom (along the partners
// each atom lists) that lists no atom at distance d - 2 or less is no closure node at the end of a
// shortest path whose atoms are alike (only its parent, at d - 1, is on that path). Such a path
// exists in every run's tree, so x is visited there and each partner it lists that is not that
// parent is one of its children: x -> y is compared (its type) and y's target is listed by x's.
// For a table whose bonds are listed on both sides this covers every bond of the start atom's
// component, from its atom nearer the start (both ways at equal distances).
//
// Cost: the views and the plan are linear in the slots. Memory: fixed arrays of some 12 KB, on
// the caller's stack.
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

}  // namespace qel::cstruct_internal
