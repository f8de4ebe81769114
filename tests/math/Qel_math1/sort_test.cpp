#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qel/math/Qel_math1.h"
#include "qel/math/Qel_math1/internal/combplan.h"
#include "qel/platform/rtl/random.h"
#include "tests/support/bits.h"
#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

// The public overloads must take the usual containers without ambiguity.
static_assert(requires(TDoubleArray & d, TIntArray& i, TSingleArray& s, std::array<double, 3>& a, double (&c)[3]) {
  SortArray(d, true);
  SortArray(i, true);
  SortArray(s, false);
  SortArray(a, true);
  SortArray(c, true);
  SortArray(d.data(), 3, dnum, true);
  SortIntoArray(d, 1.0, true, true);
  SortIntoArray(i, 1, true, true);
  SortIntoArray(s, 1.0f, true, true);
  InsertIntoArray(d, 1.0, 0);
  InsertIntoArray(i, 1, 0);
  InsertIntoArray(s, 1.0f, 0);
  QuickSelect(d, 0, 0, 2);
  QuickSelect(d, 0, 0, 2, 1.0);
});
// Selection in place needs writable data.
template <class D>
concept SelectableInPlace = requires(D& d) {
  QuickSelect(d, 0, 0, 2);
};
static_assert(SelectableInPlace<TDoubleArray> && !SelectableInPlace<const TDoubleArray>);

// Counts the feedback calls and checks that each one carries the counter's new value.
class CombSortProgress : public ::testing::Test {
 protected:
  static inline int calls = 0;
  static inline bool consecutive = true;
  static inline double last = 0;
  static void Feedback(double state) {
    if (calls > 0 && state != last + 1.0) consecutive = false;
    last = state;
    ++calls;
  }
  void SetUp() override {
    calls = 0;
    consecutive = true;
    MathFeedBackProc = &Feedback;
  }
  void TearDown() override { MathFeedBackProc = nullptr; }
  // Runs the sort and returns the number of passes, checked against ProcStat.
  template <class Sort>
  int Passes(Sort sort) {
    calls = 0;
    const double before = ProcStat.load();
    sort();
    EXPECT_EQ(ProcStat.load() - before, calls);
    EXPECT_TRUE(consecutive);
    return calls;
  }
};

