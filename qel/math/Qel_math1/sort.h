// Comb sort, insertion into sorted arrays and selection of the k-th smallest element.
//
// Open arrays are spans; the untyped forms take a buffer of N elements whose type Kind names
// (rnum and dnum double, snum float, inum and lnum 32-bit integer; Bool and strg do nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qel/base/Qel_qelbase.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// In-place comb sort: the gap shrinks by gap * 10000 div 13000 (at least 1) per pass until a
// pass with gap 1 exchanges nothing; equal elements are never exchanged. After every pass
// ProcStat grows by 1 and MathFeedBackProc (when set) is called with it. AbortMathProc is not
// polled: the sort always finishes. Fewer than 2 elements: nothing happens, no pass counted.
// Past a few MB the passes run interleaved, each step once the steps before it are done with
// its elements: the exchanges are those of the passes in turn, and each pass is counted as it
// completes, in order, while later ones may already have begun.
QELNUMORIX_EXPORT void SortArray(std::span<double> Data, bool Ascending);
QELNUMORIX_EXPORT void SortArray(std::span<int32_t> Data, bool Ascending);
QELNUMORIX_EXPORT void SortArray(std::span<float> Data, bool Ascending);
QELNUMORIX_EXPORT void SortArray(void* Data, int32_t N, TVarKind Kind, bool Ascending);

// The building block of the library's comb sorts (SortArray above, SortElems of the vector
// components): comb passes over Data, the first with gap StartGap * 10000 div 13000 (at least 1),
// each next one with the gap shrunk the same way, until a pass with gap 1 exchanges nothing. A
// pass compares Data[i] with Data[i + gap] for i = 0, 1, ... in turn and exchanges them only when
// strictly out of order, so the result is that of those single steps to the bit (NaN, signed
// zeros and the order of equal elements included); a pass whose gap reaches past the data
// compares nothing but counts. With StepProgress every pass steps the progress as SortArray
// does; without, nothing global is touched. SortArray is CombSortPasses(Data, Ascending,
// Data.size(), true). Fewer than 2 elements: nothing happens.
QELNUMORIX_EXPORT void CombSortPasses(std::span<double> Data, bool Ascending, size_t StartGap, bool StepProgress);
QELNUMORIX_EXPORT void CombSortPasses(std::span<int32_t> Data, bool Ascending, size_t StartGap, bool StepProgress);
QELNUMORIX_EXPORT void CombSortPasses(std::span<float> Data, bool Ascending, size_t StartGap, bool StepProgress);

// Inserts Value into the sorted Data at its place; the length stays, the last element drops
// out. Returns the 0-based index of the inserted value, or -1 when nothing was inserted (Value
// beyond every element, or equal to its place's element with AllowDuplicates false).
QELNUMORIX_EXPORT int32_t SortIntoArray(std::span<double> Data, double Value, bool Ascending, bool AllowDuplicates);
QELNUMORIX_EXPORT int32_t SortIntoArray(std::span<float> Data, float Value, bool Ascending, bool AllowDuplicates);
QELNUMORIX_EXPORT int32_t SortIntoArray(std::span<int32_t> Data, int32_t Value, bool Ascending, bool AllowDuplicates);
// Untyped form: Value points to one element of Kind; returns the 1-based position or 0.
QELNUMORIX_EXPORT int32_t SortIntoArray(void* Data, int32_t N, TVarKind Kind, const void* Value, bool Ascending,
                                        bool AllowDuplicates);

// Moves elements Pos .. High - 1 up by one (the last is lost) and stores Value at Pos
// (0-based); any other Pos leaves Data unchanged.
QELNUMORIX_EXPORT void InsertIntoArray(std::span<double> Data, double Value, int32_t Pos);
QELNUMORIX_EXPORT void InsertIntoArray(std::span<float> Data, float Value, int32_t Pos);
QELNUMORIX_EXPORT void InsertIntoArray(std::span<int32_t> Data, int32_t Value, int32_t Pos);
// Untyped form with a 1-based Pos (1 .. N); Value points to one element of Kind.
QELNUMORIX_EXPORT void InsertIntoArray(void* Data, int32_t N, TVarKind Kind, const void* Value, int32_t Pos);

// The value that would stand at the absolute index k if Data[lo .. hi] were sorted ascending.
// Data[lo .. hi] is reordered by partitioning; nothing outside it is touched. hi < lo, or a
// range not inside Data, gives 0.0. For k outside lo .. hi the result is the value Data[lo]
// had on entry.
QELNUMORIX_EXPORT double QuickSelect(std::span<double> Data, int32_t k, int32_t lo, int32_t hi);
// Selection over the whole of Data with the elements equal to Value set aside (rank k falls
// into their block: Value). Data is not changed; hi is not used. Allocates one work array.
QELNUMORIX_EXPORT double QuickSelect(std::span<const double> Data, int32_t k, int32_t lo, int32_t hi, double Value);

}  // namespace qel
