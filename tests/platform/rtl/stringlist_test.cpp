/*
 * Checks a string list that keeps an object beside each string, in sorted and unsorted use,
 * through text, name=value items, events, assignment, files and streams. A sorted list decides for
 * itself where an item goes, so Add returns the place and calls that name a position are refused.
 * Case sensitivity and the duplicates setting steer both ordering and look-up, which is why the
 * tests set them before filling the list or check the re-sort afterwards. Custom comparisons
 * include contradictory ones, where what counts is that each item survives with its object.
 */
#include "qel/platform/rtl/stringlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using Lines = std::vector<std::string>;

Lines Items(const TStringList& l) {
  Lines r;
  for (int i = 0; i < l.Count(); ++i) r.push_back(l.Strings(i));
  return r;
}

void Fill(TStringList& l, const Lines& lines) {
  for (const auto& s : lines) l.Add(s);
}

TEST(StringList, TextSplitsOnEveryLineEndAndJoinsWithCrLf) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\nd\n", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},    // LF then CR: two line ends
      {"a\r\r\nb", {"a", "", "b"}},  // CR then CR LF
      {"\r\n\r\n", {"", ""}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},  // NUL is an ordinary byte
  };
  for (const auto& c : cases) {
    TStringList l;
    // An item is already present, so the check also proves that SetText replaces the content, even
    // when the text is empty.
    l.Add("old");
    l.SetText(c.text);
    EXPECT_EQ(Items(l), c.lines) << c.text;
    std::string joined;
    // Each line gets an ending, the last one included, so "a" comes back as "a\r\n" and text does
    // not always survive a round trip unchanged.
    for (const auto& s : c.lines) joined += s + "\r\n";
    EXPECT_EQ(l.Text(), joined);
  }
}

TEST(StringList, IndexOutOfBoundsNamesTheIndex) {
  TStringList l;
  Fill(l, {"a", "b", "c"});
  // The index is the one the message must name. For Exchange(0, 3) that is 3, the argument out of
  // range, and not the valid 0.
  struct Case {
    std::function<void()> op;
    int index;
  } cases[] = {
      {[&] { l.Strings(3); }, 3},     {[&] { l.Strings(-1); }, -1},      {[&] { l.Objects(3); }, 3},
      {[&] { l.Delete(3); }, 3},      {[&] { l.SetString(5, "x"); }, 5}, {[&] { l.SetObject(-2, nullptr); }, -2},
      {[&] { l.Insert(4, "x"); }, 4}, {[&] { l.Insert(-1, "x"); }, -1},  {[&] { l.Exchange(0, 3); }, 3},
      {[&] { l.Move(3, 0); }, 3},     {[&] { l.Names(7); }, 7},          {[&] { l.ValueFromIndex(3); }, 3},
  };
  for (const auto& c : cases) {
    try {
      c.op();
      ADD_FAILURE() << "no exception for " << c.index;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(c.index) + ")");
    }
  }
  // None of the refused calls may have altered the list.
  EXPECT_EQ(Items(l), (Lines{"a", "b", "c"}));
  l.Insert(3, "d");  // the end is a valid insertion point
  EXPECT_EQ(l.Strings(3), "d");
}

