// Enumeration of combinations and permutations in place.
#pragma once

#include <array>
#include <cstdint>

#include "qel/base/qelfundix_export.h"

namespace qel {

// Element 0 holds the count (k chosen elements, or n for a permutation); elements 1 .. count
// the values 1 .. n (so n is at most 255).
using TCombination = std::array<uint8_t, 256>;

// The next k-combination of 1 .. n in lexicographic order (start from 1, 2, .., k). False,
// leaving Comb as it is, after the last one (n - k + 1, .., n) or when Comb[0] is not within
// 1 .. n or n exceeds 255.
QELFUNDIX_EXPORT bool NextCombination(TCombination& Comb, int n);

// The next permutation of 1 .. n (n = Perm[0]) in this order: the value 1 moves right one
// place per step; when it reaches the end, the rest advances by the same rule one level down
// and 1 starts again at the front (n = 3: 123, 213, 231, 132, 312, 321). Start from the
// identity. False, leaving Perm as it is, after the last one (n, .., 1) or for n = 0. Contents
// that are no permutation of 1 .. n give no defined order, but nothing beyond element n is
// read or written.
QELFUNDIX_EXPORT bool NextPermutation(TCombination& Perm);

}  // namespace qel
