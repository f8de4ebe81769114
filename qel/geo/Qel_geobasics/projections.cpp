/*
 * Projects latitude and longitude to plane grids and back: UTM between the polar regions, UPS
 * around the poles. The UTM routines wrap the bare transverse Mercator pair with the zone's
 * central meridian, the scale and the false origin; that pair in turn rests on the meridian arc
 * series and its inverse, the footpoint latitude. UPS goes its own way, with a closed formula
 * forward and Newton's iteration back. No state is kept, so a caller of the inverse routines must
 * supply the hemisphere, and for UTM also the zone.
 */
#include "qel/geo/Qel_geobasics/projections.h"

#include <cmath>
#include <numbers>

#include "qel/base/Qel_univconst.h"
#include "qel/geo/Qel_geobasics/ellipsoids.h"
#include "qel/geo/Qel_geobasics/internal/ellipsoid_entry.h"

namespace qel {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kUTMScale = 0.9996;
constexpr double kUTMFalseEasting = 500000.0;
constexpr double kUTMFalseNorthing = 10000000.0;
constexpr double kUPSScale = 0.994;
constexpr double kUPSFalseOrigin = 2000000.0;

// n and the rectifying radius alpha of the meridian series.
struct TMeridianSeries {
  double n;
  double alpha;
};

TMeridianSeries MeridianSeries(const TGeoEllipsoidData& e) {
  // n is 0 on a sphere; the sine terms of both meridian series then vanish and alpha is simply the
  // radius.
  const double n = (e.a - e.b) / (e.a + e.b);
  const double n2 = n * n;
  return {n, ((e.a + e.b) / 2.0) * (1.0 + n2 / 4.0 + n2 * n2 / 64.0)};
}

// Inverse of ArcLengthOfMeridian: gives the latitude whose meridian arc is Y. Y / alpha is the
// rectifying latitude, which the sine terms correct, up to the fifth power of n.
double FootpointLatitude(double Y, const TGeoEllipsoidData& e) {
  const TMeridianSeries s = MeridianSeries(e);
  const double n = s.n, n2 = n * n, n3 = n2 * n, n4 = n2 * n2, n5 = n4 * n;
  const double y = Y / s.alpha;
  return y + (3.0 * n / 2.0 - 27.0 * n3 / 32.0 + 269.0 * n5 / 512.0) * std::sin(2.0 * y) +
         (21.0 * n2 / 16.0 - 55.0 * n4 / 32.0) * std::sin(4.0 * y) +
         (151.0 * n3 / 96.0 - 417.0 * n5 / 128.0) * std::sin(6.0 * y) + (1097.0 * n4 / 512.0) * std::sin(8.0 * y);
}

// e and the pole's factor exp(e artanh e) / sqrt(1 - e^2) of the polar stereographic.
struct TUPSConstants {
  double e2;
  double e;
  double c;  // sqrt(1 - e^2) exp(e artanh e)
};

TUPSConstants UPSConstants(const TGeoEllipsoidData& ell) {
  const double r = ell.b / ell.a;
  const double e2 = 1.0 - r * r;
  const double e = std::sqrt(std::fabs(e2));
  return {e2, e, std::sqrt(1.0 - e2) * std::exp(e * std::atanh(e))};
}

}  // namespace

