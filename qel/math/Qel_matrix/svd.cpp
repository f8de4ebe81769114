/*
 * Factors a matrix in place into U diag(W) V' by Householder reflections followed by
 * implicit-shift QR sweeps. SvdDecompose picks one of two engines with the same arithmetic: one
 * goes through the cell accessors, so change handlers see each store, the other works on the raw
 * column buffers. In both, the four phases must run in order, because Reduce leaves its reflection
 * vectors in U, the diagonal in W and the superdiagonal in FRv1, and the later phases use these
 * up. FAnorm, also set by Reduce, is the yardstick by which Diagonalise treats an element as zero.
 * The direct engine keeps W aside and queues its column rotations, so U and V are complete only
 * after the last Flush.
 */
#include "qel/math/Qel_matrix/svd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/internal/kernels.h"
#include "qel/math/Qel_matrix/internal/progress.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_vector/vector.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// One progress step; false when the routine is to stop.
bool Step() {
  // The flag is read after the step, so an abort requested by the step's feedback takes effect
  // before any more work is done.
  mi::StepProgress();
  return !AbortMathProc;
}

// The decomposition through the cell accessors of U, V and W, store by store as the algorithm
// states it. The sums of products are those of the direct version below (lane sums for the
// column products, running sums for the row products), so both give the same values.
class TSvdByCells {
 public:
  // The initialisers depend on the declaration order of the members: FM and FN size FRv1 and FXs,
  // and FXs sizes FYs. The extra element makes room for 1-based indices in FRv1; FXs and FYs can
  // hold a whole column or a whole row.
  TSvdByCells(TMatrix& U, TMatrix& V, TVector& W)
      : FU(U),
        FV(V),
        FW(W),
        FM(U.NrOfRows()),
        FN(U.NrOfColumns()),
        FRv1(static_cast<size_t>(FN) + 1, 0.0),
        FXs(static_cast<size_t>(std::max(FM, FN)) + 1),
        FYs(FXs.size()) {}

  // The four phases in turn; false after an abort or when a value did not converge.
  bool Run() { return Reduce() && RightTransforms() && LeftTransforms() && Diagonalise(); }

 private:
  // The algorithm speaks of (row, column) while the matrix classes take the column first, so these
  // four helpers swap the arguments.
  double a(int r, int c) const { return FU.GetVal(c, r); }
  void seta(int r, int c, double x) { FU.SetVal(c, r, x); }
  double v(int r, int c) const { return FV.GetVal(c, r); }
  void setv(int r, int c, double x) { FV.SetVal(c, r, x); }
  double& rv1(int i) { return FRv1[static_cast<size_t>(i)]; }
  // Lane sum of the first len pairs gathered into FXs and FYs.
  double Dot(int len) const { return len > 0 ? mi::DotPlain(FXs.data(), FYs.data(), static_cast<size_t>(len)) : 0.0; }

  bool Reduce();
  bool RightTransforms();
  bool LeftTransforms();
  bool Diagonalise();

  TMatrix& FU;
  TMatrix& FV;
  TVector& FW;
  const int FM, FN;
  std::vector<double> FRv1;  // the superdiagonal, 1-based
  std::vector<double> FXs, FYs;
  double FAnorm = 0;
};