TEST(StringList, SortedAddFollowsDuplicatesAndCaseSensitivity) {
  struct Case {
    TDuplicates dup;
    bool caseSensitive;
    Lines expect;
  } cases[] = {
      {dupIgnore, false, {"a", "b", "c"}},
      {dupAccept, false, {"a", "a", "b", "B", "c"}},  // equal items keep their order of adding
      {dupIgnore, true, {"a", "B", "b", "c"}},
  };
  // For input b, a, B, c, a the case-insensitive list drops B and the second a under dupIgnore.
  // With case sensitivity B is a separate item but still stands next to b, after a, so the order
  // is not plain byte order.
  for (const auto& c : cases) {
    TStringList l;
    l.SetSorted(true);
    l.SetDuplicates(c.dup);
    l.SetCaseSensitive(c.caseSensitive);
    Fill(l, {"b", "a", "B", "c", "a"});
    EXPECT_EQ(Items(l), c.expect);
  }
  // Long runs of equal strings: each new one goes behind its run (found by bisection), at
  // the returned index, so the run keeps the order of adding.
  TStringList runs;
  runs.SetSorted(true);
  runs.SetDuplicates(dupAccept);
  // Sized once up front, because the list holds pointers into this vector and resizing it would
  // leave them dangling. The address of each element serves as the mark of one Add call.
  std::vector<TObject> tags(600);
  for (size_t i = 0; i < tags.size(); ++i) {
    // The remainder picks the string: 0 gives "m", 1 gives "M", and 2 gives "a" for odd or "z" for
    // even i. Items are thus inserted on both sides of the growing m/M run, which ends up with 400
    // of the 600.
    const std::string s = i % 3 == 0 ? "m" : i % 3 == 1 ? "M" : (i % 2 ? "a" : "z");
    const int at = runs.AddObject(s, &tags[i]);
    ASSERT_EQ(runs.Objects(at), &tags[i]);
    // The item behind the returned index must be strictly greater, which means that the new one
    // closed its run.
    ASSERT_TRUE(at + 1 == runs.Count() || runs.CompareStrings(runs.Strings(at + 1), s) > 0) << i;
  }
  std::vector<const TObject*> ms;
  for (int i = 0; i < runs.Count(); ++i)
    if (runs.CompareStrings(runs.Strings(i), "m") == 0) ms.push_back(runs.Objects(i));
  ASSERT_EQ(ms.size(), 400u);
  // Members of the run were added at i = 0, 1, 3, 4, 6, 7 and so on. For k = 5 the formula gives 5
  // / 2 * 3 + 1 = 7, the sixth of these.
  for (size_t k = 0; k < ms.size(); ++k) EXPECT_EQ(ms[k], &tags[k / 2 * 3 + k % 2]) << k;

  TStringList l;
  l.SetSorted(true);
  l.SetDuplicates(dupError);
  Fill(l, {"b", "a"});
  EXPECT_EQ(l.Add("c"), 2);
  try {
    l.Add("B");
    FAIL() << "duplicate accepted";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  l.SetDuplicates(dupIgnore);
  EXPECT_EQ(l.Add("B"), 1);  // the index of the existing item
  EXPECT_EQ(l.Count(), 3);
}

TEST(StringList, SortedListSearchesAndRefusesPositionalChanges) {
  TStringList l;
  Fill(l, {"pear", "Apple", "fig", "apple", "kiwi"});
  // Turning sorting on orders the existing items; "Apple" and "apple" compare equal here and keep
  // their order of adding.
  l.SetSorted(true);
  EXPECT_EQ(Items(l), (Lines{"Apple", "apple", "fig", "kiwi", "pear"}));
  int index = -1;
  EXPECT_TRUE(l.Find("APPLE", index));
  EXPECT_EQ(index, 0);  // the first equal item
  EXPECT_FALSE(l.Find("grape", index));
  EXPECT_EQ(index, 3);  // where it would go
  EXPECT_EQ(l.IndexOf("KIWI"), 3);
  EXPECT_EQ(l.IndexOf("plum"), -1);
  // Each of these calls could put a string where it does not belong, and the search of a sorted
  // list depends on its order.
  for (auto op : std::vector<std::function<void()>>{[&] { l.Insert(0, "x"); }, [&] { l.SetString(0, "x"); },
                                                    [&] { l.Move(0, 1); }}) {
    try {
      op();
      ADD_FAILURE() << "allowed on a sorted list";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "Operation not allowed on sorted list");
    }
  }
  // Switching to case-sensitive re-sorts, and look-ups then tell "Apple" from "apple".
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOf("apple"), 1);
  EXPECT_EQ(l.IndexOf("APPLE"), -1);
  l.SetSorted(false);
  // "zz" now stands in front of smaller strings, so the look-up must no longer assume an ordered
  // list.
  l.Insert(0, "zz");
  EXPECT_EQ(l.IndexOf("zz"), 0);
}

TEST(StringList, SortKeepsObjectsWithTheirStrings) {
  TObject o[4];
  TStringList l;
  l.AddObject("d", &o[3]);
  l.AddObject("b", &o[1]);
  l.AddObject("c", &o[2]);
  l.AddObject("a", &o[0]);
  l.Sort();
  // Each string was added with the object whose index is its final rank, so a mismatch shows that
  // strings and objects were moved separately.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(l.Strings(i), std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(l.Objects(i), &o[i]);
  }
  EXPECT_EQ(l.IndexOfObject(&o[2]), 2);
}

