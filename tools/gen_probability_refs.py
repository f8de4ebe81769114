#!/usr/bin/env python3
"""Writes tests/math/Qel_statis/probability_refs.inc: reference values of the normal, Student t,
chi-square and F distributions and of the incomplete gamma and beta functions, computed with
mpmath in 60-digit arithmetic, independently of the library's algorithms.

Each argument is a double; the references are those of its exact binary value.
- Incomplete beta: x^a (1-x)^b / (a B(a, b)) 2F1(a+b, 1; a+1; x), a series of positive terms,
  taken on the side of the mean where it is short; the other tail is its complement.
- Incomplete gamma: x^a e^-x / Gamma(a+1) 1F1(1; a+1; x), the same way.
- Normal: erfc. Densities: closed forms through log-gamma.
- Quantiles: the root of the reference distribution function, by bisection to 60 digits.
- Incomplete gamma and beta with parameters beyond 1e6 (and the chi-square and F tails on them):
  quadrature of the density about the mean (gamma_by_quadrature and beta_by_quadrature of
  tools/gen_statis_accuracy_refs.py), where those series would run for O(sqrt(parameter)) terms.

Rows: kind, three arguments, then lower tail, upper tail (or the quantile, or the density).

Usage: tools/gen_probability_refs.py [output path]   (needs python3-mpmath)
"""

import math
import pathlib
import sys

import mpmath

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from gen_statis_accuracy_refs import beta_by_quadrature, gamma_by_quadrature  # noqa: E402

mpmath.mp.dps = 60
mpf = mpmath.mpf


def beta_tails(a, b, x):
    a, b, x = mpf(a), mpf(b), mpf(x)
    y = 1 - x

    def series(a, b, x, y):
        # I_x(a, b) = x^a y^b / (a B(a, b)) 2F1(a+b, 1; a+1; x); its terms shrink by about
        # (a+b) x / (a+1) at first, so of the two tails the one with the smaller ratio is summed.
        pre = mpmath.exp(a * mpmath.log(x) + b * mpmath.log(y) - mpmath.log(a) -
                         (mpmath.loggamma(a) + mpmath.loggamma(b) - mpmath.loggamma(a + b)))
        return pre * mpmath.hyp2f1(a + b, 1, a + 1, x, maxterms=10**8, maxprec=100000)

    # Positive terms throughout; the complement costs digits only when a tail is tiny, which the
    # working precision covers (tails down to 1e-300 keep 60 digits).
    with mpmath.workdps(400):
        if (a + b) * x / (a + 1) <= (a + b) * y / (b + 1):
            lo = series(a, b, x, y)
            return +lo, 1 - lo
        up = series(b, a, y, x)
        return 1 - up, +up


def gamma_tails(a, x):
    a, x = mpf(a), mpf(x)
    # P(a, x) = x^a e^-x / Gamma(a+1) 1F1(1; a+1; x), positive terms; Q = 1 - P
    with mpmath.workdps(400):
        pre = mpmath.exp(a * mpmath.log(x) - x - mpmath.loggamma(a + 1))
        p = pre * mpmath.hyp1f1(1, a + 1, x, maxterms=10**8, maxprec=100000)
        return +p, 1 - p


def normal_tails(x):
    x = mpf(x)
    return mpmath.erfc(-x / mpmath.sqrt(2)) / 2, mpmath.erfc(x / mpmath.sqrt(2)) / 2


def t_tails(t, df):
    t, df = mpf(t), mpf(df)
    if t == 0:
        return mpf(0.5), mpf(0.5)
    x = df / (df + t * t)
    two_sided, _ = beta_tails(df / 2, mpf(1) / 2, x)
    tail = two_sided / 2
    return (1 - tail, tail) if t > 0 else (tail, 1 - tail)


def chi2_tails(x, df):
    return gamma_tails(mpf(df) / 2, mpf(x) / 2)


def f_tails(f, d1, d2):
    f, d1, d2 = mpf(f), mpf(d1), mpf(d2)
    return beta_tails(d1 / 2, d2 / 2, d1 * f / (d1 * f + d2))


def t_density(t, df):
    t, df = mpf(t), mpf(df)
    return mpmath.exp(mpmath.loggamma((df + 1) / 2) - mpmath.loggamma(df / 2) - mpmath.log(df * mpmath.pi) / 2 -
                      (df + 1) / 2 * mpmath.log1p(t * t / df))


def chi2_density(x, df):
    x, k = mpf(x), mpf(df) / 2
    return mpmath.exp((k - 1) * mpmath.log(x) - x / 2 - k * mpmath.log(2) - mpmath.loggamma(k))


