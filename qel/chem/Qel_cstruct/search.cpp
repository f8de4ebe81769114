// Substructure search with its trace, the atom template, fragment joining and linking, and the
// rotation onto the principal axes.
#include <memory>
#include <string>
#include <vector>

#include "qel/chem/Qel_cstruct/ctab.h"
#include "qel/chem/Qel_cstruct/internal/access.h"
#include "qel/math/Qel_math2/eigen.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

using cstruct_internal::TCTabAccess;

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
    for (int32_t k = 1; k <= kMaxCTabBonds; ++k) {
      const int32_t p = t.GetConnTo(i, k);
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

// Neighbours of an atom other than Prev, in slot order (at most ten).
struct SrchNeighbours {
  std::array<int32_t, kMaxCTabBonds> At{};
  int32_t N = 0;
  SrchNeighbours(const TCTab& t, int32_t a, int32_t Prev) {
    for (int32_t k = 1; k <= kMaxCTabBonds; ++k) {
      const int32_t p = t.GetConnTo(a, k);
      if (p != 0 && p != Prev) At[static_cast<size_t>(N++)] = p;
    }
  }
};

// Advances an assignment of K distinct positions out of 1..N (p[1..K]; p[0] unused).
void SrchAdvance(std::array<int32_t, kMaxCTabBonds + 1>& p, int32_t k, int32_t n) {
  if (k == 0) return;
  auto taken = [&](int32_t v) {
    for (int32_t j = 1; j < k; ++j)
      if (p[static_cast<size_t>(j)] == v) return true;
    return false;
  };
  auto& pk = p[static_cast<size_t>(k)];
  do ++pk;
  while (pk <= n && taken(pk));
  if (pk > n) {
    pk = 1;
    SrchAdvance(p, k - 1, n);
    while (taken(pk)) ++pk;
  }
}

// One search: the path, the on-path marks, and the assignment of query to target atoms.
class SrchMatcher {
 public:
  SrchMatcher(const TCTab& Target, const TCTab& Query, AtFlagType& Marks, bool CompareBonds, TextFile* Trace)
      : T(Target), Q(Query), M(Marks), FCompare(CompareBonds), FTrace(Trace) {}

  bool Match(int32_t tPrev, int32_t qPrev, int32_t t, int32_t q) {
    if (FTrace != nullptr)
      FTrace->WriteLn("level=" + std::to_string(FDepth) + "  " + std::to_string(tPrev) + " " + std::to_string(qPrev) +
                      " " + std::to_string(t) + " " + std::to_string(q));
    if (tPrev == 0) Reset();
    bool closure = false;
    bool ok = PairTest(tPrev, qPrev, t, q, closure);
    if (FTrace != nullptr) FTrace->WriteLn(std::string(ok ? "T" : "F") + " " + (closure ? "T" : "F"));
    if (ok) {
      const size_t mark = FAssigned.size();
      FOnPath[static_cast<size_t>(q)] = 1;
      ++FDepth;
      FPathQ[static_cast<size_t>(FDepth)] = q;
      FPathT[static_cast<size_t>(FDepth)] = t;
      Assign(q, t);
      const SrchNeighbours S(Q, q, qPrev), U(T, t, tPrev);
      if (S.N > 0 && !closure) {
        ok = false;
        if (S.N <= U.N) {
          std::array<int32_t, kMaxCTabBonds + 1> p{};
          for (int32_t i = 1; i <= S.N; ++i) p[static_cast<size_t>(i)] = i;
          int64_t tries = 1;
          for (int32_t i = 0; i < S.N; ++i) tries *= U.N - i;
          for (int64_t tr = 0; tr < tries && !ok; ++tr) {
            SrchAdvance(p, S.N, U.N);
            const size_t tryMark = FAssigned.size();
            ok = true;
            for (int32_t i = 1; ok && i <= S.N; ++i)
              ok = Match(t, q, U.At[static_cast<size_t>(p[static_cast<size_t>(i)] - 1)],
                         S.At[static_cast<size_t>(i - 1)]);
            if (!ok) Rollback(tryMark);  // atoms of an abandoned assignment lose their marks
          }
        }
      }
      FOnPath[static_cast<size_t>(q)] = 0;
      if (!ok) Rollback(mark);
      FPathQ[static_cast<size_t>(FDepth)] = 0;
      FPathT[static_cast<size_t>(FDepth)] = 0;
      --FDepth;
    }
    if (FTrace != nullptr) {
      FTrace->WriteLn(std::string("final: ") + (ok ? "T" : "F"));
      FTrace->WriteLn("--------------");
    }
    return ok;
  }

 private:
  void Reset() {
    FDepth = 0;
    FOnPath.fill(0);
    FPathQ.fill(0);
    FPathT.fill(0);
    FQTarget.fill(0);
    FTQuery.fill(0);
    FAssigned.clear();
    M.fill(0);
  }

  bool PairTest(int32_t tPrev, int32_t qPrev, int32_t t, int32_t q, bool& closure) const {
    if (t < 1 || t > T.NAtoms() || q < 1 || q > Q.NAtoms()) return false;
    if (T.GetAtNum(t) != Q.GetAtNum(q)) return false;
    const uint8_t qa = Q.GetAttrib(q);
    if (qa != 0 && (T.GetAttrib(t) & qa) != qa) return false;
    if (T.GetNBonds(t) < Q.GetNBonds(q)) return false;
    if (FCompare && qPrev != 0 && Q.CheckConnect(qPrev, q) != T.CheckConnect(tPrev, t)) return false;
    // Each query atom keeps one target atom, and each target atom serves one query atom.
    const int32_t qt = FQTarget[static_cast<size_t>(q)], tq = FTQuery[static_cast<size_t>(t)];
    if ((qt != 0 && qt != t) || (tq != 0 && tq != q)) return false;
    for (int32_t k = 1; k <= kMaxCTabBonds; ++k) {
      const int32_t n = Q.GetConnTo(q, k);
      if (n == 0 || n == qPrev || n > Q.NAtoms() || FOnPath[static_cast<size_t>(n)] == 0) continue;
      closure = true;
      int32_t tn = 0;
      for (int32_t d = 1; d <= FDepth; ++d)
        if (FPathQ[static_cast<size_t>(d)] == n) tn = FPathT[static_cast<size_t>(d)];
      if (tn == 0 || T.CheckConnect(t, tn) == 0) return false;
    }
    return true;
  }

  void Assign(int32_t q, int32_t t) {
    M[static_cast<size_t>(t) - 1] = 1;
    if (FQTarget[static_cast<size_t>(q)] != 0) return;
    FQTarget[static_cast<size_t>(q)] = t;
    FTQuery[static_cast<size_t>(t)] = q;
    FAssigned.push_back(q);
  }

  void Rollback(size_t Mark) {
    while (FAssigned.size() > Mark) {
      const int32_t q = FAssigned.back();
      FAssigned.pop_back();
      const int32_t t = FQTarget[static_cast<size_t>(q)];
      FQTarget[static_cast<size_t>(q)] = 0;
      FTQuery[static_cast<size_t>(t)] = 0;
      M[static_cast<size_t>(t) - 1] = 0;
    }
  }

  const TCTab& T;
  const TCTab& Q;
  AtFlagType& M;
  bool FCompare;
  TextFile* FTrace;
  int32_t FDepth = 0;
  std::array<uint8_t, kMaxCTabAtoms + 1> FOnPath{};
  std::array<int32_t, kMaxCTabAtoms + 2> FPathQ{}, FPathT{};
  std::array<int32_t, kMaxCTabAtoms + 1> FQTarget{}, FTQuery{};
  std::vector<int32_t> FAssigned;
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
  if (!SumForContained(CTabSmall)) return false;
  if (SrchRingCount(*this) < SrchRingCount(CTabSmall)) return false;
  std::unique_ptr<TextFile> trace;
  if (!FSearchTraceFile.empty()) {
    trace = std::make_unique<TextFile>(FSearchTraceFile);
    try {
      trace->Append();
    } catch (const EInOutError& e) {
      if (e.ErrorCode != 2) throw;
      trace->Rewrite();
    }
  }
  SrchMatcher matcher(*this, CTabSmall, MatchedAtoms, CompareBonds, trace.get());
  const int32_t nq = CTabSmall.NAtoms();
  int32_t start = 1;
  while (start < nq && CTabSmall.GetAtNum(start) == 6) ++start;
  bool found = false;
  if (nq >= 1) {
    const uint8_t el = CTabSmall.GetAtNum(start);
    for (int32_t t = 1; t <= FNumValidAtoms && !found; ++t) {
      if (el == 6) {
        found = matcher.Match(0, 0, t, 1);
      } else if (Atom(t).AtNum == el) {
        found = matcher.Match(0, 0, t, start);
      }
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
