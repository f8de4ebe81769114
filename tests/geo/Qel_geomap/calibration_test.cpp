#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/geo/Qel_geobasics.h"
#include "qel/geo/Qel_geomap.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/numconv.h"
#include "tests/geo/Qel_geomap/geomap_peek.h"

using namespace qel;
using qeltest::GiveMapImage;
using qeltest::TGeoMapPeek;

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

std::string GeoMapErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const EQELGeoMapError& e) {
    return e.what();
  }
  return "(nothing raised)";
}

// Every pixel converts to a position and back to itself, and the positions the quads were
// made from convert to their pixels, within Tol pixels.
void ExpectRoundTrips(const TGeoMap& m, double Tol) {
  for (int i = 0; i < m.CalibData().NumCalQuads; ++i) {
    const TCalQuad& q = m.CalibData().CalQuads[static_cast<size_t>(i)];
    int x = -1, y = -1;
    if (m.CalibModel() == cmUTM) {
      ASSERT_TRUE(m.CalcPixelCoordsUTM(q.Latitude, q.Longitude, x, y));
    } else {
      ASSERT_TRUE(m.CalcPixelCoords(q.Latitude, q.Longitude, x, y));
    }
    EXPECT_NEAR(x, q.MapX, Tol) << "quad " << i;
    EXPECT_NEAR(y, q.MapY, Tol) << "quad " << i;
  }
  for (TPoint p : {TPoint{50, 40}, TPoint{300, 150}, TPoint{520, 260}}) {
    bool v1 = false, v2 = false;
    const double lat = m.CalcLatitude(p, v1), lon = m.CalcLongitude(p, v2);
    ASSERT_TRUE(v1 && v2);
    int x = -1, y = -1;
    ASSERT_TRUE(m.CalcPixelCoords(lat, lon, x, y));
    EXPECT_NEAR(x, p.X, Tol) << lat << " " << lon;
    EXPECT_NEAR(y, p.Y, Tol) << lat << " " << lon;
  }
}

}  // namespace

TEST(GeoMapCalibration, EquirectangularExample) {
  TGeoMap m;
  GiveMapImage(m, 100, 100);
  m.SetCalibModel(cmEquiRect);
  EXPECT_TRUE(m.AddCalibPoint(0.0, 0.0, 0, 100));
  EXPECT_TRUE(m.AddCalibPoint(0.0, 10.0, 100, 100));
  EXPECT_TRUE(m.AddCalibPoint(10.0, 0.0, 0, 0));
  bool valid = false;
  EXPECT_NEAR(m.CalcLatitude(50, 50, valid), 5.0, 1e-12);
  EXPECT_TRUE(valid);
  EXPECT_NEAR(m.CalcLongitude(50, 50, valid), 5.0, 1e-12);
  int x = 0, y = 0;
  EXPECT_TRUE(m.CalcPixelCoords(5, 5, x, y));
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 50);
  double qx = -1, qy = -1;
  m.CalibQuality(qx, qy);
  EXPECT_NEAR(qx, 0.0, 1e-9);
  EXPECT_NEAR(qy, 0.0, 1e-9);
}

