/*
 * Checks the in-place enumeration of combinations and permutations, and the search for the nearest
 * array value. A TCombination holds its element count at index 0 and the elements from index 1,
 * which Make builds and Text prints. The enumeration tests step until the function returns false,
 * then compare the sequence or its size with the mathematical count. The search tests are tables
 * of inputs with the expected zero-based index, or -1 when no element qualifies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"

namespace qel {
namespace {

// The slots behind the given values stay zero, so whole arrays can be compared with ==. Values
// must fit a byte.
TCombination Make(std::initializer_list<int> Values) {
  TCombination c{};
  c[0] = static_cast<uint8_t>(Values.size());
  int i = 1;
  for (int v : Values) c[static_cast<size_t>(i++)] = static_cast<uint8_t>(v);
  return c;
}

std::string Text(const TCombination& c) {
  std::string s;
  for (int i = 1; i <= c[0]; ++i) s += std::to_string(c[static_cast<size_t>(i)]) + (i < c[0] ? "," : "");
  return s;
}

TEST(Combinations, LexicographicOrder) {
  TCombination c = Make({1, 2});
  std::vector<std::string> seen = {Text(c)};
  while (NextCombination(c, 5)) seen.push_back(Text(c));
  EXPECT_EQ(seen, (std::vector<std::string>{"1,2", "1,3", "1,4", "1,5", "2,3", "2,4", "2,5", "3,4", "3,5", "4,5"}));
  // The refusal at the end leaves the last combination in place; it does not wrap round to the
  // first.
  EXPECT_EQ(Text(c), "4,5");

  // All k-subsets of 1..n, each once, in increasing order.
  for (int n = 1; n <= 7; ++n)
    for (int k = 1; k <= n; ++k) {
      TCombination x{};
      x[0] = static_cast<uint8_t>(k);
      for (int i = 1; i <= k; ++i) x[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
      std::vector<std::vector<int>> all;
      do {
        all.emplace_back(x.begin() + 1, x.begin() + 1 + k);
      } while (NextCombination(x, n));
      int64_t expect = 1;
      // Computes the binomial coefficient; each division is exact. For n = 5 and k = 2 it goes 1,
      // 5 / 1 = 5, 5 * 4 / 2 = 10.
      for (int i = 0; i < k; ++i) expect = expect * (n - i) / (i + 1);
      EXPECT_EQ(static_cast<int64_t>(all.size()), expect) << n << " " << k;
      EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
      // Looking at neighbours is enough to find duplicates because the list is sorted.
      EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    }

  TCombination full = Make({1, 2, 3});
  EXPECT_FALSE(NextCombination(full, 3));
  EXPECT_EQ(Text(full), "1,2,3");
  // Contents outside the contract are refused without a change.
  for (auto [comb, n] : {std::pair{Make({}), 4}, {Make({1, 2, 3}), 2}, {Make({1, 2}), 300}}) {
    // The three cases are an empty combination, more elements than n has values, and an n of 300
    // that a byte cannot hold.
    const TCombination before = comb;
    EXPECT_FALSE(NextCombination(comb, n));
    EXPECT_EQ(comb, before);
  }
  // The largest n the array holds.
  TCombination big = Make({254, 255});
  EXPECT_FALSE(NextCombination(big, 255));
  // 255 is already at its limit, so the element before it rises from 253 to 254 and the last
  // restarts one above.
  big = Make({253, 255});
  EXPECT_TRUE(NextCombination(big, 255));
  EXPECT_EQ(Text(big), "254,255");
}

TEST(Combinations, PermutationOrder) {
  TCombination p = Make({1, 2, 3});
  std::vector<std::string> seen = {Text(p)};
  while (NextPermutation(p)) seen.push_back(Text(p));
  // This is not lexicographic order: 1 moves right through 2,3, then the rest advances to 3,2 and
  // 1 starts again at the front.
  EXPECT_EQ(seen, (std::vector<std::string>{"1,2,3", "2,1,3", "2,3,1", "1,3,2", "3,1,2", "3,2,1"}));
  EXPECT_EQ(Text(p), "3,2,1");

  TCombination one = Make({1});
  EXPECT_FALSE(NextPermutation(one));
  EXPECT_EQ(Text(one), "1");

  for (int n : {4, 7}) {
    TCombination x{};
    x[0] = static_cast<uint8_t>(n);
    for (int i = 1; i <= n; ++i) x[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    std::set<std::string> all;
    std::string last;
    do {
      last = Text(x);
      all.insert(last);
    } while (NextPermutation(x));
    int expect = 1;
    for (int i = 2; i <= n; ++i) expect *= i;
    EXPECT_EQ(static_cast<int>(all.size()), expect);
    EXPECT_EQ(last, n == 4 ? "4,3,2,1" : "7,6,5,4,3,2,1");
  }

  TCombination none = Make({});
  EXPECT_FALSE(NextPermutation(none));
  // No permutation: whatever comes out, the elements behind n stay untouched.
  for (TCombination bad : {Make({1, 1, 3}), Make({2, 5, 1}), Make({9, 9})}) {
    // The slot just behind the last element holds a marker that a step past the count would
    // overwrite.
    bad[bad[0] + 1] = 77;
    // The step limit is needed because input that is no permutation may never reach a final state.
    for (int step = 0; step < 20 && NextPermutation(bad); ++step) {
    }
    EXPECT_EQ(bad[bad[0] + 1], 77);
  }
  TCombination wide{};
  wide[0] = 255;
  // Fills the array to its last index with 255 down to 1; descending order ends the enumeration.
  for (int i = 1; i <= 255; ++i) wide[static_cast<size_t>(i)] = static_cast<uint8_t>(256 - i);
  EXPECT_FALSE(NextPermutation(wide));  // the last permutation of 255 values
}

TEST(NearestValue, Doubles) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // An element counts only if its distance to x is finite, so NaN and infinities are passed over,
  // as is a finite pair whose difference overflows.
  struct Case {
    double x;
    std::vector<double> data;
    int index;
  };
  const Case cases[] = {
      {2.4, {1, 3, 2}, 2},
      {2.5, {2, 3}, 0},  // a tie: the lowest index
      {0, {}, -1},
      {0, {inf}, -1},
      {0, {-inf, inf, nan}, -1},
      {0, {nan, 5}, 1},
      {1e308, {-1e308}, -1},  // the difference is infinite
      {-7, {1.7e308, -1e300}, 1},
      {inf, {1, 2}, -1},
      {0, {-0.5, 0.5}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IndexOfNearestArrayValue(c.x, c.data), c.index) << c.x;
}

// Distances can exceed the int range: from INT_MIN to INT_MAX it is 4294967295. From -1, INT_MAX
// is 2147483648 away and INT_MIN 2147483647, so index 1 wins by one. Ties go to the lower index,
// as with doubles.
TEST(NearestValue, IntegersWithoutOverflow) {
  struct Case {
    int x;
    std::vector<int> data;
    int index;
  };
  const Case cases[] = {
      {2, {0, 5, 3}, 2},
      {4, {3, 5}, 0},
      {0, {}, -1},
      {INT_MIN, {INT_MAX, INT_MIN + 5}, 1},
      {INT_MAX, {INT_MIN, 0}, 1},
      {INT_MIN, {INT_MAX}, 0},
      {-1, {INT_MAX, INT_MIN}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(IndexOfNearestArrayValue(c.x, c.data), c.index) << c.x;
}

}  // namespace
}  // namespace qel
