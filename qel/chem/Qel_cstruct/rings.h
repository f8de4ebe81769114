// Types and free routines of ring perception, attributes and fragments.
#pragma once

#include <cstdint>
#include <string>

#include "qel/chem/Qel_cstruct/unit.h"
#include "qel/chem/qelstoix_export.h"

namespace qel {

// Fragment kinds counted by TCTab::FragmentCount.
enum FrgType : uint8_t {
  NSglBnd,
  NCCSgl,
  NDblBnd,
  NCCDbl,
  NTrplBnd,
  NCCTrpl,
  NAroBnd,
  NBranch,
  XCnt,
  COOH,
  COO,
  NO2,
  AnyCO,
  AroCl,
  AroBr,
  AnyOH,
  PhOH,
  NH2,
  NHR,
  NR2,
  NCON,
  CN,
  CONR2,
  CHO,
  COX,
  AnySO,
  OCH3,
  NO,
  NNH2
};

// Attribute bits of TCTab::CalcAttributes.
inline constexpr uint8_t kAtbChain = 1;
inline constexpr uint8_t kAtbOtherRing = 2;  // ring of 3, 4 or 7 and more atoms
inline constexpr uint8_t kAtbRing5 = 4;
inline constexpr uint8_t kAtbRing6 = 8;
inline constexpr uint8_t kAtbBranch = 16;  // more than two neighbours
inline constexpr uint8_t kAtbRingAtom = 32;
inline constexpr uint8_t kAtbTerminal = 64;
inline constexpr uint8_t kAtbMultiRing = 128;

// True when every atom of Ring belongs to one ring of List.
QELSTOIX_EXPORT bool RingInRingList(const RingType& Ring, const RingListType& List);
// The text of a fragment code ("C2O1C1C"); "ERROR" for a negative code.
QELSTOIX_EXPORT std::string FragmentStr(int32_t code);

}  // namespace qel
