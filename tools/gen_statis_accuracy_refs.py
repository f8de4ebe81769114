#!/usr/bin/env python3
"""Writes tests/math/Qel_statis/accuracy_refs.inc: reference values of the statistics unit's
special functions over their whole domains, for the accuracy table of distributions_test.cpp.

Each argument is a double; the references are those of its exact binary value, computed with
mpmath at 60 digits or more, independently of the library's algorithms:
- Incomplete gamma P(a, x): the series x^a e^-x / Gamma(a+1) sum x^n / ((a+1)...(a+n)), of
  positive terms, up to a few standard deviations above a; beyond, the upper tail by Legendre's
  continued fraction run to a change of 1e-50; the other tail is the complement.
- Incomplete beta I_x(a, b): the series x^a (1-x)^b / (a B(a, b)) 2F1(a+b, 1; a+1; x), of
  positive terms, on the side where its terms fall from the start (near the mean, on the side
  of the smaller parameter, which is the shorter one); the other tail is the complement.
- Both with parameters beyond 1e6, where those series would run for O(sqrt(parameter)) terms
  (gamma_by_quadrature, beta_by_quadrature): tanh-sinh quadrature of the density in the
  deviation v from the mean, t = a (1 + v) for the gamma, t = x0 (1 + y0 v) for the beta of mean
  x0 = a / (a + b), y0 = 1 - x0, of the smaller tail. The density is a^a e^-a / Gamma(a)
  e^(-a (v - ln(1 + v))) / (1 + v) and x0^a y0^b / B(a, b) e^(-a ln(1 + y0 v) - b ln(1 - x0 v))
  / ((1 + y0 v)(1 - x0 v)); its constant from mpmath's ln Gamma at twice the digits of the
  parameter and more, the exponent by its power series in v near the mean (no cancellation of
  logarithms), scaled to 1 at the end x of the range (quad's tolerance is absolute) and cut
  where it falls below e^-400. Checked against the series above up to a = 1e6 (to 1e-50).
- Normal: erfc; quantiles as roots of it (bisection, then Newton steps).
- Student t quantile (Grubbs and the distribution layer's own): Newton steps in ln t on the
  upper tail, I_x(df/2, 1/2) / 2, from a bisection bracket; infinite where the upper tail at the
  largest double is still above q.
- Weibull density, erf, atanh, tanh, ln Gamma, ln B(a, b): their closed forms (ln B at 400
  digits, since ln Gamma of the largest double is 1.3e311).
- Durbin-Watson: the quotient of the exact rational sums of the residuals as the test holds
  them, scaled (a factor other than a power of two rounds them, and the reference is that of the
  rounded doubles).

Rows: kind, three arguments, the reference. References below the smallest double are written
as 0.0 (the routine must give exactly 0 there), beyond the largest as kInf. The t quantile's
third column is its condition number q / (t f(t)), q = min(p, 1 - p).

Usage: tools/gen_statis_accuracy_refs.py [output path]   (needs python3-mpmath)
"""

import math
import pathlib
from fractions import Fraction
import sys

import mpmath

mpmath.mp.dps = 60
mpf = mpmath.mpf
DBL_MAX_F = 1.7976931348623157e308
DBL_MAX = mpf(DBL_MAX_F)


def gamma_lower(a, x):
    """P(a, x) and Q(a, x)."""
    a, x = mpf(a), mpf(x)
    with mpmath.workdps(80):
        if x <= a + 1 + 4 * mpmath.sqrt(a):
            pre = mpmath.exp(a * mpmath.log(x) - x - mpmath.loggamma(a + 1))
            term, s, n = mpf(1), mpf(1), 0
            while True:
                n += 1
                term *= x / (a + n)
                s += term
                if term < s * mpf(10)**-85 and x < a + n:
                    break
            p = pre * s
            return +p, 1 - p
        # Q(a, x) = x^a e^-x / Gamma(a) / (x + 1 - a - 1 (1 - a) / (x + 3 - a - ...)), modified Lentz
        tiny = mpf(10)**-300
        b = x + 1 - a
        c = 1 / tiny
        d = 1 / b
        h = d
        i = 0
        while True:
            i += 1
            an = -i * (i - a)
            b += 2
            d = an * d + b
            d = 1 / (d if d != 0 else tiny)
            c = b + an / c
            if c == 0:
                c = tiny
            delta = d * c
            h *= delta
            if abs(delta - 1) < mpf(10)**-50:
                break
        q = mpmath.exp(a * mpmath.log(x) - x - mpmath.loggamma(a)) * h
        return 1 - q, +q


