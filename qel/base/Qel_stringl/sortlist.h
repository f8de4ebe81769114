// Sorting the lines of a string list by a keyed field.
#pragma once

#include <string_view>

#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/stringlist.h"

namespace qel {

// Sorts List by the field that starts Offset characters after the Occurrence-th occurrence of
// Key (counted from the right for a negative Occurrence); IgnoreCase applies to finding the key,
// Numeric compares a leading integer of the field by value. Returns 0, -1 when a line lacks the
// key (or the key is empty), -2 when a field would start outside its line, -3 for Occurrence 0.
// With an error the list is left unchanged. Uses unit state: not re-entrant, one thread at a time.
QELFUNDIX_EXPORT int SortStringList(TStringList* List, std::string_view Key, int Occurrence, int Offset,
                                    bool IgnoreCase, bool Numeric);

}  // namespace qel
