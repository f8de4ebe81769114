// Array algorithms: normalising and mean-centring, breaks in linearity, sorting with an index
// vector, removal of duplicates, shuffling, random fills and resampling, the matrix inverse,
// the hat matrix and discretising into levels.
//
// Two-dimensional arrays are arrays of columns, [column][row]; nc is the number of columns and
// nr the length of column 0. Results are integer codes (0 done); none of these routines raises.
// The random routines use the platform's process-wide generator (qel/platform/rtl/random.h).
#pragma once

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// --- Column and row scaling (in place) ---

// Each column (row) divided by its Euclidean norm. A column (row) whose sum of squares is 0 is
// left as it is and makes the result -1; so does every column when there are no rows. An
// array without columns gives 0; NormalizeRows also gives 0 without rows.
QELNUMORIX_EXPORT int NormalizeColumns(TDouble2DArray& A);
QELNUMORIX_EXPORT int NormalizeRows(TDouble2DArray& A);

// Subtracts the mean of each column (row) from its elements; A is the caller's array and is
// changed. A non-empty Means on entry receives the means (nc, resp. nr of them); an empty one
// stays empty. An array without columns stays as it is and empties Means; a column without
// rows has nothing to centre and the mean 0 (no division by a count of zero).
QELNUMORIX_EXPORT void MeanCenterColumnsOfArray(TDouble2DArray& A, TDoubleArray& Means);
QELNUMORIX_EXPORT void MeanCenterRowsOfArray(TDouble2DArray& A, TDoubleArray& Means);

// --- Linearity ---

// Number of breaks: indices i - 1 where Data[i] - Data[i - 1] differs from the slope in force
// by more than Tolerance (the integer form: differs at all); the slope then changes. Breaks
// receives the indices. Arrays of 2 or fewer elements give 0 and leave Breaks untouched.
QELNUMORIX_EXPORT int CheckLinearity(const TDoubleArray& Data, double Tolerance, TIntArray& Breaks);
QELNUMORIX_EXPORT int CheckLinearity(const TIntArray& Data, TIntArray& Breaks);

// --- Sorting and permuting ---

// Comb sort of Data in place; Ix receives the 1-based positions the elements had before, so
// that Data[k] came from position Ix[k]. Clears AbortMathProc first; before every pass steps
// ProcStat, calls MathFeedBackProc and polls AbortMathProc. 0 done; -1 fewer than 2 elements
// (Ix still 1..n); -2 aborted (Data and Ix as far as sorted).
QELNUMORIX_EXPORT int SortArray(bool Ascending, TDoubleArray& Data, TIntArray& Ix);
QELNUMORIX_EXPORT int SortArray(bool Ascending, TIntArray& Data, TIntArray& Ix);

// Data := its sorted copy without repeated values; the number removed, -1 for fewer than 2
// elements (Data untouched). Sorts with SortArray of Qel_math1 (its progress steps).
QELNUMORIX_EXPORT int SortAndRemoveDuplicates(TIntArray& Data, bool Ascending);

// Random cyclic permutation of Data: for i = n - 1 down to 1 Data[i] is exchanged with
// Data[Random(i)], an index below i, so every element leaves its place (two elements are always
// exchanged). -1 for fewer than 2 elements, else 0. Does not reseed the generator.
QELNUMORIX_EXPORT int ShuffleArray(TIntArray& Data);
QELNUMORIX_EXPORT int ShuffleArray(TDoubleArray& Data);

// --- Random fills ---
// Each reseeds the generator from the clock (Randomize), then checks: -1 empty array (no
// columns, or a first element of any level with length 0); -2 StdDev < 0, resp. Lo > Hi.

// Normal deviates of mean Mean and standard deviation StdDev.
QELNUMORIX_EXPORT int FillRandomNormal(TDoubleArray& A, double Mean, double StdDev);
QELNUMORIX_EXPORT int FillRandomNormal(TDouble2DArray& A, double Mean, double StdDev);
QELNUMORIX_EXPORT int FillRandomNormal(TDouble3DArray& A, double Mean, double StdDev);
QELNUMORIX_EXPORT int FillRandomNormal(TDouble4DArray& A, double Mean, double StdDev);

// Uniform deviates Lo + Random * (Hi - Lo), in [Lo, Hi).
QELNUMORIX_EXPORT int FillRandomUniform(TDoubleArray& A, double Lo, double Hi);
QELNUMORIX_EXPORT int FillRandomUniform(TDouble2DArray& A, double Lo, double Hi);
QELNUMORIX_EXPORT int FillRandomUniform(TDouble3DArray& A, double Lo, double Hi);
QELNUMORIX_EXPORT int FillRandomUniform(TDouble4DArray& A, double Lo, double Hi);

