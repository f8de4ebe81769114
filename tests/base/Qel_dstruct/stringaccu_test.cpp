/*
 * Checks that the accumulator counts equal strings together, treats case as significant, numbers
 * distinct strings from 1 in order of first appearance, answers positions outside that range
 * without failing, and starts numbering afresh after Clear.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/exceptions.h"

namespace qel {
namespace {

// String accumulator

TEST(StringAccu, CountsDistinctStrings) {
  TStringAccu a;
  EXPECT_EQ(a.Size(), 0);
  for (const char* s : {"a", "b", "a", "A"}) a.Add(s);
  EXPECT_EQ(a.Size(), 3);
  EXPECT_EQ(a.GetCount(1), 2);
  EXPECT_EQ(a.Count(1), 2);
  EXPECT_EQ(a.Elem(3), "A");
  EXPECT_EQ(a.GetString(2), "b");
  EXPECT_EQ(a.GetCount(0), 0);
  EXPECT_EQ(a.GetCount(4), 0);
  EXPECT_EQ(a.GetString(4), "");
  a.Clear();
  EXPECT_EQ(a.Size(), 0);
  a.Add("b");
  EXPECT_EQ(a.GetString(1), "b");
  EXPECT_EQ(a.GetCount(1), 1);
}

}  // namespace
}  // namespace qel