TEST(StringList, NameValueItems) {
  TStringList l;
  // The first '=' separates name and value, so "d=e=f" has the value "e=f". "c" has no '=' and
  // therefore no name, while "=x" has an empty name that can be looked up.
  Fill(l, {"a=1", "B=2", "c", "=x", "d=e=f"});
  EXPECT_EQ(l.Names(0), "a");
  EXPECT_EQ(l.Names(2), "");
  EXPECT_EQ(l.ValueFromIndex(2), "");
  EXPECT_EQ(l.Values("b"), "2");  // names compare as the list does: case-insensitively
  EXPECT_EQ(l.Values("d"), "e=f");
  EXPECT_EQ(l.Values(""), "x");
  EXPECT_EQ(l.Values("c"), "");
  EXPECT_EQ(l.IndexOfName("c"), -1);
  // An existing name is changed in place, an unknown one is appended, and an empty value removes
  // the item or, for an unknown name, adds nothing.
  l.SetValue("a", "9");
  l.SetValue("new", "v");
  l.SetValue("B", "");
  l.SetValue("missing", "");
  EXPECT_EQ(Items(l), (Lines{"a=9", "c", "=x", "d=e=f", "new=v"}));

  TStringList s;
  s.SetSorted(true);
  Fill(s, {"a=1", "m=2"});
  // SetString is refused on a sorted list, but SetValue has to work there and keep the order.
  s.SetValue("a", "3");  // replaced text must go back to its sorted place
  s.SetValue("0", "z");
  EXPECT_EQ(Items(s), (Lines{"0=z", "a=3", "m=2"}));
}

// Comparison functions for CustomSort, consistent or not.
int ByLength(TStringList* l, int a, int b) {
  return static_cast<int>(l->Strings(a).size()) - static_cast<int>(l->Strings(b).size());
}
int AlwaysLess(TStringList*, int, int) { return -1; }
int AlwaysGreater(TStringList*, int, int) { return 1; }
// Depends on positions alone and contradicts itself: (0, 2) and (2, 0) both give 1, so each item
// claims to be greater than the other.
int ByIndexParity(TStringList*, int a, int b) { return (a + b) % 3 - 1; }
// A fixed seed makes the sequence repeatable for the same calls, and unsigned arithmetic lets the
// multiplication wrap without undefined behaviour.
unsigned gNoise = 12345;
int Noise(TStringList*, int, int) {
  gNoise = gNoise * 1103515245u + 12345u;
  // The remainder 0 to 2 becomes -1 to 1, so asking twice about the same pair can give different
  // answers.
  return static_cast<int>((gNoise >> 16) % 3) - 1;
}
// Shrinks the list while it is being sorted; CustomSort must report this with EListError.
int Deleting(TStringList* l, int, int) {
  l->Delete(l->Count() - 1);
  return -1;
}

TEST(StringList, CustomSortIsStableWithAConsistentComparison) {
  TStringList l;
  Fill(l, {"ccc", "a", "bb", "b", "aaa", "c", "dd"});
  l.CustomSort(ByLength);
  // Equal lengths keep their order of adding, which is why "ccc" stays before "aaa".
  EXPECT_EQ(Items(l), (Lines{"a", "b", "c", "bb", "dd", "ccc", "aaa"}));
  l.SetSorted(true);
  l.CustomSort(ByLength);  // a sorted list stays as it is
  EXPECT_EQ(Items(l), (Lines{"a", "aaa", "b", "bb", "c", "ccc", "dd"}));
}

TEST(StringList, CustomSortSurvivesComparisonsThatAreNoOrdering) {
  std::vector<TObject> objects(1000);
  for (auto cmp : {AlwaysLess, AlwaysGreater, ByIndexParity, Noise}) {
    TStringList l;
    Lines before;
    for (int i = 0; i < 1000; ++i) {
      // 7919 shares no factor with 1000, so the products modulo 1000 give 1000 different strings
      // in scattered order.
      const std::string s = "item" + std::to_string((i * 7919) % 1000);
      before.push_back(s);
      l.AddObject(s, &objects[static_cast<size_t>(i)]);
    }
    l.CustomSort(cmp);
    ASSERT_EQ(l.Count(), 1000);
    Lines after = Items(l);
    std::vector<TObject*> seen;
    for (int i = 0; i < l.Count(); ++i) {
      // Each object still belongs to the string it was added with.
      const auto k = static_cast<size_t>(static_cast<TObject*>(l.Objects(i)) - objects.data());
      ASSERT_LT(k, before.size());
      EXPECT_EQ(l.Strings(i), before[k]);
      seen.push_back(l.Objects(i));
    }
    std::sort(seen.begin(), seen.end());
    // With 1000 items and no pointer occurring twice, each of the 1000 objects must still be
    // there.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "an item was lost or doubled";
  }
  TStringList l;
  Fill(l, {"c", "b", "a", "d"});
  EXPECT_THROW(l.CustomSort(Deleting), EListError);
}

