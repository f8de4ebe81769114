/*
 * Checks DrawIndices, which fills an array with random integers from Lo to Hi, both included, with
 * or without repetition. Refusals must leave the array and the random seed untouched; successful
 * draws are checked for range, distinctness and an even spread.
 */
#include "qel/math/Qel_matrix/internal/arrayalgos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <vector>

#include "qel/platform/rtl/random.h"

namespace qel {
namespace {

using matrix_internal::DrawIndices;

TEST(DrawIndices, RefusalsLeaveTheArrayAndTheGenerator) {
  struct Case {
    size_t n;
    int lo, hi;
    bool repeat;
    int want;
  };
  // An empty array gives -1 even when the bounds are reversed, which alone give -2. Too few
  // distinct values give -3, too wide a range -4.
  for (const Case c : {Case{0, 1, 5, false, -1}, Case{0, 5, 1, true, -1}, Case{3, 5, 4, true, -2},
                       Case{3, 5, 4, false, -2}, Case{5, 1, 3, false, -3}, Case{5, 0, 2000000, false, -4},
                       Case{2000000, 0, 1000000, false, -4},  // -4 wins over -3
                       Case{5, INT_MIN, INT_MAX, false, -4}}) {
    TIntArray a(c.n, 42);
    SetRandSeed(4711);
    EXPECT_EQ(DrawIndices(a, c.lo, c.hi, c.repeat), c.want) << c.n << " " << c.lo << ".." << c.hi;
    EXPECT_EQ(a, TIntArray(c.n, 42));
    EXPECT_EQ(RandSeed(), 4711);  // not reseeded
  }
}

TEST(DrawIndices, WithRepetitionCoversTheWholeRange) {
  TIntArray a(600);
  EXPECT_EQ(DrawIndices(a, 1, 3, true), 0);
  EXPECT_EQ(std::set<int>(a.begin(), a.end()), (std::set<int>{1, 2, 3}));  // Hi itself included
  TIntArray one(5);
  EXPECT_EQ(DrawIndices(one, 7, 7, true), 0);
  EXPECT_EQ(one, TIntArray(5, 7));
  TIntArray wide(1000);
  // With repetition even the full int range is accepted; its 2^32 values make repeats among 1000
  // draws very rare.
  EXPECT_EQ(DrawIndices(wide, INT_MIN, INT_MAX, true), 0);
  EXPECT_GT(std::set<int>(wide.begin(), wide.end()).size(), 990u);
}

TEST(DrawIndices, WithoutRepetitionDrawsDistinctValues) {
  // Covers a full permutation, a negative bound, a single value and a range of 1000000 values, one
  // fewer than the 0..1000000 refused above.
  for (auto [n, lo, hi] : {std::tuple{5, 1, 5}, {3, -2, 8}, {1, 4, 4}, {1000, 1, 1000000}}) {
    TIntArray a(static_cast<size_t>(n));
    EXPECT_EQ(DrawIndices(a, lo, hi, false), 0);
    const std::set<int> s(a.begin(), a.end());
    EXPECT_EQ(s.size(), a.size());
    EXPECT_GE(*s.begin(), lo);
    EXPECT_LE(*s.rbegin(), hi);
  }
}

// Every ordering is possible: a shuffle that never leaves an element in place would always
// exchange two values and never put 1 first.
TEST(DrawIndices, ShuffleIsUnbiased) {
  std::map<int, int> first;
  int kept = 0;
  for (int i = 0; i < 600; ++i) {
    TIntArray a(3);
    ASSERT_EQ(DrawIndices(a, 1, 3, false), 0);
    ++first[a[0]];
    TIntArray b(2);
    ASSERT_EQ(DrawIndices(b, 1, 2, false), 0);
    kept += b[0] == 1;
  }
  // With even odds the counts stray by about 12, so these bounds leave ample room for chance.
  for (int v : {1, 2, 3}) EXPECT_GT(first[v], 120) << v;  // about 200 each
  EXPECT_GT(kept, 200);                                   // about 300
  EXPECT_LT(kept, 400);
}

}  // namespace
}  // namespace qel