def f_density(f, d1, d2):
    f, a, b = mpf(f), mpf(d1) / 2, mpf(d2) / 2
    r = mpf(d1) * f / mpf(d2)
    return mpmath.exp(a * mpmath.log(r) - (a + b) * mpmath.log1p(r) - mpmath.log(f) -
                      (mpmath.loggamma(a) + mpmath.loggamma(b) - mpmath.loggamma(a + b)))


def t_quantile(p, df):
    p = mpf(p)
    if p == mpf(0.5):
        return mpf(0)
    sign = 1 if p > 0.5 else -1
    q = 1 - p if p > 0.5 else p
    # t > 0 with upper tail Q(t) = q: 30 halvings of a bracket, then Newton steps with the
    # density, which double the digits each
    lo, hi = mpf(0), mpf(1)
    while t_tails(hi, df)[1] > q:
        lo, hi = hi, hi * 2
    for _ in range(30):
        mid = (lo + hi) / 2
        if t_tails(mid, df)[1] > q:
            lo = mid
        else:
            hi = mid
    t = (lo + hi) / 2
    for _ in range(8):
        t = t + (t_tails(t, df)[1] - q) / t_density(t, df)
    return sign * t


def normal_quantile(p):
    p = mpf(p)
    q = min(p, 1 - p)
    # lower tail q at z < 0: bisection on [-40, 0], then Newton steps with the density
    lo, hi = mpf(-40), mpf(0)
    for _ in range(30):
        mid = (lo + hi) / 2
        if normal_tails(mid)[0] < q:
            lo = mid
        else:
            hi = mid
    z = (lo + hi) / 2
    for _ in range(8):
        z = z - (normal_tails(z)[0] - q) / (mpmath.exp(-z * z / 2) / mpmath.sqrt(2 * mpmath.pi))
    return z if p < 0.5 else -z


