#include "qel/math/Qel_math2/internal/jacobi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qel/platform/rtl/simd.h"

namespace qel::math2_internal {

namespace {

// e := e - s (f + e tau), f := f + s (e - f tau), old values on the right, each bracket and each
// update one fused step (std::fma becomes one instruction where the caller is compiled for FMA).
[[gnu::always_inline]] inline void JacobiRotate(double& e, double& f, double s, double tau) {
  const double e0 = e, f0 = f;
  e = std::fma(-s, std::fma(e0, tau, f0), e0);
  f = std::fma(s, std::fma(-f0, tau, e0), f0);
}

enum TJacobiPairFate { jpSkipped, jpZeroed, jpApplied };

// The rotation of a pair from a = a(i, x) after the earlier pairs and the eigenvalues d_i, d_x so
// far: zeroed (a too small beside both from pass 5 on), skipped (|a| not above Thresh), or
// applied with s, tau and the change h of d. Compiled once, for every CPU level.
[[gnu::noinline]] TJacobiPairFate JacobiAngle(double a, double di, double dx, int Pass, double Thresh, double& s,
                                              double& tau, double& h) {
  const double g = 200.0 * std::fabs(a);
  if (Pass > 4 && std::fabs(di) + g == std::fabs(di) && std::fabs(dx) + g == std::fabs(dx)) return jpZeroed;
  if (!(std::fabs(a) > Thresh)) return jpSkipped;
  h = dx - di;
  double t;
  if (std::fabs(h) + g == std::fabs(h)) {
    t = a / h;
  } else {
    const double theta = 0.5 * h / a;
    t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
    // t := -t where theta < 0, without a branch: the sign is a coin toss, and a mispredicted
    // branch would stop the rotations in flight behind it.
    uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    bits ^= static_cast<uint64_t>(theta < 0.0) << 63;
    std::memcpy(&t, &bits, sizeof t);
  }
  const double c = 1.0 / std::sqrt(t * t + 1.0);
  s = t * c;
  tau = s / (1.0 + c);
  h = t * a;
  return jpApplied;
}

// The rotations of up to 8 pairs at once (the rows of a wavefront step): lane k has a, d_i and
// d_x in; out s, tau, h as from JacobiAngle, and whether it was applied or zeroed (bits k).
struct alignas(32) TJacobiAngles {
  double a[8], di[8], dx[8];
  double s[8], tau[8], h[8];
  unsigned Applied, Zeroed;
};

void JacobiAnglesBaseline(TJacobiAngles& L, size_t count, int Pass, double Thresh) {
  L.Applied = L.Zeroed = 0;
  for (size_t k = 0; k < count; ++k) {
    const TJacobiPairFate fate = JacobiAngle(L.a[k], L.di[k], L.dx[k], Pass, Thresh, L.s[k], L.tau[k], L.h[k]);
    if (fate == jpApplied) L.Applied |= 1u << k;
    if (fate == jpZeroed) L.Zeroed |= 1u << k;
  }
}

// A row of the block in one step of the pass's wavefront: row r on the columns x0 .. x0 + 3, with
// a(p0 + r, x0 + c) in a[c] while the row's earlier pairs reach them. Its pass over the column
// cells below the block also takes, ahead of its own sums, the rotations that row r - 1 applied
// to the same four columns one step before (Prev bits c, angles PrevRot[c]), which pair those
// cells with row r - 1's (PrevRow, indexed by column).
struct alignas(64) TJacobiGroupRow {
  double a[4];
  size_t r, x0;
  unsigned Prev;
  const double* PrevRot[4];
  double* PrevRow;
};

[[gnu::always_inline]] inline bool JacobiApplied(const TJacobiPass& P, size_t r, size_t q) {
  return ((P.Mask[q - P.p0 - 1] >> r) & 1u) != 0;
}

[[gnu::always_inline]] inline double* JacobiRotOf(const TJacobiPass& P, size_t r, size_t q) {
  return P.Rot + 2 * ((q - P.p0 - 1) * kJacobiBlock + r);
}

struct TJacobiOpsBaseline {
  static void RotatePairs(double* e, double* f, size_t n, double s, double tau) {
    for (size_t k = 0; k < n; ++k) JacobiRotate(e[k], f[k], s, tau);
  }