TEST_F(CombSortProgress, OnePassPerGapUntilAQuietGapOnePass) {
  struct Case {
    std::vector<double> data;
    bool ascending;
    int passes;
    std::vector<double> sorted;
  } cases[] = {
      {{}, true, 0, {}},
      {{5}, true, 0, {5}},
      {{1, 2}, true, 1, {1, 2}},
      {{2, 1}, true, 2, {1, 2}},
      {{1, 2}, false, 2, {2, 1}},
      {{1, 2, 3}, false, 2, {3, 2, 1}},
      {{3, 2, 1}, true, 2, {1, 2, 3}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // gaps 7 5 3 2 1
      {{0, 1, 2, 3, 4, 5, 6, 7, 9, 8}, true, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // 1 swaps once
  };
  for (auto& c : cases) {
    EXPECT_EQ(Passes([&] { SortArray(c.data, c.ascending); }), c.passes) << c.data.size();
    EXPECT_EQ(c.data, c.sorted);
  }
}

TEST_F(CombSortProgress, EveryElementTypeCountsAlike) {
  std::vector<int32_t> i{3, 2, 1};
  std::vector<float> f{3, 2, 1};
  std::vector<double> d{3, 2, 1};
  EXPECT_EQ(Passes([&] { SortArray(i, true); }), 2);
  EXPECT_EQ(Passes([&] { SortArray(f, true); }), 2);
  EXPECT_EQ(Passes([&] { SortArray(d.data(), 3, rnum, true); }), 2);
  EXPECT_EQ(i, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(f, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(d, (std::vector<double>{1, 2, 3}));
  // Unsupported kinds and short buffers do nothing at all.
  EXPECT_EQ(Passes([&] { SortArray(d.data(), 3, Bool, false); }), 0);
  EXPECT_EQ(Passes([&] { SortArray(d.data(), 3, strg, false); }), 0);
  EXPECT_EQ(Passes([&] { SortArray(d.data(), 1, dnum, false); }), 0);
  EXPECT_EQ(Passes([&] { SortArray(d.data(), -4, dnum, false); }), 0);
  EXPECT_EQ(d, (std::vector<double>{1, 2, 3}));
}

TEST(CombSort, EqualElementsAreNeverExchanged) {
  std::vector<double> d{0.0, -0.0};  // equal, but told apart by their sign
  SortArray(d, true);
  EXPECT_FALSE(std::signbit(d[0]));
  SortArray(d, false);
  EXPECT_FALSE(std::signbit(d[0]));
  // Gaps 3, 2, 1, 1 on four elements: the zeros meet at gap 3 and stay in order.
  std::vector<double> e{0.0, 1, 2, -0.0};
  SortArray(e, true);
  EXPECT_FALSE(std::signbit(e[0]));
  EXPECT_TRUE(std::signbit(e[1]));
  EXPECT_EQ(e[3], 2);
}

TEST(CombSort, SortsLargeArraysOfEveryKindLikeStdSort) {
  SetRandSeed(77);
  for (const int n : {2, 3, 13, 1000, 4099}) {
    std::vector<double> d(n);
    for (double& x : d) x = Random() * 200 - 100;
    std::vector<int32_t> i(n);
    for (int32_t& x : i) x = Random(2000) - 1000;
    std::vector<float> f(d.begin(), d.end());
    for (const bool asc : {true, false}) {
      auto ed = d, ad = d, ud = d;
      auto ei = i, ai = i, ui = i;
      auto ef = f, af = f, uf = f;
      if (asc) {
        std::sort(ed.begin(), ed.end());
        std::sort(ei.begin(), ei.end());
        std::sort(ef.begin(), ef.end());
      } else {
        std::sort(ed.rbegin(), ed.rend());
        std::sort(ei.rbegin(), ei.rend());
        std::sort(ef.rbegin(), ef.rend());
      }
      SortArray(ad, asc);
      SortArray(ai, asc);
      SortArray(af, asc);
      SortArray(ud.data(), n, dnum, asc);
      SortArray(ui.data(), n, lnum, asc);
      SortArray(uf.data(), n, snum, asc);
      EXPECT_EQ(ad, ed) << n;
      EXPECT_EQ(ai, ei) << n;
      EXPECT_EQ(af, ef) << n;
      EXPECT_EQ(ud, ed) << n;
      EXPECT_EQ(ui, ei) << n;
      EXPECT_EQ(uf, ef) << n;
    }
  }
}

// The comb sort step by step as documented, with the exchange written as a plain conditional:
// the model every vector path must reproduce to the bit, pass count included.
template <class T>
int ModelCombSort(std::vector<T>& d, bool asc, size_t start = SIZE_MAX) {
  const size_t n = d.size();
  if (n < 2) return 0;
  int passes = 0;
  int64_t gap = static_cast<int64_t>(start == SIZE_MAX ? n : start);
  bool swapped;
  do {
    gap = std::max<int64_t>(gap * 10000 / 13000, 1);
    swapped = false;
    for (size_t i = 0; i + static_cast<size_t>(gap) < n; ++i) {
      T& a = d[i];
      T& b = d[i + static_cast<size_t>(gap)];
      if (asc ? b < a : a < b) {
        std::swap(a, b);
        swapped = true;
      }
    }
    ++passes;
  } while (gap != 1 || swapped);
  return passes;
}

// Every path (SSE2, AVX2, AVX-512 at every register width the gaps allow) against the model:
// NaN, signed zeros and runs of equal values stay exactly where the model leaves them.
TEST_F(CombSortProgress, VectorPassesFollowTheModel) {
  SetRandSeed(5);
  const double specials[] = {std::nan(""), -0.0, 0.0, 1.0, 1.0, -1.0};
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (const int n : {2, 3, 5, 9, 17, 33, 70, 129, 1000, 5003, 20011}) {
      // With NaN the passes hand over to the single steps at the block that holds one.
      const bool nan = n % 2 == 1;
      std::vector<double> d(static_cast<size_t>(n));
      for (double& x : d) x = Random(7) == 0 ? specials[Random(nan ? 6 : 5) + !nan] : std::floor(Random() * 50) - 25;
      std::vector<float> f(d.begin(), d.end());
      std::vector<int32_t> i(d.size());
      for (size_t k = 0; k < d.size(); ++k) i[k] = std::isnan(d[k]) ? INT32_MIN : static_cast<int32_t>(d[k]);
      for (const bool asc : {true, false}) {
        auto md = d;
        auto mf = f;
        auto mi = i;
        const int passes = ModelCombSort(md, asc);
        ModelCombSort(mf, asc);
        ModelCombSort(mi, asc);
        auto vd = d;
        auto vf = f;
        auto vi = i;
        EXPECT_EQ(Passes([&] { SortArray(vd, asc); }), passes) << n;
        SortArray(vf, asc);
        SortArray(vi, asc);
        ASSERT_TRUE(qeltest::SameBits(vd, md)) << n << " " << asc;
        ASSERT_TRUE(qeltest::SameBits(vf, mf)) << n << " " << asc;
        ASSERT_EQ(vi, mi) << n << " " << asc;
      }
    }
  });
}

// The shared building block from any first gap, with and without progress steps: random data
// with NaN, signed zeros and ties, and nearly ordered data, where the passes of gap 1 switch
// between scanning and carrying (with NaN and displaced elements near block bounds).
TEST_F(CombSortProgress, CombSortPassesFollowTheModelFromAnyFirstGap) {
  const double specials[] = {std::nan(""), -0.0, 0.0, 1.0, -1.0};
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    SetRandSeed(6);
    for (const size_t n : {2, 3, 9, 33, 130, 4097}) {
      for (const bool nearlyOrdered : {false, true}) {
        std::vector<double> d(n);
        if (nearlyOrdered) {
          for (size_t k = 0; k < n; ++k) d[k] = static_cast<double>(k / 3);
          // A few pairs exchanged up to 40 places apart, NaN and signed zeros here and there.
          for (size_t k = 0; k < n / 16; ++k) {
            const size_t from = static_cast<size_t>(Random(static_cast<int32_t>(n)));
            std::swap(d[from], d[std::min(from + static_cast<size_t>(Random(40)), n - 1)]);
          }
          for (size_t k = 0; k < n / 64; ++k)
            d[static_cast<size_t>(Random(static_cast<int32_t>(n)))] = specials[Random(2)];
        } else {
          for (double& x : d) x = Random(5) == 0 ? specials[Random(5)] : std::floor(Random() * 40) - 20;
        }
        std::vector<float> f(d.begin(), d.end());
        std::vector<int32_t> i(n);
        for (size_t k = 0; k < n; ++k) i[k] = std::isnan(d[k]) ? INT32_MAX : static_cast<int32_t>(d[k]);
        // A pure bubble sort (first gap 1) only where it stays short.
        std::vector<size_t> starts{n, n - 1, 0, 3 * n + 7, n / 2};
        if (n <= 130 || nearlyOrdered) starts.push_back(1);
        for (const bool asc : {true, false}) {
          // Nearly ordered in the direction of the sort.
          if (nearlyOrdered && !asc) {
            std::reverse(d.begin(), d.end());
            std::reverse(f.begin(), f.end());
            std::reverse(i.begin(), i.end());
          }
          for (const size_t start : starts) {
            auto md = d, vd = d;
            auto mf = f, vf = f;
            auto mi = i, vi = i;
            const int passes = ModelCombSort(md, asc, start);
            ModelCombSort(mf, asc, start);
            ModelCombSort(mi, asc, start);
            EXPECT_EQ(Passes([&] { CombSortPasses(vd, asc, start, true); }), passes) << n << " " << start;
            EXPECT_EQ(Passes([&] { CombSortPasses(vf, asc, start, false); }), 0) << n << " " << start;
            CombSortPasses(vi, asc, start, false);
            ASSERT_TRUE(qeltest::SameBits(vd, md)) << n << " " << nearlyOrdered << " " << asc << " " << start;
            ASSERT_TRUE(qeltest::SameBits(vf, mf)) << n << " " << nearlyOrdered << " " << asc << " " << start;
            ASSERT_EQ(vi, mi) << n << " " << nearlyOrdered << " " << asc << " " << start;
          }
        }
      }
    }
  });
}

