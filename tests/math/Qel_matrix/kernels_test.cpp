// The algebra kernels on every processor level against plain models of their documented order of
// operations: the results must agree to the bit.
#include "qel/math/Qel_matrix/internal/kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "qel/math/Qel_matrix/internal/lu.h"
#include "tests/support/bits.h"
#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

namespace mi = matrix_internal;

// The seed fixes the sequence, so a failing cell can be reproduced; different seeds keep the
// operands independent of each other.
std::vector<double> Random(size_t n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v) x = d(gen);
  return v;
}

// Bitwise equality (tells -0 from +0 and compares NaN).
::testing::AssertionResult SameCells(const std::vector<double>& a, const std::vector<double>& b) {
  // The sizes have to agree first, since the loop indexes both vectors by the length of a.
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes " << a.size() << " " << b.size();
  for (size_t i = 0; i < a.size(); ++i)
    if (!qeltest::SameBits(a[i], b[i]))
      return ::testing::AssertionFailure() << "cell " << i << ": " << a[i] << " vs " << b[i];
  return ::testing::AssertionSuccess();
}

// Models a dot product summed in eight lanes: element i goes to lane i % 8, and the tail is padded
// with zeros up to a multiple of 8. For n = 9 that makes 16 steps, with elements 0 and 8 in lane 0
// and a zero product added to the other lanes. Floating-point addition is not associative, so a
// bitwise comparison depends on both the lanes and the order in which they are folded.
double DotModel(const double* x, const double* y, size_t n, bool fused) {
  double l[8] = {};
  const size_t padded = (n + 7) / 8 * 8;
  for (size_t i = 0; i < padded; ++i) {
    const double a = i < n ? x[i] : 0.0, b = i < n ? y[i] : 0.0;
    l[i % 8] = fused ? std::fma(a, b, l[i % 8]) : l[i % 8] + a * b;
  }
  return ((l[0] + l[4]) + (l[2] + l[6])) + ((l[1] + l[5]) + (l[3] + l[7]));
}

TEST(MatrixKernels, DotsAxpyAndScaleMatchTheirModels) {
  const auto x = Random(300, 1), y = Random(300, 2);
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    // The offsets shift x by 0, 8 or 24 bytes while y stays put, so the operands differ in
    // alignment. The lengths sit on and around multiples of 8 and 16, where the tail handling
    // changes.
    for (size_t off : {0, 1, 3})
      for (size_t n : {0, 1, 5, 7, 8, 9, 15, 16, 17, 31, 64, 100, 257}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " offset " << off);
        EXPECT_TRUE(
            qeltest::SameBits(mi::DotPlain(x.data() + off, y.data(), n), DotModel(x.data() + off, y.data(), n, false)));
        // The vectors work in pairs that start equal: a, c and e go through the kernels, b, d and
        // f through the models.
        std::vector<double> a(y.begin(), y.begin() + static_cast<ptrdiff_t>(n)), b = a, c = a, d = a, e = a, f = a;
        mi::Axpy(0.37, x.data() + off, a.data(), n);
        mi::AxpyFused(-0.37, x.data() + off, c.data(), n);
        mi::Scale(1.7, e.data(), n);
        for (size_t i = 0; i < n; ++i) {
          b[i] = b[i] + 0.37 * x[off + i];
          // A fused step rounds once, the separate product and sum above twice, so the two
          // variants need models of their own.
          d[i] = std::fma(-0.37, x[off + i], d[i]);
          f[i] = f[i] * 1.7;
        }
        EXPECT_TRUE(SameCells(a, b));
        EXPECT_TRUE(SameCells(c, d));
        EXPECT_TRUE(SameCells(e, f));
      }
  });
}

TEST(MatrixKernels, NegativeZeroLanesAndSpecialValuesKeepTheirPlace) {
  // A lane that ends at -0 (a product that underflows to -0 beside a zero) and infinities must
  // come out alike.
  std::vector<double> x = {-1e-300, 1, 2, 3, 4, 5, 6, 7, 8, std::numeric_limits<double>::infinity()};
  std::vector<double> y = {1e-300, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    // Length 1 is the underflowing product alone, 9 adds 8 * 1 to the same lane, and 10 brings the
    // infinity into the next lane.
    for (size_t n : {1, 9, 10}) {
      EXPECT_TRUE(qeltest::SameBits(mi::DotPlain(x.data(), y.data(), n), DotModel(x.data(), y.data(), n, false))) << n;
    }
  });
}