def _stirling_remainder(a):
    """ln Gamma(a) - ((a - 1/2) ln a - a + ln sqrt(2 pi)), about 1 / (12 a) out of a ln a."""
    a = mpf(a)
    with mpmath.workdps(80 + 2 * max(0, int(mpmath.log10(a)))):
        return +(mpmath.loggamma(a) - ((a - mpf(1) / 2) * mpmath.log(a) - a + mpmath.log(2 * mpmath.pi) / 2))


def _deviation_exponent(c, v):
    """Sum over n >= 2 of c(n) v^n / n, |c(n)| <= 2, to the working precision."""
    if v == 0:
        return mpf(0)
    s, n, vn = mpf(0), 2, v * v
    while True:
        s += c(n) * vn / n
        if 2 * abs(vn) / n < abs(s) * mpf(10)**(-mpmath.mp.dps - 5):
            return s
        n, vn = n + 1, vn * v


def _tail_quadrature(f, lo, hi, scale):
    """Integral of f over [lo, hi], one end of which is the point x (where f is 1), the other the
    end of the support; in u = v scale, the mass lies next to x (within 1 / |u_x| far out) or
    around u = 0. The range is cut where f falls below e^-400."""
    ulo, uhi = lo * scale, hi * scale
    ux = uhi if abs(uhi) < abs(ulo) else ulo
    direction = 1 if ux == ulo else -1
    end = uhi if direction > 0 else ulo
    d = mpf(1)
    while (ux + direction * d - end) * direction < 0:
        if d > 1 and f((ux + direction * d) / scale) < mpmath.exp(-400):
            end = ux + direction * d
            break
        d *= 2
    ulo, uhi = (ux, end) if direction > 0 else (end, ux)
    step = 1 / max(mpf(1), abs(ux))
    pts = {ulo, uhi}
    pts.update(ux + direction * c * step for c in [0.25, 0.5, 1, 2, 4, 8, 16, 32, 64, 128, 256])
    pts.update(mpf(c) for c in [-40, -20, -10, -5, -2, 0, 2, 5, 10, 20, 40])
    return mpmath.quad(lambda u: f(u / scale), sorted(p for p in pts if ulo <= p <= uhi)) / scale


def gamma_by_quadrature(a, x):
    """P(a, x) and Q(a, x) for large a."""
    with mpmath.workdps(70):
        a, x = mpf(a), mpf(x)
        w = (x - a) / a

        def phi(v):  # v - ln(1 + v)
            return _deviation_exponent(lambda n: (-1)**n, v) if abs(v) < mpf("0.01") else v - mpmath.log1p(v)

        pw = phi(w)
        f = lambda v: mpmath.exp(-a * (phi(v) - pw)) / (1 + v)
        pre = mpmath.sqrt(a / (2 * mpmath.pi)) * mpmath.exp(-_stirling_remainder(a) - a * pw)
        if w > 0:
            q = pre * _tail_quadrature(f, w, mpmath.inf, mpmath.sqrt(a))
            return 1 - q, q
        p = pre * _tail_quadrature(f, -1, w, mpmath.sqrt(a))
        return p, 1 - p


def beta_by_quadrature(a, b, x):
    """I_x(a, b) and 1 - I_x(a, b) for large a and b."""
    # x - x0 keeps the digits of its distance to the mean, about sqrt(x0 y0 / (a + b))
    with mpmath.workdps(75 + int(mpmath.log10(mpf(a) + b) / 2)):
        a, b, x = mpf(a), mpf(b), mpf(x)
        x0, y0, n = a / (a + b), b / (a + b), a * b / (a + b)
        w = (x - x0) / (x0 * y0)

        def phi(v):  # -(x0 ln(1 + y0 v) + y0 ln(1 - x0 v)) / (x0 y0)
            if abs(v) < mpf("0.01"):
                return _deviation_exponent(lambda k: x0**(k - 1) + (-1)**k * y0**(k - 1), v)
            return -(x0 * mpmath.log1p(y0 * v) + y0 * mpmath.log1p(-x0 * v)) / (x0 * y0)

        pw = phi(w)
        f = lambda v: mpmath.exp(-n * (phi(v) - pw)) / ((1 + y0 * v) * (1 - x0 * v))
        pre = mpmath.sqrt(n / (2 * mpmath.pi)) * mpmath.exp(
            _stirling_remainder(a + b) - _stirling_remainder(a) - _stirling_remainder(b) - n * pw)
        if w > 0:
            q = pre * _tail_quadrature(f, w, 1 / x0, mpmath.sqrt(n))
            return 1 - q, q
        p = pre * _tail_quadrature(f, -1 / y0, w, mpmath.sqrt(n))
        return p, 1 - p


def beta_series_length(a, b, x, cap):
    """Terms of the series below until they fall 1e-70 below the largest (at most cap)."""
    lt = lmax = 0.0
    n = 0
    while n < cap:
        r = (a + b + n) * x / (a + 1 + n)
        if r == 0:  # x below the doubles
            return n + 1
        lt += math.log(r)
        n += 1
        lmax = max(lmax, lt)
        if r < 1 and lt < lmax - 161:
            break
    return n


