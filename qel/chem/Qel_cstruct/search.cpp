// Substructure search with its trace, the atom template, fragment joining and linking, and the
// rotation onto the principal axes.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qel/chem/Qel_cstruct/ctab.h"
#include "qel/chem/Qel_cstruct/internal/access.h"
#include "qel/chem/Qel_cstruct/internal/search_filters.h"
#include "qel/math/Qel_math2/eigen.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

using cstruct_internal::TCTabAccess;
using cstruct_internal::TSrchBonds;
using cstruct_internal::TSrchCandidates;
using TSrchCandidateMasks = std::array<uint64_t, kMaxCTabAtoms + 1>;
using cstruct_internal::TSrchPlan;

namespace {

// Bonds - atoms + connected fragments: the ring count of a table of any number of fragments.
int32_t SrchRingCount(const TCTab& t) {
  const int32_t n = t.NAtoms();
  std::array<int32_t, kMaxCTabAtoms + 1> root{};
  for (int32_t i = 1; i <= n; ++i) root[static_cast<size_t>(i)] = i;
  auto find = [&](int32_t a) {
    while (root[static_cast<size_t>(a)] != a)
      a = root[static_cast<size_t>(a)] = root[static_cast<size_t>(root[static_cast<size_t>(a)])];
    return a;
  };
  int32_t slots = 0, parts = n;
  for (int32_t i = 1; i <= n; ++i)
    for (const uint8_t c : TCTabAccess::Atom(t, i).ConnTo) {
      const int32_t p = c;
      if (p == 0) continue;
      ++slots;
      if (p > n) continue;
      const int32_t a = find(i), b = find(p);
      if (a != b) {
        root[static_cast<size_t>(a)] = b;
        --parts;
      }
    }
  return slots / 2 - n + parts;
}

// The walk: a node pairs target atom t with query atom q, reached from its parent's pair. A node
// that closes no ring gives its query atom's other neighbours (S) distinct other neighbours of t
// (U) by a permutation p of positions in U, lexicographic with the identity last, and matches its
// children in turn. Position by position the identity is the last value of position 1, a block of
// its own (the last phase); before it, within the identity prefix, the last position leaves out
// the value that would complete the identity.
//
// Each query atom keeps one target atom for the whole assignment, so a child can fail because of
// an atom an earlier child's subtree took. The search is therefore a chronological backtracking
// over choice points (node, position) with conflict-directed backjumping: a failed child tries
// the next value of its position; a position that runs out goes back to the most recent choice
// that took part in its failures, the previous position of the node or a choice inside the
// previous child's subtree, which is resumed where it stood, so an earlier branch gives its
// other matches. Conflicts are bit masks over the assignment stack (63 entries). Frames stay for
// the open nodes and the nodes under which a live assignment was made.
//
// Both tables are read through one view of their bonds (TSrchBonds), the slots as CheckConnect
// reads them, so the walk and what it leaves out see the same bonds.
//
// With a trace file every try walks its children again from the first one not reached by a
// resumption, and every permutation sharing the failing prefix is tried, as the plain walk does.
// Without one the search skips what cannot change the outcome: those repeats; a target outside
// its query atom's candidates (search_filters.h: what every run that finds the query rejects); a
// new target not listed by or listing the targets of its neighbours along the steps every such
// run takes (with the types where they count), or with fewer common neighbours with an assigned
// atom than the query atoms have along those steps (these only end sooner a branch that fails);
// a subtree whose reachable atoms all have targets that their bonds already confirm; the children
// of the identity prefix walked again in the last phase (their first run is kept); and the rest
// of the walk once every reachable query atom has a target, every bond is confirmed and every
// open node can reach its remaining children's targets without undoing a choice. Backtracking
// keeps the first match of the order whatever branches without a match it leaves out, so the
// answer and the marks are those of the walk with a trace.

struct SrchAssign {
  int32_t Maker;     // frame whose choice made the assignment, -1 at the top
  uint8_t Q;         // query atom
  uint8_t MakerPos;  // position of that frame
};

struct SrchFrame {
  int32_t Parent = -1;  // frame index, -1 at the root
  uint8_t T = 0, Q = 0, TPrev = 0, QPrev = 0;
  uint8_t Depth = 0;       // pairs on the path with this node
  uint8_t ChildIx = 0;     // position among the parent's children, 0 at the root
  uint8_t NS = 0, NU = 0;  // children and candidate targets
  uint8_t Cur = 0;         // position being matched (1..NS)
  uint8_t NodeMark = 0;    // assignments before this node's own
  uint8_t OwnMark = 0;     // assignments after it
  bool Last = false;       // the identity permutation, tried last
  uint16_t Resumed = 0;    // bit j: child j's match came from resuming its subtree
  int32_t Snap = -1;       // kept state of the identity prefix's children for the last phase, -1 none
  // Position j (1..NS) at index j - 1.
  std::array<uint8_t, kMaxCTabBonds> S{}, U{}, P{}, Mark{};
  std::array<int32_t, kMaxCTabBonds> ArenaMark{};
  std::array<uint64_t, kMaxCTabBonds> Cs{};
};

inline uint64_t Below(int32_t n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }
inline int32_t HighBit(uint64_t m) { return 63 - __builtin_clzll(m); }

class SrchMatcher {
 public:
  SrchMatcher(const TCTab& Target, const TCTab& Query, const TSrchBonds& TargetBonds, const TSrchBonds& QueryBonds,
              const TSrchPlan* Plan, AtFlagType& Marks, bool CompareBonds, TextFile* Trace, int32_t Root)
      : T(Target),
        Q(Query),
        TB(TargetBonds),
        QB(QueryBonds),
        FPlan(Plan),
        M(Marks),
        FCompare(CompareBonds),
        FTrace(Trace) {
    FFrames.reserve(16);
    if (FPlan != nullptr) ReachableFrom(Root);
  }

