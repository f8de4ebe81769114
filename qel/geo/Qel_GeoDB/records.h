// Free routines on the gazetteer's records and position texts.
#pragma once

#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/geo/Qel_GeoDB/unit.h"
#include "qel/geo/qelterrix_export.h"

namespace qel {

// (LatLow, LongLow): the location of a town, the south-west corner of other entries.
QELTERRIX_EXPORT TSCoords ExtractLocation(const TgdbData& Data);

// An empty record: no name, BlobOffset -1, kind gitUndefined, the current local date and time,
// numbers 0 and Closed false. The variant field (NumPoints / Size) is left as it was.
QELTERRIX_EXPORT void ClearGdbData(TgdbData& Data);

// Empties the five strings.
QELTERRIX_EXPORT void ClearMetaInfo(TMetaInfo& MInfo);

// The latitude clamped to -90 .. 90 as DegreeToStr text of its absolute value, then " S" for a
// negative value and " N" otherwise.
QELTERRIX_EXPORT std::string GeoLatitude(double Latitude, TDegreeFormat Format, int Decimals);
// The longitude clamped to -180 .. 180, then " W" for a negative value and " E" otherwise.
QELTERRIX_EXPORT std::string GeoLongitude(double Longitude, TDegreeFormat Format, int Decimals);

}  // namespace qel