// The quad models on maps made from each model's own forward formula.
namespace {

// A 600 x 300 map calibrated under Model by twelve quads over 45 .. 48 N, 6 .. 11.5 E (UTM: zone
// 32 north); under cmParabolicIp by three bent parallels 46 .. 48 and two meridians 6 and 8.
void Calibrate(TGeoMap& m, TCalibModel Model) {
  GiveMapImage(m, 600, 300);
  m.SetCalibModel(Model);
  if (Model == cmParabolicIp) {
    for (double lat : {46.0, 47.0, 48.0})
      for (int x : {0, 300, 600})
        ASSERT_TRUE(m.AddCalibPoint(gtlParallel, lat, x, RoundInt((48 - lat) * 100 + (x - 300) * (x - 300) / 9000.0)));
    for (double lon : {6.0, 8.0})
      for (int y : {0, 150, 300}) ASSERT_TRUE(m.AddCalibPoint(gtlMeridian, lon, RoundInt((lon - 6) * 100), y));
    return;
  }
  if (Model == cmUTM) {
    m.SetUTMZone(32);
    m.SetUTMHemisphere(hemiNorth);
  }
  int e0 = 0;
  double E0 = 0, N0 = 0;
  LatLongToUTM(48, 6, gelWGS84, e0, E0, N0);
  // All quads at once: the first three alone lie on one parallel, which the line fits of the
  // Miller and conic models refuse.
  TCalibData d = m.CalibData();
  for (double lat : {45.0, 46.5, 48.0})
    for (double lon : {6.0, 8.0, 10.0, 11.5}) {
      double x = 0, y = 0;
      switch (Model) {
        case cmMillerCylindrical:
          x = 2500 * lon * kRad - 250;
          y = -4000 * std::log(std::tan(0.4 * lat * kRad + std::numbers::pi / 4)) + 2950;
          break;
        case cmConicConformal: {
          const double r = (lat - 98.0) / -0.01, theta = (lon - 9.0) / 51.5;
          x = 300 + r * std::sin(theta);
          y = -5000 + r * std::cos(theta);
          break;
        }
        case cmUTM: {
          int zone = 0;
          double E = 0, N = 0;
          LatLongToUTM(lat, lon, gelWGS84, zone, E, N);
          ASSERT_EQ(zone, 32);
          x = (E - E0) / 1000;
          y = (N0 - N) / 1000;
          d.CalQuads[static_cast<size_t>(d.NumCalQuads++)] = TCalQuad{N, E, RoundInt(x), RoundInt(y)};
          continue;
        }
        default: x = (lon - 6) * 100; y = (48 - lat) * 100;
      }
      d.CalQuads[static_cast<size_t>(d.NumCalQuads++)] = TCalQuad{lat, lon, RoundInt(x), RoundInt(y)};
    }
  m.SetCalibData(d);
  m.RecalcCalibration();
}

}  // namespace

TEST(GeoMapCalibration, EveryQuadModelCalibratesAndConvertsBothWays) {
  struct TForward {
    TCalibModel Model;
    double Tol;
  };
  for (TForward c : {TForward{cmEquiRect, 1}, TForward{cmBiquadraticPn, 1}, TForward{cmMillerCylindrical, 1},
                     TForward{cmConicConformal, 2}, TForward{cmUTM, 1}}) {
    SCOPED_TRACE(std::string(CalibModelNames[c.Model]));
    TGeoMap m;
    Calibrate(m, c.Model);
    ExpectRoundTrips(m, c.Tol);
    double qx = -1, qy = -1;
    m.CalibQuality(qx, qy);
    EXPECT_LT(qx, c.Tol);
    EXPECT_LT(qy, c.Tol);
    EXPECT_GT(m.CalibData().Resolution, 0.0);
    EXPECT_TRUE(m.IsPositionWithinMap(46.5, 8));
  }
}