  // The targets the query atoms may take in the attempts that follow (none: any).
  void SetCandidates(const TSrchCandidateMasks* Candidates) { FCand = Candidates; }

  // Match(0, 0, t, q) of the walk: one top-level attempt.
  bool Match(int32_t t0, int32_t q0) {
    enum class Act { Enter, Fail, Advance, DeadEnd, Complete };
    Act act = Act::Enter;
    int32_t fx = -1, pos = 0;  // Enter/Fail/Advance/DeadEnd: (frame, position); Complete: frame
    uint64_t mask = 0;
    for (;;) {
      switch (act) {
        case Act::Enter: {
          int32_t tPrev = 0, qPrev = 0, t = t0, q = q0;
          if (fx >= 0) {
            SrchFrame& f = FFrames[static_cast<size_t>(fx)];
            const size_t j = static_cast<size_t>(pos) - 1;
            f.Cur = static_cast<uint8_t>(pos);
            f.Mark[j] = static_cast<uint8_t>(FNAssigned);
            f.ArenaMark[j] = FTop;
            tPrev = f.T;
            qPrev = f.Q;
            t = f.U[static_cast<size_t>(f.P[j]) - 1];
            q = f.S[j];
          }
          if (FTrace != nullptr)
            FTrace->WriteLn("level=" + std::to_string(FDepth) + "  " + std::to_string(tPrev) + " " +
                            std::to_string(qPrev) + " " + std::to_string(t) + " " + std::to_string(q));
          if (fx < 0) Reset();
          bool closure = false;
          int32_t conflict = -1;
          const bool ok = PairTest(tPrev, qPrev, t, q, closure, conflict);
          if (FTrace != nullptr) FTrace->WriteLn(std::string(ok ? "T" : "F") + " " + (closure ? "T" : "F"));
          if (!ok) {
            WriteFinal(false);
            mask = conflict >= 0 ? uint64_t{1} << conflict : 0;
            act = Act::Fail;
            break;
          }
          const int32_t gx = Open(fx, pos, tPrev, qPrev, t, q);
          SrchFrame& g = FFrames[static_cast<size_t>(gx)];
          if (FShortcut && g.OwnMark > g.NodeMark && FNAssigned == FReachable && Confirmed(gx)) return true;
          if (g.NS == 0 || closure || (FShortcut && RegionSettled(q, qPrev))) {
            fx = gx;
            act = Act::Complete;
          } else if (g.NS > g.NU) {
            Close(gx, false);  // no permutation at all
            mask = 0;
            act = Act::Fail;
          } else {
            if (!ResetAfter(g, 0)) StartLast(g);
            fx = gx;
            pos = 1;
          }
          break;
        }
        case Act::Fail: {  // the child at (fx, pos) failed
          if (fx < 0) return false;
          SrchFrame& f = FFrames[static_cast<size_t>(fx)];
          const size_t j = static_cast<size_t>(pos) - 1;
          f.Cs[j] |= mask & Below(f.Mark[j]);
          // A child that failed after a resumption would not fail the same way walked afresh.
          const bool resumed = (f.Resumed >> pos) & 1;
          f.Resumed = static_cast<uint16_t>(f.Resumed & ((1u << pos) - 1));
          if (FTrace != nullptr && !resumed && NextArrangement(f, pos + 1)) {
            pos = Floor(f);  // the plain walk's next try, which fails here again
            Restart(fx, pos);
            act = Act::Enter;
            break;
          }
          act = Act::Advance;
          break;
        }
        case Act::Advance: {  // the next value of position pos of frame fx
          SrchFrame& f = FFrames[static_cast<size_t>(fx)];
          Unwind(f.Mark[static_cast<size_t>(pos) - 1], f.ArenaMark[static_cast<size_t>(pos) - 1]);
          if (NextValue(f, pos)) {
            if (FTrace != nullptr) pos = Floor(f);
            Restart(fx, pos);
            act = Act::Enter;
          } else if (pos == 1 && !f.Last) {
            StartLast(f);  // position 1's last value: the identity, a block of its own
            Restart(fx, 1);
            if (f.Snap >= 0) {
              pos = Restore(fx);
              FFrames[static_cast<size_t>(fx)].Cur = static_cast<uint8_t>(pos);
            }
            act = Act::Enter;
          } else {
            act = Act::DeadEnd;
          }
          break;
        }
        case Act::DeadEnd: {  // position pos of frame fx ran out of values
          SrchFrame& f = FFrames[static_cast<size_t>(fx)];
          const size_t j = static_cast<size_t>(pos) - 1;
          // The children of the identity prefix as first matched, kept (without a trace) for the
          // last phase, which would walk them again the same way.
          if (FTrace == nullptr && pos > 1 && f.Snap < 0 && !f.Last && f.Resumed == 0 && IdentityPrefix(f, pos - 1))
            Keep(fx, pos - 1);
          const uint64_t cs = f.Cs[j];
          if (pos == 1) {
            const int32_t parent = f.Parent, at = f.ChildIx;
            mask = cs & Below(f.NodeMark);
            Close(fx, false);
            fx = parent;
            pos = at;
            act = Act::Fail;
            break;
          }
          // The most recent culprit: the previous position, or a choice inside its child's subtree.
          const uint64_t older = cs & ~Below(f.Mark[j - 1]);
          const int32_t h = older != 0 ? HighBit(older) : -1;
          const SrchAssign* a = h >= 0 ? &FAssigned[static_cast<size_t>(h)] : nullptr;
          if (a != nullptr && !(a->Maker == fx && a->MakerPos == pos - 1)) {
            const int32_t gx = a->Maker, l = a->MakerPos;
            JumpInto(fx, pos, gx);
            SrchFrame& g = FFrames[static_cast<size_t>(gx)];
            g.Cs[static_cast<size_t>(l) - 1] |= cs & Below(g.Mark[static_cast<size_t>(l) - 1]);
            fx = gx;
            pos = l;
          } else {
            f.Cs[j - 1] |= cs & Below(f.Mark[j - 1]);
            --pos;
          }
          act = Act::Advance;
          break;
        }
        case Act::Complete: {
          const int32_t parent = FFrames[static_cast<size_t>(fx)].Parent;
          Close(fx, true);
          if (parent < 0) return true;
          SrchFrame& f = FFrames[static_cast<size_t>(parent)];
          fx = parent;
          if (f.Cur < f.NS) {
            pos = f.Cur + 1;
            act = Act::Enter;
          }
          break;
        }
      }
    }
  }

