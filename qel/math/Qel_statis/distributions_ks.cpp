// Kolmogorov-Smirnov and Lilliefors p-values and critical values.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "qel/math/Qel_math1/polynomials.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_statis/distributions.h"
#include "qel/platform/rtl/forklock.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/workers.h"

namespace qel {

namespace {

// Critical values of the one-sample statistic, rows n = 1..20 by level; row 0 holds the levels.
constexpr std::array<std::array<double, 5>, 21> kKSCriticalTable = {{
    {0.2, 0.15, 0.1, 0.05, 0.01},         // levels
    {0.9, 0.925, 0.95, 0.975, 0.995},     // n = 1
    {0.684, 0.726, 0.776, 0.842, 0.929},  // n = 2
    {0.565, 0.597, 0.642, 0.708, 0.828},  // n = 3
    {0.494, 0.525, 0.564, 0.624, 0.733},  // n = 4
    {0.446, 0.474, 0.51, 0.565, 0.669},   // n = 5
    {0.41, 0.436, 0.47, 0.521, 0.618},    // n = 6
    {0.381, 0.405, 0.438, 0.486, 0.577},  // n = 7
    {0.358, 0.381, 0.411, 0.457, 0.543},  // n = 8
    {0.339, 0.36, 0.388, 0.432, 0.514},   // n = 9
    {0.322, 0.342, 0.368, 0.41, 0.49},    // n = 10
    {0.307, 0.326, 0.352, 0.391, 0.468},  // n = 11
    {0.295, 0.313, 0.338, 0.375, 0.45},   // n = 12
    {0.284, 0.302, 0.325, 0.361, 0.433},  // n = 13
    {0.274, 0.292, 0.314, 0.349, 0.418},  // n = 14
    {0.266, 0.283, 0.304, 0.338, 0.404},  // n = 15
    {0.258, 0.274, 0.295, 0.328, 0.392},  // n = 16
    {0.25, 0.266, 0.286, 0.318, 0.381},   // n = 17
    {0.244, 0.259, 0.278, 0.309, 0.371},  // n = 18
    {0.237, 0.252, 0.272, 0.301, 0.363},  // n = 19
    {0.231, 0.246, 0.264, 0.294, 0.356},  // n = 20
}};

// c(alpha) of the asymptotic critical value c / sqrt(n).
constexpr std::array<double, 5> kKSAsymptoticFactor = {1.073, 1.138, 1.224, 1.358, 1.628};

constexpr std::array<double, 7> kLillieforsP1 = {6.32207539843126,   -17.1398870006148, 38.42812675101057,
                                                 -45.93241384693391, 7.88697700041829,  29.79317711037858,
                                                 -18.48090137098585};
constexpr std::array<double, 7> kLillieforsP2 = {12.940399038404,   -53.458334259532, 186.923866119699,
                                                 -410.582178349305, 517.377862566267, -343.581476222384,
                                                 92.123451358715};

// KSQuantile's correction converges linearly; it takes some ten to a hundred steps.
constexpr int kKSQuantileMaxSteps = 1000;

// The exact branch raises H to the power n by squarings, the bits of n from the top: at each bit
// the power is squared, then multiplied by H (on the left) where the bit is set, its decimal
// exponent doubled, and when the central cell passes 1e140 every cell is scaled by 1e-140 and the
// exponent grows by 140: the steps of the recursion H^n = H^(n mod 2) (H^(n div 2))^2, in its
// order.
//
// Every product is TMatrix::Multiply. With several processors the right factor is kept in column
// blocks and block b of A B, A times block b of B, runs as a task of the worker pool: each cell is
// still the one running sum Multiply forms, so every split gives the same cells. A squaring's
// left factor is the power as one matrix, gathered from its blocks first.
//
// The matrices stay with the process between calls up to kKSKeptBytes (KSQuantile and hosts ask
// at one n again and again, and matrices new to the process fault their pages in on every call);
// larger ones are made per call, where the O(m^3) products outweigh their pages.

// The fewest columns a block of a product gets: its Multiply packs the whole left factor, m^2
// values, for 64 m^2 multiply-adds.
constexpr int kKSBlockColumns = 64;
constexpr size_t kKSKeptBytes = size_t{32} << 20;

struct TKSWork {
  TMatrix H;
  TMatrix Whole;  // the power as one matrix, with more than one block
  std::vector<std::unique_ptr<TMatrix>> Blocks[2];
  int M = 0, Width = 0;  // Width: the columns of every block but the last
  size_t Threads = 1;

