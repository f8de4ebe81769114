// The ellipsoid table entry of an ordinal, refused outside the table.
#pragma once

#include "qel/geo/Qel_geobasics/unit.h"

namespace qel::geobasics_internal {

// GeoEllipsoidData[Ellipsoid]; raises EQELGeoBasicsError "invalid ellipsoid" for an ordinal
// outside the table (the enumeration is a byte, so a cast can name 61 .. 255).
const TGeoEllipsoidData& EllipsoidEntry(TGeoEllipsoid Ellipsoid);

}  // namespace qel::geobasics_internal
