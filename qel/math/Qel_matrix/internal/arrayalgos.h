// Stand-ins for two routines of the array unit that the matrix needs: the distinct (or repeated)
// random integer fill and the hat matrix. Each follows the array routine's contract exactly (the
// same checks, results, progress steps and draws) and is to be replaced by a call of that routine
// once it is available; nothing else in the unit depends on how they work.
#pragma once

#include <cstddef>
#include <vector>

#include "qel/base/Qel_qelbase/types.h"

namespace qel::matrix_internal {

// A[i] := random integers in Lo..Hi. Checks first: -1 empty A; -2 Lo > Hi; without AllowRepeat
// -3 when the range holds fewer values than A needs and -4 when it holds more than 1000000
// (-4 wins); a refused call leaves A untouched and does not reseed. Otherwise the process-wide
// generator is reseeded from the clock and the result is 0: with AllowRepeat each element is
// Lo + Random(range); without, the list Lo..Hi is shuffled (uniformly, every permutation alike)
// and A takes its first values, which are therefore distinct.
int DrawIndices(TIntArray& A, int Lo, int Hi, bool AllowRepeat);

// H := X (X'X)^-1 X' for the design matrix X of nc columns (variables) and nr rows
// (observations), stored column by column (X[c * nr + r]); H receives nr x nr cells, column by
// column, and is changed only when the result is 0. The inverse is Crout's LU decomposition
// with implicit partial pivoting; it steps the progress counter twice per variable and polls
// AbortMathProc without clearing it. Results: 0; -2 out of memory; -3 X'X singular; -4 aborted.
int HatMatrix(const double* X, size_t nc, size_t nr, std::vector<double>& H);

}  // namespace qel::matrix_internal
