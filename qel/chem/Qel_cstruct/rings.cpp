// Ring count, shortest rings through an atom, the smallest set of smallest rings and the
// topology attributes derived from them.
#include <algorithm>
#include <vector>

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

// The depth-first walk over simple paths from one start atom.
class RingsPathSearch {
 public:
  RingsPathSearch(TCTab& t, int32_t Start, RingListType& List) : FTab(t), FStart(Start), FList(List) {
    // Bonds from the start atom to every atom, for the pruning below.
    FDist.fill(kMaxCTabAtoms + 1);
    std::array<int32_t, kMaxCTabAtoms> queue{};
    size_t head = 0, tail = 0;
    FDist[static_cast<size_t>(Start)] = 0;
    queue[tail++] = Start;
    while (head < tail) {
      const int32_t a = queue[head++];
      for (uint8_t c : TCTabAccess::Atom(t, a).ConnTo)
        if (c != 0 && c <= t.NAtoms() && FDist[c] > FDist[static_cast<size_t>(a)] + 1) {
          FDist[c] = FDist[static_cast<size_t>(a)] + 1;
          queue[tail++] = c;
        }
    }
  }

  void Visit(int32_t Prev, int32_t Cur) {
    FPath.push_back(static_cast<uint8_t>(Cur));
    CTElem& e = TCTabAccess::Atom(FTab, Cur);
    bool closed = false;
    for (size_t k = 0; k < kMaxCTabBonds; ++k) {
      const int32_t b = e.ConnTo[k];
      if (b == 0) break;
      if (b == FStart && FStart != Prev) {
        closed = b != Cur;  // an atom listing itself closes nothing
        break;
      }
      if (b == Prev || b > FTab.NAtoms() || b == Cur) continue;
      if (TCTabAccess::Atom(FTab, b).AtFlag != 0) continue;
      const int32_t len = static_cast<int32_t>(FPath.size());
      if (len > FBest) continue;
      // Every ring closed below b has at least len + FDist[b] atoms; one larger than the best
      // so far would be ignored, and the best only shrinks, so such a walk changes nothing.
      if (len + FDist[static_cast<size_t>(b)] > FBest) continue;
      e.AtFlag = 1;
      Visit(Cur, b);
    }
    if (closed) Found();
    FPath.pop_back();
    e.AtFlag = 0;
  }

 private:
  void Found() {
    const int32_t size = static_cast<int32_t>(FPath.size());
    RingType r;
    r.RingSize = static_cast<uint8_t>(size);
    for (int32_t i = 0; i < size; ++i) r.AtList[static_cast<size_t>(i) + 1] = FPath[static_cast<size_t>(i)];
    if (size < FBest) {
      FList.NrOfRings = 0;
      RingsAppend(FList, r);
      FBest = size;
    } else if (size == FBest && !RingInRingList(r, FList)) {
      RingsAppend(FList, r);
    }
  }

  TCTab& FTab;
  int32_t FStart;
  RingListType& FList;
  int32_t FBest = 64;
  std::vector<uint8_t> FPath;
  std::array<int32_t, kMaxCTabAtoms + 1> FDist{};
};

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
  search.Visit(0, AtomIx);
  return RingList.NrOfRings;
}

int32_t TCTab::FindSSSR(RingListType& RingList) {
  RingList.NrOfRings = 0;
  std::array<bool, kMaxCTabAtoms + 1> done{};
  RingListType found;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) {
    if (done[static_cast<size_t>(i)]) continue;
    FindShortestRings(static_cast<uint16_t>(i), found);
    for (int32_t r = 0; r < found.NrOfRings; ++r) {
      const RingType& ring = found.RList[static_cast<size_t>(r)];
      if (RingInRingList(ring, RingList)) continue;
      RingsAppend(RingList, ring);
      for (size_t m = 1; m <= ring.RingSize; ++m)
        if (GetNBonds(ring.AtList[m]) <= 2) done[ring.AtList[m]] = true;
    }
  }
  return RingList.NrOfRings;
}

int32_t TCTab::CalcAttributes() {
  for (CTElem& e : FAtomEntries) e.Attrib = 0;
  RingListType rings;
  const int32_t n = FindSSSR(rings);
  for (int32_t r = 0; r < rings.NrOfRings; ++r) {
    const RingType& ring = rings.RList[static_cast<size_t>(r)];
    uint8_t code = kAtbRingAtom | kAtbOtherRing;
    if (ring.RingSize == 5) code = kAtbRingAtom | kAtbRing5;
    if (ring.RingSize == 6) code = kAtbRingAtom | kAtbRing6;
    constexpr uint8_t kRingBits = kAtbOtherRing | kAtbRing5 | kAtbRing6 | kAtbRingAtom;
    for (size_t m = 1; m <= ring.RingSize; ++m) {
      CTElem& e = Atom(ring.AtList[m]);
      e.Attrib |= (e.Attrib & kRingBits) != 0 ? static_cast<uint8_t>(code | kAtbMultiRing) : code;
    }
  }
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) {
    CTElem& e = Atom(i);
    const int32_t nb = GetNBonds(i);
    if (e.Attrib == 0) e.Attrib = nb == 1 ? (kAtbChain | kAtbTerminal) : kAtbChain;
    if (nb > 2) e.Attrib |= kAtbBranch;
  }
  return n;
}

}  // namespace qel
