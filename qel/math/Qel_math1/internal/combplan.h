// How the comb sort's passes are laid over the caches, for the sort topic and its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qel::math1_internal {

// Sizes in elements. Arrays of up to PlainElements run pass after pass. Larger ones run their
// passes in groups as wavefronts within Window elements, each pass advancing Block steps a
// round; the last group (gap 1 included) with Speculative passes of gap 1 behind it, and
// MoreGapOne per further group. A pass whose gap exceeds Window runs alone, ColumnBlock columns
// at a time.
struct TCombPlan {
  size_t PlainElements;
  size_t Window, Block;
  size_t ColumnBlock;
  size_t Speculative, MoreGapOne;
};

// CombSortPasses with the given plan instead of the one made from the caches: the results,
// passes and progress steps are the same for every plan.
void CombSortPlanned(std::span<double> Data, bool Ascending, size_t StartGap, bool StepProgress, const TCombPlan& Plan);
void CombSortPlanned(std::span<float> Data, bool Ascending, size_t StartGap, bool StepProgress, const TCombPlan& Plan);
void CombSortPlanned(std::span<int32_t> Data, bool Ascending, size_t StartGap, bool StepProgress,
                     const TCombPlan& Plan);

}  // namespace qel::math1_internal