 private:
  void WriteFinal(bool ok) {
    if (FTrace == nullptr) return;
    FTrace->WriteLn(std::string("final: ") + (ok ? "T" : "F"));
    FTrace->WriteLn("--------------");
  }

  void Reset() {
    FDepth = 0;
    FOnPathT.fill(0);
    FQTarget.fill(0);
    FTQuery.fill(0);
    FNAssigned = 0;
    FAssignedMask = 0;
    FPathMask = 0;
    PopTo(0);
    M.fill(0);
  }

  // The pair test; on a failure for want of distinct targets, Conflict is the older of the
  // assignments in the way.
  bool PairTest(int32_t tPrev, int32_t qPrev, int32_t t, int32_t q, bool& closure, int32_t& Conflict) {
    if (t < 1 || t > T.NAtoms() || q < 1 || q > Q.NAtoms()) return false;
    if (FCand != nullptr && (((*FCand)[static_cast<size_t>(q)] >> (t - 1)) & 1) == 0) return false;
    if (T.GetAtNum(t) != Q.GetAtNum(q)) return false;
    const uint8_t qa = Q.GetAttrib(q);
    if (qa != 0 && (T.GetAttrib(t) & qa) != qa) return false;
    if (TB.Count[static_cast<size_t>(t)] < QB.Count[static_cast<size_t>(q)]) return false;
    if (FCompare && qPrev != 0 && QB.Type(qPrev, q) != TB.Type(tPrev, t)) return false;
    // Each query atom keeps one target atom, and each target atom serves one query atom.
    const int32_t qt = FQTarget[static_cast<size_t>(q)], tq = FTQuery[static_cast<size_t>(t)];
    if (qt != 0 && qt != t) Conflict = FQPos[static_cast<size_t>(q)];
    if (tq != 0 && tq != q && (Conflict < 0 || FQPos[static_cast<size_t>(tq)] < Conflict))
      Conflict = FQPos[static_cast<size_t>(tq)];
    if (Conflict >= 0) return false;
    if (FPlan != nullptr && qt == 0 && !BondsKept(q, t, Conflict)) return false;
    for (uint8_t n : QB.List[static_cast<size_t>(q)]) {
      if (n == 0 || n == qPrev || n > Q.NAtoms() || FOnPathT[n] == 0) continue;
      closure = true;
      if (TB.Type(t, FOnPathT[n]) == 0) return false;
    }
    return true;
  }

  // Without a trace: a query atom's new target must keep the steps every run that finds the
  // query takes between it and the atoms with targets (the target of the step's second atom
  // listed by the first's, with its type where types count); Conflict is the oldest such
  // atom's assignment that fails it.
  bool BondsKept(int32_t q, int32_t t, int32_t& Conflict) {
    const uint64_t qBit = uint64_t{1} << (q - 1);
    for (uint64_t m = FPlan->Joined(q) & FAssignedMask & ~qBit; m != 0; m &= m - 1) {
      const int32_t n = __builtin_ctzll(m) + 1, tn = FQTarget[static_cast<size_t>(n)];
      bool ok = true;
      if ((FPlan->Sure[static_cast<size_t>(q)] >> (n - 1)) & 1)
        ok = TB.Lists(t, tn) && (!FCompare || TB.Type(t, tn) == QB.Type(q, n));
      if (ok && (FPlan->Sure[static_cast<size_t>(n)] & qBit) != 0)
        ok = TB.Lists(tn, t) && (!FCompare || TB.Type(tn, t) == QB.Type(n, q));
      if (!ok && (Conflict < 0 || FQPos[static_cast<size_t>(n)] < Conflict)) Conflict = FQPos[static_cast<size_t>(n)];
    }
    if (Conflict >= 0) return false;
    // The common neighbours of q and an atom with a target, along those steps, go to distinct
    // atoms bonded (one way or the other) to both targets.
    for (int32_t i = 0; i < FNAssigned; ++i) {
      const int32_t a = FAssigned[static_cast<size_t>(i)].Q;
      const uint64_t common = FPlan->Joined(q) & FPlan->Joined(a) & ~qBit & ~(uint64_t{1} << (a - 1));
      const int32_t ta = FQTarget[static_cast<size_t>(a)];
      if (__builtin_popcountll(common) >
          __builtin_popcountll(TB.Either[static_cast<size_t>(t)] & TB.Either[static_cast<size_t>(ta)])) {
        Conflict = i;
        return false;
      }
    }
    return true;
  }