  // The parts of the rows' earlier pairs (p0 + r, q), q < x0, that fall into the row's four
  // columns: first those with q in the block (cells in the block's rows), then the rest, each
  // cell after row r - 1's rotations of it.
  static void Chains(TJacobiGroupRow* G, size_t count, const TJacobiPass& P) {
    const size_t n = P.n, ld = P.Lda, p0 = P.p0, pe = p0 + P.kb;
    for (size_t k = 0; k < count; ++k) {
      TJacobiGroupRow& g = G[k];
      for (size_t q = p0 + g.r + 1; q < g.x0; ++q) {
        if (q >= pe)
          for (size_t c = 0; c < 4; ++c)
            if ((g.Prev >> c) & 1u)
              JacobiRotate(g.PrevRow[q], P.A[(g.x0 + c) * ld + q], g.PrevRot[c][0], g.PrevRot[c][1]);
        if (!JacobiApplied(P, g.r, q)) continue;
        const double* rot = JacobiRotOf(P, g.r, q);
        for (size_t c = 0; c < 4; ++c) {
          double& f = q < pe ? P.Rows[(q - p0) * n + g.x0 + c] : P.A[(g.x0 + c) * ld + q];
          JacobiRotate(g.a[c], f, rot[0], rot[1]);
        }
      }
    }
  }

  static void Angles(TJacobiAngles& L, size_t count, int Pass, double Thresh) {
    JacobiAnglesBaseline(L, count, Pass, Thresh);
  }

