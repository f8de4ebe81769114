// Chains next to a point and the random layout search.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "qel/chem/Qel_ChemGrph/chemgraph.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace {

// The occupied slots' neighbours of an atom, in slot order.
std::vector<int32_t> ChemGrphNeighbours(const TCTab& t, int32_t AtIx) {
  // Empty slots may lie between used ones; leaving them out lets callers take the size as the
  // number of neighbours and index the result directly.
  std::vector<int32_t> v;
  for (int k = 1; k <= kMaxCTabBonds; ++k)
    if (const int32_t n = t.GetConnTo(AtIx, k); n != 0) v.push_back(n);
  return v;
}

double ChemGrphDist3(const TCTab& t, int32_t a, int32_t b) {
  const double dx = double(t.GetCoords(a, 1)) - t.GetCoords(b, 1);
  const double dy = double(t.GetCoords(a, 2)) - t.GetCoords(b, 2);
  const double dz = double(t.GetCoords(a, 3)) - t.GetCoords(b, 3);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Rates a layout, higher being better. Unbonded pairs add their distance, which spreads the
// molecule out. Bonded pairs lose half the squared deviation from Ideal: with Ideal 100, a bond of
// length 110 costs 50.
double ChemGrphLayoutScore(const TCTab& t, double Ideal) {
  const int32_t n = t.NAtoms();
  // Distance between two neighbours of one atom when both bonds have the ideal length and meet at
  // 120 degrees: the square root of 3 times that length.
  const double angleDist = 1.732 * Ideal;
  double score = 0;
  for (int32_t a = 1; a <= n; ++a) {
    const std::vector<int32_t> na = ChemGrphNeighbours(t, a);
    for (int32_t b = a + 1; b <= n; ++b) {
      const double d = ChemGrphDist3(t, a, b);
      if (std::find(na.begin(), na.end(), b) == na.end()) {
        score += d;
        continue;
      }
      score -= (d - Ideal) * (d - Ideal) / 2;
      // Atoms two bonds apart are pulled toward angleDist from both ends of the bond. In a chain
      // 1-2-3 the pair 1 and 3 is charged twice, once at bond 1-2 and once at bond 2-3.
      for (int32_t c : na)
        if (c != b) {
          const double e = ChemGrphDist3(t, b, c) - angleDist;
          score -= e * e / 2;
        }
      for (int32_t c : ChemGrphNeighbours(t, b))
        if (c != a) {
          const double e = ChemGrphDist3(t, a, c) - angleDist;
          score -= e * e / 2;
        }
    }
  }
  return score;
}

}  // namespace

// Starts at the nearest atom with at most two bonds and walks outward both ways through atoms with
// exactly two neighbours. The atom that stops a walk, a chain end or a branch, still belongs to
// the result.
int32_t TChemGraph::FindChainNexttoCursor(float x, float y, AtListType& ChainAtoms) const {
  const TCTab& t = *Structure;
  int32_t start = 0;
  double best = std::numeric_limits<double>::infinity();
  for (int32_t i = 1; i <= t.NAtoms(); ++i) {
    if (t.GetNBonds(i) > 2) continue;
    const double dx = double(t.GetCoords(i, 1)) - x, dy = double(t.GetCoords(i, 2)) - y;
    if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, start = i;
  }
  ChainAtoms = AtListType{};
  // With no suitable atom the result is one entry holding atom 0, so a returned count of 1 does
  // not by itself mean that an atom was found.
  if (start == 0) {
    ChainAtoms.NrAtoms = 1;
    ChainAtoms.AtList[0] = 0;
    return 1;
  }
  // The list has room for kMaxCTabAtoms atoms; a ring of two-neighbour atoms (or inconsistent
  // bond lists) would otherwise be walked for ever.
  const size_t room = kMaxCTabAtoms;
  std::vector<int32_t> sides[2];
  bool closed = false;
  const std::vector<int32_t> first = ChemGrphNeighbours(t, start);
  for (size_t dir = 0; dir < 2 && dir < first.size() && !closed; ++dir) {
    int32_t prev = start, cur = first[dir];
    while (sides[0].size() + sides[1].size() + 1 < room) {
      // Back at the start the chain is a ring. The first walk has then collected all of it, and a
      // second one would list the same atoms again.
      if (cur == start) {
        closed = true;
        break;
      }
      sides[dir].push_back(cur);
      const std::vector<int32_t> nb = ChemGrphNeighbours(t, cur);
      if (nb.size() != 2) break;
      const int32_t next = nb[0] != prev ? nb[0] : nb[1];
      prev = cur;
      cur = next;
    }
  }
  // Both sides were collected outward from the start, so the first is reversed to give one
  // continuous run: start 3 with sides 2, 1 and 4, 5 becomes 1, 2, 3, 4, 5.
  std::vector<int32_t> chain(sides[0].rbegin(), sides[0].rend());
  chain.push_back(start);
  chain.insert(chain.end(), sides[1].begin(), sides[1].end());
  // Puts the end with the smaller x first, whatever the slot order that guided the walk.
  if (t.GetCoords(chain.back(), 1) < t.GetCoords(chain.front(), 1)) std::reverse(chain.begin(), chain.end());
  const int32_t n = static_cast<int32_t>(chain.size());
  for (int32_t i = 0; i < n; ++i) ChainAtoms.AtList[static_cast<size_t>(i)] = chain[static_cast<size_t>(i)];
  ChainAtoms.NrAtoms = n;
  return n;
}

