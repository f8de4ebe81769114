/*
 * Checks the constant text tables and the lookup of HTML entities. One loop walks the tables as
 * flat spans and holds their entries to a stated capacity. The other tests pin single cells,
 * reached by language index or by character code.
 */
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix.h"

namespace qel {
namespace {

TEST(QelBaseTables, EntriesFitTheirCapacity) {
  struct Case {
    const char* Name;
    // The two-dimensional tables come as a pointer to their first cell and a total cell count, so
    // 5 * 12 walks 60 cells.
    std::span<const std::string_view> Entries;
    size_t Capacity;
  } cases[] = {
      {"MonthShort", {&MonthShort[0][0], 5 * 12}, 4},
      {"MonthLong", {&MonthLong[0][0], 5 * 12}, 10},
      {"WeekDayShort", {&WeekDayShort[0][0], 5 * 7}, 3},
      {"WeekDayLong", {&WeekDayLong[0][0], 5 * 7}, 10},
      {"NumWords", {&NumWords[0][0], 5 * 13}, 6},
      {"LanguageID", {&LanguageID[0][0], 5 * 5}, 15},
      {"ISO639_2Char", ISO639_2Char, 2},
      {"ISO639_3Char", ISO639_3Char, 3},
      {"HTMLLat1Entities", HTMLLat1Entities, 8},
  };
  for (const Case& c : cases)
    for (std::string_view s : c.Entries) {
      EXPECT_FALSE(s.empty()) << c.Name;
      EXPECT_LE(s.size(), c.Capacity) << c.Name << ": " << s;
    }
}

TEST(QelBaseTables, LanguageIdUnknownRowAndColumn) {
  for (int lg = lgUnknown; lg <= lgSpanish; ++lg) {
    EXPECT_EQ(LanguageID[lgUnknown][lg], "???");
    EXPECT_EQ(LanguageID[lg][lgUnknown], "???");
  }
  // The literal is split because a hex escape takes in following hex digits, and the "a" of "ais"
  // is one.
  EXPECT_EQ(LanguageID[lgFrench][lgFrench],
            "fran\xE7"
            "ais");
}

TEST(QelBaseTables, HtmlEntitiesByCode) {
  EXPECT_EQ(HTMLLat1Entity(159), "");
  EXPECT_EQ(HTMLLat1Entity(160), "&nbsp;");
  EXPECT_EQ(HTMLLat1Entity(0xD7), "&times;");  // the two non-letters amid the letters
  EXPECT_EQ(HTMLLat1Entity(0xF7), "&divide;");
  EXPECT_EQ(HTMLLat1Entity(255), "&yuml;");
  for (std::string_view s : HTMLLat1Entities) EXPECT_TRUE(s.front() == '&' && s.back() == ';') << s;
}

}  // namespace
}  // namespace qel
