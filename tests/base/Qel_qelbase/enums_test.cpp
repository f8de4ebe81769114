/*
 * Checks the name tables that are indexed by enumerators. One test pins single entries by their
 * enumerator, the other requires the names within each listed table to be distinct. Both only read
 * the tables, so neither depends on the other or on any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix.h"

namespace qel {
namespace {

TEST(QelBaseNames, EntriesThatDifferFromMemberNames) {
  EXPECT_EQ(xmlVarKind[Bool], "bool");
  EXPECT_EQ(xmlTxtLblMode[tlsimple], "tlsimple");
  // The unknown delimiter is the NUL character, yet its entry in the ID table is still a readable
  // word.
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
    // The set merges equal names, so three entries with one repeated give 2 against 3. front() is
    // evaluated only on a mismatch, which an empty table cannot produce.
    const std::set<std::string_view> distinct(t.begin(), t.end());
    EXPECT_EQ(distinct.size(), t.size()) << "table starting with " << t.front();
  }
}

}  // namespace
}  // namespace qel
