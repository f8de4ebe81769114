// Writes qel/math/Qel_statis/internal/deandixontable.inc: the upper critical values of Dixon's
// ratios for normal samples of n = 3..100 at the nine levels 0.001 .. 0.5 (one end's ratio
// exceeds the value with that probability): r10 for n = 3..7, r11 for 8..10, r21 for 11..13 and
// r22 for 14..100.
//
// The ratio (x(n) - x(b)) / (x(n) - x(a)) of order statistics (b = n - 1 or n - 2, a = 1, 2 or
// 3) exceeds r when x(b) lies below v* = (1 - r) x(n) + r x(a). With u = x(a), w = x(n), the
// density of x(b) between them integrates in closed form (F the normal distribution function,
// p = b - a - 1 values between x(a) and x(b), q = n - 1 - b between x(b) and x(n)):
//   P(ratio > r) = n! int int F(u)^(a-1) / (a-1)! f(u) f(w) J du dw,   u < w,
//   J = G^(p+1) / (p+1)!                              (q = 0)
//   J = G^(p+1) / (p+1)! (D - G (p+1) / (p+2))         (q = 1)
// with G = F(v*) - F(u), D = F(w) - F(u). The double integral runs on composite Gauss-Legendre
// rules (panels of 1/4 with 10 nodes, u and w in [-9, 9]), to far better than the third decimal;
// r solves P = alpha by the Illinois method.
//
// The published rows below come from simulation and are off by up to 0.002 in places (n = 3 at
// 0.5 gives 0.501 where symmetry makes the median exactly 0.5; n = 8 at 0.005 gives 0.724, the
// integral 0.7223, which 4e7 simulated samples confirm). The table keeps those rows as they are
// and fills every other row from the integral; the program lists where the two differ and exits
// with 1 when one differs by more than 0.002 after rounding.
//
//   g++ -std=c++20 -O2 -pthread tools/gen_dean_dixon.cpp -o /tmp/gen_dd
//   /tmp/gen_dd > qel/math/Qel_statis/internal/deandixontable.inc
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <vector>

namespace {

const double kLevels[9] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5};

// 10-point Gauss-Legendre on [-1, 1].
const double kX[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244, 0.8650633666889845,
                      0.9739065285171717};
const double kW[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820, 0.1494513491505806,
                      0.0666713443086881};

struct Node {
  double x, w, cdf, ccdf, pdf;
};

double Cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double Ccdf(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }
double Pdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2 * M_PI); }

// Nodes of the composite rule on [lo, hi].
std::vector<Node> Nodes(double lo, double hi, double panel) {
  std::vector<Node> out;
  const int np = std::max(1, int(std::ceil((hi - lo) / panel - 1e-9)));
  const double h = (hi - lo) / np;
  for (int i = 0; i < np; ++i) {
    const double c = lo + (i + 0.5) * h;
    for (int j = 0; j < 5; ++j)
      for (int s = -1; s <= 1; s += 2) {
        const double x = c + s * kX[j] * h / 2;
        out.push_back({x, kW[j] * h / 2, Cdf(x), Ccdf(x), Pdf(x)});
      }
  }
  return out;
}

// F(y) - F(x) for x <= y, from whichever tail keeps the digits.
double Mass(double x, double fx, double qx, double y) {
  if (x >= 0) return qx - Ccdf(y);
  return Cdf(y) - fx;
}

constexpr double kLo = -9, kHi = 9, kPanel = 0.25;

double ProbAbove(int n, int a, int b, double r, const std::vector<Node>& us) {
  const int p = b - a - 1, q = n - 1 - b;
  const double lconst = std::lgamma(n + 1.0) - std::lgamma(double(a)) - std::lgamma(p + 2.0);
  double total = 0;
  for (const Node& u : us) {
    const double lu = (a - 1) * std::log(u.cdf) + std::log(u.pdf) + lconst;
    if (lu < -800) continue;
    const std::vector<Node> ws = Nodes(u.x, kHi, kPanel);
    double inner = 0;
    for (const Node& w : ws) {
      const double vs = (1 - r) * w.x + r * u.x;
      const double G = Mass(u.x, u.cdf, u.ccdf, vs);
      if (G <= 0) continue;
      double J = std::exp((p + 1) * std::log(G) + lu) * w.pdf;
      if (q == 1) {
        const double D = Mass(u.x, u.cdf, u.ccdf, w.x);
        J *= D - G * (p + 1) / (p + 2.0);
      }
      inner += w.w * J;
    }
    total += u.w * inner;
  }
  return total;
}

