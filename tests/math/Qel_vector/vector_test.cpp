/*
 * Checks the in-memory behaviour that TVector and TIntVector share: sizing, 1-based element
 * access, range repair, copying, cloning and assignment, and the vector length. An event recorder
 * attached to the vector shows which handlers fired and in what order, as callers can depend on
 * this as much as on the values. It is usually attached or cleared after the set-up, because
 * filling a vector fires events too. The typed tests run on both classes; those for the length and
 * ownership name the class themselves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/math/Qel_vector/helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::EventRecorder;
using qeltest::SetTo;
using qeltest::Vals;
using qeltest::ValuesOf;

// The two classes name this setter differently. It gives no result, so tests judge it by the size
// and the events.
template <class V>
void SetSize(V& v, int n) {
  if constexpr (std::is_same_v<V, TVector>)
    v.SetVecSize(n);
  else
    v.SetIntVecSize(n);
}

template <class V>
class VectorCore : public ::testing::Test {
 protected:
  V v;
  EventRecorder rec;
};
TYPED_TEST_SUITE(VectorCore, qeltest::BothVectors);

TYPED_TEST(VectorCore, NewVectorHoldsOneZero) {
  TypeParam& v = this->v;
  EXPECT_EQ(v.NrOfElem(), 1);
  EXPECT_EQ(v.GetVal(1), 0);
  // Emptiness is a flag and has nothing to do with the size: a new vector has one element and
  // still counts as empty.
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_EQ(v.Leng(), 0.0);
}

TYPED_TEST(VectorCore, ResizeKeepsPrefixAndFiresChangeThenResize) {
  TypeParam& v = this->v;
  SetTo(v, {7, 8, 9});
  // Filling the vector cleared the flag, so it is set by hand to show later that Resize leaves it
  // alone.
  v.SetIsEmpty(true);
  this->rec.Attach(v);
  EXPECT_TRUE(v.Resize(5));
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({7, 8, 9, 0, 0}));
  EXPECT_EQ(this->rec.Log(), (std::vector<std::string>{"change", "resize"}));
  EXPECT_TRUE(v.IsEmpty());  // resizing never touches it

  this->rec.Clear();
  EXPECT_TRUE(v.Resize(2));
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({7, 8}));
  // Shrinking to 2 and growing to 4 must not bring the old 9 back; a resize that kept the cut
  // memory as it was would fail here.
  EXPECT_TRUE(v.Resize(4));  // grown again: the cut elements come back as zeros
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({7, 8, 0, 0}));
  EXPECT_EQ(this->rec.Log(), (std::vector<std::string>{"change", "resize", "change", "resize"}));
}

TYPED_TEST(VectorCore, SizesThatChangeNothing) {
  TypeParam& v = this->v;
  SetTo(v, {1, 2, 3});
  this->rec.Attach(v);
  struct Case {
    int n;
    bool result;
  };
  // Asking for the present size succeeds without an event. Sizes below 1 are refused, so a vector
  // cannot lose its last element this way.
  for (const Case c : {Case{3, true}, Case{0, false}, Case{-5, false}, Case{INT_MIN, false}}) {
    EXPECT_EQ(v.Resize(c.n), c.result) << c.n;
    SetSize(v, c.n);
  }
  EXPECT_EQ(v.NrOfElem(), 3);
  EXPECT_TRUE(this->rec.Log().empty());
  SetSize(v, 4);
  EXPECT_EQ(v.NrOfElem(), 4);
  EXPECT_EQ(this->rec.Log(), (std::vector<std::string>{"change", "resize"}));
}

TYPED_TEST(VectorCore, ElementAccessOutsideIsSilent) {
  TypeParam& v = this->v;
  SetTo(v, {1, 2, 3});
  v.SetIsEmpty(true);
  this->rec.Attach(v);
  // Valid positions are 1 to 3. Reading elsewhere gives 0, and writing there changes neither the
  // elements nor the flag and fires nothing.
  for (int i : {0, -1, 4, INT_MIN, INT_MAX}) {
    EXPECT_EQ(v.GetVal(i), 0) << i;
    v.SetVal(i, 5);
  }
  EXPECT_TRUE(this->rec.Log().empty());
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({1, 2, 3}));
  v.SetVal(3, 6);
  EXPECT_EQ(v.Elem(3), 6);
  // One successful store clears the empty flag and fires exactly one change.
  EXPECT_FALSE(v.IsEmpty());
  EXPECT_EQ(this->rec.Log(), (std::vector<std::string>{"change"}));
}

TYPED_TEST(VectorCore, MakeValidElemRange) {
  TypeParam& v = this->v;
  v.Resize(10);
  struct Case {
    // The result is -1 only if a bound had to be clamped; swapping alone gives 0. The pair 0, 0
    // stands for the whole vector, but a single 0 is out of range: 0, 5 becomes 1, 5 with -1. For
    // 15, -2 the bounds are clamped to 10 and 1, then swapped.
    int lo, hi, wantLo, wantHi, result;
  };
  for (const Case c : {Case{0, 0, 1, 10, 0}, Case{7, 3, 3, 7, 0}, Case{0, 20, 1, 10, -1}, Case{15, -2, 1, 10, -1},
                       Case{2, 9, 2, 9, 0}, Case{10, 10, 10, 10, 0}, Case{0, 5, 1, 5, -1}, Case{11, 12, 10, 10, -1}}) {
    int lo = c.lo, hi = c.hi;
    EXPECT_EQ(v.MakeValidElemRange(lo, hi), c.result) << c.lo << ".." << c.hi;
    EXPECT_EQ(lo, c.wantLo) << c.lo << ".." << c.hi;
    EXPECT_EQ(hi, c.wantHi) << c.lo << ".." << c.hi;
  }
}

TYPED_TEST(VectorCore, IsDichotomous) {
  using T = qeltest::ElemT<TypeParam>;
  TypeParam& v = this->v;
  struct Case {
    std::initializer_list<double> values;
    bool result;
    // Both values are reported also when the answer is false: 1, 2, 3 gives 1 and 2. A constant
    // vector is accepted with the same value twice, while a single element is refused with zeros.
    double v1, v2;
  };
  const Case cases[] = {
      {{3, 3, 3}, true, 3, 3}, {{1, 2, 1, 2}, true, 1, 2},    {{1, 2, 3}, false, 1, 2},    {{5}, false, 0, 0},
      {{4, 4, 9}, true, 4, 9}, {{4, 9, 9, 4, 9}, true, 4, 9}, {{4, 4, 9, 7}, false, 4, 9},
  };
  for (const Case& c : cases) {
    SetTo(v, c.values);
    // Preset to a value found in no case, so an output left unwritten would show.
    T a = 99, b = 99;
    EXPECT_EQ(v.IsDichotomous(a, b), c.result) << ::testing::PrintToString(ValuesOf(v));
    EXPECT_EQ(a, static_cast<T>(c.v1));
    EXPECT_EQ(b, static_cast<T>(c.v2));
  }
}

TEST(Vector, LengthAndItsSetter) {
  TVector v;
  EventRecorder rec;
  v.Resize(2);
  rec.Attach(v);
  v.SetVecLeng(5);  // a zero vector keeps its direction-less zeros
  EXPECT_TRUE(rec.Log().empty());
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{0, 0}));
  // Detached so that the set-up of the next step does not fill the log.
  v.OnChange = nullptr;
  SetTo(v, {3, 4});
  rec.Attach(v);
  EXPECT_DOUBLE_EQ(v.Leng(), 5);
  v.SetVecLeng(5);
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{3, 4}));
  // The length is 5 already, yet setting it again fires a change, and only one for the whole
  // vector.
  EXPECT_EQ(rec.Log(), (std::vector<std::string>{"change"}));
  v.SetVecLeng(10);
  // The factor is 10 / 5 = 2, applied to 3 and 4.
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{6, 8}));

  TIntVector iv;
  SetTo(iv, {3, -4});
  EXPECT_DOUBLE_EQ(iv.CalcVecLeng(), 5);
  SetTo(iv, {INT_MIN, INT_MIN});  // squares beyond 32 bits
  // Each square is 2^62 and their sum 2^63, one more than a signed 64-bit integer can hold. The
  // length is the root of that, 2^31 * sqrt(2).
  EXPECT_DOUBLE_EQ(iv.Leng(), 2147483648.0 * std::sqrt(2.0));
}

TYPED_TEST(VectorCore, CopyFromVectorResults) {
  TypeParam src;
  SetTo(src, {1, 2, 3, 4, 5});
  struct Case {
    int lo, hi, dest, result;
    std::initializer_list<double> want;
  };
  const Case cases[] = {
      {0, 0, 2, 0, {0, 1, 2}},   // the whole source; what does not fit is dropped
      {0, 0, -1, 0, {3, 4, 5}},  // DestElem is not tested for the whole source
      {0, 4, 2, -2, {0, 0, 0}}, {1, 6, 2, -2, {0, 0, 0}},
      {1, 4, 9, -3, {0, 0, 0}}, {0, 9, 9, -3, {0, 0, 0}},  // both wrong: -3
      {4, 2, 1, 0, {2, 3, 4}},                             // reversed source bounds
      {5, 5, 3, 0, {0, 0, 5}},
  };
  for (const Case& c : cases) {
    TypeParam& v = this->v;
    v.Resize(3);
    v.Clear();
    this->rec.Attach(v);
    // From the second case on the recorder is already attached, so the events of Clear have to be
    // dropped before the copy is counted.
    this->rec.Clear();
    EXPECT_EQ(v.CopyFrom(&src, c.lo, c.hi, c.dest), c.result) << c.lo << " " << c.hi << " " << c.dest;
    EXPECT_EQ(ValuesOf(v), Vals<TypeParam>(c.want)) << c.lo << " " << c.hi << " " << c.dest;
    // One change per stored element, then one more; nothing for a refused call.
    size_t stored = 0;
    // Counting nonzero results works because the source contains no zero and the target was
    // cleared.
    for (double x : c.want) stored += x != 0;
    EXPECT_EQ(this->rec.Count("change"), c.result == 0 ? stored + 1 : 0);
    EXPECT_EQ(v.IsEmpty(), stored == 0);
  }
  EXPECT_EQ(this->v.CopyFrom(static_cast<const TypeParam*>(nullptr), 0, 0, 1), -1);
}

TYPED_TEST(VectorCore, CopyFromArrayIsZeroBased) {
  using T = qeltest::ElemT<TypeParam>;
  TypeParam& v = this->v;
  v.Resize(4);
  const std::vector<T> src = {10, 20, 30};
  EXPECT_EQ(v.CopyFrom(std::vector<T>{}, 0, 0, 1), -1);
  EXPECT_EQ(v.CopyFrom(src, 0, 3, 1), -2);
  EXPECT_EQ(v.CopyFrom(src, -1, 1, 1), -2);
  EXPECT_EQ(v.CopyFrom(src, 0, 1, 5), -3);
  // The bounds 2, 1 are swapped, so the items at 1 and 2, which are 20 and 30, go to positions 3
  // and 4.
  EXPECT_EQ(v.CopyFrom(src, 2, 1, 3), 0);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({0, 0, 20, 30}));
  EXPECT_EQ(v.CopyFrom(src, 0, 0, 0), 0);  // whole array from position 0: the first one dropped
  // 0, 0 means the whole array here as well, not just its first item: 10 would go to position 0
  // and is dropped, 20 and 30 follow at 1 and 2.
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({20, 30, 20, 30}));
}

// A copy within one vector stores element by element, so an overlapping copy upwards repeats
// the first value; with and without a handler alike.
TYPED_TEST(VectorCore, OverlappingCopyWithinOneVector) {
  for (bool handler : {false, true}) {
    TypeParam v;
    SetTo(v, {1, 2, 3, 4});
    EventRecorder rec;
    if (handler) rec.Attach(v);
    EXPECT_EQ(v.CopyFrom(&v, 1, 3, 2), 0);
    EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({1, 1, 1, 1})) << handler;
    EXPECT_EQ(v.CopyFrom(&v, 2, 4, 1), 0);
    // Two copies of three elements, each with its closing event: 2 * (3 + 1) = 8.
    EXPECT_EQ(rec.Count("change"), handler ? 8u : 0u);
  }
}

TYPED_TEST(VectorCore, CopyFrom2DArray) {
  using T = qeltest::ElemT<TypeParam>;
  // Three columns of two rows: [c][r] = 10 * (c + 1) + r.
  const std::vector<std::vector<T>> a = {{10, 11}, {20, 21}, {30, 31}};
  TypeParam& v = this->v;
  v.Resize(4);
  this->rec.Attach(v);
  struct Case {
    bool row;
    int fixed, first, last, dest;
    std::initializer_list<double> want;
    // One change per value that lands, plus one at the end. If none lands there is no closing
    // event either.
    size_t changes;
  };
  const Case cases[] = {
      {true, 1, 0, 2, 1, {11, 21, 31, 0}, 4},
      {true, 7, 2, -3, 2, {0, 11, 21, 31}, 4},  // row clamped to 1, columns clamped and swapped
      {true, 0, 0, 2, 3, {0, 0, 10, 20}, 3},    // the third value drops off the end
      {true, 0, 0, 2, -1, {30, 0, 0, 0}, 2},    // the first two drop below position 1
      {true, 0, 0, 2, -2, {0, 0, 0, 0}, 0},     // nothing lands: no copy, no event
      {true, 0, 0, 2, 5, {0, 0, 0, 0}, 0},
      {false, 2, 0, 1, 2, {0, 30, 31, 0}, 3},
      {false, -4, 5, 0, 1, {10, 11, 0, 0}, 3},  // column clamped to 0, rows clamped
  };
  for (const Case& c : cases) {
    v.Clear();
    this->rec.Clear();
    if (c.row)
      v.CopyFrom2DArrayRow(a, c.fixed, c.first, c.last, c.dest);
    else
      v.CopyFrom2DArrayColumn(a, c.fixed, c.first, c.last, c.dest);
    EXPECT_EQ(ValuesOf(v), Vals<TypeParam>(c.want)) << c.row << " " << c.fixed << " " << c.dest;
    EXPECT_EQ(this->rec.Count("change"), c.changes) << c.row << " " << c.fixed << " " << c.dest;
  }
  this->rec.Clear();
  // An array without columns, or with columns that have no rows, is ignored without an event.
  v.CopyFrom2DArrayRow({}, 0, 0, 0, 1);
  v.CopyFrom2DArrayColumn({{}, {}}, 0, 0, 0, 1);
  EXPECT_TRUE(this->rec.Log().empty());
  // A ragged array: the short column has no row 1, and nothing is read beyond it.
  v.Clear();
  v.CopyFrom2DArrayRow({{1, 2}, {3}, {5, 6}}, 1, 0, 2, 1);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({2, 0, 6, 0}));
  // There is no Clear before this call, so the 6 at position 3 proves that rows missing from the
  // short column leave their targets untouched.
  v.CopyFrom2DArrayColumn({{1, 2, 3}, {4}}, 1, 0, 2, 1);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({4, 0, 6, 0}));
}

TYPED_TEST(VectorCore, CopyToArray) {
  using T = qeltest::ElemT<TypeParam>;
  TypeParam& v = this->v;
  SetTo(v, {1, 2, 3, 4, 5});
  std::vector<T> d = {-1, -2, -3, -4, -5, -6, -7, -8};
  v.CopyToArray(d, 2, 4, 3);
  // The array is cut from 8 to 6 items, ending right after the last copied one, while the items
  // before the start position are kept.
  EXPECT_EQ(d, (std::vector<T>{-1, -2, -3, 2, 3, 4}));
  v.CopyToArray(d, 9, 0, -4);  // clamped range 1..5 from position 0
  EXPECT_EQ(d, (std::vector<T>{1, 2, 3, 4, 5}));
  v.CopyToArray(d, 0, 0, 0);
  EXPECT_EQ(d.size(), 5u);

  // Unlike the flat array, a two-dimensional one keeps its shape; elements that do not fit are
  // dropped.
  std::vector<std::vector<T>> m(3, std::vector<T>(3, 0));
  v.CopyToArray(m, 0, 0, 1, 1, true);  // down column 1 from row 1: two fit
  EXPECT_EQ(m[1], (std::vector<T>{0, 1, 2}));
  v.CopyToArray(m, 3, 5, -7, 9, false);  // along row 2 (clamped) from column 0
  // Column -7 is raised to 0 and row 9 lowered to 2, so elements 3 to 5 lie across the three
  // columns.
  EXPECT_EQ((std::vector<T>{m[0][2], m[1][2], m[2][2]}), (std::vector<T>{3, 4, 5}));
  EXPECT_EQ(m.size(), 3u);
  std::vector<std::vector<T>> empty;
  v.CopyToArray(empty, 0, 0, 0, 0, true);
  EXPECT_TRUE(empty.empty());
  std::vector<std::vector<T>> ragged = {{0, 0, 0}, {0}};
  v.CopyToArray(ragged, 0, 0, 0, 1, false);
  // Column 1 has no row 1, so only column 0 receives an element.
  EXPECT_EQ(ragged, (std::vector<std::vector<T>>{{0, 1, 0}, {0}}));
}

TYPED_TEST(VectorCore, CloneFiresPerElement) {
  TypeParam src;
  SetTo(src, {4, 5, 6});
  TypeParam& v = this->v;
  this->rec.Attach(v);
  v.Clone(&src);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({4, 5, 6}));
  // The resize from 1 to 3 fires first, then one change per element and a closing one.
  EXPECT_EQ(this->rec.Log(), (std::vector<std::string>{"change", "resize", "change", "change", "change", "change"}));
  EXPECT_FALSE(v.IsEmpty());
  this->rec.Clear();
  v.Clone(nullptr);
  EXPECT_TRUE(this->rec.Log().empty());
}

TYPED_TEST(VectorCore, AssignCopiesHandlersSilently) {
  TypeParam src;
  SetTo(src, {1, 2});
  src.SetIsEmpty(true);
  EventRecorder srcRec;
  srcRec.Attach(src);
  TypeParam& v = this->v;
  EventRecorder own;
  own.Attach(v);
  // Neither the handlers v had before nor those it takes over fire during the assignment, although
  // elements and size change. The empty flag is copied as well.
  v.Assign(&src);
  EXPECT_TRUE(own.Log().empty());
  EXPECT_TRUE(srcRec.Log().empty());
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({1, 2}));
  EXPECT_TRUE(v.IsEmpty());
  // The target fires the source's handlers from now on.
  src.OnChange = nullptr;
  bool called = false;
  src.OnResize = [&called](TObject*) { called = true; };
  v.Assign(&src);
  v.Resize(3);
  EXPECT_TRUE(called);
  EXPECT_EQ(v.NrOfElem(), 3);
}

TEST(Vector, AssignBetweenClasses) {
  TVector v;
  TIntVector iv;
  EXPECT_THROW(v.Assign(&iv), EConvertError);
  EXPECT_THROW(iv.Assign(&v), EConvertError);
  // A null source raises the same exception as one of the other class, whereas Clone ignores null.
  EXPECT_THROW(v.Assign(nullptr), EConvertError);
  SetTo(iv, {1, 2});
  TIntVector other;
  other.Assign(&iv);
  EXPECT_EQ(ValuesOf(other), (std::vector<int32_t>{1, 2}));
}

TEST(Vector, OwnerDeletesIt) {
  TComponent owner;
  // Not deleted here: the owner frees its components when it is destroyed at the end of the test.
  auto* v = new TVector(&owner);
  v->SetName("Vec1");
  EXPECT_EQ(owner.FindComponent("Vec1"), v);
  auto* iv = new TIntVector(&owner);
  EXPECT_EQ(iv->Owner(), &owner);
}

}  // namespace
}  // namespace qel
