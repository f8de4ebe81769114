/*
 * Tests the storage of pairs in TCurveFit and the regression models fitted to them. Pairs go in
 * through the small entry helpers, a fit runs either by its own method or through CalcRegModel,
 * and the outcome is read back from ModelPar, FitQual, Evaluate, Residual and Predict, with Peek
 * showing the internal sums, capacity, flags and held model. Expected values come from the
 * included reference tables, from data built out of exact models, or from a second fitter that got
 * the same pairs afresh. Positions in the fitter count from 1, those in the vectors and arrays
 * from 0. The abort and reuse tests also depend on the globals AbortMathProc and ProcStat, which
 * the fits themselves change.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_math2/internal/curvefit_peek.h"
#include "tests/math/Qel_math2/helpers.h"

namespace qel {
namespace {

#include "tests/math/Qel_math2/curvefit_refs.inc"

using Peek = math2_internal::TCurveFitPeek;

struct TPair {
  double x, y;
};

// Enters the pairs in order, so element i of the vector becomes pair i + 1 of a fitter that was
// empty before.
void Enter(TCurveFit& f, const std::vector<TPair>& Pairs) {
  for (const TPair& p : Pairs) f.EnterStatValue(p.x, p.y);
}

// Both arrays share the one N, so x and y tables of different lengths do not compile.
template <size_t N>
void EnterArrays(TCurveFit& f, const double (&x)[N], const double (&y)[N]) {
  for (size_t i = 0; i < N; ++i) f.EnterStatValue(x[i], y[i]);
}

// Runs F and gives the message of the EQELMath2Error it raises ("" when none).
template <class F>
std::string MessageOf(F&& Fn) {
  // Only EQELMath2Error is turned into text; an exception of another type leaves the helper and
  // fails the test. Since "" means that nothing was raised, comparing with "" serves as a check
  // for success.
  try {
    Fn();
  } catch (const EQELMath2Error& e) {
    return e.Message();
  }
  return "";
}

// |a - b| within Tol relative to the larger magnitude, absolute below 1.
void ExpectClose(double a, double b, double Tol, const std::string& What) {
  // With Tol = 1e-10, values near 200 may differ by about 2e-8, while values near 0.001 may still
  // differ by 1e-10, because the scale never drops below 1. Very small quantities therefore need
  // another comparison. A NaN on either side fails, since the comparison is then false.
  EXPECT_LE(std::fabs(a - b), Tol * std::max({1.0, std::fabs(a), std::fabs(b)})) << What << ": " << a << " vs " << b;
}

TEST(CurveFit, FreshFitterIsEmpty) {
  TCurveFit f;
  EXPECT_EQ(f.NumData(), 0);
  // The empty range is inverted, minimum above maximum, so the first ordinary value entered can
  // replace both limits without a special case.
  EXPECT_EQ(f.MinX(), DBL_MAX);
  EXPECT_EQ(f.MaxX(), -DBL_MAX);
  EXPECT_EQ(f.MinY(), DBL_MAX);
  EXPECT_EQ(f.MaxY(), -DBL_MAX);
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(f.ModelPar(1, i), 0.0);
    // Set 2 holds the p-values of the coefficients. As -1 cannot be a probability, it marks a slot
    // for which none was computed.
    EXPECT_EQ(f.ModelPar(2, i), -1.0);
  }
  // Only sets 1 and 2 exist; another set number answers -1 and does not raise.
  EXPECT_EQ(f.ModelPar(0, 0), -1.0);
  EXPECT_EQ(f.ModelPar(3, 0), -1.0);
  EXPECT_EQ(f.FitQual(), 0.0);
  EXPECT_EQ(f.PolyOrder(), 0);
  EXPECT_EQ(Peek::RegModel(f), rmNone);
  EXPECT_EQ(Peek::ErrIndic(f), 0);
  EXPECT_EQ(Peek::Rows(f), 1000);
  EXPECT_EQ(f.Residual(1), 0.0);
  EXPECT_EQ(f.StdDevResid(), 0.0);
}

TEST(CurveFit, TablesOfTheModels) {
  EXPECT_EQ(IDS_REGMODEL[rmNone], "rmNone");
  EXPECT_EQ(IDS_REGMODEL[rmHoerl], "rmHoerl");
  EXPECT_EQ(IDS_REGMODEL[rmLinearOrigin], "rmLinearOrigin");
  EXPECT_EQ(REG_MINDP[rmLinear], 2);
  EXPECT_EQ(REG_MINDP[rmCircle], 3);
  // A polynomial has no fixed minimum, as the need grows with the order: further down, order 2 is
  // refused with two pairs, and CalcPolyFit accepts it with three.
  EXPECT_EQ(REG_MINDP[rmCenteredPoly], -1);
  EXPECT_EQ(REG_MINDP[rmLinearOrigin], 2);
}

TEST(CurveFit, DataMatrixGrowsByAThousandRows) {
  TCurveFit f;
  // EnterStatValue returns the position of the new pair, which is also the new count. Pair 1001 is
  // the first that does not fit into the initial 1000 rows and so forces the growth checked next.
  for (int i = 1; i <= 1001; ++i) EXPECT_EQ(f.EnterStatValue(i, -i), i);
  EXPECT_EQ(Peek::Rows(f), 2000);
  EXPECT_EQ(f.DataX(1001), 1001.0);
  EXPECT_EQ(f.DataY(1001), -1001.0);
  // Row 1002 is allocated by now but holds no pair. Reading is limited by the number of pairs, not
  // by the capacity, and gives 0 outside it.
  EXPECT_EQ(f.DataX(1002), 0.0);
  EXPECT_EQ(f.DataX(0), 0.0);
  EXPECT_EQ(f.MinX(), 1.0);
  EXPECT_EQ(f.MaxY(), -1.0);
  // Init keeps the capacity and empties every cell.
  f.Init();
  // The capacity survives Init, so old values would still be there if the cells were not cleared;
  // the next check looks at the raw cell because DataX would hide it behind the count.
  EXPECT_EQ(Peek::Rows(f), 2000);
  EXPECT_EQ(Peek::Cell(f, 1, 5), 0.0);
  EXPECT_EQ(f.NumData(), 0);
}

// Pairs that go through every guard of the running sums: zeros, negatives, tiny values.
std::vector<TPair> GuardPairs() {
  // The order matters: the flip test reads pair 3 and expects {-2, 3}. The value 1e-31 is positive
  // but lies below the threshold at which the guards treat a number as zero.
  return {{0.0, 1.0}, {1.0, 0.0}, {-2.0, 3.0}, {2.0, -3.0}, {1e-31, 5.0}, {4.0, 1e-31}, {-1.0, -1.0}, {0.5, 2.0}};
}

TEST(CurveFit, ErrorIndicatorNamesTheGuardsMet) {
  const struct {
    TPair p;
    TCurveFitErrors flags;
  } cases[] = {
      {{1.0, 2.0}, 0},
      {{0.0, 2.0}, (1 << cfeXLE0) | (1 << cfeXEQ0)},
      {{-1.0, 2.0}, 1 << cfeXLE0},
      {{2.0, -1.0}, 1 << cfeYLE0},
      {{2.0, 0.0}, (1 << cfeYLE0) | (1 << cfeYEQ0)},
      {{2.0, 1e-31}, (1 << cfeYEQ0) | (1 << cfeYLE0)},
      {{1e-31, 2.0}, 1 << cfeXEQ0},
  };
  // The flags are not symmetric for tiny positive values: y = 1e-31 sets both the zero and the
  // not-positive flag, whereas x = 1e-31 sets the zero flag alone. A negative value sets only the
  // not-positive flag.
  for (const auto& c : cases) {
    TCurveFit f;
    f.EnterStatValue(c.p.x, c.p.y);
    EXPECT_EQ(Peek::ErrIndic(f), c.flags) << c.p.x << ", " << c.p.y;
    // A removal leaves the indicator; Init clears it.
    f.RemoveStatValue(1);
    // The indicator records what was met since the last Init, not what the remaining pairs
    // contain, so it stays set even when no pair is left.
    EXPECT_EQ(Peek::ErrIndic(f), c.flags);
    f.Init();
    EXPECT_EQ(Peek::ErrIndic(f), 0);
  }
}

TEST(CurveFit, RemovalMovesThePairsDownAndUndoesTheirSums) {
  TCurveFit f, ref;
  std::vector<TPair> pairs;
  // x stays within 1 to 11 and y within 1 to 7, so no guard substitutes a value and the sums can
  // be compared with a tight relative tolerance.
  for (int i = 1; i <= 400; ++i) pairs.push_back({std::sin(i * 0.37) * 5 + 6, std::cos(i * 0.11) * 3 + 4});
  Enter(f, pairs);
  f.RemoveStatValue(300);
  ASSERT_EQ(f.NumData(), 399);
  for (int i = 300; i <= 399; ++i) {
    // Pair 300 was pairs[299]. After its removal each later pair sits one place lower, so position
    // i now holds the element with the 0-based index i: position 300 holds pairs[300], formerly
    // pair 301.
    EXPECT_EQ(f.DataX(i), pairs[static_cast<size_t>(i)].x);
    EXPECT_EQ(f.DataY(i), pairs[static_cast<size_t>(i)].y);
  }
  // Index 299 is the pair removed above as number 300; the reference fitter must lack exactly that
  // one.
  pairs.erase(pairs.begin() + 299);
  Enter(ref, pairs);
  const auto a = Peek::Sums(f), b = Peek::Sums(ref);
  for (size_t k = 0; k < a.size(); ++k) ExpectClose(a[k], b[k], 1e-12, "sum " + std::to_string(k));
  // Out of range: nothing but the caches.
  f.RemoveStatValue(0);
  // With 399 pairs left, 400 is the first position past the end, and 0 is the one before the
  // start.
  f.RemoveStatValue(400);
  EXPECT_EQ(f.NumData(), 399);
}

TEST(CurveFit, RemovalTakesOutTheSubstitutesItPutIn) {
  TCurveFit f, ref;
  const std::vector<TPair> base = {{1.5, 2.5}, {3.0, 0.25}, {2.0, 7.0}};
  Enter(f, base);
  Enter(ref, base);
  Enter(f, GuardPairs());
  // Position 4 is right each time: a removal moves the later pairs down, so the next guard pair
  // arrives there. After eight rounds only the three base pairs remain.
  for (size_t i = 0; i < GuardPairs().size(); ++i) f.RemoveStatValue(4);
  EXPECT_EQ(f.NumData(), 3);
  // The substitutes reach uc_MaxReal^2: what is left must be within its rounding.
  const auto a = Peek::Sums(f), b = Peek::Sums(ref);
  const double M2 = uc_MaxReal * uc_MaxReal;
  // The tolerance is absolute and scaled by the largest substitute. Adding and subtracting a term
  // of size M2 can leave an error of about 1e-16 * M2 in a sum, however small the sum of the base
  // pairs is.
  for (size_t k = 0; k < a.size(); ++k) EXPECT_LE(std::fabs(a[k] - b[k]), 1e-14 * M2) << "sum " << k;
}

TEST(CurveFit, FlipTwiceRestoresEverySumAndPair) {
  TCurveFit f;
  Enter(f, GuardPairs());
  const auto before = Peek::Sums(f);
  const double mx = f.MeanX(), my = f.MeanY(), minx = f.MinX(), maxy = f.MaxY();
  f.FlipXY();
  EXPECT_EQ(f.MeanX(), my);
  EXPECT_EQ(f.MeanY(), mx);
  EXPECT_EQ(f.MinY(), minx);
  EXPECT_EQ(f.MaxX(), maxy);
  EXPECT_EQ(f.DataX(3), 3.0);  // the y of pair 3
  EXPECT_EQ(f.DataY(3), -2.0);
  // Negation is exact in floating point, so the mean difference can be compared without a
  // tolerance.
  EXPECT_EQ(f.MeanDiff(), -(mx - my));
  // Away from the guards' thresholds the flipped sums are those of the flipped pairs entered
  // afresh (a y in (0, 1e-30] keeps ln x ln y out of a sum that its flipped pair enters).
  const std::vector<TPair> plain = {{1.5, 2.0}, {-2.0, 3.0}, {2.5, -3.0}, {-1.0, -4.0}, {0.25, 8.0}};
  TCurveFit p, g;
  Enter(p, plain);
  for (const TPair& q : plain) g.EnterStatValue(q.y, q.x);
  p.FlipXY();
  const auto flipped = Peek::Sums(p), fresh = Peek::Sums(g);
  for (size_t k = 0; k < flipped.size(); ++k) ExpectClose(flipped[k], fresh[k], 1e-14, "sum " + std::to_string(k));
  f.FlipXY();
  const auto after = Peek::Sums(f);
  // Exact equality is asked for here, unlike the comparison with fresh sums: flipping twice may
  // not add any rounding, even with the huge substitutes in the sums.
  for (size_t k = 0; k < after.size(); ++k) EXPECT_EQ(after[k], before[k]) << "sum " << k;
  for (size_t i = 0; i < GuardPairs().size(); ++i) {
    EXPECT_EQ(f.DataX(static_cast<int>(i) + 1), GuardPairs()[i].x);
    EXPECT_EQ(f.DataY(static_cast<int>(i) + 1), GuardPairs()[i].y);
  }
}

TEST(CurveFit, LinearFits) {
  TCurveFit f;
  Enter(f, {{1, 2}, {2, 4}, {3, 6}});
  double k = -1, d = -1, q = -1;
  f.CalcLinFit(k, d, q);
  EXPECT_DOUBLE_EQ(k, 2.0);
  EXPECT_NEAR(d, 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(q, 1.0);
  EXPECT_DOUBLE_EQ(f.FitQual(), 1.0);
  EXPECT_NEAR(f.ModelPar(1, 0), 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(f.ModelPar(1, 1), 2.0);
  // The straight line reports no p-values, so set 2 keeps its marker.
  EXPECT_EQ(f.ModelPar(2, 0), -1.0);
  EXPECT_DOUBLE_EQ(f.Evaluate(10), 20.0);

  // All y equal: slope 0, quality 1.
  TCurveFit g;
  Enter(g, {{1, 5}, {2, 5}, {4, 5}});
  g.CalcLinFit(k, d, q);
  // With constant y the total sum of squares is 0 and R2 would be 0 / 0. The fit defines the
  // quality as 1, because the horizontal line meets every point.
  EXPECT_EQ(k, 0.0);
  EXPECT_DOUBLE_EQ(d, 5.0);
  EXPECT_EQ(q, 1.0);

  // A large offset in x costs no digits: the fit works on deviations from the means.
  TCurveFit h;
  // The squares of these x are about 1e16, above 2^53, where a double no longer resolves single
  // units. Sums of raw squares would lose the spread of 0 to 9 altogether.
  for (int i = 0; i < 10; ++i) h.EnterStatValue(1e8 + i, 3.0 - 0.5 * i);
  h.CalcLinFit(k, d, q);
  EXPECT_NEAR(k, -0.5, 1e-12);
  EXPECT_NEAR(q, 1.0, 1e-12);

  // Against the least-squares reference (polynomial of order 1).
  TCurveFit r;
  EnterArrays(r, kPolyX, kPolyY);
  r.CalcLinFit(k, d, q);
  ExpectClose(k, kPolyRefs[1].Coeff[1], 1e-12, "k");
  ExpectClose(d, kPolyRefs[1].Coeff[0], 1e-12, "d");
  ExpectClose(q, kPolyRefs[1].R2, 1e-12, "R2");
  // The line through the origin overwrites k and q and becomes the held model, with its intercept
  // slot at 0. The Evaluate check below relies on k being the new slope.
  r.CalcLinFitThroughOrigin(k, q);
  ExpectClose(k, kOriginSlope, 1e-13, "origin k");
  ExpectClose(q, kOriginR2, 1e-13, "origin R2");
  EXPECT_EQ(r.ModelPar(1, 0), 0.0);
  EXPECT_DOUBLE_EQ(r.Evaluate(3.0), 3.0 * k);
  double k0 = 0, k1 = 0, k2 = 0;
  r.CalcParabolFit(k0, k1, k2, q);
  ExpectClose(k0, kPolyRefs[2].Coeff[0], 1e-12, "k0");
  ExpectClose(k1, kPolyRefs[2].Coeff[1], 1e-12, "k1");
  ExpectClose(k2, kPolyRefs[2].Coeff[2], 1e-12, "k2");
  ExpectClose(q, kPolyRefs[2].R2, 1e-12, "parabola R2");
}

TEST(CurveFit, ParabolaThroughExactPoints) {
  TCurveFit f;
  for (double x : {-2.0, -1.0, 0.5, 1.0, 3.0, 4.0}) f.EnterStatValue(x, 2 + 0.5 * x - 0.3 * x * x);
  double k0 = 0, k1 = 0, k2 = 0, q = 0;
  f.CalcParabolFit(k0, k1, k2, q);
  EXPECT_NEAR(k0, 2.0, 1e-13);
  EXPECT_NEAR(k1, 0.5, 1e-13);
  EXPECT_NEAR(k2, -0.3, 1e-13);
  EXPECT_NEAR(q, 1.0, 1e-13);
  EXPECT_EQ(Peek::RegModel(f), rmParabolic);
  // At x = 2 the terms are 2 + 0.5 * 2 - 0.3 * 4 = 1.8.
  EXPECT_NEAR(f.Evaluate(2.0), 2 + 1 - 1.2, 1e-13);
}

TEST(CurveFit, FitsRefuseWithTheirMessages) {
  // Each case wraps its fit in a function because the fits differ in their parameters; the loop
  // then treats them alike.
  const struct {
    std::vector<TPair> pairs;
    std::function<void(TCurveFit&)> fit;
    const char* message;
  } cases[] = {
      {{{1, 2}},
       [](TCurveFit& f) {
         double k, d, q;
         f.CalcLinFit(k, d, q);
       },
       "CalcLinFit: not enough data points"},
      {{{1, 2}, {1, 3}, {1, 4}},
       [](TCurveFit& f) {
         double k, d, q;
         f.CalcLinFit(k, d, q);
       },
       "CalcLinFit: slope is infinite"},
      {{{1, 2}},
       [](TCurveFit& f) {
         double k, q;
         f.CalcLinFitThroughOrigin(k, q);
       },
       "CalcLinFitThroughOrigin: not enough data points"},
      {{{0, 2}, {0, 3}},
       [](TCurveFit& f) {
         double k, q;
         f.CalcLinFitThroughOrigin(k, q);
       },
       "CalcLinFitThroughOrigin: slope is infinite"},
      {{{1, 0}, {2, 0}},
       [](TCurveFit& f) {
         double k, q;
         f.CalcLinFitThroughOrigin(k, q);
       },
       "CalcLinFitThroughOrigin: slope is undefined"},
      {{{1, 2}, {2, 3}},
       [](TCurveFit& f) {
         double a, b, c, q;
         f.CalcParabolFit(a, b, c, q);
       },
       "CalcParabolFit: not enough data points"},
      {{{1, 2}, {2, 3}},
       [](TCurveFit& f) {
         double r, x, y;
         f.CalcCircleFit(r, x, y);
       },
       "CalcCircleFit: not enough data points"},
      {{{1, 1}, {2, 2}, {3, 3}},
       [](TCurveFit& f) {
         double r, x, y;
         f.CalcCircleFit(r, x, y);
       },
       "CalcCircleFit: radius is infinite"},
      {{{1, 2}, {2, 3}},
       [](TCurveFit& f) {
         TDoubleArray k;
         double q;
         bool ns;
         f.CalcPolyFit(2, k, q, ns);
       },
       "CalcPolyFit: not enough data points"},
      {{{1, 2}, {2, 3}},
       [](TCurveFit& f) {
         TDoubleArray k;
         double s = 0, q;
         bool ns;
         f.CalcCenteredPolyFit(2, k, s, q, ns);
       },
       "CalcCenteredPolyFit: not enough data points"},
  };
  for (const auto& c : cases) {
    TCurveFit f;
    Enter(f, c.pairs);
    // A model held before is gone after the failed fit.
    MessageOf([&] { f.CalcRegModel(rmLinearOrigin, 0); });
    EXPECT_EQ(MessageOf([&] { c.fit(f); }), c.message);
    EXPECT_EQ(Peek::RegModel(f), rmNone) << c.message;
    EXPECT_EQ(f.FitQual(), 0.0) << c.message;
  }
  // The var results keep the zeros they got on entry.
  TCurveFit f;
  Enter(f, {{1, 2}, {1, 3}});
  // The starting values are nonzero so that the zeros checked below must have been written by the
  // fit before it raised.
  double k = 7, d = 7, q = 7;
  EXPECT_THROW(f.CalcLinFit(k, d, q), EQELMath2Error);
  EXPECT_EQ(k, 0.0);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(q, 0.0);
}

TEST(CurveFit, PolynomialFitsMatchTheReference) {
  TCurveFit f;
  EnterArrays(f, kPolyX, kPolyY);
  for (const TPolyRef& ref : kPolyRefs) {
    const std::string what = std::string(ref.Centred ? "centred " : "") + "order " + std::to_string(ref.Order);
    TDoubleArray k, alpha;
    // The shift goes in as 0 and a centred fit returns the one it chose, compared with ref.Shift
    // below. The values of q and ns are set to ones the fit must replace.
    double q = -1, shift = 0.0;
    bool ns = true;
    const bool ok = ref.Centred ? f.CalcCenteredPolyFit(ref.Order, k, alpha, shift, q, ns)
                                : f.CalcPolyFit(ref.Order, k, alpha, q, ns);
    ASSERT_TRUE(ok) << what;
    EXPECT_FALSE(ns) << what;
    ASSERT_EQ(k.size(), static_cast<size_t>(ref.Order) + 1);
    ASSERT_EQ(alpha.size(), k.size());
    EXPECT_EQ(f.PolyOrder(), ref.Order);
    EXPECT_EQ(Peek::RegModel(f), ref.Centred ? rmCenteredPoly : rmPolynomial);
    for (int j = 0; j <= ref.Order; ++j) {
      ExpectClose(k[static_cast<size_t>(j)], ref.Coeff[j], 1e-10, what + " k" + std::to_string(j));
      EXPECT_EQ(f.ModelPar(1, j), k[static_cast<size_t>(j)]);
      EXPECT_EQ(f.ModelPar(2, j), alpha[static_cast<size_t>(j)]);
      // P-values are compared by their ratio: they can be far below 1, where the absolute
      // tolerance of ExpectClose would accept almost anything.
      EXPECT_NEAR(alpha[static_cast<size_t>(j)] / ref.PValue[j], 1.0, 1e-7) << what << " p" << j;
    }
    ExpectClose(q, ref.R2, 1e-10, what + " R2");
    if (ref.Centred) {
      ExpectClose(shift, ref.Shift, 1e-14, "shift");
      EXPECT_EQ(f.CPXShift(), shift);
    }
    // The model evaluates the fitted curve.
    double fitted = 0.0, pw = 1.0;
    // Sums the reference polynomial in powers of (x - Shift) at x = 0.7. The power is raised after
    // its use, so j = 0 takes the factor 1.
    for (int j = 0; j <= ref.Order; ++j, pw *= (0.7 - ref.Shift)) fitted += ref.Coeff[j] * pw;
    ExpectClose(f.Evaluate(0.7), fitted, 1e-10, what + " value");
  }
  // Any other fit drops the shift.
  double k = 0, d = 0, q = 0;
  f.CalcLinFit(k, d, q);
  EXPECT_EQ(f.CPXShift(), 0.0);
}

TEST(CurveFit, CentredFitKeepsAGivenShiftAndLargeOffsets) {
  TCurveFit f;
  for (int i = 0; i < 12; ++i) {
    // u runs from -4 to 7, so the mean of x is 1e6 + 1.5. The given shift of 1e6 differs from it,
    // and the coefficients 3, -2 and 0.25 come out only if the fit works with the given shift.
    const double u = i - 4.0;
    f.EnterStatValue(1e6 + u, 3 - 2 * u + 0.25 * u * u);
  }
  TDoubleArray k;
  double shift = 1e6, q = 0;
  bool ns = false;
  ASSERT_TRUE(f.CalcCenteredPolyFit(2, k, shift, q, ns));
  EXPECT_EQ(shift, 1e6);
  EXPECT_NEAR(k[0], 3.0, 1e-9);
  EXPECT_NEAR(k[1], -2.0, 1e-10);
  EXPECT_NEAR(k[2], 0.25, 1e-11);
  EXPECT_NEAR(q, 1.0, 1e-12);
  // Here u = 2, giving 3 - 4 + 1 = 0.
  EXPECT_NEAR(f.Evaluate(1e6 + 2), 3 - 4 + 1, 1e-9);
}

TEST(CurveFit, PolynomialWithoutDegreesOfFreedomHasNoPValues) {
  TCurveFit f;
  // The points lie on 1 + x + x^2. Three coefficients use up all three pairs, leaving 3 - 3 = 0
  // degrees of freedom, so the p-values are set to 0.
  Enter(f, {{0, 1}, {1, 3}, {2, 7}});
  TDoubleArray k, alpha;
  double q = 0;
  bool ns = true;
  ASSERT_TRUE(f.CalcPolyFit(2, k, alpha, q, ns));
  EXPECT_NEAR(k[0], 1.0, 1e-13);
  EXPECT_NEAR(k[1], 1.0, 1e-13);
  EXPECT_NEAR(k[2], 1.0, 1e-13);
  EXPECT_EQ(alpha, (TDoubleArray{0, 0, 0}));
  EXPECT_NEAR(q, 1.0, 1e-13);
  // Order 0 is the mean, with no correlation to speak of.
  ASSERT_TRUE(f.CalcPolyFit(0, k, alpha, q, ns));
  ASSERT_EQ(k.size(), 1u);
  EXPECT_NEAR(k[0], 11.0 / 3.0, 1e-14);
  EXPECT_EQ(q, 0.0);
}

TEST(CurveFit, PolynomialOrderOutsideTheModelsSlotsRaises) {
  TCurveFit f;
  for (int i = 0; i < 20; ++i) f.EnterStatValue(i, i * i);
  // ModelPar has the slots 0 to 10, so 10 is the highest order; -1 and 11 lie just outside on
  // either side.
  for (int order : {-1, 11, 1000}) {
    TDoubleArray k;
    double q = 0, shift = 0;
    bool ns = false;
    // A valid model is held first, so that finding rmNone afterwards shows that the refused order
    // dropped it.
    f.CalcRegModel(rmLinear, 0);
    EXPECT_EQ(MessageOf([&] { f.CalcPolyFit(order, k, q, ns); }), "CalcPolyFit: polynomial order out of range");
    EXPECT_EQ(Peek::RegModel(f), rmNone);
    EXPECT_EQ(MessageOf([&] { f.CalcCenteredPolyFit(order, k, shift, q, ns); }),
              "CalcCenteredPolyFit: polynomial order out of range");
    EXPECT_EQ(MessageOf([&] { f.CalcRegModel(rmPolynomial, order); }), "CalcPolyFit: polynomial order out of range");
    EXPECT_EQ(Peek::RegModel(f), rmNone);
  }
  TDoubleArray k;
  double q = 0;
  bool ns = false;
  EXPECT_TRUE(f.CalcPolyFit(10, k, q, ns));
  EXPECT_EQ(k.size(), 11u);
}

TEST(CurveFit, AbortedPolynomialFitReportsFailure) {
  TCurveFit f;
  for (int i = 0; i < 30; ++i) f.EnterStatValue(i, std::sqrt(i));
  for (bool centred : {false, true}) {
    {
      qeltest::ProgressProbe probe(1);  // the first feedback call sets the abort flag
      TDoubleArray k, alpha;
      // The nonzero q proves that an aborted fit clears its result, as it returns false and raises
      // nothing.
      double q = 5, shift = 0;
      bool ns = false;
      AbortMathProc = true;  // cleared by the fit before it solves
      const bool ok = centred ? f.CalcCenteredPolyFit(3, k, alpha, shift, q, ns) : f.CalcPolyFit(3, k, alpha, q, ns);
      EXPECT_FALSE(ok);
      EXPECT_EQ(Peek::RegModel(f), rmNone);
      EXPECT_EQ(f.FitQual(), 0.0);
      EXPECT_EQ(q, 0.0);
      EXPECT_EQ(f.ModelPar(1, 1), 0.0);
      // One call means that the fit stopped at the first feedback after the flag was set.
      EXPECT_EQ(probe.Calls(), 1);
    }
    {
      // CalcRegModel has no model to describe then.
      qeltest::ProgressProbe probe(1);
      // An abort reaches the caller of CalcRegModel as the code -2, not as an exception.
      EXPECT_EQ(f.CalcRegModel(centred ? rmCenteredPoly : rmPolynomial, 3), -2);
      EXPECT_EQ(f.Residual(1), 0.0);
    }
  }
}

TEST(CurveFit, CircleThroughPointsOfACircle) {
  TCurveFit f;
  for (int i = 0; i < 7; ++i) {
    // The angles run from 0.3 to 5.7, less than one full turn, so the seven points are distinct.
    const double a = 0.3 + i * 0.9;
    f.EnterStatValue(1 + 3 * std::cos(a), 2 + 3 * std::sin(a));
  }
  double r = 0, dx = 0, dy = 0;
  f.CalcCircleFit(r, dx, dy);
  EXPECT_NEAR(dx, 1.0, 1e-12);
  EXPECT_NEAR(dy, 2.0, 1e-12);
  EXPECT_NEAR(r, 3.0, 1e-12);
  EXPECT_EQ(Peek::RegModel(f), rmCircle);
  // The circle has no R2, so the quality stays 0, and as it is not a function of x, Evaluate
  // answers 0. The radius is kept in slot 2 of the parameters.
  EXPECT_EQ(f.FitQual(), 0.0);
  EXPECT_EQ(f.ModelPar(1, 2), r);
  EXPECT_EQ(f.Evaluate(1.0), 0.0);
  // Through CalcRegModel the residuals are the radial distances; no interval exists.
  EXPECT_EQ(f.CalcRegModel(rmCircle, 0), 0);
  EXPECT_NEAR(f.Residual(4), 0.0, 1e-12);
  double v = 1, pi = 1, ci = 1;
  // The outputs start at 1 so that the zeros below must come from Predict, which overwrites all
  // three although it returns -2.
  EXPECT_EQ(f.Predict(rmCircle, 1.0, 0.95, 0, v, pi, ci), -2);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(pi, 0.0);
  EXPECT_EQ(ci, 0.0);
}

TEST(CurveFit, LinearisedFitsMatchTheReference) {
  TCurveFit f;
  EnterArrays(f, kPosX, kPosY);
  for (const TLinearisedRef& ref : kLinearisedRefs) {
    const std::string what(IDS_REGMODEL[ref.Model]);
    ASSERT_EQ(f.CalcRegModel(ref.Model, 0), 0) << what;
    EXPECT_EQ(Peek::RegModel(f), ref.Model);
    ExpectClose(f.ModelPar(1, 0), ref.k0, 1e-10, what + " k0");
    ExpectClose(f.ModelPar(1, 1), ref.k1, 1e-10, what + " k1");
    ExpectClose(f.ModelPar(1, 2), ref.k2, 1e-10, what + " k2");
    ExpectClose(f.FitQual(), ref.R2, 1e-10, what + " R2");
    // Residuals are y less the model.
    EXPECT_NEAR(f.Residual(3), kPosY[2] - f.Evaluate(kPosX[2]), 1e-15) << what;
  }
  // The named fits give the same through their parameters.
  double k0 = 0, k1 = 0, k2 = 0, q = 0;
  f.CalcHoerlFit(k0, k1, k2, q);
  // The direct fit has just replaced the held model, so this compares its output parameter with
  // the slot the same fit filled.
  EXPECT_EQ(k2, f.ModelPar(1, 2));
  f.CalcExpoFit(k0, k1, q);
  EXPECT_EQ(Peek::RegModel(f), rmExpo);
  EXPECT_EQ(k1, f.ModelPar(1, 1));
}

TEST(CurveFit, LinearisedFitsRecoverExactModels) {
  const struct {
    TRegModel model;
    double k0, k1, k2;
  } cases[] = {
      {rmGaussian, 3.0, 1.5, 2.0},     {rmReciLin, 0.5, 0.25, 0}, {rmHyperbolic, 2.0, -3.0, 0},
      {rmReciHyperbolic, 0.5, 2.0, 0}, {rmLog, 1.0, 2.0, 0},      {rmReciLog, 1.0, 0.5, 0},
      {rmPower, 2.0, 1.5, 0},          {rmExpo, 0.5, -0.3, 0},    {rmHoerl, 2.0, 0.8, 1.3},
  };
  for (const auto& c : cases) {
    TCurveFit f;
    // Evaluate the exact model through a fitter holding its parameters.
    for (int i = 1; i <= 9; ++i) {
      // x runs from 0.4 to 3.6, which keeps logarithms and quotients defined. The denominator of
      // rmReciLog is smallest at x = 0.4, about 1 - 0.46 = 0.54, and so never reaches zero.
      const double x = 0.4 * i;
      double y = 0.0;
      // The formulas are written out instead of calling Evaluate, so that a mistake shared by
      // fitting and evaluating cannot cancel out. They also fix what k0, k1 and k2 mean for each
      // model.
      switch (c.model) {
        case rmGaussian: y = c.k0 * std::exp(-(x - c.k1) * (x - c.k1) / c.k2); break;
        case rmReciLin: y = 1 / (c.k0 + c.k1 * x); break;
        case rmHyperbolic: y = c.k0 + c.k1 / x; break;
        case rmReciHyperbolic: y = x / (c.k0 * x + c.k1); break;
        case rmLog: y = c.k0 + c.k1 * std::log(x); break;
        case rmReciLog: y = 1 / (c.k0 + c.k1 * std::log(x)); break;
        case rmPower: y = c.k0 * std::pow(x, c.k1); break;
        case rmExpo: y = c.k0 * std::exp(c.k1 * x); break;
        default: y = c.k0 * std::pow(c.k1, x) * std::pow(x, c.k2); break;
      }
      f.EnterStatValue(x, y);
    }
    const std::string what(IDS_REGMODEL[c.model]);
    ASSERT_EQ(f.CalcRegModel(c.model, 0), 0) << what;
    EXPECT_NEAR(f.ModelPar(1, 0), c.k0, 1e-11) << what;
    EXPECT_NEAR(f.ModelPar(1, 1), c.k1, 1e-11) << what;
    // For the models with two parameters the expected k2 is 0, which checks that the unused slot
    // is left empty.
    EXPECT_NEAR(f.ModelPar(1, 2), c.k2, 1e-11) << what;
    EXPECT_NEAR(f.FitQual(), 1.0, 1e-12) << what;
    EXPECT_NEAR(f.StdDevResid(), 0.0, 1e-12) << what;
  }
}

TEST(CurveFit, LinearisedFitsRefusePairsOutsideTheirDomain) {
  const struct {
    TRegModel model;
    TPair bad;
    const char* message;
  } cases[] = {
      {rmGaussian, {1, 0}, "CalcGaussFit: y values must be positive"},
      {rmReciLin, {1, 0}, "CalcReciLinFit: y values must not be zero"},
      {rmHyperbolic, {0, 1}, "CalcHyperbolicFit: x values must not be zero"},
      {rmReciHyperbolic, {1, 1e-31}, "CalcReciHyperbolicFit: y values must not be zero"},
      {rmLog, {-1, 1}, "CalcLogFit: x values must be positive"},
      {rmReciLog, {0, 1}, "CalcReciLogFit: x values must be positive"},
      {rmPower, {2, -1}, "CalcPowerFit: y values must be positive"},
      {rmExpo, {2, -1}, "CalcExpoFit: y values must be positive"},
      {rmHoerl, {0, 1}, "CalcHoerlFit: x values must be positive"},
  };
  for (const auto& c : cases) {
    TCurveFit f;
    // The first three pairs have distinct x and positive values, enough for any of these models,
    // so a refusal can only come from the bad pair.
    Enter(f, {{1, 2}, {2, 3}, {3, 5}, c.bad});
    f.CalcRegModel(rmLinear, 0);
    EXPECT_EQ(MessageOf([&] { f.CalcRegModel(c.model, 0); }), c.message);
    EXPECT_EQ(Peek::RegModel(f), rmNone);
  }
  // Too few distinct x values for the parameters.
  TCurveFit g;
  // Three pairs but two distinct x: too few for the three parameters of the Gaussian, enough for
  // the two of the power model, which therefore succeeds with the same data.
  Enter(g, {{1, 2}, {1, 3}, {2, 5}});
  EXPECT_EQ(MessageOf([&] { g.CalcRegModel(rmGaussian, 0); }), "CalcGaussFit: not enough distinct x values");
  EXPECT_EQ(MessageOf([&] { g.CalcRegModel(rmPower, 0); }), "");
  TCurveFit h;
  Enter(h, {{2, 2}, {2, 3}, {2, 5}});
  EXPECT_EQ(MessageOf([&] { h.CalcRegModel(rmExpo, 0); }), "CalcExpoFit: not enough distinct x values");
  // A straight line in ln y has no width.
  TCurveFit w;
  // Here ln y = x exactly. The Gaussian needs a quadratic term in ln y, whose coefficient is -1 /
  // k2; with that term at 0 no finite k2 exists.
  Enter(w, {{1, std::exp(1.0)}, {2, std::exp(2.0)}, {4, std::exp(4.0)}});
  EXPECT_EQ(MessageOf([&] { w.CalcRegModel(rmGaussian, 0); }), "CalcGaussFit: width is infinite");
}

TEST(CurveFit, CalcRegModelCodesAndReuse) {
  TCurveFit f;
  EXPECT_EQ(f.CalcRegModel(rmNone, 0), -2);
  Enter(f, {{1, 1}, {2, 3}});
  // Two pairs are below the minimum for a parabola, which gives -1. The code -2 stands for a model
  // that cannot be fitted at all, whether rmNone or a value outside the enumeration.
  EXPECT_EQ(f.CalcRegModel(rmParabolic, 0), -1);
  EXPECT_EQ(f.CalcRegModel(rmNone, 0), -2);
  EXPECT_EQ(f.CalcRegModel(static_cast<TRegModel>(16), 0), -2);
  EXPECT_EQ(f.CalcRegModel(rmLinear, 0), 0);
  EXPECT_DOUBLE_EQ(f.ModelPar(1, 1), 2.0);
  EXPECT_EQ(f.Residual(2), 0.0);
  EXPECT_EQ(f.Residual(3), 0.0);

  // A polynomial model held is not fitted again (the decomposition steps ProcStat); another
  // order is.
  TCurveFit g;
  for (int i = 0; i < 8; ++i) g.EnterStatValue(i, i * i - 3.0 * i);
  const double start = ProcStat.load();
  ASSERT_EQ(g.CalcRegModel(rmPolynomial, 2), 0);
  const double once = ProcStat.load();
  EXPECT_GT(once, start);
  ASSERT_EQ(g.CalcRegModel(rmPolynomial, 2), 0);
  // An unchanged ProcStat is the evidence that no second decomposition ran. Both model and order
  // must match for the reuse; order 3 below steps it again.
  EXPECT_EQ(ProcStat.load(), once);
  ASSERT_EQ(g.CalcRegModel(rmPolynomial, 3), 0);
  EXPECT_GT(ProcStat.load(), once);
  EXPECT_EQ(g.PolyOrder(), 3);
  EXPECT_NEAR(g.StdDevResid(), 0.0, 1e-12);
  // A direct fit empties the residuals; entering a pair drops the model.
  double k = 0, d = 0, q = 0;
  g.CalcLinFit(k, d, q);
  EXPECT_EQ(g.Residual(1), 0.0);
  EXPECT_EQ(g.CalcRegModel(rmLinear, 0), 0);
  // The line through these eight points is y = 4x - 7, so at x = 0 the residual is 0 - (-7) = 7
  // and cannot be mistaken for the 0 of an empty residual.
  EXPECT_NE(g.Residual(1), 0.0);
  g.EnterStatValue(10, 70);
  EXPECT_EQ(Peek::RegModel(g), rmNone);
  EXPECT_EQ(g.Residual(1), 0.0);
}

TEST(CurveFit, ResidualsAndPredictionRefitAfterRemovalAndFlip) {
  const std::vector<TPair> pairs = {{1, 2.1}, {2, 3.9}, {3, 6.2}, {4, 8.1}, {5, 9.7}, {6, 30.0}};
  TCurveFit f;
  Enter(f, pairs);
  ASSERT_EQ(f.CalcRegModel(rmLinear, 0), 0);
  f.RemoveStatValue(6);  // the outlier goes
  TCurveFit ref;
  Enter(ref, {pairs.begin(), pairs.end() - 1});
  ASSERT_EQ(ref.CalcRegModel(rmLinear, 0), 0);
  // No fit is called after the removal: Residual itself has to refit the held model to the five
  // pairs left, or it would still show the line bent by the outlier.
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(f.Residual(i), ref.Residual(i), 1e-13) << i;
  EXPECT_EQ(f.Residual(6), 0.0);
  EXPECT_NEAR(f.StdDevResid(), ref.StdDevResid(), 1e-13);

  TCurveFit g;
  Enter(g, pairs);
  double v1 = 0, p1 = 0, c1 = 0, v2 = 0, p2 = 0, c2 = 0;
  // This first prediction includes the outlier. Its results are overwritten after the removal, so
  // the comparison fails if anything computed for the six pairs is reused.
  ASSERT_EQ(g.Predict(rmLinear, 3.5, 0.95, 0, v1, p1, c1), 0);
  g.RemoveStatValue(6);
  ASSERT_EQ(g.Predict(rmLinear, 3.5, 0.95, 0, v1, p1, c1), 0);
  ASSERT_EQ(ref.Predict(rmLinear, 3.5, 0.95, 0, v2, p2, c2), 0);
  EXPECT_NEAR(v1, v2, 1e-13);
  EXPECT_NEAR(p1, p2, 1e-13);
  EXPECT_NEAR(c1, c2, 1e-13);

  // After a flip the line is that of x on y.
  TCurveFit h, flipped;
  Enter(h, pairs);
  for (const TPair& p : pairs) flipped.EnterStatValue(p.y, p.x);
  ASSERT_EQ(h.CalcRegModel(rmLinear, 0), 0);
  ASSERT_EQ(flipped.CalcRegModel(rmLinear, 0), 0);
  h.FlipXY();
  // The residual is read first and brings about the refit, so the slope read next belongs to the
  // flipped data.
  EXPECT_NEAR(h.Residual(2), flipped.Residual(2), 1e-13);
  EXPECT_NEAR(h.ModelPar(1, 1), flipped.ModelPar(1, 1), 1e-13);

  // A refit that cannot succeed leaves no model.
  TCurveFit e;
  Enter(e, {{1, 1}, {2, 2}, {2, 5}});
  ASSERT_EQ(e.CalcRegModel(rmLinear, 0), 0);
  e.RemoveStatValue(1);
  // The second removal again takes position 1 and leaves the single pair {2, 5}, through which no
  // line can be fitted. Residual then gives 0 and does not raise.
  e.RemoveStatValue(1);
  EXPECT_EQ(e.Residual(1), 0.0);
  EXPECT_EQ(Peek::RegModel(e), rmNone);
}

TEST(CurveFit, PredictCodesAndIntervals) {
  TCurveFit f;
  double v = -7, pi = -7, ci = -7;
  // The model is checked first, then the number of pairs, then the probability: this call and the
  // parabola below also pass an unacceptable probability, yet get -3 and -2 rather than -1.
  EXPECT_EQ(f.Predict(rmNone, 0, 0.0, 0, v, pi, ci), -3);
  Enter(f, {{1, 3}, {2, 5}});
  EXPECT_EQ(f.Predict(rmParabolic, 0, 0.2, 0, v, pi, ci), -2);
  EXPECT_EQ(f.Predict(rmLinear, 0, 1.0, 0, v, pi, ci), -1);
  EXPECT_EQ(f.Predict(rmLinear, 0, 0.49, 0, v, pi, ci), -1);
  EXPECT_EQ(f.Predict(rmLinear, 0, std::nan(""), 0, v, pi, ci), -1);
  EXPECT_EQ(v, -7.0);  // nothing computed on a refusal
  // Two pairs leave no degree of freedom: the value, but no intervals.
  EXPECT_EQ(f.Predict(rmLinear, 3, 0.95, 0, v, pi, ci), -2);
  EXPECT_DOUBLE_EQ(v, 7.0);
  EXPECT_EQ(pi, 0.0);
  EXPECT_EQ(ci, 0.0);
  // All x equal: no spread of x (the parabola fit itself refuses nothing there).
  TCurveFit g;
  Enter(g, {{2, 1}, {2, 2}, {2, 4}});
  EXPECT_EQ(g.Predict(rmParabolic, 2, 0.95, 0, v, pi, ci), -2);
  EXPECT_EQ(pi, 0.0);
  EXPECT_EQ(ci, 0.0);

  // A perfect line has no spread about the model.
  TCurveFit h;
  Enter(h, {{1, 1}, {2, 3}, {3, 5}, {4, 7}});
  ASSERT_EQ(h.Predict(rmLinear, 10, 0.95, 0, v, pi, ci), 0);
  // The pairs lie on y = 2x - 1, hence 19 at x = 10. With all residuals 0 both intervals shrink to
  // 0, although x = 10 is far outside the data.
  EXPECT_DOUBLE_EQ(v, 19.0);
  EXPECT_NEAR(pi, 0.0, 1e-13);
  EXPECT_NEAR(ci, 0.0, 1e-13);

  TCurveFit r;
  EnterArrays(r, kPolyX, kPolyY);
  for (const TPredictRef& ref : kLinePredictRefs) {
    ASSERT_EQ(r.Predict(rmLinear, ref.XVal, ref.p, 0, v, pi, ci), 0);
    ExpectClose(v, ref.PredVal, 1e-12, "value");
    ExpectClose(pi, ref.PredIv, 1e-10, "prediction interval");
    ExpectClose(ci, ref.ConfIv, 1e-10, "confidence interval");
  }
}

TEST(CurveFit, EvaluateAtPolesAndOutsideTheDomain) {
  TCurveFit f;
  Enter(f, {{1, 2}, {2, 3}, {3, 5}, {4, 6}});
  ASSERT_EQ(f.CalcRegModel(rmHyperbolic, 0), 0);
  // At the pole x = 0 the result is the constant uc_MaxDouble in place of a division by zero. The
  // logarithmic models answer -uc_MaxDouble for x outside their domain.
  EXPECT_EQ(f.Evaluate(0.0), uc_MaxDouble);
  ASSERT_EQ(f.CalcRegModel(rmLog, 0), 0);
  EXPECT_EQ(f.Evaluate(-1.0), -uc_MaxDouble);
  EXPECT_EQ(f.Evaluate(0.0), -uc_MaxDouble);
  ASSERT_EQ(f.CalcRegModel(rmReciLog, 0), 0);
  EXPECT_EQ(f.Evaluate(-1.0), -uc_MaxDouble);
  ASSERT_EQ(f.CalcRegModel(rmLinearOrigin, 0), 0);
  EXPECT_DOUBLE_EQ(f.Evaluate(3.0), 3.0 * f.ModelPar(1, 1));
}

TEST(CurveFit, AnovaOfObservedAndEstimatedValues) {
  // (observed, estimated): SSE = sum (x - y)^2, SSR and SST about the mean of x.
  TCurveFit f;
  Enter(f, {{1, 1.5}, {2, 1.5}, {4, 4.5}, {5, 4.5}});
  int dfreg = 0, dfres = 0, dft = 0;
  double SSE, SSR, SST, MSE, MSR, F;
  // The observed mean is 3, so SSR = 4 * 1.5^2 = 9 and SST = 4 + 1 + 1 + 4 = 10. The first
  // argument is the regression's degrees of freedom, leaving 3 - 1 = 2 for the residuals and F = 9
  // / 0.5 = 18.
  f.CalcAnovaReg(1, true, dfreg, dfres, dft, SSE, SSR, SST, MSE, MSR, F);
  EXPECT_EQ(dfreg, 1);
  EXPECT_EQ(dft, 3);
  EXPECT_EQ(dfres, 2);
  EXPECT_DOUBLE_EQ(SSE, 1.0);
  EXPECT_DOUBLE_EQ(SSR, 9.0);
  EXPECT_DOUBLE_EQ(SST, 10.0);
  EXPECT_DOUBLE_EQ(MSE, 0.5);
  EXPECT_DOUBLE_EQ(MSR, 9.0);
  EXPECT_DOUBLE_EQ(F, 18.0);
  // Without the mean the total keeps all four degrees of freedom, and SST is the plain sum of
  // squares 1 + 4 + 16 + 25 = 46.
  f.CalcAnovaReg(1, false, dfreg, dfres, dft, SSE, SSR, SST, MSE, MSR, F);
  EXPECT_EQ(dft, 4);
  EXPECT_EQ(dfres, 3);
  EXPECT_DOUBLE_EQ(SST, 46.0);

  TCurveFit exact;
  Enter(exact, {{1, 1}, {2, 2}, {3, 3}});
  exact.CalcAnovaReg(1, true, dfreg, dfres, dft, SSE, SSR, SST, MSE, MSR, F);
  EXPECT_EQ(MSE, 0.0);
  // A perfect fit has MSE = 0 and would make F infinite; the fixed value 1e10 takes its place.
  EXPECT_EQ(F, 1e10);
  TCurveFit flat;
  Enter(flat, {{1, 2}, {2, 2}, {3, 2}});
  flat.CalcAnovaReg(1, true, dfreg, dfres, dft, SSE, SSR, SST, MSE, MSR, F);
  // The estimates all equal the observed mean 2, so the regression explains nothing and F is 0.
  EXPECT_EQ(MSR, 0.0);
  EXPECT_EQ(F, 0.0);
  // No degrees of freedom: the mean squares are 0 and so is F, never a division by zero.
  exact.CalcAnovaReg(0, true, dfreg, dfres, dft, SSE, SSR, SST, MSE, MSR, F);
  EXPECT_EQ(MSR, 0.0);
  EXPECT_EQ(F, 0.0);
  // Two regression degrees of freedom out of a total of 3 - 1 = 2 leave none for the residuals.
  flat.CalcAnovaReg(2, true, dfreg, dfres, dft, SSE, SSR, SST, MSE, MSR, F);
  EXPECT_EQ(dfres, 0);
  EXPECT_EQ(MSE, 0.0);
  EXPECT_EQ(F, 0.0);
}

TEST(CurveFit, SplineSettingsAreKept) {
  TCurveFit f;
  EXPECT_EQ(f.SplineSmoothingFactor(), 0.5);
  EXPECT_TRUE(f.SplineNatural1());
  EXPECT_TRUE(f.SplineNaturalN());
  f.SetSplineSmoothing(0.8);
  f.SetY1Dash(1.5);
  f.SetYNDash(-2);
  f.SetNatural1(false);
  f.SetNaturalN(false);
  EXPECT_EQ(f.SplineSmoothingFactor(), 0.8);
  EXPECT_EQ(f.SplineDerivY1(), 1.5);
  EXPECT_EQ(f.SplineDerivYN(), -2.0);
  EXPECT_FALSE(f.SplineNatural1());
  EXPECT_FALSE(f.SplineNaturalN());
  // Init leaves the settings alone.
  f.Init();
  // Init empties the data only, so settings made before it still apply to the pairs entered
  // afterwards.
  EXPECT_EQ(f.SplineSmoothingFactor(), 0.8);
}

TEST(CurveFit, OwnedByItsOwner) {
  TComponent owner(nullptr);
  // The test has no delete for f: it is handed to the owner, whose own end at the close of the
  // scope is meant to release it.
  auto* f = new TCurveFit(&owner);
  f->EnterStatValue(1, 2);
  EXPECT_EQ(f->NumData(), 1);
}

}  // namespace
}  // namespace qel