  // Every atom the walk from q can reach (it never enters the path) has its target, and each
  // partner such an atom lists (q's parent aside) has a target that its target lists with a type
  // (the same where types count). Then every node of the subtree passes with the targets as they
  // stand (its children's targets are distinct partners of its target), so it can only confirm.
  bool RegionSettled(int32_t q, int32_t qPrev) const {
    const uint64_t self = uint64_t{1} << (q - 1), avoid = FPathMask & ~self;
    uint64_t reach = self, frontier = self;
    while (frontier != 0) {
      uint64_t next = 0;
      for (uint64_t f = frontier; f != 0; f &= f - 1) {
        const int32_t x = __builtin_ctzll(f) + 1, tx = FQTarget[static_cast<size_t>(x)];
        if (tx == 0) return false;
        for (uint8_t y : QB.List[static_cast<size_t>(x)]) {
          if (y == 0 || (x == q && y == qPrev)) continue;
          const int32_t ty = FQTarget[y];
          if (ty == 0 || !TB.Lists(tx, ty) || TB.Type(tx, ty) == 0 || (FCompare && TB.Type(tx, ty) != QB.Type(x, y)))
            return false;
        }
        next |= QB.Listed[static_cast<size_t>(x)];
      }
      next &= ~avoid & ~reach;
      reach |= next;
      frontier = next;
    }
    return true;
  }

  // Puts the node on the path and assigns its atoms; the new frame's index.
  int32_t Open(int32_t fx, int32_t pos, int32_t tPrev, int32_t qPrev, int32_t t, int32_t q) {
    if (static_cast<size_t>(FTop) == FFrames.size()) FFrames.emplace_back();
    const int32_t gx = FTop++;
    SrchFrame& g = FFrames[static_cast<size_t>(gx)];
    g.Parent = fx;
    g.T = static_cast<uint8_t>(t);
    g.Q = static_cast<uint8_t>(q);
    g.TPrev = static_cast<uint8_t>(tPrev);
    g.QPrev = static_cast<uint8_t>(qPrev);
    g.ChildIx = static_cast<uint8_t>(pos);
    g.Cur = 0;
    g.Last = false;
    g.Resumed = 0;
    g.NodeMark = static_cast<uint8_t>(FNAssigned);
    FOnPathT[static_cast<size_t>(q)] = static_cast<uint8_t>(t);
    FPathMask |= uint64_t{1} << (q - 1);
    g.Depth = static_cast<uint8_t>(++FDepth);
    M[static_cast<size_t>(t) - 1] = 1;
    if (FQTarget[static_cast<size_t>(q)] == 0) {
      FAssigned[static_cast<size_t>(FNAssigned)] = {fx, static_cast<uint8_t>(q), static_cast<uint8_t>(pos)};
      FQTarget[static_cast<size_t>(q)] = static_cast<uint8_t>(t);
      FTQuery[static_cast<size_t>(t)] = static_cast<uint8_t>(q);
      FQPos[static_cast<size_t>(q)] = static_cast<uint8_t>(FNAssigned++);
      FAssignedMask |= uint64_t{1} << (q - 1);
    }
    g.OwnMark = static_cast<uint8_t>(FNAssigned);
    g.NS = Neighbours(QB.List[static_cast<size_t>(q)], qPrev, g.S);
    g.NU = Neighbours(TB.List[static_cast<size_t>(t)], tPrev, g.U);
    return gx;
  }

  static uint8_t Neighbours(const BondListType& List, int32_t Prev, std::array<uint8_t, kMaxCTabBonds>& Out) {
    uint8_t n = 0;
    for (uint8_t p : List)
      if (p != 0 && p != Prev) Out[n++] = p;
    return n;
  }

  // Takes the node off the path; a failed node gives back its assignments and its frame, a
  // completed one keeps its frame while a live assignment was made under it.
  void Close(int32_t gx, bool ok) {
    const SrchFrame& g = FFrames[static_cast<size_t>(gx)];
    FOnPathT[g.Q] = 0;
    FPathMask &= ~(uint64_t{1} << (g.Q - 1));
    --FDepth;
    if (!ok) {
      Rollback(g.NodeMark);
      PopTo(gx);
    } else if (FNAssigned == g.OwnMark) {
      PopTo(gx);
    }
    WriteFinal(ok);
  }

  void Rollback(int32_t Mark) {
    while (FNAssigned > Mark) {
      const int32_t q = FAssigned[static_cast<size_t>(--FNAssigned)].Q;
      const int32_t t = FQTarget[static_cast<size_t>(q)];
      FAssignedMask &= ~(uint64_t{1} << (q - 1));
      FQTarget[static_cast<size_t>(q)] = 0;
      FTQuery[static_cast<size_t>(t)] = 0;
      M[static_cast<size_t>(t) - 1] = 0;
    }
  }

  void Unwind(int32_t Mark, int32_t ArenaTop) {
    Rollback(Mark);
    PopTo(ArenaTop);
  }

  void PopTo(int32_t Top) {
    for (; FTop > Top; --FTop) {
      int32_t& snap = FFrames[static_cast<size_t>(FTop) - 1].Snap;
      Release(snap);
      snap = -1;
    }
  }