// Householder reduction to bidiagonal form.
bool TSvdByCells::Reduce() {
  const int m = FM, n = FN;
  double g = 0, scale = 0, s = 0, f = 0, h = 0;
  for (int i = 1; i <= n; ++i) {
    if (!Step()) return false;
    const int l = i + 1;
    // This is the superdiagonal element left by the row step of the previous index. For i = 1 both
    // factors are still zero, so rv1(1) is 0, and the split search in Diagonalise relies on that
    // to stop at l = 1.
    rv1(i) = scale * g;
    g = s = scale = 0.0;
    if (i <= m) {
      // Dividing by the sum of magnitudes keeps the squares below from overflowing or
      // underflowing. A column part that is all zero needs no reflection and leaves g at 0.
      for (int k = i; k <= m; ++k) scale += std::fabs(a(k, i));
      if (scale != 0.0) {
        for (int k = i; k <= m; ++k) {
          const double q = a(k, i) / scale;
          seta(k, i, q);
          s += q * q;
        }
        f = a(i, i);
        // g gets the sign opposite to f, so f - g adds magnitudes and loses no digits, and h is
        // negative, never zero. For a column part (3, 4): scale = 7, s = 25/49, f = 3/7, g = -5/7,
        // h = -40/49, and W(i) becomes 7 * -5/7 = -5.
        g = -SvdSign(std::sqrt(s), f);
        h = f * g - s;
        seta(i, i, f - g);
        // Applies the reflection to the columns on the right. As h is negative, adding s / h times
        // the vector is the subtraction that a reflection calls for.
        for (int j = l; j <= n; ++j) {
          for (int k = i; k <= m; ++k) {
            FXs[static_cast<size_t>(k - i)] = a(k, i);
            FYs[static_cast<size_t>(k - i)] = a(k, j);
          }
          s = Dot(m - i + 1);
          f = s / h;
          for (int k = i; k <= m; ++k) seta(k, j, a(k, j) + f * a(k, i));
        }
        // The vector stays in column i for LeftTransforms. It is scaled back because that phase
        // divides it by W(i), which carries the scale too; (3, 4) is stored as (8, 4).
        for (int k = i; k <= m; ++k) seta(k, i, a(k, i) * scale);
      }
    }
    FW.SetVal(i, scale * g);
    g = s = scale = 0.0;
    // The same reflection for row i, right of the diagonal. The last column has nothing to its
    // right, and rows beyond m do not exist.
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale += std::fabs(a(i, k));
      if (scale != 0.0) {
        for (int k = l; k <= n; ++k) {
          const double q = a(i, k) / scale;
          seta(i, k, q);
          s += q * q;
        }
        f = a(i, l);
        g = -SvdSign(std::sqrt(s), f);
        h = f * g - s;
        seta(i, l, f - g);
        // Elements l to n of rv1 serve as scratch space for the vector divided by h. This is
        // harmless, since each later index overwrites its own element at the top of the loop.
        for (int k = l; k <= n; ++k) rv1(k) = a(i, k) / h;
        if (i != m)
          for (int j = l; j <= m; ++j) {
            s = 0.0;
            for (int k = l; k <= n; ++k) s = s + a(j, k) * a(i, k);
            for (int k = l; k <= n; ++k) seta(j, k, a(j, k) + s * rv1(k));
          }
        for (int k = l; k <= n; ++k) seta(i, k, a(i, k) * scale);
      }
    }
    // The largest sum of a diagonal element and its superdiagonal neighbour bounds the size of the
    // bidiagonal matrix.
    FAnorm = SvdMax(FAnorm, std::fabs(FW.GetVal(i)) + std::fabs(rv1(i)));
  }
  return true;
}

// Accumulation of the right-hand transformations into V.
bool TSvdByCells::RightTransforms() {
  const int n = FN;
  double g = 0;
  int l = n + 1;
  // Works backwards so that only the block from l to n of V differs from the identity at each
  // step. On entry to a pass g is rv1(i + 1) and l is i + 1, both carried over from the pass
  // before.
  for (int i = n; i >= 1; --i) {
    if (!Step()) return false;
    if (i < n) {
      if (g != 0.0) {
        // Two divisions in place of one by the product a(i, l) * g, which could underflow to zero.
        for (int j = l; j <= n; ++j) setv(j, i, (a(i, j) / a(i, l)) / g);
        for (int j = l; j <= n; ++j) {
          for (int k = l; k <= n; ++k) {
            FXs[static_cast<size_t>(k - l)] = a(i, k);
            FYs[static_cast<size_t>(k - l)] = v(k, j);
          }
          const double s = Dot(n - l + 1);
          for (int k = l; k <= n; ++k) setv(k, j, v(k, j) + s * v(k, i));
        }
      }
      for (int j = l; j <= n; ++j) {
        // Row and column i are cleared only now, because column i held the reflection vector that
        // the updates above read.
        setv(i, j, 0.0);
        setv(j, i, 0.0);
      }
    }
    setv(i, i, 1.0);
    g = rv1(i);
    l = i;
  }
  return true;
}

