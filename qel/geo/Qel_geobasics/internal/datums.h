// The private table of geodetic datums with their seven-parameter shifts to WGS 84.
#pragma once

#include <string_view>

#include "qel/geo/Qel_geobasics/unit.h"

namespace qel::geobasics_internal {

inline constexpr int kNumDatums = 271;

// dX, dY, dZ in metres; Scale in parts per million; rX, rY, rZ position-vector rotations in
// arc seconds. The parameters take a position given in this datum to WGS 84.
struct TGeoDatum {
  std::string_view Name;  // at most 33 characters
  std::string_view Area;  // at most 35 characters
  TGeoEllipsoid Ellipsoid;
  double dX, dY, dZ;
  double Scale;
  double rX, rY, rZ;
};

// Entry i (1 .. kNumDatums) at GeoDatumData[i - 1].
extern const TGeoDatum GeoDatumData[kNumDatums];

}  // namespace qel::geobasics_internal