  // Kept first-pass states: shared by the frames that name them (in the arena or in another
  // kept state), freed with the last of them.
  struct SrchSnap {
    int32_t Refs = 0;
    int32_t Children = 0;  // positions 1..Children restored
    std::array<uint8_t, kMaxCTabBonds> Mark{};
    std::array<int32_t, kMaxCTabBonds> ArenaMark{};
    std::vector<SrchAssign> Assigned;
    std::vector<uint8_t> Targets;
    std::vector<SrchFrame> Frames;
  };

  void Release(int32_t s) {
    if (s < 0 || --FSnaps[static_cast<size_t>(s)].Refs > 0) return;
    SrchSnap& k = FSnaps[static_cast<size_t>(s)];
    for (const SrchFrame& f : k.Frames) Release(f.Snap);
    k.Frames.clear();
    FSnapFree.push_back(s);
  }

  // Keeps the state after the children at positions 1..Children of frame fx (their
  // assignments and frames, as the last phase would make them again).
  void Keep(int32_t fx, int32_t Children) {
    int32_t s;
    if (!FSnapFree.empty()) {
      s = FSnapFree.back();
      FSnapFree.pop_back();
    } else {
      s = static_cast<int32_t>(FSnaps.size());
      FSnaps.emplace_back();
    }
    SrchSnap& k = FSnaps[static_cast<size_t>(s)];
    SrchFrame& f = FFrames[static_cast<size_t>(fx)];
    k.Refs = 1;
    k.Children = Children;
    k.Mark = f.Mark;
    k.ArenaMark = f.ArenaMark;
    k.Assigned.assign(FAssigned.begin() + f.Mark[0], FAssigned.begin() + FNAssigned);
    k.Targets.clear();
    for (const SrchAssign& a : k.Assigned) k.Targets.push_back(FQTarget[a.Q]);
    k.Frames.assign(FFrames.begin() + f.ArenaMark[0], FFrames.begin() + FTop);
    for (const SrchFrame& g : k.Frames)
      if (g.Snap >= 0) ++FSnaps[static_cast<size_t>(g.Snap)].Refs;
    f.Snap = s;
  }

  // Puts back the kept state of frame fx at the start of its last phase; the position to enter.
  int32_t Restore(int32_t fx) {
    SrchFrame& f = FFrames[static_cast<size_t>(fx)];
    const int32_t s = f.Snap;
    const SrchSnap& k = FSnaps[static_cast<size_t>(s)];
    for (size_t i = 0; i < k.Assigned.size(); ++i) {
      const SrchAssign& a = k.Assigned[i];
      const uint8_t t = k.Targets[i];
      FAssigned[static_cast<size_t>(FNAssigned)] = a;
      FQTarget[a.Q] = t;
      FTQuery[t] = a.Q;
      FQPos[a.Q] = static_cast<uint8_t>(FNAssigned++);
      FAssignedMask |= uint64_t{1} << (a.Q - 1);
      M[static_cast<size_t>(t) - 1] = 1;
    }
    if (FFrames.size() < static_cast<size_t>(FTop) + k.Frames.size())
      FFrames.resize(static_cast<size_t>(FTop) + k.Frames.size());
    SrchFrame& g = FFrames[static_cast<size_t>(fx)];
    std::copy(k.Frames.begin(), k.Frames.end(), FFrames.begin() + FTop);
    FTop += static_cast<int32_t>(k.Frames.size());
    for (const SrchFrame& h : k.Frames)
      if (h.Snap >= 0) ++FSnaps[static_cast<size_t>(h.Snap)].Refs;
    const int32_t n = k.Children;
    for (int32_t j = 0; j <= n; ++j) {
      g.Mark[static_cast<size_t>(j)] = k.Mark[static_cast<size_t>(j)];
      g.ArenaMark[static_cast<size_t>(j)] = k.ArenaMark[static_cast<size_t>(j)];
    }
    g.Snap = -1;
    Release(s);
    return n + 1;
  }

  // Undoes the children from position From on (entered before), to enter that child again.
  void Restart(int32_t fx, int32_t From) {
    SrchFrame& f = FFrames[static_cast<size_t>(fx)];
    const size_t j = static_cast<size_t>(From) - 1;
    Unwind(f.Mark[j], f.ArenaMark[j]);
    f.Cur = static_cast<uint8_t>(From);
  }

  static int32_t Floor(const SrchFrame& f) { return f.Resumed != 0 ? 32 - __builtin_clz(f.Resumed) : 1; }

  static bool IdentityPrefix(const SrchFrame& f, int32_t n) {
    for (int32_t m = 1; m <= n; ++m)
      if (f.P[static_cast<size_t>(m) - 1] != m) return false;
    return true;
  }

  // The value after v (0: the first) of position j, given positions 1..j - 1; 0 when none.
  static int32_t NextInDomain(const SrchFrame& f, int32_t j, int32_t v) {
    const int32_t k = f.NS, n = f.NU;
    uint16_t used = 0;
    for (int32_t m = 1; m < j; ++m) used = static_cast<uint16_t>(used | 1u << f.P[static_cast<size_t>(m) - 1]);
    if (f.Last) return v < j ? j : 0;  // the identity only
    const bool id = IdentityPrefix(f, j - 1);
    for (int32_t w = v + 1; w <= n; ++w) {
      if ((used >> w) & 1) continue;
      // Before the last phase the identity prefix leaves the identity remainder out.
      if (id && j == k && w == k) continue;
      if (id && j == k - 1 && n == k && w == j) continue;
      return w;
    }
    return 0;
  }

