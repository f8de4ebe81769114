// Types shared by every unit and package: dynamic arrays, small records, enumerations with the
// name tables that files store them by, event types, the root exception, the calendar and
// language tables, and the process-wide progress and abort globals.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/types.h"
#include "qel/platform/rtl/unitinit.h"
#include "qel/platform/rtl/variant.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// Short strings

// Text of at most N bytes; longer text is cut on assignment. File formats that store a short
// string write its own layout (length byte, then N bytes); this class only keeps the limit.
template <size_t N>
class TShortString {
 public:
  static constexpr size_t Capacity = N;

  TShortString() = default;
  TShortString(std::string_view s) : FText(s.substr(0, std::min(s.size(), N))) {}  // NOLINT
  TShortString(const std::string& s) : TShortString(std::string_view(s)) {}        // NOLINT
  TShortString(const char* s) : TShortString(std::string_view(s)) {}               // NOLINT

  TShortString& operator=(std::string_view s) {
    FText.assign(s.substr(0, std::min(s.size(), N)));
    return *this;
  }
  TShortString& operator=(const std::string& s) { return *this = std::string_view(s); }
  TShortString& operator=(const char* s) { return *this = std::string_view(s); }

  const std::string& str() const { return FText; }
  operator const std::string&() const { return FText; }  // NOLINT: implicit on purpose
  operator std::string_view() const { return FText; }    // NOLINT: implicit on purpose
  size_t size() const { return FText.size(); }
  bool empty() const { return FText.empty(); }

  friend bool operator==(const TShortString& a, std::string_view b) { return a.FText == b; }

 private:
  std::string FText;
};

using TNameStr = TShortString<50>;

// ---------------------------------------------------------------------------------------------
// Records

struct QELFUNDIX_EXPORT TPointDouble {
  double X = 0;
  double Y = 0;
  friend constexpr bool operator==(const TPointDouble&, const TPointDouble&) = default;
};

// Four doubles; the corner accessors read and write the pairs (Left, Top) and (Right, Bottom).
struct QELFUNDIX_EXPORT TRectDouble {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;

  constexpr TPointDouble TopLeft() const { return {Left, Top}; }
  constexpr TPointDouble BottomRight() const { return {Right, Bottom}; }
  constexpr void SetTopLeft(const TPointDouble& p) {
    Left = p.X;
    Top = p.Y;
  }
  constexpr void SetBottomRight(const TPointDouble& p) {
    Right = p.X;
    Bottom = p.Y;
  }
  friend constexpr bool operator==(const TRectDouble&, const TRectDouble&) = default;
};

// Kept in arrays by several packages, so the layout is fixed: X, Y, Flag, 2 bytes padding, Color.
struct QELFUNDIX_EXPORT TColoredPoint {
  double X = 0;
  double Y = 0;
  uint16_t Flag = 0;
  TColor Color = 0;
};

// Column, row, layer and time slot of a four-dimensional matrix cell.
struct QELFUNDIX_EXPORT TCellPosition4D {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t L = 0;
  int32_t T = 0;
  friend constexpr bool operator==(const TCellPosition4D&, const TCellPosition4D&) = default;
};

static_assert(sizeof(TPointDouble) == 16 && sizeof(TRectDouble) == 32);
static_assert(sizeof(TColoredPoint) == 24 && offsetof(TColoredPoint, Flag) == 16 &&
              offsetof(TColoredPoint, Color) == 20);
static_assert(sizeof(TCellPosition4D) == 16);

// Corners of a quadrilateral.
using TQuad = std::array<TPoint, 4>;

using TBuf4096 = std::array<uint8_t, 4096>;
using TBuf16K = std::array<uint8_t, 16384>;
// Element type for addressing a raw memory block byte by byte: use a TDataBuffer* into the block.
using TDataBuffer = uint8_t;

// ---------------------------------------------------------------------------------------------
// Dynamic arrays (0-based; multi-dimensional arrays are arrays of columns, [column][row]...)

using TDoubleArray = std::vector<double>;
using TDouble2DArray = std::vector<TDoubleArray>;
using TDouble3DArray = std::vector<TDouble2DArray>;
using TDouble4DArray = std::vector<TDouble3DArray>;
// The same type as TDouble3DArray; the name says the array holds separate 2D arrays.
using TArrayOfDouble2DArray = std::vector<TDouble2DArray>;
using TSingleArray = std::vector<float>;
using TIntArray = std::vector<int32_t>;
using TInt2DArray = std::vector<TIntArray>;
using TInt3DArray = std::vector<TInt2DArray>;
using TInt4DArray = std::vector<TInt3DArray>;
using TBoolArray = std::vector<Boolean>;  // one byte per element, never a bit set
using TBool2DArray = std::vector<TBoolArray>;
using TStrArray = std::vector<std::string>;
using TStr2DArray = std::vector<TStrArray>;
using TVariantArray = std::vector<Variant>;
using TPDblArray = std::vector<TPointDouble>;
using TPIntArray = std::vector<TPoint>;
using TBytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------------------------
// Enumerations and the tables of names by which files store them

