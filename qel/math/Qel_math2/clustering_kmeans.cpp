/*
 * Groups the rows of a matrix into k clusters by repeating two steps: rows go to their nearest
 * centre, then the centres become the means of their rows, until no row moves. The data is copied
 * once into a flat array, while the assignments live in the caller's ClusterIx and are read back
 * from it. At the end the clusters are renumbered by size, which has to change the indices, sizes
 * and centres consistently. A shorter overload discards the sizes, and a separate formula gives a
 * step estimate.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "qel/math/Qel_math2/clustering.h"
#include "qel/math/Qel_math2/internal/progress.h"
#include "qel/math/Qel_math2/internal/rows.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace {
constexpr int kMaxKMeansIterations = 1000;
}  // namespace

// Returns the sum of squared distances of the rows to their centres, or -1.0 for a null pointer, k
// below 1 or an abort. More clusters than rows throws before the outputs are resized.
double kMeansClustering(const TMatrix* DataMat, int /*Unused1*/, int /*Unused2*/, int NumClusters, int Seed,
                        TMatrix* Centers, TIntVector* ClusterIx, TIntVector* ClusterSizes) {
  if (DataMat == nullptr || Centers == nullptr || ClusterIx == nullptr || ClusterSizes == nullptr) return -1.0;
  const int n = DataMat->NrOfRows(), p = DataMat->NrOfColumns(), k = NumClusters;
  if (k > n) throw EQELMath2Error("kMeansClustering: number of clusters is greater than number of objects");
  if (k < 1) return -1.0;
  if (Centers->NrOfColumns() != p || Centers->NrOfRows() != k) Centers->Resize(p, k);
  if (ClusterIx->NrOfElem() != n) ClusterIx->Resize(n);
  ClusterSizes->Resize(k);

  const size_t pp = static_cast<size_t>(p);
  const std::vector<double> x = math2_internal::RowsOf(*DataMat, 1, n);
  std::vector<double> centre(static_cast<size_t>(k) * pp);
  std::vector<int32_t> size(static_cast<size_t>(k), 0);
  if (Seed > 0) SetRandSeed(Seed);
  for (int m = 0; m < k; ++m) {
    // Random picks may repeat a row. Of two equal centres the lower number takes the tied rows,
    // because the comparison below is strict, so a cluster can start empty.
    const int obj = Seed > 0 ? Random(n) : m;
    std::copy_n(x.data() + static_cast<size_t>(obj) * pp, pp, centre.data() + static_cast<size_t>(m) * pp);
  }
  // Writes the centres and sizes of the present state to the caller's structures.
  auto publish = [&] {
    for (int m = 0; m < k; ++m) {
      for (int c = 0; c < p; ++c) Centers->SetVal(c + 1, m + 1, centre[static_cast<size_t>(m) * pp + c]);
      ClusterSizes->SetVal(m + 1, size[static_cast<size_t>(m)]);
    }
  };

  int iteration = 0;
  bool changed;
  do {
    ++iteration;
    math2_internal::StepProgress();
    changed = false;
    for (int o = 0; o < n; ++o) {
      const double* xo = x.data() + static_cast<size_t>(o) * pp;
      double best = std::numeric_limits<double>::max();
      int bestIx = 1;
      for (int m = 0; m < k; ++m) {
        const double s = math2_internal::SquaredDistance(xo, centre.data() + static_cast<size_t>(m) * pp, pp);
        if (s < best) {
          best = s;
          bestIx = m + 1;
        }
      }
      if (ClusterIx->GetVal(o + 1) != bestIx) {
        changed = true;
        ClusterIx->SetVal(o + 1, bestIx);
      }
    }
    // The first assignment counts as a change even when ClusterIx held it on entry: the
    // seed objects are no centres of anything, so the centres are formed and checked again.
    if (iteration == 1) changed = true;
    if (changed) {
      // The centre array doubles as the accumulator for the new means. A cluster that received no
      // row skips the division and stays at the origin, where it can still attract rows in the
      // next pass.
      std::fill(centre.begin(), centre.end(), 0.0);
      std::fill(size.begin(), size.end(), 0);
      for (int o = 0; o < n; ++o) {
        const size_t m = static_cast<size_t>(ClusterIx->GetVal(o + 1) - 1);
        ++size[m];
        for (size_t c = 0; c < pp; ++c) centre[m * pp + c] += x[static_cast<size_t>(o) * pp + c];
      }
      for (size_t m = 0; m < static_cast<size_t>(k); ++m)
        if (size[m] != 0)
          for (size_t c = 0; c < pp; ++c) centre[m * pp + c] /= size[m];
      publish();
    }
  } while (changed && iteration <= kMaxKMeansIterations && !math2_internal::AbortRequested());
  if (math2_internal::AbortRequested()) return -1.0;

  // Needs the old cluster numbers, which still match the order of centre, so it comes before the
  // renumbering.
  double sum = 0.0;
  for (int o = 0; o < n; ++o) {
    const size_t m = static_cast<size_t>(ClusterIx->GetVal(o + 1) - 1);
    sum += math2_internal::SquaredDistance(x.data() + static_cast<size_t>(o) * pp, centre.data() + m * pp, pp);
  }

  // Renumbering by decreasing size, with the matrix sort's order among equal sizes.
  TIntMatrix order;
  order.Resize(2, k);
  for (int m = 1; m <= k; ++m) {
    order.SetVal(1, m, m);
    order.SetVal(2, m, size[static_cast<size_t>(m - 1)]);
  }
  // Two sorts invert the ranking. Sizes 3, 7, 5 sort to old numbers 2, 3, 1; column 2 then becomes
  // the ranks 1, 2, 3, and sorting back on column 1 gives old 1 to 3, old 2 to 1 and old 3 to 2.
  order.SortRows(2, false, 1, 1, 2, k);
  ClusterSizes->SortElems(false, 1, k);
  for (int r = 1; r <= k; ++r) order.SetVal(2, r, r);
  order.SortRows(1, true, 1, 1, 2, k);
  for (int o = 1; o <= n; ++o) ClusterIx->SetVal(o, order.GetVal(2, ClusterIx->GetVal(o)));
  for (int m = 1; m <= k; ++m) {
    const int to = order.GetVal(2, m);
    for (int c = 1; c <= p; ++c)
      Centers->SetVal(c, to, centre[static_cast<size_t>(m - 1) * pp + static_cast<size_t>(c - 1)]);
  }
  // Thrown last, so the caller's structures already hold the renumbered state of the final pass.
  if (changed) throw EQELMath2Error("kMeansClustering: max. number of iterations exceeded");
  return sum;
}

double kMeansClustering(const TMatrix* DataMat, int Unused1, int Unused2, int NumClusters, TMatrix* Centers,
                        TIntVector* ClusterIx) {
  TIntVector sizes;
  return kMeansClustering(DataMat, Unused1, Unused2, NumClusters, 0, Centers, ClusterIx, &sizes);
}

int kMeansEstimatedSteps(int a, int b, int c) {
  const int32_t ab = WrapMul(a, b), ac = WrapMul(a, c);
  // The products wrap at 32 bits, so a negative one is raised to 0 before its root. For a = 10000,
  // b = c = 10 the sum is about 45.47 and the result 45; small arguments end at the floor of 20.
  const double est = 0.18232 * std::sqrt(static_cast<double>(std::max(ab, 0))) - 0.00092427 * a - 0.00017557 * ac +
                     0.38775 * std::sqrt(static_cast<double>(std::max(ac, 0))) - 108.0;
  return std::max(RoundInt(est), 20);
}

}  // namespace qel
