// The lane sums of CalcCovar (internal/covarkernels.h): a portable version and an AVX2 version
// that makes the same fused multiply-adds in the same order. Result cells are taken in tiles of
// four rows by two columns, whose eight accumulators stay in registers over the chunk.
#include <cmath>
#include <cstddef>

#include "qel/math/Qel_datatable/internal/covarkernels.h"
#include "qel/platform/rtl/simd.h"

namespace qel::datatable_internal {

namespace {

// The accumulators of the tile whose first cell is (i, j): (i + q, j + s) at Tile(q, s).
inline double* CovarTileCell(double* Acc, size_t I0, size_t Stride, size_t i, size_t j, size_t q, size_t s) {
  // Row I0 is the first row held in Acc, and each cell takes four neighbouring doubles, one per
  // lane. With I0 = 8 and Stride = 12, cell (9, 3) starts at ((9 - 8) * 12 + 3) * 4 = 60.
  return Acc + ((i + q - I0) * Stride + j + s) * 4;
}

// Adds to what Acc already holds, so sums carry on from one call to the next and must start from
// cleared cells. Rows has to be a multiple of four, because each step reads four values; I1 - I0
// likewise, because a tile always covers four full rows. Stride must reach past the last column
// touched, which is I1 - 1.
void AddLowerProductsPortable(const double* P, const double* Q, size_t Rows, size_t I0, size_t I1, size_t Stride,
                              double* Acc) {
  // The tiles of row block i run to column i + 3, so those on the diagonal also fill a few cells
  // above it: i = 4 takes columns 0 to 7, including cell (4, 7).
  for (size_t i = I0; i < I1; i += 4)
    for (size_t j = 0; j < i + 4; j += 2)
      for (size_t q = 0; q < 4; ++q)
        for (size_t s = 0; s < 2; ++s) {
          const double* p = P + (i + q) * Rows;
          const double* y = Q + (j + s) * Rows;
          double* a = CovarTileCell(Acc, I0, Stride, i, j, q, s);
          // Lane l collects the rows whose index leaves remainder l when divided by four; with
          // Rows = 8, lane 1 gets rows 1 and 5. Adding into a single sum instead would round
          // differently from the vector version.
          for (size_t r = 0; r < Rows; r += 4)
            for (size_t l = 0; l < 4; ++l) a[l] = std::fma(p[r + l], y[r + l], a[l]);
        }
}

// Same tiling and size rules as the products, but both factors come from X, and V holds an
// optional weight for each value of X in the same layout.
void AddLowerSquaredDiffsPortable(const double* X, const double* V, size_t Rows, size_t I0, size_t I1, size_t Stride,
                                  double* Acc) {
  for (size_t i = I0; i < I1; i += 4)
    for (size_t j = 0; j < i + 4; j += 2)
      for (size_t q = 0; q < 4; ++q)
        for (size_t s = 0; s < 2; ++s) {
          const double* x = X + (i + q) * Rows;
          const double* y = X + (j + s) * Rows;
          // A null V means unweighted, so no offset may be formed from it.
          const double* vx = V ? V + (i + q) * Rows : nullptr;
          const double* vy = V ? V + (j + s) * Rows : nullptr;
          double* a = CovarTileCell(Acc, I0, Stride, i, j, q, s);
          for (size_t r = 0; r < Rows; r += 4)
            for (size_t l = 0; l < 4; ++l) {
              const double d = x[r + l] - y[r + l];
              // The grouping d * (vx * vy), then times d inside the fused step, matches the AVX2
              // code; regrouping can change the last bits. With d = 3 and weights 2 and 0.5 the
              // lane grows by 9.
              a[l] = std::fma(V ? d * (vx[r + l] * vy[r + l]) : d, d, a[l]);
            }
        }
}

#if QEL_CPU_X86
QEL_TARGET_V3 void AddLowerProductsAvx2(const double* P, const double* Q, size_t Rows, size_t I0, size_t I1,
                                        size_t Stride, double* Acc) {
  for (size_t i = I0; i < I1; i += 4) {
    const double* p0 = P + i * Rows;
    const double* p1 = p0 + Rows;
    const double* p2 = p1 + Rows;
    const double* p3 = p2 + Rows;
    for (size_t j = 0; j < i + 4; j += 2) {
      const double* y0 = Q + j * Rows;
      const double* y1 = y0 + Rows;
      // Only s = 0 is looked up; the cell for s = 1 follows four doubles later.
      double* c0 = CovarTileCell(Acc, I0, Stride, i, j, 0, 0);
      double* c1 = CovarTileCell(Acc, I0, Stride, i, j, 1, 0);
      double* c2 = CovarTileCell(Acc, I0, Stride, i, j, 2, 0);
      double* c3 = CovarTileCell(Acc, I0, Stride, i, j, 3, 0);
      // Loading the earlier sums, rather than starting at zero, is what lets chunks accumulate.
      __m256d a00 = _mm256_loadu_pd(c0), a01 = _mm256_loadu_pd(c0 + 4);
      __m256d a10 = _mm256_loadu_pd(c1), a11 = _mm256_loadu_pd(c1 + 4);
      __m256d a20 = _mm256_loadu_pd(c2), a21 = _mm256_loadu_pd(c2 + 4);
      __m256d a30 = _mm256_loadu_pd(c3), a31 = _mm256_loadu_pd(c3 + 4);
      for (size_t r = 0; r < Rows; r += 4) {
        const __m256d b0 = _mm256_loadu_pd(y0 + r), b1 = _mm256_loadu_pd(y1 + r);
        const __m256d x0 = _mm256_loadu_pd(p0 + r);
        a00 = _mm256_fmadd_pd(x0, b0, a00);
        a01 = _mm256_fmadd_pd(x0, b1, a01);
        const __m256d x1 = _mm256_loadu_pd(p1 + r);
        a10 = _mm256_fmadd_pd(x1, b0, a10);
        a11 = _mm256_fmadd_pd(x1, b1, a11);
        const __m256d x2 = _mm256_loadu_pd(p2 + r);
        a20 = _mm256_fmadd_pd(x2, b0, a20);
        a21 = _mm256_fmadd_pd(x2, b1, a21);
        const __m256d x3 = _mm256_loadu_pd(p3 + r);
        a30 = _mm256_fmadd_pd(x3, b0, a30);
        a31 = _mm256_fmadd_pd(x3, b1, a31);
      }
      // The sums reach memory only after the whole chunk, so Acc must not overlap P or Q.
      _mm256_storeu_pd(c0, a00);
      _mm256_storeu_pd(c0 + 4, a01);
      _mm256_storeu_pd(c1, a10);
      _mm256_storeu_pd(c1 + 4, a11);
      _mm256_storeu_pd(c2, a20);
      _mm256_storeu_pd(c2 + 4, a21);
      _mm256_storeu_pd(c3, a30);
      _mm256_storeu_pd(c3 + 4, a31);
    }
  }
}

QEL_TARGET_V3 void AddLowerSquaredDiffsAvx2(const double* X, const double* V, size_t Rows, size_t I0, size_t I1,
                                            size_t Stride, double* Acc) {
  for (size_t i = I0; i < I1; i += 4)
    for (size_t j = 0; j < i + 4; j += 2) {
      __m256d acc[4][2];
      for (size_t q = 0; q < 4; ++q)
        for (size_t s = 0; s < 2; ++s) acc[q][s] = _mm256_loadu_pd(CovarTileCell(Acc, I0, Stride, i, j, q, s));
      const double* y0 = X + j * Rows;
      const double* y1 = y0 + Rows;
      for (size_t r = 0; r < Rows; r += 4) {
        const __m256d b0 = _mm256_loadu_pd(y0 + r), b1 = _mm256_loadu_pd(y1 + r);
        if (V) {
          // Weights sit at the same offsets in V as their values in X.
          const __m256d u0 = _mm256_loadu_pd(V + j * Rows + r), u1 = _mm256_loadu_pd(V + (j + 1) * Rows + r);
          for (size_t q = 0; q < 4; ++q) {
            const __m256d x = _mm256_loadu_pd(X + (i + q) * Rows + r);
            const __m256d v = _mm256_loadu_pd(V + (i + q) * Rows + r);
            const __m256d d0 = _mm256_sub_pd(x, b0), d1 = _mm256_sub_pd(x, b1);
            acc[q][0] = _mm256_fmadd_pd(_mm256_mul_pd(d0, _mm256_mul_pd(v, u0)), d0, acc[q][0]);
            acc[q][1] = _mm256_fmadd_pd(_mm256_mul_pd(d1, _mm256_mul_pd(v, u1)), d1, acc[q][1]);
          }
        } else {
          for (size_t q = 0; q < 4; ++q) {
            const __m256d x = _mm256_loadu_pd(X + (i + q) * Rows + r);
            const __m256d d0 = _mm256_sub_pd(x, b0), d1 = _mm256_sub_pd(x, b1);
            acc[q][0] = _mm256_fmadd_pd(d0, d0, acc[q][0]);
            acc[q][1] = _mm256_fmadd_pd(d1, d1, acc[q][1]);
          }
        }
      }
      for (size_t q = 0; q < 4; ++q)
        for (size_t s = 0; s < 2; ++s) _mm256_storeu_pd(CovarTileCell(Acc, I0, Stride, i, j, q, s), acc[q][s]);
    }
}
#endif

using TLowerProducts = void(const double*, const double*, size_t, size_t, size_t, size_t, double*);

constexpr TCpuPath<TLowerProducts> kLowerProducts[] = {
#if QEL_CPU_X86
    {kCpuV3, &AddLowerProductsAvx2},
#endif
    {kCpuBaseline, &AddLowerProductsPortable}};

// The function type is shared with the products: X and V take the places of P and Q.
constexpr TCpuPath<TLowerProducts> kLowerSquaredDiffs[] = {
#if QEL_CPU_X86
    {kCpuV3, &AddLowerSquaredDiffsAvx2},
#endif
    {kCpuBaseline, &AddLowerSquaredDiffsPortable}};

}  // namespace

void AddLowerProducts(const double* P, const double* Q, size_t Rows, size_t I0, size_t I1, size_t Stride, double* Acc) {
  SelectCpuPath(kLowerProducts)(P, Q, Rows, I0, I1, Stride, Acc);
}

void AddLowerSquaredDiffs(const double* X, const double* V, size_t Rows, size_t I0, size_t I1, size_t Stride,
                          double* Acc) {
  SelectCpuPath(kLowerSquaredDiffs)(X, V, Rows, I0, I1, Stride, Acc);
}

}  // namespace qel::datatable_internal