enum TShapeKind : uint8_t { skRectangle, skEllipse, skCircle, skRing };

enum TBkgFill : uint8_t { bfSimple, bfStretch, bfTile };
inline constexpr std::string_view xmlBkgFill[] = {"bfSimple", "bfStretch", "bfTile"};

enum TBoundingBox : uint8_t { bbNone, bbFrame, bbFaces };
inline constexpr std::string_view xmlBoundingBox[] = {"bbNone", "bbFrame", "bbFaces"};

enum TColorScheme : uint8_t { csBWG, csSystem };
inline constexpr std::string_view xmlColorScheme[] = {"csBWG", "csSystem"};

// TDecPSep (decimal separators the scanners accept) is declared with the scanners.

enum TFigType : uint8_t { ftNoFigs, ftNum, ftTime, ftDateTime, ftUserText };
inline constexpr std::string_view xmlFigType[] = {"ftNoFigs", "ftNum", "ftTime", "ftDateTime", "ftUserText"};

enum TScaleType : uint8_t { sctXB, sctXT, sctYL, sctYR };
inline constexpr std::string_view xmlScaleType[] = {"sctXB", "sctXT", "sctYL", "sctYR"};

enum TVerticalAlignment : uint8_t { vaTop, vaCenter, vaBottom };
inline constexpr std::string_view xmlVerticalAlignment[] = {"vaTop", "vaCenter", "vaBottom"};

enum TYearLength : uint8_t { ylNone, ylYY, ylYYYY };
inline constexpr std::string_view xmlYearLength[] = {"ylNone", "ylYY", "ylYYYY"};

enum TDateOrder : uint8_t { doMMDDYY, doDDMMYY, doYYMMDD };
inline constexpr std::string_view xmlDateOrder[] = {"doMMDDYY", "doDDMMYY", "doYYMMDD"};

enum TDateForTime : uint8_t { dtNone, dtOnePerChart, dtOnePerDay, dtAllTicks };
inline constexpr std::string_view xmlDateForTime[] = {"dtNone", "dtOnePerChart", "dtOnePerDay", "dtAllTicks"};

enum TShadowStyle : uint8_t { ssFlying, ssBox };
inline constexpr std::string_view xmlShadowStyle[] = {"ssFlying", "ssBox"};

enum TFrameStyle : uint8_t { fsNone, fsSimple, fsLowered, fsRaised, fsEmbossed, fsEngraved };
inline constexpr std::string_view xmlFrameStyle[] = {"fsNone",   "fsSimple",   "fsLowered",
                                                     "fsRaised", "fsEmbossed", "fsEngraved"};

enum TDistMode : uint8_t { dmJaccard, dmManhattan, dmEuclid, dmEuclidSqr, dmDice, dmUserDef };
inline constexpr std::string_view DistModeId[] = {"Jaccard coefficient", "Manhattan",        "Euclidean",
                                                  "squared Euclidean",   "Dice coefficient", "user defined"};

enum TTimeFormat : uint8_t { tfHHMMSS, tfHHhMM, tfAMPM };
inline constexpr std::string_view xmlTimeFormat[] = {"tfHHMMSS", "tfHHhMM", "tfAMPM"};

enum TDirection : uint8_t { dirUpward, dirDownward, dirLeftward, dirRightward };
inline constexpr std::string_view xmlDirection[] = {"dirUpward", "dirDownward", "dirLeftward", "dirRightward"};

enum TOrientation : uint8_t { orVert, orHoriz };

enum TApplyColRow : uint8_t { apColumns, apRows };
inline constexpr std::string_view IDS_APPLYCOLROW[] = {"apColumns", "apRows"};

enum TEdgeOp : uint8_t { eopMin, eopMax, eopSum, eopMean, eopStdDev };

enum TAxis : uint8_t { atXAxis, atYAxis, atZAxis };

enum TDims : uint8_t { dimX, dimY, dimL, dimT };

enum TTriState : uint8_t { tsFalse, tsTrue, tsUndefined };

enum TCrossHMode : uint8_t { chOff, chHoriz, chVert, chBoth, chCrossBox, chBox };
inline constexpr std::string_view xmlCrossHMode[] = {"chOff", "chHoriz", "chVert", "chBoth", "chCrossBox", "chBox"};

enum TTxtLblAttachMode : uint8_t { tlamNone, tlamXOnly, tlamYOnly, tlamBoth };
inline constexpr std::string_view xmlTxtLblAttachMode[] = {"tlamNone", "tlamXOnly", "tlamYOnly", "tlamBoth"};

