#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "qel/math/Qel_math2/clustering.h"
#include "qel/math/Qel_math2/internal/progress.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"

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

// The distance matrix of the merges and, per active slot i, the smallest distance to an active
// slot j > i with the first such j: the first closest pair of all is then the first slot whose
// minimum is smallest, with its j, as a scan of every pair would find it.
class TAgglomerator {
 public:
  explicit TAgglomerator(TMatrix& D) : FD(D), FN(D.NrOfRows()) {
    const size_t n = static_cast<size_t>(FN);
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

  // Merges slot i into slot j (i < j) as cluster NewId.
  void Merge(int i, int j, int NewId, TClusterMethod Method, double FlexParam) {
    const double dij = D(i, j);
    const int ni = FSize[static_cast<size_t>(i)], nj = FSize[static_cast<size_t>(j)];
    FId[static_cast<size_t>(i)] = 0;
    FSize[static_cast<size_t>(i)] = 0;
    for (int k = 0; k < FN; ++k) {
      if (!Active(k) || k == j) continue;
      const double v = LanceWilliams(Method, FlexParam, D(i, k), D(j, k), dij, ni, nj, FSize[static_cast<size_t>(k)]);
      FD.SetVal(k + 1, j + 1, v);
      FD.SetVal(j + 1, k + 1, v);
    }
    FId[static_cast<size_t>(j)] = NewId;
    FSize[static_cast<size_t>(j)] = ni + nj;
    // Rows before j saw their distance to j change, and some pointed at i or j.
    for (int k = 0; k < j; ++k) {
      if (!Active(k)) continue;
      const size_t kk = static_cast<size_t>(k);
      const double v = D(k, j);
      if (FArg[kk] == i || (FArg[kk] == j && !(v <= FMin[kk]))) {
        RowMinimum(k);
      } else if (v < FMin[kk] || (v == FMin[kk] && j < FArg[kk])) {
        FMin[kk] = v;
        FArg[kk] = j;
      }
    }
    RowMinimum(j);
  }

 private:
  bool Active(int i) const { return FId[static_cast<size_t>(i)] > 0; }
  double D(int i, int j) const { return FD.GetVal(i + 1, j + 1); }

  void RowMinimum(int i) {
    double best = std::numeric_limits<double>::infinity();
    int arg = -1;
    for (int j = i + 1; j < FN; ++j)
      if (Active(j)) {
        const double v = D(i, j);
        if (v < best) {
          best = v;
          arg = j;
        }
      }
    FMin[static_cast<size_t>(i)] = best;
    FArg[static_cast<size_t>(i)] = arg;
  }

  TMatrix& FD;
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
  TMatrix D;
  D.Resize(n, n);
  {
    TDistanceEventSwap swap(*DataMat, OnCalcDist);
    DataMat->CalcDistMat(DistMode, &D);
  }
  if (MergeDist->NrOfElem() != n - 1) MergeDist->Resize(n - 1);
  if (NodePos->NrOfElem() != 2 * n - 1) NodePos->Resize(2 * n - 1);
  if (Dendrogram->NrOfColumns() != 3 || Dendrogram->NrOfRows() != n - 1) Dendrogram->Resize(3, n - 1);

  AbortMathProc = false;
  TAgglomerator merges(D);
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