// Accumulation of the left-hand transformations into U.
bool TSvdByCells::LeftTransforms() {
  const int m = FM, n = FN;
  for (int i = n; i >= 1; --i) {
    if (!Step()) return false;
    const int l = i + 1;
    const double g = FW.GetVal(i);
    // Row i still held the vector of the row reflection, which RightTransforms has read by now;
    // running this phase first would destroy it.
    if (i < n)
      for (int j = l; j <= n; ++j) seta(i, j, 0.0);
    if (g != 0.0) {
      const double ginv = 1.0 / g;
      if (i != n)
        for (int j = l; j <= n; ++j) {
          for (int k = l; k <= m; ++k) {
            FXs[static_cast<size_t>(k - l)] = a(k, i);
            FYs[static_cast<size_t>(k - l)] = a(k, j);
          }
          const double s = Dot(m - l + 1);
          // The sum starts at row l because a(i, j) has just been zeroed, yet the update starts at
          // row i to fill that cell.
          const double f = (s / a(i, i)) * ginv;
          for (int k = i; k <= m; ++k) seta(k, j, a(k, j) + f * a(k, i));
        }
      for (int j = i; j <= m; ++j) seta(j, i, a(j, i) * ginv);
    } else {
      for (int j = i; j <= m; ++j) seta(j, i, 0.0);
    }
    // Completes identity plus vector product. The stored (8, 4) with g = -5 gives (8 / -5 + 1, 4 /
    // -5) = (-0.6, -0.8), and times W = -5 that is the original (3, 4).
    seta(i, i, a(i, i) + 1.0);
  }
  return true;
}

// Diagonalisation of the bidiagonal form by implicit-shift QR sweeps.
bool TSvdByCells::Diagonalise() {
  const int m = FM, n = FN;
  const double anorm = FAnorm;
  double g = 0, s = 0, f = 0, h = 0;
  bool result = true;
  // Values are settled from the last to the first. Each pass looks for the start l of the unsplit
  // block that ends at k, and k is done when the block has shrunk to one element.
  for (int k = n; k >= 1; --k) {
    if (!Step()) return false;
    for (int its = 1; its <= 30; ++its) {
      bool flag = true;
      int l;
      for (l = k; l >= 1; --l) {
        // An element counts as zero when adding it to anorm changes nothing in double arithmetic:
        // with anorm = 1, 1e-17 is negligible and 1e-15 is not. A negligible rv1(l) separates the
        // block; a negligible W(l - 1) separates it only after rv1(l) has been rotated away, which
        // flag requests.
        if (std::fabs(rv1(l)) + anorm == anorm) {
          flag = false;
          break;
        }
        if (std::fabs(FW.GetVal(l - 1)) + anorm == anorm) break;
      }
      if (l < 1) {  // only when anorm is NaN: no split found
        l = 1;
        flag = false;
      }
      int nm = l - 1;
      if (flag) {
        // With c = 0 and s = 1 the first pass moves the whole of rv1(l) into f and zeroes it. Each
        // rotation of the columns nm and i of U then folds f into W(i): f = 3 and W(i) = 4 give h
        // = 5, c = 0.8, s = -0.6.
        double c = 0.0;
        s = 1.0;
        for (int i = l; i <= k; ++i) {
          f = s * rv1(i);
          rv1(i) = c * rv1(i);
          if (std::fabs(f) + anorm != anorm) {
            g = FW.GetVal(i);
            h = std::sqrt(f * f + g * g);
            FW.SetVal(i, h);
            c = g / h;
            s = -f / h;
            for (int j = 1; j <= m; ++j) {
              const double y = a(j, nm), z = a(j, i);
              seta(j, nm, y * c + z * s);
              seta(j, i, z * c - y * s);
            }
          }
        }
      }
      double z = FW.GetVal(k);
      if (l == k) {
        // Turning the sign of W(k) together with column k of V leaves the product unchanged, so U
        // needs no update.
        if (z < 0.0) {
          FW.SetVal(k, -z);
          for (int j = 1; j <= n; ++j) setv(j, k, -v(j, k));
        }
        break;
      }
      // The thirtieth pass still makes its sweep and the loop then goes on to k - 1; only the
      // return value records the failure.
      if (its == 30) result = false;
      double x = FW.GetVal(l);
      nm = k - 1;
      double y = FW.GetVal(nm);
      g = rv1(nm);
      h = rv1(k);
      // The shift comes from the trailing 2 x 2 part of the block. With l < k the split search has
      // passed over rv1(k), W(k - 1) and W(l), so none of the three divisors was found negligible
      // there.
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = std::sqrt(f * f + 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + SvdSign(g, f))) - h)) / x;
      double c = 1.0;
      s = 1.0;
      // Chases the element that the shift creates off the bidiagonal down the block. Each j takes
      // one rotation of V and one of U, and f, g, x and y carry the state from one to the other,
      // so the order of these assignments matters.
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1(i);
        y = FW.GetVal(i);
        h = s * g;
        g = c * g;
        z = std::sqrt(f * f + h * h);
        rv1(j) = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y = y * c;
        for (int jj = 1; jj <= n; ++jj) {
          const double xv = v(jj, j), zv = v(jj, i);
          setv(jj, j, xv * c + zv * s);
          setv(jj, i, zv * c - xv * s);
        }
        z = std::sqrt(f * f + h * h);
        FW.SetVal(j, z);
        // When z is 0 any rotation will do, so c and s keep their values from the V rotation and 0
        // / 0 is avoided.
        if (z != 0.0) {
          c = f / z;
          s = h / z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 1; jj <= m; ++jj) {
          const double yv = a(jj, j), zv = a(jj, i);
          seta(jj, j, yv * c + zv * s);
          seta(jj, i, zv * c - yv * s);
        }
      }
      // The first turn of the loop stored the length of the shift vector in rv1(l), which is no
      // matrix element; the block must start with a zero here.
      rv1(l) = 0.0;
      rv1(k) = f;
      FW.SetVal(k, x);
    }
  }
  return result;
}

