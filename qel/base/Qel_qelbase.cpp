/*
 * Defines the process-wide progress and abort globals, sets the progress value to zero when the
 * unit starts, and checks at compile time that the name tables match their enumerations in length.
 */
#include "qel/base/Qel_qelbase.h"

#include <iterator>

namespace qel {

// Constant initialisation gives these globals their values before any dynamic initialiser runs, so
// start-up code elsewhere can already use them.
constinit std::atomic<double> ProcStat{0.0};
constinit double LastProcStat = 0.0;
constinit std::atomic<bool> AbortMathProc{false};
constinit FeedBackProcType MathFeedBackProc = nullptr;

namespace {
// Only ProcStat is set here; the other three globals keep what they hold at that moment.
void InitUnit() { ProcStat.store(0.0); }
}  // namespace

// The name tables are static data: nothing to release at shut-down.
constinit TUnitLifecycle Qel_qelbase_Unit{InitUnit, nullptr};

// Every name table covers its whole enumeration.
static_assert(std::size(xmlBkgFill) == bfTile + 1);
// The last enumerator plus one is the number of entries as long as the values run from 0 without
// gaps. An enumerator appended later has to be named in the check too, or the old length still
// passes.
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
static_assert(std::size(CSVDELIMITERS) == csvTab + 1);
static_assert(std::size(xmlLanguage) == lgSpanish + 1);
static_assert(std::size(IDS_RESCALEMODE) == sctUndefined + 1);
static_assert(std::size(xmlVarKind) == strg + 1);
static_assert(std::size(xmlMouseBoxState) == msFinished + 1);
static_assert(std::size(xmlMouseActMode) == maZoomPanColors + 1);
static_assert(std::size(xmlZoomState) == zsDrawWin + 1);
static_assert(std::size(xmlAlignment) == taCenter + 1);
static_assert(std::size(xmlFontStyle) == fsStrikeOut + 1);
// LanguageID is measured in its inner dimension: each of its rows has one entry per language.
static_assert(std::size(MonthShort) == lgSpanish + 1 && std::size(LanguageID[0]) == lgSpanish + 1);

}  // namespace qel