// Records events as text: "<n" is the count when OnChanging fires and ">n" the count when OnChange
// fires, so one string shows both order and timing.
class StringListEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    l.OnChanging = [this](TObject* sender) {
      EXPECT_EQ(sender, &l);
      log += "<" + std::to_string(l.Count());
    };
    l.OnChange = [this](TObject*) { log += ">" + std::to_string(l.Count()); };
  }
  TStringList l;
  std::string log;
};

TEST_F(StringListEvents, ChangesFireChangingBeforeAndChangeAfter) {
  l.Clear();  // nothing to clear: no events
  l.Add("b");
  l.Insert(0, "a");
  l.Delete(1);
  EXPECT_EQ(log, "<0>1<1>2<2>1");
  log.clear();
  l.BeginUpdate();
  l.Add("x");
  l.Add("y");
  l.EndUpdate();
  l.SetText("p\nq\nr");
  // Both additions inside the update share one pair, from 1 item to 3, and replacing the whole
  // text also gives a single pair.
  EXPECT_EQ(log, "<1>3<3>3");
  log.clear();
  l.SetSorted(true);
  // No duplicates setting was made, so this relies on a new list ignoring duplicates. The one pair
  // in the log comes from SetSorted.
  l.Add("q");  // ignored duplicate: nothing changes
  EXPECT_EQ(log, "<3>3");
}

TEST(StringList, AssignCopiesItemsObjectsAndSettings) {
  TObject o;
  TStringList src;
  src.SetCaseSensitive(true);
  src.SetDuplicates(dupAccept);
  src.AddObject("b", &o);
  src.Add("a");
  src.SetSorted(true);
  TStringList dst;
  dst.Add("old");
  dst.Assign(&src);
  EXPECT_EQ(Items(dst), (Lines{"a", "b"}));
  EXPECT_EQ(dst.Objects(1), &o);
  EXPECT_TRUE(dst.Sorted());
  EXPECT_TRUE(dst.CaseSensitive());
  EXPECT_EQ(dst.Duplicates(), dupAccept);
  // Assigning a list to itself must not clear the items before they are copied.
  dst.Assign(&dst);
  EXPECT_EQ(dst.Count(), 2);
  EXPECT_THROW(dst.Assign(nullptr), EConvertError);
  // The list grows while it is its own source, so the copying has to stop after the original two
  // items. Duplicates are accepted here because Assign took over that setting.
  dst.AddStrings(&dst);  // adding a list to itself doubles it once
  EXPECT_EQ(Items(dst), (Lines{"a", "a", "b", "b"}));
}

TEST(StringList, FilesAndStreams) {
  qeltest::TempDir dir;
  const std::string f = dir.File("lines.txt");
  TStringList l;
  // The byte 0xE9 must reach the file unchanged, and the empty item must become a blank line.
  Fill(l, {"one", "", "th\xE9"});
  l.SaveToFile(f);
  EXPECT_EQ(qeltest::ReadBytes(f), "one\r\n\r\nth\xE9\r\n");

  qeltest::WriteBytes(f, "x\ny\rz");
  TStringList r;
  r.LoadFromFile(f);
  EXPECT_EQ(Items(r), (Lines{"x", "y", "z"}));
  EXPECT_THROW(r.LoadFromFile(dir.File("none.txt")), EFOpenError);
  EXPECT_THROW(r.SaveToFile(dir.File("no/dir.txt")), EFCreateError);

  TStringStream s("skip\r\nkeep\r\nthis");
  s.SetPosition(6);  // reading starts at the stream's position
  r.LoadFromStream(&s);
  EXPECT_EQ(Items(r), (Lines{"keep", "this"}));
  // Loading read to the end of the stream, so saving continues there. The last line had no ending,
  // which is why "this" and "keep" run together.
  r.SaveToStream(&s);
  EXPECT_EQ(s.DataString(), "skip\r\nkeep\r\nthiskeep\r\nthis\r\n");
}

}  // namespace
}  // namespace qel
