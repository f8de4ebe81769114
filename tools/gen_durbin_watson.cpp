// Writes qel/math/Qel_statis/internal/dwtables.inc: the 5 % bounds dL and dU of the
// Durbin-Watson statistic for n = 6..100 and k = 1..20 regressors besides the constant, and the
// corrections beyond n = 100 (polynomials of degree 6 in n - 150 for n = 101..200 and in n - 350
// for n = 201..500, 1 / (a + b n) above), added to 2 + z sqrt(4 / n), z the normal 5 % quantile.
//
// The bounds are the statistics whose quadratic forms take the eigenvalues
// l_j = 2 (1 - cos(pi (j - 1) / n)), j = 1..n, of the differencing matrix: dL the m = n - k - 1
// lowest above l_1 = 0 (the constant's), dU the m highest. Their 5 % points solve
// P(sum (l_i - d) X_i^2 < 0) = 0.05 (X_i standard normal), computed by Imhof's integral
//   P(Q < 0) = 1/2 - 1/pi int_0^inf sin(theta(u)) / (u rho(u)) du,
//   theta(u) = 1/2 sum atan(c_i u),  rho(u) = prod (1 + c_i^2 u^2)^(1/4),
// adaptively (Gauss-Kronrod 7-15) to 1e-13, and the d by the Illinois method.
//
// The corrections for k = 1 and the constant terms and n > 500 pairs for k = 20 are the
// published fits, kept as they are; every other k is fitted the same way: least squares of the
// computed corrections over the band (n - 150 and n - 350 scaled by 50 and 150 while fitting),
// and for n > 500 least squares of 1 / correction against n over n = 550..2000 in steps of 50.
// For k = 20 the constant terms stay as given and c1..c6 are fitted to what remains. The
// program checks every table row given with the bounds (to the third decimal) and reports how
// far its own k = 1 and k = 20 fits lie from the published curves; it exits with 1 when a given
// row is not reproduced.
//
//   g++ -std=c++20 -O2 -pthread tools/gen_durbin_watson.cpp -o /tmp/gen_dw
//   /tmp/gen_dw > qel/math/Qel_statis/internal/dwtables.inc
//   /tmp/gen_dw n k      (the bounds of one n and k)
//   /tmp/gen_dw quick    (only the check of the table rows given)
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxK = 20;
constexpr double kZ05 = -1.6448536269514722;

// ---- Imhof ----

struct Form {
  std::vector<double> c;
  double Integrand(double u) const {
    if (u == 0) {
      double s = 0;
      for (double x : c) s += x;
      return 0.5 * s;
    }
    double th = 0, lr = 0;
    for (double x : c) {
      const double a = x * u;
      th += std::atan(a);
      lr += std::log1p(a * a);
    }
    return std::sin(0.5 * th) / (u * std::exp(0.25 * lr));
  }
};

