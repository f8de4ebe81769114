// The cyclic Jacobi eigen decomposition of a symmetric matrix, the process-wide store of its
// last result, and principal components.
//
// The store holds the size n, the n eigenvalues and the n x n matrix V whose column k is the
// eigenvector of eigenvalue k. It is shared by the whole process without a lock: no
// decomposition may run while another thread reads or writes it.
#pragma once

#include "qel/math/qelnumorix_export.h"

namespace qel {

class TMatrix;

// Eigenvalues and eigenvectors of the symmetric n x n matrix Mat (n = its number of columns;
// the part above the diagonal is read, then driven towards zero) into the store. Clears
// AbortMathProc, then one progress step per pass and one per element pair of each sweep.
// False, with the store untouched, for n > 10000 or a nil Mat; false after 100 passes without
// convergence or when aborted (the store then holds the last pass); true otherwise. Raises
// EQELMath2Error "CalcEigVec: not enough memory" when the store cannot be held (the store stays
// as it was).
// Accuracy (tests): the eigenvalues within 1e-10 of the largest magnitude and the eigenvectors
// within 1e-8 of LAPACK's (random matrices up to n = 120); the bits are those of the plain
// cyclic order on every CPU level. Cost: about 10 sweeps, each rotating about n^3 / 2 pairs of
// cells of the matrix and as many of the eigenvectors, a few times LAPACK's dsyev. Its work
// memory (about 2 n^2 doubles) is kept for the next call by the platform's work-buffer cache
// (workbuffers.h: at most 32 buffers, 128 MiB in all, for the whole process), which a host sees
// as resident memory beside the store (4.4 MiB after n = 500, 16.2 MiB after n = 1000).
QELNUMORIX_EXPORT bool CalcEigVec(TMatrix* Mat);

// ix in 1..n: j = 0 gives eigenvalue ix, j in 1..n component j of eigenvector ix. 0.0 for
// indices outside and for an empty store.
QELNUMORIX_EXPORT double GetEigenResult(int ix, int j);
// The stored n (kept by RemoveEigenMatrix).
QELNUMORIX_EXPORT int GetEigenSize();
// Frees both arrays of the store.
QELNUMORIX_EXPORT void RemoveEigenMatrix();

// Principal components of the block (columns LowCol..HighCol are the variables, rows
// LowRow..HighRow the observations): CalcCovar with Mode into a matrix of
// (HighCol - LowCol + 1)^2 cells, then CalcEigVec. NormEigVals divides the eigenvalues by the
// sum of their magnitudes. The positive eigenvalues are then sorted descending to the front,
// their eigenvectors with them. False when the covariance or the decomposition fails. Memory:
// CalcCovar's and CalcEigVec's, both kept in the work-buffer cache.
QELNUMORIX_EXPORT bool CalcPrincComp(const TMatrix* DataMat, int LowCol, int HighCol, int LowRow, int HighRow, int Mode,
                                     bool NormEigVals);
QELNUMORIX_EXPORT bool CalcPrincComp(const TMatrix* DataMat, int LowCol, int HighCol, int LowRow, int HighRow,
                                     int Mode);

}  // namespace qel
