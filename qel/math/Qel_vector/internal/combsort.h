// The comb sort of SortElems without exchange events: the same passes and the same exchanges as
// the element-by-element loop (first gap (n - 1) * 10000 div 13000, shrunk the same way before
// every pass, until a pass with gap 1 exchanges nothing; a pair moves only when strictly out of
// order), so the final order is identical bit for bit, NaNs and signed zeros included. No
// progress steps. Passes whose gap spans a vector register run on whole registers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::vector_internal {

void CombSort(double* d, size_t n, bool Ascending);
void CombSort(int32_t* d, size_t n, bool Ascending);

// The kernels CombSort chooses from; the AVX2 ones only where HasAvx2() is true.
void CombSortBaseline(double* d, size_t n, bool Ascending);
void CombSortBaseline(int32_t* d, size_t n, bool Ascending);
bool HasAvx2();
void CombSortAvx2(double* d, size_t n, bool Ascending);
void CombSortAvx2(int32_t* d, size_t n, bool Ascending);

}  // namespace qel::vector_internal