// A position that is not finite lies in no map and has no pixel, under every model; the pixel
// outputs keep their values. A northing or easting that is not finite has no pixel either, nor
// has a pixel a position where the coefficients are not finite.
TEST(GeoMapCalibration, NonFinitePositionsHaveNoPixel) {
  const double nan = std::nan(""), inf = INFINITY;
  const std::pair<double, double> positions[] = {{nan, nan},   {nan, 8},    {46.5, nan}, {inf, 8},
                                                 {46.5, -inf}, {-inf, inf}, {inf, nan}};
  for (TCalibModel model : {cmParabolicIp, cmBiquadraticPn, cmConicConformal, cmMillerCylindrical, cmEquiRect, cmUTM}) {
    SCOPED_TRACE(std::string(CalibModelNames[model]));
    TGeoMap m;
    Calibrate(m, model);
    ASSERT_TRUE(m.IsPositionWithinMap(47, 7));
    int x = 17, y = 19;
    ASSERT_TRUE(m.CalcPixelCoords(47, 7, x, y));
    for (const auto& [lat, lon] : positions) {
      SCOPED_TRACE(std::to_string(lat) + " " + std::to_string(lon));
      EXPECT_FALSE(m.IsPositionWithinMap(lat, lon));
      EXPECT_FALSE(PositionInMap(lat, lon, m.CalibData().Corners));
      x = 17;
      y = 19;
      EXPECT_FALSE(m.CalcPixelCoords(lat, lon, x, y));
      EXPECT_EQ(x, 17);
      EXPECT_EQ(y, 19);
      if (model == cmUTM) {
        EXPECT_FALSE(m.CalcPixelCoordsUTM(lat * 1e5, lon * 1e5, x, y));
      }
    }
  }
  // Coefficients that are not finite give no valid position (and no NaN for one).
  TGeoMapPeek p;
  Calibrate(p, cmEquiRect);
  p.FEquRectPLSP[0][1] = nan;
  bool valid = true;
  EXPECT_EQ(p.CalcLatitude(10, 10, valid), 0.0);
  EXPECT_FALSE(valid);
  EXPECT_NEAR(p.CalcLongitude(100, 10, valid), 7.0, 1e-9);
  EXPECT_TRUE(valid);
}

TEST(GeoMapCalibration, UTMConvertsInTheMapsOwnZone) {
  TGeoMap m;
  GiveMapImage(m, 600, 300);
  m.SetCalibModel(cmUTM);
  m.SetUTMZone(32);
  for (double lat : {46.0, 48.0})
    for (double lon : {8.0, 11.0}) {
      int zone = 0;
      double E = 0, N = 0;
      LatLongToUTM(lat, lon, gelWGS84, zone, E, N);
      m.AddCalibPoint(N, E, 32, hemiNorth, RoundInt((E - 400000) / 1000), RoundInt((5400000 - N) / 1000));
    }
  // A pixel east of 12 degrees lies in zone 33 but converts back through zone 32.
  bool valid = false;
  const double lat = m.CalcLatitude(560, 100, valid), lon = m.CalcLongitude(560, 100, valid);
  ASSERT_GT(lon, 12.0);
  int x = 0, y = 0;
  ASSERT_TRUE(m.CalcPixelCoords(lat, lon, x, y));
  EXPECT_NEAR(x, 560, 1);
  EXPECT_NEAR(y, 100, 1);
  // A southern map converts with its hemisphere.
  m.SetUTMHemisphere(hemiSouth);
  EXPECT_THROW(m.AddCalibPoint(1.0, 2.0, 32, hemiNorth, 0, 0), EQELGeoMapError);
}

