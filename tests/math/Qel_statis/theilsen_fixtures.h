// Inputs of the recorded Theil-Sen results (tools/gen_statis_record.cpp writes the record, the
// correlation tests check it): each built by a fixed formula, so both build the same doubles.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#include "qel/base/Qel_qelbase/types.h"

namespace qeltest {

enum TTheilSenFixture : int {
  tsNoisyLine,   // x = 1..n, a line with a spread of residuals
  tsTiedX,       // x in runs of three equal values: slopes of 1e99
  tsSignedZero,  // y of 0.0 and -0.0 among others: slopes of both signed zeros
  tsFallingNaN,  // a falling x and one y that is NaN
};

inline void TheilSenInput(TTheilSenFixture Kind, size_t n, qel::TDoubleArray& x, qel::TDoubleArray& y) {
  x.assign(n, 0.0);
  y.assign(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const double noise = static_cast<double>((i * 7919 + 13) % 1009) / 100.0 - 5.0;
    const auto di = static_cast<double>(i);
    switch (Kind) {
      case tsNoisyLine:
        x[i] = di + 1;
        y[i] = 2 * x[i] + 1 + noise;
        break;
      case tsTiedX:
        x[i] = static_cast<double>(i / 3);
        y[i] = 0.5 * x[i] - 3 + noise / 4;
        break;
      case tsSignedZero:
        x[i] = di * 0.25;
        y[i] = i % 3 == 0 ? 0.0 : i % 3 == 1 ? -0.0 : noise;
        break;
      case tsFallingNaN:
        x[i] = 100 - 1.5 * di;
        y[i] = i == n / 3 ? std::numeric_limits<double>::quiet_NaN() : -x[i] + noise;
        break;
    }
  }
}

}  // namespace qeltest
