#include "qel/math/Qel_openarrays/marginals.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Running aggregates of the elements of Dest, side by side (an array per quantity), so that a
// column adds onto all of them in one loop the compiler runs on vectors.
struct TAggs {
  std::vector<double> Value;              // min, max or sum
  std::vector<double> Shift, Sum, SumSq;  // eopStdDev: sums shifted by each element's first cell
  std::vector<Idx> Count;
};

// Adds x[i] to element i of the aggregates, i < n.
template <class T>
void AddLine(TAggs& g, TEdgeOp Op, const T* x, size_t n) {
  double* v = g.Value.data();
  switch (Op) {
    case eopMin:
      for (size_t i = 0; i < n; ++i) v[i] = static_cast<double>(x[i]) < v[i] ? static_cast<double>(x[i]) : v[i];
      break;
    case eopMax:
      for (size_t i = 0; i < n; ++i) v[i] = static_cast<double>(x[i]) > v[i] ? static_cast<double>(x[i]) : v[i];
      break;
    case eopStdDev: AddToLines(x, n, g.Shift.data(), g.Sum.data(), g.SumSq.data()); break;
    default:
      for (size_t i = 0; i < n; ++i) v[i] += static_cast<double>(x[i]);
      break;
  }
  for (size_t i = 0; i < n; ++i) ++g.Count[i];
}

// Adds the cells Line[k] for the listed k (those the line has) to element i of the aggregates.
template <class T>
void AddListed(TAggs& g, TEdgeOp Op, const std::vector<T>& Line, const std::vector<Idx>& Listed, size_t i) {
  const Idx len = static_cast<Idx>(Line.size());
  double v = g.Value[i];
  TShiftedSums dev(g.Shift[i]);
  Idx count = 0;
  for (const Idx k : Listed) {
    if (k >= len) continue;
    const double x = static_cast<double>(Line[static_cast<size_t>(k)]);
    switch (Op) {
      case eopMin: v = x < v ? x : v; break;
      case eopMax: v = x > v ? x : v; break;
      case eopStdDev: dev.Add(x); break;
      default: v += x; break;
    }
    ++count;
  }
  g.Value[i] = v;
  g.Sum[i] = dev.Sum;
  g.SumSq[i] = dev.SumSq;
  g.Count[i] = count;
}

template <class A>
int Edge(const A& Data, TOrientation Orient, TEdgeOp Op, const TIntArray& EdgeIx, TDoubleArray& Dest) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  const bool vert = Orient == orVert;
  const Idx listed = vert ? s[0] : s[1];                       // the dimension EdgeIx indexes
  const size_t out = static_cast<size_t>(vert ? s[1] : s[0]);  // the dimension Dest runs along
  // The valid listed indices in their order; all of them when none are listed.
  int res = 0;
  std::vector<Idx> idx;
  if (EdgeIx.empty()) {
    idx.resize(static_cast<size_t>(listed));
    for (Idx k = 0; k < listed; ++k) idx[static_cast<size_t>(k)] = k;
  } else {
    idx.reserve(EdgeIx.size());
    for (const int32_t k : EdgeIx) {
      if (k < 0 || k >= listed)
        res = -2;
      else
        idx.push_back(k);
    }
  }
  TAggs g;
  g.Value.assign(out, Op == eopMin ? uc_MaxDouble : (Op == eopMax ? -uc_MaxDouble : 0.0));
  g.Shift.assign(out, 0.0);
  g.Sum.assign(out, 0.0);
  g.SumSq.assign(out, 0.0);
  g.Count.assign(out, 0);
  // Each standard deviation is shifted by its cell in the first listed line (where a ragged
  // array has one).
  if (Op == eopStdDev && !idx.empty()) {
    const size_t k0 = static_cast<size_t>(idx[0]);
    for (size_t i = 0; i < out; ++i) {
      const auto& col = Data[vert ? k0 : i];
      const size_t at = vert ? i : k0;
      if (at < col.size()) g.Shift[i] = static_cast<double>(col[at]);
    }
  }
  // Column by column, the rows of a column in order; each element of Dest still aggregates
  // its cells in the listed order.
  if (vert) {
    for (const Idx k : idx) {
      const auto& col = Data[static_cast<size_t>(k)];
      AddLine(g, Op, col.data(), std::min(out, col.size()));
    }
  } else {
    for (size_t c = 0; c < out; ++c) AddListed(g, Op, Data[c], idx, c);
  }
  // Written through a fresh vector: Dest may be a column of Data itself.
  TDoubleArray result(out);
  for (size_t i = 0; i < out; ++i) {
    const double m = static_cast<double>(g.Count[i]);
    switch (Op) {
      case eopMean: result[i] = g.Count[i] == 0 ? 0.0 : g.Value[i] / m; break;
      case eopStdDev:
        if (g.Count[i] >= 3) {
          const double v = TShiftedSums(g.Shift[i], g.Sum[i], g.SumSq[i]).SquaredDeviations(m) / (m - 1);
          result[i] = v < 0 ? 0.0 : std::sqrt(v);
        } else {
          result[i] = 0;
        }
        break;
      default: result[i] = g.Value[i]; break;
    }
  }
  Dest = std::move(result);
  return res;
}

}  // namespace

int EdgeVector(const TDouble2DArray& Data, TOrientation Orient, TEdgeOp EdgeOp, const TIntArray& EdgeIx,
               TDoubleArray& Dest) {
  return Edge(Data, Orient, EdgeOp, EdgeIx, Dest);
}
int EdgeVector(const TInt2DArray& Data, TOrientation Orient, TEdgeOp EdgeOp, const TIntArray& EdgeIx,
               TDoubleArray& Dest) {
  return Edge(Data, Orient, EdgeOp, EdgeIx, Dest);
}
int EdgeVector(const TDouble2DArray& Data, TOrientation Orient, TEdgeOp EdgeOp, TDoubleArray& Dest) {
  return Edge(Data, Orient, EdgeOp, TIntArray{}, Dest);
}
int EdgeVector(const TInt2DArray& Data, TOrientation Orient, TEdgeOp EdgeOp, TDoubleArray& Dest) {
  return Edge(Data, Orient, EdgeOp, TIntArray{}, Dest);
}

}  // namespace qel