  // e[j] with F[c * ld + j], j < len, by the pairs c of Applied in order (rot[c]: s, tau).
  static void RotateFour(double* e, double* F, size_t ld, size_t len, const double* const* rot, unsigned Applied) {
    for (size_t j = 0; j < len; ++j)
      for (size_t c = 0; c < 4; ++c)
        if ((Applied >> c) & 1u) JacobiRotate(e[j], F[c * ld + j], rot[c][0], rot[c][1]);
  }
};

#if QEL_CPU_X86

[[gnu::always_inline]] QEL_TARGET_V3 inline void JacobiRotateAvx2(__m256d& e, __m256d& f, const double* rot) {
  const __m256d vs = _mm256_broadcast_sd(rot), vt = _mm256_broadcast_sd(rot + 1);
  const __m256d e0 = e, f0 = f;
  e = _mm256_fnmadd_pd(vs, _mm256_fmadd_pd(e0, vt, f0), e0);
  f = _mm256_fmadd_pd(vs, _mm256_fnmadd_pd(f0, vt, e0), f0);
}

[[gnu::always_inline]] QEL_TARGET_V3 inline void JacobiTranspose(__m256d& r0, __m256d& r1, __m256d& r2, __m256d& r3) {
  const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
  const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
  r0 = _mm256_permute2f128_pd(t0, t2, 0x20);
  r1 = _mm256_permute2f128_pd(t1, t3, 0x20);
  r2 = _mm256_permute2f128_pd(t0, t2, 0x31);
  r3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// The rows' sums side by side: the four columns of a row are one vector, the column cells of four
// pairs q one 4 x 4 tile, turned so that each pair meets a vector. Bundles of R rows of the
// wavefront (independent chains) take their tiles in turn, their sums held in registers.
template <int R>
[[gnu::always_inline]] QEL_TARGET_V3 inline void JacobiChainTiles(TJacobiGroupRow* G, size_t qFrom, size_t qTo,
                                                                  const TJacobiPass& P) {
  const size_t ld = P.Lda, p0 = P.p0;
  __m256d a[R];
  double* T[R];
  unsigned r[R];
#pragma GCC unroll 4
  for (int k = 0; k < R; ++k) {
    a[k] = _mm256_load_pd(G[k].a);
    T[k] = P.A + G[k].x0 * ld;
    r[k] = static_cast<unsigned>(G[k].r);
  }
  for (size_t qb = qFrom; qb < qTo; qb += 4) {
    uint32_t m4;
    std::memcpy(&m4, P.Mask + (qb - p0 - 1), sizeof m4);
    const double* rotq = P.Rot + 2 * (qb - p0 - 1) * kJacobiBlock;
#pragma GCC unroll 4
    for (int k = 0; k < R; ++k) {
      const uint32_t m = (m4 >> r[k]) & 0x01010101u;
      const unsigned prev = G[k].Prev;
      if (m == 0 && prev == 0) continue;
      double* t = T[k] + qb;
      __m256d u0 = _mm256_loadu_pd(t), u1 = _mm256_loadu_pd(t + ld);
      __m256d u2 = _mm256_loadu_pd(t + 2 * ld), u3 = _mm256_loadu_pd(t + 3 * ld);
      if (prev != 0) {
        // Row r - 1's rotations of these cells: its cells of the rows qb .. qb + 3 with each
        // column in turn.
        double* e = G[k].PrevRow + qb;
        __m256d v = _mm256_loadu_pd(e);
        if (prev & 1u) JacobiRotateAvx2(v, u0, G[k].PrevRot[0]);
        if (prev & 2u) JacobiRotateAvx2(v, u1, G[k].PrevRot[1]);
        if (prev & 4u) JacobiRotateAvx2(v, u2, G[k].PrevRot[2]);
        if (prev & 8u) JacobiRotateAvx2(v, u3, G[k].PrevRot[3]);
        _mm256_storeu_pd(e, v);
      }
      if (m != 0) {
        JacobiTranspose(u0, u1, u2, u3);
        const double* rot = rotq + 2 * r[k];
        if (m & 1u) JacobiRotateAvx2(a[k], u0, rot);
        if (m & 0x100u) JacobiRotateAvx2(a[k], u1, rot + 2 * kJacobiBlock);
        if (m & 0x10000u) JacobiRotateAvx2(a[k], u2, rot + 4 * kJacobiBlock);
        if (m & 0x1000000u) JacobiRotateAvx2(a[k], u3, rot + 6 * kJacobiBlock);
        JacobiTranspose(u0, u1, u2, u3);
      }
      _mm256_storeu_pd(t, u0);
      _mm256_storeu_pd(t + ld, u1);
      _mm256_storeu_pd(t + 2 * ld, u2);
      _mm256_storeu_pd(t + 3 * ld, u3);
    }
  }
#pragma GCC unroll 4
  for (int k = 0; k < R; ++k) _mm256_store_pd(G[k].a, a[k]);
}

// The pairs q inside the block: their cells lie in the block's rows, four columns side by side.
template <int R>
[[gnu::always_inline]] QEL_TARGET_V3 inline void JacobiChainRows(TJacobiGroupRow* G, const TJacobiPass& P) {
  const size_t n = P.n, p0 = P.p0, pe = p0 + P.kb;
  __m256d a[R];
#pragma GCC unroll 4
  for (int k = 0; k < R; ++k) a[k] = _mm256_load_pd(G[k].a);
  for (size_t q = p0 + 1; q < pe; ++q) {
    const unsigned m = P.Mask[q - p0 - 1];
    if (m == 0) continue;
    const double* rot = P.Rot + 2 * (q - p0 - 1) * kJacobiBlock;
    double* row = P.Rows + (q - p0) * n;
#pragma GCC unroll 4
    for (int k = 0; k < R; ++k) {
      if (((m >> G[k].r) & 1u) == 0) continue;
      __m256d f = _mm256_loadu_pd(row + G[k].x0);
      JacobiRotateAvx2(a[k], f, rot + 2 * G[k].r);
      _mm256_storeu_pd(row + G[k].x0, f);
    }
  }
#pragma GCC unroll 4
  for (int k = 0; k < R; ++k) _mm256_store_pd(G[k].a, a[k]);
}

// G holds rows r, r + 1, ... (columns x0 falling by 4 from row to row): in bundles of up to four,
// each bundle over the pairs all its rows need, then its first rows over the rest.
QEL_TARGET_V3 void JacobiChainsAvx2(TJacobiGroupRow* G, size_t count, const TJacobiPass& P) {
  const size_t pe = P.p0 + P.kb;
  for (size_t k0 = 0; k0 < count; k0 += 4) {
    TJacobiGroupRow* g = G + k0;
    const size_t R = std::min<size_t>(4, count - k0);
    switch (R) {
      case 4:
        JacobiChainRows<4>(g, P);
        JacobiChainTiles<4>(g, pe, g[3].x0, P);
        break;
      case 3:
        JacobiChainRows<3>(g, P);
        JacobiChainTiles<3>(g, pe, g[2].x0, P);
        break;
      case 2:
        JacobiChainRows<2>(g, P);
        JacobiChainTiles<2>(g, pe, g[1].x0, P);
        break;
      default:
        JacobiChainRows<1>(g, P);
        JacobiChainTiles<1>(g, pe, g[0].x0, P);
        break;
    }
    if (R > 3) JacobiChainTiles<3>(g, g[3].x0, g[2].x0, P);
    if (R > 2) JacobiChainTiles<2>(g, g[2].x0, g[1].x0, P);
    if (R > 1) JacobiChainTiles<1>(g, g[1].x0, g[0].x0, P);
  }
}

// len is a multiple of 4.
QEL_TARGET_V3 void JacobiRotateFourAvx2(double* e, double* F, size_t ld, size_t len, const double* const* rot,
                                        unsigned Applied) {
  double* F1 = F + ld;
  double* F2 = F + 2 * ld;
  double* F3 = F + 3 * ld;
  if (Applied == 15u) {
    for (size_t j = 0; j < len; j += 4) {
      __m256d v = _mm256_loadu_pd(e + j);
      __m256d f0 = _mm256_loadu_pd(F + j), f1 = _mm256_loadu_pd(F1 + j);
      __m256d f2 = _mm256_loadu_pd(F2 + j), f3 = _mm256_loadu_pd(F3 + j);
      JacobiRotateAvx2(v, f0, rot[0]);
      _mm256_storeu_pd(F + j, f0);
      JacobiRotateAvx2(v, f1, rot[1]);
      _mm256_storeu_pd(F1 + j, f1);
      JacobiRotateAvx2(v, f2, rot[2]);
      _mm256_storeu_pd(F2 + j, f2);
      JacobiRotateAvx2(v, f3, rot[3]);
      _mm256_storeu_pd(F3 + j, f3);
      _mm256_storeu_pd(e + j, v);
    }
    return;
  }
  double* Fc[4] = {F, F1, F2, F3};
  for (size_t j = 0; j < len; j += 4) {
    __m256d v = _mm256_loadu_pd(e + j);
    for (size_t c = 0; c < 4; ++c) {
      if (((Applied >> c) & 1u) == 0) continue;
      __m256d f = _mm256_loadu_pd(Fc[c] + j);
      JacobiRotateAvx2(v, f, rot[c]);
      _mm256_storeu_pd(Fc[c] + j, f);
    }
    _mm256_storeu_pd(e + j, v);
  }
}

// Every lane takes both ways of t and keeps the one its test chooses; each operation is the
// scalar one, so the bits are those of JacobiAnglesBaseline.
QEL_TARGET_V3 void JacobiAnglesAvx2(TJacobiAngles& L, size_t count, int Pass, double Thresh) {
  const __m256d sign = _mm256_set1_pd(-0.0), one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5);
  const __m256d c200 = _mm256_set1_pd(200.0), th = _mm256_set1_pd(Thresh), zero = _mm256_setzero_pd();
  const __m256d late = Pass > 4 ? _mm256_castsi256_pd(_mm256_set1_epi64x(-1)) : zero;
  unsigned applied = 0, zeroed = 0;
  for (size_t v = 0; v < 8 && v < count; v += 4) {
    const __m256d a = _mm256_load_pd(L.a + v), di = _mm256_load_pd(L.di + v), dx = _mm256_load_pd(L.dx + v);
    const __m256d absA = _mm256_andnot_pd(sign, a), g = _mm256_mul_pd(c200, absA);
    const __m256d adi = _mm256_andnot_pd(sign, di), adx = _mm256_andnot_pd(sign, dx);
    const __m256d z = _mm256_and_pd(late, _mm256_and_pd(_mm256_cmp_pd(_mm256_add_pd(adi, g), adi, _CMP_EQ_OQ),
                                                        _mm256_cmp_pd(_mm256_add_pd(adx, g), adx, _CMP_EQ_OQ)));
    const __m256d act = _mm256_andnot_pd(z, _mm256_cmp_pd(absA, th, _CMP_GT_OQ));
    const __m256d h = _mm256_sub_pd(dx, di), ah = _mm256_andnot_pd(sign, h);
    const __m256d small = _mm256_cmp_pd(_mm256_add_pd(ah, g), ah, _CMP_EQ_OQ);
    const __m256d t1 = _mm256_div_pd(a, h);
    const __m256d theta = _mm256_div_pd(_mm256_mul_pd(half, h), a);
    __m256d t2 = _mm256_div_pd(one, _mm256_add_pd(_mm256_andnot_pd(sign, theta),
                                                  _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(theta, theta), one))));
    t2 = _mm256_xor_pd(t2, _mm256_and_pd(_mm256_cmp_pd(theta, zero, _CMP_LT_OQ), sign));
    const __m256d t = _mm256_blendv_pd(t2, t1, small);
    const __m256d c = _mm256_div_pd(one, _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(t, t), one)));
    const __m256d s = _mm256_mul_pd(t, c);
    _mm256_store_pd(L.s + v, s);
    _mm256_store_pd(L.tau + v, _mm256_div_pd(s, _mm256_add_pd(one, c)));
    _mm256_store_pd(L.h + v, _mm256_mul_pd(t, a));
    applied |= static_cast<unsigned>(_mm256_movemask_pd(act)) << v;
    zeroed |= static_cast<unsigned>(_mm256_movemask_pd(z)) << v;
  }
  const unsigned lanes = (1u << count) - 1u;
  L.Applied = applied & lanes;
  L.Zeroed = zeroed & lanes;
}

