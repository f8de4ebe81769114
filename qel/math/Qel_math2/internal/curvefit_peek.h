// The curve fitter's tests look at its running sums and its pair storage through this friend.
#pragma once

#include <array>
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
};

}  // namespace qel::math2_internal
