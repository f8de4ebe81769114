// The calibrations that fit curves: the graticule parabolas, Miller's cylinder, the cone's apex,
// and the calibration quality.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "qel/geo/Qel_geomap/geomap.h"
#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

// Fits curves to the calibration points in FCalibData and keeps the coefficients in members. Each
// fitting method clamps its count to the array limit, feeds samples to a TCurveFit and stores the
// result: FGratMat for the graticule lines, FMillercylPar for the cylinder, FConicPars for the
// cone. A line needs three points and a quad calibration three quads, otherwise no fit is made.
// CalibQuality goes the other way: it sends the quads through the current calibration and compares
// the resulting pixels with the stored ones, so the calibration must be in place first.
bool TGeoMap::RecalcGratMat() {
  const int n = std::clamp(FCalibData.NumCalLines, 0, kMaxCalLines);
  FCalibData.NumCalLines = n;
  if (n >= 1) FGratMat->Resize(5, n);
  FGratRowFitted.assign(static_cast<size_t>(n), Boolean(false));
  TCurveFit fit;
  int parallels = 0, meridians = 0;
  for (int i = 1; i <= n; ++i) {
    const TCalibLine& l = FCalibData.CalLines[static_cast<size_t>(i - 1)];
    const bool parallel = l.LineType == gtlParallel;
    FGratMat->SetVal(1, i, parallel ? 1.0 : 0.0);
    // Column 1 tells parallels (1) from meridians (0), column 2 holds the line's value and columns
    // 3 to 5 the parabola's k0, k1 and k2.
    FGratMat->SetVal(2, i, l.LineValue);
    // Rows of lines without a fit hold no coefficients of an earlier one.
    for (int k = 3; k <= 5; ++k) FGratMat->SetVal(k, i, 0.0);
    const int points = std::clamp(l.NumPoints, 0, kMaxCalPointsPerLine);
    if (points < 3) continue;
    fit.Init();
    for (int j = 0; j < points; ++j) {
      const TCalPoint& p = l.CalPoints[static_cast<size_t>(j)];
      // A parallel is fitted as Y over X, a meridian as X over Y, so that a nearly vertical
      // meridian still has a single value for each sample.
      if (parallel)
        fit.EnterStatValue(p.X, p.Y);
      else
        fit.EnterStatValue(p.Y, p.X);
    }
    double k0 = 0, k1 = 0, k2 = 0, q = 0;
    fit.CalcParabolFit(k0, k1, k2, q);
    FGratMat->SetVal(3, i, k0);
    FGratMat->SetVal(4, i, k1);
    FGratMat->SetVal(5, i, k2);
    FGratRowFitted[static_cast<size_t>(i - 1)] = true;
    (parallel ? parallels : meridians) += 1;
  }
  // Two fitted parallels and two fitted meridians are the minimum. Anything less leaves one zero
  // row and an empty FGratRowFitted, so no partial set of curves survives.
  if (parallels > 1 && meridians > 1) return true;
  FGratMat->Resize(5, 1);
  FGratMat->Fill(0.0);
  FGratRowFitted.clear();
  return false;
}

void TGeoMap::CalcMillerCylCalibration() {
  const int n = std::clamp(FCalibData.NumCalQuads, 0, kMaxCalQuads);
  if (n < 3) return;
  constexpr double kDeg = std::numbers::pi / 180.0;
  TCurveFit fit;
  for (int i = 0; i < n; ++i) {
    const TCalQuad& q = FCalibData.CalQuads[static_cast<size_t>(i)];
    fit.EnterStatValue(q.Longitude * kDeg, q.MapX);
  }
  double kx = 0, dx = 0, quality = 0;
  fit.CalcLinFit(kx, dx, quality);
  fit.Init();
  for (int i = 0; i < n; ++i) {
    const TCalQuad& q = FCalibData.CalQuads[static_cast<size_t>(i)];
    // Miller's ordinate without its constant factor, which the fitted ky absorbs. Latitude 0 gives
    // ln(tan(pi/4)) = 0, so dy is the pixel row of the equator.
    fit.EnterStatValue(std::log(std::tan(0.4 * q.Latitude * kDeg + std::numbers::pi / 4)), q.MapY);
  }
  double ky = 0, dy = 0;
  fit.CalcLinFit(ky, dy, quality);
  FMillercylPar = {{{ky, dy}, {kx, dx}}};
}

