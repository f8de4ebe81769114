/*
 * Converts positions between latitude, longitude and height and earth-centred X, Y, Z, and moves
 * them from one datum to another. HelmertTransform chains the rest: GeoToCartesian on the source
 * ellipsoid, Shift to WGS 84, Shift with the target's parameters negated, then CartesianToGeo on
 * the target ellipsoid. Angles enter and leave in degrees and are radians in between. Nothing is
 * kept between calls; results go to the reference parameters.
 */
#include "qel/geo/Qel_geobasics/coordinates.h"

#include <cmath>
#include <numbers>

#include "qel/geo/Qel_geobasics/ellipsoids.h"
#include "qel/geo/Qel_geobasics/internal/datums.h"
#include "qel/geo/Qel_geobasics/internal/ellipsoid_entry.h"

namespace qel {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kArcSecToRad = std::numbers::pi / 648000.0;

// One small-angle position-vector shift; Sign -1 applies the parameters negated.
void Shift(const geobasics_internal::TGeoDatum& d, double Sign, double& X, double& Y, double& Z) {
  // Scale is in parts per million, so 2 gives k = 1.000002, or 0.999998 with Sign -1. The negated
  // shift is therefore a close but not exact inverse.
  const double k = 1.0 + Sign * d.Scale * 1e-6;
  const double rx = Sign * d.rX * kArcSecToRad;
  const double ry = Sign * d.rY * kArcSecToRad;
  const double rz = Sign * d.rZ * kArcSecToRad;
  const double x = Sign * d.dX + k * (X - rz * Y + ry * Z);
  const double y = Sign * d.dY + k * (rz * X + Y - rx * Z);
  const double z = Sign * d.dZ + k * (-ry * X + rx * Y + Z);
  // Written back only now, since the three sums above need the unshifted X, Y and Z.
  X = x;
  Y = y;
  Z = z;
}

}  // namespace

void GeoToCartesian(double Latitude, double Longitude, double Height, TGeoEllipsoid Ellipsoid, double& X, double& Y,
                    double& Z) {
  const double a = geobasics_internal::EllipsoidEntry(Ellipsoid).a;
  const double e2 = GeoEllEccSquared(Ellipsoid);
  const double phi = Latitude * kDegToRad;
  const double lambda = Longitude * kDegToRad;
  const double sinPhi = std::sin(phi);
  // n is the radius of curvature in the prime vertical; at the equator, and everywhere on a
  // sphere, it equals a.
  const double n = a / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
  X = (n + Height) * std::cos(phi) * std::cos(lambda);
  Y = (n + Height) * std::cos(phi) * std::sin(lambda);
  Z = (n * (1.0 - e2) + Height) * sinPhi;
}

void CartesianToGeo(double X, double Y, double Z, TGeoEllipsoid Ellipsoid, double& Latitude, double& Longitude,
                    double& Height) {
  const TGeoEllipsoidData& ell = geobasics_internal::EllipsoidEntry(Ellipsoid);
  const double a = ell.a;
  const double e2 = GeoEllEccSquared(Ellipsoid);
  const double rf = RecipFlattening(Ellipsoid);
  // A sphere has no flattening; 1/0 would make every result NaN.
  const double f = rf == 0.0 ? 0.0 : 1.0 / rf;
  const double p = std::sqrt(X * X + Y * Y);
  Longitude = std::atan2(Y, X) * kRadToDeg;
  if (p == 0.0) {
    // cos(pi/2) is not 0 in doubles: the series would turn the north pole into the south pole.
    Latitude = Z < 0.0 ? -90.0 : 90.0;
    Height = std::fabs(Z) - ell.b;
    return;
  }
  const double r = std::sqrt(p * p + Z * Z);
  // First estimate of the reduced latitude; p is not 0 here, as the polar axis has returned above.
  const double u = std::atan((Z / p) * ((1.0 - f) + e2 * a / r));
  const double sinU = std::sin(u);
  const double cosU = std::cos(u);
  const double phi =
      std::atan((Z * (1.0 - f) + e2 * a * sinU * sinU * sinU) / ((1.0 - f) * (p - e2 * a * cosU * cosU * cosU)));
  const double sinPhi = std::sin(phi);
  // This form does not divide by cos(phi), so the height stays stable close to the poles.
  Height = p * std::cos(phi) + Z * sinPhi - a * std::sqrt(1.0 - e2 * sinPhi * sinPhi);
  Latitude = phi * kRadToDeg;
}

int HelmertTransform(int SourceDatum, double Latitude, double Longitude, double Height, int TargetDatum, double& LatOut,
                     double& LongOut, double& HeightOut) {
  using geobasics_internal::GeoDatumData;
  using geobasics_internal::kNumDatums;
  const bool sourceOk = SourceDatum >= 1 && SourceDatum <= kNumDatums;
  const bool targetOk = TargetDatum >= 1 && TargetDatum <= kNumDatums;
  int result = 0;
  if (!sourceOk) result = -1;
  if (!targetOk) result = -2;
  // Written as a negated range so that NaN fails too.
  if (!(Latitude >= -90.0 && Latitude <= 90.0)) result = -3;
  if (!(Longitude >= -180.0 && Longitude <= 180.0)) result = -4;
  // The flags are tested, not result: a bad source with latitude 95 returns -3, yet the outputs
  // stay untouched.
  if (!sourceOk || !targetOk) return result;
  const auto& source = GeoDatumData[SourceDatum - 1];
  const auto& target = GeoDatumData[TargetDatum - 1];
  double x, y, z;
  GeoToCartesian(Latitude, Longitude, Height, source.Ellipsoid, x, y, z);
  Shift(source, 1.0, x, y, z);
  Shift(target, -1.0, x, y, z);
  CartesianToGeo(x, y, z, target.Ellipsoid, LatOut, LongOut, HeightOut);
  return result;
}

}  // namespace qel
