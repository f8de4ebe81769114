#include "qel/math/Qel_openarrays/marginals.h"

#include <cmath>
#include <utility>

#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Running aggregate of one element of Dest.
struct TAgg {
  double Value = 0;  // min, max or sum
  double SumSqr = 0;
  Idx Count = 0;
};

template <class A>
int Edge(const A& Data, TOrientation Orient, TEdgeOp Op, const TIntArray& EdgeIx, TDoubleArray& Dest) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  const bool vert = Orient == orVert;
  const Idx listed = vert ? s[0] : s[1];  // the dimension EdgeIx indexes
  const Idx out = vert ? s[1] : s[0];     // the dimension Dest runs along
  const double start = Op == eopMin ? uc_MaxDouble : (Op == eopMax ? -uc_MaxDouble : 0.0);
  std::vector<TAgg> agg(static_cast<size_t>(out), TAgg{start, 0, 0});
  auto add = [Op](TAgg& a, double x) {
    switch (Op) {
      case eopMin:
        if (x < a.Value) a.Value = x;
        break;
      case eopMax:
        if (x > a.Value) a.Value = x;
        break;
      default:
        a.Value += x;
        a.SumSqr += x * x;
        break;
    }
    ++a.Count;
  };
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
  // Column by column, the rows of a column in order; each element of Dest still aggregates
  // its cells in the listed order.
  if (vert) {
    for (const Idx k : idx) {
      const auto& col = Data[static_cast<size_t>(k)];
      const Idx n = std::min<Idx>(out, static_cast<Idx>(col.size()));
      for (Idx r = 0; r < n; ++r) add(agg[static_cast<size_t>(r)], static_cast<double>(col[static_cast<size_t>(r)]));
    }
  } else {
    for (Idx c = 0; c < out; ++c) {
      const auto& col = Data[static_cast<size_t>(c)];
      TAgg& a = agg[static_cast<size_t>(c)];
      for (const Idx k : idx)
        if (k < static_cast<Idx>(col.size())) add(a, static_cast<double>(col[static_cast<size_t>(k)]));
    }
  }
  // Written through a fresh vector: Dest may be a column of Data itself.
  TDoubleArray result(static_cast<size_t>(out));
  for (size_t i = 0; i < result.size(); ++i) {
    const TAgg& a = agg[i];
    const double m = static_cast<double>(a.Count);
    switch (Op) {
      case eopMean: result[i] = a.Count == 0 ? 0.0 : a.Value / m; break;
      case eopStdDev:
        if (a.Count >= 3) {
          const double v = (a.SumSqr - a.Value * a.Value / m) / (m - 1);
          result[i] = v < 0 ? 0.0 : std::sqrt(v);
        } else {
          result[i] = 0;
        }
        break;
      default: result[i] = a.Value; break;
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