void GeoToUTMZone(double Latitude, double Longitude, int& Zone, char16_t& Band) {
  // Preset so that a position outside the range, or NaN, leaves with zone 0 and a blank band.
  Zone = 0;
  Band = u' ';
  if (!(Latitude >= -80.0 && Latitude <= 84.0 && Longitude >= -180.0 && Longitude < 180.0)) return;
  // Bands are 8 degrees high from -80. Latitude 50 gives 130 / 8 = 16, which the two skips below
  // raise to 18, the letter U.
  int ix = static_cast<int>(std::floor(Latitude + 80.0)) / 8;
  if (ix >= 6) ++ix;   // no I
  // Tests the index already moved past I, so this step must come second: C + 12 is O.
  if (ix >= 12) ++ix;  // no O
  // Latitudes from 80 to 84 would come out as Y; they belong to X, which is 12 degrees high.
  if (ix > 21) ix = 21;
  Band = static_cast<char16_t>(u'C' + ix);
  Zone = static_cast<int>(std::floor((Longitude + 180.0) / 6.0)) + 1;
  // Zone 32 is widened westward here: longitude 4 would otherwise fall in zone 31.
  if (Band == u'V' && Longitude >= 3.0 && Longitude < 12.0) Zone = 32;
  // Only odd zones occur in this stretch, with borders at 9, 21 and 33 degrees: longitude 10 gives
  // floor(13 / 12) * 2 + 31 = 33.
  if (Band == u'X' && Longitude >= 0.0 && Longitude < 42.0)
    Zone = static_cast<int>(std::floor((Longitude + 3.0) / 12.0)) * 2 + 31;
}

std::string GeoToUTMZone(double Latitude, double Longitude) {
  int zone;
  char16_t band;
  GeoToUTMZone(Latitude, Longitude, zone, band);
  if (zone == 0) return std::string();
  return std::to_string(zone) + static_cast<char>(band);
}

double ArcLengthOfMeridian(double Phi, TGeoEllipsoid Ellipsoid) {
  const TMeridianSeries s = MeridianSeries(geobasics_internal::EllipsoidEntry(Ellipsoid));
  const double n = s.n, n2 = n * n, n3 = n2 * n, n4 = n2 * n2, n5 = n4 * n;
  return s.alpha *
         (Phi + (-3.0 * n / 2.0 + 9.0 * n3 / 16.0 - 3.0 * n5 / 32.0) * std::sin(2.0 * Phi) +
          (15.0 * n2 / 16.0 - 15.0 * n4 / 32.0) * std::sin(4.0 * Phi) +
          (-35.0 * n3 / 48.0 + 105.0 * n5 / 256.0) * std::sin(6.0 * Phi) + (315.0 * n4 / 512.0) * std::sin(8.0 * Phi));
}

double UTMCentralMeridian(int Zone) {
  // The fallback 0 cannot be mistaken for a zone's meridian, since these are odd multiples of 3
  // degrees (zone 32 has 9).
  if (Zone < 1 || Zone > 60) return 0.0;
  return (6.0 * Zone - 183.0) * kDegToRad;
}

void LatLongToTM(double Phi, double Lambda, double Lambda0, TGeoEllipsoid Ellipsoid, double& X, double& Y) {
  const TGeoEllipsoidData& e = geobasics_internal::EllipsoidEntry(Ellipsoid);
  const double ep2 = (e.a * e.a - e.b * e.b) / (e.b * e.b);
  const double c = std::cos(Phi);
  const double nu2 = ep2 * c * c;
  // Prime vertical radius of curvature, written with the second eccentricity ep2.
  const double N = e.a * e.a / (e.b * std::sqrt(1.0 + nu2));
  const double t = std::tan(Phi), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  // The difference is not wrapped at 180 degrees, and the series holds only near Lambda0. Through
  // LatLongToUTM it stays within 6 degrees, even in the widened zones.
  const double l = Lambda - Lambda0;
  const double c2 = c * c, c3 = c2 * c, c4 = c2 * c2, c5 = c4 * c, c6 = c4 * c2, c7 = c6 * c, c8 = c4 * c4;
  const double l2 = l * l, l3 = l2 * l, l4 = l2 * l2, l5 = l4 * l, l6 = l4 * l2, l7 = l6 * l, l8 = l4 * l4;
  // X has odd powers of l and Y even ones, so points mirrored at the central meridian differ only
  // in the sign of X.
  X = N * c * l + (N / 6.0) * c3 * (1.0 - t2 + nu2) * l3 +
      (N / 120.0) * c5 * (5.0 - 18.0 * t2 + t4 + 14.0 * nu2 - 58.0 * t2 * nu2) * l5 +
      (N / 5040.0) * c7 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) * l7;
  Y = ArcLengthOfMeridian(Phi, Ellipsoid) + (t / 2.0) * N * c2 * l2 +
      (t / 24.0) * N * c4 * (5.0 - t2 + 9.0 * nu2 + 4.0 * nu2 * nu2) * l4 +
      (t / 720.0) * N * c6 * (61.0 - 58.0 * t2 + t4 + 270.0 * nu2 - 330.0 * t2 * nu2) * l6 +
      (t / 40320.0) * N * c8 * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) * l8;
}