TEST(MatrixKernels, GemvKeepsOneRunningSumPerRow) {
  // A is stored by columns of 70 cells. With n below 70 the kernel works on the top n rows and
  // still has to step 70 cells from one column to the next.
  const auto A = Random(70 * 40, 3), x = Random(40, 4), s0 = Random(70, 5);
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (size_t n : {1, 7, 8, 33, 70})
      for (size_t K : {0, 1, 13, 40}) {
        for (bool fused : {false, true}) {
          std::vector<double> s(s0.begin(), s0.begin() + static_cast<ptrdiff_t>(n)), model = s;
          if (fused)
            mi::GemvFused(A.data(), 70, n, x.data(), K, s.data());
          else
            mi::GemvPlain(A.data(), 70, n, x.data(), K, s.data());
          // The sums go on from the values already in s, in ascending k; with K = 0 they must come
          // back unchanged.
          for (size_t j = 0; j < n; ++j)
            for (size_t k = 0; k < K; ++k)
              model[j] = fused ? std::fma(A[j + k * 70], x[k], model[j]) : model[j] + A[j + k * 70] * x[k];
          EXPECT_TRUE(SameCells(s, model)) << n << " " << K << " " << fused;
        }
      }
  });
}

TEST(MatrixKernels, GemmKeepsOneFusedRunningSumPerCell) {
  // Sizes around the register blocks and past the blocks of k (256) and rows (128); A and B
  // plain or transposed.
  const auto A = Random(300 * 300, 9), B = Random(300 * 300, 10), C0 = Random(300 * 300, 11);
  struct Case {
    size_t M, N, K;
  };
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    // 257 and 300 exceed the block of k, 130 and 200 the block of rows. K = 0 is the empty
    // product: it must give zeros, or leave C as it was when subtracting.
    for (const Case c : {Case{1, 1, 1}, Case{16, 12, 5}, Case{17, 13, 0}, Case{37, 29, 300}, Case{130, 25, 257},
                         Case{8, 6, 9}, Case{3, 100, 40}, Case{200, 60, 30}})
      for (bool ta : {false, true})
        for (bool tb : {false, true})
          for (bool sub : {false, true}) {
            // The leading dimensions stay at 300 for all sizes, and the comparison covers the
            // whole of C, so a write outside the M x N corner is caught.
            const size_t lda = 300, ldb = 300, ldc = 300;
            std::vector<double> C(C0), model(C0);
            mi::Gemm(sub, c.M, c.N, c.K, A.data(), lda, ta, B.data(), ldb, tb, C.data(), ldc);
            for (size_t j = 0; j < c.N; ++j)
              for (size_t i = 0; i < c.M; ++i) {
                // Subtraction continues from the cell in C, while the plain product starts at 0
                // and must ignore what C held before.
                double s = sub ? model[i + j * ldc] : 0.0;
                for (size_t k = 0; k < c.K; ++k) {
                  // For a transposed operand the roles of row and column are swapped: k then runs
                  // down a column of A instead of along a row.
                  const double a = ta ? A[k + i * lda] : A[i + k * lda];
                  const double b = tb ? B[j + k * ldb] : B[k + j * ldb];
                  s = sub ? std::fma(-a, b, s) : std::fma(a, b, s);
                }
                model[i + j * ldc] = s;
              }
            EXPECT_TRUE(SameCells(C, model))
                << c.M << "x" << c.N << "x" << c.K << " trans " << ta << tb << " sub " << sub;
          }
  });
}