def beta_lower(a, b, x):
    """I_x(a, b) and 1 - I_x(a, b)."""
    a, b, x = mpf(a), mpf(b), mpf(x)
    if x == 0:
        return mpf(0), mpf(1)
    if x == 1:
        return mpf(1), mpf(0)
    y = 1 - x

    def series(a, b, x, y):
        # x^a y^b / (a B(a, b)) sum_n (a+b)_n / (a+1)_n x^n
        pre = mpmath.exp(a * mpmath.log(x) + b * mpmath.log(y) - mpmath.log(a) -
                         (mpmath.loggamma(a) + mpmath.loggamma(b) - mpmath.loggamma(a + b)))
        term, s, n = mpf(1), mpf(1), 0
        eps = mpf(10)**-(mpmath.mp.dps + 5)
        while True:
            term *= (a + b + n) * x / (a + 1 + n)
            n += 1
            s += term
            if term < s * eps and (a + b + n) * x < a + 1 + n:
                break
        return pre * s

    # The shorter of the two series; where its complement is the tail asked for and small, the
    # other series gives it where that one is short too (both parameters tiny next to x = 1, where
    # the first one's terms fall like x^n / n), else the first is summed again at enough digits
    # that a tail down to 1e-300 keeps 60 of them.
    cap = 64
    while True:
        n_lower = beta_series_length(float(a), float(b), float(x), cap)
        n_upper = beta_series_length(float(b), float(a), float(y), cap)
        if min(n_lower, n_upper) < cap:
            lower = n_lower <= n_upper
            break
        cap *= 2
    with mpmath.workdps(80):
        s = series(a, b, x, y) if lower else series(b, a, y, x)
        if 1 - s < mpf(10)**-15:
            if max(n_lower, n_upper) < cap:
                c = series(b, a, y, x) if lower else series(a, b, x, y)
                return (1 - c, +c) if lower else (+c, 1 - c)
            with mpmath.workdps(400):
                s = series(a, b, x, y) if lower else series(b, a, y, x)
                return (+s, 1 - s) if lower else (1 - s, +s)
        return (+s, 1 - s) if lower else (1 - s, +s)


def normal_lower(x):
    return mpmath.erfc(-mpf(x) / mpmath.sqrt(2)) / 2


def normal_quantile(p):
    """The z with Phi(z) = p, p given exactly."""
    p = mpf(p)
    if p == mpf(0.5):
        return mpf(0)
    q = min(p, 1 - p)
    lo, hi = mpf(-40), mpf(0)
    for _ in range(40):
        mid = (lo + hi) / 2
        if normal_lower(mid) < q:
            lo = mid
        else:
            hi = mid
    z = (lo + hi) / 2
    for _ in range(10):
        z -= (normal_lower(z) - q) / (mpmath.exp(-z * z / 2) / mpmath.sqrt(2 * mpmath.pi))
    return z if p < 0.5 else -z


def t_upper(t, df):
    t, df = mpf(t), mpf(df)
    with mpmath.workdps(80):
        # P(T > t) = I_x(df/2, 1/2) / 2, x = df / (df + t^2)
        return beta_lower(df / 2, mpf(1) / 2, df / (df + t * t))[0] / 2


def t_density(t, df):
    t, df = mpf(t), mpf(df)
    return mpmath.exp(mpmath.loggamma((df + 1) / 2) - mpmath.loggamma(df / 2) - mpmath.log(df * mpmath.pi) / 2 -
                      (df + 1) / 2 * mpmath.log1p(t * t / df))


def t_upper_quantile(q, df):
    """The t > 0 with P(T > t) = q < 1/2 (+inf where it lies beyond the doubles)."""
    q, df = mpf(q), mpf(df)
    if t_upper(DBL_MAX, df) > q:
        return mpmath.inf
    # bracket in ln t, then Newton steps in s = ln t (the far tail is a power law in t)
    lo, hi = mpf(-10), mpf(10)
    while t_upper(mpmath.exp(hi), df) > q:
        lo, hi = hi, 2 * hi
    while t_upper(mpmath.exp(lo), df) < q:  # q near 1/2: t near 0
        lo, hi = 2 * lo, lo
    for _ in range(30):
        mid = (lo + hi) / 2
        if t_upper(mpmath.exp(mid), df) > q:
            lo = mid
        else:
            hi = mid
    s = (lo + hi) / 2
    for _ in range(12):
        t = mpmath.exp(s)
        Q = t_upper(t, df)
        s += (mpmath.log(Q) - mpmath.log(q)) * Q / (t * t_density(t, df))
    return mpmath.exp(s)