// The same decomposition on the cell buffers of U (m x n) and V (n x n), column by column, with
// W kept aside: each cell sees the same operations in the same order as above. Loops run along
// the columns; the row products become running sums over the columns (the same sums); the
// rotations of the diagonalisation, which depend only on W and the superdiagonal, are logged
// and applied in blocks of rows.
class TSvdDirect {
 public:
  // A and Vb are borrowed and must stay in place for the life of the object, since the logged
  // rotations are applied to them later.
  TSvdDirect(double* A, size_t m, size_t n, double* Vb)
      : FA(A), FM(m), FN(n), FV(Vb), FRv1(n + 1, 0.0), FX(std::max(m, n) + 1), FSv(m + 1), FW(n + 1, 0.0) {}

  // The four phases in turn; false after an abort or when a value did not converge.
  bool Run() {
    const bool result = Reduce() && RightTransforms() && LeftTransforms() && Diagonalise();
    // Also needed after an abort or a failure, so that U and V receive the rotations that W
    // already reflects.
    Flush();
    return result;
  }
  // W(i) for i = 1 .. Written(): the values computed (all but after an abort in the reduction).
  double W(size_t i) const { return FW[i]; }
  size_t Written() const { return FWritten; }

 private:
  // a(r, c) and v(r, c), 1-based.
  double& a(size_t r, size_t c) { return FA[(c - 1) * FM + (r - 1)]; }
  double& v(size_t r, size_t c) { return FV[(c - 1) * FN + (r - 1)]; }
  // Logs a rotation of the columns Col1 and Col2 (1-based), or the negation of Col1 (Col2 = 0).
  void Rotate(std::vector<mi::TRotation>& Log, size_t Col1, size_t Col2, double c, double s);
  void Flush();

  bool Reduce();
  bool RightTransforms();
  bool LeftTransforms();
  bool Diagonalise();

  double* FA;
  size_t FM, FN;
  double* FV;
  std::vector<double> FRv1;  // the superdiagonal, 1-based
  std::vector<double> FX, FSv;
  std::vector<double> FW;  // the singular values, 1-based
  size_t FWritten = 0;
  double FAnorm = 0;
  std::vector<mi::TRotation> FLogU, FLogV;
};

void TSvdDirect::Rotate(std::vector<mi::TRotation>& Log, size_t Col1, size_t Col2, double c, double s) {
  Log.push_back({static_cast<int32_t>(Col1 - 1), Col2 == 0 ? -1 : static_cast<int32_t>(Col2 - 1), c, s});
  // The cap bounds the memory of the logs. Order within one log must be kept, as rotations sharing
  // a column do not commute, but U and V are separate buffers, so flushing both together is
  // harmless.
  if (Log.size() >= (size_t{1} << 13)) Flush();
}

void TSvdDirect::Flush() {
  mi::ApplyRotations(FA, FM, FM, FLogU.data(), FLogU.size());
  mi::ApplyRotations(FV, FN, FN, FLogV.data(), FLogV.size());
  FLogU.clear();
  FLogV.clear();
}

