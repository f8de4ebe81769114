#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "qel/base/Qel_qelcolors.h"
#include "qel/base/Qel_stringl.h"
#include "qel/platform/rtl/random.h"
#include "qel/platform/rtl/stringlist.h"

namespace qel {
namespace {

using namespace std::string_view_literals;

// Sorting by a keyed field

class SortStringListTest : public ::testing::Test {
 protected:
  void Set(std::initializer_list<std::string> lines) {
    list.Clear();
    for (const auto& l : lines) list.Add(l);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> v;
    for (int i = 0; i < list.Count(); ++i) v.push_back(list.Strings(i));
    return v;
  }
  TStringList list;
};

TEST_F(SortStringListTest, SortsByTheFieldAfterTheKey) {
  Set({"b id=3;x", "a id=1;y", "c id=2;z"});
  EXPECT_EQ(SortStringList(&list, "id=", 1, 1, false, false), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a id=1;y", "c id=2;z", "b id=3;x"}));
  // Offset 3 starts two characters later: at the letter after ';'.
  EXPECT_EQ(SortStringList(&list, "ID=", 1, 3, true, false), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"b id=3;x", "a id=1;y", "c id=2;z"}));
  // The last ';' counted from the right; equal fields keep their order.
  Set({"k;1;b", "k;2;a", "j;0;a"});
  EXPECT_EQ(SortStringList(&list, ";", -1, 1, false, false), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"k;2;a", "j;0;a", "k;1;b"}));
}

TEST_F(SortStringListTest, NumericAndOrdinal) {
  Set({"n=10 a", "n=9 b", "n=100 c"});
  EXPECT_EQ(SortStringList(&list, "n=", 1, 1, false, true), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"n=9 b", "n=10 a", "n=100 c"}));
  EXPECT_EQ(SortStringList(&list, "n=", 1, 1, false, false), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"n=10 a", "n=100 c", "n=9 b"}));
  Set({"=\xE4", "=z", "=Z"});
  EXPECT_EQ(SortStringList(&list, "=", 1, 1, false, false), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"=Z", "=z", "=\xE4"}));
}

TEST_F(SortStringListTest, ErrorsLeaveTheListUnchanged) {
  const std::vector<std::string> lines = {"b=2", "a=1", "c"};
  struct Case {
    std::string_view key;
    int occurrence, offset, result;
  } cases[] = {
      {"=", 0, 1, -3},  // no occurrence
      {"=", 1, 1, -1},  // the last line lacks the key
      {"", 1, 1, -1},   // an empty key is never found
      {"b", 1, 3, -2},  // "a=1" and "c" lack it too, but the first line's field is outside first
  };
  for (const auto& c : cases) {
    Set({"b=2", "a=1", "c"});
    EXPECT_EQ(SortStringList(&list, c.key, c.occurrence, c.offset, false, false), c.result) << c.key;
    EXPECT_EQ(Lines(), lines) << c.key;
  }
  Set({"z=2", "y=1"});
  EXPECT_EQ(SortStringList(&list, "=", 1, -5, false, false), -2);
  EXPECT_EQ(SortStringList(&list, "=", 1, 2, false, false), -2);  // just past the end
  Set({"no key"});
  EXPECT_EQ(SortStringList(&list, "=", 1, 1, false, false), 0);  // a single line is never compared
  EXPECT_EQ(SortStringList(nullptr, "=", 1, 1, false, false), 0);
}

}  // namespace
}  // namespace qel
