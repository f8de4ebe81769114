// Shared by the four-dimensional matrix tests: a plain model of the cells (column fastest, as
// simple as it gets and deliberately not the component's layout), loading and reading a TMat4D
// through its cell accessors, and a recorder of the progress protocol.
#pragma once

#include <cstddef>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/random.h"

namespace qeltest {

struct Model4 {
  int nx = 1, ny = 1, nz = 1, nt = 1;
  std::vector<double> v = std::vector<double>(1, 0.0);

  Model4() = default;
  Model4(int x, int y, int z, int t) : nx(x), ny(y), nz(z), nt(t), v(static_cast<size_t>(x * y * z * t), 0.0) {}
  double& at(int x, int y, int z, int t) {
    return v[static_cast<size_t>((((t - 1) * nz + (z - 1)) * ny + (y - 1)) * nx + (x - 1))];
  }
  double at(int x, int y, int z, int t) const { return const_cast<Model4&>(*this).at(x, y, z, t); }
  bool operator==(const Model4&) const = default;
};

// Cell (x, y, z, t) := 1000x + 100y + 10z + t, so that every cell names its position.
inline Model4 Numbered(int nx, int ny, int nz, int nt) {
  Model4 m(nx, ny, nz, nt);
  for (int x = 1; x <= nx; ++x)
    for (int y = 1; y <= ny; ++y)
      for (int z = 1; z <= nz; ++z)
        for (int t = 1; t <= nt; ++t) m.at(x, y, z, t) = 1000 * x + 100 * y + 10 * z + t;
  return m;
}

// Random cells in [-50, 50) from the process-wide generator with the given seed.
inline Model4 RandomModel(int nx, int ny, int nz, int nt, int32_t Seed) {
  qel::SetRandSeed(Seed);
  Model4 m(nx, ny, nz, nt);
  for (double& c : m.v) c = qel::Random() * 100.0 - 50.0;
  return m;
}

// Sizes and cells of the model, set before any handler is attached.
inline void Load(qel::TMat4D& m, const Model4& src) {
  m.Resize(src.nx, src.ny, src.nz, src.nt);
  for (int x = 1; x <= src.nx; ++x)
    for (int y = 1; y <= src.ny; ++y)
      for (int z = 1; z <= src.nz; ++z)
        for (int t = 1; t <= src.nt; ++t) m.SetVal(x, y, z, t, src.at(x, y, z, t));
}

inline Model4 ModelOf(const qel::TMat4D& m) {
  Model4 r(m.NrOfColumns(), m.NrOfRows(), m.NrOfLayers(), m.NrOfTimeSlots());
  for (int x = 1; x <= r.nx; ++x)
    for (int y = 1; y <= r.ny; ++y)
      for (int z = 1; z <= r.nz; ++z)
        for (int t = 1; t <= r.nt; ++t) r.at(x, y, z, t) = m.GetVal(x, y, z, t);
  return r;
}

// The growth of ProcStat over a call.
template <class F>
double ProcStatSteps(F&& f) {
  const double before = qel::ProcStat.load();
  f();
  return qel::ProcStat.load() - before;
}

}  // namespace qeltest
