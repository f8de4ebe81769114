/*
 * Checks the base unit's global state, its name and text tables, and its small value types. The
 * global tests share one process-wide progress counter, so the test that changes it must put it
 * back. The table tests walk whole arrays through spans, which lets tables of different lengths
 * and dimensions go through one loop. The type tests cover truncation on assignment, corner access
 * and the exception hierarchy.
 */
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix.h"

namespace qel {
namespace {

TEST(QelBaseGlobals, StateAfterStartUp) {
  EXPECT_LT(Qel_qelbase_Unit.Counter(), 0);  // the package load ran the unit
  EXPECT_EQ(ProcStat.load(), 0.0);
  EXPECT_EQ(LastProcStat, 0.0);
  EXPECT_FALSE(AbortMathProc.load());
  EXPECT_EQ(MathFeedBackProc, nullptr);
}

TEST(QelBaseGlobals, SecondPackageLoadKeepsProgress) {
  // A non-zero value is set before the second load, because a repeated start-up that cleared the
  // counter would go unnoticed at 0.
  ProcStat = 5.0;
  qelfundix_Initialize();  // as a second package requiring qelfundix would
  EXPECT_EQ(ProcStat.load(), 5.0);
  // Balances the extra initialize call above; the unit must still count as initialized afterwards,
  // hence the negative counter check.
  qelfundix_Finalize();
  EXPECT_EQ(ProcStat.load(), 5.0);
  EXPECT_LT(Qel_qelbase_Unit.Counter(), 0);
  // StateAfterStartUp expects 0 in the same process, so the value must not leak when tests are
  // repeated or shuffled.
  ProcStat = 0.0;
}

TEST(QelBaseNames, EntriesThatDifferFromMemberNames) {
  EXPECT_EQ(xmlVarKind[Bool], "bool");
  EXPECT_EQ(xmlTxtLblMode[tlsimple], "tlsimple");
  EXPECT_EQ(CSVDELIMITERS[csvUnknown], '\0');
  EXPECT_EQ(CSVDELIMITERS[csvTab], '\t');
  EXPECT_EQ(CSVDELIMITERIDS[csvUnknown], "undefined");
  EXPECT_EQ(DistModeId[dmJaccard], "Jaccard coefficient");
  EXPECT_EQ(DistModeId[dmEuclidSqr], "squared Euclidean");
  EXPECT_EQ(DistModeId[dmUserDef], "user defined");
  EXPECT_EQ(xmlAlignment[taCenter], "taCenter");
  EXPECT_EQ(xmlFontStyle[fsStrikeOut], "fsStrikeOut");
}

// Readers map a stored name back to its member, so no table may hold a name twice.
TEST(QelBaseNames, NoTableRepeatsAName) {
  const std::span<const std::string_view> tables[] = {
      xmlBkgFill,          xmlBoundingBox, xmlColorScheme,  xmlFigType,      xmlScaleType,     xmlVerticalAlignment,
      xmlYearLength,       xmlDateOrder,   xmlDateForTime,  xmlShadowStyle,  xmlFrameStyle,    DistModeId,
      xmlTimeFormat,       xmlDirection,   IDS_APPLYCOLROW, xmlCrossHMode,   xmlTxtLblMode,    CSVDELIMITERIDS,
      xmlTxtLblAttachMode, xmlLanguage,    IDS_RESCALEMODE, xmlVarKind,      xmlMouseBoxState, xmlMouseActMode,
      xmlZoomState,        xmlAlignment,   xmlFontStyle,    HTMLLat1Entities};
  for (const auto& t : tables) {
    const std::set<std::string_view> distinct(t.begin(), t.end());
    EXPECT_EQ(distinct.size(), t.size()) << "table starting with " << t.front();
  }
}

TEST(QelBaseTables, EntriesFitTheirCapacity) {
  // Two-dimensional tables are passed as a pointer to their first element plus a total length,
  // such as 5 * 12 = 60 names. These lengths are written by hand and must follow the array
  // dimensions.
  struct Case {
    const char* Name;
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
  // The loop runs over the enumerators as integers and checks row and column together, so the
  // corner entry is compared twice.
  for (int lg = lgUnknown; lg <= lgSpanish; ++lg) {
    EXPECT_EQ(LanguageID[lgUnknown][lg], "???");
    EXPECT_EQ(LanguageID[lg][lgUnknown], "???");
  }
  // The literal is split because a hex escape takes in all hex digits that follow, and the "a" of
  // "ais" would become part of it.
  EXPECT_EQ(LanguageID[lgFrench][lgFrench],
            "fran\xE7"
            "ais");
}

TEST(QelBaseTables, HtmlEntitiesByCode) {
  // 159 lies just below the first code with an entity and gives empty text; 255 is the last code
  // checked.
  EXPECT_EQ(HTMLLat1Entity(159), "");
  EXPECT_EQ(HTMLLat1Entity(160), "&nbsp;");
  EXPECT_EQ(HTMLLat1Entity(0xD7), "&times;");  // the two non-letters amid the letters
  EXPECT_EQ(HTMLLat1Entity(0xF7), "&divide;");
  EXPECT_EQ(HTMLLat1Entity(255), "&yuml;");
  for (std::string_view s : HTMLLat1Entities) EXPECT_TRUE(s.front() == '&' && s.back() == ';') << s;
}

TEST(QelBaseTypes, ShortStringCutsOnAssignment) {
  const std::string fifty(50, 'a');
  // 52 characters are assigned and the last two are dropped, leaving the 50 that fit.
  TNameStr n = fifty + "bc";
  EXPECT_EQ(n.str(), fifty);
  n = "short";
  EXPECT_EQ(n, "short");
  // One character below the limit, so nothing may be cut.
  n = std::string_view(fifty).substr(0, 49);
  EXPECT_EQ(n.size(), 49u);
  TShortString<0> none = "x";
  EXPECT_TRUE(none.empty());
  // Equal addresses show that the conversion refers to the stored string itself and not to a
  // temporary copy.
  const std::string& asString = n;
  EXPECT_EQ(&asString, &n.str());
}

TEST(QelBaseTypes, RectCorners) {
  TRectDouble r{1, 2, 3, 4};
  EXPECT_EQ(r.TopLeft(), (TPointDouble{1, 2}));
  EXPECT_EQ(r.BottomRight(), (TPointDouble{3, 4}));
  // Each setter may change only its own corner; the final comparison of all four coordinates would
  // expose a mix-up.
  r.SetTopLeft({-1, -2});
  r.SetBottomRight({5, 6});
  EXPECT_EQ(r, (TRectDouble{-1, -2, 5, 6}));
}

TEST(QelBaseTypes, EQELErrorIsAnException) {
  // Catching by the base type is the point: an error not derived from Exception would escape the
  // handler and fail the test.
  try {
    throw EQELError("Factorial: negative argument");
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Factorial: negative argument");
  }
}

}  // namespace
}  // namespace qel