  // The first arrangement of positions After + 1 .. NS; their conflicts start anew.
  static bool ResetAfter(SrchFrame& f, int32_t After) {
    for (int32_t m = After + 1; m <= f.NS; ++m) {
      const size_t j = static_cast<size_t>(m) - 1;
      f.Cs[j] = 0;
      const int32_t v = NextInDomain(f, m, 0);
      if (v == 0) return false;
      f.P[j] = static_cast<uint8_t>(v);
    }
    return true;
  }

  // The last phase: the identity, the last value of position 1 (whose conflicts go on).
  static void StartLast(SrchFrame& f) {
    f.Last = true;
    f.Resumed = 0;
    f.P[0] = 1;
    ResetAfter(f, 1);
  }

  // The next value of position j (later positions start anew); false when it has none.
  static bool NextValue(SrchFrame& f, int32_t j) {
    f.Resumed = static_cast<uint16_t>(f.Resumed & ((1u << j) - 1));
    for (;;) {
      const int32_t v = NextInDomain(f, j, f.P[static_cast<size_t>(j) - 1]);
      if (v == 0) return false;
      f.P[static_cast<size_t>(j) - 1] = static_cast<uint8_t>(v);
      if (ResetAfter(f, j)) return true;
    }
  }

  // The next arrangement of positions From..NS with the positions before them kept.
  static bool NextArrangement(SrchFrame& f, int32_t From) {
    for (int32_t m = f.NS; m >= From; --m)
      for (;;) {
        const int32_t v = NextInDomain(f, m, f.P[static_cast<size_t>(m) - 1]);
        if (v == 0) break;
        f.P[static_cast<size_t>(m) - 1] = static_cast<uint8_t>(v);
        bool ok = true;
        for (int32_t r = m + 1; r <= f.NS && ok; ++r) {
          const int32_t w = NextInDomain(f, r, 0);
          ok = w != 0;
          if (ok) f.P[static_cast<size_t>(r) - 1] = static_cast<uint8_t>(w);
        }
        if (ok) return true;
      }
    return false;
  }

  // Resumes the completed subtree of frame gx, a descendant of the child at position pos - 1 of
  // fx: the frames between become open again, their later positions start anew.
  void JumpInto(int32_t fx, int32_t pos, int32_t gx) {
    std::array<int32_t, kMaxCTabAtoms + 1> chain{};  // gx .. the child of fx
    int32_t n = 0;
    for (int32_t c = gx; c != fx; c = FFrames[static_cast<size_t>(c)].Parent) chain[static_cast<size_t>(n++)] = c;
    Reopen(FFrames[static_cast<size_t>(fx)], pos - 1);
    for (int32_t i = n - 1; i >= 0; --i) {
      SrchFrame& a = FFrames[static_cast<size_t>(chain[static_cast<size_t>(i)])];
      FOnPathT[a.Q] = a.T;
      FPathMask |= uint64_t{1} << (a.Q - 1);
      FDepth = a.Depth;
      if (i > 0) Reopen(a, FFrames[static_cast<size_t>(chain[static_cast<size_t>(i) - 1])].ChildIx);
    }
  }

  // A frame whose child at position c is being resumed: the later positions start anew.
  static void Reopen(SrchFrame& a, int32_t c) {
    a.Cur = static_cast<uint8_t>(c);
    a.Resumed = static_cast<uint16_t>((a.Resumed & ((1u << c) - 1)) | 1u << c);
    ResetAfter(a, c);
  }

  // The query atoms the walk can reach from the root; the shortcuts need their lists clean (no
  // atom outside the table, no repeat, no atom listing itself).
  void ReachableFrom(int32_t Root) {
    const int32_t nq = Q.NAtoms();
    if (Root < 1 || Root > nq) return;
    std::array<bool, kMaxCTabAtoms + 1> seen{};
    seen[static_cast<size_t>(Root)] = true;
    FReach[0] = static_cast<uint8_t>(Root);
    int32_t n = 1;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t a = FReach[static_cast<size_t>(i)];
      uint64_t listed = 0;
      for (uint8_t b : QB.List[static_cast<size_t>(a)]) {
        if (b == 0) continue;
        if (b > nq || b == a || ((listed >> b) & 1)) return;
        listed |= uint64_t{1} << b;
        if (!seen[b]) {
          seen[b] = true;
          FReach[static_cast<size_t>(n++)] = b;
        }
      }
    }
    FReachable = n;
    FShortcut = true;
  }

  // Every reachable query atom has its target: true when the rest of the walk can only confirm
  // them (every bond found and of the same type where types count, every open node able to
  // reach the targets of its remaining children without undoing one of its choices).
  bool Confirmed(int32_t gx) const {
    for (int32_t i = 0; i < FReachable; ++i) {
      const int32_t a = FReach[static_cast<size_t>(i)], ta = FQTarget[static_cast<size_t>(a)];
      for (uint8_t b : QB.List[static_cast<size_t>(a)]) {
        if (b == 0) continue;
        const uint8_t tb = FQTarget[b];
        if (tb == 0 || !TB.Lists(ta, tb)) return false;
        const uint8_t ct = TB.Type(ta, tb);
        if (ct == 0 || (FCompare && QB.Type(a, b) != ct)) return false;
      }
    }
    for (int32_t c = FFrames[static_cast<size_t>(gx)].Parent; c >= 0; c = FFrames[static_cast<size_t>(c)].Parent) {
      const SrchFrame& f = FFrames[static_cast<size_t>(c)];
      bool identity = true;
      for (int32_t j = f.Cur + 1; j <= f.NS; ++j) {
        const uint8_t want = FQTarget[f.S[static_cast<size_t>(j) - 1]];
        int32_t at = 0;
        for (int32_t u = 1; u <= f.NU && at == 0; ++u)
          if (f.U[static_cast<size_t>(u) - 1] == want) at = u;
        if (at == 0) return false;
        identity = identity && at == j;
      }
      if (f.Cur == f.NS) continue;
      // Before the last phase the identity prefix leaves out the identity remainder; the last
      // phase has nothing else.
      if (f.Last ? !identity : identity && IdentityPrefix(f, f.Cur)) return false;
    }
    return true;
  }

