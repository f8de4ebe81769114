// The LU decomposition behind the determinant and the LU factors of the matrix: partial pivoting
// (the first row of largest magnitude), recursive over halves of the columns so that nearly all
// of the work is matrix products.
#pragma once

#include <cstddef>
#include <vector>

namespace qel::matrix_internal {

// Factors the n x n matrix A (column by column, overwritten) with row exchanges P so that
// P A = L1 U: U in the upper part, the unit lower factor L1 below the diagonal. Piv[j] is the row
// exchanged with row j at step j. False when a pivot is 0 (A is singular; the factors are
// complete nevertheless, with that column of L1 left as it was, zero).
bool LUFactor(double* A, size_t n, size_t* Piv);

// Lower and upper factor of the n x n matrix A with L U = A: U upper triangular, L the unit lower
// factor with its rows exchanged back (L = P^T L1, lower triangular when no exchange was needed).
// When the exchanges are odd in number, U's last row and L's last column are negated, so that
// the product of U's diagonal is the determinant. Results: 0; -1 n = 0; -3 a zero pivot
// (singular; L and U untouched). Raises std::bad_alloc.
int LUDecompose(const double* A, size_t n, std::vector<double>& L, std::vector<double>& U);

// The determinant from the same factors: the product of U's diagonal in order (0.0 for a
// singular matrix or n = 0). Raises std::bad_alloc.
double LUDeterminant(const double* A, size_t n);

}  // namespace qel::matrix_internal