void TMToLatLong(double X, double Y, double Lambda0, TGeoEllipsoid Ellipsoid, double& Phi, double& Lambda) {
  const TGeoEllipsoidData& e = geobasics_internal::EllipsoidEntry(Ellipsoid);
  // The expansion starts at the point of the central meridian with the same Y; the powers of X
  // then correct for the distance from it.
  const double phiF = FootpointLatitude(Y, e);
  const double ep2 = (e.a * e.a - e.b * e.b) / (e.b * e.b);
  const double cf = std::cos(phiF);
  const double nu2 = ep2 * cf * cf;
  const double Nf = e.a * e.a / (e.b * std::sqrt(1.0 + nu2));
  const double t = std::tan(phiF), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double Nf2 = Nf * Nf, Nf3 = Nf2 * Nf, Nf4 = Nf2 * Nf2, Nf5 = Nf4 * Nf, Nf6 = Nf4 * Nf2, Nf7 = Nf6 * Nf,
               Nf8 = Nf4 * Nf4;
  const double x2 = X * X, x3 = x2 * X, x4 = x2 * x2, x5 = x4 * X, x6 = x4 * x2, x7 = x6 * X, x8 = x4 * x4;
  Phi = phiF + t / (2.0 * Nf2) * (-1.0 - nu2) * x2 +
        t / (24.0 * Nf4) * (5.0 + 3.0 * t2 + 6.0 * nu2 - 6.0 * t2 * nu2 - 3.0 * nu2 * nu2 - 9.0 * t2 * nu2 * nu2) * x4 +
        t / (720.0 * Nf6) * (-61.0 - 90.0 * t2 - 45.0 * t4 - 107.0 * nu2 + 162.0 * t2 * nu2) * x6 +
        t / (40320.0 * Nf8) * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) * x8;
  Lambda = Lambda0 + X / (Nf * cf) + (-1.0 - 2.0 * t2 - nu2) * x3 / (6.0 * Nf3 * cf) +
           (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * nu2 + 8.0 * t2 * nu2) * x5 / (120.0 * Nf5 * cf) +
           (-61.0 - 662.0 * t2 - 1320.0 * t4 - 720.0 * t6) * x7 / (5040.0 * Nf7 * cf);
}

void LatLongToUTM(double Latitude, double Longitude, TGeoEllipsoid Ellipsoid, int& Zone, double& Easting,
                  double& Northing) {
  (void)geobasics_internal::EllipsoidEntry(Ellipsoid);  // refused also where no zone needs it
  char16_t band;
  GeoToUTMZone(Latitude, Longitude, Zone, band);
  if (Zone == 0) {
    Easting = 0.0;
    Northing = 0.0;
    return;
  }
  double x, y;
  LatLongToTM(Latitude * kDegToRad, Longitude * kDegToRad, UTMCentralMeridian(Zone), Ellipsoid, x, y);
  Easting = kUTMScale * x + kUTMFalseEasting;
  Northing = kUTMScale * y;
  // The equator itself stays at 0, while one metre south of it becomes 9999999.
  if (Northing < 0.0) Northing += kUTMFalseNorthing;
}

