/*
 * Exercises the numeric side of TVector and TIntVector: arithmetic, fills, normalising, sorting,
 * searching and measures of two vectors. Behaviour the classes share runs once per class through a
 * typed fixture, while behaviour tied to the element type, such as 32-bit wrapping, has its own
 * tests. Where events matter, a test attaches or clears an EventRecorder after preparing the
 * vector, so that the log holds just the events of the calls under test. Sorting is compared with
 * a plain element loop, and with and without an exchange handler, with doubles matched by bit
 * pattern.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/random.h"
#include "tests/math/Qel_vector/helpers.h"
#include "tests/support/cpu_levels.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::EventRecorder;
using qeltest::MessageOf;
using qeltest::SetTo;
using qeltest::Vals;
using qeltest::ValuesOf;

template <class V>
class VectorNumerics : public ::testing::Test {
 protected:
  // The name matters: the dimension errors of Add, Subtract and DotProduct carry it, and the tests
  // expect the prefix Component "Vec1".
  void SetUp() override { v.SetName("Vec1"); }
  V v;
  EventRecorder rec;
};
TYPED_TEST_SUITE(VectorNumerics, qeltest::BothVectors);

// Element-wise arithmetic and fills

TYPED_TEST(VectorNumerics, ArithmeticFiresOnceAndChecksSizes) {
  // The fixture is a base class that depends on TypeParam, so its members are found only through
  // this->.
  TypeParam& v = this->v;
  TypeParam w;
  SetTo(v, {1, -2, 3});
  SetTo(w, {10, 20, 30});
  this->rec.Attach(v);
  v.Add(&w);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({11, 18, 33}));
  v.Subtract(&w);
  v.Subtract(&w);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({-9, -22, -27}));
  v.SMult(-2);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({18, 44, 54}));
  // The operand may be the vector itself: each element is doubled, 18 to 36, rather than read
  // after a partial update.
  v.Add(&v);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({36, 88, 108}));
  SetTo(w, {1, -2});
  w.AbsVal();
  EXPECT_EQ(ValuesOf(w), Vals<TypeParam>({1, 2}));
  // One event per call, not per element: two additions, two subtractions and one multiplication.
  // AbsVal ran on w, which has no recorder.
  EXPECT_EQ(this->rec.Count("change"), 5u);
  this->rec.Clear();
  // A null operand is ignored silently, whereas a wrong size raises an error before any element
  // changes; hence the empty log and the unchanged values below.
  v.Add(nullptr);
  EXPECT_EQ(MessageOf([&] { v.Add(&w); }), "Component \"Vec1\": vectors have different dimensions");
  EXPECT_EQ(MessageOf([&] { v.Subtract(&w); }), "Component \"Vec1\": vectors have different dimensions");
  EXPECT_TRUE(this->rec.Log().empty());
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({36, 88, 108}));
}

TYPED_TEST(VectorNumerics, FillsAndTheEmptyFlag) {
  TypeParam& v = this->v;
  v.Resize(4);
  this->rec.Attach(v);
  v.Fill(7);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({7, 7, 7, 7}));
  EXPECT_FALSE(v.IsEmpty());
  v.Clear();
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({0, 0, 0, 0}));
  EXPECT_TRUE(v.IsEmpty());
  // The arguments are the start value and the step: 5, 5 - 2, 3 - 2, 1 - 2.
  v.FillSerial(5, -2);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({5, 3, 1, -1}));
  EXPECT_FALSE(v.IsEmpty());
  v.Mirror();
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({-1, 1, 3, 5}));
  EXPECT_EQ(this->rec.Log(), (std::vector<std::string>(4, "change")));
  TypeParam one;
  EventRecorder r1;
  r1.Attach(one);
  one.Mirror();  // fires also for a single element
  EXPECT_EQ(r1.Log(), (std::vector<std::string>{"change"}));
}

TYPED_TEST(VectorNumerics, ShuffleKeepsValuesSilently) {
  TypeParam& v = this->v;
  v.Resize(50);
  v.FillSerial(1, 1);
  this->rec.Attach(v);
  v.ShuffleElems();
  EXPECT_TRUE(this->rec.Log().empty());
  auto values = ValuesOf(v);
  // Sorting the shuffled values must give back 1 to 50, which shows that no value was lost or
  // doubled whatever order the shuffle chose.
  std::sort(values.begin(), values.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], i + 1);
}

TEST(IntVector, ArithmeticWrapsIn32Bits) {
  TIntVector v, w;
  SetTo(v, {INT_MAX, INT_MIN, 65536, -5});
  SetTo(w, {1, -1, 65536, 0});
  v.Add(&w);
  EXPECT_EQ(ValuesOf(v), (std::vector<int32_t>{INT_MIN, INT_MAX, 131072, -5}));
  v.Subtract(&w);
  EXPECT_EQ(ValuesOf(v), (std::vector<int32_t>{INT_MAX, INT_MIN, 65536, -5}));
  // The absolute value of INT_MIN has no 32-bit representation, so it wraps back to INT_MIN.
  v.AbsVal();
  EXPECT_EQ(ValuesOf(v), (std::vector<int32_t>{INT_MAX, INT_MIN, 65536, 5}));
  // Only the low 32 bits of each product remain: (2^31 - 1) * 2^16 is 2^47 - 2^16, which leaves
  // -65536, and both -2^31 * 2^16 and 2^16 * 2^16 leave 0.
  v.SMult(65536);
  EXPECT_EQ(ValuesOf(v), (std::vector<int32_t>{-65536, 0, 0, 327680}));
  EXPECT_EQ(w.DotProduct(&w), 1 + 1 + 0);  // 65536^2 wraps to 0
  EXPECT_EQ(v.Sum(0, 0), 262144);
  SetTo(v, {INT_MAX, 1, 1});
  // The bounds 0, 0 select the whole vector. INT_MAX + 1 + 1 passes the top by two and lands on
  // INT_MIN + 1; the range 1..2 below passes it by one.
  EXPECT_EQ(v.Sum(0, 0), INT_MIN + 1);
  EXPECT_EQ(v.Sum(1, 2), INT_MIN);
  v.FillSerial(INT_MAX - 1, 1);
  EXPECT_EQ(ValuesOf(v), (std::vector<int32_t>{INT_MAX - 1, INT_MAX, INT_MIN}));
}

TEST(Vector, RandomFillsAndNormalisations) {
  TVector v;
  v.Resize(2000);
  EventRecorder rec;
  rec.Attach(v);
  v.FillRandomUniform(-3, 5);
  double lo = 0, hi = 0;
  v.MinMax(0, 0, lo, hi);
  EXPECT_GE(lo, -3);
  EXPECT_LT(hi, 5);
  EXPECT_FALSE(v.IsEmpty());
  v.FillRandomGauss(10, 2);
  double mean = 0, var = 0;
  v.MeanVar(0, 0, mean, var);
  // The test sets no seed, so the tolerances must absorb chance: with 2000 values the standard
  // error is about 0.045 for the mean and 0.13 for the variance. The second argument of
  // FillRandomGauss is the standard deviation, hence a variance of 4.
  EXPECT_NEAR(mean, 10, 0.3);
  EXPECT_NEAR(var, 4, 0.6);
  EXPECT_EQ(rec.Log(), (std::vector<std::string>{"change", "change"}));

  rec.Clear();
  v.OnChange = nullptr;
  SetTo(v, {1, 2, 3, 6});
  rec.Attach(v);
  EXPECT_DOUBLE_EQ(v.MeanCenter(), 3);
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{-2, -1, 0, 3}));
  double m = 0, sd = 0;
  v.Standardize(m, sd);
  EXPECT_DOUBLE_EQ(m, 0);
  // The deviations -2, -1, 0, 3 have squares summing to 14, divided by n - 1 = 3: this is the
  // sample standard deviation. The mean is already 0 from the centring above.
  EXPECT_DOUBLE_EQ(sd, std::sqrt(14.0 / 3));
  EXPECT_DOUBLE_EQ(v.GetVal(4), 3 / std::sqrt(14.0 / 3));
  v.OnChange = nullptr;
  SetTo(v, {1, 2, 3, 4, 5});
  rec.Attach(v);
  double median = 0, diff = 0;
  v.QNormalize(25, median, diff);  // quartile 2, median 3
  EXPECT_EQ(median, 3);
  EXPECT_EQ(diff, 1);
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{-2, -1, 0, 1, 2}));
  // A constant vector has zero spread, and dividing by it would give NaNs. Both calls therefore
  // report 0, leave the elements alone and fire no change event.
  v.Fill(4);
  rec.Clear();
  v.Standardize(m, sd);  // no spread: unchanged
  v.QNormalize(10, median, diff);
  EXPECT_EQ(sd, 0);
  EXPECT_EQ(diff, 0);
  EXPECT_EQ(ValuesOf(v), (std::vector<double>(5, 4)));
  EXPECT_TRUE(rec.Log().empty());
}

// Sorting

TYPED_TEST(VectorNumerics, SortElemsReportsEveryExchange) {
  TypeParam& v = this->v;
  SetTo(v, {3, 1, 2});
  this->rec.Attach(v);
  // Three elements start at gap 1: 3 and 1 change places, then 3 and 2, and a clean pass ends the
  // sort. The second and third numbers of a logged exchange are the 1-based positions, and a
  // single change follows the last exchange.
  v.SortElems(true, 0, 0);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({1, 2, 3}));
  EXPECT_EQ(this->rec.Log(), (std::vector<std::string>{"exchange 0 1 2 0 0", "exchange 0 2 3 0 0", "change"}));

  // Five elements: the gaps are 3, 2 (nothing to exchange), 1 and a last clean pass of 1.
  SetTo(v, {5, 4, 3, 2, 1});
  this->rec.Clear();
  v.SortElems(true, 0, 0);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({1, 2, 3, 4, 5}));
  EXPECT_EQ(this->rec.Log(), (std::vector<std::string>{"exchange 0 1 4 0 0", "exchange 0 2 5 0 0", "exchange 0 1 2 0 0",
                                                       "exchange 0 4 5 0 0", "change"}));
  this->rec.Clear();
  // Positions are logged relative to the whole vector, not to the range. 2, 3, 4 becomes 3, 2, 4,
  // then 3, 4, 2, and the next pass gives 4, 3, 2, while the elements at 1 and 5 stay.
  v.SortElems(false, 4, 2);  // reversed range: 2..4 descending
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({1, 4, 3, 2, 5}));
  EXPECT_EQ(this->rec.Log(),
            (std::vector<std::string>{"exchange 0 2 3 0 0", "exchange 0 3 4 0 0", "exchange 0 2 3 0 0", "change"}));
}

TYPED_TEST(VectorNumerics, SortElemsOfTooShortRangesFiresNothing) {
  TypeParam& v = this->v;
  this->rec.Attach(v);
  v.SortElems(true, 0, 0);  // one element
  EXPECT_TRUE(this->rec.Log().empty());
  SetTo(v, {3, 2, 1});
  this->rec.Clear();
  // The pair 0, 0 means the whole vector, but a range with one negative bound and 0 lies before
  // the first element and must not be taken for it. 2, 2 holds one element and 9, 12 lies past the
  // end.
  for (auto [first, last] : {std::pair{2, 2}, {9, 12}, {-3, 0}, {0, -3}}) v.SortElems(true, first, last);
  EXPECT_TRUE(this->rec.Log().empty());
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({3, 2, 1}));
  v.SortElems(true, 0, 7);  // clamped to 1..3
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({1, 2, 3}));
}

// Without a handler the sort takes the fast kernel: it must leave exactly the order the
// reported exchanges give, bit for bit (NaNs and signed zeros stay where the exchanges put
// them), and step no progress.
TEST(Vector, SortWithAndWithoutHandlerAgree) {
  SetRandSeed(11);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int n : {2, 3, 7, 16, 33, 100, 1000, 4099}) {
    for (int variant = 0; variant < 3; ++variant) {
      TVector a, b;
      a.Resize(n);
      a.FillRandomUniform(-10, 10);
      for (int i = 1; i <= n; ++i) {
        const double x = a.GetVal(i);
        // Rounding leaves a few small integers, and small negative values become -0.0, so the ties
        // include zeros of both signs.
        if (variant == 1) a.SetVal(i, std::round(x / 4));  // many ties
        // Positions 7, 21, 35 become NaN and 14, 28, 42 become -0.0.
        if (variant == 2 && i % 7 == 0) a.SetVal(i, i % 2 ? nan : -0.0);
      }
      for (bool asc : {true, false}) {
        // The second range also covers edge cases for small n: with n = 2 it is the reversed pair
        // 2, 1, and with n = 3 it is the single element 2.
        for (auto [first, last] : {std::pair{0, 0}, {2, n - 1}}) {
          b.Assign(&a);
          int exchanges = 0;
          // Merely having a handler sends b through the reporting path; c gets none, so the two
          // sorts of the same data can be compared.
          b.OnSortExchange = [&exchanges](TObject*, uint8_t, int, int, int, int) { ++exchanges; };
          TVector c;
          c.Assign(&a);
          c.OnSortExchange = nullptr;
          const double before = ProcStat.load();
          b.SortElems(asc, first, last);
          c.SortElems(asc, first, last);
          EXPECT_EQ(ProcStat.load(), before);
          const auto vb = ValuesOf(b), vc = ValuesOf(c);
          for (size_t i = 0; i < vb.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint64_t>(vb[i]), std::bit_cast<uint64_t>(vc[i]))
                << n << " " << variant << " " << asc << " " << first << " at " << i;
          // The order itself is checked only for plain random values, since the NaNs of variant 2
          // break the ordering that is_sorted relies on. From 16 elements on, random data that
          // needs no exchange is practically ruled out.
          if (variant == 0 && first == 0 && n >= 16) {
            EXPECT_TRUE(
                std::is_sorted(vb.begin(), vb.end(), [asc](double x, double y) { return asc ? x < y : y < x; }));
            EXPECT_GT(exchanges, 0);
          }
        }
      }
    }
  }
}

TEST(IntVector, SortWithAndWithoutHandlerAgree) {
  SetRandSeed(12);
  for (int n : {2, 5, 9, 17, 64, 1000, 5001}) {
    TIntVector a;
    a.Resize(n);
    // Every third value is moved down by 2^30, giving two groups far apart; the sums stay well
    // inside 32 bits.
    for (int i = 1; i <= n; ++i) a.SetVal(i, Random(2 * n) - n + (i % 3 == 0 ? INT_MIN / 2 : 0));
    for (bool asc : {true, false}) {
      TIntVector b, c;
      b.Assign(&a);
      c.Assign(&a);
      b.OnSortExchange = [](TObject*, uint8_t, int, int, int, int) {};
      b.SortElems(asc, 0, 0);
      c.SortElems(asc, 0, 0);
      EXPECT_EQ(ValuesOf(b), ValuesOf(c)) << n << " " << asc;
      // Equal integers cannot be told apart, so any correct sort gives the same result and
      // std::sort can serve as the reference. Doubles with NaNs or signed zeros do not allow that.
      auto sorted = ValuesOf(a);
      std::sort(sorted.begin(), sorted.end());
      if (!asc) std::reverse(sorted.begin(), sorted.end());
      EXPECT_EQ(ValuesOf(c), sorted) << n << " " << asc;
    }
  }
}

// The comb sort of SortElems written out, one comparison at a time (first gap n - 1).
template <class T>
void ReferenceSort(std::vector<T>& d, bool asc) {
  const int64_t n = static_cast<int64_t>(d.size());
  if (n < 2) return;
  // The gap is 64 bits wide because a 32-bit gap * 10000 would overflow once the gap exceeds
  // 214748.
  int64_t gap = n - 1;
  bool swapped;
  do {
    gap = gap * 10000 / 13000;
    // The division yields 0 for a gap of 1, and a gap of 0 would compare elements with themselves.
    // The loop ends only after a pass at gap 1 without an exchange, so no neighbours are left out
    // of order.
    if (gap == 0) gap = 1;
    swapped = false;
    for (int64_t i = 0; i + gap < n; ++i) {
      T& a = d[static_cast<size_t>(i)];
      T& b = d[static_cast<size_t>(i + gap)];
      if (asc ? b < a : a < b) {
        std::swap(a, b);
        swapped = true;
      }
    }
  } while (gap != 1 || swapped);
}

template <class T>
std::vector<uint64_t> Bits(const std::vector<T>& d) {
  std::vector<uint64_t> r;
  for (T x : d) {
    if constexpr (sizeof(T) == 8)
      r.push_back(std::bit_cast<uint64_t>(x));
    else
      r.push_back(static_cast<uint32_t>(x));
  }
  return r;
}

// Doubles with ties, signed zeros, infinities and NaNs, whose places depend on every exchange.
std::vector<double> SortDoubles(size_t n, int kind) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::vector<double> d(n);
  for (size_t i = 0; i < n; ++i) {
    const double u = Random();
    switch (kind) {
      case 0: d[i] = u; break;
      case 1: d[i] = std::floor(u * 5) - 2; break;
      // The thresholds are cumulative: about a tenth each of NaN, -0.0 and 0.0, a twentieth of
      // negative infinity, and the rest whole numbers from 2 to 7, since u is at least 0.35 there.
      case 2: d[i] = u < 0.1 ? nan : u < 0.2 ? -0.0 : u < 0.3 ? 0.0 : u < 0.35 ? -inf : std::floor(u * 8); break;
      default: d[i] = static_cast<double>(n - i); break;
    }
  }
  return d;
}

std::vector<int32_t> SortInts(size_t n, int kind) {
  std::vector<int32_t> d(n);
  for (size_t i = 0; i < n; ++i) {
    switch (kind) {
      case 0: d[i] = static_cast<int32_t>(static_cast<uint32_t>(Random() * 4294967296.0)); break;
      case 1: d[i] = Random(7) - 3; break;
      // Two thirds of the values are the extremes of the type, so a comparison made by 32-bit
      // subtraction would overflow and give a wrong order.
      case 2: d[i] = i % 3 == 0 ? INT_MIN : i % 3 == 1 ? INT_MAX : Random(100); break;
      default: d[i] = static_cast<int32_t>(n - i); break;
    }
  }
  return d;
}

// Without a handler SortElems runs the math unit's comb passes on vectors: on every path the
// machine has they must leave the order of the element loop, bit for bit, for the whole vector
// and for a range inside it.
template <class V, class Make>
void CheckSortElemsPaths(Make make) {
  using T = qeltest::ElemT<V>;
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    // Seeding inside the callback gives every processor level the same data.
    SetRandSeed(77);
    std::vector<size_t> sizes;  // a vector holds at least one element
    for (size_t n = 1; n <= 70; ++n) sizes.push_back(n);
    for (size_t n : {127u, 128u, 129u, 1000u, 4097u, 20011u}) sizes.push_back(n);
    for (size_t n : sizes) {
      for (int kind = 0; kind < 4; ++kind) {
        const std::vector<T> data = make(n, kind);
        V v;
        v.Resize(static_cast<int>(n));
        for (bool asc : {true, false}) {
          for (const int inset : {0, 1}) {
            // An inset of 1 leaves out the first and last element, so n = 4 is the smallest size
            // with two elements to sort. For n = 1 the iterators begin + 1 and end - 1 would even
            // cross.
            if (inset == 1 && n < 4) break;
            for (size_t i = 0; i < n; ++i) v.SetVal(static_cast<int>(i + 1), data[i]);
            std::vector<T> want = data;
            // Only the inner part is sorted and copied back, so the comparison also fails if
            // SortElems touches an element outside its range.
            std::vector<T> range(want.begin() + inset, want.end() - inset);
            ReferenceSort(range, asc);
            std::copy(range.begin(), range.end(), want.begin() + inset);
            if (inset == 0)
              v.SortElems(asc, 0, 0);
            else
              v.SortElems(asc, 2, static_cast<int>(n) - 1);
            ASSERT_EQ(Bits(ValuesOf(v)), Bits(want))
                << "n=" << n << " kind=" << kind << " asc=" << asc << " inset=" << inset;
          }
        }
      }
    }
  });
}

TEST(Vector, SortWithoutHandlerMatchesTheElementLoopOnEveryPath) { CheckSortElemsPaths<TVector>(SortDoubles); }

TEST(IntVector, SortWithoutHandlerMatchesTheElementLoopOnEveryPath) { CheckSortElemsPaths<TIntVector>(SortInts); }

// A handler that resizes the vector in the middle of a sort stops the sort; nothing is read or
// written outside the vector.
TEST(Vector, SortStopsWhenTheHandlerResizes) {
  TVector v;
  SetTo(v, {9, 8, 7, 6, 5, 4, 3, 2, 1});
  int calls = 0;
  v.OnSortExchange = [&](TObject*, uint8_t, int, int, int, int) {
    // Nine elements start at gap 6, so the first exchanges are 1 with 7 and 2 with 8. The second
    // call shrinks the vector to two elements, and the next pair, 3 with 9, no longer exists; a
    // third call would mean the sort went on.
    if (++calls == 2) v.Resize(2);
  };
  v.SortElems(true, 0, 0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(v.NrOfElem(), 2);
}

// Searching

TYPED_TEST(VectorNumerics, FindAndFindExact) {
  TypeParam& v = this->v;
  SetTo(v, {1, 5, 3, 5, -7});
  struct Case {
    int lo, hi;
    double value;
    int find, exact;
  };
  for (const Case c : {Case{1, 4, 5, 2, 2}, Case{0, 0, 4, 2, 0}, Case{3, 9, 5, 4, 4}, Case{0, 0, -100, 5, 0},
                       Case{5, 1, 2, 1, 0}, Case{0, 0, -7, 5, 5}}) {
    using T = qeltest::ElemT<TypeParam>;
    // Find returns the position of the nearest value and the first one on a tie: 4 is one away
    // from the values at 2, 3 and 4, so 2 is expected. FindExact returns 0 without an equal
    // element. Bounds may be reversed or run past the end.
    EXPECT_EQ(v.Find(c.lo, c.hi, static_cast<T>(c.value)), c.find) << c.lo << " " << c.hi << " " << c.value;
    EXPECT_EQ(v.FindExact(c.lo, c.hi, static_cast<T>(c.value)), c.exact) << c.lo << " " << c.hi << " " << c.value;
  }
}

TEST(Vector, FindSpecialValues) {
  TVector v;
  SetTo(v, {std::numeric_limits<double>::quiet_NaN(), 1e308});
  // The distance from -1e308 to 1e308 overflows to infinity, and the distance to a NaN compares
  // false, so no element is chosen and the result is 0.
  EXPECT_EQ(v.Find(0, 0, -1e308), 0);  // no distance below the preset
  EXPECT_EQ(v.Find(0, 0, 1e308), 2);
  TIntVector iv;
  SetTo(iv, {INT_MIN, INT_MAX});
  EXPECT_EQ(iv.Find(0, 0, INT_MAX - 5), 2);  // distances beyond 32 bits
  // The distances are 2147483643 to INT_MIN and 2147483652 to INT_MAX. The second exceeds INT_MAX,
  // so 32-bit arithmetic would make it negative and pick the wrong element.
  EXPECT_EQ(iv.Find(0, 0, -5), 1);
  EXPECT_EQ(iv.FindInSortedVector(true, INT_MAX - 1), 2);
}

TEST(Vector, FindInSortedVector) {
  TVector v;
  SetTo(v, {1, 2, 3, 4});
  struct Case {
    bool asc;
    double value;
    int want;
  };
  for (const Case c : {Case{true, 2.4, 2}, Case{true, 2.5, 3}, Case{true, 4, 4}, Case{true, 1, 1}, Case{true, -9, 1},
                       Case{true, 99, 4}, Case{true, 3, 3}}) {
    // A value midway between two neighbours takes the later position, in descending vectors too:
    // 2.5 gives 3 here, and 6 between 7 and 5 gives 3 below. Values beyond either end give the end
    // position.
    EXPECT_EQ(v.FindInSortedVector(c.asc, c.value), c.want) << c.value;
  }
  SetTo(v, {9, 7, 5, 3, 1});
  for (const Case c :
       {Case{false, 7, 2}, Case{false, 4, 4}, Case{false, 6, 3}, Case{false, 0, 5}, Case{false, 10, 1}}) {
    EXPECT_EQ(v.FindInSortedVector(c.asc, c.value), c.want) << c.value;
  }
  SetTo(v, {5});
  EXPECT_EQ(v.FindInSortedVector(true, 1), 1);
  TIntVector iv;
  SetTo(iv, {10, 20, 30, 40, 50, 60});
  EXPECT_EQ(iv.FindInSortedVector(true, 26), 3);
  EXPECT_EQ(iv.FindInSortedVector(true, 25), 3);
  EXPECT_EQ(iv.FindInSortedVector(true, 24), 2);
}

// Two vectors

TYPED_TEST(VectorNumerics, DotProductAndDistances) {
  TypeParam& v = this->v;
  TypeParam w, x;
  SetTo(v, {1, 2, 3});
  SetTo(w, {4, 5, 6});
  SetTo(x, {0, 0});
  EXPECT_EQ(v.DotProduct(&w), 32);
  EXPECT_EQ(v.DotProduct(nullptr), 0);
  EXPECT_EQ(MessageOf([&] { v.DotProduct(&x); }), "Component \"Vec1\": vectors have different dimensions");
  TypeParam y;
  SetTo(y, {3, 4});
  EXPECT_DOUBLE_EQ(x.EuclideanDistance(&y), 5);
  EXPECT_EQ(MessageOf([&] { v.EuclideanDistance(&y); }), "EuclideanDistance: dimensions of vectors do not match");
  // Null counts as a mismatch here, unlike DotProduct, which returns 0 for it, and the message
  // carries no component name.
  EXPECT_EQ(MessageOf([&] { v.EuclideanDistance(nullptr); }), "EuclideanDistance: dimensions of vectors do not match");
}

TYPED_TEST(VectorNumerics, PearsonCorrCoeff) {
  TypeParam& v = this->v;
  TypeParam w;
  SetTo(v, {1, 2, 3, 4});
  SetTo(w, {2, 4, 6, 8});
  EXPECT_DOUBLE_EQ(v.PearsonCorrCoeff(&w), 1);
  SetTo(w, {8, 6, 4, 2});
  EXPECT_DOUBLE_EQ(v.PearsonCorrCoeff(&w), -1);
  // The deviation products sum to 2.25 - 0.25 - 0.25 + 2.25 = 4, and both sums of squares are 5,
  // so r is 4 / 5.
  SetTo(w, {1, 3, 2, 4});
  EXPECT_DOUBLE_EQ(v.PearsonCorrCoeff(&w), 0.8);
  SetTo(w, {5, 5, 5, 5});  // no spread
  EXPECT_EQ(v.PearsonCorrCoeff(&w), 0);
  // Different lengths and a null operand give 0 without an error, so a caller cannot tell them
  // from a true lack of correlation.
  SetTo(w, {1, 2, 3});
  EXPECT_EQ(v.PearsonCorrCoeff(&w), 0);
  EXPECT_EQ(v.PearsonCorrCoeff(nullptr), 0);
  SetTo(v, {-1, -2, -3, -4});  // all sums of squares positive, still a correlation
  SetTo(w, {1, 2, 3, 4});
  EXPECT_DOUBLE_EQ(v.PearsonCorrCoeff(&w), -1);
  SetTo(v, {0, 0, 0, 0});
  EXPECT_EQ(v.PearsonCorrCoeff(&w), 0);
}

// Offset data (map coordinates, time stamps, 1e12; integers near the ends of their range):
// Pearson's r against its exact value, within the accuracy the header states.
TYPED_TEST(VectorNumerics, PearsonCorrCoeffOfOffsetData) {
  TypeParam& v = this->v;
  TypeParam w;
  for (const auto& c : qeltest::OffsetCasesFor<TypeParam>()) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData x = qeltest::MakeGridData(c), y = qeltest::Follower(x, c);
    SetTo(v, x.X);
    SetTo(w, y.X);
    EXPECT_LE(std::fabs(v.PearsonCorrCoeff(&w) - qeltest::ExactCorrelation(x, y)), qeltest::CorrelationBound(x, y));
  }
}

TEST(Vector, CorrelateShiftsTheOtherVector) {
  TVector a, b;
  SetTo(a, {1, 2, 3});
  SetTo(b, {4, 5, 6});
  struct Case {
    int shift;
    double want;
  };
  // Sum of a[i] * b[i - shift] over at least two overlapping positions.
  for (const Case c : {Case{0, 32}, Case{1, 2 * 4 + 3 * 5}, Case{2, 0}, Case{-1, 1 * 5 + 2 * 6}, Case{-2, 0},
                       Case{INT_MAX, 0}, Case{INT_MIN, 0}}) {
    // TVector needs two overlapping positions, so a shift of 2 on three elements gives 0. The
    // extreme shifts make sure that computing the overlap does not overflow.
    EXPECT_EQ(a.Correlate(&b, c.shift), c.want) << c.shift;
  }
  EXPECT_EQ(a.Correlate(nullptr, 0), 0);
}

// The sign of the shift is opposite to TVector's: for the same data a shift of 1 gives 17 here and
// 23 there. Code moved from one class to the other must negate the shift and expect non-zero
// results for a single overlap.
TEST(IntVector, CorrelateShiftsTheOtherWayAndCountsOnePosition) {
  TIntVector a, b;
  SetTo(a, {1, 2, 3});
  SetTo(b, {4, 5, 6});
  struct Case {
    int shift;
    int32_t want;
  };
  // Sum of a[i] * b[i + shift]; a single overlapping position counts.
  for (const Case c : {Case{0, 32}, Case{1, 1 * 5 + 2 * 6}, Case{2, 6}, Case{-1, 2 * 4 + 3 * 5}, Case{-2, 12},
                       Case{3, 0}, Case{INT_MAX, 0}, Case{INT_MIN, 0}}) {
    EXPECT_EQ(a.Correlate(&b, c.shift), c.want) << c.shift;
  }
  EXPECT_EQ(a.Correlate(nullptr, 0), 0);
  SetTo(a, {65536, 65536});
  SetTo(b, {65536, 1});
  EXPECT_EQ(a.Correlate(&b, 0), 65536);  // 2^32 wraps to 0
}

}  // namespace
}  // namespace qel