  const TCTab& T;
  const TCTab& Q;
  const TSrchBonds& TB;
  const TSrchBonds& QB;
  const TSrchPlan* FPlan;                      // without a trace: the steps every run that finds the query takes
  const TSrchCandidateMasks* FCand = nullptr;  // and the targets its atoms may take
  AtFlagType& M;
  bool FCompare;
  TextFile* FTrace;
  int32_t FDepth = 0;
  std::array<uint8_t, kMaxCTabAtoms + 1> FOnPathT{};  // target of a query atom on the path, 0 off it
  std::array<uint8_t, kMaxCTabAtoms + 1> FQTarget{}, FTQuery{}, FQPos{};
  std::array<SrchAssign, kMaxCTabAtoms> FAssigned{};
  int32_t FNAssigned = 0;
  std::vector<SrchFrame> FFrames;
  int32_t FTop = 0;
  std::vector<SrchSnap> FSnaps;
  std::vector<int32_t> FSnapFree;
  std::array<uint8_t, kMaxCTabAtoms> FReach{};
  int32_t FReachable = 0;
  bool FShortcut = false;
  uint64_t FAssignedMask = 0, FPathMask = 0;  // bit q - 1
};

}  // namespace

bool TCTab::SumForContained(const TCTab& CTabSmall) const {
  if (CTabSmall.NAtoms() > FNumValidAtoms) return false;
  std::array<std::pair<uint8_t, int32_t>, 30> tally{};
  size_t used = 0;
  auto add = [&](uint8_t el, int32_t d) {
    for (size_t j = 0; j < used; ++j)
      if (tally[j].first == el) {
        tally[j].second += d;
        return;
      }
    if (used < tally.size()) tally[used++] = {el, d};
  };
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) add(Atom(i).AtNum, 1);
  for (int32_t i = 1; i <= CTabSmall.NAtoms(); ++i) add(CTabSmall.GetAtNum(i), -1);
  for (size_t j = 0; j < used; ++j)
    if (tally[j].second < 0) return false;
  return true;
}

bool TCTab::SearchSubStruc(const TCTab& CTabSmall, AtFlagType& MatchedAtoms, bool CompareBonds) {
  return cstruct_internal::SrchSearch(*this, CTabSmall, MatchedAtoms, CompareBonds, cstruct_internal::kSrchAllFilters);
}

bool cstruct_internal::SrchSearch(TCTab& Target, const TCTab& CTabSmall, AtFlagType& MatchedAtoms, bool CompareBonds,
                                  uint32_t Filters) {
  if (!Target.SumForContained(CTabSmall)) return false;
  if (SrchRingCount(Target) < SrchRingCount(CTabSmall)) return false;
  std::unique_ptr<TextFile> trace;
  if (!Target.SearchTraceFile().empty()) {
    trace = std::make_unique<TextFile>(Target.SearchTraceFile());
    try {
      trace->Append();
    } catch (const EInOutError& e) {
      if (e.ErrorCode != 2) throw;
      trace->Rewrite();
    }
  }
  const int32_t nq = CTabSmall.NAtoms();
  int32_t start = 1;
  while (start < nq && CTabSmall.GetAtNum(start) == 6) ++start;
  bool found = false;
  if (nq >= 1) {
    const uint8_t el = CTabSmall.GetAtNum(start);
    const int32_t root = el == 6 ? 1 : start;
    TSrchBonds tb, qb;
    tb.Build(Target);
    qb.Build(CTabSmall);
    TSrchPlan plan;
    TSrchCandidates cand;
    if (!trace) {
      plan.Build(qb, root);
      cand.Build(Target, CTabSmall, tb, qb, plan, CompareBonds, Filters);
    }
    SrchMatcher matcher(Target, CTabSmall, tb, qb, trace ? nullptr : &plan, MatchedAtoms, CompareBonds, trace.get(),
                        root);
    TSrchCandidateMasks attempt{};
    for (int32_t t = 1; t <= Target.NAtoms() && !found; ++t) {
      if (el != 6 && TCTabAccess::Atom(Target, t).AtNum != el) continue;
      if (!trace) {
        // Where a match is an isomorphism, one mapping the start atom to t keeps the classes
        // refined with the two singled out; when they leave one map, that map is the match.
        const bool narrow = cand.Isomorphism && ((cand.Of[static_cast<size_t>(root)] >> (t - 1)) & 1) != 0;
        if (narrow) {
          // A start atom whose class holds t alone is singled out already: the classes stand.
          const uint64_t rootCand = cand.Of[static_cast<size_t>(root)];
          if ((rootCand & (rootCand - 1)) != 0)
            cand.Narrow(Target, CTabSmall, tb, qb, root, t, attempt);
          else
            attempt = cand.Of;
          if (cstruct_internal::SrchForcedMatch(tb, qb, attempt, CompareBonds)) {
            MatchedAtoms.fill(0);
            std::fill_n(MatchedAtoms.begin(), Target.NAtoms(), uint8_t{1});
            found = true;
            break;
          }
        }
        matcher.SetCandidates(narrow ? &attempt : &cand.Of);
      }
      found = matcher.Match(t, root);
    }
  }
  if (trace) trace->CloseFile();
  return found;
}

