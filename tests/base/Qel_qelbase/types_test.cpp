/*
 * Checks basic value types: short strings that cut text to their capacity, rectangles read and set
 * by corner, and the error type caught through its base class.
 */
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix.h"

namespace qel {
namespace {

TEST(QelBaseTypes, ShortStringCutsOnAssignment) {
  const std::string fifty(50, 'a');
  // The 52 characters are cut to 50, which drops "bc".
  TNameStr n = fifty + "bc";
  EXPECT_EQ(n.str(), fifty);
  n = "short";
  EXPECT_EQ(n, "short");
  n = std::string_view(fifty).substr(0, 49);
  EXPECT_EQ(n.size(), 49u);
  TShortString<0> none = "x";
  EXPECT_TRUE(none.empty());
  const std::string& asString = n;
  // Equal addresses show that the conversion yields the stored string itself, not a copy.
  EXPECT_EQ(&asString, &n.str());
}

TEST(QelBaseTypes, RectCorners) {
  TRectDouble r{1, 2, 3, 4};
  EXPECT_EQ(r.TopLeft(), (TPointDouble{1, 2}));
  EXPECT_EQ(r.BottomRight(), (TPointDouble{3, 4}));
  r.SetTopLeft({-1, -2});
  r.SetBottomRight({5, 6});
  EXPECT_EQ(r, (TRectDouble{-1, -2, 5, 6}));
}

TEST(QelBaseTypes, EQELErrorIsAnException) {
  try {
    throw EQELError("Factorial: negative argument");
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Factorial: negative argument");
  }
}

}  // namespace
}  // namespace qel
