// Exact references for variances, standard deviations and correlations, and the data to measure
// them on. Values lie on a grid, x = Offset + k * Step with integer k and a power-of-two Step
// fine enough and an Offset coarse enough that every value is exact in double, so the sums of
// squared deviations follow exactly from the integers. The cases put ordinary spreads on offsets
// at which plain sums of x and x² lose every digit (map coordinates in centimetres, time stamps
// in milliseconds, 1e12), and one puts the first value as far from the mean as a value can be.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace qeltest {

struct TOffsetCase {
  const char* Name;
  double Offset;
  double Step;     // a power of two
  int64_t Spread;  // k uniform in 0 .. Spread
  size_t N;        // a multiple of 40, so that the values fill boxes of several shapes
  int64_t FirstK;  // k of the first value; -1: drawn like the others
};

inline constexpr TOffsetCase kOffsetCases[] = {
    {"no offset", 0.0, 0x1p-4, 4000, 1000, -1},
    {"UTM northings in cm", 5.5e6, 0x1p-7, 4096, 520, -1},
    {"time stamps in ms", 1.7e9, 0x1p-10, 65536, 1000, -1},
    {"offset 1e12", 1e12, 0x1p-8, 1024, 1000, -1},
    {"negative offset", -3e8, 0x1p-6, 2000, 760, -1},
    {"first value far out", 1e8, 0x1p-6, 64, 1000, int64_t{1} << 20},
};

// Integer data (for integer arrays, vectors and matrices): steps of 1 near the ends of the 32-bit
// range, where x² is no longer exact in double.
inline constexpr TOffsetCase kIntOffsetCases[] = {
    {"int no offset", -1000.0, 1.0, 2000, 1000, -1},
    {"int near 2^31", 2.1e9, 1.0, 1000, 1000, -1},
    {"int near -2^31", -2.1e9, 1.0, 40000, 520, -1},
};

struct TGridData {
  double Step = 1;
  std::vector<int64_t> K;
  std::vector<double> X;
};

inline TGridData MakeGridData(const TOffsetCase& c, uint32_t Seed = 20240601) {
  std::mt19937 gen(Seed);
  std::uniform_int_distribution<int64_t> draw(0, c.Spread);
  TGridData g;
  g.Step = c.Step;
  for (size_t i = 0; i < c.N; ++i) {
    const int64_t k = i == 0 && c.FirstK >= 0 ? c.FirstK : draw(gen);
    g.K.push_back(k);
    g.X.push_back(c.Offset + static_cast<double>(k) * c.Step);
  }
  return g;
}

// Data that follow g with noise of their own, so that their correlation with g lies well away
// from 0 and from 1.
inline TGridData Follower(const TGridData& g, const TOffsetCase& c, uint32_t Seed = 7) {
  TGridData y = MakeGridData(c, Seed);
  for (size_t i = 0; i < y.K.size(); ++i) {
    y.K[i] = g.K[i] + y.K[i] / 4;
    y.X[i] = c.Offset + static_cast<double>(y.K[i]) * c.Step;
  }
  return y;
}

// The grid data of the k at the given positions.
inline TGridData Subset(const TGridData& g, std::span<const size_t> At) {
  TGridData s;
  s.Step = g.Step;
  for (const size_t i : At) {
    s.K.push_back(g.K[i]);
    s.X.push_back(g.X[i]);
  }
  return s;
}

// n Σk² - (Σk)², exactly.
inline __int128 ScaledSquares(std::span<const int64_t> K) {
  __int128 s = 0, q = 0;
  for (const int64_t k : K) {
    s += k;
    q += static_cast<__int128>(k) * k;
  }
  return static_cast<__int128>(K.size()) * q - s * s;
}

// Σ (x - mean)², exact but for the last rounding, in long double.
inline long double ExactSquaredDeviations(const TGridData& g) {
  const long double step = g.Step;
  return static_cast<long double>(ScaledSquares(g.K)) / static_cast<long double>(g.K.size()) * step * step;
}

// The mean, exact but for the last rounding.
inline long double ExactMean(const TGridData& g, double Offset) {
  __int128 s = 0;
  for (const int64_t k : g.K) s += k;
  return static_cast<long double>(Offset) +
         static_cast<long double>(s) / static_cast<long double>(g.K.size()) * static_cast<long double>(g.Step);
}

// Pearson's r of two grid data sets of one length.
inline long double ExactCorrelation(const TGridData& x, const TGridData& y) {
  __int128 sx = 0, sy = 0, sxy = 0;
  for (size_t i = 0; i < x.K.size(); ++i) {
    sx += x.K[i];
    sy += y.K[i];
    sxy += static_cast<__int128>(x.K[i]) * y.K[i];
  }
  const __int128 cross = static_cast<__int128>(x.K.size()) * sxy - sx * sy;
  return static_cast<long double>(cross) /
         std::sqrt(static_cast<long double>(ScaledSquares(x.K)) * static_cast<long double>(ScaledSquares(y.K)));
}

// The relative error that sums shifted by the first value may leave in Σ (x - mean)²:
// 2 (n + 2) u (1 + 2 z²), z² = n (x[0] - mean)² / Σ (x - mean)², u = 2^-53. The worst case of any
// order of running sums; the accuracy the shifted sums state.
inline double ShiftedSumsBound(const TGridData& g) {
  const long double n = static_cast<long double>(g.K.size());
  const long double ss = ExactSquaredDeviations(g);
  const long double dev = static_cast<long double>(g.K[0]) * g.Step - ExactMean(g, 0.0);  // x[0] - mean
  const long double z2 = ss > 0 ? n * dev * dev / ss : 0.0L;
  return static_cast<double>(2 * (n + 2) * 0x1p-53L * (1 + 2 * z2));
}

// What Pearson's r from shifted pair sums may be off by.
inline double CorrelationBound(const TGridData& x, const TGridData& y) {
  return 1.5 * (ShiftedSumsBound(x) + ShiftedSumsBound(y));
}

// What a mean from sums shifted by x[0] may be off by: a rounding of the result and what the
// sum of the n shifted values can lose.
inline double MeanTolerance(const TGridData& g, double Offset) {
  double spread = 0;
  for (const double x : g.X) spread = std::max(spread, std::fabs(x - g.X[0]));
  const double n = static_cast<double>(g.X.size());
  return 0x1p-53 * (std::fabs(Offset) + std::fabs(g.X[0] - Offset)) + (n + 1) * 0x1p-53 * spread;
}

// |Value - Exact| / |Exact| (|Value - Exact| when Exact is 0).
inline double RelativeError(long double Value, long double Exact) {
  const long double e = std::fabs(Value - Exact);
  return static_cast<double>(Exact != 0 ? e / std::fabs(Exact) : e);
}

}  // namespace qeltest