  size_t Count() const { return Blocks[0].size(); }
  int FirstColumn(size_t b) const { return static_cast<int>(b) * Width + 1; }
  int Columns(size_t b) const { return std::min(M, FirstColumn(b) + Width - 1) - FirstColumn(b) + 1; }
  size_t Bytes() const {
    return sizeof(double) * static_cast<size_t>(M) * static_cast<size_t>(M) * (Count() > 1 ? 4 : 3);
  }

  // m x m: blocks of at least kKSBlockColumns columns, one per thread.
  void Size(int m) {
    M = m;
    Threads = 1;
    if (m >= 2 * kKSBlockColumns)
      Threads = std::min(static_cast<size_t>(ProcessorCount()), static_cast<size_t>(m / kKSBlockColumns));
    Width = static_cast<int>((static_cast<size_t>(m) + Threads - 1) / Threads);
    const size_t count = (static_cast<size_t>(m) + static_cast<size_t>(Width) - 1) / static_cast<size_t>(Width);
    H.Resize(m, m);
    for (auto& set : Blocks) {
      set.resize(count);
      for (size_t b = 0; b < count; ++b) {
        if (!set[b]) set[b] = std::make_unique<TMatrix>();
        set[b]->Resize(Columns(b), m);
      }
    }
    if (count > 1)
      Whole.Resize(m, m);
    else
      Whole.Resize(1, 1);
  }

  // Task(b) for every block, on the worker pool with more than one.
  void ForEachBlock(const std::function<void(size_t)>& Task) const {
    if (Count() == 1) {
      Task(0);
      return;
    }
    RunOnWorkers(
        Threads - 1, Count(), true, [&Task](size_t b, size_t) { Task(b); }, [] { return true; });
  }

  // Cell (c, r) of the power in Blocks[set]; 0.0 outside, as GetVal.
  double Cell(int set, int c, int r) const {
    if (c < 1 || c > M) return 0.0;
    const size_t b = static_cast<size_t>((c - 1) / Width);
    return Blocks[set][b]->GetVal(c - FirstColumn(b) + 1, r);
  }

