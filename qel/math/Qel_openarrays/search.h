// Looking values up in dynamic arrays and testing one-dimensional arrays for monotony and
// dichotomy. Found positions are 0-based; -1 is an empty array, -2 as stated per routine.
#pragma once

#include <cstdint>
#include <string>

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// The first index holding Value; -2 when there is none.
QELNUMORIX_EXPORT int FindInArray(int32_t Value, const TIntArray& Data);
// The first element equal to FindStr (with Partial: containing it; an empty FindStr then
// matches nothing). IgnoreCase folds A-Z only. -2 when none matches.
QELNUMORIX_EXPORT int FindInArray(const std::string& FindStr, const TStrArray& Data, bool IgnoreCase, bool Partial);

// Bisection in an array sorted ascending (descending when Ascending is false; the order is
// trusted): the index of Value or of its nearer neighbour (a tie goes to the later one); -2
// for a value outside the span of the first and the last element.
QELNUMORIX_EXPORT int FindInSortedArray(double Value, const TDoubleArray& Data, bool Ascending);

// Number of elements x of the index box with RangeLow <= x <= RangeHigh. The box is given
// dimension by dimension (each low bound, then its high bound). -2 for a bound negative or
// beyond its dimension, a reversed pair, or RangeLow > RangeHigh.
QELNUMORIX_EXPORT int CountValues(const TDoubleArray& Data, int LowElem, int HighElem, double RangeLow,
                                  double RangeHigh);
QELNUMORIX_EXPORT int CountValues(const TIntArray& Data, int LowElem, int HighElem, int RangeLow, int RangeHigh);
QELNUMORIX_EXPORT int CountValues(const TDouble2DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow,
                                  double RangeLow, double RangeHigh);
QELNUMORIX_EXPORT int CountValues(const TInt2DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow,
                                  int RangeLow, int RangeHigh);
QELNUMORIX_EXPORT int CountValues(const TDouble3DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow,
                                  int LowLayer, int HighLayer, double RangeLow, double RangeHigh);
QELNUMORIX_EXPORT int CountValues(const TInt3DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow,
                                  int LowLayer, int HighLayer, int RangeLow, int RangeHigh);
QELNUMORIX_EXPORT int CountValues(const TDouble4DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow,
                                  int LowLayer, int HighLayer, int LowTSlot, int HighTSlot, double RangeLow,
                                  double RangeHigh);
QELNUMORIX_EXPORT int CountValues(const TInt4DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow,
                                  int LowLayer, int HighLayer, int LowTSlot, int HighTSlot, int RangeLow,
                                  int RangeHigh);

// Monotone, equal neighbours allowed: the first pair of differing neighbours sets the
// direction and no later differing pair may go the other way. Arrays of at most two elements
// are monotone.
QELNUMORIX_EXPORT bool IsMonotone(const TDoubleArray& Data);
QELNUMORIX_EXPORT bool IsMonotone(const TIntArray& Data);
// Strictly monotone: no equal neighbours, one direction. Arrays of at most two elements give
// true (also two equal ones).
QELNUMORIX_EXPORT bool IsStrictlyMonotone(const TDoubleArray& Data);
QELNUMORIX_EXPORT bool IsStrictlyMonotone(const TIntArray& Data);

// Exactly two distinct values. LowVal and HighVal := 0 first; from two elements on they hold
// the first two distinct values met, in ascending order (the first value twice when all are
// equal), also when a third value makes the result false.
QELNUMORIX_EXPORT bool IsDichotomous(const TDoubleArray& Data, double& LowVal, double& HighVal);
QELNUMORIX_EXPORT bool IsDichotomous(const TIntArray& Data, int32_t& LowVal, int32_t& HighVal);

}  // namespace qel
