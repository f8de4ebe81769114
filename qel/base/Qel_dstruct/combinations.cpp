/*
 * Steps a combination or permutation to its successor in place, with no state beyond the array,
 * and leaves it untouched when there is none.
 */
#include "qel/base/Qel_dstruct/combinations.h"

#include <cstddef>

namespace qel {

bool NextCombination(TCombination& Comb, int n) {
  const int k = Comb[0];
  if (k < 1 || k > n || n > 255) return false;
  int p = k;
  while (p >= 1 && Comb[static_cast<size_t>(p)] >= n - k + p) --p;
  // Here p is the rightmost element still below its maximum. With n = 5, 1 4 5 stops at p = 1 and
  // becomes 2 3 4.
  if (p < 1) return false;
  const int v = Comb[static_cast<size_t>(p)] + 1;
  for (int i = 0; p + i <= k; ++i) Comb[static_cast<size_t>(p + i)] = static_cast<uint8_t>(v + i);
  return true;
}

namespace {

// Level a moves the value n + 1 - a within positions 1 .. a.
bool PermutationLevel(TCombination& Perm, int n, int a) {
  if (a <= 1) return false;
  const auto v = static_cast<uint8_t>(n + 1 - a);
  int i = 1;
  while (i <= a && Perm[static_cast<size_t>(i)] != v) ++i;
  if (i > a) return false;  // not a permutation
  if (i < a) {
    Perm[static_cast<size_t>(i)] = Perm[static_cast<size_t>(i + 1)];
    Perm[static_cast<size_t>(i + 1)] = v;
    return true;
  }
  if (!PermutationLevel(Perm, n, a - 1)) return false;
  // The inner level has advanced positions 1 to a - 1, which now shift right to free the front:
  // 231 becomes 321 and then 132.
  for (int j = a; j > 1; --j) Perm[static_cast<size_t>(j)] = Perm[static_cast<size_t>(j - 1)];
  Perm[1] = v;
  return true;
}

}  // namespace

bool NextPermutation(TCombination& Perm) {
  const int n = Perm[0];
  return PermutationLevel(Perm, n, n);
}

}  // namespace qel
