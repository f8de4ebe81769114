#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "qel/math/Qel_math2/clustering.h"
#include "qel/math/Qel_math2/internal/progress.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/workbuffers.h"

namespace qel {

namespace {

// The Lance-Williams distance of the merge of clusters i and j (sizes ni, nj, distance dij)
// to cluster k (size nk), from dik and djk.
double LanceWilliams(TClusterMethod Method, double a, double dik, double djk, double dij, int ni, int nj, int nk) {
  switch (Method) {
    case cmSingleLink: return std::min(dik, djk);
    case cmCompleteLink: return std::max(dik, djk);
    case cmWard: return ((nk + ni) * dik + (nk + nj) * djk - nk * dij) / static_cast<double>(ni + nj + nk);
    case cmAvgLink: return (dik + djk) / 2.0;
    case cmFlexLink: return a * (dik + djk) + (1.0 - 2.0 * a) * dij;
    case cmUpgma: {
      const double sum = static_cast<double>(ni + nj);
      return ni / sum * dik + nj / sum * djk;
    }
  }
  return 0.0;
}

// The distances of the n slots, each pair once: the row of slot i holds its distances to the
// slots j > i, contiguous, rows one after the other (n (n - 1) / 2 doubles, half the memory of the
// square matrix and so half the cache misses of the merges' walks down a column). They live in a
// work buffer kept between calls: a call on no more objects than an earlier one faults no page
// in, and nothing is cleared, since every cell is written before it is read.
class TAgglomDistances {
 public:
  // The distances of the rows of DataMat by DistanceOfObjects (what CalcDistMat stores), pairs
  // i < j with i ascending, then j ascending: the order in which a host's event is asked.
  TAgglomDistances(TMatrix& DataMat, TDistMode Mode) : FN(static_cast<size_t>(DataMat.NrOfRows())) {
    try {
      // One cell more in front: Row(0) points at it, one before the distance of slots 0 and 1.
      FCells = TWorkBuffer(FN * (FN - 1) / 2 + 1);
      FRow.resize(FN);
    } catch (const std::bad_alloc&) {
      throw EQELMath2Error("AgglomClustering: not enough memory");
    }
    const auto n = static_cast<int64_t>(FN);
    for (size_t i = 0; i < FN; ++i) {
      const auto ii = static_cast<int64_t>(i);
      FRow[i] = static_cast<size_t>(ii * (2 * n - ii - 3) / 2);
      double* row = Row(i);
      for (size_t j = i + 1; j < FN; ++j)
        row[j] = DataMat.DistanceOfObjects(Mode, static_cast<int>(i) + 1, static_cast<int>(j) + 1);
    }
  }

  size_t Count() const { return FN; }
  // Row(i)[j] is the distance of i and j, for j > i only.
  double* Row(size_t i) { return FCells.get() + FRow[i]; }
  const double* Row(size_t i) const { return FCells.get() + FRow[i]; }
  // The distance of two different slots.
  double& operator()(size_t a, size_t b) { return a < b ? Row(a)[b] : Row(b)[a]; }

 private:
  size_t FN;
  TWorkBuffer FCells;
  std::vector<size_t> FRow;  // where each row would start, so that Row(i)[j] needs no subtraction
};

// The merges over the distances and, per active slot i, the smallest distance to an active slot
// j > i with the first such j: the first closest pair of all is then the first slot whose
// minimum is smallest, with its j, as a scan of every pair would find it.
class TAgglomerator {
 public:
  explicit TAgglomerator(TAgglomDistances& D) : FD(D), FN(static_cast<int>(D.Count())) {
    const size_t n = D.Count();
    FId.resize(n);
    FSize.assign(n, 1);
    FMin.resize(n);
    FArg.resize(n);
    for (int i = 0; i < FN; ++i) FId[static_cast<size_t>(i)] = i + 1;
    for (int i = 0; i < FN; ++i) RowMinimum(i);
  }

  int Id(int i) const { return FId[static_cast<size_t>(i)]; }

  // The first closest pair i < j of active slots and their distance (infinity, with the first
  // two active slots, when no distance is a number below infinity).
  void ClosestPair(int& bi, int& bj, double& dist) const {
    dist = std::numeric_limits<double>::infinity();
    bi = bj = -1;
    for (int i = 0; i < FN; ++i)
      if (Active(i) && FMin[static_cast<size_t>(i)] < dist) {
        dist = FMin[static_cast<size_t>(i)];
        bi = i;
        bj = FArg[static_cast<size_t>(i)];
      }
    if (bi >= 0) return;
    for (int i = 0; i < FN; ++i)
      if (Active(i)) {
        if (bi < 0)
          bi = i;
        else if (bj < 0)
          bj = i;
      }
  }

  // Merges slot i into slot j (i < j) as cluster NewId. The merged cluster's distance to each
  // slot k replaces that of j, and the rows before j see at once whether their minimum moved:
  // a row's minimum reads only its own cells, and of those the merge changes the one of j.
  void Merge(int i, int j, int NewId, TClusterMethod Method, double FlexParam) {
    const size_t si = static_cast<size_t>(i), sj = static_cast<size_t>(j);
    const double dij = FD(si, sj);
    const int ni = FSize[si], nj = FSize[sj];
    FId[si] = 0;
    FSize[si] = 0;
    for (int k = 0; k < FN; ++k) {
      // The cells of i and j in the rows before them lie a row apart: asked for ahead.
      constexpr int kAhead = 32;
      if (k + kAhead < j) {
        const double* ahead = FD.Row(static_cast<size_t>(k + kAhead));
        __builtin_prefetch(ahead + j, 1);
        if (k + kAhead < i) __builtin_prefetch(ahead + i, 0);
      }
      if (!Active(k) || k == j) continue;
      const size_t sk = static_cast<size_t>(k);
      double& djk = FD(sj, sk);
      const double v = LanceWilliams(Method, FlexParam, FD(si, sk), djk, dij, ni, nj, FSize[sk]);
      djk = v;
      if (k > j) continue;
      // Rows before j saw their distance to j change, and some pointed at i or j.
      if (FArg[sk] == i || (FArg[sk] == j && !(v <= FMin[sk]))) {
        RowMinimum(k);
      } else if (v < FMin[sk] || (v == FMin[sk] && j < FArg[sk])) {
        FMin[sk] = v;
        FArg[sk] = j;
      }
    }
    FId[sj] = NewId;
    FSize[sj] = ni + nj;
    RowMinimum(j);
  }