// tlsimple is spelt with a lower-case s, in the files too.
enum TTxtLblMode : uint8_t { tlOff, tlsimple, tlBox, tlUnderline, tlShadow };
inline constexpr std::string_view xmlTxtLblMode[] = {"tlOff", "tlsimple", "tlBox", "tlUnderline", "tlShadow"};

enum TDegreeFormat : uint8_t { dfDeg, dfDegMin, dfDegMinSec, dfNumeric };

enum TCSVDelimiters : uint8_t { csvUnknown, csvBlank, csvSemicolon, csvComma, csvColon, csvTab };
inline constexpr std::string_view CSVDELIMITERIDS[] = {"undefined", "blank", "semicolon", "comma", "colon", "tab"};
// csvUnknown has no delimiter character: NUL.
inline constexpr char CSVDELIMITERS[] = {'\0', ' ', ';', ',', ':', '\t'};

enum TZoomPanMode : uint8_t { zpmPan, zpmColZoomLeft, zpmColZoomRight };

enum TLanguage : uint8_t { lgUnknown, lgEnglish, lgGerman, lgFrench, lgSpanish };
inline constexpr std::string_view xmlLanguage[] = {"lgUnknown", "lgEnglish", "lgGerman", "lgFrench", "lgSpanish"};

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
inline constexpr std::string_view xmlMouseActMode[] = {
    "maNone",     "maPan",         "maPanHoriz",   "maPanVert",    "maPanGrid",      "maRubberBand", "maZoom",
    "maZoomWind", "maZoomWindPos", "maZoomDrag",   "maDragCrossH", "maDragLabel",    "maRotate",     "maRotAndZoom",
    "maRotXOnly", "maRotZOnly",    "maSelectRect", "maDrawMTrace", "maZoomPanColors"};

enum TZoomState : uint8_t { zsNormal, zsDrawWin };
inline constexpr std::string_view xmlZoomState[] = {"zsNormal", "zsDrawWin"};