def t_quantile(p, df):
    """The t with P(T <= t) = p, and its condition number q / (t f(t)), q = min(p, 1 - p): the
    relative change of t per relative change of the tail probability."""
    p = mpf(p)
    q = min(p, 1 - p)
    t = t_upper_quantile(q, df)
    if mpmath.isinf(t):
        return (t if p > 0.5 else -t), mpf(0)
    with mpmath.workdps(80):
        cond = q / (t * t_density(t, df))
    return (t if p > 0.5 else -t), cond


def grubbs(n, alpha, two_sided):
    n, alpha = mpf(n), mpf(alpha)
    t = t_upper_quantile(alpha / ((2 if two_sided else 1) * n), n - 2)
    return (n - 1) / mpmath.sqrt(n) * mpmath.sqrt(t * t / (n - 2 + t * t))


def weibull(x, beta, eta):
    x, beta, eta = mpf(x), mpf(beta), mpf(eta)
    u = x / eta
    return beta / eta * mpmath.power(u, beta - 1) * mpmath.exp(-mpmath.power(u, beta))


def ln_beta(a, b):
    # ln Gamma of the largest double is 1.3e311: 400 digits keep 60 of the difference
    with mpmath.workdps(400):
        a, b = mpf(a), mpf(b)
        return +(mpmath.loggamma(a) + mpmath.loggamma(b) - mpmath.loggamma(a + b))


# The residual sets of the Durbin-Watson rows (the test holds the same).
def dw_walk(n):
    """n integer residuals below 2^35, autocorrelated: w += v - w / 16 with v uniform in
    [-2^30, 2^30) from a 64-bit linear congruential generator (the test forms the same)."""
    x, w, out = 1, 0, []
    for _ in range(n):
        x = (x * 6364136223846793005 + 1442695040888963407) % 2**64
        w = w - (w >> 4) + ((x >> 33) - 2**30)
        out.append(float(w))
    return out


DW_RESIDUALS = [[1.0, -2.0, 0.5, 3.0],
                [0.31, -1.24, 0.87, 2.05, -0.66, -1.73, 0.12, 1.49, -0.38, 0.94, -2.21, 0.45],
                [1.0, -1.0, 1.0, -1.0],
                dw_walk(10000),
                [2.0, -8.0, 7.0, 4.0]]


def durbin_watson(res):
    """Sum of squared successive differences over the sum of squares, of the exact doubles."""
    num = sum((Fraction(res[i]) - Fraction(res[i - 1]))**2 for i in range(1, len(res)))
    den = sum(Fraction(e)**2 for e in res)
    return mpf(num.numerator) / num.denominator / (mpf(den.numerator) / den.denominator)


