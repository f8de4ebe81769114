#!/usr/bin/env python3
"""Writes tests/math/Qel_math2/curvefit_refs.inc: least-squares references for the curve
fitter's models, computed with mpmath in 60-digit arithmetic from the exact binary values of the
pairs, independently of the library's algorithms (normal equations solved exactly enough).

- Data sets: pairs written as exact doubles (17 significant digits), generated here.
- Polynomials of orders 0..6 in x, and centred ones in powers of (x - mean x); R^2 as the
  squared correlation of y and the fitted values; the two-sided t p-values of the coefficients.
- Line, line through the origin, parabola.
- The linearised models: least squares of the transformed pairs (ln y on x, 1/y on ln x, ...),
  with R^2 of that transformed fit, and the model's parameters taken back.
- Prediction and confidence half-widths of the line at a few x for a few levels.

Usage: tools/gen_curvefit_refs.py [output path]   (needs python3-mpmath)
"""

import pathlib
import sys

import mpmath

mpmath.mp.dps = 60
mpf = mpmath.mpf


def d17(v):
    return float(mpf(v))


def dataset_poly():
    # Irregular x on [-2, 3] and a smooth curve with a deterministic ripple.
    xs, ys = [], []
    for i in range(25):
        x = -2.0 + 5.0 * (i + 0.37 * ((i * 7) % 5) / 5.0) / 25.0
        y = 1.5 - 0.8 * x + 0.45 * x * x - 0.07 * x ** 3 + 0.05 * ((i * 13) % 7 - 3)
        xs.append(float(x))
        ys.append(float(y))
    return xs, ys


def dataset_positive():
    # x > 0 and y > 0 with enough spread for every linearised model.
    xs, ys = [], []
    for i in range(20):
        x = 0.3 + 0.25 * i + 0.01 * ((i * 5) % 3)
        y = 2.0 * mpmath.exp(-((x - 2.4) ** 2) / 3.0) + 0.3 + 0.02 * ((i * 11) % 5 - 2)
        xs.append(float(x))
        ys.append(float(y))
    return xs, ys


def solve(a, b):
    return mpmath.lu_solve(mpmath.matrix(a), mpmath.matrix(b))


def lsq(rows, v):
    # Normal equations in 60 digits.
    p = len(rows[0])
    ata = [[mpmath.fsum(r[i] * r[j] for r in rows) for j in range(p)] for i in range(p)]
    atb = [mpmath.fsum(r[i] * w for r, w in zip(rows, v)) for i in range(p)]
    return solve(ata, atb), ata


def r2_corr(v, fit):
    n = len(v)
    mv = mpmath.fsum(v) / n
    mf = mpmath.fsum(fit) / n
    sab = mpmath.fsum((a - mv) * (b - mf) for a, b in zip(v, fit))
    saa = mpmath.fsum((a - mv) ** 2 for a in v)
    sbb = mpmath.fsum((b - mf) ** 2 for b in fit)
    # A constant fit (order 0) has no correlation: 0.
    return sab * sab / (saa * sbb) if saa != 0 and sbb != 0 else mpf(0)


def t_two_sided(t, df):
    t = abs(t)
    return mpmath.betainc(mpf(df) / 2, mpf(1) / 2, 0, mpf(df) / (df + t * t), regularized=True)


def t_quantile_upper(alpha, df):
    # t with P(T > t) = alpha.
    f = lambda t: t_two_sided(t, df) / 2 - alpha
    lo, hi = mpf(0), mpf(1000)
    for _ in range(250):
        mid = (lo + hi) / 2
        if f(mid) > 0:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def poly_fit(xs, ys, order, centred):
    n = len(xs)
    X = [mpf(x) for x in xs]
    Y = [mpf(y) for y in ys]
    shift = mpmath.fsum(X) / n if centred else mpf(0)
    U = [x - shift for x in X]
    rows = [[u ** j for j in range(order + 1)] for u in U]
    c, ata = lsq(rows, Y)
    fit = [mpmath.fsum(c[j] * r[j] for j in range(order + 1)) for r in rows]
    sse = mpmath.fsum((f - y) ** 2 for f, y in zip(fit, Y))
    df = n - order - 1
    s = mpmath.sqrt(sse / df)
    inv = mpmath.inverse(mpmath.matrix(ata))
    pv = [t_two_sided(c[j] / (s * mpmath.sqrt(inv[j, j])), df) for j in range(order + 1)]
    if centred:
        # The centred fit solves for y - mean y: its constant's t statistic is that of c0 - mean y.
        pv[0] = t_two_sided((c[0] - mpmath.fsum(Y) / n) / (s * mpmath.sqrt(inv[0, 0])), df)
    return [c[j] for j in range(order + 1)], pv, r2_corr(Y, fit), shift


