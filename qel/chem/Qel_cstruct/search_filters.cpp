// The substructure search's view of its tables and the candidate targets of its query atoms.
#include "qel/chem/Qel_cstruct/internal/search_filters.h"

#include "qel/chem/Qel_cstruct/internal/access.h"

namespace qel::cstruct_internal {

namespace {

inline uint64_t SrchBit(int32_t a) { return uint64_t{1} << (a - 1); }
inline int32_t SrchLow(uint64_t m) { return __builtin_ctzll(m) + 1; }

}  // namespace

void TSrchBonds::Build(const TCTab& t) {
  N = t.NAtoms();
  for (int32_t a = 1; a <= N; ++a) {
    const CTElem& e = TCTabAccess::Atom(t, a);
    const size_t i = static_cast<size_t>(a);
    uint8_t n = 0, slots = 0;
    for (uint8_t c : e.ConnTo) {
      if (c == 0) continue;
      ++slots;
      if (c > kMaxCTabAtoms) continue;
      List[i][n++] = c;
      Listed[i] |= SrchBit(c);
    }
    Count[i] = slots;
    for (size_t k = 0; k < slots; ++k) {
      const uint8_t c = e.ConnTo[k];
      if (c != 0 && c <= kMaxCTabAtoms) Ty[i][c] = e.TypConn[k];
    }
  }
  for (int32_t a = 1; a <= N; ++a)
    for (uint64_t m = Listed[static_cast<size_t>(a)] & All() & ~SrchBit(a); m != 0; m &= m - 1) {
      Either[static_cast<size_t>(a)] |= m & (~m + 1);
      Either[static_cast<size_t>(SrchLow(m))] |= SrchBit(a);
    }
}

void TSrchPlan::Build(const TSrchBonds& q, int32_t Start) {
  Root = Start;
  if (Start < 1 || Start > q.N) return;
  // Breadth-first layers along the partners each atom lists.
  std::array<int32_t, kMaxCTabAtoms + 1> dist{};
  std::array<uint64_t, kMaxCTabAtoms + 1> layer{};  // atoms at each distance
  std::array<uint8_t, kMaxCTabAtoms> order{};
  dist.fill(-1);
  dist[static_cast<size_t>(Start)] = 0;
  layer[0] = SrchBit(Start);
  order[0] = static_cast<uint8_t>(Start);
  int32_t n = 1;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t x = order[static_cast<size_t>(i)];
    for (uint64_t m = q.Listed[static_cast<size_t>(x)] & q.All(); m != 0; m &= m - 1) {
      const int32_t y = SrchLow(m);
      if (dist[static_cast<size_t>(y)] >= 0) continue;
      dist[static_cast<size_t>(y)] = dist[static_cast<size_t>(x)] + 1;
      layer[static_cast<size_t>(dist[static_cast<size_t>(y)])] |= SrchBit(y);
      order[static_cast<size_t>(n++)] = static_cast<uint8_t>(y);
    }
  }
  // Sure atoms: the start, and an atom listing nothing two layers or more below it that a sure
  // atom of the layer below lists; Pred holds those sure atoms.
  uint64_t sure = SrchBit(Start), below = 0;  // below: the layers up to d - 2 of the atom at hand
  std::array<uint64_t, kMaxCTabAtoms + 1> pred{};
  for (int32_t i = 1; i < n; ++i) {
    const int32_t x = order[static_cast<size_t>(i)], d = dist[static_cast<size_t>(x)];
    below = 0;
    for (int32_t k = 0; k <= d - 2; ++k) below |= layer[static_cast<size_t>(k)];
    for (uint64_t m = layer[static_cast<size_t>(d) - 1] & sure; m != 0; m &= m - 1)
      if (q.Lists(SrchLow(m), x)) pred[static_cast<size_t>(x)] |= SrchBit(SrchLow(m));
    if ((q.Listed[static_cast<size_t>(x)] & below) == 0 && pred[static_cast<size_t>(x)] != 0) sure |= SrchBit(x);
  }
  // A sure atom's children on its shortest path: every partner off the layer below, and a partner
  // of the layer below when another sure atom there reaches it.
  Visited = sure;
  for (uint64_t s = sure; s != 0; s &= s - 1) {
    const int32_t x = SrchLow(s), d = dist[static_cast<size_t>(x)];
    uint64_t up = 0;
    for (int32_t k = 0; k < d; ++k) up |= layer[static_cast<size_t>(k)];
    uint64_t out = q.Listed[static_cast<size_t>(x)] & q.All() & ~up;
    if (d > 0)
      for (uint64_t m = q.Listed[static_cast<size_t>(x)] & layer[static_cast<size_t>(d) - 1]; m != 0; m &= m - 1)
        if ((pred[static_cast<size_t>(x)] & ~SrchBit(SrchLow(m))) != 0) out |= SrchBit(SrchLow(m));
    Sure[static_cast<size_t>(x)] = out;
    Visited |= out;
    for (uint64_t m = out; m != 0; m &= m - 1) SureIn[static_cast<size_t>(SrchLow(m))] |= SrchBit(x);
  }
}

}  // namespace qel::cstruct_internal
