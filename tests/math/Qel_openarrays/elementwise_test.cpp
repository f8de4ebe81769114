/*
 * Checks adding, subtracting and multiplying arrays cell by cell, in one to four dimensions.
 * Inputs with no cells give -1 and inputs of different shape give -2, both without touching Dest;
 * otherwise Dest takes the shape of the inputs and may be one of them.
 */
#include <gtest/gtest.h>

#include <climits>

#include "qel/math/Qel_openarrays.h"

namespace qel {
namespace {

TEST(Elementwise, OneDimension) {
  const TDoubleArray a{1, 2}, b{3, 4};
  TDoubleArray d;
  EXPECT_EQ(AddArrays(a, b, d), 0);
  EXPECT_EQ(d, (TDoubleArray{4, 6}));
  EXPECT_EQ(SubtractArrays(a, b, d), 0);
  EXPECT_EQ(d, (TDoubleArray{-2, -2}));
  EXPECT_EQ(MultiplyArraysElemw(a, b, d), 0);
  EXPECT_EQ(d, (TDoubleArray{3, 8}));
  TIntArray i;
  // Integer results wrap around instead of clamping: INT_MAX + 1 becomes INT_MIN, and 65536 *
  // 65536 is 2 to the power of 32, whose low 32 bits are 0.
  EXPECT_EQ(AddArrays(TIntArray{INT_MAX}, TIntArray{1}, i), 0);
  EXPECT_EQ(i, TIntArray{INT_MIN});
  EXPECT_EQ(SubtractArrays(TIntArray{INT_MIN}, TIntArray{1}, i), 0);
  EXPECT_EQ(i, TIntArray{INT_MAX});
  EXPECT_EQ(MultiplyArraysElemw(TIntArray{65536}, TIntArray{65536}, i), 0);
  EXPECT_EQ(i, TIntArray{0});
}

TEST(Elementwise, CodesLeaveDestUntouched) {
  const TDouble2DArray keep(5, TDoubleArray(5, 7));
  TDouble2DArray d = keep;
  // Both inputs have six cells, so comparing the number of cells would not be enough; each
  // dimension has to match.
  EXPECT_EQ(AddArrays(TDouble2DArray(2, TDoubleArray(3)), TDouble2DArray(3, TDoubleArray(2)), d), -2);
  EXPECT_EQ(d, keep);
  // Emptiness of both inputs comes before the shapes.
  EXPECT_EQ(AddArrays(TDouble2DArray{}, TDouble2DArray(3, TDoubleArray(2)), d), -1);
  EXPECT_EQ(SubtractArrays(TDouble2DArray(3, TDoubleArray(2)), TDouble2DArray(2), d), -1);
  EXPECT_EQ(d, keep);
  TInt3DArray i3;
  EXPECT_EQ(AddArrays(TInt3DArray(1, TInt2DArray(1, TIntArray(2))), TInt3DArray(1, TInt2DArray(1, TIntArray(3))), i3),
            -2);
  EXPECT_TRUE(i3.empty());
  TDouble4DArray d4;
  EXPECT_EQ(SubtractArrays(TDouble4DArray(1, TDouble3DArray(1, TDouble2DArray(1, TDoubleArray(2)))),
                           TDouble4DArray(1, TDouble3DArray(1, TDouble2DArray(2, TDoubleArray(2)))), d4),
            -2);
  TDoubleArray d1{9};
  EXPECT_EQ(AddArrays(TDoubleArray{1}, TDoubleArray{1, 2}, d1), -2);
  EXPECT_EQ(d1, TDoubleArray{9});

  // A successful call gives Dest the shape of the inputs.
  EXPECT_EQ(AddArrays(TDouble2DArray{{1, 2}, {3, 4}}, TDouble2DArray{{1, 1}, {1, 1}}, d), 0);
  EXPECT_EQ(d, (TDouble2DArray{{2, 3}, {4, 5}}));
}

TEST(Elementwise, DestMayBeAnInput) {
  TDouble2DArray a{{5, 6}, {7, 8}};
  const TDouble2DArray b{{1, 2}, {3, 4}};
  // Dest is the first operand here and the second one in the AddArrays call on f, so neither input
  // may be cleared or resized before it has been read.
  EXPECT_EQ(SubtractArrays(a, b, a), 0);
  EXPECT_EQ(a, (TDouble2DArray{{4, 4}, {4, 4}}));
  TInt2DArray s{{1, -2}, {3, 4}};
  EXPECT_EQ(MultiplyArraysElemw(s, s, s), 0);
  EXPECT_EQ(s, (TInt2DArray{{1, 4}, {9, 16}}));
  TInt4DArray f(2, TInt3DArray(1, TInt2DArray(1, TIntArray{1, 2})));
  const TInt4DArray g = f;
  EXPECT_EQ(AddArrays(g, f, f), 0);
  EXPECT_EQ(f, TInt4DArray(2, TInt3DArray(1, TInt2DArray(1, TIntArray{2, 4}))));
  TDouble3DArray t(1, TDouble2DArray(2, TDoubleArray{1.5}));
  EXPECT_EQ(AddArrays(t, t, t), 0);
  EXPECT_EQ(t, TDouble3DArray(1, TDouble2DArray(2, TDoubleArray{3})));
}

}  // namespace
}  // namespace qel