// Past the cache the passes run interleaved, in groups over blocks of steps. Plans scaled down
// to a few thousand elements take every road at every level: passes one after another, passes
// alone by columns, groups, speculative passes of gap 1 behind the last group and further
// groups of them (long tails of gap 1 from far displaced elements), blocks of one step.
TEST_F(CombSortProgress, InterleavedPassesFollowTheModel) {
  using math1_internal::TCombPlan;
  // PlainElements, Window, Block, ColumnBlock, Speculative, MoreGapOne
  const TCombPlan plans[] = {
      {64, 2048, 64, 32, 2, 3},    {0, 300, 13, 5, 0, 1}, {0, 32768, 512, 200, 8, 8},
      {16, 1 << 30, 3, 2, 32, 32}, {0, 100, 7, 3, 3, 2},
  };
  const double specials[] = {std::nan(""), -0.0, 0.0, 1.0, -1.0};
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    SetRandSeed(8);
    for (const size_t n : {2, 3, 17, 1000, 4097}) {
      for (const int shape : {0, 1, 2}) {  // random, nearly ordered, ordered with a far displaced few
        std::vector<double> d(n);
        if (shape == 0) {
          for (double& x : d) x = Random(5) == 0 ? specials[Random(5)] : std::floor(Random() * 40) - 20;
        } else {
          for (size_t k = 0; k < n; ++k) d[k] = static_cast<double>(k / 2);
          const size_t moves = shape == 1 ? n / 16 : 2;
          for (size_t k = 0; k < moves; ++k)
            std::swap(d[static_cast<size_t>(Random(static_cast<int32_t>(n)))],
                      d[static_cast<size_t>(Random(static_cast<int32_t>(n)))]);
          if (shape == 1) d[static_cast<size_t>(Random(static_cast<int32_t>(n)))] = specials[Random(2)];
        }
        std::vector<float> f(d.begin(), d.end());
        std::vector<int32_t> i(n);
        for (size_t k = 0; k < n; ++k) i[k] = std::isnan(d[k]) ? INT32_MIN : static_cast<int32_t>(d[k]);
        // Gap 1 from the start (a bubble sort) only where the tail stays short enough to model.
        std::vector<size_t> starts{n, 3 * n + 7};
        if (n <= 1000) starts.push_back(1);
        for (const bool asc : {true, false}) {
          for (const size_t start : starts) {
            auto md = d;
            auto mf = f;
            auto mi = i;
            const int passes = ModelCombSort(md, asc, start);
            ModelCombSort(mf, asc, start);
            ModelCombSort(mi, asc, start);
            for (const TCombPlan& plan : plans) {
              SCOPED_TRACE(testing::Message() << "n " << n << " shape " << shape << " asc " << asc << " start " << start
                                              << " plan " << &plan - plans);
              auto vd = d;
              auto vf = f;
              auto vi = i;
              EXPECT_EQ(Passes([&] { math1_internal::CombSortPlanned(vd, asc, start, true, plan); }), passes);
              EXPECT_EQ(Passes([&] { math1_internal::CombSortPlanned(vf, asc, start, false, plan); }), 0);
              math1_internal::CombSortPlanned(vi, asc, start, false, plan);
              ASSERT_TRUE(qeltest::SameBits(vd, md));
              ASSERT_TRUE(qeltest::SameBits(vf, mf));
              ASSERT_EQ(vi, mi);
            }
          }
        }
      }
    }
  });
}