struct TJacobiOpsAvx2 {
  QEL_TARGET_V3 static void RotatePairs(double* e, double* f, size_t n, double s, double tau) {
    const __m256d vs = _mm256_set1_pd(s), vt = _mm256_set1_pd(tau);
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
      const __m256d e0 = _mm256_loadu_pd(e + k), e1 = _mm256_loadu_pd(e + k + 4);
      const __m256d f0 = _mm256_loadu_pd(f + k), f1 = _mm256_loadu_pd(f + k + 4);
      _mm256_storeu_pd(e + k, _mm256_fnmadd_pd(vs, _mm256_fmadd_pd(e0, vt, f0), e0));
      _mm256_storeu_pd(e + k + 4, _mm256_fnmadd_pd(vs, _mm256_fmadd_pd(e1, vt, f1), e1));
      _mm256_storeu_pd(f + k, _mm256_fmadd_pd(vs, _mm256_fnmadd_pd(f0, vt, e0), f0));
      _mm256_storeu_pd(f + k + 4, _mm256_fmadd_pd(vs, _mm256_fnmadd_pd(f1, vt, e1), f1));
    }
    for (; k + 4 <= n; k += 4) {
      const __m256d e0 = _mm256_loadu_pd(e + k), f0 = _mm256_loadu_pd(f + k);
      _mm256_storeu_pd(e + k, _mm256_fnmadd_pd(vs, _mm256_fmadd_pd(e0, vt, f0), e0));
      _mm256_storeu_pd(f + k, _mm256_fmadd_pd(vs, _mm256_fnmadd_pd(f0, vt, e0), f0));
    }
    for (; k < n; ++k) JacobiRotate(e[k], f[k], s, tau);
  }
  static void Chains(TJacobiGroupRow* G, size_t count, const TJacobiPass& P) { JacobiChainsAvx2(G, count, P); }
  static void Angles(TJacobiAngles& L, size_t count, int Pass, double Thresh) {
    JacobiAnglesAvx2(L, count, Pass, Thresh);
  }
  static void RotateFour(double* e, double* F, size_t ld, size_t len, const double* const* rot, unsigned Applied) {
    JacobiRotateFourAvx2(e, F, ld, len, rot, Applied);
  }
};