void TGeoMap::CalcConicCalibration() {
  const int n = std::clamp(FCalibData.NumCalQuads, 0, kMaxCalQuads);
  if (n < 3) return;
  // The search for the apex starts at the middle of the box around the quads.
  int64_t xmin = FMapImgWidth, ymin = FMapImgHeight, xmax = 0, ymax = 0;
  for (int i = 0; i < n; ++i) {
    const TCalQuad& q = FCalibData.CalQuads[static_cast<size_t>(i)];
    xmin = std::min<int64_t>(xmin, q.MapX);
    xmax = std::max<int64_t>(xmax, q.MapX);
    ymin = std::min<int64_t>(ymin, q.MapY);
    ymax = std::max<int64_t>(ymax, q.MapY);
  }
  double cx = static_cast<double>((xmax + xmin) / 2), cy = static_cast<double>((ymax + ymin) / 2);
  double best = 1e10;
  std::array<double, 6> saved = FConicPars;
  bool found = false;
  TCurveFit fit;
  // A grid search that halves its step, from 1000000 pixels down to 1 in 20 rounds. Each round
  // tries 25 apex positions, up to two steps from the centre on each axis.
  for (int64_t g = 1000000; g >= 1; g /= 2) {
    for (int i = -2; i <= 2; ++i) {
      for (int j = -2; j <= 2; ++j) {
        const double ax = cx + double(g * i), ay = cy + double(g * j);
        fit.Init();
        for (int k = 0; k < n; ++k) {
          const TCalQuad& q = FCalibData.CalQuads[static_cast<size_t>(k)];
          // For a given apex, latitude is taken as linear in the distance from it, and longitude
          // as linear in the angle around it.
          fit.EnterStatValue(std::hypot(q.MapX - ax, q.MapY - ay), q.Latitude);
        }
        double kp = 0, dp = 0, quality = 0;
        fit.CalcLinFit(kp, dp, quality);
        double ep = 0;
        for (int k = 0; k < n; ++k) {
          const TCalQuad& q = FCalibData.CalQuads[static_cast<size_t>(k)];
          const double e = q.Latitude - kp * std::hypot(q.MapX - ax, q.MapY - ay) - dp;
          ep += e * e;
        }
        fit.Init();
        for (int k = 0; k < n; ++k) {
          const TCalQuad& q = FCalibData.CalQuads[static_cast<size_t>(k)];
          // Quads on the apex's own row would divide by zero, so they stay out of both the angle
          // fit and its error sum.
          if (q.MapY != ay) fit.EnterStatValue(std::atan((q.MapX - ax) / (q.MapY - ay)), q.Longitude);
        }
        double kl = 0, dl = 0;
        fit.CalcLinFit(kl, dl, quality);
        double el = 0;
        for (int k = 0; k < n; ++k) {
          const TCalQuad& q = FCalibData.CalQuads[static_cast<size_t>(k)];
          if (q.MapY == ay) continue;
          const double e = q.Longitude - kl * std::atan((q.MapX - ax) / (q.MapY - ay)) - dl;
          el += e * e;
        }
        const double score = ep / n + el / n;
        // A NaN score fails this test too. If no candidate ever passes, saved still holds the
        // previous FConicPars.
        if (score < best) {
          best = score;
          saved = {ax, ay, kp, dp, kl, dl};
          found = true;
        }
      }
    }
    // The next, finer round is centred on the best apex of all rounds so far, not just of the last
    // one.
    if (found) {
      cx = double(Round(saved[0]));
      cy = double(Round(saved[1]));
    }
  }
  FConicPars = saved;
}

void TGeoMap::CalibQuality(double& QualX, double& QualY) const {
  QualX = 0.0;
  QualY = 0.0;
  const int n = std::clamp(FCalibData.NumCalQuads, 0, kMaxCalQuads);
  // The model test relies on the order of the enumeration. Models outside the range, or fewer than
  // three quads, report 0 for both axes.
  if (FCalibModel < cmBiquadraticPn || FCalibModel > cmUTM || n < 3) return;
  TCurveFit fx, fy;
  for (int i = 0; i < n; ++i) {
    const TCalQuad& q = FCalibData.CalQuads[static_cast<size_t>(i)];
    int x = 0, y = 0;
    // UTM quads hold northing and easting, not a latitude and longitude.
    if (FCalibModel == cmUTM)
      CalcPixelCoordsUTM(q.Latitude, q.Longitude, x, y);
    else
      CalcPixelCoords(q.Latitude, q.Longitude, x, y);
    fx.EnterStatValue(q.MapX, x);
    fy.EnterStatValue(q.MapY, y);
  }
  int num = 0;
  double mx, my, sx, sy, md, rxy;
  fx.CalcStatistics(num, mx, my, sx, sy, md, QualX, rxy);
  fy.CalcStatistics(num, mx, my, sx, sy, md, QualY, rxy);
}

}  // namespace qel