bool TSvdDirect::Reduce() {
  const size_t m = FM, n = FN;
  std::vector<double>& rv1 = FRv1;
  double g = 0, scale = 0, s = 0, f = 0, h = 0;
  for (size_t i = 1; i <= n; ++i) {
    if (!Step()) return false;
    const size_t l = i + 1;
    rv1[i] = scale * g;
    g = s = scale = 0.0;
    if (i <= m) {
      double* ci = &a(i, i);
      const size_t len = m - i + 1;
      for (size_t k = 0; k < len; ++k) scale += std::fabs(ci[k]);
      if (scale != 0.0) {
        for (size_t k = 0; k < len; ++k) {
          const double q = ci[k] / scale;
          ci[k] = q;
          s += q * q;
        }
        f = ci[0];
        g = -SvdSign(std::sqrt(s), f);
        h = f * g - s;
        ci[0] = f - g;
        for (size_t j = l; j <= n; ++j) {
          double* cj = &a(i, j);
          f = mi::DotPlain(ci, cj, len) / h;
          mi::Axpy(f, ci, cj, len);
        }
        for (size_t k = 0; k < len; ++k) ci[k] = ci[k] * scale;
      }
    }
    FW[i] = scale * g;
    // Counted as soon as W(i) exists, so an abort at the next step leaves the right count for the
    // caller.
    FWritten = i;
    g = s = scale = 0.0;
    if (i <= m && i != n) {
      for (size_t k = l; k <= n; ++k) scale += std::fabs(a(i, k));
      if (scale != 0.0) {
        for (size_t k = l; k <= n; ++k) {
          const double q = a(i, k) / scale;
          a(i, k) = q;
          s += q * q;
        }
        f = a(i, l);
        g = -SvdSign(std::sqrt(s), f);
        h = f * g - s;
        a(i, l) = f - g;
        for (size_t k = l; k <= n; ++k) rv1[k] = a(i, k) / h;
        if (i != m) {
          const size_t rows = m - l + 1, cols = n - l + 1;
          // Row i is strided in memory, so it is gathered first. FSv then receives the products of
          // all lower rows with it in one go, which is possible because each row's sum needs only
          // that row before its own update.
          for (size_t k = l; k <= n; ++k) FX[k - l] = a(i, k);
          std::fill(FSv.begin(), FSv.begin() + static_cast<ptrdiff_t>(rows), 0.0);
          mi::GemvPlain(&a(l, l), m, rows, FX.data(), cols, FSv.data());
          for (size_t k = l; k <= n; ++k) mi::Axpy(rv1[k], FSv.data(), &a(l, k), rows);
        }
        for (size_t k = l; k <= n; ++k) a(i, k) = a(i, k) * scale;
      }
    }
    FAnorm = SvdMax(FAnorm, std::fabs(FW[i]) + std::fabs(rv1[i]));
  }
  return true;
}

bool TSvdDirect::RightTransforms() {
  const size_t n = FN;
  double g = 0;
  size_t l = n + 1;
  // The index is unsigned; testing i >= 1 ends the loop at 0 before a decrement could wrap.
  for (size_t i = n; i >= 1; --i) {
    if (!Step()) return false;
    if (i < n) {
      if (g != 0.0) {
        const size_t len = n - l + 1;
        // FX holds row i from column l on, so FX[0] is the divisor a(i, l) of the cell version.
        for (size_t k = l; k <= n; ++k) FX[k - l] = a(i, k);
        double* vi = &v(l, i);
        for (size_t j = l; j <= n; ++j) vi[j - l] = (FX[j - l] / FX[0]) / g;
        for (size_t j = l; j <= n; ++j) {
          double* vj = &v(l, j);
          mi::Axpy(mi::DotPlain(FX.data(), vj, len), vi, vj, len);
        }
      }
      for (size_t j = l; j <= n; ++j) {
        v(i, j) = 0.0;
        v(j, i) = 0.0;
      }
    }
    v(i, i) = 1.0;
    g = FRv1[i];
    l = i;
  }
  return true;
}

bool TSvdDirect::LeftTransforms() {
  const size_t m = FM, n = FN;
  for (size_t i = n; i >= 1; --i) {
    if (!Step()) return false;
    const size_t l = i + 1;
    const double g = FW[i];
    if (i > m) continue;  // a row outside U: nothing to read or store
    if (i < n)
      for (size_t j = l; j <= n; ++j) a(i, j) = 0.0;
    double* ci = &a(i, i);
    const size_t len = m - i + 1;
    if (g != 0.0) {
      const double ginv = 1.0 / g;
      if (i != n)
        for (size_t j = l; j <= n; ++j) {
          double* cj = &a(i, j);
          const double s = mi::DotPlain(ci + 1, cj + 1, m - i);
          const double f = (s / ci[0]) * ginv;
          mi::Axpy(f, ci, cj, len);
        }
      for (size_t k = 0; k < len; ++k) ci[k] = ci[k] * ginv;
    } else {
      std::fill(ci, ci + len, 0.0);
    }
    ci[0] = ci[0] + 1.0;
  }
  return true;
}

