#!/usr/bin/env python3
"""Prints the references of tests/math/Qel_statis/randgen_test.cpp and of the figures in
randgen.h for densities unbounded at 0 (chi-square, F, Weibull with eta 1), truncated to
[max(low, 0), high]: mean, standard deviation, median, and the share below a point x. mpmath
at 40 digits, from closed forms:
  chi-square (a = df/2):       F(x) = P(a, x/2),                     E[X^k; X < x] = 2^k (a)_k P(a + k, x/2)
  F (a = d1/2, b = d2/2):      F(x) = I(y; a, b), y = d1 x/(d1 x + d2), E[X^k; X < x] = (d2/d1)^k B(a+k, b-k)/B(a, b) I(y; a+k, b-k)
  Weibull (beta, eta 1):       F(x) = 1 - exp(-x^beta),              E[X^k; X < x] = Gamma(1 + k/beta) P(1 + k/beta, x^beta)
The median solves F(m) = F(high)/2 by bisection.

Usage: tools/gen_randgen_refs.py   (needs python3-mpmath)
"""

import mpmath

mpmath.mp.dps = 40
mpf = mpmath.mpf


def chi2(df):
    a = mpf(df) / 2
    cdf = lambda x: mpmath.gammainc(a, 0, mpf(x) / 2, regularized=True)
    mom = lambda k, x: 2**k * mpmath.rf(a, k) * mpmath.gammainc(a + k, 0, mpf(x) / 2, regularized=True)
    return cdf, mom


def fdist(d1, d2):
    a, b = mpf(d1) / 2, mpf(d2) / 2
    y = lambda x: mpf(d1) * x / (mpf(d1) * x + d2)
    cdf = lambda x: mpmath.betainc(a, b, 0, y(mpf(x)), regularized=True)
    mom = lambda k, x: ((mpf(d2) / d1)**k * mpmath.beta(a + k, b - k) / mpmath.beta(a, b) *
                        mpmath.betainc(a + k, b - k, 0, y(mpf(x)), regularized=True))
    return cdf, mom


def weibull(beta):
    beta = mpf(beta)
    cdf = lambda x: -mpmath.expm1(-mpf(x)**beta)
    mom = lambda k, x: mpmath.gamma(1 + k / beta) * mpmath.gammainc(1 + k / beta, 0, mpf(x)**beta, regularized=True)
    return cdf, mom


def row(name, dist, low, high, x):
    cdf, mom = dist
    h = mpf(high)
    total = cdf(h)
    mean = mom(1, h) / total
    sd = mpmath.sqrt(mom(2, h) / total - mean**2)
    lo, hi = mpf(0), h
    for _ in range(300):
        mid = (lo + hi) / 2
        if cdf(mid) < total / 2:
            lo = mid
        else:
            hi = mid
    share = cdf(mpf(x)) / total if x > 0 else mpf(0)
    print(f'  {{"{name}", {low}, {high}, {mpmath.nstr(mean, 10)}, {mpmath.nstr(sd, 6)}, '
          f'{mpmath.nstr(lo, 10)}, {x}, {mpmath.nstr(share, 10)}}},')


# name, distribution, low, high, x (the end of the cells that carry the mass next to 0)
row("chi-square 1, 0 a cell start", chi2(1), -10, 10, 0.08)
row("F 1, 5, 0 inside a cell", fdist(1, 5), -5, 10, 0.07)
row("Weibull 0.5, 0 inside a cell", weibull(0.5), -2, 5, 0.03)
row("chi-square 1, 0 just inside the first cell", chi2(1), -1e-3, 10, 0.059006)
row("Weibull 0.5, 0 inside the first cell", weibull(0.5), -0.004, 4.996, 0.026)
row("F 1, 5, 0 near the end of a cell", fdist(1, 5), -1.01, 9.99, 0.046)
row("chi-square 1 from 0", chi2(1), 0, 10, 0.02)
row("F 1, 5 from 0", fdist(1, 5), 0, 10, 0.02)
for beta in (0.5, 0.3, 0.1, 0.05):
    row(f"Weibull {beta} from 0", weibull(beta), 0, 5, 0.01)
for beta in (0.3, 0.1, 0.05):
    row(f"Weibull {beta}, 0 inside a cell", weibull(beta), -2, 5, 0.03)