const double kXgk[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                        0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                        0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                        0.207784955007898467600689403773245, 0.000000000000000000000000000000000};
const double kWgk[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                        0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                        0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                        0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
const double kWg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                       0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

// Integral over v in [a, b] of g(v); the Kronrod estimate and its error.
void Gk15(const std::function<double(double)>& g, double a, double b, double& res, double& err) {
  const double c = 0.5 * (a + b), h = 0.5 * (b - a);
  const double fc = g(c);
  double rk = fc * kWgk[7], rg = fc * kWg[3];
  for (int j = 0; j < 7; ++j) {
    const double x = h * kXgk[j];
    const double f = g(c - x) + g(c + x);
    rk += kWgk[j] * f;
    if (j % 2 == 1) rg += kWg[j / 2] * f;
  }
  res = rk * h;
  err = std::fabs((rk - rg) * h);
}

double Adaptive(const std::function<double(double)>& g, double a, double b, double tol, int depth) {
  double r, e;
  Gk15(g, a, b, r, e);
  if (e <= tol || depth > 40) return r;
  const double m = 0.5 * (a + b);
  return Adaptive(g, a, m, tol / 2, depth + 1) + Adaptive(g, m, b, tol / 2, depth + 1);
}

// P(sum c_i X_i^2 < 0).
double ProbBelowZero(const Form& q) {
  double s2 = 0;
  for (double x : q.c) s2 += x * x;
  const double scale = 1.0 / std::sqrt(s2);  // u of the order where rho starts to grow
  // u = scale * v / (1 - v), v in [0, 1)
  auto g = [&](double v) {
    if (v >= 1) return 0.0;
    const double u = scale * v / (1 - v);
    return q.Integrand(u) * scale / ((1 - v) * (1 - v));
  };
  double total = 0;
  const int pieces = 16;
  for (int i = 0; i < pieces; ++i) total += Adaptive(g, double(i) / pieces, double(i + 1) / pieces, 1e-13, 0);
  return 0.5 - total / M_PI;
}

std::vector<double> Eigen(int n) {
  std::vector<double> l(n);
  for (int j = 0; j < n; ++j) l[j] = 2 * (1 - std::cos(M_PI * j / n));
  return l;
}

// The lower 5 % point of the bound statistic whose coefficients are l[first .. first + m - 1].
double FivePct(const std::vector<double>& l, int first, int m) {
  Form q;
  q.c.resize(m);
  auto excess = [&](double d) {
    for (int i = 0; i < m; ++i) q.c[i] = l[first + i] - d;
    return ProbBelowZero(q) - 0.05;
  };
  // Illinois steps on the increasing P(d) - 0.05, from -0.05 at the lowest coefficient to 0.95
  // at the highest.
  double lo = l[first], hi = l[first + m - 1], flo = -0.05, fhi = 0.95, d = lo;
  int side = 0;
  for (int it = 0; it < 100 && hi - lo > 1e-10; ++it) {
    d = (lo * fhi - hi * flo) / (fhi - flo);
    const double f = excess(d);
    if (std::fabs(f) < 1e-13) break;
    if (f < 0) {
      lo = d;
      flo = f;
      if (side == -1) fhi /= 2;
      side = -1;
    } else {
      hi = d;
      fhi = f;
      if (side == 1) flo /= 2;
      side = 1;
    }
  }
  return d;
}

void Bounds(int n, int k, double& dl, double& du) {
  const std::vector<double> l = Eigen(n);
  const int m = n - k - 1;
  dl = FivePct(l, 1, m);
  du = FivePct(l, k + 1, m);
}

double Base(int n) { return 2 + kZ05 * std::sqrt(4.0 / n); }

// ---- least squares (normal equations on scaled variables; degree <= 6) ----

std::vector<double> PolyFit(const std::vector<double>& t, const std::vector<double>& y, int deg, int first) {
  // powers first..deg
  const int p = deg - first + 1;
  std::vector<double> a(p * p, 0.0), b(p, 0.0);
  for (size_t i = 0; i < t.size(); ++i) {
    std::vector<double> row(p);
    for (int j = 0; j < p; ++j) row[j] = std::pow(t[i], first + j);
    for (int r = 0; r < p; ++r) {
      b[r] += row[r] * y[i];
      for (int c = 0; c < p; ++c) a[r * p + c] += row[r] * row[c];
    }
  }
  // Gaussian elimination with partial pivoting
  for (int c = 0; c < p; ++c) {
    int piv = c;
    for (int r = c + 1; r < p; ++r)
      if (std::fabs(a[r * p + c]) > std::fabs(a[piv * p + c])) piv = r;
    for (int j = 0; j < p; ++j) std::swap(a[c * p + j], a[piv * p + j]);
    std::swap(b[c], b[piv]);
    for (int r = c + 1; r < p; ++r) {
      const double f = a[r * p + c] / a[c * p + c];
      for (int j = c; j < p; ++j) a[r * p + j] -= f * a[c * p + j];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(p);
  for (int r = p - 1; r >= 0; --r) {
    double s = b[r];
    for (int j = r + 1; j < p; ++j) s -= a[r * p + j] * x[j];
    x[r] = s / a[r * p + r];
  }
  return x;
}

struct Band {
  std::array<double, 7> L{}, U{};
};
struct Tail {
  double aL = 0, bL = 0, aU = 0, bU = 0;
};

// Published fits.
const Band kBand1K1 = {{-0.0117024, 7.2534e-05, -4.54802e-07, 2.77802e-09, -1.82713e-11, 1.61046e-13, -7.61412e-16},
                       {0.0151178, -0.000107384, 7.55664e-07, -5.1175e-09, 3.34293e-11, -3.20797e-13, 2.07179e-15}};
const Band kBand2K1 = {{-0.00525713, 1.44105e-05, -3.98053e-08, 1.03049e-10, -2.97636e-13, 1.21302e-15, -3.1876e-18},
                       {0.00620392, -1.84247e-05, 5.21889e-08, -1.6064e-10, 6.66099e-13, -1.62429e-15, -4.63633e-19}};
const Tail kTailK1 = {-12.4106, -0.512356, -13.3122, 0.490158};
const double kBand1K20L0 = -0.288814, kBand1K20U0 = 0.308159;
const double kBand2K20L0 = -0.119102, kBand2K20U0 = 0.121916;
const Tail kTailK20 = {0.37671, -0.0249989, -0.553697, 0.0249768};

double PolyAt(const std::array<double, 7>& c, double t) {
  double s = 0;
  for (int j = 6; j >= 0; --j) s = s * t + c[j];
  return s;
}

// Given rows: n, then dL for k = 1.., then dU.
struct GivenRow {
  int n;
  std::vector<double> dl, du;
};
const GivenRow kGiven[] = {
    {6, {0.610}, {1.400}},
    {7, {0.700, 0.467}, {1.356, 1.896}},
    {8, {0.763, 0.559, 0.367}, {1.332, 1.777, 2.287}},
    {20, {1.201, 1.100, 0.998, 0.894, 0.792}, {1.411, 1.537, 1.676, 1.828, 1.991}},
    {100, {1.654, 1.634, 1.613, 1.592, 1.571}, {1.694, 1.715, 1.736, 1.758, 1.780}},
};

template <class F>
void ParallelFor(int count, F f) {
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t)
    pool.emplace_back([&] {
      for (int i; (i = next.fetch_add(1)) < count;) f(i);
    });
  for (auto& th : pool) th.join();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {  // the bounds of one n and k, to eight decimals
    double dl, du;
    Bounds(std::atoi(argv[1]), std::atoi(argv[2]), dl, du);
    std::printf("%.8f %.8f\n", dl, du);
    return 0;
  }
  const bool quick = argc > 1;  // the table of n <= 100 only
  // Table n = 6..100.
  static double tl[101][kMaxK + 1], tu[101][kMaxK + 1];
  {
    std::vector<std::pair<int, int>> jobs;
    for (int n = 6; n <= 100; ++n)
      for (int k = 1; k <= kMaxK && n - k >= 5; ++k) jobs.push_back({n, k});
    ParallelFor(int(jobs.size()), [&](int i) {
      Bounds(jobs[i].first, jobs[i].second, tl[jobs[i].first][jobs[i].second], tu[jobs[i].first][jobs[i].second]);
    });
  }
  int bad = 0;
  for (const GivenRow& g : kGiven)
    for (size_t k = 1; k <= g.dl.size(); ++k) {
      const double l = std::round(tl[g.n][k] * 1000) / 1000, u = std::round(tu[g.n][k] * 1000) / 1000;
      if (std::fabs(l - g.dl[k - 1]) > 1e-9 || std::fabs(u - g.du[k - 1]) > 1e-9) {
        ++bad;
        std::fprintf(stderr, "given row n=%d k=%zu: dL %.5f (given %.3f) dU %.5f (given %.3f)\n", g.n, k, tl[g.n][k],
                     g.dl[k - 1], tu[g.n][k], g.du[k - 1]);
      }
    }

  if (quick) {
    std::fprintf(stderr, "%d given entries not reproduced\n", bad);
    return bad ? 1 : 0;
  }
  // Corrections beyond 100.
  std::vector<int> ns;
  for (int n = 101; n <= 500; ++n) ns.push_back(n);
  for (int n = 550; n <= 2000; n += 50) ns.push_back(n);
  static double cl[2001][kMaxK + 1], cu[2001][kMaxK + 1];
  {
    std::vector<std::pair<int, int>> jobs;
    for (int n : ns)
      for (int k = 1; k <= kMaxK; ++k) jobs.push_back({n, k});
    // the largest first, so the threads end together
    std::reverse(jobs.begin(), jobs.end());
    ParallelFor(int(jobs.size()), [&](int i) {
      const int n = jobs[i].first, k = jobs[i].second;
      double dl, du;
      Bounds(n, k, dl, du);
      cl[n][k] = dl - Base(n);
      cu[n][k] = du - Base(n);
    });
  }
  Band b1[kMaxK + 1], b2[kMaxK + 1];
  Tail tails[kMaxK + 1];
  auto fitBand = [&](int lo, int hi, int centre, double scale, int k, std::array<double, 7>& cL,
                     std::array<double, 7>& cU, double fixL0, double fixU0, bool fixed) {
    std::vector<double> t, yl, yu;
    for (int n = lo; n <= hi; ++n) {
      t.push_back((n - centre) / scale);
      yl.push_back(cl[n][k] - (fixed ? fixL0 : 0));
      yu.push_back(cu[n][k] - (fixed ? fixU0 : 0));
    }
    const int first = fixed ? 1 : 0;
    const std::vector<double> pl = PolyFit(t, yl, 6, first), pu = PolyFit(t, yu, 6, first);
    if (fixed) {
      cL[0] = fixL0;
      cU[0] = fixU0;
    }
    for (int j = first; j <= 6; ++j) {
      cL[j] = pl[j - first] / std::pow(scale, j);
      cU[j] = pu[j - first] / std::pow(scale, j);
    }
  };
  auto fitTail = [&](int k, Tail& tail) {
    std::vector<double> t, yl, yu;
    for (int n = 550; n <= 2000; n += 50) {
      t.push_back((n - 1275) / 725.0);
      yl.push_back(1 / cl[n][k]);
      yu.push_back(1 / cu[n][k]);
    }
    const std::vector<double> pl = PolyFit(t, yl, 1, 0), pu = PolyFit(t, yu, 1, 0);
    tail.bL = pl[1] / 725;
    tail.aL = pl[0] - tail.bL * 1275;
    tail.bU = pu[1] / 725;
    tail.aU = pu[0] - tail.bU * 1275;
  };
  for (int k = 1; k <= kMaxK; ++k) {
    fitBand(101, 200, 150, 50, k, b1[k].L, b1[k].U, k == 20 ? kBand1K20L0 : 0, k == 20 ? kBand1K20U0 : 0, k == 20);
    fitBand(201, 500, 350, 150, k, b2[k].L, b2[k].U, k == 20 ? kBand2K20L0 : 0, k == 20 ? kBand2K20U0 : 0, k == 20);
    fitTail(k, tails[k]);
  }
  // Our fits of k = 1 and 20 against the published curves, and the computed bounds against
  // the curves that go into the table.
  {
    Band own1 = b1[1], own2 = b2[1];
    Tail ownT1 = tails[1], ownT20 = tails[20];
    double d1 = 0, d2 = 0, d3 = 0, r1 = 0, r2 = 0, r3 = 0;
    for (int n = 101; n <= 200; ++n) {
      d1 = std::max({d1, std::fabs(PolyAt(own1.L, n - 150) - PolyAt(kBand1K1.L, n - 150)),
                     std::fabs(PolyAt(own1.U, n - 150) - PolyAt(kBand1K1.U, n - 150))});
      r1 = std::max(
          {r1, std::fabs(PolyAt(kBand1K1.L, n - 150) - cl[n][1]), std::fabs(PolyAt(kBand1K1.U, n - 150) - cu[n][1])});
    }
    for (int n = 201; n <= 500; ++n) {
      d2 = std::max({d2, std::fabs(PolyAt(own2.L, n - 350) - PolyAt(kBand2K1.L, n - 350)),
                     std::fabs(PolyAt(own2.U, n - 350) - PolyAt(kBand2K1.U, n - 350))});
      r2 = std::max(
          {r2, std::fabs(PolyAt(kBand2K1.L, n - 350) - cl[n][1]), std::fabs(PolyAt(kBand2K1.U, n - 350) - cu[n][1])});
    }
    double d20 = 0, r20 = 0;
    for (int n = 550; n <= 2000; n += 50) {
      d3 = std::max({d3, std::fabs(1 / (ownT1.aL + ownT1.bL * n) - 1 / (kTailK1.aL + kTailK1.bL * n)),
                     std::fabs(1 / (ownT1.aU + ownT1.bU * n) - 1 / (kTailK1.aU + kTailK1.bU * n))});
      r3 = std::max({r3, std::fabs(1 / (kTailK1.aL + kTailK1.bL * n) - cl[n][1]),
                     std::fabs(1 / (kTailK1.aU + kTailK1.bU * n) - cu[n][1])});
      d20 = std::max({d20, std::fabs(1 / (ownT20.aL + ownT20.bL * n) - 1 / (kTailK20.aL + kTailK20.bL * n)),
                      std::fabs(1 / (ownT20.aU + ownT20.bU * n) - 1 / (kTailK20.aU + kTailK20.bU * n))});
      r20 = std::max({r20, std::fabs(1 / (kTailK20.aL + kTailK20.bL * n) - cl[n][20]),
                      std::fabs(1 / (kTailK20.aU + kTailK20.bU * n) - cu[n][20])});
    }
    std::fprintf(stderr, "k=1: own fits vs published curves: %.2e (101..200), %.2e (201..500), %.2e (>500)\n", d1, d2,
                 d3);
    std::fprintf(stderr, "k=1: published curves vs computed bounds: %.2e, %.2e, %.2e\n", r1, r2, r3);
    std::fprintf(stderr, "k=20: own c0 %.6f %.6f (given %.6f %.6f), %.6f %.6f (given %.6f %.6f)\n", cl[150][20],
                 cu[150][20], kBand1K20L0, kBand1K20U0, cl[350][20], cu[350][20], kBand2K20L0, kBand2K20U0);
    std::fprintf(stderr, "k=20 >500: own fit vs published %.2e, published vs computed %.2e\n", d20, r20);
    double worst = 0;
    for (int k = 1; k <= kMaxK; ++k)
      for (int n : ns) {
        const Band& b = n <= 200 ? b1[k] : b2[k];
        double fl, fu;
        if (n <= 500) {
          const int c = n <= 200 ? 150 : 350;
          fl = PolyAt(b.L, n - c);
          fu = PolyAt(b.U, n - c);
        } else {
          fl = 1 / (tails[k].aL + tails[k].bL * n);
          fu = 1 / (tails[k].aU + tails[k].bU * n);
        }
        worst = std::max({worst, std::fabs(fl - cl[n][k]), std::fabs(fu - cu[n][k])});
      }
    std::fprintf(stderr, "own fits vs computed bounds, all k: %.2e\n", worst);
  }
  // The published fits go in as they are.
  b1[1] = kBand1K1;
  b2[1] = kBand2K1;
  tails[1] = kTailK1;
  tails[20] = kTailK20;

  std::printf("// Generated by tools/gen_durbin_watson.cpp; do not edit.\n");
  std::printf("// 5 %% bounds dL, dU of the Durbin-Watson statistic, [n - 6][k - 1], n = 6..100, k = 1..20;\n");
  std::printf("// 0 where n - k < 5.\n");
  for (int which = 0; which < 2; ++which) {
    std::printf("constexpr double kDW%s[95][20] = {\n", which == 0 ? "Lower" : "Upper");
    for (int n = 6; n <= 100; ++n) {
      std::printf("    {");
      for (int k = 1; k <= kMaxK; ++k) {
        const double v = n - k >= 5 ? std::round((which == 0 ? tl[n][k] : tu[n][k]) * 1000) / 1000 : 0.0;
        std::printf("%.3f%s", v, k < kMaxK ? ", " : "");
      }
      std::printf("},\n");
    }
    std::printf("};\n");
  }
  std::printf("// Corrections [k - 1]: c0..c6 of dL, then of dU, in n - 150 (n = 101..200) and n - 350\n");
  std::printf("// (n = 201..500); a, b of dL, then of dU, for n > 500.\n");
  for (int band = 0; band < 2; ++band) {
    std::printf("constexpr double kDWBand%d[20][14] = {\n", band + 1);
    for (int k = 1; k <= kMaxK; ++k) {
      const Band& b = band == 0 ? b1[k] : b2[k];
      std::printf("    {");
      for (int j = 0; j < 7; ++j) std::printf("%.6g, ", b.L[j]);
      for (int j = 0; j < 7; ++j) std::printf("%.6g%s", b.U[j], j < 6 ? ", " : "");
      std::printf("},\n");
    }
    std::printf("};\n");
  }
  std::printf("constexpr double kDWTail[20][4] = {\n");
  for (int k = 1; k <= kMaxK; ++k)
    std::printf("    {%.6g, %.6g, %.6g, %.6g},\n", tails[k].aL, tails[k].bL, tails[k].aU, tails[k].bU);
  std::printf("};\n");
  if (bad) std::fprintf(stderr, "%d given entries not reproduced\n", bad);
  return bad ? 1 : 0;
}
