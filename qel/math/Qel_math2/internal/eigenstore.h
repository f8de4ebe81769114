// The process-wide result of the last eigen decomposition (unsynchronised, as documented for
// GetEigenResult). Plain pointers, so that the store stays constant-initialised and has no
// destructor that could run before the unit's shut-down releases it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::math2_internal {

struct TEigenStore {
  int32_t Size = 0;
  double* Values = nullptr;   // Size eigenvalues
  double* Vectors = nullptr;  // Size x Size, row by row; column k is eigenvector k
};

TEigenStore& EigenStore();
// Frees both arrays (the size stays).
void ReleaseEigenStore();
// Makes room for an n x n result: both arrays are allocated (or kept, when they already have
// that size) before Size becomes n. Raises "CalcEigVec: not enough memory" and leaves the store
// as it was when an allocation fails.
void PrepareEigenStore(int32_t n);

}  // namespace qel::math2_internal