// The plan made for each element size, on arrays larger than its window (4 MiB), both ways:
// the doubles against the model, the others against the passes one after another (one call
// per pass, checked against the model above), which are faster to run.
TEST_F(CombSortProgress, LargeArraysFollowTheModel) {
  SetRandSeed(9);
  std::vector<double> d((size_t{1} << 20) + 3);
  for (double& x : d) x = Random() < 0.01 ? std::nan("") : std::floor(Random() * 1e6);
  std::vector<float> f(d.begin(), d.end());
  std::vector<int32_t> i(d.size());
  for (size_t k = 0; k < d.size(); ++k) i[k] = std::isnan(d[k]) ? INT32_MIN : static_cast<int32_t>(d[k]);
  const math1_internal::TCombPlan inTurn{SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX, 0, 1};
  auto md = d;
  auto mf = f;
  auto mi = i;
  const int dPasses = ModelCombSort(md, true);
  const int fPasses = Passes([&] { math1_internal::CombSortPlanned(mf, false, mf.size(), true, inTurn); });
  const int iPasses = Passes([&] { math1_internal::CombSortPlanned(mi, true, mi.size(), true, inTurn); });
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    auto vd = d;
    auto vf = f;
    auto vi = i;
    EXPECT_EQ(Passes([&] { SortArray(vd, true); }), dPasses);
    EXPECT_EQ(Passes([&] { SortArray(vf, false); }), fPasses);
    EXPECT_EQ(Passes([&] { SortArray(vi, true); }), iPasses);
    ASSERT_TRUE(qeltest::SameBits(vd, md));
    ASSERT_TRUE(qeltest::SameBits(vf, mf));
    ASSERT_EQ(vi, mi);
  });
}

