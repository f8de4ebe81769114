// Test-only view of the curve fitter's state: the running sums, the pair storage, the error
// flags of the sums, the model held and the rank counts. No library source uses it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "qel/math/Qel_math2/curvefit.h"
#include "qel/math/Qel_matrix.h"

namespace qel::math2_internal {

struct TCurveFitPeek {
  static constexpr size_t kSums = 33;
  static std::array<double, kSums> Sums(const TCurveFit& f) {
    static_assert(sizeof(TCurveFit::TSums) == kSums * sizeof(double));
    std::array<double, kSums> a{};
    std::memcpy(a.data(), &f.FS, sizeof(f.FS));
    return a;
  }
  static int Rows(const TCurveFit& f) { return f.FData->NrOfRows(); }
  static double Cell(const TCurveFit& f, int c, int r) { return f.FData->GetVal(c, r); }
  // What the running sums met since the last Init (bit e set for TCurveFitError e).
  static TCurveFitErrors ErrIndic(const TCurveFit& f) { return f.FErrIndic; }
  static TRegModel RegModel(const TCurveFit& f) { return f.FRegMod; }
  // The rank counts C, D, T1 (tied in y only), T2 (tied in x only), formed first when stale.
  static std::array<int64_t, 4> RankCounts(TCurveFit& f) {
    double p = 0.0;
    f.KendallsTau(p);
    return {f.FKendallConcord, f.FKendallDiscord, f.FKendallTies1, f.FKendallTies2};
  }
};

}  // namespace qel::math2_internal