  // Blocks[set] := H^n; the set and the exponent e.
  int Power(int32_t n, int64_t& e) {
    int cur = 0;
    ForEachBlock(
        [&](size_t b) { Blocks[cur][b]->CopyFrom(&H, FirstColumn(b), 1, FirstColumn(b) + Columns(b) - 1, M, 1, 1); });
    e = 0;
    const int centre = M / 2;
    for (int bit = std::bit_width(static_cast<uint32_t>(n)) - 2; bit >= 0; --bit) {
      TMatrix* left = Blocks[cur][0].get();
      if (Count() > 1) {
        ForEachBlock([&](size_t b) { Whole.CopyFrom(Blocks[cur][b].get(), 1, 1, Columns(b), M, FirstColumn(b), 1); });
        left = &Whole;
      }
      ForEachBlock([&](size_t b) { left->Multiply(Blocks[cur][b].get(), Blocks[1 - cur][b].get()); });
      cur = 1 - cur;
      if ((n >> bit) & 1) {
        ForEachBlock([&](size_t b) { H.Multiply(Blocks[cur][b].get(), Blocks[1 - cur][b].get()); });
        cur = 1 - cur;
      }
      e *= 2;
      if (Cell(cur, centre, centre) > 1e140) {
        ForEachBlock([&](size_t b) { Blocks[cur][b]->SMult(1e-140); });
        e += 140;
      }
    }
    return cur;
  }
};

// Held across fork(), the handlers installed by the unit's start-up: matrices a thread has taken at
// a fork stay with it, out of the child's reach.
constinit std::mutex gKSWorkLock;
constinit std::unique_ptr<TKSWork> gKSWork;  // the matrices of the last call, when kept

std::unique_lock<std::mutex> LockKSWork() { return std::unique_lock<std::mutex>(gKSWorkLock); }

std::unique_ptr<TKSWork> TakeKSWork() {
  {
    const auto lock = LockKSWork();
    if (gKSWork) return std::move(gKSWork);
  }
  return std::make_unique<TKSWork>();
}

void KeepKSWork(std::unique_ptr<TKSWork> Work) {
  if (Work->Bytes() > kKSKeptBytes) return;
  const auto lock = LockKSWork();
  std::swap(gKSWork, Work);  // one another thread put back meanwhile goes after the lock
}

}  // namespace

constinit TUnitLifecycle Qel_statis_Unit{HoldAcrossFork<gKSWorkLock>, nullptr};

double LillieforsPValue(int32_t n, double D) {
  if (n < 6) return -1.0;
  double nn = n;
  if (n > 100) {
    D = D * std::pow(nn / 100, 0.49);
    nn = 100;
  }
  const double m = nn + 2.78019;
  const double q =
      -7.01256 * D * D * m + 2.99587 * D * std::sqrt(m) - 0.122119 + 0.97498 / std::sqrt(nn) + 1.67997 / nn;
  return std::exp(q < 0 ? q : 0);
}

double LillieforsQuantile(int32_t n, double alpha) {
  if (n < 1) return -1.0;
  const double x = 1 - alpha;
  const double a = Polynomial(kLillieforsP1, 6, x);
  const double b = Polynomial(kLillieforsP2, 6, x);
  return 1 / std::sqrt(a * n + b);
}

double KSPValue(int32_t n, double d) {
  if (n < 1) return -1.0;
  if (d <= 0) return 1.0;
  const double s = d * d * n;
  if (s > 7.24 || (s > 3.76 && n > 99))
    return 2 * std::exp(-(2.000071 + 0.331 / std::sqrt(static_cast<double>(n)) + 1.409 / n) * s);
  const int64_t k = Trunc(n * d) + 1;
  const int m = static_cast<int>(2 * k - 1);
  const double h = static_cast<double>(k) - n * d;
  std::unique_ptr<TKSWork> work = TakeKSWork();
  work->Size(m);
  // H(i, j) is row i, column j: the cell (j, i). Every cell is written (the kept matrix holds the
  // last call's), each with the construction's operations in their order: 1 or 0; less h^i in
  // column 1 and h^(m - j + 1) in row m; (2h - 1)^m added in the corner; divided by (i - j + 1)!
  // below the superdiagonal.
  std::vector<double> factorial(static_cast<size_t>(m) + 1, 1.0);
  for (int g = 1; g <= m; ++g) factorial[static_cast<size_t>(g)] = factorial[static_cast<size_t>(g) - 1] * g;
  TMatrix& H = work->H;
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i) {
      double v = i - j + 1 >= 0 ? 1 : 0;
      if (j == 1) v = v - std::pow(h, i);
      if (i == m) v = v - std::pow(h, m - j + 1);
      if (i == m && j == 1 && 2 * h - 1 > 0) v = v + std::pow(2 * h - 1, m);
      if (i - j + 1 > 0) v = v / factorial[static_cast<size_t>(i - j + 1)];
      H.SetVal(j, i, v);
    }
  int64_t e = 0;
  const int set = work->Power(n, e);
  double v = work->Cell(set, static_cast<int>(k), static_cast<int>(k));
  KeepKSWork(std::move(work));
  for (int32_t i = 1; i <= n; ++i) {
    v = v * i / n;
    if (v < 1e-140) {
      v *= 1e140;
      e -= 140;
    }
  }
  if (v != 0) v *= std::pow(10.0, static_cast<double>(e));
  return 1 - v;
}

double KolmogSmir1SampleTestStat(int32_t n, TSignifLevel alpha) {
  if (n < 1) return -1.0;
  if (n <= 20) return kKSCriticalTable[static_cast<size_t>(n)][alpha];
  return kKSAsymptoticFactor[alpha] / std::sqrt(static_cast<double>(n));
}

double KSQuantile(int32_t n, TSignifLevel alpha) {
  if (n < 1) return -1.0;
  const double level = kKSCriticalTable[0][alpha];
  double d = KolmogSmir1SampleTestStat(n, alpha);
  double delta = KSPValue(n, d) - level;
  for (int step = 0; std::fabs(delta) > 0.0001 && step < kKSQuantileMaxSteps; ++step) {
    d = d * (1 + delta);
    delta = KSPValue(n, d) - level;
  }
  return d;
}

}  // namespace qel
