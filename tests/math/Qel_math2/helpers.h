// Shared by the modelling unit's tests: matrices from lists, random data, a recorder of the
// progress protocol, and LAPACK's dsyev loaded at run time (no test program links it).
#pragma once

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/support/matrix_cells.h"

namespace qeltest {

// Rows as given: Rows[r][c] to cell (c + 1, r + 1).
inline void SetRows(qel::TMatrix& m, const std::vector<std::vector<double>>& Rows) {
  m.Resize(static_cast<int>(Rows[0].size()), static_cast<int>(Rows.size()));
  for (size_t r = 0; r < Rows.size(); ++r)
    for (size_t c = 0; c < Rows[r].size(); ++c) m.SetVal(static_cast<int>(c) + 1, static_cast<int>(r) + 1, Rows[r][c]);
}

inline void SetVector(qel::TVector& v, std::initializer_list<double> Values) {
  v.Resize(static_cast<int>(Values.size()));
  int i = 1;
  for (double x : Values) v.SetVal(i++, x);
}

// A random symmetric n x n matrix.
inline void FillSymmetric(qel::TMatrix& m, int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  m.Resize(n, n);
  for (int c = 1; c <= n; ++c)
    for (int r = 1; r <= c; ++r) {
      const double x = d(gen);
      m.SetVal(c, r, x);
      m.SetVal(r, c, x);
    }
}

// Counts the progress protocol while alive: ProcStat's growth, the feedback calls, and an abort
// raised at a chosen call.
class ProgressProbe {
 public:
  explicit ProgressProbe(long AbortAtCall = -1) : FStart(qel::ProcStat.load()) {
    gCalls = 0;
    gAbortAt = AbortAtCall;
    qel::MathFeedBackProc = &Feedback;
  }
  ~ProgressProbe() {
    qel::MathFeedBackProc = nullptr;
    qel::AbortMathProc = false;
  }
  ProgressProbe(const ProgressProbe&) = delete;
  ProgressProbe& operator=(const ProgressProbe&) = delete;
  double Steps() const { return qel::ProcStat.load() - FStart; }
  long Calls() const { return gCalls; }

 private:
  static void Feedback(double) {
    if (++gCalls == gAbortAt) qel::AbortMathProc = true;
  }
  static inline long gCalls = 0;
  static inline long gAbortAt = -1;
  double FStart;
};

// LAPACK's symmetric eigen solver from OpenBLAS, loaded by name: nullptr when the library is
// not installed.
using TDsyev = void(const char*, const char*, const int*, double*, const int*, double*, double*, const int*, int*);
inline TDsyev* LoadDsyev() {
  static TDsyev* fn = [] {
    void* lib = dlopen("libopenblas.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return static_cast<TDsyev*>(nullptr);
    if (auto threads = reinterpret_cast<void (*)(int)>(dlsym(lib, "openblas_set_num_threads"))) threads(1);
    return reinterpret_cast<TDsyev*>(dlsym(lib, "dsyev_"));
  }();
  return fn;
}

}  // namespace qeltest