void Ranks(int n, int& a, int& b) {
  if (n <= 7) {
    a = 1;
    b = n - 1;
  } else if (n <= 10) {
    a = 2;
    b = n - 1;
  } else if (n <= 13) {
    a = 2;
    b = n - 2;
  } else {
    a = 3;
    b = n - 2;
  }
}

struct GivenRow {
  int n;
  double v[9];
};
const GivenRow kGiven[] = {
    {3, {0.999, 0.998, 0.994, 0.988, 0.976, 0.941, 0.886, 0.782, 0.501}},
    {4, {0.964, 0.949, 0.921, 0.889, 0.847, 0.766, 0.679, 0.561, 0.324}},
    {7, {0.763, 0.731, 0.681, 0.636, 0.587, 0.507, 0.433, 0.344, 0.184}},
    {8, {0.799, 0.769, 0.724, 0.682, 0.633, 0.554, 0.480, 0.386, 0.211}},
    {11, {0.770, 0.746, 0.708, 0.674, 0.636, 0.575, 0.518, 0.445, 0.304}},
    {14, {0.732, 0.708, 0.672, 0.640, 0.603, 0.546, 0.491, 0.422, 0.287}},
    {30, {0.539, 0.517, 0.484, 0.456, 0.425, 0.376, 0.332, 0.278, 0.179}},
    {100, {0.387, 0.368, 0.341, 0.317, 0.292, 0.253, 0.219, 0.179, 0.111}},
};

}  // namespace

int main(int argc, char** argv) {
  // With arguments: only those sample sizes, printed with five decimals.
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  const bool some = !sizes.empty();
  if (!some)
    for (int n = 3; n <= 100; ++n) sizes.push_back(n);
  static double table[101][9];
  const std::vector<Node> us = Nodes(kLo, kHi, kPanel);
  std::atomic<int> next{0};
  const int jobs = int(sizes.size()) * 9;
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t)
    pool.emplace_back([&] {
      for (int j; (j = next.fetch_add(1)) < jobs;) {
        const int n = sizes[j / 9], l = j % 9;
        int a, b;
        Ranks(n, a, b);
        // P(r) - alpha falls from 1 - alpha at r = 0 to -alpha at r = 1.
        double lo = 0, hi = 1, flo = 1 - kLevels[l], fhi = -kLevels[l], r = 0.5;
        int side = 0;
        for (int it = 0; it < 60 && hi - lo > 1e-8; ++it) {
          r = (lo * fhi - hi * flo) / (fhi - flo);
          const double f = ProbAbove(n, a, b, r, us) - kLevels[l];
          if (std::fabs(f) < 1e-12) break;
          if (f > 0) {
            lo = r;
            flo = f;
            if (side == 1) fhi /= 2;
            side = 1;
          } else {
            hi = r;
            fhi = f;
            if (side == -1) flo /= 2;
            side = -1;
          }
        }
        table[n][l] = r;
      }
    });
  for (auto& th : pool) th.join();
  if (some) {
    for (int n : sizes) {
      std::printf("%3d", n);
      for (int l = 0; l < 9; ++l) std::printf(" %.5f", table[n][l]);
      std::printf("\n");
    }
    return 0;
  }
  int bad = 0, differ = 0;
  for (const GivenRow& g : kGiven)
    for (int l = 0; l < 9; ++l) {
      const double d = std::fabs(std::round(table[g.n][l] * 1000) / 1000 - g.v[l]);
      if (d > 1e-9) {
        ++differ;
        std::fprintf(stderr, "n=%d level %g: %.5f, given %.3f\n", g.n, kLevels[l], table[g.n][l], g.v[l]);
      }
      if (d > 0.002 + 1e-9) ++bad;
      table[g.n][l] = g.v[l];
    }
  std::fprintf(stderr, "%d of %d given entries differ in the third decimal\n", differ, int(std::size(kGiven)) * 9);
  std::printf("// Generated by tools/gen_dean_dixon.cpp; do not edit.\n");
  std::printf("// Upper critical values of Dixon's ratios, [n - 3][level], n = 3..100, levels 0.001 .. 0.5.\n");
  std::printf("constexpr double kDeanDixonTable[98][9] = {\n");
  for (int n = 3; n <= 100; ++n) {
    std::printf("    {");
    for (int l = 0; l < 9; ++l) std::printf("%.3f%s", std::round(table[n][l] * 1000) / 1000, l < 8 ? ", " : "");
    std::printf("},\n");
  }
  std::printf("};\n");
  if (bad) std::fprintf(stderr, "%d given entries differ by more than 0.002\n", bad);
  return bad ? 1 : 0;
}
