/*
 * Resets gazetteer records and turns positions into coordinates or degree texts with a hemisphere
 * letter.
 */
#include "qel/geo/Qel_GeoDB/records.h"

#include <algorithm>
#include <cmath>

#include "qel/math/Qel_math1.h"

namespace qel {

TSCoords ExtractLocation(const TgdbData& Data) { return TSCoords{Data.LatLow, Data.LongLow}; }

void ClearGdbData(TgdbData& Data) {
  // Saved first, because assigning a fresh record would set the count to zero.
  const int32_t variant = Data.NumPoints;
  Data = TgdbData{};
  Data.BlobOffset = -1;
  Data.ItemKind = gitUndefined;
  Data.Date = Now();
  Data.NumPoints = variant;
}

void ClearMetaInfo(TMetaInfo& MInfo) { MInfo = TMetaInfo{}; }

std::string GeoLatitude(double Latitude, TDegreeFormat Format, int Decimals) {
  const double v = std::clamp(Latitude, -90.0, 90.0);
  // The sign is shown only by the letter: -95 is clamped to -90 and reads as 90 degrees with " S".
  return DegreeToStr(std::fabs(v), Format, Decimals) + (v < 0.0 ? " S" : " N");
}

std::string GeoLongitude(double Longitude, TDegreeFormat Format, int Decimals) {
  const double v = std::clamp(Longitude, -180.0, 180.0);
  return DegreeToStr(std::fabs(v), Format, Decimals) + (v < 0.0 ? " W" : " E");
}

}  // namespace qel