void TChemGraph::FindRingNextToCursor(float x, float y, RingType& Ring) {
  TCTab& t = *Structure;
  // The six nearest atoms by squared distance; an atom as near as one kept goes before it.
  constexpr int kNear = 6;
  std::array<double, kNear> nearDist;
  // The starting value is also a limit: an atom whose squared distance exceeds 2e9 does not enter
  // the list.
  nearDist.fill(2e9);
  std::array<int32_t, kNear> nearAtom{};
  for (int32_t i = 1; i <= t.NAtoms(); ++i) {
    const double dx = double(t.GetCoords(i, 1)) - x, dy = double(t.GetCoords(i, 2)) - y;
    const double d = dx * dx + dy * dy;
    int p = 0;
    while (p < kNear && d > nearDist[static_cast<size_t>(p)]) ++p;
    if (p == kNear) continue;
    for (int k = kNear - 1; k > p; --k) {
      nearDist[static_cast<size_t>(k)] = nearDist[static_cast<size_t>(k) - 1];
      nearAtom[static_cast<size_t>(k)] = nearAtom[static_cast<size_t>(k) - 1];
    }
    nearDist[static_cast<size_t>(p)] = d;
    nearAtom[static_cast<size_t>(p)] = i;
  }
  // Ring is emptied first and stays so when no atom is near enough or the nearest one lies in no
  // ring.
  Ring = RingType{};
  if (nearAtom[0] == 0) return;
  auto rings = std::make_unique<RingListType>();
  const int32_t n = t.FindShortestRings(static_cast<uint16_t>(nearAtom[0]), *rings);
  if (n <= 0) return;
  // The nearest atom settles the matter if it lies in a single ring; only an atom shared by
  // several rings needs the comparison below.
  if (n == 1) {
    Ring = rings->RList[0];
    return;
  }
  // Collects the rings of all the near atoms without duplicates, stopping when the list is full.
  auto all = std::make_unique<RingListType>();
  for (int32_t a : nearAtom) {
    if (a == 0) continue;
    const int32_t m = t.FindShortestRings(static_cast<uint16_t>(a), *rings);
    for (int32_t r = 0; r < m && all->NrOfRings < int32_t(all->RList.size()); ++r)
      if (!RingInRingList(rings->RList[static_cast<size_t>(r)], *all))
        all->RList[static_cast<size_t>(all->NrOfRings++)] = rings->RList[static_cast<size_t>(r)];
  }
  // The ring with the smallest sum of horizontal and vertical distances wins. It is a sum, not a
  // mean, so at equal distances the smaller ring is preferred: five atoms at 10 give 50, six give
  // 60.
  double best = std::numeric_limits<double>::infinity();
  for (int32_t r = 0; r < all->NrOfRings; ++r) {
    const RingType& ring = all->RList[static_cast<size_t>(r)];
    double sum = 0;
    // Ring atoms are stored from index 1, unlike the chain list above, which starts at 0.
    for (int k = 1; k <= ring.RingSize; ++k) {
      const int32_t a = ring.AtList[static_cast<size_t>(k)];
      sum += std::fabs(double(t.GetCoords(a, 1)) - x) + std::fabs(double(t.GetCoords(a, 2)) - y);
    }
    if (sum < best) best = sum, Ring = ring;
  }
}

// Random search that moves atoms in x and y and keeps what does not lower the score. After every
// step Structure and keep hold the same layout and best is its score, so the result never rates
// below the starting layout.
void TChemGraph::OptimizeMolShape(int32_t IdealDist) {
  const int32_t n = Structure->NAtoms();
  auto keep = std::make_unique<TCTab>(nullptr);
  keep->CopyFrom(*Structure);
  double best = ChemGrphLayoutScore(*Structure, IdealDist);
  // Random(range) less IdealDist gives offsets on both sides of zero: IdealDist 50 yields -50 to
  // 49 before scaling. Doubling in 64 bits keeps a large distance from overflowing.
  const int32_t range = static_cast<int32_t>(std::clamp<int64_t>(2 * int64_t{IdealDist}, INT32_MIN, INT32_MAX));
  auto moveOne = [&](double factor) {
    const int32_t at = Random(n) + 1;
    const double dx = (double(Random(range)) - IdealDist) * factor;
    const double dy = (double(Random(range)) - IdealDist) * factor;
    Structure->SetCoords(at, 1, static_cast<float>(Structure->GetCoords(at, 1) + dx));
    Structure->SetCoords(at, 2, static_cast<float>(Structure->GetCoords(at, 2) + dy));
  };
  for (int32_t i = 1; i <= n * 100; ++i) {
    const double factor = (110.0 - i) / 100.0;
    moveOne(factor);
    // Every second step moves twice before scoring, so a pair of moves can be accepted even if the
    // first alone would lower the score.
    if (i % 2 == 0) moveOne(factor);
    const double score = ChemGrphLayoutScore(*Structure, IdealDist);
    // Equal scores are accepted as well, which lets the search drift across layouts of the same
    // quality.
    if (score >= best) {
      keep->CopyFrom(*Structure);
      best = score;
    } else {
      Structure->CopyFrom(*keep);
    }
  }
}

}  // namespace qel
