// Test access to the storage of the unit's containers (declared a friend by them).
#pragma once

#include <cstdint>

#include "qel/base/Qel_dstruct.h"

namespace qel::dstruct_internal {

struct TPeek {
  static int AllocRows(const TStringArray& a) { return a.FAllocRows; }
  static uint32_t Address(const TStringArray& a, int c, int r) { return a.Cell(c, a.Physical(r)); }
  static int FirstFree(const TStringArray& a, int pool) { return a.FPools[static_cast<size_t>(pool - 1)].FirstFree; }
  static size_t Capacity(const TAssocArray& a) { return a.FCapacity; }
};

}  // namespace qel::dstruct_internal