 private:
  bool Active(int i) const { return FId[static_cast<size_t>(i)] > 0; }

  void RowMinimum(int i) {
    const double* row = FD.Row(static_cast<size_t>(i));
    double best = std::numeric_limits<double>::infinity();
    int arg = -1;
    for (int j = i + 1; j < FN; ++j)
      if (Active(j)) {
        const double v = row[j];
        if (v < best) {
          best = v;
          arg = j;
        }
      }
    FMin[static_cast<size_t>(i)] = best;
    FArg[static_cast<size_t>(i)] = arg;
  }

  TAgglomDistances& FD;
  int FN;
  std::vector<int> FId, FSize, FArg;
  std::vector<double> FMin;
};

// Puts DataMat's distance event back however the call ends.
class TDistanceEventSwap {
 public:
  TDistanceEventSwap(TMatrix& M, const TOnCalcDistanceEvent& Event) : FM(M), FSaved(M.OnCalcDistance) {
    M.OnCalcDistance = Event;
  }
  ~TDistanceEventSwap() { FM.OnCalcDistance = std::move(FSaved); }
  TDistanceEventSwap(const TDistanceEventSwap&) = delete;
  TDistanceEventSwap& operator=(const TDistanceEventSwap&) = delete;

 private:
  TMatrix& FM;
  TOnCalcDistanceEvent FSaved;
};

}  // namespace

int AgglomClustering(TObject* Sender, TMatrix* DataMat, TDistMode DistMode, TClusterMethod Method, double FlexParam,
                     TIntMatrix* Dendrogram, TVector* MergeDist, TVector* NodePos, TFeedbackProc FeedbackProc,
                     const TOnCalcDistanceEvent& OnCalcDist) {
  if (DataMat == nullptr || Dendrogram == nullptr || MergeDist == nullptr || NodePos == nullptr) return -1;
  int result = 0;
  if (FeedbackProc != nullptr) FeedbackProc(Sender, ProcStat.load(), 0.0);
  if (!(FlexParam >= 0.5)) FlexParam = 0.5;
  if (FlexParam > 1.0) FlexParam = 1.0;
  const int n = DataMat->NrOfRows();
  std::optional<TAgglomDistances> D;
  {
    TDistanceEventSwap swap(*DataMat, OnCalcDist);
    D.emplace(*DataMat, DistMode);
  }
  if (MergeDist->NrOfElem() != n - 1) MergeDist->Resize(n - 1);
  if (NodePos->NrOfElem() != 2 * n - 1) NodePos->Resize(2 * n - 1);
  if (Dendrogram->NrOfColumns() != 3 || Dendrogram->NrOfRows() != n - 1) Dendrogram->Resize(3, n - 1);

  AbortMathProc = false;
  TAgglomerator merges(*D);
  for (int s = 1; s <= n - 1; ++s) {
    if (math2_internal::AbortRequested()) {
      result = -1;
      break;
    }
    const double state = ProcStat.fetch_add(1.0) + 1.0;
    if (FeedbackProc != nullptr) FeedbackProc(Sender, state, static_cast<double>(s) / n * 100.0);
    int i, j;
    double dist;
    merges.ClosestPair(i, j, dist);
    Dendrogram->SetVal(1, s, merges.Id(i));
    Dendrogram->SetVal(2, s, merges.Id(j));
    Dendrogram->SetVal(3, s, n + s);
    MergeDist->SetVal(s, dist);
    merges.Merge(i, j, n + s, Method, FlexParam);
  }
  if (result == -1) {
    NodePos->Fill(0.0);
    MergeDist->Fill(0.0);
    Dendrogram->Fill(0);
    return result;
  }

  // Leaf order: every merged cluster stands for its second part, then its first.
  std::vector<int> leaves;
  leaves.reserve(static_cast<size_t>(n));
  std::vector<int> stack;
  if (n == 1) {
    leaves.push_back(1);
  } else {
    stack = {Dendrogram->GetVal(2, n - 1), Dendrogram->GetVal(1, n - 1)};
    while (!stack.empty()) {
      const int id = stack.back();
      stack.pop_back();
      if (id > n) {
        stack.push_back(Dendrogram->GetVal(1, id - n));
        stack.push_back(Dendrogram->GetVal(2, id - n));
      } else {
        leaves.push_back(id);
      }
    }
  }
  for (size_t r = 0; r < leaves.size(); ++r) NodePos->SetVal(leaves[r], static_cast<double>(r + 1));
  for (int s = 1; s <= n - 1; ++s)
    NodePos->SetVal(n + s,
                    (NodePos->GetVal(Dendrogram->GetVal(1, s)) + NodePos->GetVal(Dendrogram->GetVal(2, s))) / 2.0);
  return result;
}

}  // namespace qel