TEST(GeoMapCalibration, ParabolicGraticule) {
  TGeoMap m;
  GiveMapImage(m, 600, 300);
  m.SetCalibModel(cmParabolicIp);
  // Parallels 46, 47, 48 bend slightly; meridians 6, 8, 10 are straight columns.
  for (double lat : {46.0, 47.0, 48.0})
    for (int x : {0, 300, 600})
      ASSERT_TRUE(m.AddCalibPoint(gtlParallel, lat, x, RoundInt((48 - lat) * 100 + (x - 300) * (x - 300) / 9000.0)));
  for (double lon : {6.0, 8.0})
    for (int y : {0, 150, 300}) ASSERT_TRUE(m.AddCalibPoint(gtlMeridian, lon, RoundInt((lon - 6) * 100), y));
  EXPECT_FALSE(m.RecalcGratMat() == false);
  bool valid = false;
  EXPECT_DOUBLE_EQ(m.CalcLatitude(300, 100, valid), 47.0);  // on a parallel
  EXPECT_TRUE(valid);
  EXPECT_NEAR(m.CalcLongitude(150, 150, valid), 7.5, 1e-9);
  EXPECT_NEAR(m.CalcLatitude(300, 150, valid), 46.5, 1e-9);
  int x = 0, y = 0;
  EXPECT_TRUE(m.CalcPixelCoords(46.5, 7.5, x, y));
  EXPECT_EQ(x, 150);
  EXPECT_NEAR(y, 150 + 2.5, 1);  // the interpolated parallel bends by 2.5 at column 150
  EXPECT_FALSE(m.CalcPixelCoords(-1000, 2000, x, y));
  // A meridian of two points stays in the lines but is not fitted and not used.
  ASSERT_TRUE(m.AddCalibPoint(gtlMeridian, 10.0, 400, 0));
  ASSERT_TRUE(m.AddCalibPoint(gtlMeridian, 10.0, 400, 300));
  EXPECT_EQ(m.CalibData().NumCalLines, 6);
  EXPECT_EQ(m.GratMat()->NrOfRows(), 6);
  EXPECT_EQ(m.GratMat()->GetVal(5, 6), 0.0);
  EXPECT_NEAR(m.CalcLongitude(450, 150, valid), 10.5, 1e-9);  // extrapolated from 6 and 8
  // Removing a point of a fitted line clears its row's coefficients instead of keeping them.
  ASSERT_TRUE(m.RemoveCalibPoint(gtlMeridian, 8.0, 200, 300));
  EXPECT_EQ(m.GratMat()->GetVal(3, 5), 0.0);
  EXPECT_FALSE(m.CalcLatitude(300, 150, valid) != 0 && valid);  // one fitted meridian is too few
}

TEST(GeoMapCalibration, TooFewFittedLines) {
  TGeoMap m;
  m.SetCalibModel(cmParabolicIp);
  for (double lat : {46.0, 47.0})
    for (int x : {0, 10, 20}) m.AddCalibPoint(gtlParallel, lat, x, int(lat));
  for (int y : {0, 10, 20}) m.AddCalibPoint(gtlMeridian, 6.0, 3, y);
  EXPECT_FALSE(m.RecalcGratMat());
  EXPECT_EQ(m.GratMat()->NrOfRows(), 1);
  double mn = 1, mx = 1;
  m.GratMat()->MinMax(0, 0, 0, 0, mn, mx);
  EXPECT_EQ(mn, 0.0);
  EXPECT_EQ(mx, 0.0);
  bool valid = true;
  m.CalcLatitude(5, 5, valid);
  EXPECT_FALSE(valid);
}