#endif

// One block's pass (see jacobi.h). The block's rows live in Rows (row r at Rows + r * n, indexed
// by column) while the pass runs; column x of the triangle below them is A + x * Lda. Applied[r]
// lists the columns of row r's applied rotations in order. The members are inlined into one
// function per instruction set.
//
// The columns inside the block go one by one, every row in turn. The columns below it go in
// groups of four as a wavefront: step t takes row r on group t - r, so that the rows' steps are
// independent (row r + 1 reaches a group after row r has left it) and their long chains (the sums
// over the earlier pairs, the rotation angles) overlap.
template <class K>
struct TJacobiBlockRun {
  const TJacobiPass& P;
  const size_t n, p0, kb, pe;  // pe: the first row below the block
  size_t Count[kJacobiBlock] = {};

  [[gnu::always_inline]] explicit TJacobiBlockRun(const TJacobiPass& Pass)
      : P(Pass), n(Pass.n), p0(Pass.p0), kb(Pass.kb), pe(Pass.p0 + Pass.kb) {}

  [[gnu::always_inline]] double* Row(size_t r) const { return P.Rows + r * n; }

  // Pair (p0 + r, x), a = a(p0 + r, x) after the earlier pairs of the row: its rotation, logged,
  // and d and z updated. False where it is not applied.
  [[gnu::always_inline]] bool Decide(size_t r, size_t x, double a) {
    double s = 0.0, tau = 0.0, h = 0.0;
    const TJacobiPairFate fate =
        x < P.RowEnd[r] ? JacobiAngle(a, P.d[p0 + r], P.d[x], P.Pass, P.Thresh, s, tau, h) : jpSkipped;
    Row(r)[x] = fate == jpSkipped ? a : 0.0;
    if (fate != jpApplied) return false;
    Log(r, x, s, tau, h);
    return true;
  }

  [[gnu::always_inline]] void Log(size_t r, size_t x, double s, double tau, double h) {
    const size_t i = p0 + r;
    P.z[i] -= h;
    P.z[x] += h;
    P.d[i] -= h;
    P.d[x] += h;
    double* rot = JacobiRotOf(P, r, x);
    rot[0] = s;
    rot[1] = tau;
    P.Mask[x - p0 - 1] = static_cast<uint8_t>(P.Mask[x - p0 - 1] | (1u << r));
    P.Applied[r * n + Count[r]++] = static_cast<uint32_t>(x);
  }

  // Row r on column x alone: the earlier pairs, the pair, and its rotation of the cells of
  // column x between the row and x (the rest waits in the log, or reaches the later columns
  // through Applied).
  [[gnu::always_inline]] void ColumnRow(size_t r, size_t x) {
    double* T = P.A + x * P.Lda;
    const uint32_t* L = P.Applied + r * n;
    const size_t qEnd = std::min(x, P.RowEnd[r]);
    double a = Row(r)[x];
    for (size_t t = 0; t < Count[r] && L[t] < qEnd; ++t) {
      const size_t q = L[t];
      const double* rot = JacobiRotOf(P, r, q);
      JacobiRotate(a, q < pe ? Row(q - p0)[x] : T[q], rot[0], rot[1]);
    }
    if (!Decide(r, x, a)) return;
    const double* rot = JacobiRotOf(P, r, x);
    double* Ri = Row(r);
    const size_t jb = std::min(x, pe);
    for (size_t j = p0 + r + 1; j < jb; ++j) JacobiRotate(Ri[j], Row(j - p0)[x], rot[0], rot[1]);
    if (x > pe) K::RotatePairs(Ri + pe, T + pe, x - pe, rot[0], rot[1]);
  }