void UTMToLatLong(double Easting, double Northing, int Zone, bool Southern, TGeoEllipsoid Ellipsoid, double& Latitude,
                  double& Longitude) {
  // Offsets come off before the scale, the reverse of LatLongToUTM. A zone outside 1 .. 60 is
  // taken with central meridian 0.
  const double x = (Easting - kUTMFalseEasting) / kUTMScale;
  const double y = (Southern ? Northing - kUTMFalseNorthing : Northing) / kUTMScale;
  double phi, lambda;
  TMToLatLong(x, y, UTMCentralMeridian(Zone), Ellipsoid, phi, lambda);
  Latitude = phi * kRadToDeg;
  Longitude = lambda * kRadToDeg;
}

void LatLongToUPS(double Latitude, double Longitude, TGeoEllipsoid Ellipsoid, double& X, double& Y) {
  const TGeoEllipsoidData& ell = geobasics_internal::EllipsoidEntry(Ellipsoid);
  const TUPSConstants k = UPSConstants(ell);
  // Angular distance from the nearer pole: 5 degrees for latitude 85, 10 for -80. At the pole
  // itself rho is 0 and the point lands on the false origin.
  const double z = (Latitude < 0.0 ? Latitude + 90.0 : 90.0 - Latitude) * kDegToRad;
  const double rho = ell.a * kUPSScale * 2.0 * std::tan(z / 2.0) * std::exp(k.e * std::atanh(k.e * std::cos(z))) / k.c;
  // Brings 180 to -180 and 190 to -170, so the test for the antimeridian below needs one value
  // only. One turn at most is taken off or added.
  if (Longitude >= 180.0) Longitude -= 360.0;
  if (Longitude < -180.0) Longitude += 360.0;
  const double lambda = Longitude * kDegToRad;
  // The sine of pi and the cosine of pi/2 are not exactly 0 in doubles; the explicit zeros keep
  // these meridians exactly on the grid axes.
  X = Longitude == -180.0 ? 0.0 : rho * std::sin(lambda);
  Y = std::fabs(Longitude) == 90.0 ? 0.0 : rho * std::cos(lambda);
  // In the north the Greenwich meridian runs down the grid from the pole, in the south up.
  if (Latitude >= 0.0) Y = -Y;
  X += kUPSFalseOrigin;
  Y += kUPSFalseOrigin;
}

void UPSToLatLong(double X, double Y, bool Southern, TGeoEllipsoid Ellipsoid, double& Latitude, double& Longitude) {
  const TGeoEllipsoidData& ell = geobasics_internal::EllipsoidEntry(Ellipsoid);
  const TUPSConstants k = UPSConstants(ell);
  const double dx = X - kUPSFalseOrigin;
  const double dy = Y - kUPSFalseOrigin;
  const double rho = std::hypot(dx, dy);
  // Solves the forward formula for 2 tan(z/2) w, the quantity the iteration must match.
  const double g = rho * k.c / (ell.a * kUPSScale);
  // The start value takes w as 1, which is exact on a sphere.
  double z = 2.0 * std::atan(g / 2.0);
  const double tiny = 0.1 * std::sqrt(uc_MinDouble);
  for (int step = 0; step < 6; ++step) {
    const double cz = std::cos(z);
    const double w = std::exp(k.e * std::atanh(k.e * cz));
    const double ch = std::cos(z / 2.0);
    const double F = 2.0 * std::tan(z / 2.0) * w - g;
    // Exact derivative of F by z, as Newton's method needs; the loop stops after six steps even if
    // the last one is not below tiny.
    const double dF = (1.0 - k.e2) * w / ((1.0 - k.e2 * cz * cz) * ch * ch);
    const double dz = F / dF;
    z -= dz;
    if (std::fabs(dz) < tiny) break;
  }
  Latitude = 90.0 - z * kRadToDeg;
  if (Southern) Latitude = -Latitude;
  // The arguments undo the Y flip of LatLongToUPS for the north. Negating both dx and the result
  // makes a point on the antimeridian (dx = 0) come out as +180 instead of -180.
  Longitude = (Southern ? -std::atan2(-dx, dy) : -std::atan2(-dx, -dy)) * kRadToDeg;
}

}  // namespace qel