// B packed once serves products with its leading columns; a product can go on from the sums in C.
TEST(MatrixKernels, PackedProductsOnALeadingPartOfB) {
  const auto A = Random(300 * 300, 12), B = Random(300 * 40, 13);
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    // Chosen inside the level loop, because the packed size and the scratch size are asked of the
    // kernel that will use them.
    const mi::TGemmKernel g = mi::SelectGemmKernel();
    std::vector<double> bp(mi::PackedBSize(g, 40, 300)), work(mi::GemmScratchSize(g));
    mi::PackB(g, 40, 300, B.data(), 300, false, bp.data());
    for (size_t N : {1, 13, 40}) {
      std::vector<double> C(70 * N), model(70 * N);
      // The 40 is the width B was packed with and must stay 40 even when N is smaller. The second
      // flag, true here, starts the sums at zero.
      mi::GemmPacked(g, false, true, 70, N, 300, A.data(), 300, true, bp.data(), 40, C.data(), 70, work.data());
      mi::Gemm(false, 70, N, 300, A.data(), 300, true, B.data(), 300, false, model.data(), 70);
      EXPECT_TRUE(SameCells(C, model)) << N;
    }
    // Two halves of k, the second going on from the first.
    std::vector<double> C(70 * 40), model(70 * 40), bp1(mi::PackedBSize(g, 40, 150)), bp2(bp1.size());
    mi::PackB(g, 40, 150, B.data(), 300, false, bp1.data());
    // B holds k down its columns, so moving the pointer by 150 cells selects the second half of k.
    mi::PackB(g, 40, 150, B.data() + 150, 300, false, bp2.data());
    mi::GemmPacked(g, false, true, 70, 40, 150, A.data(), 300, true, bp1.data(), 40, C.data(), 70, work.data());
    // A is read transposed, so its k also runs down the columns and takes the same shift of 150.
    // The second flag is false: the sums continue from C, which is what keeps the result
    // bit-identical to one pass over all 300; adding two finished halves would round differently.
    mi::GemmPacked(g, false, false, 70, 40, 150, A.data() + 150, 300, true, bp2.data(), 40, C.data(), 70, work.data());
    mi::Gemm(false, 70, 40, 300, A.data(), 300, true, B.data(), 300, false, model.data(), 70);
    EXPECT_TRUE(SameCells(C, model));
  });
}

TEST(MatrixKernels, RotationsApplyInOrderToEveryRow) {
  const size_t rows = 300, cols = 9;
  const auto M0 = Random(rows * cols, 12);
  // Random pairs and negations, chains of neighbours (j, j + 1), (j + 1, j + 2), ... and fans
  // (a, i), (a, i + 1), ..., as the decomposition logs them.
  std::vector<mi::TRotation> ops;
  std::mt19937 gen(13);
  for (int k = 0; k < 600; ++k) {
    const double t = 0.01 * k;
    // The kind changes every 50 steps, which gives runs long enough for operations to be grouped,
    // and transitions between the kinds.
    const int kind = k / 50 % 3;
    if (kind == 0) {
      const int32_t a = static_cast<int32_t>(gen() % cols);
      int32_t b = static_cast<int32_t>(gen() % cols);
      // A negative B marks a negation of column A, for which c and s are not used. It also keeps a
      // column from being rotated with itself.
      if (b == a) b = -1;  // a negation
      ops.push_back({a, b, std::cos(t), std::sin(t)});
    } else if (kind == 1) {
      // j stays within 0..7, so its neighbour j + 1 is at most 8, the last of the nine columns.
      const int32_t j = k % 8;
      ops.push_back({j, j + 1, std::cos(t), std::sin(t)});
      if (k % 7 == 0) ops.push_back({j + 1, -1, 0, 0});
    } else {
      ops.push_back({2, static_cast<int32_t>(3 + k % 6), std::cos(t), -std::sin(t)});
    }
  }
  std::vector<double> model(M0);
  for (const auto& op : ops)
    for (size_t r = 0; r < rows; ++r) {
      double& x = model[r + static_cast<size_t>(op.A) * rows];
      if (op.B < 0) {
        x = -x;
        continue;
      }
      double& y = model[r + static_cast<size_t>(op.B) * rows];
      // Both old values are needed for both results, so they are read before x is overwritten.
      const double xv = x, yv = y;
      x = xv * op.c + yv * op.s;
      y = yv * op.c - xv * op.s;
    }
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    // Only the first used rows may change, and the rest must still equal M0. Rows do not affect
    // one another, so the model computed for all 300 rows also serves the shorter runs.
    for (size_t used : {rows, size_t{5}, size_t{64}, size_t{96}}) {
      std::vector<double> M(M0);
      mi::ApplyRotations(M.data(), rows, used, ops.data(), ops.size());
      for (size_t c = 0; c < cols; ++c)
        for (size_t r = 0; r < rows; ++r)
          ASSERT_TRUE(qeltest::SameBits(M[r + c * rows], r < used ? model[r + c * rows] : M0[r + c * rows]))
              << r << " " << c;
    }
  });
}

