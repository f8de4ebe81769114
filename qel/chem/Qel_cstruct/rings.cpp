// Ring count, shortest rings through an atom, the smallest set of smallest rings and the
// topology attributes derived from them.
#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "qel/chem/Qel_cstruct/ctab.h"
#include "qel/chem/Qel_cstruct/internal/access.h"

namespace qel {

using cstruct_internal::TCTabAccess;

namespace {

constexpr int32_t kMaxRingsKept = 100;

// Appends a ring to a list unless the list is full.
void RingsAppend(RingListType& List, const RingType& Ring) {
  if (List.NrOfRings < 0) List.NrOfRings = 0;
  if (List.NrOfRings >= kMaxRingsKept) return;
  List.RList[static_cast<size_t>(List.NrOfRings)] = Ring;
  ++List.NrOfRings;
}

using RingsAtomMask = uint64_t;  // bit i stands for atom i (1..63)

constexpr RingsAtomMask RingsBit(int32_t a) { return RingsAtomMask{1} << a; }

// The rings a list holds, as atom sets, for the subset test of RingInRingList without its
// quadratic scan.
class RingsMaskList {
 public:
  void Clear() { FCount = 0; }
  bool Covers(RingsAtomMask m) const {
    for (int32_t j = 0; j < FCount; ++j)
      if ((m & ~FMasks[static_cast<size_t>(j)]) == 0) return true;
    return false;
  }
  void Add(RingsAtomMask m) {
    if (FCount < kMaxRingsKept) FMasks[static_cast<size_t>(FCount++)] = m;
  }
  bool Full() const { return FCount >= kMaxRingsKept; }

 private:
  std::array<RingsAtomMask, kMaxRingsKept> FMasks{};
  int32_t FCount = 0;
};

// The shortest rings through one start atom: the depth-first walk over simple paths, in slot
// order, that closes a ring at an atom listing the start (after walking that atom's earlier
// slots), keeps the rings of the best length and drops repeated atom sets.
//
// The walk's output is fixed by the length M of its shortest ring and the order in which it
// meets rings of that length; every subtree that cannot close a ring of length M may go
// unwalked. So M comes first (a breadth-first search per neighbour of the start), an atom on no
// ring is not walked at all, and the walk enters a neighbour only when a path back to the start
// through atoms off the current path is short enough to close a ring of length M. Every atom
// walked then lies on such a ring, and the walk stops once 100 rings are kept.
class RingsPathSearch {
 public:
  RingsPathSearch(const TCTab& t, int32_t Start, RingListType& List) : FTab(t), FStart(Start), FList(List) {
    const int32_t n = t.NAtoms();
    for (int32_t a = 1; a <= n; ++a) {
      FAll |= RingsBit(a);
      for (uint8_t b : TCTabAccess::Atom(t, a).ConnTo) {
        if (b == 0) break;  // the walk stops at an empty slot
        if (b > n || b == a) continue;
        FOut[static_cast<size_t>(a)] |= RingsBit(b);
        FIn[b] |= RingsBit(a);
      }
    }
    FCloses = FIn[static_cast<size_t>(Start)] & ~RingsBit(Start);
  }

  void Run() {
    FBest = ShortestRingLength();
    if (FBest == 0) return;  // on no ring
    FLen = 0;
    Visit(0, FStart, 0);
  }

 private:
  // Atoms the walk leaves the start for: its slots up to an empty one or one holding itself.
  RingsAtomMask StartNeighbours() const {
    RingsAtomMask m = 0;
    for (uint8_t b : TCTabAccess::Atom(FTab, FStart).ConnTo) {
      if (b == 0 || b == FStart) break;
      if (b <= FTab.NAtoms()) m |= RingsBit(b);
    }
    return m;
  }

  // The shortest ring of at least three atoms through the start, 0 for none: start, u, a path
  // from u to an atom v != u listing the start, avoiding the start. It is also the shortest the
  // walk closes: no atom of such a ring after u lists the start (that would close a shorter
  // ring), so the walk along it is not cut short.
  int32_t ShortestRingLength() const {
    int32_t best = 0;
    RingsAtomMask first = StartNeighbours();
    while (first != 0) {
      const int32_t u = std::countr_zero(first);
      first &= first - 1;
      RingsAtomMask seen = RingsBit(FStart) | RingsBit(u), level = RingsBit(u);
      for (int32_t k = 1; level != 0 && (best == 0 || k + 2 < best); ++k) {
        RingsAtomMask next = 0;
        for (RingsAtomMask l = level; l != 0; l &= l - 1) next |= FOut[static_cast<size_t>(std::countr_zero(l))];
        level = next & ~seen;
        seen |= level;
        if ((level & FCloses) != 0) {
          best = k + 2;
          break;
        }
      }
    }
    return best;
  }

