/*
 * Checks the element-wise operations on arrays of one to four dimensions: multiply, add, absolute
 * value, reciprocal and Boolean inversion. Some forms write to a separate destination, others
 * change their argument. The calls return 0 on success and -1 when the array has no elements, with
 * the four-dimensional reciprocal as the exception tested below.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "qel/math/Qel_openarrays.h"

namespace qel {
namespace {

TEST(ScalarArithmetic, DestinationForms) {
  TIntArray i;
  // INT_MAX * 2 is 2^32 - 2, which is -2 in 32 bits.
  EXPECT_EQ(MultiplyArrayByScalar(TIntArray{INT_MAX}, 2, i), 0);
  EXPECT_EQ(i, TIntArray{-2});  // wraps around
  const TDoubleArray src{1.5, -2};
  // Three elements beforehand, two afterwards: the destination shrinks to the size of the source.
  TDoubleArray d{9, 9, 9};
  EXPECT_EQ(MultiplyArrayByScalar(src, 2.0, d), 0);
  EXPECT_EQ(d, (TDoubleArray{3, -4}));
  EXPECT_EQ(src, (TDoubleArray{1.5, -2}));

  // An empty source leaves the destination as it was.
  EXPECT_EQ(MultiplyArrayByScalar(TDoubleArray{}, 2.0, d), -1);
  EXPECT_EQ(d, (TDoubleArray{3, -4}));
  // Two columns without rows count as empty, although the outer size is not 0.
  TDouble2DArray noRows(2), d2{{1}};
  EXPECT_EQ(AddScalarToArray(noRows, 1.0, d2), -1);
  EXPECT_EQ(d2, TDouble2DArray{{1}});

  // The destination takes the sizes of the source, whatever it had.
  TInt2DArray a2(5, TIntArray(1, 0));
  EXPECT_EQ(AddScalarToArray(TInt2DArray{{1, 2, 3}, {4, 5, 6}}, 10, a2), 0);
  EXPECT_EQ(a2, (TInt2DArray{{11, 12, 13}, {14, 15, 16}}));

  // Source and destination may be one array.
  TDouble3DArray s3(2, TDouble2DArray(1, TDoubleArray{1, 2}));
  // With source and destination the same array, preparing the destination must not clear the
  // values still to be read.
  EXPECT_EQ(MultiplyArrayByScalar(s3, -3.0, s3), 0);
  EXPECT_EQ(s3, TDouble3DArray(2, TDouble2DArray(1, TDoubleArray{-3, -6})));
  TInt4DArray s4(1, TInt3DArray(1, TInt2DArray(1, TIntArray{INT_MAX, 1})));
  TInt4DArray t4;
  EXPECT_EQ(AddScalarToArray(s4, 1, t4), 0);
  EXPECT_EQ(t4, TInt4DArray(1, TInt3DArray(1, TInt2DArray(1, TIntArray{INT_MIN, 2}))));
  TDouble4DArray d4{};
  // Column, row and layer exist but there are no time slots, which is empty here. ReciprocalArray
  // returns 0 for the same shape.
  EXPECT_EQ(AddScalarToArray(TDouble4DArray(1, TDouble3DArray(1, TDouble2DArray(1))), 1.0, d4), -1);
}

TEST(ScalarArithmetic, InPlaceForms) {
  TIntArray i{1, 2, 3};
  EXPECT_EQ(IncArray(i, -1), 0);
  EXPECT_EQ(i, (TIntArray{0, 1, 2}));
  TIntArray a{-3, 0, 4, INT_MIN};
  EXPECT_EQ(AbsValArray(a), 0);
  // INT_MIN stays as it is, because its absolute value 2^31 does not fit in 32 bits.
  EXPECT_EQ(a, (TIntArray{3, 0, 4, INT_MIN}));
  TDouble2DArray d{{-1.5, 2}, {-0.0, 3}};
  EXPECT_EQ(AbsValArray(d), 0);
  EXPECT_EQ(d, (TDouble2DArray{{1.5, 2}, {0, 3}}));
  // -0.0 compares equal to 0, so the comparison above cannot show whether the sign was removed.
  EXPECT_FALSE(std::signbit(d[1][0]));
  EXPECT_EQ(MultiplyArrayByScalar(d, 2.0), 0);
  EXPECT_EQ(d, (TDouble2DArray{{3, 4}, {0, 6}}));
  TInt3DArray i3(1, TInt2DArray(2, TIntArray{1 << 30}));
  EXPECT_EQ(MultiplyArrayByScalar(i3, 4), 0);
  // 2^30 * 4 is 2^32, which wraps around to 0.
  EXPECT_EQ(i3[0][1][0], 0);
  TDouble4DArray d4(2, TDouble3DArray(1, TDouble2DArray(1, TDoubleArray{1})));
  EXPECT_EQ(IncArray(d4, 0.5), 0);
  EXPECT_EQ(d4[1][0][0][0], 1.5);

  TIntArray none;
  EXPECT_EQ(IncArray(none, 1), -1);
  EXPECT_EQ(AbsValArray(none), -1);
  TInt2DArray noRows(3);
  EXPECT_EQ(MultiplyArrayByScalar(noRows, 2), -1);
}

TEST(ScalarArithmetic, Reciprocals) {
  TDoubleArray d{2, 0, -4, -0.0, INFINITY, -INFINITY, NAN};
  // The second argument replaces the reciprocal of a zero of either sign. Infinities become zeros
  // that keep their sign, and NaN stays NaN.
  EXPECT_EQ(ReciprocalArray(d, 99), 0);
  EXPECT_EQ(d[0], 0.5);
  EXPECT_EQ(d[1], 99);
  EXPECT_EQ(d[2], -0.25);
  EXPECT_EQ(d[3], 99);
  EXPECT_EQ(d[4], 0);
  EXPECT_FALSE(std::signbit(d[4]));
  EXPECT_TRUE(std::signbit(d[5]));
  EXPECT_TRUE(std::isnan(d[6]));
  TDoubleArray none;
  EXPECT_EQ(ReciprocalArray(none, 1), -1);
  TDouble3DArray d3(1, TDouble2DArray(1));
  EXPECT_EQ(ReciprocalArray(d3, 1), -1);
  // The four-dimensional member looks at columns, rows and layers only.
  TDouble4DArray noSlots(1, TDouble3DArray(1, TDouble2DArray(1)));
  EXPECT_EQ(ReciprocalArray(noSlots, 1), 0);
  EXPECT_EQ(noSlots, TDouble4DArray(1, TDouble3DArray(1, TDouble2DArray(1))));
  TDouble4DArray noLayers(1, TDouble3DArray(1));
  EXPECT_EQ(ReciprocalArray(noLayers, 1), -1);
  TDouble4DArray four(1, TDouble3DArray(1, TDouble2DArray(1, TDoubleArray{8})));
  EXPECT_EQ(ReciprocalArray(four, 1), 0);
  EXPECT_EQ(four[0][0][0][0], 0.125);
}

TEST(ScalarArithmetic, InvertBooleans) {
  TBoolArray b{true, false};
  EXPECT_EQ(InvertArray(b), 0);
  EXPECT_EQ(b, (TBoolArray{false, true}));
  TBoolArray none;
  EXPECT_EQ(InvertArray(none), -1);
  TBool2DArray b2{{true}, {false}};
  b2[0][0].Value = 2;  // any non-zero byte counts as true
  EXPECT_EQ(InvertArray(b2), 0);
  // The byte 2 must become false. Flipping only its lowest bit would give 3, which still counts as
  // true.
  EXPECT_EQ(b2, (TBool2DArray{{false}, {true}}));
  TBool2DArray noRows(2);
  EXPECT_EQ(InvertArray(noRows), -1);
}

}  // namespace
}  // namespace qel
