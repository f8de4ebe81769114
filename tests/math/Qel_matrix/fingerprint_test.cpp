/*
 * Checks the strings CRCofData returns for the matrix classes, first against fixed texts for tiny
 * inputs, then against a vector filled with the same cells in the expected order. The second way
 * pins down the traversal order without a literal: a class that walked its cells differently would
 * give another text, because the cells compared are all distinct.
 */
#include <gtest/gtest.h>

#include <string>

#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_matrix/helpers.h"

namespace qel {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(MatrixFingerprint, KnownValues) {
  TMatrix m;
  // The text has one group of eight digits per byte of the cell type, so 8 groups for a double and
  // 4 for an int, however many cells there are.
  EXPECT_EQ(m.CRCofData(), Repeat("D202EF8D", 8));
  TMat3D c;
  EXPECT_EQ(c.CRCofData(), Repeat("D202EF8D", 8));
  TIntMatrix im;
  im.SetVal(1, 1, 1);
  EXPECT_EQ(im.CRCofData(), "A505DF1B" + Repeat("D202EF8D", 3));
  qeltest::SetCells(m, 2, 1, {1, 2});
  EXPECT_EQ(m.CRCofData(), Repeat("41D912FF", 6) + "5565F3426FDB7953");
}

// The fingerprint order of each class equals that of a vector of its cells in that order.
TEST(MatrixFingerprint, CellOrders) {
  TMatrix m;
  qeltest::SetCells(m, 3, 2, {1, 2, 3, 4, 5, 6});  // column by column
  TVector v;
  v.Resize(6);
  for (int i = 1; i <= 6; ++i) v.SetVal(i, i);
  EXPECT_EQ(m.CRCofData(), v.CRCofData());
  // The cells now run 1, 3, 5, 2, 4, 6, so the text has to differ.
  m.Transpose();
  EXPECT_NE(m.CRCofData(), v.CRCofData());

  TIntMatrix im;
  qeltest::SetCells(im, 3, 2, {1, 2, 3, 4, 5, 6});
  TIntVector iv;
  iv.Resize(6);
  for (int i = 1; i <= 6; ++i) iv.SetVal(i, i);
  EXPECT_EQ(im.CRCofData(), iv.CRCofData());
  im.ArrayToSparse(4);
  EXPECT_EQ(im.CRCofData(), "");

  // Column outermost, then row, layer innermost.
  TMat3D c;
  c.Resize(2, 3, 4);
  TVector w;
  w.Resize(24);
  int k = 0;
  for (int x = 1; x <= 2; ++x)
    for (int y = 1; y <= 3; ++y)
      for (int z = 1; z <= 4; ++z) {
        ++k;
        c.SetVal(x, y, z, k * 0.5);
        w.SetVal(k, k * 0.5);
      }
  EXPECT_EQ(c.CRCofData(), w.CRCofData());
}

}  // namespace
}  // namespace qel