TEST(GeoMapCalibration, UncalibratedModels) {
  TGeoMapPeek m;
  int x = 17, y = 19;
  EXPECT_FALSE(m.CalcPixelCoords(1, 2, x, y));  // cmUndefined
  EXPECT_EQ(x, 17);
  EXPECT_EQ(y, 19);
  m.SetCalibModel(cmConicConformal);
  EXPECT_TRUE(m.CalcPixelCoords(1, 2, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  bool valid = true;
  m.CalcLongitude(0, 0, valid);  // the apex itself
  EXPECT_FALSE(valid);
  m.SetCalibModel(cmMillerCylindrical);
  m.CalcLatitude(3, 4, valid);
  EXPECT_FALSE(valid);
  m.CalcLongitude(3, 4, valid);
  EXPECT_FALSE(valid);
  m.SetCalibModel(cmEquiRect);
  EXPECT_FALSE(m.CalcPixelCoordsUTM(1, 2, x, y));
  EXPECT_EQ(m.CalcUTMyFromNorthingX(5, 5), 0);  // zero coefficients divide nothing
  EXPECT_EQ(m.CalcUTMxFromEastingY(5, 5), 0);
}

TEST(GeoMapCalibration, PointEditingLimitsAndErrors) {
  TGeoMap m;
  const std::string name = "Component \"\": ";
  m.SetCalibModel(cmEquiRect);
  EXPECT_EQ(GeoMapErrorOf([&] { m.AddCalibPoint(gtlParallel, 4, 1, 1); }),
            name + "current calibration model does not support this version of AddCalibPoint");
  EXPECT_EQ(GeoMapErrorOf([&] { m.RemoveCalibPoint(gtlParallel, 4, 1, 1); }),
            name + "current calibration model does not support this version of RemoveCalibPoint");
  EXPECT_EQ(GeoMapErrorOf([&] { m.AddCalibPoint(1.0, 2.0, 32, hemiNorth, 1, 1); }),
            name + "current calibration model does not support this version of AddCalibPoint");
  for (int i = 0; i < kMaxCalQuads; ++i) ASSERT_TRUE(m.AddCalibPoint(double(i % 7), double(i % 11), i, 2 * i));
  EXPECT_FALSE(m.AddCalibPoint(1.0, 1.0, 1, 1));
  EXPECT_EQ(m.CalibData().NumCalQuads, 200);

  m.SetCalibModel(cmUTM);
  m.ClearCalibData();
  EXPECT_EQ(GeoMapErrorOf([&] { m.AddCalibPoint(1.0, 2.0, 32, hemiNorth, 1, 1); }),
            name + "UTM zone parameter changed");

  m.SetCalibModel(cmParabolicIp);
  for (int i = 0; i < kMaxCalPointsPerLine; ++i) ASSERT_TRUE(m.AddCalibPoint(gtlParallel, 45, i, i));
  EXPECT_FALSE(m.AddCalibPoint(gtlParallel, 45, 99, 99));
  for (int i = 1; i < kMaxCalLines; ++i) ASSERT_TRUE(m.AddCalibPoint(gtlMeridian, i, i, i));
  EXPECT_FALSE(m.AddCalibPoint(gtlMeridian, 99, 1, 1));
  EXPECT_EQ(m.CalibData().NumCalLines, 25);
  // The only point of line 2 goes, and the last line takes its index.
  ASSERT_TRUE(m.RemoveCalibPoint(gtlMeridian, 1, 1, 1));
  EXPECT_EQ(m.CalibData().NumCalLines, 24);
  EXPECT_EQ(m.CalibData().CalLines[1].LineValue, 24.0);
  EXPECT_FALSE(m.RemoveCalibPoint(gtlMeridian, 1, 1, 1));
}

TEST(GeoMapCalibration, RemoveNearestAndRestore) {
  TGeoMap m;
  m.SetCalibModel(cmBiquadraticPn);
  EXPECT_FALSE(m.RemoveCalibPoint(10, 10));
  m.RestoreLastDeletedCalPoint();
  EXPECT_EQ(m.CalibData().NumCalQuads, 0);
  m.AddCalibPoint(1.0, 2.0, 0, 0);
  m.AddCalibPoint(3.0, 4.0, 500, 500);
  m.AddCalibPoint(5.0, 6.0, 900, 900);
  EXPECT_TRUE(m.RemoveCalibPoint(10000, 10000));  // the nearest, however far
  EXPECT_EQ(m.CalibData().NumCalQuads, 2);
  EXPECT_TRUE(m.RemoveCalibPoint(1, 1));
  EXPECT_EQ(m.CalibData().CalQuads[0], (TCalQuad{3.0, 4.0, 500, 500}));
  m.RestoreLastDeletedCalPoint();
  EXPECT_EQ(m.CalibData().NumCalQuads, 2);
  EXPECT_EQ(m.CalibData().CalQuads[1], (TCalQuad{1.0, 2.0, 0, 0}));
  m.RestoreLastDeletedCalPoint();  // the flag is spent
  EXPECT_EQ(m.CalibData().NumCalQuads, 2);

  m.SetCalibModel(cmParabolicIp);
  m.AddCalibPoint(gtlParallel, 45, 10, 10);
  m.AddCalibPoint(gtlParallel, 45, 20, 10);
  EXPECT_TRUE(m.RemoveCalibPoint(19, 12));
  EXPECT_EQ(m.CalibData().CalLines[0].NumPoints, 1);
  m.RestoreLastDeletedCalPoint();
  EXPECT_EQ(m.CalibData().CalLines[0].NumPoints, 2);
  EXPECT_EQ(m.CalibData().CalLines[0].CalPoints[1], (TCalPoint{20, 10}));
  m.SetCalibModel(cmUndefined);
  EXPECT_FALSE(m.RemoveCalibPoint(1, 1));
}

TEST(GeoMapCalibration, ExtentsResolutionAndALeftoverAbortFlag) {
  TGeoMap m;
  GiveMapImage(m, 1000, 100);
  m.SetCalibModel(cmEquiRect);
  AbortMathProc = true;  // left over from some earlier computation
  m.AddCalibPoint(0.5, 0.0, 0, 0);
  m.AddCalibPoint(0.5, 1.0, 1000, 0);
  m.AddCalibPoint(-0.5, 0.0, 0, 100);
  EXPECT_NEAR(m.CalibData().Resolution, 111.3, 0.05);
  EXPECT_NEAR(m.CalibData().Corners[gcoTopLeft].Latit, 0.5, 1e-9);
  EXPECT_NEAR(m.CalibData().Corners[gcoBottomRight].Longit, 1.0, 1e-9);
  AbortMathProc = false;
}

TEST(GeoMapCalibration, ResizeMapScalesThePixels) {
  TGeoMap m;
  GiveMapImage(m, 100, 100);
  m.SetCalibModel(cmEquiRect);
  m.AddCalibPoint(0.0, 0.0, 0, 100);
  m.AddCalibPoint(0.0, 10.0, 100, 100);
  m.AddCalibPoint(10.0, 0.0, 0, 0);
  m.SetTopLeft(TPoint{5, 5});
  for (double bad : {0.0, -1.0, std::nan("")}) m.ResizeMap(bad);
  EXPECT_EQ(m.MapImgWidth(), 100);
  m.ResizeMap(300);
  EXPECT_EQ(m.MapImgWidth(), 300);
  EXPECT_EQ(m.MapBitmap()->Height(), 300);
  EXPECT_EQ(m.CalibData().CalQuads[1], (TCalQuad{0.0, 10.0, 300, 300}));
  EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));
  bool valid = false;
  EXPECT_NEAR(m.CalcLongitude(150, 150, valid), 5.0, 1e-9);
}