// Horizontal text alignment and font style flags; the graphics layer reuses these two.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
inline constexpr std::string_view xmlAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
inline constexpr std::string_view xmlFontStyle[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// ---------------------------------------------------------------------------------------------
// HTML 4 Latin-1 character entity references for the codes 160 .. 255 (index 0 is code 160)

inline constexpr std::string_view HTMLLat1Entities[96] = {
    "&nbsp;",   "&iexcl;",  "&cent;",   "&pound;",  "&curren;", "&yen;",    "&brvbar;", "&sect;",   "&uml;",
    "&copy;",   "&ordf;",   "&laquo;",  "&not;",    "&shy;",    "&reg;",    "&macr;",   "&deg;",    "&plusmn;",
    "&sup2;",   "&sup3;",   "&acute;",  "&micro;",  "&para;",   "&middot;", "&cedil;",  "&sup1;",   "&ordm;",
    "&raquo;",  "&frac14;", "&frac12;", "&frac34;", "&iquest;", "&Agrave;", "&Aacute;", "&Acirc;",  "&Atilde;",
    "&Auml;",   "&Aring;",  "&AElig;",  "&Ccedil;", "&Egrave;", "&Eacute;", "&Ecirc;",  "&Euml;",   "&Igrave;",
    "&Iacute;", "&Icirc;",  "&Iuml;",   "&ETH;",    "&Ntilde;", "&Ograve;", "&Oacute;", "&Ocirc;",  "&Otilde;",
    "&Ouml;",   "&times;",  "&Oslash;", "&Ugrave;", "&Uacute;", "&Ucirc;",  "&Uuml;",   "&Yacute;", "&THORN;",
    "&szlig;",  "&agrave;", "&aacute;", "&acirc;",  "&atilde;", "&auml;",   "&aring;",  "&aelig;",  "&ccedil;",
    "&egrave;", "&eacute;", "&ecirc;",  "&euml;",   "&igrave;", "&iacute;", "&icirc;",  "&iuml;",   "&eth;",
    "&ntilde;", "&ograve;", "&oacute;", "&ocirc;",  "&otilde;", "&ouml;",   "&divide;", "&oslash;", "&ugrave;",
    "&uacute;", "&ucirc;",  "&uuml;",   "&yacute;", "&thorn;",  "&yuml;"};

// Entity reference of a Windows-1252 code; empty below 160.
constexpr std::string_view HTMLLat1Entity(unsigned char Code) {
  return Code >= 160 ? HTMLLat1Entities[Code - 160] : std::string_view();
}

// ---------------------------------------------------------------------------------------------
// Calendar and language tables, indexed [TLanguage][0-based item]: months from January,
// weekdays from Monday, number words from 0. Text is Windows-1252; the literals are split where
// a hex escape would otherwise swallow the next letter.

inline constexpr std::string_view MonthShort[5][12] = {
    {"M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M10", "M11", "M12"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"J\xE4n", "Feb", "M\xE4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"jan", "f\xE9v", "mar", "avr", "mai", "juin", "jul", "ao\xFB", "sep", "oct", "nov",
     "d\xE9"
     "c"},
    {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"}};

inline constexpr std::string_view MonthLong[5][12] = {
    {"M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M10", "M11", "M12"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"},
    {"J\xE4nner", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"janvier", "f\xE9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\xFBt", "septembre", "octobre", "novembre",
     "d\xE9"
     "cembre"},
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
     "diciembre"}};

inline constexpr std::string_view WeekDayShort[5][7] = {{"D01", "D02", "D03", "D04", "D05", "D06", "D07"},
                                                        {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
                                                        {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
                                                        {"lun", "mar", "mer", "jeu", "ven", "sam", "dim"},
                                                        {"lun", "mar", "mie", "jue", "vie", "sab", "dom"}};

inline constexpr std::string_view WeekDayLong[5][7] = {
    {"D01", "D02", "D03", "D04", "D05", "D06", "D07"},
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
    {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
    {"lunes", "martes", "mi\xE9rcoles", "jueves", "viernes",
     "s\xE1"
     "bado",
     "domingo"}};

inline constexpr std::string_view NumWords[5][13] = {
    {"N00", "N01", "N02", "N03", "N04", "N05", "N06", "N07", "N08", "N09", "N10", "N11", "N12"},
    {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"},
    {"null", "eins", "zwei", "drei", "vier", "f\xFCnf", "sechs", "sieben", "acht", "neun", "zehn", "elf", "zw\xF6lf"},
    {"z\xE9ro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze", "douze"},
    {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve", "diez", "once", "doce"}};

// [language of the text][language named]
inline constexpr std::string_view LanguageID[5][5] = {{"???", "???", "???", "???", "???"},
                                                      {"???", "English", "German", "French", "Spanish"},
                                                      {"???", "englisch", "deutsch", "franz\xF6sisch", "spanisch"},
                                                      {"???", "anglais", "allemand",
                                                       "fran\xE7"
                                                       "ais",
                                                       "espagnol"},
                                                      {"???", "ingl\xE9s", "alem\xE1n", "franc\xE9s", "espa\xF1ol"}};

inline constexpr std::string_view ISO639_2Char[5] = {"??", "en", "de", "fr", "es"};
// ISO 639-2 bibliographic codes.
inline constexpr std::string_view ISO639_3Char[5] = {"???", "eng", "ger", "fre", "spa"};

// ---------------------------------------------------------------------------------------------
// Events and feedback procedures

// ExchgWhat: 0 elements, 1 columns, 2 rows; first .. last is the range being sorted.
using TSortExchgEvent =
    std::function<void(TObject* Sender, uint8_t ExchgWhat, int index1, int index2, int first, int last)>;
using TExportTextEvent = std::function<void(TObject* Sender, int mode, int index, std::string& OutText)>;
using TOnPercentDoneEvent = std::function<void(TObject* Sender, int PercentDone)>;
using TOnCheckAbortEvent = std::function<void(TObject* Sender, bool& Abort)>;
using TZoomPanEvent = std::function<void(TObject* Sender)>;
using TSelectRectEvent =
    std::function<void(TObject* Sender, int Layer, double LoX, double LoY, double HiX, double HiY)>;
using TOnRubberBandActionEvent = std::function<void(TObject* Sender, const TPoint& APoint)>;

using FeedBackProcType = void (*)(double StateCnt);
using TFeedbackProc = void (*)(TObject* Sender, double StateCnt, double PercentDone);

// ---------------------------------------------------------------------------------------------
// Root of the library's exception family.

QEL_EXCEPTION_CLASS(QELFUNDIX_EXPORT, EQELError, Exception);

// ---------------------------------------------------------------------------------------------
// Progress and abort, shared by every package of the process.
//
// After each outer step a long computation adds 1 to ProcStat, calls MathFeedBackProc (when
// set) with the new value and, if it polls, stops when AbortMathProc is set. ProcStat only
// grows: it is never reset per computation. It is atomic because some computations add to it
// from worker threads.

extern QELFUNDIX_EXPORT std::atomic<double> ProcStat;
extern QELFUNDIX_EXPORT double LastProcStat;  // unused; kept beside ProcStat for hosts that read it
extern QELFUNDIX_EXPORT std::atomic<bool> AbortMathProc;
extern QELFUNDIX_EXPORT FeedBackProcType MathFeedBackProc;  // nullptr: none assigned

// Start-up of this unit (run by the qelfundix package): the first one sets ProcStat to 0.
extern QELFUNDIX_EXPORT TUnitLifecycle Qel_qelbase_Unit;

}  // namespace qel