TEST(SortIntoArray, TypedAndUntypedForms) {
  struct Case {
    double value;
    bool ascending, duplicates;
    int index;  // 0-based, -1 for none
    std::vector<double> after;
  } cases[] = {
      {4, true, false, 2, {1, 3, 4}},  {6, true, false, -1, {1, 3, 5}}, {3, true, false, -1, {1, 3, 5}},
      {3, true, true, 1, {1, 3, 3}},   {0, true, false, 0, {0, 1, 3}},  {5, true, true, 2, {1, 3, 5}},
      {5, true, false, -1, {1, 3, 5}},
  };
  for (const auto& c : cases) {
    std::vector<double> d{1, 3, 5};
    EXPECT_EQ(SortIntoArray(d, c.value, c.ascending, c.duplicates), c.index) << c.value;
    EXPECT_EQ(d, c.after) << c.value;

    std::vector<int32_t> i{1, 3, 5};
    EXPECT_EQ(SortIntoArray(i, static_cast<int32_t>(c.value), c.ascending, c.duplicates), c.index);
    std::vector<float> f{1, 3, 5};
    EXPECT_EQ(SortIntoArray(f, static_cast<float>(c.value), c.ascending, c.duplicates), c.index);

    // The untyped form counts from 1 and answers 0 for nothing inserted.
    std::vector<double> u{1, 3, 5};
    EXPECT_EQ(SortIntoArray(u.data(), 3, dnum, &c.value, c.ascending, c.duplicates), c.index + 1);
    EXPECT_EQ(u, c.after);
    std::vector<int32_t> ui{1, 3, 5};
    const int32_t iv = static_cast<int32_t>(c.value);
    EXPECT_EQ(SortIntoArray(ui.data(), 3, inum, &iv, c.ascending, c.duplicates), c.index + 1);
    EXPECT_EQ(ui, i);
  }
}