// A point whose value is not finite is refused by every form (false, nothing added), so it can
// neither poison the calibration nor reach a document.
TEST(GeoMapCalibration, NonFinitePointsAreRefused) {
  const double nan = std::nan(""), inf = INFINITY;
  struct Case {
    const char* Name;
    TCalibModel Model;
    std::function<bool(TGeoMap&)> Add;
  };
  const Case cases[] = {
      {"line value NaN", cmParabolicIp, [&](TGeoMap& m) { return m.AddCalibPoint(gtlParallel, nan, 5, 5); }},
      {"line value -inf", cmParabolicIp, [&](TGeoMap& m) { return m.AddCalibPoint(gtlMeridian, -inf, 5, 5); }},
      {"latitude NaN", cmEquiRect, [&](TGeoMap& m) { return m.AddCalibPoint(nan, 15.0, 5, 5); }},
      {"longitude inf", cmBiquadraticPn, [&](TGeoMap& m) { return m.AddCalibPoint(45.0, inf, 5, 5); }},
      {"both NaN", cmMillerCylindrical, [&](TGeoMap& m) { return m.AddCalibPoint(nan, nan, 5, 5); }},
      {"northing NaN", cmUTM, [&](TGeoMap& m) { return m.AddCalibPoint(nan, 500000.0, 33, hemiNorth, 5, 5); }},
      {"easting -inf", cmUTM, [&](TGeoMap& m) { return m.AddCalibPoint(5e6, -inf, 33, hemiNorth, 5, 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGeoMap m;
    GiveMapImage(m, 400, 300);
    m.SetCalibModel(c.Model);
    m.SetUTMZone(33);
    EXPECT_FALSE(c.Add(m));
    EXPECT_EQ(m.CalibData().NumCalQuads, 0);
    EXPECT_EQ(m.CalibData().NumCalLines, 0);
  }
  // The reported case: a NaN quad among three good ones left (0, 0) answers for everything.
  TGeoMap m;
  GiveMapImage(m, 400, 300);
  m.SetCalibModel(cmEquiRect);
  EXPECT_FALSE(m.AddCalibPoint(nan, nan, 5, 5));
  ASSERT_TRUE(m.AddCalibPoint(46.0, 14.0, 0, 0));
  ASSERT_TRUE(m.AddCalibPoint(44.0, 14.0, 0, 300));
  ASSERT_TRUE(m.AddCalibPoint(44.0, 18.0, 400, 300));
  int x = 0, y = 0;
  ASSERT_TRUE(m.CalcPixelCoords(45.0, 15.0, x, y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 150);
}

// A record set with an ellipsoid ordinal outside the table converts nothing under UTM (the
// conversions answer not valid), and a paint shows no grid instead of raising.
TEST(GeoMapCalibration, UTMWithABadEllipsoidOrdinal) {
  TGeoMapPeek m;
  m.SetBounds(0, 0, 400, 300);
  GiveMapImage(m, 400, 300);
  m.SetCalibModel(cmUTM);
  m.SetUTMZone(33);
  for (double e : {500000.0, 504000.0})
    for (double n : {5300000.0, 5297000.0})
      m.AddCalibPoint(n, e, 33, hemiNorth, RoundInt((e - 500000) / 10), RoundInt((5300000 - n) / 10));
  TCalibData d = m.CalibData();
  d.Ellipsoid = static_cast<TGeoEllipsoid>(200);
  m.SetCalibData(d);
  int x = 0, y = 0;
  EXPECT_FALSE(m.CalcPixelCoords(47.8, 15.0, x, y));
  bool valid = true;
  EXPECT_EQ(m.CalcLatitude(100, 100, valid), 0.0);
  EXPECT_FALSE(valid);
  valid = true;
  EXPECT_EQ(m.CalcLongitude(100, 100, valid), 0.0);
  EXPECT_FALSE(valid);
  m.SetShowGraticule(sgPointsAndUTMGrid);
  EXPECT_NO_THROW(m.ConstructInternalMapImg());
}

TEST(GeoMapCalibration, UTMGridLinesAndCentringAPosition) {
  TGeoMap m;
  GiveMapImage(m, 1000, 800);
  m.SetCalibModel(cmUTM);
  m.SetUTMZone(32);
  // 10 m per pixel, north up: x = (E - 500000) / 10, y = (5300000 - N) / 10.
  for (double e : {500000.0, 505000.0})
    for (double n : {5300000.0, 5295000.0})
      m.AddCalibPoint(n, e, 32, hemiNorth, RoundInt((e - 500000) / 10), RoundInt((5300000 - n) / 10));
  EXPECT_EQ(m.CalcUTMyFromNorthingX(5296000, 123), 400);
  EXPECT_EQ(m.CalcUTMxFromEastingY(502000, 77), 200);
  int x = 0, y = 0;
  EXPECT_TRUE(m.CalcPixelCoordsUTM(5298000, 501000, x, y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  bool valid = false;
  const double lat = m.CalcLatitude(600, 500, valid), lon = m.CalcLongitude(600, 500, valid);
  m.BringLocationToCenter(lat, lon);
  EXPECT_EQ(m.TopLeft(), (TPoint{350, 300}));
  m.BringLocationToCenter(lat - 10, lon);  // far below the image: clamped to its bottom
  EXPECT_EQ(m.TopLeft().Y, 400);
  const TPoint before = m.TopLeft();
  m.SetCalibModel(cmUndefined);
  m.BringLocationToCenter(lat, lon);  // cannot be converted: nothing changes
  EXPECT_EQ(m.TopLeft(), before);
}
