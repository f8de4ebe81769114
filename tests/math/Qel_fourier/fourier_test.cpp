/*
 * Checks a complex FFT class against a long double DFT, stored hashes and signals whose spectra
 * can be worked out by hand. Samples lie interleaved in FData: element e, counted from 1, has its
 * real part at index 2(e-1) and its imaginary part next to it, while spectrum lines count from 0,
 * so line k is element k+1. A test sets the size first, because that clears the data, then fills
 * the samples and calls Transform, which puts the spectrum in their place for the line queries to
 * read. The tests run inside ForEachCpuLevel compare results down to the last bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "qel/math/Qel_fourier.h"
#include "qel/math/Qel_fourier/internal/fft.h"
#include "tests/support/bits.h"
#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

using std::numbers::pi;

// The text of the EQELFourierError that f raises ("" when none).
template <class F>
std::string FourierRaised(F&& f) {
  // Only EQELFourierError is turned into text; another exception type passes through and fails the
  // calling test.
  try {
    f();
  } catch (const EQELFourierError& e) {
    return e.what();
  }
  return "";
}

// Returns n complex samples as 2n doubles in [-1, 1), real and imaginary parts alternating. The
// same n and seed give the same samples on each call, so every CPU level can be fed identical
// input.
std::vector<double> RandomSamples(size_t n, unsigned seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(2 * n);
  for (double& v : x) v = u(g);
  return x;
}

// X_k = sum_j x_j e^(+2 pi i jk/N), in long double, for the lines listed.
std::vector<std::complex<long double>> ReferenceDft(const std::vector<double>& x, const std::vector<size_t>& lines) {
  // One table of n cosines and sines serves all lines, since e^(2 pi i jk/n) depends only on jk
  // mod n. This keeps the angles below 2 pi, where no accuracy is lost to large arguments.
  const size_t n = x.size() / 2;
  std::vector<long double> c(n), s(n);
  for (size_t j = 0; j < n; ++j) {
    const long double a = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(j) / n;
    c[j] = std::cos(a);
    s[j] = std::sin(a);
  }
  std::vector<std::complex<long double>> out;
  for (size_t k : lines) {
    long double re = 0, im = 0;
    // r follows jk mod n by addition, so the product is never formed. For n = 8 and k = 3 it runs
    // 0, 3, 6, 1, 4, 7, 2, 5.
    for (size_t j = 0, r = 0; j < n; ++j, r = (r + k) % n) {
      re += x[2 * j] * c[r] - x[2 * j + 1] * s[r];
      im += x[2 * j] * s[r] + x[2 * j + 1] * c[r];
    }
    out.emplace_back(re, im);
  }
  return out;
}

// The size must be set before the samples are stored, because SetSpectrumSize clears FData. x has
// to hold a power of two of complex samples, or the size is refused with an exception.
void Load(TFastFourier& f, const std::vector<double>& x) {
  f.SetSpectrumSize(static_cast<int>(x.size() / 2));
  f.FData = x;
}

TEST(TFastFourier, SpectrumSizeChecks) {
  TFastFourier f;
  f.SetName("FFT1");
  // 16777216 is 2^24, a power of two but above the largest accepted size, 2^23 = 8388608, and it
  // gets the same message. A refused size leaves the default of 256 in place.
  for (int n : {1000, 0, -8, 3, 16777216}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(FourierRaised([&] { f.SetSpectrumSize(n); }), "Component \"FFT1\": data length must be power of 2");
    EXPECT_EQ(f.SpectrumSize(), 256);
  }
  for (int n : {4096, 1, 8388608, 2}) {
    EXPECT_EQ(FourierRaised([&] { f.SetSpectrumSize(n); }), "");
    EXPECT_EQ(f.SpectrumSize(), n);
    EXPECT_EQ(f.FData.size(), 2 * static_cast<size_t>(n));
  }
}

// The user weights start as ones for the 256 default elements, and SetSpectrumSize zeroes them
// along with the data. After a resize they have to be set again before fwUserDef is of use.
TEST(TFastFourier, FreshWeightsAreOnesThenZerosAfterResize) {
  TFastFourier f;
  EXPECT_EQ(f.WgtFunction(1), 1.0);
  EXPECT_EQ(f.WgtFunction(256), 1.0);
  EXPECT_EQ(f.WgtFunction(257), 0.0);
  f.SetWeightingWindow(fwUserDef);
  f.SetRealSpec(3, 2.0);
  f.SetSpectrumSize(256);  // the same size clears too
  EXPECT_EQ(f.RealSpec(3), 0.0);
  EXPECT_EQ(f.WgtFunction(1), 0.0);
  // Samples of one make the weights visible: with all weights zero each product is zero, and so is
  // the whole spectrum.
  for (int i = 1; i <= 256; ++i) f.SetRealSpec(i, 1.0);
  f.Transform();
  for (double v : f.FData) EXPECT_EQ(v, 0.0);
}

TEST(TFastFourier, AccessorsOutsideTheBlock) {
  TFastFourier f;
  f.SetSpectrumSize(4);
  // Elements run from 1 to 4 here. Writes to 0 and 5 are dropped without an exception, and a read
  // outside the block gives 0.
  f.SetRealSpec(0, 5.0);
  f.SetImagSpec(5, 5.0);
  f.SetWgtFunction(5, 5.0);
  for (double v : f.FData) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(f.RealSpec(5), 0.0);
  // Element 4 has its real part at index 2 * (4 - 1) = 6; element 1 has its imaginary part at
  // index 1.
  f.SetRealSpec(4, 1.5);
  f.SetImagSpec(1, -2.5);
  EXPECT_EQ(f.FData[6], 1.5);
  EXPECT_EQ(f.FData[1], -2.5);
  f.ClearImag();
  EXPECT_EQ(f.FData[1], 0.0);
  EXPECT_EQ(f.FData[6], 1.5);
  f.ClearReal();
  EXPECT_EQ(f.FData[6], 0.0);
}

// Every size up to 2^13 (blocked reordering from 2^12, split levels above 1024) against the
// exact DFT, and the same bits on every CPU level.
TEST(TFastFourier, EqualsTheDftOnEveryCpuLevel) {
  for (size_t n = 1; n <= 8192; n *= 2) {
    SCOPED_TRACE(n);
    const auto x = RandomSamples(n, static_cast<unsigned>(n));
    std::vector<size_t> lines;
    // Up to 256 points all lines are compared. Above that eight lines are enough, which keeps the
    // reference at 8n steps instead of n^2; for n = 512 they are 0, 1, 3, 128, 255, 256, 263 and
    // 511.
    if (n <= 256) {
      for (size_t k = 0; k < n; ++k) lines.push_back(k);
    } else {
      for (size_t k : {size_t{0}, size_t{1}, size_t{3}, n / 4, n / 2 - 1, n / 2, n / 2 + 7, n - 1}) lines.push_back(k);
    }
    const auto ref = ReferenceDft(x, lines);
    // The tolerance is relative to the largest reference line. A line that nearly cancels out
    // still carries rounding errors of the size of the big ones, so an error relative to itself
    // would be too strict.
    long double maxAbs = 0;
    for (const auto& v : ref) maxAbs = std::max(maxAbs, std::abs(v));
    std::vector<double> first;
    qeltest::ForEachCpuLevel([&](TCpuLevel) {
      TFastFourier f;
      Load(f, x);
      f.Transform();
      for (size_t i = 0; i < lines.size(); ++i) {
        const std::complex<long double> got(f.FData[2 * lines[i]], f.FData[2 * lines[i] + 1]);
        EXPECT_LE(static_cast<double>(std::abs(got - ref[i])), 1e-12 * static_cast<double>(maxAbs)) << lines[i];
      }
      // The first level run supplies the spectrum the later ones must match. memcmp is stricter
      // than ==, as it tells -0 from 0.
      if (first.empty())
        first = f.FData;
      else
        EXPECT_EQ(std::memcmp(first.data(), f.FData.data(), first.size() * sizeof(double)), 0);
    });
  }
}

// FNV-1a of the bytes of the samples, started from 1469598103934665603 (not the usual offset
// basis) as the hashes below were.
uint64_t FourierHash(const std::vector<double>& v) { return qeltest::Fnv1a(1469598103934665603ull).AddAll(v).Value(); }

// The results bit for bit, as the radix-2 butterflies with the twiddle table give them, for
// every block shape (the small blocks, the reordering in steps and in tiles, the leaves, and
// two, four and eight blocks combined above them) on every CPU level: the hashes of the
// spectrum and of its inverse transform, for samples from a fixed linear congruential sequence.
TEST(TFastFourier, SameBitsOnEveryCpuLevel) {
  // One row per size of 2^bits points. The inverse hash is taken after transforming the forward
  // result back, so it depends on the rounding of both directions and need not equal a hash of the
  // samples.
  struct Case {
    int bits;
    uint64_t forward, inverse;
  } cases[] = {
      {0, 0x8c8b6b66aba3a2e2ull, 0x8c8b6b66aba3a2e2ull},  {1, 0x13953ca9d39e7b63ull, 0x3eb9e507cdf7a143ull},
      {2, 0x7ffe42f9f916aa1aull, 0x8fdaa912b453bc37ull},  {3, 0x617826c50d64d153ull, 0x4bb018d9f041d4cbull},
      {4, 0x76e18c4fe2b6010dull, 0x907706fa5f386941ull},  {5, 0x2e1b44ee5a77bd8aull, 0x559e7d2b78acb3b2ull},
      {6, 0xd192d5520e852b4eull, 0xf39e386678632cafull},  {7, 0x6cf6a3383a419a79ull, 0x6508bf9a0b308c6bull},
      {8, 0x79918d6a4ee14042ull, 0x810548a124cddf18ull},  {9, 0x61941c9a365911deull, 0xaadac5bb8645fc4bull},
      {10, 0x375a76c7ec745013ull, 0x70c2d2cd32ed6642ull}, {11, 0x9fc2e978287764f5ull, 0x4998c3dbb23519a7ull},
      {12, 0xe298d0767d5f55b2ull, 0x735563df38b2f65eull}, {13, 0xcf3f06495c40755dull, 0x492b7659fe6de126ull},
      {14, 0xd285084edb0badd8ull, 0x0952d3480d7e028dull}, {15, 0xd90db319c8083371ull, 0xc80244da9e522edfull},
      {16, 0x34ee491e89f21a4bull, 0x78dde64a230e79ebull}, {17, 0xb3dee0bc1211933dull, 0xb0ba3028c2c2daa1ull},
      {18, 0x1b856723b40ee67bull, 0x19f466004d17182bull},
  };
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.bits);
      const size_t n = size_t{1} << c.bits;
      TFastFourier f;
      f.SetSpectrumSize(static_cast<int>(n));
      // Each size gets its own start value. The arithmetic is unsigned and wraps modulo 2^64,
      // which the sequence relies on.
      uint64_t s = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(c.bits + 1);
      for (double& x : f.FData) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The upper 53 bits fit a double exactly, and scaling by 2^-53 and subtracting 0.5 are
        // exact too. The samples in [-0.5, 0.5) therefore have the same bits everywhere, without
        // which stored hashes would be useless.
        x = static_cast<double>(s >> 11) * 0x1p-53 - 0.5;
      }
      f.Transform();
      EXPECT_EQ(FourierHash(f.FData), c.forward);
      f.InverseTransform();
      EXPECT_EQ(FourierHash(f.FData), c.inverse);
    }
  });
}

// Samples off the 32-byte grid (as the C library places large blocks) are transformed in a work
// array at the sizes where that pays; on the grid, off it, with or without the work array: the
// same bits on every CPU level.
TEST(TFastFourier, SameBitsWhereverTheSamplesLie) {
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (unsigned bits : {11u, 12u, 13u, 15u, 16u}) {
      SCOPED_TRACE(bits);
      const size_t n = size_t{1} << bits;
      const std::vector<double> x = RandomSamples(n, bits);
      TDoubleArray tw;
      fourier_internal::BuildFftTwiddles(tw, n);
      // The 16 spare doubles cover the shift to the grid, at most 7, plus the largest offset, 6.
      std::vector<double> space(2 * n + 16);
      // Moves up to the next multiple of 8 doubles, that is 64 bytes. If the address is 3 doubles
      // past one, the shift is 5; if it is on one, the outer % 8 turns 8 into 0.
      double* grid = space.data() + (8 - reinterpret_cast<uintptr_t>(space.data()) / 8 % 8) % 8;
      uint64_t expected = 0;
      // The offsets are 0, 16, 32 and 48 bytes, so 0 and 4 lie on the 32-byte grid and 2 and 6 do
      // not.
      for (size_t offset : {0, 2, 4, 6}) {
        double* d = grid + offset;
        const size_t work = fourier_internal::FftWorkLen(d, n);
        // A work array is asked for only off the grid and from 2^12 to 2^15 points; 2^11 and 2^16
        // check both sides of that range.
        EXPECT_EQ(work != 0, offset % 4 != 0 && bits >= 12 && bits <= 15) << offset;
        std::vector<double> w(work);
        // The first pass has no work array even where one is advised, which must be allowed. Where
        // none is advised, both passes are given null.
        for (double* with : {static_cast<double*>(nullptr), work != 0 ? w.data() : nullptr}) {
          // The transform overwrites its input, so each pass needs a fresh copy of the samples.
          std::memcpy(d, x.data(), x.size() * sizeof(double));
          fourier_internal::FftForward(d, n, fourier_internal::FftTwiddleTable(tw), with);
          const uint64_t h = FourierHash(std::vector<double>(d, d + 2 * n));
          // Zero stands for not yet set. The first run for a size fixes the hash that the other
          // offsets and passes must reproduce.
          if (expected == 0) expected = h;
          EXPECT_EQ(h, expected) << offset;
        }
      }
    }
  });
}

// Covers all lines at one size above 256, where the test over many sizes looks at a selection
// only. The single worst error is checked, so a failure gives one message and not thousands.
TEST(TFastFourier, FullDftAt4096) {
  const size_t n = 4096;
  const auto x = RandomSamples(n, 7);
  std::vector<size_t> lines(n);
  for (size_t k = 0; k < n; ++k) lines[k] = k;
  const auto ref = ReferenceDft(x, lines);
  long double maxAbs = 0;
  for (const auto& v : ref) maxAbs = std::max(maxAbs, std::abs(v));
  TFastFourier f;
  Load(f, x);
  f.Transform();
  double worst = 0;
  for (size_t k = 0; k < n; ++k)
    worst = std::max(
        worst, static_cast<double>(std::abs(std::complex<long double>(f.FData[2 * k], f.FData[2 * k + 1]) - ref[k])));
  EXPECT_LE(worst, 1e-12 * static_cast<double>(maxAbs));
}

TEST(TFastFourier, InverseRestoresTheSamples) {
  for (size_t n : {size_t{1}, size_t{2}, size_t{8}, size_t{2048}, size_t{65536}}) {
    SCOPED_TRACE(n);
    const auto x = RandomSamples(n, 3);
    TFastFourier f;
    Load(f, x);
    f.Transform();
    f.InverseTransform();
    // ASSERT stops at the first wrong value, since the largest size has 131072 of them. The
    // samples are below 1 in size, so an absolute tolerance will do.
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(f.FData[i], x[i], 1e-14);
  }
}

TEST(TFastFourier, SeriesCoefficientsOfCosineAndSine) {
  TFastFourier f;
  f.SetSpectrumSize(64);
  for (int j = 0; j < 64; ++j) f.SetRealSpec(j + 1, 2.5 * std::cos(2 * pi * j * 5 / 64));
  f.Transform();
  EXPECT_NEAR(f.FourSerCosCoeff(5), 2.5, 1e-13);
  EXPECT_NEAR(f.FourSerSinCoeff(5), 0.0, 1e-13);
  EXPECT_NEAR(f.Magnitude(5), 2.5, 1e-13);
  EXPECT_NEAR(f.Phase(5), 0.0, 1e-13);
  // Setting the same size again clears the spectrum, including the imaginary parts that
  // SetRealSpec would leave standing.
  f.SetSpectrumSize(64);
  for (int j = 0; j < 64; ++j) f.SetRealSpec(j + 1, 1.5 * std::sin(2 * pi * j * 5 / 64) + 0.25);
  f.Transform();
  EXPECT_NEAR(f.FourSerSinCoeff(5), 1.5, 1e-13);
  EXPECT_NEAR(f.FourSerCosCoeff(5), 0.0, 1e-13);
  EXPECT_NEAR(f.FourSerCosCoeff(0), 0.25, 1e-15);
  EXPECT_EQ(f.FourSerSinCoeff(0), 0.0);
  // The last line is N/2 = 32; beyond it the coefficients read as 0.
  EXPECT_EQ(f.FourSerCosCoeff(33), 0.0);
  // RMS over all lines is that of the signal: sqrt(0.25^2 + 1.5^2 / 2)
  EXPECT_NEAR(f.RMS(40, -3), std::sqrt(0.0625 + 1.125), 1e-13);
}

// The Nyquist line is one line: (-1)^j has a_(N/2) = 1, RMS 1.
TEST(TFastFourier, NyquistLineCountsOnce) {
  TFastFourier f;
  f.SetSpectrumSize(16);
  // The alternating samples add up to X_8 = 16. Divided by N = 16 this is 1; doubling it, as for
  // the lines between 0 and N/2, would give 2.
  for (int j = 0; j < 16; ++j) f.SetRealSpec(j + 1, j % 2 == 0 ? 1.0 : -1.0);
  f.Transform();
  EXPECT_NEAR(f.FourSerCosCoeff(8), 1.0, 1e-15);
  EXPECT_NEAR(f.Magnitude(8), 1.0, 1e-15);
  EXPECT_NEAR(f.PowerSpec(8), 16.0, 1e-13);  // |X_8|^2 / N
  EXPECT_NEAR(f.RMS(0, 8), 1.0, 1e-15);
  EXPECT_EQ(f.PowerSpec(9), 0.0);
  // PowerMax leaves out line N/2, MagniMax takes it.
  EXPECT_NEAR(f.PowerMax(), 0.0, 1e-15);
  EXPECT_NEAR(f.MagniMax(), 1.0, 1e-15);
}

TEST(TFastFourier, PhaseInItsQuadrant) {
  // The signs of both parts must select the quadrant, as a plain arctangent of im/re cannot tell
  // (1, 1) from (-1, -1). The last row fixes the value for an empty line at -pi/2.
  struct Case {
    double re, im, phase;
  } cases[] = {
      {1, 1, pi / 4}, {-1, 1, 3 * pi / 4}, {-1, -1, -3 * pi / 4}, {1, -1, -pi / 4},
      {-1, 0, pi},    {0, 2, pi / 2},      {0, -2, -pi / 2},      {0, 0, -pi / 2},
  };
  TFastFourier f;
  f.SetSpectrumSize(8);
  for (const Case& c : cases) {
    f.SetRealSpec(3, c.re);
    f.SetImagSpec(3, c.im);
    EXPECT_DOUBLE_EQ(f.Phase(2), c.phase) << c.re << " " << c.im;
  }
  EXPECT_EQ(f.Phase(0), 0.0);
  EXPECT_EQ(f.Phase(5), 0.0);
}

TEST(TFastFourier, Windows) {
  const int n = 128;
  // The windows act on the samples before the transform: inspect them directly.
  auto windowOf = [&](TFastFourierWgtWin w, double alpha) {
    // Samples of one become the window itself in Transform, and the inverse brings it back without
    // removing or reapplying it. The result is indexed by element from 1, with v[0] unused.
    TFastFourier f;
    f.SetSpectrumSize(n);
    f.SetWeightingWindow(w);
    f.SetTukeyAlpha(alpha);
    for (int e = 1; e <= n; ++e) f.SetRealSpec(e, 1.0);
    f.Transform();
    f.InverseTransform();
    std::vector<double> v(n + 1);
    for (int e = 1; e <= n; ++e) v[e] = f.RealSpec(e);
    return v;
  };
  const auto tukey = windowOf(fwTukey, 0.3);
  for (int e = 1; e < n; ++e) EXPECT_NEAR(tukey[e], tukey[n - e], 1e-14) << e;
  EXPECT_NEAR(tukey[64], 1.0, 1e-14);
  EXPECT_LT(tukey[1], 0.01);
  const auto flat = windowOf(fwTukey, 0.0);
  for (int e = 1; e <= n; ++e) EXPECT_NEAR(flat[e], 1.0, 1e-14);
  const auto tri = windowOf(fwTriangle, 0.0);
  // The triangle rises as 2e/n up to e = 64 and is mirrored between 64 and 65, so it has two peak
  // values, while the other windows tested here have their centre at 64.
  EXPECT_NEAR(tri[1], 2.0 / n, 1e-15);
  EXPECT_NEAR(tri[n], 2.0 / n, 1e-15);
  EXPECT_NEAR(tri[64], 1.0, 1e-14);
  EXPECT_NEAR(tri[65], 1.0, 1e-14);
  // At the centre the cosine terms all add up, giving the sum of the coefficients. For fwBlackman
  // that is 0.999998, so a plain 1 would miss the tolerance of 1e-14.
  struct Centre {
    TFastFourierWgtWin w;
    double atCentre;
  } centres[] = {{fwCos2, 1.0},
                 {fwGauss, 1.0},
                 {fwHamming, 1.0},
                 {fwBlackman, 0.42659 + 0.49656 + 0.076848},
                 {fwBlkmHarris, 0.35875 + 0.48829 + 0.14128 + 0.01168},
                 {fwBlkmNuttall, 0.3635819 + 0.4891775 + 0.1365995 + 0.0106411}};
  for (const Centre& c : centres) {
    const auto v = windowOf(c.w, 0.0);
    EXPECT_NEAR(v[64], c.atCentre, 1e-14) << c.w;  // e = N/2 is the centre, c = 0
    EXPECT_NEAR(v[32], v[96], 1e-14) << c.w;       // symmetric about the centre
  }
  // The last element is three standard deviations from the centre: exp(-3^2 / 2) = exp(-4.5).
  EXPECT_NEAR(windowOf(fwGauss, 0)[n], std::exp(-4.5), 1e-14);
  EXPECT_EQ(TFastFourier().TukeyAlpha(), 0.0);
  TFastFourier t;
  t.SetTukeyAlpha(1.5);
  EXPECT_EQ(t.TukeyAlpha(), 1.0);
  t.SetTukeyAlpha(-1);
  EXPECT_EQ(t.TukeyAlpha(), 0.0);
}

TEST(TFastFourier, FrequencyOfLines) {
  TFastFourier f;
  f.SetSpectrumSize(64);
  EXPECT_EQ(f.FreqOfLine(0, 0.01), 0.0);
  EXPECT_EQ(f.FreqOfLine(33, 0.01), 0.0);
  EXPECT_DOUBLE_EQ(f.FreqOfLine(8, 0.01), 12.5);
  EXPECT_EQ(f.LineOfFreq(12.5, 0.01), 8);
  EXPECT_EQ(f.LineOfFreq(50.0, 0.01), 32);
  EXPECT_EQ(f.LineOfFreq(60.0, 0.01), 0);     // beyond the Nyquist line
  EXPECT_EQ(f.LineOfFreq(0.78125, 0.01), 0);  // rounds to 0 (0.5, ties to even)
}

TEST(TFastFourier, ExtremesFollowChanges) {
  TFastFourier f;
  f.SetSpectrumSize(4);
  f.SetRealSpec(1, 3.0);
  f.SetImagSpec(2, -4.0);
  EXPECT_EQ(f.RealMax(), 3.0);
  EXPECT_EQ(f.ImagMin(), -4.0);
  EXPECT_EQ(f.RealMin(), 0.0);
  f.FData[0] = 10.0;  // direct writes leave the cache alone
  EXPECT_EQ(f.RealMax(), 3.0);
  // A setter drops the cached extremes, so the next query scans all elements and now also finds
  // the 10.0 written directly.
  f.SetRealSpec(3, -1.0);
  EXPECT_EQ(f.RealMax(), 10.0);
  EXPECT_EQ(f.RealMin(), -1.0);
  f.Clear();
  EXPECT_EQ(f.RealMax(), 0.0);
}

}  // namespace
}  // namespace qel