  // The rotations of row g.r's pairs on the group's columns (Applied: which were applied), on
  // the cells in the block's rows and on those of the group's own rows; the column cells above
  // the group wait for the next step (TJacobiGroupRow::Prev).
  [[gnu::always_inline]] void GroupRotations(const TJacobiGroupRow& g, unsigned Applied) {
    if (Applied == 0) return;
    const size_t r = g.r, x0 = g.x0;
    double* Ri = Row(r);
    for (size_t c = 0; c < 4; ++c) {
      if (((Applied >> c) & 1u) == 0) continue;
      const double* rot = JacobiRotOf(P, r, x0 + c);
      for (size_t j = p0 + r + 1; j < pe; ++j) JacobiRotate(Ri[j], Row(j - p0)[x0 + c], rot[0], rot[1]);
      for (size_t j = x0; j < x0 + c; ++j) JacobiRotate(Ri[j], P.A[(x0 + c) * P.Lda + j], rot[0], rot[1]);
    }
  }

  // Those waiting column cells of row r's group at x0 when no later row takes them along.
  [[gnu::always_inline]] void ColumnRotations(size_t r, size_t x0, unsigned Applied) {
    if (Applied == 0 || x0 == pe) return;
    const double* rot[4] = {JacobiRotOf(P, r, x0), JacobiRotOf(P, r, x0 + 1), JacobiRotOf(P, r, x0 + 2),
                            JacobiRotOf(P, r, x0 + 3)};
    K::RotateFour(Row(r) + pe, P.A + x0 * P.Lda + pe, P.Lda, x0 - pe, rot, Applied);
  }

  [[gnu::always_inline]] void Wavefront() {
    const size_t groups = (n - pe) / 4;
    TJacobiGroupRow G[kJacobiBlock];
    // Per row, the applied pairs of the group it did in the last step (their column cells wait).
    unsigned pending[kJacobiBlock] = {};
    size_t pendingX0[kJacobiBlock] = {};
    for (size_t t = 0; groups > 0 && t + 1 < groups + kb; ++t) {
      size_t count = 0;
      for (size_t r = t + 1 > groups ? t + 1 - groups : 0; r < kb && r <= t; ++r) {
        TJacobiGroupRow& g = G[count++];
        g.r = r;
        g.x0 = pe + 4 * (t - r);
        std::copy_n(Row(r) + g.x0, 4, g.a);
        g.Prev = 0;
        if (r > 0 && g.x0 > pe) {
          // Row r - 1 did this group in the last step.
          g.Prev = pending[r - 1];
          g.PrevRow = Row(r - 1);
          for (size_t c = 0; c < 4; ++c) g.PrevRot[c] = JacobiRotOf(P, r - 1, g.x0 + c);
        }
        if (r > 0) pending[r - 1] = 0;
      }
      ColumnRotations(kb - 1, pendingX0[kb - 1], pending[kb - 1]);
      pending[kb - 1] = 0;
      K::Chains(G, count, P);
      // Column c of every row's group: the pairs of the columns before it in the group, then
      // the rows' rotation angles side by side.
      unsigned applied[kJacobiBlock] = {};
      for (size_t c = 0; c < 4; ++c) {
        TJacobiAngles L;
        size_t lanes = 0;
        unsigned valid = 0;
        for (size_t k = 0; k < count; ++k) {
          const TJacobiGroupRow& g = G[k];
          const size_t x = g.x0 + c;
          double* T = P.A + x * P.Lda;
          double a = g.a[c];
          for (size_t q = g.x0; q < x; ++q)
            if (JacobiApplied(P, g.r, q)) {
              const double* rot = JacobiRotOf(P, g.r, q);
              JacobiRotate(a, T[q], rot[0], rot[1]);
            }
          L.a[k] = a;
          L.di[k] = P.d[p0 + g.r];
          L.dx[k] = P.d[x];
          if (x < P.RowEnd[g.r]) valid |= 1u << k;
          lanes = k + 1;
        }
        for (size_t k = lanes; k < kJacobiBlock; ++k) L.a[k] = L.di[k] = L.dx[k] = 0.0;
        K::Angles(L, lanes, P.Pass, P.Thresh);
        for (size_t k = 0; k < count; ++k) {
          const TJacobiGroupRow& g = G[k];
          const size_t x = g.x0 + c;
          const unsigned bit = 1u << k;
          const bool rotated = (valid & L.Applied & bit) != 0;
          Row(g.r)[x] = rotated || (valid & L.Zeroed & bit) != 0 ? 0.0 : L.a[k];
          if (!rotated) continue;
          Log(g.r, x, L.s[k], L.tau[k], L.h[k]);
          applied[k] |= 1u << c;
        }
      }
      for (size_t k = 0; k < count; ++k) {
        GroupRotations(G[k], applied[k]);
        pending[G[k].r] = applied[k];
        pendingX0[G[k].r] = G[k].x0;
      }
    }
    ColumnRotations(kb - 1, pendingX0[kb - 1], pending[kb - 1]);
    // The last columns (fewer than four), row after row.
    for (size_t r = 0; r < kb; ++r)
      for (size_t x = pe + 4 * groups; x < n; ++x) ColumnRow(r, x);
  }

