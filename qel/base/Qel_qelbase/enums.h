// Shared enumerations and the tables of names by which files store their values.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "qel/platform/graphics/drawtools.h"

namespace qel {

// Enumerations and the tables of names by which files store them

enum TShapeKind : uint8_t { skRectangle, skEllipse, skCircle, skRing };

// A name's position in its table is the member's value: bfStretch is 1 and xmlBkgFill[1] is
// "bfStretch". A new member therefore needs its name at the same place in the table. The
// enumerations are unscoped, so members convert to integers and can index the tables directly.
enum TBkgFill : uint8_t { bfSimple, bfStretch, bfTile };
// Being inline, each table is one object shared by all the sources that include this header.
inline constexpr std::string_view xmlBkgFill[] = {"bfSimple", "bfStretch", "bfTile"};

enum TBoundingBox : uint8_t { bbNone, bbFrame, bbFaces };
inline constexpr std::string_view xmlBoundingBox[] = {"bbNone", "bbFrame", "bbFaces"};

enum TColorScheme : uint8_t { csBWG, csSystem };
inline constexpr std::string_view xmlColorScheme[] = {"csBWG", "csSystem"};

// TDecPSep (decimal separators the scanners accept) is declared with the scanners.

enum TFigType : uint8_t { ftNoFigs, ftNum, ftTime, ftDateTime, ftUserText };
inline constexpr std::string_view xmlFigType[] = {"ftNoFigs", "ftNum", "ftTime", "ftDateTime", "ftUserText"};

// These members share the prefix sct with TRescaleMode further down. Both enumerations put their
// names straight into the namespace, so a new member must differ from the members of either.
enum TScaleType : uint8_t { sctXB, sctXT, sctYL, sctYR };
inline constexpr std::string_view xmlScaleType[] = {"sctXB", "sctXT", "sctYL", "sctYR"};

enum TVerticalAlignment : uint8_t { vaTop, vaCenter, vaBottom };
// The label's XML stores these names in the attribute vert. Renaming an entry would make older
// files fail to match, and the reader then leaves the field as it was.
inline constexpr std::string_view xmlVerticalAlignment[] = {"vaTop", "vaCenter", "vaBottom"};

enum TYearLength : uint8_t { ylNone, ylYY, ylYYYY };
inline constexpr std::string_view xmlYearLength[] = {"ylNone", "ylYY", "ylYYYY"};

enum TDateOrder : uint8_t { doMMDDYY, doDDMMYY, doYYMMDD };
inline constexpr std::string_view xmlDateOrder[] = {"doMMDDYY", "doDDMMYY", "doYYMMDD"};

enum TDateForTime : uint8_t { dtNone, dtOnePerChart, dtOnePerDay, dtAllTicks };
inline constexpr std::string_view xmlDateForTime[] = {"dtNone", "dtOnePerChart", "dtOnePerDay", "dtAllTicks"};

enum TShadowStyle : uint8_t { ssFlying, ssBox };
inline constexpr std::string_view xmlShadowStyle[] = {"ssFlying", "ssBox"};

// DrawFrame draws nothing for fsNone and a single outline for fsSimple; the other four use the
// same lines and differ only in which colour goes where.
enum TFrameStyle : uint8_t { fsNone, fsSimple, fsLowered, fsRaised, fsEmbossed, fsEngraved };
inline constexpr std::string_view xmlFrameStyle[] = {"fsNone",   "fsSimple",   "fsLowered",
                                                     "fsRaised", "fsEmbossed", "fsEngraved"};

enum TDistMode : uint8_t { dmJaccard, dmManhattan, dmEuclid, dmEuclidSqr, dmDice, dmUserDef };
// This table holds readable descriptions instead of the members' own names, but the order must
// still follow the enumeration.
inline constexpr std::string_view DistModeId[] = {"Jaccard coefficient", "Manhattan",        "Euclidean",
                                                  "squared Euclidean",   "Dice coefficient", "user defined"};

enum TTimeFormat : uint8_t { tfHHMMSS, tfHHhMM, tfAMPM };
inline constexpr std::string_view xmlTimeFormat[] = {"tfHHMMSS", "tfHHhMM", "tfAMPM"};

enum TDirection : uint8_t { dirUpward, dirDownward, dirLeftward, dirRightward };
inline constexpr std::string_view xmlDirection[] = {"dirUpward", "dirDownward", "dirLeftward", "dirRightward"};

// Without a table of names, as are TEdgeOp, TAxis and TDims below, so the checks at the end do not
// cover it.
enum TOrientation : uint8_t { orVert, orHoriz };

enum TApplyColRow : uint8_t { apColumns, apRows };
// Despite the different prefix, the entries are the members' own names, as in the xml tables.
inline constexpr std::string_view IDS_APPLYCOLROW[] = {"apColumns", "apRows"};

enum TEdgeOp : uint8_t { eopMin, eopMax, eopSum, eopMean, eopStdDev };

enum TAxis : uint8_t { atXAxis, atYAxis, atZAxis };

enum TDims : uint8_t { dimX, dimY, dimL, dimT };

// The first two values agree with false and true as integers. tsUndefined is 2, so a plain
// conversion to bool would turn it into true; compare with the members instead.
enum TTriState : uint8_t { tsFalse, tsTrue, tsUndefined };

// chBoth is 3, which is also chHoriz | chVert (1 | 2), but the members after it do not continue as
// bit flags: chBox is 5, which is no combination of chCrossBox and chHoriz. Compare for equality.
enum TCrossHMode : uint8_t { chOff, chHoriz, chVert, chBoth, chCrossBox, chBox };
inline constexpr std::string_view xmlCrossHMode[] = {"chOff", "chHoriz", "chVert", "chBoth", "chCrossBox", "chBox"};

// The order is fixed by xmlTxtLblAttachMode, through which the label's XML stores the mode. Here
// too the value for both axes, 3, equals the two single ones combined, 1 | 2.
enum TTxtLblAttachMode : uint8_t { tlamNone, tlamXOnly, tlamYOnly, tlamBoth };
inline constexpr std::string_view xmlTxtLblAttachMode[] = {"tlamNone", "tlamXOnly", "tlamYOnly", "tlamBoth"};

// tlsimple is spelt with a lower-case s, in the files too.
enum TTxtLblMode : uint8_t { tlOff, tlsimple, tlBox, tlUnderline, tlShadow };
inline constexpr std::string_view xmlTxtLblMode[] = {"tlOff", "tlsimple", "tlBox", "tlUnderline", "tlShadow"};

enum TDegreeFormat : uint8_t { dfDeg, dfDegMin, dfDegMinSec, dfNumeric };

// The values index both CSVDELIMITERIDS and CSVDELIMITERS. ResolveCSVDelimiter gives one more than
// the member, 4 for a comma while csvComma is 3, and looks only at the first five characters, so
// inserting a member before csvTab would change which ones it finds.
enum TCSVDelimiters : uint8_t { csvUnknown, csvBlank, csvSemicolon, csvComma, csvColon, csvTab };
inline constexpr std::string_view CSVDELIMITERIDS[] = {"undefined", "blank", "semicolon", "comma", "colon", "tab"};
// csvUnknown has no delimiter character: NUL.
inline constexpr char CSVDELIMITERS[] = {'\0', ' ', ';', ',', ':', '\t'};

enum TZoomPanMode : uint8_t { zpmPan, zpmColZoomLeft, zpmColZoomRight };

// The unknown language is 0, so a zero-initialised variable starts as lgUnknown.
enum TLanguage : uint8_t { lgUnknown, lgEnglish, lgGerman, lgFrench, lgSpanish };
inline constexpr std::string_view xmlLanguage[] = {"lgUnknown", "lgEnglish", "lgGerman", "lgFrench", "lgSpanish"};

// sctUndefined stands last, so its value, 8, is also the number of real modes before it. A new
// mode belongs in front of it, in the table as well.
enum TRescaleMode : uint8_t {
  sctMeanCenter,
  sctStandardize,
  sctConstSum,
  sctConstSquaredSum,
  sctMaxAbs,
  sctRange,
  sctQNormalize,
  sctSquash,
  sctUndefined
};
inline constexpr std::string_view IDS_RESCALEMODE[] = {"sctMeanCenter",      "sctStandardize", "sctConstSum",
                                                       "sctConstSquaredSum", "sctMaxAbs",      "sctRange",
                                                       "sctQNormalize",      "sctSquash",      "sctUndefined"};

// Kind of a stored variable. The member Bool is stored as "bool".
enum TVarKind : uint8_t { rnum, dnum, snum, inum, lnum, Bool, strg };
// "bool" is a keyword and cannot name a member, so this is the entry where the table's text
// differs from the enumeration.
inline constexpr std::string_view xmlVarKind[] = {"rnum", "dnum", "snum", "inum", "lnum", "bool", "strg"};

enum TMouseBoxState : uint8_t { msNormal, msFirstCorner, msRectDraw, msFinished };
inline constexpr std::string_view xmlMouseBoxState[] = {"msNormal", "msFirstCorner", "msRectDraw", "msFinished"};

enum TMouseActMode : uint8_t {
  maNone,
  maPan,
  maPanHoriz,
  maPanVert,
  maPanGrid,
  maRubberBand,
  maZoom,
  maZoomWind,
  maZoomWindPos,
  maZoomDrag,
  maDragCrossH,
  maDragLabel,
  maRotate,
  maRotAndZoom,
  maRotXOnly,
  maRotZOnly,
  maSelectRect,
  maDrawMTrace,
  maZoomPanColors
};
// Seven names to a row, counted from 0: maRotate is 12 and so the sixth name in the second row.
// Inserting a mode shifts all later values, and its name must go in at the same position.
inline constexpr std::string_view xmlMouseActMode[] = {
    "maNone",     "maPan",         "maPanHoriz",   "maPanVert",    "maPanGrid",      "maRubberBand", "maZoom",
    "maZoomWind", "maZoomWindPos", "maZoomDrag",   "maDragCrossH", "maDragLabel",    "maRotate",     "maRotAndZoom",
    "maRotXOnly", "maRotZOnly",    "maSelectRect", "maDrawMTrace", "maZoomPanColors"};

enum TZoomState : uint8_t { zsNormal, zsDrawWin };
inline constexpr std::string_view xmlZoomState[] = {"zsNormal", "zsDrawWin"};

// Horizontal text alignment and font style flags are the platform's (graphics layer); their
// name tables are ours.
inline constexpr std::string_view xmlAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};
// StyleNames turns the index into a TFontStyle, so the order must be that of the platform's
// enumeration, or files would name the wrong styles.
inline constexpr std::string_view xmlFontStyle[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Every name table covers its whole enumeration.
static_assert(std::size(xmlBkgFill) == bfTile + 1);
// The last member's value plus one is the number of members, as values count up from 0: bbFaces is
// 2 and the table has 3 names. Each check must name the last member; after appending one, change
// the check too, or it still passes with the new name absent. The order of the names is not
// tested.
static_assert(std::size(xmlBoundingBox) == bbFaces + 1);
static_assert(std::size(xmlColorScheme) == csSystem + 1);
static_assert(std::size(xmlFigType) == ftUserText + 1);
static_assert(std::size(xmlScaleType) == sctYR + 1);
static_assert(std::size(xmlVerticalAlignment) == vaBottom + 1);
static_assert(std::size(xmlYearLength) == ylYYYY + 1);
static_assert(std::size(xmlDateOrder) == doYYMMDD + 1);
static_assert(std::size(xmlDateForTime) == dtAllTicks + 1);
static_assert(std::size(xmlShadowStyle) == ssBox + 1);
static_assert(std::size(xmlFrameStyle) == fsEngraved + 1);
static_assert(std::size(DistModeId) == dmUserDef + 1);
static_assert(std::size(xmlTimeFormat) == tfAMPM + 1);
static_assert(std::size(xmlDirection) == dirRightward + 1);
static_assert(std::size(IDS_APPLYCOLROW) == apRows + 1);
static_assert(std::size(xmlCrossHMode) == chBox + 1);
static_assert(std::size(xmlTxtLblAttachMode) == tlamBoth + 1);
static_assert(std::size(xmlTxtLblMode) == tlShadow + 1);
static_assert(std::size(CSVDELIMITERIDS) == csvTab + 1);
// Both CSV tables are tested against csvTab, so the characters and their descriptions cannot
// differ in number.
static_assert(std::size(CSVDELIMITERS) == csvTab + 1);
static_assert(std::size(xmlLanguage) == lgSpanish + 1);
static_assert(std::size(IDS_RESCALEMODE) == sctUndefined + 1);
static_assert(std::size(xmlVarKind) == strg + 1);
static_assert(std::size(xmlMouseBoxState) == msFinished + 1);
static_assert(std::size(xmlMouseActMode) == maZoomPanColors + 1);
static_assert(std::size(xmlZoomState) == zsDrawWin + 1);
// This enumeration and the next belong to the platform, so a change in the value of their last
// members shows up here as a compile error.
static_assert(std::size(xmlAlignment) == taCenter + 1);
static_assert(std::size(xmlFontStyle) == fsStrikeOut + 1);

}  // namespace qel