// Integers Floor(Lo + Random * (Hi - Lo)): Lo to Hi - 1, Hi itself only when Lo = Hi.
QELNUMORIX_EXPORT int FillRandomUniform(TIntArray& A, int Lo, int Hi);
QELNUMORIX_EXPORT int FillRandomUniform(TInt2DArray& A, int Lo, int Hi);
QELNUMORIX_EXPORT int FillRandomUniform(TInt3DArray& A, int Lo, int Hi);
QELNUMORIX_EXPORT int FillRandomUniform(TInt4DArray& A, int Lo, int Hi);

// Integers Lo to Hi inclusive. Checks first and reseeds only when they pass: -1 empty A; -2
// Lo > Hi; without AllowRepeat -4 when Hi - Lo + 1 exceeds 1000000, else -3 when it is below the
// length of A. With AllowRepeat each element is Lo + Random(Hi - Lo + 1); without, A receives
// the first n values of the shuffled list Lo, Lo + 1, ..., Hi (distinct values).
QELNUMORIX_EXPORT int FillRandomUniform(TIntArray& A, int Lo, int Hi, bool AllowRepeat);

// Random subsample: ColIx gets Round(nc * PercentCols / 100) distinct column numbers (1-based;
// 1..nc in order when that is all of them), RowIx Round(nr * PercentRows / 100) row numbers,
// distinct or, with AllowRepeat, drawn with repetition; Dest[i][j] := Source[ColIx[i] - 1]
// [RowIx[j] - 1]. Checks in this order: -3 Source empty; -4 Dest empty on entry; -5 ColIx or
// RowIx empty on entry; -1 no columns drawn or PercentCols > 100; -2 the same for rows (wins
// over -1). Distinct numbers are drawn as by the integer FillRandomUniform without repetition,
// also from more than 1000000 columns or rows (the array holds them anyway).
QELNUMORIX_EXPORT int Resample2DArray(const TDouble2DArray& Source, TDouble2DArray& Dest, double PercentCols,
                                      double PercentRows, bool AllowRepeat, TIntArray& ColIx, TIntArray& RowIx);

// --- Matrix routines ---

// Replaces the square matrix A by its inverse: Crout's LU decomposition with partial pivoting
// by implicitly scaled rows, then the solution for each unit vector. Results: 0 done; -1 not
// square or empty; -2 failure inside (no memory, or a value that is not finite: infinite or
// NaN input, or an overflow); -3 singular (a pivot below 1e-100); -4 aborted through
// AbortMathProc, which is polled (never cleared) once per row while scaling, once per column of
// the decomposition and once per unit vector. ProcStat grows by 1 (and MathFeedBackProc is
// called) per column and per unit vector, 2n in all. A stays unchanged on -1, -2 and -4 and on
// a -3 found while scaling (a row of zeros); a -3 found in the decomposition leaves the
// decomposition in A (the rows exchanged as pivoted, L below the diagonal, U on and above).
// Memory: the decomposition and the inverse in one work buffer of 2 n^2 doubles, beside packing
// buffers of up to 6.4 MiB. The platform's work-buffer cache keeps them for the next call
// (workbuffers.h: at most 32 buffers, 128 MiB in all, for the whole process; a buffer above
// 128 MiB, n beyond 2,896, goes back at once), which a host sees as resident memory: 5.0 MiB
// after n = 500, 18.4 MiB after n = 1000, 67.9 MiB after n = 2000.
QELNUMORIX_EXPORT int InvertArray(TDouble2DArray& A);

// H := X (X^T X)^-1 X^T for the design matrix X (nc variables as columns, nr observations as
// rows); H gets nr x nr elements. -1 for an empty X; otherwise the code of InvertArray on X^T X
// when not 0 (H unchanged). Memory: X, its transpose, the products and H in one work buffer of
// nr^2 + 3 nr nc + nc^2 doubles, with InvertArray's and the packing buffers, kept as InvertArray's
// are (31.1 MiB after 2000 observations of 10 variables).
QELNUMORIX_EXPORT int CalcHatMatrix(const TDouble2DArray& X, TDouble2DArray& H);

// --- Levels ---

// Replaces every value by one of NLevels output values: v <= Lo gives OutLo, v >= Hi gives
// OutHi, otherwise OutLo + (Floor((v - Lo) / step) + 1) * outStep with step = (Hi - Lo) /
// (NLevels - 2) and outStep = (OutHi - OutLo) / (NLevels - 1). -2 when Lo >= Hi, else -1 when
// NLevels < 3, else 0.
QELNUMORIX_EXPORT int DiscretizeArray(TDouble2DArray& Data, int NLevels, double Lo, double Hi, double OutLo,
                                      double OutHi);

}  // namespace qel
