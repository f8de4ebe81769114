/*
 * Checks the two bounded stacks, one of strings and one of named two-dimensional arrays. Push
 * returns the new entry's position counted from 1, or -1 when full; Pop and the Clone methods
 * return 0, or -1 after emptying their output. The searches return a position, with 0 for no
 * match. An accepted SetMaxSize discards all entries, so it belongs before the first Push.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/exceptions.h"

namespace qel {
namespace {

// Stacks

TEST(StringStack, PushPopAndCapacity) {
  TStringStack s;
  EXPECT_EQ(s.MaxSize(), 20);
  for (int i = 1; i <= 20; ++i) ASSERT_EQ(s.Push("s" + std::to_string(i)), i);
  EXPECT_EQ(s.Push("x"), -1);
  std::string str;
  EXPECT_EQ(s.CloneString(1, str), 0);
  EXPECT_EQ(str, "s1");
  EXPECT_EQ(s.CloneString(21, str), -1);
  EXPECT_EQ(str, "");
  EXPECT_EQ(s.Pop(str), 0);
  EXPECT_EQ(str, "s20");
  EXPECT_EQ(s.Pop(str), 0);
  EXPECT_EQ(str, "s19");
  EXPECT_EQ(s.NumEntries(), 18);

  // Both sizes are out of range, and a refused size must not cost the caller the 18 entries.
  for (int n : {0, 1000}) {
    s.SetMaxSize(n);  // ignored
    EXPECT_EQ(s.MaxSize(), 20);
    EXPECT_EQ(s.NumEntries(), 18);
  }
  s.SetMaxSize(5);
  EXPECT_EQ(s.NumEntries(), 0);
  str = "left";
  EXPECT_EQ(s.Pop(str), -1);
  EXPECT_EQ(str, "");
}

TEST(StringStack, FindString) {
  TStringStack s;
  s.Push("Alpha");
  s.Push("beta");
  struct Case {
    std::string str;
    bool sub, ignoreCase;
    int expected;
  } cases[] = {
      {"beta", false, false, 2}, {"Beta", false, false, 0}, {"Beta", false, true, 2}, {"lph", true, false, 1},
      {"lph", false, false, 0},  {"ALPH", true, true, 1},   {"ALPH", true, false, 0}, {"", true, false, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(s.FindString(c.str, c.sub, c.ignoreCase), c.expected) << c.str;
}

TEST(D2DArrayStack, PushCopiesAndPopRestores) {
  TD2DArrayStack s;
  TDouble2DArray a = {{1, 2}, {3, 4}, {5, 6}};  // 3 columns of 2 rows
  EXPECT_EQ(s.Push(a, "First"), 1);
  // Taken before a is changed, so the later comparisons prove that the stack holds its own copy.
  const TDouble2DArray pushed = a;
  a[0][0] = 99;
  EXPECT_EQ(s.Push(TDouble2DArray{}), 2);
  EXPECT_EQ(s.ArrayName(1), "First");
  EXPECT_EQ(s.ArrayName(2), "");
  EXPECT_EQ(s.ArrayName(3), "");
  s.SetArrayName(2, "Second");
  s.SetArrayName(5, "ignored");
  EXPECT_EQ(s.FindByName("SECOND"), 2);
  EXPECT_EQ(s.FindByName("third"), 0);

  // Starts non-empty so that the failing clone can be seen to clear it.
  TDouble2DArray out = {{7}};
  EXPECT_EQ(s.CloneArray(5, out), -1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(s.NumEntries(), 2);
  EXPECT_EQ(s.CloneArray(1, out), 0);
  EXPECT_EQ(out, pushed);

  std::string name;
  EXPECT_EQ(s.Pop(out, name), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(name, "Second");
  EXPECT_EQ(s.Pop(out, name), 0);
  EXPECT_EQ(out, pushed);
  EXPECT_EQ(name, "First");
  EXPECT_EQ(s.Pop(out, name), -1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(name, "");
}

TEST(D2DArrayStack, RaggedArrayIsStoredRectangular) {
  TD2DArrayStack s;
  // The first column sets the height of 3: the second is padded with zeros and the third loses its
  // 8.
  s.Push(TDouble2DArray{{1, 2, 3}, {4}, {5, 6, 7, 8}});
  TDouble2DArray out;
  s.Pop(out);
  EXPECT_EQ(out, (TDouble2DArray{{1, 2, 3}, {4, 0, 0}, {5, 6, 7}}));
}

TEST(D2DArrayStack, CapacityAndClear) {
  TD2DArrayStack s;
  s.SetMaxSize(2);
  s.Push({{1}});
  s.Push({{2}});
  EXPECT_EQ(s.Push({{3}}), -1);
  for (int n : {0, -1, 1000}) {
    s.SetMaxSize(n);  // ignored: the entries stay
    EXPECT_EQ(s.MaxSize(), 2);
    EXPECT_EQ(s.NumEntries(), 2);
  }
  s.Clear();
  EXPECT_EQ(s.NumEntries(), 0);
  EXPECT_EQ(s.Push({{3}}), 1);
  // 999 is still accepted, as the loss of the entry shows, while 1000 was refused above.
  s.SetMaxSize(999);
  EXPECT_EQ(s.NumEntries(), 0);
  // Names compare without regard to the case of A-Z; the lowest entry wins.
  s.Push({{1}}, "Grid");
  s.Push({{2}}, "GRID");
  EXPECT_EQ(s.FindByName("grid"), 1);
}

}  // namespace
}  // namespace qel