TEST(SortIntoArray, DescendingEmptyAndUnsupported) {
  std::vector<double> d{5, 3, 1};
  EXPECT_EQ(SortIntoArray(d, 4, false, false), 1);
  EXPECT_EQ(d, (std::vector<double>{5, 4, 3}));
  EXPECT_EQ(SortIntoArray(d, 0, false, false), -1);  // below every element of a descending array

  // The untyped form runs the same descending test on 1-based positions.
  std::vector<float> f{5, 3, 1};
  const float four = 4, zero = 0, three = 3;
  EXPECT_EQ(SortIntoArray(f.data(), 3, snum, &four, false, false), 2);
  EXPECT_EQ(f, (std::vector<float>{5, 4, 3}));
  EXPECT_EQ(SortIntoArray(f.data(), 3, snum, &zero, false, false), 0);
  EXPECT_EQ(SortIntoArray(f.data(), 3, snum, &three, false, false), 0);
  EXPECT_EQ(SortIntoArray(f.data(), 3, snum, &three, false, true), 3);
  EXPECT_EQ(f, (std::vector<float>{5, 4, 3}));

  std::vector<double> empty;
  EXPECT_EQ(SortIntoArray(empty, 1, true, true), -1);
  const double v = 1;
  EXPECT_EQ(SortIntoArray(empty.data(), 0, dnum, &v, true, true), 0);
  std::vector<double> u{1, 3, 5};
  EXPECT_EQ(SortIntoArray(u.data(), 3, Bool, &v, true, true), 0);
  EXPECT_EQ(SortIntoArray(u.data(), 3, strg, &v, true, true), 0);
  EXPECT_EQ(u, (std::vector<double>{1, 3, 5}));
}

TEST(InsertIntoArray, PositionsInsideAndOutside) {
  struct Case {
    int pos;  // 0-based
    std::vector<double> after;
  } cases[] = {
      {0, {9, 1, 2, 3}}, {2, {1, 2, 9, 3}}, {3, {1, 2, 3, 9}}, {4, {1, 2, 3, 4}}, {-1, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    std::vector<double> d{1, 2, 3, 4};
    InsertIntoArray(d, 9.0, c.pos);
    EXPECT_EQ(d, c.after) << c.pos;

    std::vector<float> f{1, 2, 3, 4};
    InsertIntoArray(f, 9.0f, c.pos);
    EXPECT_EQ(std::vector<double>(f.begin(), f.end()), c.after) << c.pos;

    std::vector<int32_t> i{1, 2, 3, 4};
    InsertIntoArray(i, 9, c.pos);
    EXPECT_EQ(std::vector<double>(i.begin(), i.end()), c.after) << c.pos;

    // Untyped: 1-based positions.
    std::vector<double> u{1, 2, 3, 4};
    const double v = 9;
    InsertIntoArray(u.data(), 4, dnum, &v, c.pos + 1);
    EXPECT_EQ(u, c.after) << c.pos;
    std::vector<float> uf{1, 2, 3, 4};
    const float fv = 9;
    InsertIntoArray(uf.data(), 4, snum, &fv, c.pos + 1);
    EXPECT_EQ(std::vector<double>(uf.begin(), uf.end()), c.after) << c.pos;
  }
  std::vector<double> u{1, 2};
  const double v = 9;
  InsertIntoArray(u.data(), 2, Bool, &v, 1);
  EXPECT_EQ(u, (std::vector<double>{1, 2}));
}

TEST(QuickSelect, RanksOfTheWholeRange) {
  for (int k = 0; k < 5; ++k) {
    std::vector<double> d{5, 1, 4, 2, 3};
    EXPECT_EQ(QuickSelect(d, k, 0, 4), k + 1);
    std::vector<double> sorted = d;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{1, 2, 3, 4, 5}));  // only reordered
  }
}

