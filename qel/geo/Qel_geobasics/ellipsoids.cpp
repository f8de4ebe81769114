/*
 * Derives the shape figures of an ellipsoid (squared eccentricity, reciprocal flattening, minor
 * axis) from its table row or from given numbers. The forms taking an ordinal fetch the row
 * through EllipsoidEntry, which refuses ordinals past the table. A reciprocal flattening of 0
 * stands for a sphere throughout, so code that inverts it must test for 0 first.
 */
#include "qel/geo/Qel_geobasics/ellipsoids.h"

#include <cmath>

#include "qel/geo/Qel_geobasics/internal/ellipsoid_entry.h"

namespace qel {

namespace geobasics_internal {

const TGeoEllipsoidData& EllipsoidEntry(TGeoEllipsoid Ellipsoid) {
  if (Ellipsoid >= kNumGeoEllipsoids) throw EQELGeoBasicsError("invalid ellipsoid");
  return GeoEllipsoidData[Ellipsoid];
}

}  // namespace geobasics_internal

double GeoEllEccSquared(TGeoEllipsoid Ellipsoid) {
  const TGeoEllipsoidData& e = geobasics_internal::EllipsoidEntry(Ellipsoid);
  return 1.0 - (e.b * e.b) / (e.a * e.a);
}

double GeoEllEccSquared(double MajorAx, double MinorAx) {
  if (MajorAx < MinorAx) std::swap(MajorAx, MinorAx);
  if (MajorAx == 0.0) return 0.0;
  return 1.0 - (MinorAx * MinorAx) / (MajorAx * MajorAx);
}

double GeoEllEccSquared(double RecipFlat) {
  if (RecipFlat == 0.0) return 0.0;
  // With f = 1/rf this is 2f - f^2: rf = 2 gives 1 - 0.25 = 0.75, the same as axes 2 and 1.
  return 2.0 / RecipFlat - 1.0 / (RecipFlat * RecipFlat);
}

double RecipFlattening(TGeoEllipsoid Ellipsoid) {
  const TGeoEllipsoidData& e = geobasics_internal::EllipsoidEntry(Ellipsoid);
  return RecipFlattening(e.a, e.b);
}

double RecipFlattening(double MajorAx, double MinorAx) {
  // Equal axes would divide by 0 below.
  if (MajorAx == MinorAx) return 0.0;
  return 1.0 / (1.0 - MinorAx / MajorAx);
}

double RecipFlattening(double EccSquared) {
  // The negated test also refuses NaN.
  if (!(EccSquared >= 0.0 && EccSquared <= 1.0)) throw EQELGeoBasicsError("invalid eccentricity");
  if (EccSquared == 0.0) return 0.0;
  return 1.0 / (1.0 - std::sqrt(1.0 - EccSquared));
}

double EllipsoidMinAxFlat(double MajorAx, double RecipFlat) {
  if (RecipFlat < 0.0) throw EQELGeoBasicsError("invalid reciprocal flattening");
  if (RecipFlat == 0.0) return MajorAx;
  return MajorAx * (1.0 - 1.0 / RecipFlat);
}

double EllipsoidMinAxEcc(double MajorAx, double EccSquared) {
  if (!(EccSquared >= 0.0 && EccSquared <= 1.0)) throw EQELGeoBasicsError("invalid eccentricity");
  return MajorAx * std::sqrt(1.0 - EccSquared);
}

}  // namespace qel