void TCTab::MatchAtomTemplate(int8_t An, int8_t Nb, const BondListType& TypB, AtListType& AtomsMatched) const {
  AtomsMatched.NrAtoms = 0;
  AtomsMatched.AtList.fill(0);
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) {
    const CTElem& e = Atom(i);
    if (An > 0 && e.AtNum != An) continue;
    if (An < 0 && e.AtNum == -An) continue;
    const int32_t nb = GetNBonds(i);
    if (Nb > 0 && nb != Nb) continue;
    if (Nb < 0 && nb == -Nb) continue;
    // Each non-zero template entry needs a bond of its type of its own.
    std::array<bool, kMaxCTabBonds> used{};
    bool pass = true;
    for (uint8_t want : TypB) {
      if (want == 0) continue;
      bool got = false;
      for (size_t k = 0; k < kMaxCTabBonds && !got; ++k)
        if (!used[k] && e.ConnTo[k] != 0 && e.TypConn[k] == want) used[k] = got = true;
      if (!got) {
        pass = false;
        break;
      }
    }
    if (pass) AtomsMatched.AtList[static_cast<size_t>(AtomsMatched.NrAtoms++)] = i;
  }
}

void TCTab::JoinFragment(const TCTab& CTabSource) {
  TCTab frag;
  frag.Clear();
  frag.CopyFrom(CTabSource);
  const int32_t n = frag.NAtoms();
  std::array<int32_t, kMaxCTabAtoms + 1> newIx{};
  std::array<bool, kMaxCTabAtoms + 1> appended{};
  int32_t next = FNumValidAtoms;
  bool full = false;
  for (int32_t a = 1; a <= n; ++a) {
    const uint8_t flag = frag.GetAtFlag(a);
    if (flag == 0) {
      newIx[static_cast<size_t>(a)] = ++next;
      appended[static_cast<size_t>(a)] = true;
      continue;
    }
    for (int32_t i = 1; i <= FNumValidAtoms; ++i)
      if (Atom(i).AtFlag == flag) newIx[static_cast<size_t>(a)] = i;
  }
  for (int32_t a = 1; a <= n; ++a) {
    CTElem e = frag.GetAtomEntries(a);
    BondListType conn{}, typ{};
    size_t m = 0;
    for (size_t k = 0; k < kMaxCTabBonds; ++k) {
      const int32_t p = e.ConnTo[k];
      if (p == 0 || p > n || newIx[static_cast<size_t>(p)] == 0 || newIx[static_cast<size_t>(p)] > kMaxCTabAtoms)
        continue;
      conn[m] = static_cast<uint8_t>(newIx[static_cast<size_t>(p)]);
      typ[m++] = e.TypConn[k];
    }
    e.ConnTo = conn;
    e.TypConn = typ;
    const int32_t to = newIx[static_cast<size_t>(a)];
    if (to == 0) continue;  // a label without a partner here: dropped with its bonds
    if (appended[static_cast<size_t>(a)]) {
      full = full || !AddAtom(e);  // at 63 atoms nothing more is appended
      continue;
    }
    CTElem& here = Atom(to);
    here.AtNum = e.AtNum;
    here.AtWeight = e.AtWeight;
    here.Charge = e.Charge;
    for (size_t k = 0; k < m; ++k) EnterConn(to, conn[k], typ[k]);
  }
}

void TCTab::LinkFragment(const TCTab& CTabSource) {
  const int32_t old = FNumValidAtoms, n = CTabSource.NAtoms();
  if (old + n > kMaxCTabAtoms) return;
  for (int32_t a = 1; a <= n; ++a) {
    CTElem e = TCTabAccess::Atom(CTabSource, a);
    for (uint8_t& c : e.ConnTo)
      if (c != 0) c = c + old <= kMaxCTabAtoms ? static_cast<uint8_t>(c + old) : 0;
    Atom(old + a) = e;
  }
  FNumValidAtoms = old + n;
  for (int32_t i = 1; i <= old; ++i) {
    const uint8_t flag = Atom(i).AtFlag;
    if (flag == 0) continue;
    for (int32_t j = old + 1; j <= old + n; ++j)
      if (Atom(j).AtFlag == flag) {
        EnterConn(i, j, 1);
        EnterConn(j, i, 1);
      }
  }
}

void TCTab::RotateWithPCA() {
  const int32_t n = FNumValidAtoms;
  if (n < 1) return;
  TMatrix mat;
  mat.Resize(3, n);
  for (int32_t i = 1; i <= n; ++i) {
    mat.SetVal(1, i, Atom(i).Coords[0]);
    mat.SetVal(2, i, Atom(i).Coords[1]);
    mat.SetVal(3, i, 0.0);
  }
  if (!CalcPrincComp(&mat, 1, 3, 1, n, 1)) return;
  for (int32_t a = 1; a <= n; ++a)
    for (int32_t i = 1; i <= 3; ++i) {
      double s = 0;
      for (int32_t k = 1; k <= 3; ++k) s += mat.GetVal(k, a) * GetEigenResult(i, k);
      Atom(a).Coords[static_cast<size_t>(i) - 1] = static_cast<float>(Round(s));
    }
}

}  // namespace qel
