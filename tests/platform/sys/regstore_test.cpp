/*
 * Checks the key tree of the registry store and its text form. SplitKeyPath turns a backslash path
 * into parts, FindKey walks or creates the keys they name, and SerializeRegistry and ParseRegistry
 * carry a whole tree to text and back. All trees are local to their test, so no stored registry is
 * touched.
 */
#include "qel/platform/sys/internal/regstore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel {
namespace {

using namespace sys_internal;

TEST(RegStore, SplitsAndChecksKeyPaths) {
  struct {
    // A std::string and not a char pointer, so that the case with an embedded NUL keeps its full
    // length.
    std::string Path;
    bool Ok;
    std::vector<std::string> Parts;
  } const cases[] = {
      {"", true, {}},
      {"\\", true, {}},
      {"Software", true, {"Software"}},
      {"\\Software\\Qel\\", true, {"Software", "Qel"}},
      {"a b\\c/d:e", true, {"a b", "c/d:e"}},
      {"...\\x", true, {"...", "x"}},
      {"a\\\\b", false, {}},
      {"\\\\a", false, {}},
      {"a\\..\\b", false, {}},
      {"..", false, {}},
      {".\\a", false, {}},
      {"a\\b\\\\", false, {}},
      {std::string("a\0b", 3), false, {}},
      {"a\x7F", false, {}},
      {std::string(255, 'k'), true, {std::string(255, 'k')}},
      {std::string(256, 'k'), false, {}},
  };
  for (const auto& c : cases) {
    // The stale entry shows that a successful split replaces the old contents, even for a path
    // without parts.
    std::vector<std::string> parts{"stale"};
    EXPECT_EQ(SplitKeyPath(c.Path, parts), c.Ok) << c.Path;
    if (c.Ok) {
      EXPECT_EQ(parts, c.Parts) << c.Path;
    }
  }
  std::string deep;
  // The trailing backslash adds no part, so this path has exactly kMaxKeyDepth parts and one more
  // "k" exceeds the limit.
  for (size_t i = 0; i < kMaxKeyDepth; ++i) deep += "k\\";
  std::vector<std::string> parts;
  EXPECT_TRUE(SplitKeyPath(deep, parts));
  EXPECT_FALSE(SplitKeyPath(deep + "k", parts));
}

TEST(RegStore, TextFormRoundTrip) {
  TRegKey root;
  std::vector<std::string> parts;
  ASSERT_TRUE(SplitKeyPath("Software\\Odd %Name\\Empty", parts));
  FindKey(root, parts, true);
  // Dropping the last part leaves the parent key; "Empty" stays without values, to show that such
  // a key survives the round trip.
  parts.pop_back();
  TRegKey* k = FindKey(root, parts, false);
  ASSERT_NE(k, nullptr);
  // The explicit length keeps the NUL and the z behind it; the string serves as both name and data
  // below.
  const std::string odd("x y\n%=\"\\\x01\x7F\xFF\0z", 13);
  k->Values[odd] = TRegValue{rdString, odd};
  k->Values[""] = TRegValue{rdExpandString, ""};
  k->Values["int"] = TRegValue{rdInteger, std::string("\x01\x02\x03\x04", 4)};
  k->Values["bin"] = TRegValue{rdBinary, std::string("\0\0\x80", 3)};
  root.Values["top"] = TRegValue{rdString, "level"};
  const std::string text = SerializeRegistry(root);
  TRegKey back;
  ParseRegistry(text, back);
  EXPECT_EQ(SerializeRegistry(back), text);
  TRegKey* b = FindKey(back, parts, false);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Values.at(odd).Data, odd);
  // Value names match without regard to case, as key names do further down.
  EXPECT_EQ(b->Values.at("INT").Type, rdInteger);
  EXPECT_EQ(b->Values.at("bin").Data, std::string("\0\0\x80", 3));
  EXPECT_EQ(back.Values.at("TOP").Data, "level");
  parts.push_back("empty");
  EXPECT_NE(FindKey(back, parts, false), nullptr);
}

TEST(RegStore, DamagedTextIsSkipped) {
  TRegKey root;
  // The refused key path a\\b leaves no key open, so "lost" must not land in A, the key opened
  // before it. %41 decodes to "A" and reopens that key for "found" and "sp".
  ParseRegistry(
      "K =A\nV =ok sz =1\nV =bad\nV =t unknowntype =x\nV =i dword =123\nV =e sz =%G1\nV =f sz =%4\nK\nK =a\\\\b\n"
      "V =lost sz =x\nK =%41\nV =found sz =y\n\n\n  V   =sp   sz   =z  \n",
      root);
  TRegKey* a = FindKey(root, {"a"}, false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Values.size(), 3u);  // ok, found, sp
  EXPECT_EQ(a->Values.at("ok").Data, "1");
  EXPECT_EQ(a->Values.at("found").Data, "y");
  EXPECT_EQ(a->Values.at("sp").Data, "z");
  // One subkey shows that A was reopened, not duplicated, and that the refused path created
  // nothing.
  EXPECT_EQ(root.SubKeys.size(), 1u);
}

}  // namespace
}  // namespace qel
