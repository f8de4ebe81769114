// The formula finder: an odometer over the counts from the upper formula down to the lower one.
#include <cmath>

#include "qel/chem/Qel_CData/elements.h"
#include "qel/chem/Qel_cform/internal/formula.h"
#include "qel/platform/rtl/numconv.h"

namespace qel::cform_internal {

bool TFormulaCore::InitFindFormula(double mass, double tol, const TFormulaRec& LowF, const TFormulaRec& HighF) {
  // The counts index both records by HighF's entries. A refused set-up leaves nothing to search:
  // neither the previous search nor the records it would have replaced.
  FFinderReady = HighF.FLeng >= 0 && HighF.FLeng <= kMaxFormulaEntries;
  FFinderPassEnded = false;
  if (!FFinderReady) return false;
  FMassBForm = mass;
  FTolBForm = tol;
  FLowBForm = LowF;
  FHighBForm = HighF;
  FPermutCnt = {};
  for (int32_t i = 0; i < HighF.FLeng; ++i) FPermutCnt[static_cast<size_t>(i)] = HighF.AtCnt[static_cast<size_t>(i)];
  return true;
}

bool TFormulaCore::AdvanceCounts() {
  for (int32_t i = FHighBForm.FLeng - 1; i >= 0; --i) {
    const auto k = static_cast<size_t>(i);
    if (--FPermutCnt[k] >= FLowBForm.AtCnt[k]) return true;
    FPermutCnt[k] = FHighBForm.AtCnt[k];
  }
  return false;
}

bool TFormulaCore::FindFormulaIntern(bool Nominal, bool CheckPlausibility) {
  const int32_t n = FHighBForm.FLeng;
  if (!FFinderReady || n < 0 || n > kMaxFormulaEntries) return false;
  // A pass whose last candidate was a solution still ends with false, so a loop over the
  // solutions ends; the counts are back at the upper formula for the next pass.
  if (FFinderPassEnded) {
    FFinderPassEnded = false;
    return false;
  }
  const int64_t target = Round(FMassBForm);
  for (;;) {
    bool hit;
    if (Nominal) {
      int64_t sum = 0;
      for (int32_t i = 0; i < n; ++i)
        sum += int64_t{FHighBForm.AtWgt[static_cast<size_t>(i)]} * FPermutCnt[static_cast<size_t>(i)];
      hit = sum == target;
    } else {
      double sum = 0;
      for (int32_t i = 0; i < n; ++i)
        sum += ExactAtWeight(FHighBForm.AtNum[static_cast<size_t>(i)]) * FPermutCnt[static_cast<size_t>(i)];
      hit = std::fabs(sum - FMassBForm) < FTolBForm;
    }
    if (hit && CheckPlausibility) {
      // Counts by element, the last entry of an element listed twice.
      int64_t cnt[kMaxAtomicNumber + 1] = {};
      for (int32_t i = 0; i < n; ++i) {
        const uint8_t z = FHighBForm.AtNum[static_cast<size_t>(i)];
        if (z <= kMaxAtomicNumber) cnt[z] = FPermutCnt[static_cast<size_t>(i)];
      }
      hit = cnt[7] + 2 * cnt[6] + 2 >= cnt[1] + cnt[9] + cnt[17] + cnt[35] + cnt[53];
    }
    if (hit) {
      FBFLeng = n;
      for (int32_t i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        FAtNum[k] = FHighBForm.AtNum[k];
        FAtWgt[k] = FHighBForm.AtWgt[k];
        FAtCnt[k] = static_cast<uint16_t>(FPermutCnt[k]);
      }
    }
    // The counts move on after a hit too, so the next call continues with the next candidate.
    const bool more = AdvanceCounts();
    if (hit) {
      FFinderPassEnded = !more;
      return true;
    }
    if (!more) return false;
  }
}

}  // namespace qel::cform_internal
