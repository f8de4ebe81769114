/*
 * Tests the associative array: key folding, typed look-ups, removal, storage growth, access by
 * index and assignment. Entries are numbered from 1 and keep their order of insertion until a
 * removal moves the last one into the gap. Small cases fix each rule with known values, and TPeek
 * reads the capacity that the public interface does not show. The last test runs a random mix of
 * operations on the array and on a plain pair of vectors, and compares all look-ups after each
 * step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/rtl/variant.h"
#include "tests/base/Qel_dstruct/peek.h"

namespace qel {
namespace {

using dstruct_internal::TPeek;

std::vector<std::string> KeysOf(const TAssocArray& a) {
  std::vector<std::string> r;
  for (int i = 1; i <= a.NumEntries(); ++i) r.push_back(a.GetKeys(i));
  return r;
}

TEST(AssocArray, CaseFoldingOfKeys) {
  TAssocArray a;
  EXPECT_EQ(a.NumEntries(), 0);
  EXPECT_EQ(a.Granularity(), 1024);
  EXPECT_TRUE(a.IgnoreCase());
  EXPECT_EQ(a.DataID(), "");
  a.Add("Key", 1);
  a.Add("KEY", 2);
  // With folding on, the key is stored in lower case and the second Add replaces the value instead
  // of making an entry.
  EXPECT_EQ(KeysOf(a), (std::vector<std::string>{"key"}));
  EXPECT_EQ(a.Resolve("kEy").IntValue(), 2);

  TAssocArray b;
  b.SetIgnoreCase(false);
  b.Add("Key", 1);
  b.Add("KEY", 2);
  EXPECT_EQ(KeysOf(b), (std::vector<std::string>{"Key", "KEY"}));
  EXPECT_TRUE(b.Resolve("key").IsNull());
  // Switching folding on compares the stored keys folded too; the first match wins.
  b.SetIgnoreCase(true);
  EXPECT_EQ(b.Resolve("key").IntValue(), 1);
  // Removal also takes the first match, "Key" with value 1, which uncovers "KEY" with value 2.
  EXPECT_TRUE(b.Remove("KEY"));
  EXPECT_EQ(b.Resolve("key").IntValue(), 2);
}

TEST(AssocArray, MissingKeys) {
  TAssocArray a;
  a.Add("x", 1.5);
  EXPECT_TRUE(a.Resolve("y").IsNull());
  EXPECT_EQ(a.ResolveAsString("y"), "");
  EXPECT_EQ(a.ResolveAsNumber("y"), 0.0);
  EXPECT_EQ(a.ResolveAsInt("y"), 0);
  EXPECT_FALSE(a.Remove("y"));
  EXPECT_EQ(a.ResolveAsString("x"), "1.5");
  // A stored Null reads as an empty string, just like a missing key.
  a.Add("n", Variant::Null());
  EXPECT_EQ(a.ResolveAsString("n"), "");
}

TEST(AssocArray, TypedResolvers) {
  struct Case {
    const char* name;
    Variant value;
    double number;
    int integer;
  };
  // Strings accept a comma as decimal sign and lose their fraction, so "3,5" gives 3. Floating
  // values round half to even instead: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. Currency holds
  // ten-thousandths, so 12345 reads as 1.2345, yet its integer is 0. The types from boolean down
  // to the OLE string are not converted and give 0 both ways.
  const Case cases[] = {
      {"string 3,5", Variant("3,5"), 3.5, 3},
      {"string with text after", Variant(" 12.5kg"), 12.5, 12},
      {"utf-16 string", Variant(u"7.25"), 7.25, 7},
      {"double 2.5", Variant(2.5), 2.5, 2},
      {"double 3.5", Variant(3.5), 3.5, 4},
      {"single", Variant(-1.5f), -1.5, -2},
      {"currency", Variant::OfType(varCurrency, 12345), 1.2345, 0},
      {"int64", Variant(int64_t{-5}), -5.0, -5},
      {"byte", Variant(uint8_t{200}), 200.0, 200},
      {"smallint", Variant(int16_t{-300}), -300.0, -300},
      {"longword", Variant(uint32_t{7}), 7.0, 7},
      {"boolean", Variant(true), 0.0, 0},
      {"uint64", Variant(uint64_t{9}), 0.0, 0},
      {"date", Variant::Date(3.0), 0.0, 0},
      {"empty", Variant(), 0.0, 0},
      {"ole string", Variant::OfType(varOleStr), 0.0, 0},
      {"text", Variant("abc"), 0.0, 0},
  };
  TAssocArray a;
  for (const Case& c : cases) {
    a.Add("k", c.value);
    EXPECT_DOUBLE_EQ(a.ResolveAsNumber("k"), c.number) << c.name;
    EXPECT_EQ(a.ResolveAsInt("k"), c.integer) << c.name;
  }
  // Integer values beyond 32 bits are the platform's conversion error.
  a.Add("k", Variant(uint32_t{4000000000u}));
  // 4000000000 fits a double exactly but exceeds 2147483647, the largest int.
  EXPECT_EQ(a.ResolveAsNumber("k"), 4e9);
  EXPECT_THROW(a.ResolveAsInt("k"), EVariantError);
  a.Add("k", Variant(int64_t{1} << 40));
  EXPECT_THROW(a.ResolveAsInt("k"), EVariantError);
  a.Add("k", VarArrayOf({Variant(1)}));
  EXPECT_THROW(a.ResolveAsString("k"), EVariantError);
  // An array raises only when asked for as a string; as a number it counts as unconvertible and
  // gives 0.
  EXPECT_EQ(a.ResolveAsNumber("k"), 0.0);
}

TEST(AssocArray, RemoveMovesTheLastEntry) {
  TAssocArray a;
  a.Add("a", 1);
  a.Add("b", 2);
  a.Add("c", 3);
  EXPECT_TRUE(a.Remove("a"));
  // The last entry "c" fills the slot of "a", so positions are not stable across a removal.
  EXPECT_EQ(KeysOf(a), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(a.GetValues(1).IntValue(), 3);
  EXPECT_EQ(a.Resolve("c").IntValue(), 3);
  EXPECT_TRUE(a.Remove("b"));
  EXPECT_TRUE(a.Remove("C"));
  EXPECT_FALSE(a.Remove("c"));
  EXPECT_EQ(a.NumEntries(), 0);
}

TEST(AssocArray, StorageGrowsByGranularity) {
  TAssocArray a;
  EXPECT_EQ(TPeek::Capacity(a), 1024u);
  for (int i = 1; i <= 1024; ++i) a.Add("k" + std::to_string(i), i);
  EXPECT_EQ(TPeek::Capacity(a), 1024u);
  a.Add("k1025", 1025);
  // A full array grows by the granularity plus one: 1024 + 1024 + 1 = 2049.
  EXPECT_EQ(TPeek::Capacity(a), 2049u);
  EXPECT_EQ(a.ResolveAsInt("K777"), 777);
  a.SetGranularity(10);
  a.Clear();
  EXPECT_EQ(a.NumEntries(), 0);
  // Clear sets the capacity to exactly the current granularity, without the extra slot that growth
  // adds.
  EXPECT_EQ(TPeek::Capacity(a), 10u);
  EXPECT_TRUE(a.Resolve("k1").IsNull());
  a.SetGranularity(0);
  a.Clear();
  EXPECT_EQ(TPeek::Capacity(a), 0u);
  a.Add("x", 1);  // grows by at least one slot
  a.Add("y", 2);
  EXPECT_EQ(TPeek::Capacity(a), 2u);
  EXPECT_EQ(a.ResolveAsInt("y"), 2);
}

TEST(AssocArray, EntriesByIndex) {
  TAssocArray a;
  a.Add("one", 1);
  a.Add("two", 2);
  const Variant outside = a.GetValues(0);
  // An index outside the entries gives an empty string, whereas Resolve gives Null for an unknown
  // key.
  EXPECT_EQ(outside.VarType(), varString);
  EXPECT_EQ(outside.StrValue(), "");
  EXPECT_EQ(a.GetValues(3).VarType(), varString);
  EXPECT_EQ(a.GetKeys(0), "");
  EXPECT_EQ(a.Keys(3), "");
  a.SetKeys(2, "TWO");  // stored as given
  EXPECT_EQ(a.GetKeys(2), "TWO");
  // The stored "TWO" is still found, because folding applies to both sides of the comparison.
  EXPECT_EQ(a.ResolveAsInt("two"), 2);
  a.SetValues(1, "uno");
  EXPECT_EQ(a.Values(1).StrValue(), "uno");
  a.SetKeys(9, "x");
  a.SetValues(0, 1);
  // Writes to the positions 9 and 0 were ignored and added nothing.
  EXPECT_EQ(a.NumEntries(), 2);
  // A key made equal to an earlier one: the first entry answers.
  a.SetKeys(2, "One");
  EXPECT_EQ(a.ResolveAsString("one"), "uno");
  EXPECT_TRUE(a.Remove("one"));
  // Entry 2, now keyed "One", has moved into slot 1 and answers in place of the removed one.
  EXPECT_EQ(a.ResolveAsInt("one"), 2);
}

TEST(AssocArray, AssignCopiesEntriesAndSettings) {
  TAssocArray a;
  a.SetDataID("set 1");
  a.SetGranularity(7);
  a.SetIgnoreCase(false);
  a.Add("A", 1);
  a.Add("b", "two");
  TAssocArray b;
  b.Add("old", 0);
  b.Assign(&a);
  EXPECT_EQ(b.NumEntries(), 2);
  // The copy has room for just its two entries, whatever the granularity.
  EXPECT_EQ(TPeek::Capacity(b), 2u);
  EXPECT_EQ(b.Granularity(), 7);
  EXPECT_FALSE(b.IgnoreCase());
  EXPECT_EQ(b.DataID(), "set 1");
  EXPECT_EQ(KeysOf(b), (std::vector<std::string>{"A", "b"}));
  EXPECT_TRUE(b.Resolve("old").IsNull());
  // The copied case setting is in force: "a" no longer matches "A".
  EXPECT_TRUE(b.Resolve("a").IsNull());
  EXPECT_EQ(b.ResolveAsString("b"), "two");
  b.Add("c", 3);
  // The copied granularity governs growth: 2 + 7 + 1 = 10.
  EXPECT_EQ(TPeek::Capacity(b), 10u);
  EXPECT_EQ(a.NumEntries(), 2);
  TByteMatrix other;
  EXPECT_THROW(a.Assign(&other), EConvertError);
  EXPECT_THROW(other.Assign(&a), EConvertError);
}

// Look-ups go through an index; a plain linear search over the entries (first match) must
// give the same answers after any sequence of operations.
TEST(AssocArray, AgreesWithALinearSearch) {
  // The fixed seed repeats the same sequence of operations on each run, so a failing step can be
  // reproduced.
  std::mt19937 gen(7);
  auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  // Names that differ only in case make entries collide or separate as folding is switched.
  const std::vector<std::string> names = {"a", "A", "b", "B", "c", "cc", "Cc", "d"};
  TAssocArray a;
  std::vector<std::string> keys;
  std::vector<int> values;
  bool ignoreCase = true;
  auto same = [&](const std::string& x, const std::string& y) { return ignoreCase ? SameText(x, y) : x == y; };
  auto find = [&](const std::string& k) {
    for (size_t i = 0; i < keys.size(); ++i)
      if (same(keys[i], k)) return static_cast<int>(i);
    return -1;
  };
  for (int step = 0; step < 4000; ++step) {
    const std::string k = names[static_cast<size_t>(pick(static_cast<int>(names.size())))];
    // Of six equal choices two add, one removes, one renames, one may switch folding and one does
    // nothing.
    switch (pick(6)) {
      case 0:
      case 1: {
        a.Add(k, step);
        const int i = find(k);
        if (i >= 0) {
          values[static_cast<size_t>(i)] = step;
        } else {
          // Add stores a folded key, while the rename below stores the name as given. The model
          // must keep this difference, because it shows once folding is switched off.
          keys.push_back(ignoreCase ? LowerCase(k) : k);
          values.push_back(step);
        }
        break;
      }
      case 2: {
        const int i = find(k);
        ASSERT_EQ(a.Remove(k), i >= 0);
        if (i >= 0) {
          // The model moves its last entry into the gap like the array does. Otherwise the first
          // match among duplicate keys could differ.
          keys[static_cast<size_t>(i)] = keys.back();
          values[static_cast<size_t>(i)] = values.back();
          keys.pop_back();
          values.pop_back();
        }
        break;
      }
      case 3:
        if (!keys.empty()) {
          const int ix = pick(static_cast<int>(keys.size()));
          // The model counts from 0 and the array from 1.
          a.SetKeys(ix + 1, k);
          keys[static_cast<size_t>(ix)] = k;
        }
        break;
      case 4:
        if (pick(10) == 0) {
          ignoreCase = !ignoreCase;
          a.SetIgnoreCase(ignoreCase);
        }
        break;
      default: break;
    }
    ASSERT_EQ(a.NumEntries(), static_cast<int>(keys.size()));
    // Asking for all names, not just the one touched, also catches index entries left stale by a
    // change to another key.
    for (const std::string& q : names) {
      const int i = find(q);
      const Variant v = a.Resolve(q);
      if (i < 0)
        ASSERT_TRUE(v.IsNull()) << step << " " << q;
      else
        ASSERT_EQ(v.IntValue(), values[static_cast<size_t>(i)]) << step << " " << q;
    }
  }
}

}  // namespace
}  // namespace qel