def cases():
    rows = []
    for x in [-37.5, -20.0, -8.25, -3.0, -1.96, -1.0, -0.5, 0.0, 0.5, 1.0, 1.96, 3.0, 8.25, 20.0, 37.5]:
        rows.append(("kNormal", x, 0, 0, *normal_tails(x)))
    for p in [1e-300, 1e-100, 1e-20, 1e-10, 0.001, 0.025, 0.05, 0.3, 0.7, 0.95, 0.975, 0.999, 1 - 2.0**-40]:
        rows.append(("kNormalQuantile", p, 0, 0, normal_quantile(p), 0))
    for df in [1.0, 2.0, 3.0, 4.5, 10.0, 30.0, 100.0, 1000.0, 1e5, 1e7, 1e9]:
        for t in [0.125, 1.0, 1.75, 2.0, 3.0, 5.0, 10.0, 50.0, 1000.0]:
            if mpmath.log(t_density(t, df)) < -680:
                continue  # the tail is below the doubles (and its series would be long)
            lo, up = t_tails(t, df)
            if up < mpf(10)**-300:
                continue
            rows.append(("kStudentT", t, df, 0, lo, up))
            rows.append(("kStudentTDensity", t, df, 0, t_density(t, df), 0))
    for df in [1.0, 2.0, 3.0, 5.0, 10.0, 30.0, 120.0, 1000.0, 2.5e4, 1e6]:
        for p in [1e-12, 0.0005, 0.005, 0.025, 0.05, 0.25, 0.75, 0.975, 0.995]:
            rows.append(("kStudentTQuantile", p, df, 0, t_quantile(p, df), 0))
    for df in [1.0, 2.0, 3.0, 10.0, 100.0, 1000.0, 22201.0, 1e5, 1e6]:
        sd = float(mpmath.sqrt(2 * df))
        for k in [-5, -2, -0.5, 0, 0.5, 2, 5, 10, 40]:
            x = float(round(df + k * sd, 3))
            if x <= 0:
                continue
            lo, up = chi2_tails(x, df)
            if min(lo, up) < mpf(10)**-300:
                continue
            rows.append(("kChiSquare", x, df, 0, lo, up))
            rows.append(("kChiSquareDensity", x, df, 0, chi2_density(x, df), 0))
    for d1, d2 in [(1.0, 1.0), (2.0, 10.0), (5.0, 3.0), (4.0, 40.0), (10.0, 1e6), (3.0, 1e5), (1e3, 1e3), (1e5, 50.0),
                   (2.5e4, 2.5e4), (1e6, 1e3)]:
        for f in [0.01, 0.5, 0.875, 1.0, 1.125, 2.0, 5.0, 50.0]:
            if mpmath.log(f_density(f, d1, d2)) < -680:
                continue
            lo, up = f_tails(f, d1, d2)
            if min(lo, up) < mpf(10)**-300:
                continue
            rows.append(("kF", f, d1, d2, lo, up))
            rows.append(("kFDensity", f, d1, d2, f_density(f, d1, d2), 0))
    for a, b, x in [(0.5, 0.5, 0.25), (3.0, 7.0, 0.2), (50.0, 60.0, 0.4), (1e4, 1e4, 0.49), (11250.0, 5.0, 0.9995),
                    (5.0, 11250.0, 0.0005), (0.5, 1e5, 3e-6), (1e5, 0.5, 0.999997), (2e6, 2e6, 0.4995),
                    # a small parameter on the side of x: the far tail is of its size
                    (1.2030033143686053e-124, 7.588285369346246e-252, 0.8125923186346207), (1e-300, 1e-300, 0.3),
                    (1e-300, 2.0, 0.5), (1e-20, 3.0, 0.2), (3.0, 1e-20, 0.8), (0.05, 50.0, 0.01),
                    (100.0, 1e-10, 0.995), (1e-10, 100.0, 0.005), (1e-10, 1e6, 1e-7), (0.09, 0.09, 0.45)]:
        rows.append(("kBeta", a, b, x, *beta_tails(a, b, x)))
    for a, x in [(0.5, 0.001), (0.5, 3.0), (1.0, 40.0), (3.0, 0.5), (30.0, 25.0), (11250.0, 11000.0),
                 (11250.0, 11600.0), (1e5, 1e5), (1e6, 1.002e6), (1e-10, 0.5), (0.05, 1.0), (0.05, 0.001),
                 (1e-300, 1e-5), (1e-20, 1.0), (1e-20, 5.0)]:
        rows.append(("kGamma", a, x, 0, *gamma_tails(a, x)))
    # Large parameters, up to the largest double: within 35 standard deviations of the mean (beyond
    # about 3e31 only the mean and its neighbours) and far off it, where the smaller tail is 0.
    dbl_max = 1.7976931348623157e308
    for a in [1e4, 1.5e4, 1e8, 1e15, 1e40, 1e300, dbl_max]:
        xs = {a, math.nextafter(a, 0), math.nextafter(a, math.inf), 0.75 * a}
        xs.update(a + k * math.sqrt(a) for k in [-35, -2, 0.5, 3, 35])
        for x in sorted(v for v in xs if v < math.inf):
            rows.append(("kGamma", a, x, 0, *gamma_by_quadrature(a, x)))
    for df in [1e9, 1e16, 1e300]:
        for x in sorted({df + k * math.sqrt(2 * df) for k in [-20, -1, 0.5, 3, 20]}):
            rows.append(("kChiSquare", x, df, 0, *gamma_by_quadrature(df / 2, x / 2)))
    for a, b in [(1e12, 1e12), (2e12, 1e12), (1e12, 3e13), (2e4, 3e9), (1e300, 1e300), (1e250, 1e300)]:
        x0 = 1 / (1 + b / a)
        sd = math.sqrt(x0 * (1 - x0)) / math.sqrt(a) / math.sqrt(1 + b / a)
        xs = {x0, math.nextafter(x0, 0), math.nextafter(x0, 1)}
        xs.update(x0 + k * sd for k in [-30, -1, 2, 30])
        for x in sorted(v for v in xs if 0 < v < 1):
            rows.append(("kBeta", a, b, x, *beta_by_quadrature(a, b, x)))
    # F forms x = r / (1 + r) in doubles, whose rounding moves it by 1e-12 standard deviations
    # at 1e8 degrees of freedom: there only f = 1 (x = 1/2 exactly) and a tail below the doubles.
    for d, fs in [(2e5, [0.99, 1.0, 1.002]), (1e8, [0.99, 1.0])]:
        for f in fs:
            x = mpf(d) * mpf(f) / (mpf(d) * mpf(f) + mpf(d))
            rows.append(("kF", f, d, d, *beta_by_quadrature(d / 2, d / 2, x)))
    return rows


def lit(v):
    return repr(float(v))


def ref(v):
    # below the doubles: the routine must give exactly 0 there
    return "0.0" if 0 < abs(v) < mpf(2)**-1075 else mpmath.nstr(v, 20, min_fixed=0, max_fixed=0)


def main():
    root_dir = pathlib.Path(__file__).resolve().parent.parent
    path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else (
        root_dir / "tests" / "math" / "Qel_statis" / "probability_refs.inc")
    lines = ["// Generated by tools/gen_probability_refs.py; edit the script, not this file.", "// clang-format off"]
    rows = cases()
    for kind, p1, p2, p3, r1, r2 in rows:
        lines.append(f"{{{kind}, {lit(p1)}, {lit(p2)}, {lit(p3)}, {ref(r1)}, {ref(r2)}}},")
    lines += ["// clang-format on", ""]
    path.write_text("\n".join(lines))


if __name__ == "__main__":
    main()