LINEARISED = {
    # model: (transform of a pair to ([u...], v), parameters from the coefficients [a, b1, (b2)])
    'rmReciLin': (lambda x, y: ([x], 1 / y), lambda c: [c[0], c[1], 0]),
    'rmHyperbolic': (lambda x, y: ([1 / x], y), lambda c: [c[0], c[1], 0]),
    'rmReciHyperbolic': (lambda x, y: ([1 / x], 1 / y), lambda c: [c[0], c[1], 0]),
    'rmLog': (lambda x, y: ([mpmath.log(x)], y), lambda c: [c[0], c[1], 0]),
    'rmReciLog': (lambda x, y: ([mpmath.log(x)], 1 / y), lambda c: [c[0], c[1], 0]),
    'rmPower': (lambda x, y: ([mpmath.log(x)], mpmath.log(y)), lambda c: [mpmath.exp(c[0]), c[1], 0]),
    'rmExpo': (lambda x, y: ([x], mpmath.log(y)), lambda c: [mpmath.exp(c[0]), c[1], 0]),
    'rmHoerl': (lambda x, y: ([x, mpmath.log(x)], mpmath.log(y)),
                lambda c: [mpmath.exp(c[0]), mpmath.exp(c[1]), c[2]]),
    # ln y = a + b x + c x^2 = ln k0 - (x - k1)^2 / k2
    'rmGaussian': (lambda x, y: ([x, x * x], mpmath.log(y)),
                   lambda c: [mpmath.exp(c[0] - c[1] ** 2 / (4 * c[2])), -c[1] / (2 * c[2]), -1 / c[2]]),
}


def linearised(xs, ys, model):
    tr, back = LINEARISED[model]
    rows, v = [], []
    for x, y in zip(xs, ys):
        u, w = tr(mpf(x), mpf(y))
        rows.append([mpf(1)] + u)
        v.append(w)
    c, _ = lsq(rows, v)
    fit = [mpmath.fsum(c[j] * r[j] for j in range(len(r))) for r in rows]
    return back(c), r2_corr(v, fit)


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                       pathlib.Path(__file__).resolve().parent.parent / 'tests/math/Qel_math2/curvefit_refs.inc')
    lines = ['// Written by tools/gen_curvefit_refs.py (mpmath, 60 digits); do not edit.', '']

    def arr(name, vals):
        lines.append(f'inline constexpr double {name}[] = {{')
        for i in range(0, len(vals), 4):
            lines.append('    ' + ', '.join(repr(float(v)) for v in vals[i:i + 4]) + ',')
        lines.append('};')

    px, py = dataset_poly()
    arr('kPolyX', px)
    arr('kPolyY', py)
    lines.append('')
    lines.append('struct TPolyRef {')
    lines.append('  bool Centred;')
    lines.append('  int Order;')
    lines.append('  double Shift, R2;')
    lines.append('  double Coeff[7], PValue[7];')
    lines.append('};')
    lines.append('inline constexpr TPolyRef kPolyRefs[] = {')
    for centred in (False, True):
        for order in range(0, 7):
            c, pv, r2, shift = poly_fit(px, py, order, centred)
            c += [0] * (7 - len(c))
            pv += [0] * (7 - len(pv))
            lines.append(f'    {{{str(centred).lower()}, {order}, {float(shift)!r}, {float(r2)!r},')
            lines.append('     {' + ', '.join(repr(float(v)) for v in c) + '},')
            lines.append('     {' + ', '.join(repr(float(v)) for v in pv) + '}},')
    lines.append('};')

    # Line through the origin: k = Sxy / Sxx, R^2 = 1 - SSE / Syy.
    X = [mpf(x) for x in px]
    Y = [mpf(y) for y in py]
    k = mpmath.fsum(x * y for x, y in zip(X, Y)) / mpmath.fsum(x * x for x in X)
    sse = mpmath.fsum((y - k * x) ** 2 for x, y in zip(X, Y))
    lines.append(f'inline constexpr double kOriginSlope = {float(k)!r};')
    lines.append(f'inline constexpr double kOriginR2 = {float(1 - sse / mpmath.fsum(y * y for y in Y))!r};')

    # Prediction of the line: s sqrt(1/n + (x - mx)^2 / Sxx (+ 1)) t_{(1-p)/2, n-2}.
    c, _, _, _ = poly_fit(px, py, 1, False)
    n = len(X)
    mx = mpmath.fsum(X) / n
    sxx = mpmath.fsum((x - mx) ** 2 for x in X)
    s = mpmath.sqrt(mpmath.fsum((y - c[0] - c[1] * x) ** 2 for x, y in zip(X, Y)) / (n - 2))
    lines.append('')
    lines.append('struct TPredictRef {')
    lines.append('  double XVal, p, PredVal, PredIv, ConfIv;')
    lines.append('};')
    lines.append('inline constexpr TPredictRef kLinePredictRefs[] = {')
    for xv, p in ((0.0, 0.95), (2.5, 0.99), (-4.0, 0.5), (1.25, 0.9)):
        q = t_quantile_upper((1 - mpf(p)) / 2, n - 2)
        lev = mpf(1) / n + (mpf(xv) - mx) ** 2 / sxx
        lines.append(f'    {{{xv!r}, {p!r}, {float(c[0] + c[1] * xv)!r}, {float(s * mpmath.sqrt(lev + 1) * q)!r}, '
                     f'{float(s * mpmath.sqrt(lev) * q)!r}}},')
    lines.append('};')

    qx, qy = dataset_positive()
    lines.append('')
    arr('kPosX', qx)
    arr('kPosY', qy)
    lines.append('')
    lines.append('struct TLinearisedRef {')
    lines.append('  TRegModel Model;')
    lines.append('  double k0, k1, k2, R2;')
    lines.append('};')
    lines.append('inline constexpr TLinearisedRef kLinearisedRefs[] = {')
    for model in LINEARISED:
        ks, r2 = linearised(qx, qy, model)
        lines.append(f'    {{{model}, ' + ', '.join(repr(float(v)) for v in ks) + f', {float(r2)!r}}},')
    lines.append('};')
    out.write_text('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