  // Atoms off the path from which the start is reached in at most Steps bonds (the last one to
  // the start) through atoms off the path.
  RingsAtomMask CanClose(RingsAtomMask Path, int32_t Steps) const {
    const RingsAtomMask free = FAll & ~Path;
    RingsAtomMask level = FCloses & free, reach = level;
    for (int32_t d = 2; d <= Steps && level != 0; ++d) {
      RingsAtomMask next = 0;
      for (RingsAtomMask l = level; l != 0; l &= l - 1) next |= FIn[static_cast<size_t>(std::countr_zero(l))];
      level = next & free & ~reach;
      reach |= level;
    }
    return reach;
  }

  void Visit(int32_t Prev, int32_t Cur, RingsAtomMask Path) {
    FPath[static_cast<size_t>(FLen++)] = static_cast<uint8_t>(Cur);
    Path |= RingsBit(Cur);
    const int32_t len = FLen;
    const CTElem& e = TCTabAccess::Atom(FTab, Cur);
    bool closed = false;
    RingsAtomMask reach = 0;
    bool reachKnown = false;
    for (size_t k = 0; k < kMaxCTabBonds && !FStop; ++k) {
      const int32_t b = e.ConnTo[k];
      if (b == 0) break;
      if (b == FStart && FStart != Prev) {
        closed = b != Cur;  // an atom listing itself closes nothing
        break;
      }
      if (b == Prev || b > FTab.NAtoms() || b == Cur || (Path & RingsBit(b)) != 0) continue;
      if (len >= FBest) continue;
      if (!reachKnown) {
        reach = CanClose(Path, FBest - len);
        reachKnown = true;
      }
      if ((reach & RingsBit(b)) != 0) Visit(Cur, b, Path);
    }
    if (closed && !FStop) Found(Path);
    --FLen;
  }

  void Found(RingsAtomMask Ring) {
    const int32_t size = FLen;
    if (size > FBest) return;
    RingType r;
    r.RingSize = static_cast<uint8_t>(size);
    for (int32_t i = 0; i < size; ++i) r.AtList[static_cast<size_t>(i) + 1] = FPath[static_cast<size_t>(i)];
    if (size < FBest || FList.NrOfRings == 0) {
      FList.NrOfRings = 0;
      FMasks.Clear();
      FBest = size;
    } else if (FMasks.Covers(Ring)) {
      return;
    }
    RingsAppend(FList, r);
    FMasks.Add(Ring);
    FStop = FMasks.Full();  // the best length is final: later rings would be dropped
  }

  const TCTab& FTab;
  int32_t FStart;
  RingListType& FList;
  int32_t FBest = 0;
  bool FStop = false;
  std::array<uint8_t, kMaxCTabAtoms> FPath{};  // the atoms of the path, start first
  int32_t FLen = 0;
  std::array<RingsAtomMask, kMaxCTabAtoms + 1> FOut{}, FIn{};
  RingsAtomMask FAll = 0, FCloses = 0;
  RingsMaskList FMasks;
};

// The atom set of a ring of a list.
RingsAtomMask RingsMaskOf(const RingType& r) {
  RingsAtomMask m = 0;
  for (size_t i = 1; i <= r.RingSize && i < r.AtList.size(); ++i)
    if (r.AtList[i] <= kMaxCTabAtoms) m |= RingsBit(r.AtList[i]);
  return m;
}

// Atoms on a bond of some cycle, that is a bond that is no bridge, over the bonds either atom
// lists: one depth-first search with low points, linear in the atoms and bonds.
RingsAtomMask RingsCycleBondAtoms(const TCTab& t) {
  const int32_t n = t.NAtoms();
  std::array<RingsAtomMask, kMaxCTabAtoms + 1> adj{};
  for (int32_t a = 1; a <= n; ++a)
    for (uint8_t b : TCTabAccess::Atom(t, a).ConnTo)
      if (b != 0 && b <= n && b != a) {
        adj[static_cast<size_t>(a)] |= RingsBit(b);
        adj[b] |= RingsBit(a);
      }
  std::array<int32_t, kMaxCTabAtoms + 1> disc{}, low{}, parent{};
  std::array<std::pair<int32_t, RingsAtomMask>, kMaxCTabAtoms> stack{};  // atom, neighbours left
  RingsAtomMask onCycle = 0;
  int32_t time = 0;
  for (int32_t root = 1; root <= n; ++root) {
    if (disc[static_cast<size_t>(root)] != 0) continue;
    size_t depth = 0;
    disc[static_cast<size_t>(root)] = low[static_cast<size_t>(root)] = ++time;
    stack[depth++] = {root, adj[static_cast<size_t>(root)]};
    while (depth > 0) {
      auto& [v, left] = stack[depth - 1];
      const auto vi = static_cast<size_t>(v);
      if (left != 0) {
        const int32_t w = std::countr_zero(left);
        const auto wi = static_cast<size_t>(w);
        left &= left - 1;
        if (disc[wi] == 0) {
          parent[wi] = v;
          disc[wi] = low[wi] = ++time;
          stack[depth++] = {w, adj[wi]};
        } else if (w != parent[vi]) {
          low[vi] = std::min(low[vi], disc[wi]);  // a bond back up the tree closes a cycle
          onCycle |= RingsBit(v) | RingsBit(w);
        }
        continue;
      }
      --depth;
      const int32_t p = parent[vi];
      if (p == 0) continue;
      const auto pi = static_cast<size_t>(p);
      low[pi] = std::min(low[pi], low[vi]);
      if (low[vi] <= disc[pi]) onCycle |= RingsBit(p) | RingsBit(v);  // the tree bond is no bridge
    }
  }
  return onCycle;
}

}  // namespace

bool RingInRingList(const RingType& Ring, const RingListType& List) {
  const int32_t nr = std::clamp(List.NrOfRings, 0, kMaxRingsKept);
  for (int32_t j = 0; j < nr; ++j) {
    const RingType& other = List.RList[static_cast<size_t>(j)];
    bool all = true;
    for (size_t i = 1; all && i <= Ring.RingSize && i < Ring.AtList.size(); ++i) {
      bool in = false;
      for (size_t m = 1; !in && m <= other.RingSize && m < other.AtList.size(); ++m)
        in = other.AtList[m] == Ring.AtList[i];
      all = in;
    }
    if (all) return true;
  }
  return false;
}

int32_t TCTab::RingsInMolecule() const {
  int32_t slots = 0;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i)
    for (uint8_t c : Atom(i).ConnTo) slots += c != 0 ? 1 : 0;
  return slots / 2 - FNumValidAtoms + 1;
}