  [[gnu::always_inline]] void Run() {
    for (size_t y = p0 + 1; y < n; ++y) {
      const double* col = P.A + y * P.Lda + p0;
      const size_t rows = std::min(kb, y - p0);
      for (size_t r = 0; r < rows; ++r) Row(r)[y] = col[r];
    }
    std::fill(P.Mask, P.Mask + (n - p0 - 1), uint8_t{0});
    for (size_t x = p0 + 1; x < n && x < pe; ++x)
      for (size_t r = 0; r < x - p0; ++r) ColumnRow(r, x);
    if (pe < n) Wavefront();
    // Pair (i, x) also rotates a(j, i) with a(j, x) for the block's rows j above i; those cells
    // take the rotations of row j first, all of them.
    for (size_t r = 1; r < kb; ++r) {
      const size_t i = p0 + r;
      const uint32_t* L = P.Applied + r * n;
      for (size_t t = 0; t < Count[r]; ++t) {
        const size_t x = L[t];
        const double* rot = JacobiRotOf(P, r, x);
        for (size_t j = 0; j < r; ++j) JacobiRotate(Row(j)[i], Row(j)[x], rot[0], rot[1]);
      }
    }
    for (size_t y = p0 + 1; y < n; ++y) {
      double* col = P.A + y * P.Lda + p0;
      const size_t rows = std::min(kb, y - p0);
      for (size_t r = 0; r < rows; ++r) col[r] = Row(r)[y];
    }
  }
};

void JacobiBlockPassBaseline(const TJacobiPass& P) { TJacobiBlockRun<TJacobiOpsBaseline>(P).Run(); }

void JacobiApplyBlockBaseline(double* S, size_t StripStride, size_t ColStride, size_t Strips, const TJacobiBlock& B,
                              size_t n) {
  for (size_t x = B.p0 + 1; x < n; ++x) {
    const unsigned m = B.Mask[x - B.p0 - 1];
    if (m == 0) continue;
    const double* rot = B.Rot + 2 * (x - B.p0 - 1) * kJacobiBlock;
    for (size_t r = 0; r < B.kb; ++r) {
      if ((m & (1u << r)) == 0) continue;
      for (size_t t = 0; t < Strips; ++t) {
        double* e = S + t * StripStride + (B.p0 + r) * ColStride;
        double* f = S + t * StripStride + x * ColStride;
        for (size_t k = 0; k < 4; ++k) JacobiRotate(e[k], f[k], rot[2 * r], rot[2 * r + 1]);
      }
    }
  }
}

#if QEL_CPU_X86

QEL_TARGET_V3 void JacobiBlockPassAvx2(const TJacobiPass& P) { TJacobiBlockRun<TJacobiOpsAvx2>(P).Run(); }