TEST(QuickSelect, EmptyEqualAndOutOfRangeCases) {
  std::vector<double> d{5, 1, 4, 2, 3};
  const std::vector<double> entry = d;
  EXPECT_EQ(QuickSelect(d, 0, 3, 2), 0.0);   // hi < lo
  EXPECT_EQ(QuickSelect(d, 0, -1, 2), 0.0);  // range starts before the array
  EXPECT_EQ(QuickSelect(d, 0, 0, 5), 0.0);   // range ends after it
  EXPECT_EQ(d, entry);

  std::vector<double> same{7, 7, 7, 1};
  EXPECT_EQ(QuickSelect(same, 1, 0, 2), 7.0);  // all equal in the range
  EXPECT_EQ(same, (std::vector<double>{7, 7, 7, 1}));

  // k outside lo .. hi ends and gives the value Data[lo] had on entry.
  std::vector<double> below{9, 5, 1, 4, 2, 3};
  EXPECT_EQ(QuickSelect(below, 0, 1, 5), 5.0);
  EXPECT_EQ(below[0], 9.0);
  std::vector<double> above{5, 1, 4, 2, 3, -8};
  EXPECT_EQ(QuickSelect(above, 5, 0, 4), 5.0);
  EXPECT_EQ(above[5], -8.0);  // outside the range: untouched
}

TEST(QuickSelect, SubrangeAgreesWithNthElement) {
  SetRandSeed(4242);
  std::vector<double> data(6001);
  for (double& x : data) x = std::floor(Random() * 500);  // many duplicates
  const int lo = 100, hi = 5800;                          // long enough for the branch-free partition, too
  for (const int k : {lo, lo + 1, 900, 3000, hi - 1, hi}) {
    std::vector<double> d = data;
    std::vector<double> ref(data.begin() + lo, data.begin() + hi + 1);
    std::nth_element(ref.begin(), ref.begin() + (k - lo), ref.end());
    EXPECT_EQ(QuickSelect(d, k, lo, hi), ref[k - lo]) << k;
    EXPECT_TRUE(std::equal(d.begin(), d.begin() + lo, data.begin()));
    EXPECT_TRUE(std::equal(d.begin() + hi + 1, d.end(), data.begin() + hi + 1));
  }
}

// Two distinct values only: every rank must still come out (in linear time, not quadratic).
TEST(QuickSelect, FewDistinctValues) {
  const int n = 100001;
  std::vector<double> data(n);
  SetRandSeed(8);
  int zeros = 0;
  for (double& x : data) {
    x = Random() < 0.3 ? 0.0 : 1.0;
    zeros += x == 0.0;
  }
  for (const int k : {0, zeros - 1, zeros, n / 2, n - 1, n + 5}) {
    std::vector<double> d = data;
    const double expected = k >= n ? data[0] : (k < zeros ? 0.0 : 1.0);
    EXPECT_EQ(QuickSelect(d, k, 0, n - 1), expected) << k;
  }
}

TEST(QuickSelect, SettingAsideAnAbundantValue) {
  const std::vector<double> d{2, 7, 7, 1, 9};
  struct Case {
    int k;
    double result;
  } cases[] = {{0, 1}, {1, 2}, {2, 7}, {3, 7}, {4, 9}};
  for (const auto& c : cases) EXPECT_EQ(QuickSelect(d, c.k, 0, 0, 7.0), c.result) << c.k;
  EXPECT_EQ(d, (std::vector<double>{2, 7, 7, 1, 9}));
  EXPECT_EQ(QuickSelect(d, 2, 0, 0, 3.0), 7.0);  // a value that does not occur
  const std::vector<double> empty;
  EXPECT_EQ(QuickSelect(empty, 0, 0, 0, 3.0), 0.0);
}

}  // namespace
}  // namespace qel