def cases():
    rows = []
    # Incomplete gamma: a from 1e-3 to 1e6 (the cap of the series bites from a of about 250 with
    # x near a, the fraction's near a + 1); x across both tails down to 1e-300, and the points
    # of the reports.
    for a in [0.001, 0.1, 0.5, 1.0, 2.5, 10.0, 40.0, 100.0, 250.0, 300.0, 500.0, 1000.0, 5000.0, 1e4, 1e5, 1e6]:
        sd = math.sqrt(a)
        xs = {a, a + 1, 1e-300, 1e-10, 0.5 * a, 2 * a + 50}
        for k in [-30, -12, -8, -3, -1, -0.25, 0.25, 1, 3, 8, 30]:
            xs.add(float(f"{a + k * sd:.6g}"))
        for x in sorted(xs):
            if x <= 0:
                continue
            p, q = gamma_lower(a, x)
            if p < mpf(10)**-300 and p != 0:
                continue
            rows.append(("kIncompleteGamma", x, a, 0, p))
    for x, a in [(494.29, 500.0), (990.5, 999.0), (1e3, 1e3), (1e4, 1e4), (1e5, 1e5), (1e6, 1e6), (1e300, 0.5),
                 (700.0, 0.5), (3e4, 0.5), (5429.68738754, 6366.948762155851)]:
        rows.append(("kIncompleteGamma", x, a, 0, gamma_lower(a, x)[0]))
    # Incomplete beta: a and b from 1e-3 to 1e6, x at the mean, a few standard deviations off
    # it and far out.
    params = [0.001, 0.1, 0.5, 1.0, 3.0, 20.0, 100.0, 1e3, 5e4, 1e6]
    for a in params:
        for b in params:
            m = a / (a + b)
            sd = math.sqrt(a * b / ((a + b)**2 * (a + b + 1)))
            xs = {1e-300, 1e-20, 0.5, 1 - 2.0**-30}
            for k in [-6, -2, -0.5, 0, 0.5, 2, 6]:
                x = float(f"{m + k * sd:.8g}")
                if 0 < x < 1:
                    xs.add(x)
            for x in sorted(xs):
                lo, up = beta_lower(a, b, x)
                if lo < mpf(10)**-300 and lo != 0:
                    continue
                rows.append(("kIncompleteBeta", x, a, b, lo))
    for x, a, b in [(0.5, 5e4, 5e4), (0.5, 1e5, 1e5), (0.5, 1e6, 1e6), (0.4995, 2e6, 2e6), (0.998636, 1e3, 0.1),
                    (0.999864, 1e4, 0.1), (0.999991550343, 137670.4662443564, 0.10496607686331755)]:
        rows.append(("kIncompleteBeta", x, a, b, beta_lower(a, b, x)[0]))
    # Extremes. Incomplete beta with a parameter from the smallest double to 1e-40 beside ones up
    # to 1e6, x next to 0 and 1; ln Gamma from the smallest double to the largest; ln B(a, b) with
    # either argument at the ends; the incomplete gamma with the smallest shapes.
    tiny = [1e-300, 1e-124, 1e-40]
    for p in tiny:
        for q in tiny + [1e-10, 0.5, 1.0, 20.0, 1e3, 1e6]:
            for a, b in sorted({(p, q), (q, p)}):
                for x in [1e-300, 1e-20, 0.2, 0.5, 0.8, 1 - 1e-10, 1 - 2.0**-53]:
                    lo, up = beta_lower(a, b, x)
                    if lo < mpf(10)**-300 and lo != 0:
                        continue
                    rows.append(("kIncompleteBeta", x, a, b, lo))
    for x, a, b in [(0.8125923186346207, 1.2030033143686053e-124, 7.588285369346246e-252),
                    (0.5176702553410443, 3.838574811518272e-07, 1.2369602402546306e-299), (0.5, 5e-324, 1.0),
                    (0.5, 1.0, 5e-324), (0.3, 5e-324, 5e-324), (0.9, 1e-310, 2.5), (0.9, 1.0, 1e-10),
                    (0.1, 1e-10, 1.0), (0.999, 100.0, 1e-20), (0.001, 1e-20, 100.0), (0.99, 1e-40, 3.0)]:
        rows.append(("kIncompleteBeta", x, a, b, beta_lower(a, b, x)[0]))
    for a in [5e-324, 1e-300, 1e-40]:
        for x in [1e-300, 1e-5, 0.5, 1.0, 30.0]:
            rows.append(("kIncompleteGamma", x, a, 0, gamma_lower(a, x)[0]))
    # Incomplete beta with a from 4e3 to 1e6 beside b from 0.005 to 0.3, x near 1 where a (1 - x)
    # is about 1: the continued fraction's steps fall there by 0.6 and more, so those still to come
    # add up to twice the last. The worst of 36,000 sampled points and a spread of others.
    for x, a, b in [(0.9999984380927041, 704784.7398278927, 0.053098730908371895),
                    (0.9999416042148315, 17924.323826876713, 0.009236625809057234),
                    (0.9999980885822486, 548963.102415121, 0.010119676743252308),
                    (0.9999975141947138, 421711.444129547, 0.024291298365362698),
                    (0.9999984928511509, 778869.2965646896, 0.006232043535820098),
                    (0.9999667676690154, 31486.524064907884, 0.022309251457124524),
                    (0.9999910523329677, 117184.96773339283, 0.016120214194210246),
                    (0.9999963079583348, 283723.7927889062, 0.04324731719336792),
                    (0.9999840140327463, 65598.53619758386, 0.03609822685913832),
                    (0.9999975978405746, 457428.23855280015, 0.08762946451870411),
                    (0.9999984400677066, 913769.0067249795, 0.1360737432247368),
                    (0.9999982624820981, 940968.6754222969, 0.005079055611755405),
                    (0.9999973634159349, 710169.1075815101, 0.008557340504525427),
                    (0.99999823824299, 921021.5751637081, 0.09530631814040563),
                    (0.9999520486885952, 23910.658361331632, 0.009272624039302955),
                    (0.9999912303946781, 5967.025052202844, 0.04485896615345126),
                    (0.9999997276723984, 5509.826627142967, 0.03992707428516531),
                    (0.9993337804803865, 1546.8126099039475, 0.01757888764887572)]:
        rows.append(("kIncompleteBeta", x, a, b, beta_lower(a, b, x)[0]))
    # Parameters below 1e-5, where P and I lie within ln Gamma's error (and the rounding of the
    # prefactor's exponent) of 1 on the side summed directly; a from 3e-8 to 1e-6 straddles the
    # values 2e-8 from 1.
    for x, a in [(4.779047521445124e-221, 1.8510048647155713e-223), (7.620133450751717e-280, 1.067678269839205e-300),
                 (1.206130763618393e-05, 1.6816431343816737e-226), (6.844770530769013e-112, 1.9755682002738836e-115),
                 (8.119210872437843e-298, 3.4038376315732025e-48), (0.7524754533426046, 5.741666534461998e-262),
                 (1.0, 1e-10), (1e-3, 3e-8), (0.5, 3e-8), (1e-3, 1e-7), (0.5, 1e-7), (1e-3, 1e-6), (0.5, 1e-6)]:
        rows.append(("kIncompleteGamma", x, a, 0, gamma_lower(a, x)[0]))
    for x, a, b in [(5.0487302758653624e-244, 1.1264166066948695e-212, 578279.3108783668),
                    (9.272585801449015e-245, 1.756387478192337e-48, 660998.2506128782),
                    (1.8562309899870637e-199, 1.0145153436081019e-299, 1.5155667854589177e-62),
                    (6.108284865319989e-13, 1.338455907204086e-284, 5.548944452170818e-271),
                    (2.669948173137137e-16, 8.931240569371489e-230, 1.9007949185718307e-143),
                    (1.758685150584287e-152, 2.423792851163269e-172, 1.1779537967547448e-149),
                    (9.053874995606711e-97, 2.9399699986522527e-134, 8.86015960208091e-60),
                    (1e-3, 1e-7, 50.0), (0.3, 1e-8, 2.0), (0.3, 1e-6, 2.0)]:
        rows.append(("kIncompleteBeta", x, a, b, beta_lower(a, b, x)[0]))
    # Beyond x = 4.5e307, where 1 / x is subnormal, and at the edge x = max(2a, 1e4) from which P is 1
    # without a step.
    for x, a in [(8.5e307, 0.5), (9e307, 0.5), (1.3786127536166686e308, 1.0), (8.738113852980481e307, 1e-300),
                 (DBL_MAX_F, 1e6), (1e4, 5e3), (9999.0, 5e3), (2e6, 1e6), (1e4, 1e-300)]:
        rows.append(("kIncompleteGamma", x, a, 0, gamma_lower(a, x)[0]))
    # Parameters from 2e4 to the largest double, x within 40 standard deviations of the mean (down
    # to tails of 1e-300; beyond about 3e31 only x at the mean and its neighbours lie there) and
    # far from it (0 and 1 to all digits), references by quadrature.
    for a in [2e4, 1e7, 1e10, 1e12, 1e20, 3e31, 1e32, 1e100, 1e300, 9e307, DBL_MAX_F]:
        xs = {a, 0.5 * a, min(2 * a, DBL_MAX_F), math.nextafter(a, 0), math.nextafter(a, math.inf),
              math.nextafter(math.nextafter(a, 0), 0)}
        for k in [-37, -8, -1, -0.03, 0.25, 2, 10, 37]:
            xs.add(a + k * math.sqrt(a))
        for x in sorted(v for v in xs if 0 < v < math.inf):
            rows.append(("kIncompleteGamma", x, a, 0, gamma_by_quadrature(a, x)[0]))
    for a, b in [(3e4, 3e4), (1e6, 4e6), (1e12, 1e12), (1e12, 2e12), (5e7, 1e12), (1e12, 5e7), (1e20, 3e22),
                 (2e31, 1e31), (1e300, 1e300), (1e300, 3e299), (1e250, 1e300), (DBL_MAX_F, DBL_MAX_F)]:
        x0 = 1 / (1 + b / a)
        sd = math.sqrt(x0 * (1 - x0)) / math.sqrt(a) / math.sqrt(1 + b / a)
        xs = {x0, math.nextafter(x0, 0), math.nextafter(x0, 1), 0.5 * x0}
        for k in [-37, -5, -1, 0.5, 3, 37]:
            xs.add(x0 + k * sd)
        for x in sorted(v for v in xs if 0 < v < 1):
            rows.append(("kIncompleteBeta", x, a, b, beta_by_quadrature(a, b, x)[0]))
    for x in [5e-324, 1e-320, 1e-310, 2.2250738585072014e-308, 1e-307, 1.06e-306, 1e-300, 1e-200, 1e-100, 1e-20,
              1e-10, 1e-5, 0.001, 0.1, 0.5, 0.9, 1.0, 1.5, 2.0, 2.5, 3.0, 7.0, 10.0, 20.0, 100.0, 1e3, 1e5, 1e10,
              1e20, 1e100, 1e300, 1e305, 2.55e305, 2.559e305, 2.5599e305, 2.56e305, 1e306, DBL_MAX_F]:
        rows.append(("kLnGamma", x, 0, 0, mpmath.loggamma(mpf(x))))
    ends = [5e-324, 1e-300, 1e-10, 1.0, 10.0, 1e300, 3e305, DBL_MAX_F]
    for a in ends:
        for b in ends:
            rows.append(("kLnBeta", a, b, 0, ln_beta(a, b)))
    # Durbin-Watson: residuals times scales from the subnormals to the largest double; the
    # reference is that of the scaled residuals as doubles (Python's product rounds as the test's).
    dw_scales = [[1e-300, 1e-250, 1e-200, 1e-170, 1e-160, 1e-150, 1e-100, 1e-10, 1.0, 1e10, 1e100, 1e150, 1e155,
                  1e160, 1e200, 1e250, 1e300, 5e307]] * 2 + [[1.0, 1e300, DBL_MAX_F],
                                                           [1e-320, 1e-300, 0.1, 1.0, 1.466e249, 1e297],
                                                           [1.0, 0.1, 1e-310, 2.0**-1070]]
    for k, res in enumerate(DW_RESIDUALS):
        for s in dw_scales[k]:
            rows.append(("kDurbinWatson", s, k, 0, durbin_watson([v * s for v in res])))
    # Normal integral from -38.5 (below the doubles) to 38.5
    for x in [-38.5, -37.5, -30.0, -20.0, -10.0, -9.0, -8.0, -7.45, -6.85, -6.8, -6.0, -5.0, -3.0, -2.0, -1.0,
              -0.6745, -0.5, -0.1, 0.0, 0.1, 0.5, 1.0, 1.96, 3.0, 6.0, 8.5, 38.5]:
        rows.append(("kNormalIntegral", x, 0, 0, normal_lower(x)))
    # Normal quantile, both halves down to 1e-300
    for p in [1e-300, 1e-200, 1e-50, 1e-20, 1e-17, 1e-15, 1e-10, 1e-6, 0.001, 0.025, 0.2, 0.4, 0.6, 0.8, 0.975,
              0.999, 0.9999, 1 - 1e-6, 1 - 1e-10, 1 - 2.0**-50]:
        rows.append(("kNormalQuantile", p, 0, 0, normal_quantile(p)))
    # Confidence interval: the quantile at 1 - alpha/2 of the exact alpha
    for alpha, sd, n in [(0.05, 2.0, 16), (0.01, 1.0, 1), (1e-10, 1.0, 1), (1e-20, 3.0, 7), (1e-300, 1.0, 4),
                         (0.5, 1.0, 2)]:
        rows.append(("kConfidenceInterval", alpha, sd, n,
                     -normal_quantile(mpf(alpha) / 2) * mpf(sd) / mpmath.sqrt(n)))
    # Error function from 1e-300 to beyond the doubles of x^2
    for x in [1e-300, 1e-170, 1e-161, 1e-150, 1e-20, 1e-5, 0.01, 0.5, 1.0, 2.0, 4.0, 6.0, 27.0, 1e200, -1e-170, -0.5,
              -3.0, -1.1754858784427336]:
        rows.append(("kErf", x, 0, 0, mpmath.erf(mpf(x))))
    # ln B(a, b), arguments from 1e-3 to 1e10 in both orders
    for a, b in [(0.1, 1e10), (1e10, 0.1), (0.001, 1e6), (0.5, 1e5), (2.5, 1e8), (1e3, 1e12), (3.0, 4.0), (0.5, 0.5),
                 (100.0, 100.0), (1e6, 1e6), (0.1, 20.0), (50.0, 1e7), (72.50255744766551, 882089404.8286184),
                 (1.0, 1.0), (2.0, 1.0)]:
        rows.append(("kLnBeta", a, b, 0, ln_beta(a, b)))
    # Weibull density: shapes 0.5 to 100, scales 1e-10 to 1e50
    for x, beta, eta in [(1e-10, 100.0, 1e-10), (1e50, 10.0, 1e50), (1e-4, 100.0, 1e-3), (1e4, 100.0, 7.0),
                         (1.0, 2.0, 1.0), (2.0, 1.0, 0.5), (0.3, 0.5, 2.0), (1e-200, 0.5, 1.0), (5.0, 3.5, 4.0),
                         (1e-300, 1.5, 1e-300), (3.0, 100.0, 3.0 * (1 + 2.0**-30)),
                         (7.06371767078599e-33, 157.75204208896213, 6.9685501193005805e-31), (1.0, 1e6, 1.0 - 2.0**-40)]:
        rows.append(("kWeibull", x, beta, eta, weibull(x, beta, eta)))
    # The worst of a sweep over shapes 1e-6 to 1e9 and x, eta across the doubles: deep in the tail
    # (u^beta from 680 to 1330), x and eta in the subnormals or near them with u next to 1, and
    # exponents whose terms reach 1400 in size with u^beta small.
    for x, beta, eta in [(16553.63208022014, 26276.1860662568, 16549.525376201243),
                         (1.6535154851455208e-267, 437357.9968949521, 1.6534883824836707e-267),
                         (3.3379680088059324e-261, 3111.667505186855, 3.3302932160029804e-261),
                         (1.391167036237904e-292, 60338937.242501676, 1.391166870362769e-292),
                         (6.5112773e-317, 691723.1392743395, 6.511211e-317),
                         (2.3288375630848303e-308, 630993.5413596323, 2.3288119745277966e-308),
                         (3.1e-321, 900455.0229244354, 3.103e-321),
                         (1.901347656956444e-37, 0.009971211816772118, 4.64036e-319),
                         (4.576513136080955e+301, 0.00027090287289037, 8.06073e-319),
                         (5.42632353e-316, 0.023358410294471187, 4.066330960277488e+231),
                         (4.09471869845e-312, 0.2563754701101743, 6.385806474114866e+305),
                         (1.2364907532942219e-306, 0.001820455650369522, 3.303276409438011e+301)]:
        rows.append(("kWeibull", x, beta, eta, weibull(x, beta, eta)))
    # Grubbs' critical values: levels down to 1e-300, the last t quantiles at 1e-300 / 14
    for n, alpha, two in [(3, 1e-200, 0), (5, 1e-250, 1), (7, 1e-300, 0), (7, 9.98e-296, 1), (6, 1e-280, 1),
                          (13, 1e-300, 1), (3, 0.05, 1), (10, 0.05, 1), (10, 0.01, 0), (30, 0.05, 1),
                          (100, 0.001, 1), (1000, 0.05, 0), (20, 1e-12, 1)]:
        rows.append(("kGrubbs", n, alpha, two, grubbs(n, alpha, two)))
    # Student t quantile of the distribution layer: degrees of freedom from 1e-3 to 1e7, tails from
    # the smallest double to the body, both signs; inf where t passes the doubles (df 1 from
    # q = 1.7713e-309 on, df 0.5 from about 1e-154). Next to p = 1/2 the condition number grows
    # like 1 / (1/2 - q), so the rows stop at 1/2 - 1e-6.
    for df in [0.001, 0.01, 0.1, 0.5, 0.9, 1.0, 1.5, 2.0, 2.2, 2.5, 3.0, 3.5, 4.0, 5.0, 7.0, 10.0, 12.0, 24.0, 30.0,
               100.0, 1e3, 1e4, 1e6, 1e7]:
        for q in [5e-324, 1e-320, 1e-310, 1e-300, 1e-280, 1e-260, 1e-240, 1e-200, 1e-100, 1e-20, 1e-5, 0.05, 0.3,
                  0.45, 0.5 - 1e-6]:
            t, cond = t_quantile(q, df)
            rows.append(("kStudentTQuantile", q, df, cond, t))
            if q >= 0.05:
                t, cond = t_quantile(1 - q, df)
                rows.append(("kStudentTQuantile", 1 - q, df, cond, t))
    for q, df in [(1.78e-309, 1.0), (1.77e-309, 1.0), (1e-154, 0.5), (1e-155, 0.5), (0.25, 0.001), (1e-300, 2.15),
                  (1e-300, 2.17), (1e-250, 5.0), (1e-300, 15.0), (1e-200 / 15, 13.0), (1e-300 / 14, 5.0)]:
        t, cond = t_quantile(q, df)
        rows.append(("kStudentTQuantile", q, df, cond, t))
    # Fisher's z and its inverse, small to large arguments
    for r in [1e-300, 1e-17, 1e-12, 1e-5, 0.3, -0.5, 0.9, 1 - 2.0**-40]:
        rows.append(("kFisher", r, 0, 0, mpmath.atanh(mpf(r))))
    for z in [1e-300, 1e-17, 1e-12, 1e-5, 0.3, -0.5, 3.0, 20.0, 400.0]:
        rows.append(("kFisherInv", z, 0, 0, mpmath.tanh(mpf(z))))
    return rows


def lit(v):
    return repr(float(v))


def ref(v):
    if mpmath.isinf(v) or abs(v) > DBL_MAX:
        return "kInf" if v > 0 else "-kInf"
    if abs(v) < mpf(2)**-1075:
        return "0.0"
    return mpmath.nstr(v, 20, min_fixed=0, max_fixed=0)


def main():
    root_dir = pathlib.Path(__file__).resolve().parent.parent
    path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else (
        root_dir / "tests" / "math" / "Qel_statis" / "accuracy_refs.inc")
    lines = ["// Generated by tools/gen_statis_accuracy_refs.py; edit the script, not this file.", "// clang-format off"]
    for kind, p1, p2, p3, r in cases():
        lines.append(f"{{{kind}, {lit(p1)}, {lit(p2)}, {lit(p3)}, {ref(r)}}},")
    lines += ["// clang-format on", ""]
    path.write_text("\n".join(lines))


if __name__ == "__main__":
    main()
