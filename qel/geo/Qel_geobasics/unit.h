// The unit's exception class, the reference ellipsoids and the hemisphere type.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "qel/base/Qel_qelbase.h"
#include "qel/geo/qelterrix_export.h"

namespace qel {

// Raised by the unit's routines with the bare reason ("invalid eccentricity").
QEL_EXCEPTION_CLASS(QELTERRIX_EXPORT, EQELGeoBasicsError, EQELError);

// Reference ellipsoids; stored as one byte wherever a record holds one, and named in files by
// GeoEllipsoidId.
enum TGeoEllipsoid : uint8_t {
  // The ordinal, starting at 0 here, is the index into GeoEllipsoidId, GeoEllipsoidName and
  // GeoEllipsoidData. Reordering or inserting in the middle would shift the rows and change the
  // meaning of bytes already stored.
  gelWGS84,
  gelWGS72,
  gelWGS66,
  gelWGS60,
  // Has the same major axis as gelClrk80Arc, but a minor axis about 0.097 m shorter.
  gelClrk80RGS,
  gelClrk66,
  gelBess41,
  // Differs from gelBess41 only in the rounding of b, by less than a millimetre.
  gelBess41Jap,
  // The major axis is 86.71 m longer than that of gelBess41, so the two must not be exchanged.
  gelBess41Nam,
  gelNewInt67,
  gelInt24,
  // Eight entries carry the Everest name, six from here on and gelEver30 and gelEver75 further
  // down. Their major axes spread over about 33 m, so the exact member matters.
  gelEver69,
  gelEver56,
  gelEver48,
  gelEver30Ind,
  gelEverPak,
  gelEverest,
  // Shares its major axis with gelWGS84; the minor axes differ by about a tenth of a millimetre.
  // gelCGCS2000 has exactly the same axes as this entry.
  gelGRS80,
  gelAiry30,
  gelModifAiry,
  gelFish68,
  gelFish60,
  gelModifFish60,
  // Same axes as gelSAm69, so conversions give equal results for both; only the identifier and the
  // displayed name tell them apart.
  gelAuNat65,
  gelKrass40,
  gelHough60,
  // One of four spheres in the table, with gelAuthSph, gelInt24AuthSph and gelPopVisSphere. Their
  // equal axes make RecipFlattening return 0.
  gelSphere,
  gelIndo74,
  gelHelm06,
  gelSGS85,
  gelSAm69,
  gelATS77,
  gelAuthSph,
  gelBesselMod,
  gelCGCS2000,
  gelClrk58,
  gelClrk66Mich,
  gelClrk80,
  gelClrk80Arc,
  gelClrk80Benoit,
  gelClrk80IGN,
  gelClrk80intfoot,
  // Minor axis about 3 mm shorter than that of gelClrk80IGN, with the same major axis.
  gelClrk80SGA22,
  gelDan76,
  // Not the same as gelEver30Ind: both axes are about 23 m longer.
  gelEver30,
  gelEver75,
  // Numerically equal to gelWGS84.
  gelGEM10C,
  gelGRS67,
  // Same major axis as gelGRS67, with a minor axis about 0.2 m longer.
  gelGRS67Mod,
  gelHughes80,
  gelIAG75,
  gelInt24AuthSph,
  gelOSU86F,
  gelOSU91A,
  gelPlessis17,
  // The radius is the major axis of gelWGS84, about 7 km more than that of gelSphere.
  gelPopVisSphere,
  gelPZ90,
  gelStruve60,
  gelWarOffice,
  gelHongKong63,
  // New members go after this one, together with a row at the end of the three arrays and a higher
  // kNumGeoEllipsoids.
  gelNahrwan29
};

// Sizes the three arrays and is the bound checked by EllipsoidEntry. Too many rows fail to
// compile, but too few do not: raised to 62 without new rows, it would leave ordinal 61 with empty
// texts and axes of 0, and the eccentricity would be 0/0.
inline constexpr int kNumGeoEllipsoids = 61;

// The values are 0 and 1, so hemiSouth converts to true where a routine such as UTMToLatLong takes
// a bool Southern.
enum THemisphere : uint8_t { hemiNorth, hemiSouth };

// Semi-major and semi-minor axis in metres.
struct TGeoEllipsoidData {
  // No table row has a smaller than b; GeoEllEccSquared(TGeoEllipsoid) and RecipFlattening rely on
  // this order and do not swap the axes.
  double a;
  // Must not be 0: the transverse Mercator routines divide by it.
  double b;
};

// The member names as text, the form in which calibration files store an ellipsoid.
inline constexpr std::array<std::string_view, kNumGeoEllipsoids> GeoEllipsoidId = {
    "gelWGS84",       "gelWGS72",        "gelWGS66",     "gelWGS60",        "gelClrk80RGS",   "gelClrk66",
    "gelBess41",      "gelBess41Jap",    "gelBess41Nam", "gelNewInt67",     "gelInt24",       "gelEver69",
    "gelEver56",      "gelEver48",       "gelEver30Ind", "gelEverPak",      "gelEverest",     "gelGRS80",
    "gelAiry30",      "gelModifAiry",    "gelFish68",    "gelFish60",       "gelModifFish60", "gelAuNat65",
    "gelKrass40",     "gelHough60",      "gelSphere",    "gelIndo74",       "gelHelm06",      "gelSGS85",
    "gelSAm69",       "gelATS77",        "gelAuthSph",   "gelBesselMod",    "gelCGCS2000",    "gelClrk58",
    "gelClrk66Mich",  "gelClrk80",       "gelClrk80Arc", "gelClrk80Benoit", "gelClrk80IGN",   "gelClrk80intfoot",
    "gelClrk80SGA22", "gelDan76",        "gelEver30",    "gelEver75",       "gelGEM10C",      "gelGRS67",
    "gelGRS67Mod",    "gelHughes80",     "gelIAG75",     "gelInt24AuthSph", "gelOSU86F",      "gelOSU91A",
    "gelPlessis17",   "gelPopVisSphere", "gelPZ90",      "gelStruve60",     "gelWarOffice",   "gelHongKong63",
    "gelNahrwan29",
};

// Names for display, in enumeration order. They can be reworded freely as far as the identifiers
// go, since those stand separately in GeoEllipsoidId.
inline constexpr std::array<std::string_view, kNumGeoEllipsoids> GeoEllipsoidName = {
    "WGS 1984",
    "WGS 1972",
    "WGS 1966",
    "WGS 1960",
    "Clarke 1880 RGS",
    "Clarke 1866",
    "Bessel 1841",
    "Bessel 1841 (Japan)",
    "Bessel 1841 (Namibia)",
    "New International 1967",
    "International 1924",
    "Everest 1969 (Malaysia)",
    "Everest 1956 (India)",
    "Everest 1948",
    "Everest 1830 (India 1937 adj.)",
    "Everest (Pakistan)",
    "Everest (1967 Definition)",
    "GRS 1980",
    "Airy 1830",
    "Modified Airy",
    "Fisher 1968",
    "Fisher 1960",
    "Modified Fisher 1960",
    "Australian Nat 1965",
    "Krassovsky 1940",
    "Hough 1960",
    "Normal Sphere",
    "Indonesian 1974",
    "Helmert 1906",
    "SGS 1985",
    "South American 1969",
    "ATS77",
    "Authalic Sphere",
    "Bessel Modified",
    "CGCS2000",
    "Clarke 1858",
    "Clarke 1866 Michigan",
    "Clarke 1880",
    "Clarke 1880 (Arc)",
    "Clarke 1880 (Benoit)",
    "Clarke 1880 (IGN)",
    "Clarke 1880 (international foot)",
    "Clarke 1880 (SGA 1922)",
    "Danish 1876",
    "Everest (1830 Definition)",
    "Everest 1830 (1975 Definition)",
    "GEM 10C",
    "GRS 1967",
    "GRS 1967 Modified",
    "Hughes 1980",
    "IAG 1975",
    "International 1924 Authalic Sphere",
    "OSU86F",
    "OSU91A",
    "Plessis 1817",
    "Popular Visualisation Sphere",
    "PZ-90",
    "Struve 1860",
    "War Office",
    "Hong Kong 1963",
    "Nahrwan 1929",
};

// Indexed directly by the ordinal, so row order must follow the enumeration; the trailing member
// names help to check it. The second pair of braces belongs to the array inside std::array and is
// needed because the rows are braced themselves.
inline constexpr std::array<TGeoEllipsoidData, kNumGeoEllipsoids> GeoEllipsoidData = {{
    {6378137.0, 6356752.314245},     // gelWGS84
    {6378135.0, 6356750.519915},     // gelWGS72
    {6378145.0, 6356759.769356},     // gelWGS66
    {6378165.0, 6356783.286959},     // gelWGS60
    {6378249.145, 6356514.86955},    // gelClrk80RGS
    {6378206.4, 6356583.8},          // gelClrk66
    {6377397.155, 6356078.96284},    // gelBess41
    {6377397.155, 6356078.963},      // gelBess41Jap
    {6377483.865, 6356165.382966},   // gelBess41Nam
    {6378157.5, 6356772.2},          // gelNewInt67
    {6378388.0, 6356911.94613},      // gelInt24
    {6377295.664, 6356094.667915},   // gelEver69
    {6377301.243, 6356100.228368},   // gelEver56
    {6377304.063, 6356103.039},      // gelEver48
    {6377276.3452, 6356075.4133},    // gelEver30Ind
    {6377309.613, 6356108.570542},   // gelEverPak
    {6377298.556, 6356097.550301},   // gelEverest
    {6378137.0, 6356752.31414},      // gelGRS80
    {6377563.396, 6356256.91},       // gelAiry30
    {6377340.189, 6356034.448},      // gelModifAiry
    {6378150.0, 6356768.337303},     // gelFish68
    {6378166.0, 6356784.283666},     // gelFish60
    {6378155.0, 6356773.3205},       // gelModifFish60
    {6378160.0, 6356774.719},        // gelAuNat65
    {6378245.0, 6356863.0188},       // gelKrass40
    {6378270.0, 6356794.343479},     // gelHough60
    {6370997.0, 6370997.0},          // gelSphere
    {6378160.0, 6356774.504086},     // gelIndo74
    {6378200.0, 6356818.169628},     // gelHelm06
    {6378136.0, 6356751.301569},     // gelSGS85
    {6378160.0, 6356774.719},        // gelSAm69
    {6378135.0, 6356750.304922},     // gelATS77
    {6371000.0, 6371000.0},          // gelAuthSph
    {6377492.018, 6356173.508713},   // gelBesselMod
    {6378137.0, 6356752.31414},      // gelCGCS2000
    {6378293.6452, 6356617.987671},  // gelClrk58
    {6378450.0475, 6356826.62144},   // gelClrk66Mich
    {6378249.1448, 6356514.966196},  // gelClrk80
    {6378249.145, 6356514.966399},   // gelClrk80Arc
    {6378300.789, 6356566.435},      // gelClrk80Benoit
    {6378249.2, 6356515.0},          // gelClrk80IGN
    {6378306.3696, 6356571.996},     // gelClrk80intfoot
    {6378249.2, 6356514.996942},     // gelClrk80SGA22
    {6377019.2567, 6355762.525844},  // gelDan76
    {6377299.3656, 6356098.35901},   // gelEver30
    {6377299.151, 6356098.14512},    // gelEver75
    {6378137.0, 6356752.314245},     // gelGEM10C
    {6378160.0, 6356774.516091},     // gelGRS67
    {6378160.0, 6356774.719195},     // gelGRS67Mod
    {6378273.0, 6356889.449},        // gelHughes80
    {6378140.0, 6356755.288158},     // gelIAG75
    {6371228.0, 6371228.0},          // gelInt24AuthSph
    {6378136.2, 6356751.516927},     // gelOSU86F
    {6378136.3, 6356751.616592},     // gelOSU91A
    {6376523.0, 6355862.933256},     // gelPlessis17
    {6378137.0, 6378137.0},          // gelPopVisSphere
    {6378136.0, 6356751.361746},     // gelPZ90
    {6378298.3, 6356657.14267},      // gelStruve60
    {6378300.0, 6356751.689189},     // gelWarOffice
    {6378235.6, 6356560.13971},      // gelHongKong63
    {6378300.782, 6356566.42744},    // gelNahrwan29
}};

}  // namespace qel
