// The map control's exception class and the types its topics share: calibration models and
// records, corners, zoom ring entries, landmark records, events and the geographic tag list.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "qel/base/Qel_qelbase.h"
#include "qel/geo/Qel_geobasics/unit.h"
#include "qel/geo/qelterrix_export.h"
#include "qel/platform/graphics/drawtools.h"
#include "qel/platform/rtl/datetime.h"

namespace qel {

class TCanvas;

// Raised by TGeoMap with the component message ("Component \"GeoMap1\": reason"), and by
// ParseCalibData with "ParseCalibData: reason".
QEL_EXCEPTION_CLASS(QELTERRIX_EXPORT, EQELGeoMapError, EQELError);

// Calibration models; files store them by CalibModelNames.
enum TCalibModel : uint8_t {
  cmParabolicIp,
  cmBiquadraticPn,
  cmConicConformal,
  cmMillerCylindrical,
  cmEquiRect,
  cmUTM,
  cmUndefined
};
inline constexpr std::array<std::string_view, 7> CalibModelNames = {
    "parabolicip", "biquadraticpn", "conicconformal", "millercylindrical", "equirect", "utm", "undefined"};

enum TGratLineKind : uint8_t { gtlMeridian, gtlParallel };

// Limits of a calibration record.
inline constexpr int kMaxCalLines = 25;
inline constexpr int kMaxCalPointsPerLine = 10;
inline constexpr int kMaxCalQuads = 200;

// A known position (for cmUTM the northing in Latitude and the easting in Longitude, metres)
// and the map-image pixel where it lies.
struct QELTERRIX_EXPORT TCalQuad {
  double Latitude = 0.0;
  double Longitude = 0.0;
  int32_t MapX = 0;
  int32_t MapY = 0;
  friend bool operator==(const TCalQuad&, const TCalQuad&) = default;
};

// A map-image pixel.
struct QELTERRIX_EXPORT TCalPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TCalPoint&, const TCalPoint&) = default;
};

// A graticule line drawn on the map: point j (1-based) is CalPoints[j - 1].
struct QELTERRIX_EXPORT TCalibLine {
  TGratLineKind LineType = gtlMeridian;
  double LineValue = 0.0;
  int32_t NumPoints = 0;
  std::array<TCalPoint, kMaxCalPointsPerLine> CalPoints{};
};

struct QELTERRIX_EXPORT TCoords {
  double Latit = 0.0;
  double Longit = 0.0;
  friend bool operator==(const TCoords&, const TCoords&) = default;
};

enum TCorners : uint8_t { gcoTopLeft, gcoBottomLeft, gcoBottomRight, gcoTopRight };
using TCornerArray = std::array<TCoords, 4>;

// The calibration of one map. Line i (1-based) is CalLines[i - 1], quad i is CalQuads[i - 1].
struct QELTERRIX_EXPORT TCalibData {
  std::string MapFName;
  std::string Caption;
  TCornerArray Corners{};
  double Resolution = 0.0;  // metres per map pixel along the middle row
  int32_t NumCalLines = 0;
  std::array<TCalibLine, kMaxCalLines> CalLines{};
  int32_t NumCalQuads = 0;
  std::array<TCalQuad, kMaxCalQuads> CalQuads{};
  int32_t UTMZone = 0;  // 1 .. 60; -1 after clearing
  bool UTMSouth = false;
  TGeoEllipsoid Ellipsoid = gelWGS84;
};

enum TShowGrat : uint8_t { sgNone, sgPoints, sgLines, sgPointsAndLines, sgUTMGrid, sgPointsAndUTMGrid };

// A view of the zoom history: the top-left map pixel and the magnification; all zero = empty.
struct QELTERRIX_EXPORT TgmZoomStackEntry {
  int32_t Left = 0;
  int32_t Top = 0;
  double MagF = 0.0;
  friend bool operator==(const TgmZoomStackEntry&, const TgmZoomStackEntry&) = default;
};

using TRenderEvent = std::function<void(TObject* Sender, TCanvas* Canvas)>;
using TMapImgRequestEvent = std::function<void(TObject* Sender, std::string& FileName)>;
// Called by the synthetic-map routines so that the host can draw on the new map.
using TOnDrawMapDataEvent = void (*)(TObject* Sender, TCanvas* MapCanvas, double LatLow, double LongLow, double LatHigh,
                                     double LongHigh, int Wid, int Hgt);

// ---------------------------------------------------------------------------------------------
// Landmarks

enum TLandMarkElement : uint8_t {
  lmPlus,
  lmSquare,
  lmTriangle,
  lmCircle,
  lmArrowFrom,
  lmArrowTo,
  lmCrossBox,
  lmSpade,
  lmCross,
  lmUserDef
};
inline constexpr std::array<std::string_view, 10> LMTypeNames = {
    "Plus", "Square", "Triangle", "Circle", "ArrowFrom", "ArrowTo", "CrossBox", "Spade", "Cross", "User-Defined"};

using TLMIdentifier = TShortString<15>;
using TLMText = TShortString<80>;

struct QELTERRIX_EXPORT TSymbolProperties {
  TLandMarkElement Kind = lmPlus;
  int32_t Size = 0;  // half the symbol's extent in pixels
  TColor FGColor = 0;
  TColor BGColor = 0;
  bool Transparent = false;
  int32_t Direction = 0;  // degrees clockwise from straight up
  int32_t Length = 0;     // arrow length in pixels
};

struct QELTERRIX_EXPORT TLMTextProperties {
  TLMText Text;
  int32_t Size = 0;
  std::string FontName;
  TFontStyles FontStyles;
  TColor FGColor = 0;
  TColor BGColor = 0;
  bool Transparent = false;
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t Direction = 0;
  TAlignment HAlignment = taLeftJustify;
  TVerticalAlignment VAlignment = vaTop;
};

struct QELTERRIX_EXPORT TLandMark {
  double Latitude = 0.0;
  double Longitude = 0.0;
  double Altitude = 0.0;
  uint8_t ClassFlag = 0;
  int32_t Tag = 0;
  TSymbolProperties SymbolProps;
  TLMTextProperties Caption;
  TLMIdentifier Identifier;
  TDateTime Time = 0.0;
};

enum TLandMarkAction : uint8_t { lmaAdd, lmaRemove };

using TLandMarkActionEvent =
    std::function<void(TObject* Sender, bool& Allowed, TLandMarkAction Action, const TLandMark& LandMarkData)>;
using TDrawLandMarkEvent =
    std::function<void(TObject* Sender, bool& Handled, TCanvas* Canvas, TPoint APoint, const TLandMark& LandMarkData)>;

// The geographic tag list of the calibration, landmark and symbol readers; the last entry is
// the sentinel of unknown tags and of the end of the input.
inline constexpr std::array<std::string_view, 16> GeoMapTags = {
    "geomap",   "/geomap",   "calline",    "corners", "resolution", "gmlandmarks", "/gmlandmarks", "landmark",
    "calquads", "lmsymbols", "/lmsymbols", "symbol",  "utmzone",    "utmsouth",    "ellipsoid",    "invalidtag"};

}  // namespace qel
