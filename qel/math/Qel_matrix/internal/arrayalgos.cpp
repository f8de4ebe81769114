/*
 * Draws random integers from a range, with or without repeats, and builds the hat matrix X
 * (X'X)^-1 X' of a matrix stored column by column. HatMatrix forms X'X, has it inverted in place
 * through an LU decomposition and multiplies the inverse back out; the drawing shares no code with
 * it. Failures come back as negative codes whose meaning differs between the two entry points, and
 * the inversion polls the global AbortMathProc flag as it goes.
 */
#include "qel/math/Qel_matrix/internal/arrayalgos.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <numeric>
#include <stdexcept>
#include <utility>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix/internal/progress.h"
#include "qel/platform/rtl/random.h"

namespace qel::matrix_internal {

namespace {

// A uniform integer in 0 .. Range - 1 (Range up to 2^32).
int64_t Below(int64_t Range) {
  if (Range <= INT32_MAX) return Random(static_cast<int32_t>(Range));
  // Too wide for the 32-bit bound of the integer generator, so a fraction below 1 is scaled and
  // truncated.
  return static_cast<int64_t>(Random() * static_cast<double>(Range));
}

// Inverts the n x n matrix in m (a(i, j), 1-based, at m[(j - 1) * n + i - 1]) in place.
int Invert(std::vector<double>& m, size_t n) {
  auto a = [&m, n](size_t i, size_t j) -> double& { return m[(j - 1) * n + (i - 1)]; };
  std::vector<double> scale(n + 1), x(n + 1), inv(n * n);
  std::vector<size_t> pivot(n + 1);
  int result = 0;
  for (size_t i = 1; i <= n; ++i) {
    if (AbortMathProc) return -4;
    pivot[i] = i;
    double big = 0.0;
    for (size_t j = 1; j <= n; ++j) {
      const double t = std::fabs(a(i, j));
      if (t > big) big = t;
    }
    // A row of zeros means a singular matrix; its scale stays unset, and -3 is returned before any
    // scale is read.
    if (big == 0.0)
      result = -3;
    else
      scale[i] = 1.0 / big;
  }
  if (result != 0) return result;

  for (size_t j = 1; j <= n; ++j) {
    StepProgress();
    if (AbortMathProc) return -4;
    for (size_t i = 1; i < j; ++i) {
      double s = a(i, j);
      for (size_t k = 1; k < i; ++k) s -= a(i, k) * a(k, j);
      a(i, j) = s;
    }
    double big = 0.0;
    size_t imax = j;
    for (size_t i = j; i <= n; ++i) {
      double s = a(i, j);
      for (size_t k = 1; k < j; ++k) s -= a(i, k) * a(k, j);
      a(i, j) = s;
      // Candidates are weighed against the largest original entry of their row, so multiplying a
      // row by 1000 does not make it a better pivot.
      const double d = scale[i] * std::fabs(s);
      if (d >= big) {
        big = d;
        imax = i;
      }
    }
    if (imax != j) {
      for (size_t k = 1; k <= n; ++k) std::swap(a(imax, k), a(j, k));
      // Row j's factor follows it to its new place; scale[j] is not read again, so one assignment
      // is enough.
      scale[imax] = scale[j];
    }
    pivot[j] = imax;
    // The substitute keeps the remaining divisions defined, but the outcome is already -3 and m is
    // left holding factors, not an inverse.
    if (std::fabs(a(j, j)) < 1e-100) {
      result = -3;
      a(j, j) = 1e-100;
    }
    if (j != n)
      for (size_t i = j + 1; i <= n; ++i) a(i, j) /= a(j, j);
  }
  if (result != 0) return result;

  for (size_t j = 1; j <= n; ++j) {
    StepProgress();
    if (AbortMathProc) return -4;
    std::fill(x.begin(), x.end(), 0.0);
    x[j] = 1.0;
    size_t ii = 0;
    for (size_t i = 1; i <= n; ++i) {
      // Replays the row exchanges on the unit vector during forward substitution; ii marks its
      // first nonzero entry, so leading zeros are skipped.
      const size_t p = pivot[i];
      double s = x[p];
      x[p] = x[i];
      if (ii != 0) {
        for (size_t k = ii; k < i; ++k) s -= a(i, k) * x[k];
      } else if (s != 0.0) {
        ii = i;
      }
      x[i] = s;
    }
    for (size_t i = n; i >= 1; --i) {
      double s = x[i];
      for (size_t k = i + 1; k <= n; ++k) s -= a(i, k) * x[k];
      x[i] = s / a(i, i);
    }
    std::copy(x.begin() + 1, x.end(), inv.begin() + static_cast<std::ptrdiff_t>((j - 1) * n));
  }
  m.swap(inv);
  return 0;
}

}  // namespace

int DrawIndices(TIntArray& A, int Lo, int Hi, bool AllowRepeat) {
  if (A.empty()) return -1;
  if (Lo > Hi) return -2;
  // Computed in 64 bits: Lo = INT32_MIN with Hi = INT32_MAX gives 2^32.
  const int64_t range = int64_t{Hi} - Lo + 1;
  if (!AllowRepeat) {
    int result = 0;
    if (range < static_cast<int64_t>(A.size())) result = -3;
    // Replaces -3 when both apply; the limit bounds the list allocated below.
    if (range > 1000000) result = -4;
    if (result != 0) return result;
  }
  Randomize();
  if (AllowRepeat) {
    for (int32_t& a : A) a = static_cast<int32_t>(Lo + Below(range));
    return 0;
  }
  // Fisher-Yates: position i takes one of the places 0..i, itself included.
  std::vector<int32_t> list(static_cast<size_t>(range));
  std::iota(list.begin(), list.end(), Lo);
  // The range holds at least one value, so size() - 1 cannot wrap, and Lo = Hi skips the loop.
  for (size_t i = list.size() - 1; i >= 1; --i) std::swap(list[i], list[static_cast<size_t>(Below(int64_t(i) + 1))]);
  std::copy_n(list.begin(), A.size(), A.begin());
  return 0;
}

int HatMatrix(const double* X, size_t nc, size_t nr, std::vector<double>& H) {
  try {
    // M := X'X, nc x nc.
    std::vector<double> m(nc * nc);
    for (size_t c = 0; c < nc; ++c)
      for (size_t r = 0; r < nc; ++r) {
        double s = 0.0;
        for (size_t k = 0; k < nr; ++k) s += X[r * nr + k] * X[c * nr + k];
        m[c * nc + r] = s;
      }
    // From here on m holds the inverse; a failure code passes through with H untouched, since H is
    // replaced only at the end.
    if (const int r = Invert(m, nc); r != 0) return r;
    // P := X M, nr rows x nc columns; H := P X', nr x nr.
    std::vector<double> p(nc * nr), h(nr * nr);
    for (size_t c = 0; c < nc; ++c)
      for (size_t r = 0; r < nr; ++r) {
        double s = 0.0;
        for (size_t k = 0; k < nc; ++k) s += X[k * nr + r] * m[c * nc + k];
        p[c * nr + r] = s;
      }
    for (size_t c = 0; c < nr; ++c)
      for (size_t r = 0; r < nr; ++r) {
        double s = 0.0;
        for (size_t k = 0; k < nc; ++k) s += p[k * nr + r] * X[k * nr + c];
        h[c * nr + r] = s;
      }
    H.swap(h);
    return 0;
  } catch (const std::bad_alloc&) {
    return -2;
  } catch (const std::length_error&) {
    return -2;
  }
}

}  // namespace qel::matrix_internal