// L U reproduces the matrix, U is upper triangular, L a row permutation of a unit lower
// triangle, and the product of U's diagonal is the determinant; the same on every level.
TEST(MatrixKernels, LUFactorsReproduceTheMatrix) {
  for (size_t n : {1, 2, 3, 17, 40, 90}) {
    auto A = Random(n * n, static_cast<unsigned>(n));
    std::vector<double> L0, U0;
    qeltest::ForEachCpuLevel([&](TCpuLevel level) {
      std::vector<double> L, U;
      ASSERT_EQ(mi::LUDecompose(A.data(), n, L, U), 0);
      // The baseline has to be visited first: until then L0 and U0 are empty, and the comparison
      // in the other branch would fail on the sizes.
      if (level == cpuBaseline) {
        L0 = L;
        U0 = U;
      } else {
        EXPECT_TRUE(SameCells(L, L0));
        EXPECT_TRUE(SameCells(U, U0));
      }
      double worst = 0;
      for (size_t j = 0; j < n; ++j)
        for (size_t i = 0; i < n; ++i) {
          double s = 0;
          // The sum runs over all k because L has its rows permuted and is not triangular as
          // stored.
          for (size_t k = 0; k < n; ++k) s += L[i + k * n] * U[k + j * n];
          worst = std::max(worst, std::fabs(s - A[i + j * n]));
          if (i > j) {
            EXPECT_EQ(U[i + j * n], 0.0);
          }
        }
      // The allowed error grows with the size, from 1e-12 for n = 1 to 9e-11 for n = 90.
      EXPECT_LT(worst, 1e-12 * static_cast<double>(n)) << n;
      double det = 1;
      for (size_t i = 0; i < n; ++i) det *= U[i + i * n];
      // Bitwise equality fixes the order of multiplication, down the diagonal starting from 1. It
      // also means that U's diagonal already carries the sign of the row exchanges.
      EXPECT_TRUE(qeltest::SameBits(det, mi::LUDeterminant(A.data(), n)));
    });
  }
}

TEST(MatrixKernels, LUDeterminantSignAndSingularMatrices) {
  struct Case {
    size_t n;
    std::vector<double> cells;  // column by column
    double det;
    int code;
  };
  // The permutation matrices check the sign: one exchange gives -1, the cyclic one needs two and
  // gives 1. {1, 2, 2, 4} has 1 * 4 - 2 * 2 = 0 and the last 3 x 3 a zero column, so both are
  // singular and return -3. Size 0 is refused with -1.
  for (const Case& c : {Case{2, {0, 1, 1, 0}, -1, 0}, Case{2, {1, 2, 2, 4}, 0, -3}, Case{2, {3, 0, 0, 2}, 6, 0},
                        Case{3, {0, 0, 1, 0, 1, 0, 1, 0, 0}, -1, 0}, Case{3, {0, 1, 0, 0, 0, 1, 1, 0, 0}, 1, 0},
                        Case{3, {1, 2, 3, 0, 0, 0, 4, 5, 6}, 0, -3}, Case{0, {}, 0, -1}}) {
    std::vector<double> L, U;
    EXPECT_EQ(mi::LUDecompose(c.cells.data(), c.n, L, U), c.code) << c.n;
    // The determinant is 0 for a singular matrix and for size 0 alike; the code from LUDecompose
    // is what tells them apart.
    EXPECT_EQ(mi::LUDeterminant(c.cells.data(), c.n), c.det) << c.n;
  }
}

}  // namespace
}  // namespace qel