// Rotations (p0 + r, x) for r in [r0, r1) of the block, on Strips strips of 4 rows: the columns
// p0 + r0 .. p0 + r1 - 1 among themselves through memory, then held in registers while every
// later column passes them. Each column takes its rotations in order.
template <int Strips>
QEL_TARGET_V3 void JacobiApplyQuarter(double* S, size_t StripStride, size_t ColStride, const TJacobiBlock& B, size_t r0,
                                      size_t r1, size_t n) {
  const size_t p0 = B.p0, c0 = p0 + r0, c1 = p0 + r1;
  double* S1 = S + (Strips > 1 ? StripStride : 0);
  for (size_t x = c0 + 1; x < c1; ++x) {
    const unsigned m = B.Mask[x - p0 - 1];
    const double* rot = B.Rot + 2 * (x - p0 - 1) * kJacobiBlock;
    for (size_t r = r0; r < x - p0; ++r) {
      if ((m & (1u << r)) == 0) continue;
      const size_t e = (p0 + r) * ColStride, f = x * ColStride;
      __m256d ve = _mm256_loadu_pd(S + e), vf = _mm256_loadu_pd(S + f);
      JacobiRotateAvx2(ve, vf, rot + 2 * r);
      _mm256_storeu_pd(S + e, ve);
      _mm256_storeu_pd(S + f, vf);
      if constexpr (Strips > 1) {
        ve = _mm256_loadu_pd(S1 + e), vf = _mm256_loadu_pd(S1 + f);
        JacobiRotateAvx2(ve, vf, rot + 2 * r);
        _mm256_storeu_pd(S1 + e, ve);
        _mm256_storeu_pd(S1 + f, vf);
      }
    }
  }
  if (c1 >= n) return;
  const size_t k = r1 - r0;
  const __m256d zero = _mm256_setzero_pd();
  double* const e0 = S + c0 * ColStride;
  double* const e1 = S1 + c0 * ColStride;
  __m256d u0 = _mm256_loadu_pd(e0);
  __m256d u1 = k > 1 ? _mm256_loadu_pd(e0 + ColStride) : zero;
  __m256d u2 = k > 2 ? _mm256_loadu_pd(e0 + 2 * ColStride) : zero;
  __m256d u3 = k > 3 ? _mm256_loadu_pd(e0 + 3 * ColStride) : zero;
  __m256d w0 = zero, w1 = zero, w2 = zero, w3 = zero;
  if constexpr (Strips > 1) {
    w0 = _mm256_loadu_pd(e1);
    w1 = k > 1 ? _mm256_loadu_pd(e1 + ColStride) : zero;
    w2 = k > 2 ? _mm256_loadu_pd(e1 + 2 * ColStride) : zero;
    w3 = k > 3 ? _mm256_loadu_pd(e1 + 3 * ColStride) : zero;
  }
  for (size_t x = c1; x < n; ++x) {
    const unsigned m = (B.Mask[x - p0 - 1] >> r0) & 15u;
    if (m == 0) continue;
    const double* rot = B.Rot + 2 * ((x - p0 - 1) * kJacobiBlock + r0);
    double* f0p = S + x * ColStride;
    double* f1p = S1 + x * ColStride;
    __m256d f0 = _mm256_loadu_pd(f0p);
    __m256d f1 = zero;
    if constexpr (Strips > 1) f1 = _mm256_loadu_pd(f1p);
    if (m & 1u) {
      JacobiRotateAvx2(u0, f0, rot);
      if constexpr (Strips > 1) JacobiRotateAvx2(w0, f1, rot);
    }
    if (m & 2u) {
      JacobiRotateAvx2(u1, f0, rot + 2);
      if constexpr (Strips > 1) JacobiRotateAvx2(w1, f1, rot + 2);
    }
    if (m & 4u) {
      JacobiRotateAvx2(u2, f0, rot + 4);
      if constexpr (Strips > 1) JacobiRotateAvx2(w2, f1, rot + 4);
    }
    if (m & 8u) {
      JacobiRotateAvx2(u3, f0, rot + 6);
      if constexpr (Strips > 1) JacobiRotateAvx2(w3, f1, rot + 6);
    }
    _mm256_storeu_pd(f0p, f0);
    if constexpr (Strips > 1) _mm256_storeu_pd(f1p, f1);
  }
  _mm256_storeu_pd(e0, u0);
  if (k > 1) _mm256_storeu_pd(e0 + ColStride, u1);
  if (k > 2) _mm256_storeu_pd(e0 + 2 * ColStride, u2);
  if (k > 3) _mm256_storeu_pd(e0 + 3 * ColStride, u3);
  if constexpr (Strips > 1) {
    _mm256_storeu_pd(e1, w0);
    if (k > 1) _mm256_storeu_pd(e1 + ColStride, w1);
    if (k > 2) _mm256_storeu_pd(e1 + 2 * ColStride, w2);
    if (k > 3) _mm256_storeu_pd(e1 + 3 * ColStride, w3);
  }
}

// The block's rows four at a time: all rotations of rows 0 .. 3 before those of rows 4 .. 7
// keeps each cell's order.
QEL_TARGET_V3 void JacobiApplyBlockAvx2(double* S, size_t StripStride, size_t ColStride, size_t Strips,
                                        const TJacobiBlock& B, size_t n) {
  for (size_t r0 = 0; r0 < B.kb; r0 += 4) {
    const size_t r1 = std::min(B.kb, r0 + 4);
    if (Strips == 2)
      JacobiApplyQuarter<2>(S, StripStride, ColStride, B, r0, r1, n);
    else
      JacobiApplyQuarter<1>(S, StripStride, ColStride, B, r0, r1, n);
  }
}

#endif

}  // namespace

TJacobiKernels SelectJacobiKernels() {
  static constexpr TCpuPath<TJacobiBlockPass> kPasses[] = {
#if QEL_CPU_X86
    {kCpuV3, &JacobiBlockPassAvx2},
#endif
    {kCpuBaseline, &JacobiBlockPassBaseline}
  };
  static constexpr TCpuPath<TJacobiApplyBlock> kApply[] = {
#if QEL_CPU_X86
    {kCpuV3, &JacobiApplyBlockAvx2},
#endif
    {kCpuBaseline, &JacobiApplyBlockBaseline}
  };
  return {SelectCpuPath(kPasses), SelectCpuPath(kApply)};
}

}  // namespace qel::math2_internal