int32_t TCTab::FindShortestRings(uint16_t AtomIx, RingListType& RingList) {
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) Atom(i).AtFlag = 0;
  RingList.NrOfRings = 0;
  if (AtomIx == 0 || AtomIx > FNumValidAtoms) return 0;
  RingsPathSearch search(*this, AtomIx, RingList);
  search.Run();
  return RingList.NrOfRings;
}

int32_t TCTab::FindSSSR(RingListType& RingList) {
  RingList.NrOfRings = 0;
  std::array<bool, kMaxCTabAtoms + 1> done{};
  RingListType found;
  RingsMaskList kept;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) {
    if (done[static_cast<size_t>(i)]) continue;
    FindShortestRings(static_cast<uint16_t>(i), found);
    for (int32_t r = 0; r < found.NrOfRings; ++r) {
      const RingType& ring = found.RList[static_cast<size_t>(r)];
      const RingsAtomMask m = RingsMaskOf(ring);
      if (kept.Covers(m)) continue;
      RingsAppend(RingList, ring);
      kept.Add(m);
      for (size_t k = 1; k <= ring.RingSize; ++k)
        if (GetNBonds(ring.AtList[k]) <= 2) done[ring.AtList[k]] = true;
    }
  }
  return RingList.NrOfRings;
}

int32_t TCTab::CalcAttributes() {
  constexpr uint8_t kRingBits = kAtbOtherRing | kAtbRing5 | kAtbRing6 | kAtbRingAtom;
  for (CTElem& e : FAtomEntries) e.Attrib = 0;
  RingListType rings;
  const int32_t n = FindSSSR(rings);
  for (int32_t r = 0; r < rings.NrOfRings; ++r) {
    const RingType& ring = rings.RList[static_cast<size_t>(r)];
    uint8_t code = kAtbRingAtom | kAtbOtherRing;
    if (ring.RingSize == 5) code = kAtbRingAtom | kAtbRing5;
    if (ring.RingSize == 6) code = kAtbRingAtom | kAtbRing6;
    for (size_t m = 1; m <= ring.RingSize; ++m) {
      CTElem& e = Atom(ring.AtList[m]);
      e.Attrib |= (e.Attrib & kRingBits) != 0 ? static_cast<uint8_t>(code | kAtbMultiRing) : code;
    }
  }
  // A full list may have left rings out: an atom on a cycle that no kept ring holds is still a
  // ring atom, of a size the list cannot tell (the code of the sizes 3, 4 and 7 or more, the
  // likely ones in a table dense enough to fill the list).
  const RingsAtomMask onCycle = n >= kMaxRingsKept ? RingsCycleBondAtoms(*this) : 0;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) {
    CTElem& e = Atom(i);
    if ((onCycle & RingsBit(i)) != 0 && (e.Attrib & kRingBits) == 0) e.Attrib |= kAtbRingAtom | kAtbOtherRing;
    const int32_t nb = GetNBonds(i);
    if (e.Attrib == 0) e.Attrib = nb == 1 ? (kAtbChain | kAtbTerminal) : kAtbChain;
    if (nb > 2) e.Attrib |= kAtbBranch;
  }
  return n;
}

}  // namespace qel
