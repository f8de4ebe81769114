// The substructure search's view of its tables and the candidate targets of its query atoms.
#include "qel/chem/Qel_cstruct/internal/search_filters.h"

#include <algorithm>
#include <utility>

#include "qel/chem/Qel_cstruct/internal/access.h"

namespace qel::cstruct_internal {

namespace {

inline uint64_t SrchBit(int32_t a) { return uint64_t{1} << (a - 1); }
inline int32_t SrchLow(uint64_t m) { return __builtin_ctzll(m) + 1; }

// Pairs of distinct atoms listed either way.
int32_t SrchPairs(const TSrchBonds& b) {
  int32_t n = 0;
  for (int32_t a = 1; a <= b.N; ++a) n += __builtin_popcountll(b.Either[static_cast<size_t>(a)]);
  return n / 2;
}

// Bond types: every sure step a -> b of a run that finds the query makes b's target listed by
// a's with the type a lists for b. Distinct query pairs go to distinct target pairs, so no type
// can be needed by more query pairs (a type counted once per pair and type) than there are target
// pairs listed with it one way or the other.
bool SrchTypesFit(const TSrchBonds& t, const TSrchBonds& q, const TSrchPlan& p) {
  std::array<int32_t, 256> need{}, have{};
  auto tally = [](std::array<int32_t, 256>& c, const TSrchBonds& b, int32_t x, int32_t y, bool xy, bool yx) {
    const uint8_t s = b.Type(x, y), r = b.Type(y, x);
    if (xy) ++c[s];
    if (yx && (!xy || r != s)) ++c[r];
  };
  for (int32_t a = 1; a <= q.N; ++a)
    for (uint64_t m = p.Joined(a) & q.All() & ~(SrchBit(a + 1) - 1); m != 0; m &= m - 1) {
      const int32_t b = SrchLow(m);
      tally(need, q, a, b, ((p.Sure[static_cast<size_t>(a)] >> (b - 1)) & 1) != 0,
            ((p.Sure[static_cast<size_t>(b)] >> (a - 1)) & 1) != 0);
    }
  for (int32_t u = 1; u <= t.N; ++u)
    for (uint64_t m = t.Either[static_cast<size_t>(u)] & ~(SrchBit(u + 1) - 1); m != 0; m &= m - 1) {
      const int32_t v = SrchLow(m);
      tally(have, t, u, v, t.Lists(u, v), t.Lists(v, u));
    }
  for (size_t k = 0; k < need.size(); ++k)
    if (need[k] > have[k]) return false;
  return true;
}

// Refinement of neighbourhoods over the query and the target at once: an atom's class is its
// element, its number of partners (either way) and whether it is the atom singled out, then
// repeatedly its class with those of its partners (a sum of mixed values of the class and, with
// Types, the bond's type: the same for equal multisets), until no class splits. An isomorphism
// that keeps the elements, the types where they count and the atoms singled out gives equal
// signatures to the atoms it pairs, so it keeps the classes, whatever the sums merge. The query's
// atom a is at [a - 1], the target's atom u at [N + u - 1] (both have N atoms).
void SrchRefine(const TCTab& Target, const TCTab& Query, const TSrchBonds& t, const TSrchBonds& q, bool Types,
                int32_t QMark, int32_t TMark, std::array<uint32_t, 2 * kMaxCTabAtoms>& Class) {
  const int32_t n = q.N, m = 2 * n;
  std::array<std::pair<uint64_t, uint64_t>, 2 * kMaxCTabAtoms> sig{};
  std::array<uint8_t, 2 * kMaxCTabAtoms> order{};
  for (int32_t v = 0; v < m; ++v) {
    const bool inQuery = v < n;
    const int32_t a = (inQuery ? v : v - n) + 1;
    const TSrchBonds& b = inQuery ? q : t;
    const uint64_t marked = a == (inQuery ? QMark : TMark) ? 1 : 0;
    sig[static_cast<size_t>(v)] = {
        TCTabAccess::Atom(inQuery ? Query : Target, a).AtNum,
        static_cast<uint64_t>(__builtin_popcountll(b.Either[static_cast<size_t>(a)])) * 2 + marked};
  }
  int32_t classes = 0;
  for (;;) {
    for (int32_t v = 0; v < m; ++v) order[static_cast<size_t>(v)] = static_cast<uint8_t>(v);
    std::sort(order.begin(), order.begin() + m, [&](uint8_t x, uint8_t y) { return sig[x] < sig[y]; });
    int32_t c = 0;
    for (int32_t i = 0; i < m; ++i) {
      if (i > 0 && sig[order[static_cast<size_t>(i)]] != sig[order[static_cast<size_t>(i) - 1]]) ++c;
      Class[order[static_cast<size_t>(i)]] = static_cast<uint32_t>(c);
    }
    if (++c == classes) return;
    classes = c;
    for (int32_t v = 0; v < m; ++v) {
      const bool inQuery = v < n;
      const int32_t a = (inQuery ? v : v - n) + 1, base = inQuery ? 0 : n;
      const TSrchBonds& b = inQuery ? q : t;
      uint64_t sum = 0;
      for (uint64_t w = b.Either[static_cast<size_t>(a)]; w != 0; w &= w - 1) {
        const int32_t u = SrchLow(w);
        uint64_t x = Class[static_cast<size_t>(base + u - 1)] + (Types ? uint64_t{b.Type(a, u)} << 32 : 0) +
                     0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        sum += x ^ (x >> 31);
      }
      sig[static_cast<size_t>(v)] = {Class[static_cast<size_t>(v)], sum};
    }
  }
}

// Every pair listed either way is listed both ways with one type: then a pair's type is the one
// the walk compares, whichever way it steps.
bool SrchTypesAlike(const TSrchBonds& b) {
  for (int32_t a = 1; a <= b.N; ++a)
    for (uint64_t w = b.Either[static_cast<size_t>(a)]; w != 0; w &= w - 1) {
      const int32_t u = SrchLow(w);
      if (!b.Lists(a, u) || !b.Lists(u, a) || b.Type(a, u) != b.Type(u, a)) return false;
    }
  return true;
}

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

void TSrchCandidates::Build(const TCTab& Target, const TCTab& Query, const TSrchBonds& t, const TSrchBonds& q,
                            const TSrchPlan& p, bool CompareBonds, uint32_t Filters) {
  // The pair test's own checks, which hold for every atom a run visits.
  std::array<uint64_t, 256> element{};
  std::array<uint64_t, kMaxCTabBonds + 2> slots{};  // [k]: targets of at least k occupied slots
  for (int32_t u = 1; u <= t.N; ++u) {
    element[TCTabAccess::Atom(Target, u).AtNum] |= SrchBit(u);
    slots[t.Count[static_cast<size_t>(u)]] |= SrchBit(u);
  }
  for (int32_t k = kMaxCTabBonds; k >= 0; --k) slots[static_cast<size_t>(k)] |= slots[static_cast<size_t>(k) + 1];
  for (int32_t a = 1; a <= q.N; ++a) {
    const CTElem& e = TCTabAccess::Atom(Query, a);
    uint64_t m = element[e.AtNum] & slots[std::min<size_t>(q.Count[static_cast<size_t>(a)], kMaxCTabBonds + 1)];
    if (e.Attrib != 0)
      for (uint64_t w = m; w != 0; w &= w - 1)
        if ((TCTabAccess::Atom(Target, SrchLow(w)).Attrib & e.Attrib) != e.Attrib) m &= ~SrchBit(SrchLow(w));
    Of[static_cast<size_t>(a)] = m;
  }
  None = (Filters & kSrchTypeCounts) != 0 && CompareBonds && !SrchTypesFit(t, q, p);

  // When every query atom is visited and every pair listed either way is a sure step, a run that
  // finds the query maps its atoms one to one onto the target's and its pairs onto listed pairs;
  // with as many of both on each side that is an isomorphism of the graphs (of their types too
  // where they count and both tables list every bond alike), which keeps classes.
  Isomorphism = false;
  if ((Filters & kSrchRefinement) != 0 && !None && p.Visited == q.All() && q.N == t.N && q.N > 0) {
    bool covered = true;
    for (int32_t a = 1; a <= q.N && covered; ++a) covered = (q.Either[static_cast<size_t>(a)] & ~p.Joined(a)) == 0;
    if (covered && SrchPairs(q) == SrchPairs(t)) {
      Isomorphism = true;
      Types = CompareBonds && SrchTypesAlike(q) && SrchTypesAlike(t);
      Narrow(Target, Query, t, q, 0, 0, Of);
    }
  }
  for (uint64_t v = p.Visited; v != 0 && !None; v &= v - 1)
    if (Of[static_cast<size_t>(SrchLow(v))] == 0) None = true;
  if (None) Of.fill(0);
}

void TSrchCandidates::Narrow(const TCTab& Target, const TCTab& Query, const TSrchBonds& t, const TSrchBonds& q,
                             int32_t Root, int32_t RootTarget, std::array<uint64_t, kMaxCTabAtoms + 1>& Out) const {
  std::array<uint32_t, 2 * kMaxCTabAtoms> cls{};
  SrchRefine(Target, Query, t, q, Types, Root, RootTarget, cls);
  for (int32_t a = 1; a <= q.N; ++a) {
    uint64_t m = 0;
    for (int32_t u = 1; u <= t.N; ++u)
      if (cls[static_cast<size_t>(q.N + u - 1)] == cls[static_cast<size_t>(a - 1)]) m |= SrchBit(u);
    Out[static_cast<size_t>(a)] = Of[static_cast<size_t>(a)] & m;
  }
}

bool SrchForcedMatch(const TSrchBonds& t, const TSrchBonds& q, const std::array<uint64_t, kMaxCTabAtoms + 1>& Of,
                     bool CompareBonds) {
  uint64_t taken = 0;
  for (int32_t a = 1; a <= q.N; ++a) {
    const uint64_t m = Of[static_cast<size_t>(a)];
    if (m == 0 || (m & (m - 1)) != 0 || (m & taken) != 0) return false;
    taken |= m;
  }
  for (int32_t a = 1; a <= q.N; ++a) {
    const int32_t ta = SrchLow(Of[static_cast<size_t>(a)]);
    uint64_t seen = 0;
    for (uint8_t b : q.List[static_cast<size_t>(a)]) {
      if (b == 0) continue;
      // Atoms listed twice, listing themselves or outside the table make nodes of their own.
      if (b == a || b > q.N || ((seen >> (b - 1)) & 1) != 0) return false;
      seen |= SrchBit(b);
      const int32_t tb = SrchLow(Of[b]);
      const uint8_t type = t.Type(ta, tb);
      if (!t.Lists(ta, tb) || type == 0 || (CompareBonds && type != q.Type(a, b))) return false;
    }
  }
  return true;
}

}  // namespace qel::cstruct_internal