bool TSvdDirect::Diagonalise() {
  const size_t n = FN;
  const double anorm = FAnorm;
  std::vector<double>& rv1 = FRv1;
  std::vector<double>& w = FW;
  double g = 0, s = 0, f = 0, h = 0;
  bool result = true;
  for (size_t k = n; k >= 1; --k) {
    if (!Step()) return false;
    for (int its = 1; its <= 30; ++its) {
      bool flag = true;
      size_t l;
      for (l = k; l >= 1; --l) {
        if (std::fabs(rv1[l]) + anorm == anorm) {
          flag = false;
          break;
        }
        // Should the search get as far as l = 1 here, w[0] is the spare element that the 1-based
        // vectors carry.
        if (std::fabs(w[l - 1]) + anorm == anorm) break;
      }
      if (l < 1) {
        l = 1;
        flag = false;
      }
      size_t nm = l - 1;
      if (flag) {
        double c = 0.0;
        s = 1.0;
        for (size_t i = l; i <= k; ++i) {
          f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm != anorm) {
            g = w[i];
            h = std::sqrt(f * f + g * g);
            w[i] = h;
            c = g / h;
            s = -f / h;
            // Only logged: no decision in this phase reads U or V, so their cells may lag behind
            // until a flush.
            Rotate(FLogU, nm, i, c, s);
          }
        }
      }
      double z = w[k];
      if (l == k) {
        if (z < 0.0) {
          w[k] = -z;
          Rotate(FLogV, k, 0, 0, 0);
        }
        break;
      }
      if (its == 30) result = false;
      double x0 = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      h = rv1[k];
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = std::sqrt(f * f + 1.0);
      f = ((x0 - z) * (x0 + z) + h * ((y / (f + SvdSign(g, f))) - h)) / x0;
      double c = 1.0;
      s = 1.0;
      for (size_t j = l; j <= nm; ++j) {
        const size_t i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = std::sqrt(f * f + h * h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x0 * c + g * s;
        g = g * c - x0 * s;
        h = y * s;
        y = y * c;
        Rotate(FLogV, j, i, c, s);
        z = std::sqrt(f * f + h * h);
        w[j] = z;
        if (z != 0.0) {
          c = f / z;
          s = h / z;
        }
        f = c * g + s * y;
        x0 = c * y - s * g;
        Rotate(FLogU, j, i, c, s);
      }
      rv1[l] = 0.0;
      rv1[k] = f;
      w[k] = x0;
    }
  }
  return result;
}

}  // namespace

bool SvdDecompose(TMatrix* U, TMatrix* V, TVector* W) {
  if (U == nullptr || V == nullptr || W == nullptr) return false;
  const int m = U->NrOfRows(), n = U->NrOfColumns();
  // The work vectors are allocated in the constructors and the logs grow during the run, so the
  // whole computation is inside the try, and callers see one exception type for memory failures.
  try {
    // Straight on the buffers when nobody listens and V and W have their documented sizes.
    if (U->OnChange || V->OnChange || W->OnChange || U == V || V->NrOfColumns() != n || V->NrOfRows() != n ||
        W->NrOfElem() != n)
      return TSvdByCells(*U, *V, *W).Run();
    TSvdDirect svd(mi::Access::Cells(*U).data(), static_cast<size_t>(m), static_cast<size_t>(n),
                   mi::Access::Cells(*V).data());
    const bool result = svd.Run();
    // W is stored even when the result is false. After an abort in the reduction, the elements
    // past Written() keep what the caller had in them.
    for (size_t i = 1; i <= svd.Written(); ++i) W->SetVal(static_cast<int>(i), svd.W(i));
    return result;
  } catch (const std::bad_alloc&) {
    throw EQELMatrixError("SvdDecompose: not enough memory on heap");
  } catch (const std::length_error&) {
    throw EQELMatrixError("SvdDecompose: not enough memory on heap");
  }
}

}  // namespace qel
