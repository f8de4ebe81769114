// Calibration records, the least-squares fits, the conversions between pixels and positions,
// point editing, extents and resolution.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "qel/base/Qel_qelbase.h"
#include "qel/geo/Qel_geobasics.h"
#include "qel/geo/Qel_geomap/geomap.h"
#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

// Calibration points become fitted coefficients here, and these convert between map-image pixels
// and positions. The parabolic model works on calibration lines through the graticule matrix; the
// other models work on quads, which pair a pixel with a position. A change of model or points runs
// one chain: graticule matrix where needed, model fit, then corners and resolution, then a
// repaint. That order matters, because the corners are computed with CalcLatitude and
// CalcLongitude, which read the fresh coefficients. A UTM quad holds northing and easting in its
// latitude and longitude fields, so the linear fit serves that model unchanged.
constexpr double kGeoMapUTMScale = 0.9996;
constexpr double kGeoMapUTMFalseEasting = 500000.0;
// Added for the southern hemisphere, where northings count from the equator and would otherwise be
// negative.
constexpr double kGeoMapUTMFalseNorthing = 10000000.0;
constexpr double kGeoMapDegToRad = std::numbers::pi / 180.0;

// The coefficient order is that of termsOf in LeastSquaresCalibration; change both together.
double Biquadratic(const std::array<double, 6>& c, double u, double v) {
  return c[0] + c[1] * u + c[2] * v + c[3] * u * u + c[4] * u * v + c[5] * v * v;
}

double Linear3(const std::array<double, 3>& c, double u, double v) { return c[0] + c[1] * u + c[2] * v; }

// Relies on the order of the enumerators: a model placed between these two counts as one that
// stores quads.
bool IsQuadModel(TCalibModel M) { return M >= cmBiquadraticPn && M <= cmUTM; }

}  // namespace

// --- Records ---------------------------------------------------------------------------------

void TGeoMap::SetCalibModel(TCalibModel Value) {
  // Refits even when the model stays the same; the calibration points themselves are kept.
  FCalibModel = Value;
  RecalcCalibration();
}

void TGeoMap::ClearCalibData() {
  FCalibData.NumCalLines = 0;
  // Clears the count of the whole array, not just of the lines in use, so a reused slot starts
  // empty.
  for (TCalibLine& l : FCalibData.CalLines) l.NumPoints = 0;
  FCalibData.Corners = TCornerArray{};
  FCalibData.Resolution = 0.0;
  // A zone outside 1 .. 60 makes CalcPixelCoords take the zone from the position instead of from
  // the map.
  FCalibData.UTMZone = -1;
  FCalibData.UTMSouth = false;
  FCalibData.Ellipsoid = gelWGS84;
  FGratMat->Resize(5, 1);
  FGratMat->Fill(0.0);
  // Without these flags the conversions skip the zero row left in the matrix, whose kind 0 would
  // otherwise count as a meridian.
  FGratRowFitted.clear();
  FCalibData.CalQuads.fill(TCalQuad{});
  FCalibData.NumCalQuads = 0;
  FEquRectSPPL = {};
  FEquRectPLSP = {};
  FCalParsPLSP = {};
  FCalParsSPPL = {};
  Invalidate();
}

// The parabolic model falls to the default because its fit is the graticule matrix itself, which
// the callers rebuild beforehand.
void TGeoMap::ModelCalibration() {
  switch (FCalibModel) {
    case cmBiquadraticPn: CalcBiquadraticCalibration(); break;
    case cmConicConformal: CalcConicCalibration(); break;
    case cmMillerCylindrical: CalcMillerCylCalibration(); break;
    case cmEquiRect:
    case cmUTM: CalcEquiRectCalibration(); break;
    default: break;
  }
}

void TGeoMap::RecalcCalibration() {
  RecalcGratMat();
  ModelCalibration();
  CalcExtentsAndResolution();
  Invalidate();
}

// --- Least squares -----------------------------------------------------------------------------

void TGeoMap::LeastSquaresCalibration(int Terms, std::array<double, 6>* PixToPos, std::array<double, 6>* PosToPix) {
  // Zeros come first so that an empty point list or a failed solve leaves defined coefficients
  // instead of those of an earlier fit.
  for (int r = 0; r < 2; ++r) {
    PixToPos[r].fill(0.0);
    PosToPix[r].fill(0.0);
  }
  // SetCalibData stores a record unchecked, so the count is clamped before it is used as an index
  // limit.
  const int n = std::clamp(FCalibData.NumCalQuads, 0, kMaxCalQuads);
  if (n == 0) return;
  // A flag left over from an earlier aborted computation must not zero this calibration.
  AbortMathProc = false;
  auto termsOf = [Terms](double u, double v, int t) {
    switch (t) {
      case 0: return 1.0;
      case 1: return u;
      case 2: return v;
      case 3: return u * u;
      case 4: return u * v;
      default: return Terms == 6 ? v * v : 0.0;
    }
  };
  // Solves one overdetermined system: a matrix row per point, a column per term, with 1-based
  // indices and the column given first. FromPixels fits a position from pixels, otherwise a pixel
  // coordinate from positions. The two directions are fitted separately, so with scattered points
  // a round trip from pixel to position and back need not return exactly to its start.
  auto solve = [&](bool FromPixels, int Target, std::array<double, 6>& Dest) {
    TMatrix a;
    TVector b, c;
    a.Resize(Terms, n);
    b.Resize(n);
    c.Resize(Terms);
    for (int i = 0; i < n; ++i) {
      const TCalQuad& q = FCalibData.CalQuads[static_cast<size_t>(i)];
      const double u = FromPixels ? q.MapX : q.Latitude;
      const double v = FromPixels ? q.MapY : q.Longitude;
      for (int t = 0; t < Terms; ++t) a.SetVal(t + 1, i + 1, termsOf(u, v, t));
      const double y = FromPixels ? (Target == 0 ? q.Latitude : q.Longitude) : (Target == 0 ? q.MapX : q.MapY);
      b.SetVal(i + 1, y);
    }
    bool nearSingular = false;
    if (SvdSolve(&a, &b, &c, nullptr, nearSingular))
      for (int t = 0; t < Terms; ++t) Dest[static_cast<size_t>(t)] = c.GetVal(t + 1);
  };
  // Index 0 is latitude (UTM: northing) or the image column, index 1 longitude (UTM: easting) or
  // the image row. The conversions rely on this layout.
  solve(true, 0, PixToPos[0]);
  solve(true, 1, PixToPos[1]);
  solve(false, 0, PosToPix[0]);
  solve(false, 1, PosToPix[1]);
}

void TGeoMap::CalcBiquadraticCalibration() { LeastSquaresCalibration(6, FCalParsPLSP.data(), FCalParsSPPL.data()); }

void TGeoMap::CalcEquiRectCalibration() {
  // The shared solver clears six coefficients per row, so it needs full-width temporaries although
  // three terms are used.
  std::array<std::array<double, 6>, 2> pixToPos{}, posToPix{};
  LeastSquaresCalibration(3, pixToPos.data(), posToPix.data());
  for (size_t r = 0; r < 2; ++r)
    for (size_t t = 0; t < 3; ++t) {
      FEquRectPLSP[r][t] = pixToPos[r][t];
      FEquRectSPPL[r][t] = posToPix[r][t];
    }
}

// --- Pixel to position -------------------------------------------------------------------------

bool TGeoMap::ParabolicLatLong(int X, int Y, bool Latitude, double& Result) const {
  // Finds the two fitted lines of the wanted kind that pass nearest to the pixel and interpolates
  // between their values. Beyond the outermost line the same formula extrapolates.
  const int rows = FGratMat->NrOfRows();
  int parallels = 0, meridians = 0;
  for (int i = 1; i <= rows; ++i) {
    // The flag list can be shorter than the matrix, so its size is tested before the flag is read.
    if (static_cast<size_t>(i) > FGratRowFitted.size() || !FGratRowFitted[static_cast<size_t>(i - 1)]) continue;
    const int64_t kind = Round(FGratMat->GetVal(1, i));
    parallels += kind == 1;
    meridians += kind == 0;
  }
  // Two lines of both kinds are required although one kind is used below, so neither coordinate is
  // given while the other kind lacks its lines.
  if (parallels < 2 || meridians < 2) return false;
  // Parallels give the row from the column, meridians the column from the row.
  const double along = Latitude ? X : Y;
  const double across = Latitude ? Y : X;
  const int64_t wanted = Latitude ? 1 : 0;
  // Start values larger than a usable distance. A residual that is not a number fails both
  // comparisons, so its row is never picked.
  double best = 1e20, second = 1e20;
  int a = 0, c = 0;
  for (int i = 1; i <= rows; ++i) {
    if (static_cast<size_t>(i) > FGratRowFitted.size() || !FGratRowFitted[static_cast<size_t>(i - 1)] ||
        Round(FGratMat->GetVal(1, i)) != wanted)
      continue;
    const double fit = FGratMat->GetVal(3, i) + FGratMat->GetVal(4, i) * along + FGratMat->GetVal(5, i) * along * along;
    const double res = std::fabs(across - fit);
    if (res < best) {
      // The former nearest line moves to second place before it is replaced; otherwise the
      // neighbour would be lost when the lines come in order of approach.
      second = best;
      c = a;
      best = res;
      a = i;
    } else if (res < second) {
      second = res;
      c = i;
    }
  }
  if (a == 0 || c == 0) return false;
  auto at = [&](int row) {
    return FGratMat->GetVal(3, row) + FGratMat->GetVal(4, row) * along + FGratMat->GetVal(5, row) * along * along;
  };
  const double ya = at(a), yc = at(c);
  // Two curves that meet at this coordinate leave no distance to interpolate over, and the
  // division below would be by zero.
  if (ya == yc) return false;
  const double va = FGratMat->GetVal(2, a), vc = FGratMat->GetVal(2, c);
  // With parallel 50 at row 100 and parallel 51 at row 200, row 130 has a = 50 and c = 51: 51 +
  // (50 - 51) * (130 - 200) / (100 - 200) = 50.3.
  Result = vc + (va - vc) * (across - yc) / (ya - yc);
  return true;
}

double TGeoMap::CalcLatitude(int X, int Y, bool& Valid) const {
  Valid = false;
  const double v = [&] {
    double r = 0.0;
    switch (FCalibModel) {
      case cmParabolicIp: Valid = ParabolicLatLong(X, Y, true, r); return Valid ? r : 0.0;
      case cmBiquadraticPn: Valid = true; return Biquadratic(FCalParsPLSP[0], X, Y);
      case cmConicConformal: {
        const double dx = X - FConicPars[0], dy = Y - FConicPars[1];
        Valid = true;
        // Latitude is linear in the distance from the apex of the cone at the first two
        // parameters.
        return FConicPars[2] * std::sqrt(dx * dx + dy * dy) + FConicPars[3];
      }
      case cmMillerCylindrical: {
        const double ky = FMillercylPar[0][0], dy = FMillercylPar[0][1];
        if (ky == 0) return 0.0;
        Valid = true;
        // Undoes the logarithm of the tangent in CalcPixelCoords, so the constants there and here
        // must change together. Latitude 45 becomes 45 / 180 * 1.25664 = 0.314159 there, and
        // 0.314159 * 143.2394 gives 45 again.
        return (std::atan(std::exp((Y - dy) / ky)) - std::numbers::pi / 4) * 143.2394487827058;
      }
      case cmEquiRect: Valid = true; return Linear3(FEquRectPLSP[0], X, Y);
      case cmUTM: {
        double lat = 0, lon = 0;
        Valid = UTMLatLong(X, Y, lat, lon);
        return lat;
      }
      default: return 0.0;
    }
  }();
  // Coefficients that are not finite (a record set with such values) give no valid position.
  if (std::isfinite(v)) return v;
  Valid = false;
  return 0.0;
}

bool TGeoMap::UTMLatLong(int X, int Y, double& Latitude, double& Longitude) const {
  if (FCalibData.Ellipsoid >= kNumGeoEllipsoids) return false;
  // Row 1 of the fit is the easting and row 0 the northing, as AddCalibPoint stores them; the call
  // takes the easting first.
  UTMToLatLong(Linear3(FEquRectPLSP[1], X, Y), Linear3(FEquRectPLSP[0], X, Y), FCalibData.UTMZone, FCalibData.UTMSouth,
               FCalibData.Ellipsoid, Latitude, Longitude);
  return true;
}

double TGeoMap::CalcLongitude(int X, int Y, bool& Valid) const {
  Valid = false;
  const double v = [&] {
    double r = 0.0;
    switch (FCalibModel) {
      case cmParabolicIp: Valid = ParabolicLatLong(X, Y, false, r); return Valid ? r : 0.0;
      case cmBiquadraticPn: Valid = true; return Biquadratic(FCalParsPLSP[1], X, Y);
      case cmConicConformal: {
        const double dx = X - FConicPars[0], dy = Y - FConicPars[1];
        if (dx == 0 && dy == 0) return 0.0;  // the apex itself has no direction
        Valid = true;
        // The angle is measured from the vertical through the apex. On the apex's own row dy is 0,
        // the quotient is infinite and the arctangent still gives a quarter turn.
        return FConicPars[4] * std::atan(dx / dy) + FConicPars[5];
      }
      case cmMillerCylindrical: {
        const double kx = FMillercylPar[1][0], dx = FMillercylPar[1][1];
        if (kx == 0) return 0.0;
        Valid = true;
        // The scale is in pixels per radian, and dx is the column of longitude 0.
        return (X - dx) / kx * 180.0 / std::numbers::pi;
      }
      case cmEquiRect: Valid = true; return Linear3(FEquRectPLSP[1], X, Y);
      case cmUTM: {
        double lat = 0, lon = 0;
        Valid = UTMLatLong(X, Y, lat, lon);
        return lon;
      }
      default: return 0.0;
    }
  }();
  // Coefficients that are not finite (a record set with such values) give no valid position.
  if (std::isfinite(v)) return v;
  Valid = false;
  return 0.0;
}

// --- Position to pixel -------------------------------------------------------------------------

bool TGeoMap::ParabolicPixel(double Latitude, double Longitude, int& X, int& Y) const {
  const int rows = FGratMat->NrOfRows();
  // Two meridians and two parallels are the least that can be interpolated.
  if (rows < 4) return false;
  // Picks the two fitted lines of a kind whose values are closest to Value, unlike
  // ParabolicLatLong, which judges by distance in pixels. On a tie the earlier row wins.
  auto nearest = [&](int64_t Kind, double Value, int& First, int& Second) {
    double best = 1e20, second = 1e20;
    First = Second = 0;
    for (int i = 1; i <= rows; ++i) {
      if (static_cast<size_t>(i) > FGratRowFitted.size() || !FGratRowFitted[static_cast<size_t>(i - 1)] ||
          Round(FGratMat->GetVal(1, i)) != Kind)
        continue;
      const double d = std::fabs(Value - FGratMat->GetVal(2, i));
      if (d < best) {
        second = best;
        Second = First;
        best = d;
        First = i;
      } else if (d < second) {
        second = d;
        Second = i;
      }
    }
    return First != 0 && Second != 0;
  };
  int b = 0, d = 0, f = 0, h = 0;
  if (!nearest(0, Longitude, b, d) || !nearest(1, Latitude, f, h)) return false;
  auto interpolate = [&](int Near, int Far, double Value, std::array<double, 3>& K) {
    const double vn = FGratMat->GetVal(2, Near), vf = FGratMat->GetVal(2, Far);
    // Two rows with the same value span nothing, and the division below would be by zero.
    if (vn == vf) return false;
    for (int k = 0; k < 3; ++k) {
      // Interpolates the three coefficients, which gives the parabola of a line at exactly Value.
      // With k0 = 100 at parallel 50 and k0 = 200 at 51, latitude 50.3 gives 200 + (100 - 200) *
      // (50.3 - 51) / (50 - 51) = 130.
      const double cf = FGratMat->GetVal(3 + k, Far), cn = FGratMat->GetVal(3 + k, Near);
      K[static_cast<size_t>(k)] = cf + (cn - cf) * (Value - vf) / (vn - vf);
    }
    return true;
  };
  std::array<double, 3> p{}, m{};
  if (!interpolate(f, h, Latitude, p) || !interpolate(b, d, Longitude, m)) return false;
  // The crossing of the two curves is found by repeated substitution: the parallel gives a row for
  // the current column, the meridian a column for that row. This settles when parallels run
  // roughly across the image and meridians roughly down it. There are 15 rounds and no test for
  // convergence.
  double x = 500, y = 0;
  for (int it = 0; it < 15; ++it) {
    y = p[0] + p[1] * x + p[2] * x * x;
    x = m[0] + m[1] * y + m[2] * y * y;
    // Gives up when both coordinates run away; a single large one is let through, as a position
    // far off the image may have it.
    if (std::fabs(x) > 50000 && std::fabs(y) > 50000) return false;
  }
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  X = RoundInt(x);
  Y = RoundInt(y);
  return true;
}

// The result is a map-image pixel and may lie outside the image, since no bounds are tested.
bool TGeoMap::CalcPixelCoords(double Latitude, double Longitude, int& X, int& Y) const {
  // A position that is not a finite number has no pixel, nor has one whose pixel is not finite;
  // X and Y are then left as they are.
  if (!std::isfinite(Latitude) || !std::isfinite(Longitude)) return false;
  // Tests both numbers before storing either, so a failure cannot leave half a pixel behind.
  const auto pixel = [&X, &Y](double Px, double Py) {
    if (!std::isfinite(Px) || !std::isfinite(Py)) return false;
    X = RoundInt(Px);
    Y = RoundInt(Py);
    return true;
  };
  switch (FCalibModel) {
    case cmParabolicIp: return ParabolicPixel(Latitude, Longitude, X, Y);
    case cmBiquadraticPn:
      return pixel(Biquadratic(FCalParsSPPL[0], Latitude, Longitude),
                   Biquadratic(FCalParsSPPL[1], Latitude, Longitude));
    case cmConicConformal: {
      const double cx = FConicPars[0], cy = FConicPars[1], kp = FConicPars[2], dp = FConicPars[3], kl = FConicPars[4],
                   dl = FConicPars[5];
      // A zero scale, as before a fit, gives pixel 0, 0 with true instead of a division by zero.
      if (kp == 0 || kl == 0) return pixel(0, 0);
      // t is the horizontal over the vertical distance from the apex, and s turns the slanted
      // distance into the vertical one. For a distance of 1000 and t = 0.75, s is 1.25, the row
      // lies 800 from the apex and the column 600. A southern latitude is placed on the opposite
      // side of the apex.
      const double t = std::tan((Longitude - dl) / kl);
      const double s = std::sqrt(t * t + 1);
      const double y = Latitude >= 0 ? cy + (Latitude - dp) / kp / s : cy - (Latitude - dp) / kp / s;
      // The row is rounded below before pixel() tests it, so it has to be checked here.
      if (!std::isfinite(y)) return false;
      // The column from the rounded row.
      return pixel(cx + (RoundInt(y) - cy) * t, y);
    }
    case cmMillerCylindrical:
      // The factor on the latitude keeps the tangent's argument inside a quarter turn even at the
      // poles: 90 gives 0.6283 + 0.7854 = 1.4137, below 1.5708, so the logarithm stays finite.
      return pixel(FMillercylPar[1][0] * (Longitude / 180) * std::numbers::pi + FMillercylPar[1][1],
                   FMillercylPar[0][0] * std::log(std::tan(Latitude / 180 * 1.2566370614359172 + 0.7853981633974483)) +
                       FMillercylPar[0][1]);
    case cmEquiRect:
      return pixel(Linear3(FEquRectSPPL[0], Latitude, Longitude), Linear3(FEquRectSPPL[1], Latitude, Longitude));
    case cmUTM: {
      if (FCalibData.Ellipsoid >= kNumGeoEllipsoids) return false;
      double easting = 0, northing = 0;
      if (FCalibData.UTMZone >= 1 && FCalibData.UTMZone <= 60) {
        // The map's own zone and hemisphere, also for a position that lies in another zone.
        double tx = 0, ty = 0;
        // Takes radians and gives unscaled coordinates about the central meridian; scale and
        // offsets are applied afterwards.
        LatLongToTM(Latitude * kGeoMapDegToRad, Longitude * kGeoMapDegToRad, UTMCentralMeridian(FCalibData.UTMZone),
                    FCalibData.Ellipsoid, tx, ty);
        easting = kGeoMapUTMScale * tx + kGeoMapUTMFalseEasting;
        northing = kGeoMapUTMScale * ty + (FCalibData.UTMSouth ? kGeoMapUTMFalseNorthing : 0.0);
      } else {
        int zone = 0;
        // The zone found for the position is discarded; only its easting and northing enter the
        // linear fit.
        LatLongToUTM(Latitude, Longitude, FCalibData.Ellipsoid, zone, easting, northing);
      }
      return pixel(Linear3(FEquRectSPPL[0], northing, easting), Linear3(FEquRectSPPL[1], northing, easting));
    }
    default: return false;
  }
}

// Unlike CalcPixelCoords, a failure here leaves X and Y at 0.
bool TGeoMap::CalcPixelCoordsUTM(double Northing, double Easting, int& X, int& Y) const {
  X = 0;
  Y = 0;
  if (FCalibModel != cmUTM) return false;
  const double x = Linear3(FEquRectSPPL[0], Northing, Easting), y = Linear3(FEquRectSPPL[1], Northing, Easting);
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  X = RoundInt(x);
  Y = RoundInt(y);
  return true;
}

int TGeoMap::CalcUTMyFromNorthingX(double Northing, int X) const {
  const auto& d = FEquRectSPPL;
  // Without an easting term in the column equation no easting can be derived; the 0 returned then
  // looks the same as a real row 0.
  if (d[0][2] == 0) return 0;
  // Solves the column equation for the easting, then puts it into the row equation. With column
  // terms 0, 0.1, 0.5 and row terms 900, -0.5, 0.1, northing 1000 at column 200 gives easting 200
  // and row 900 - 500 + 20 = 420.
  const double e = (X - d[0][0] - d[0][1] * Northing) / d[0][2];
  return RoundInt(d[1][0] + d[1][1] * Northing + d[1][2] * e);
}

int TGeoMap::CalcUTMxFromEastingY(double Easting, int Y) const {
  const auto& d = FEquRectSPPL;
  if (d[1][1] == 0) return 0;
  // The counterpart of CalcUTMyFromNorthingX: the row equation is solved for the northing, which
  // then gives the column.
  const double n = (Y - d[1][0] - d[1][2] * Easting) / d[1][1];
  return RoundInt(d[0][0] + d[0][1] * n + d[0][2] * Easting);
}

// --- Extents ---------------------------------------------------------------------------------

void TGeoMap::CalcExtentsAndResolution() {
  const int w = GrafBmp->Width(), h = GrafBmp->Height();
  // The corners go round the image in sequence, so that neighbours form its edges as PositionInMap
  // expects. Width and height themselves are used, which puts the far corners on the outer border
  // of the last pixels.
  const TPoint corners[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
  for (size_t k = 0; k < 4; ++k) {
    bool valid = false;
    // Validity is not looked at: a corner the model cannot compute is stored as 0.
    FCalibData.Corners[k].Latit = CalcLatitude(corners[k].X, corners[k].Y, valid);
    FCalibData.Corners[k].Longit = CalcLongitude(corners[k].X, corners[k].Y, valid);
  }
  // Without an image there is no width to divide by.
  if (w < 1) {
    FCalibData.Resolution = 0.0;
    return;
  }
  bool valid = false;
  // Resolution is ground distance per pixel along the middle row, from the left border to the
  // right one; elsewhere on the map the scale can differ.
  const double latL = CalcLatitude(0, h / 2, valid), longL = CalcLongitude(0, h / 2, valid);
  const double latR = CalcLatitude(w, h / 2, valid), longR = CalcLongitude(w, h / 2, valid);
  double d = SphereGreatCircleDist(6378000, latL, longL, latR, longR);
  if (longR - longL > 360)
    d += 40074155.889191404;
  else if (longR - longL > 180)
    d += 20037077.944595702;
  FCalibData.Resolution = d / w;
}

// --- Point editing -------------------------------------------------------------------------

void TGeoMap::AfterPointEdit(bool RecalcMat) {
  // AppendQuad passes false because the matrix is built from calibration lines, which a new quad
  // does not touch.
  if (RecalcMat) RecalcGratMat();
  ModelCalibration();
  CalcExtentsAndResolution();
  Invalidate();
}

bool TGeoMap::AddCalibPoint(TGratLineKind GratLineKind, double LineValue, int PixPosX, int PixPosY) {
  if (FCalibModel != cmParabolicIp)
    RaiseComponentError<EQELGeoMapError>(*this,
                                         "current calibration model does not support this version of AddCalibPoint");
  // A value that is not a number would poison every fit, and no document can hold it.
  if (!std::isfinite(LineValue)) return false;
  TCalibData& d = FCalibData;
  d.NumCalLines = std::clamp(d.NumCalLines, 0, kMaxCalLines);
  int line = -1;
  for (int i = 0; i < d.NumCalLines; ++i) {
    const TCalibLine& l = d.CalLines[static_cast<size_t>(i)];
    // The value must match exactly: 10 and 10.0001 make two separate lines.
    if (l.LineType == GratLineKind && l.LineValue == LineValue) {
      line = i;
      break;
    }
  }
  if (line < 0 && d.NumCalLines < kMaxCalLines) {
    line = d.NumCalLines++;
    TCalibLine& l = d.CalLines[static_cast<size_t>(line)];
    l.LineType = GratLineKind;
    l.LineValue = LineValue;
    // The slot may still hold a line removed earlier, with its old point count.
    l.NumPoints = 0;
  }
  bool stored = false;
  if (line >= 0) {
    TCalibLine& l = d.CalLines[static_cast<size_t>(line)];
    l.NumPoints = std::clamp(l.NumPoints, 0, kMaxCalPointsPerLine);
    // A full line refuses the point and the method returns false, though the refit below still
    // runs.
    if (l.NumPoints < kMaxCalPointsPerLine) {
      l.CalPoints[static_cast<size_t>(l.NumPoints++)] = TCalPoint{PixPosX, PixPosY};
      stored = true;
    }
  }
  AfterPointEdit(true);
  return stored;
}

bool TGeoMap::AppendQuad(const TCalQuad& Quad) {
  FCalibData.NumCalQuads = std::clamp(FCalibData.NumCalQuads, 0, kMaxCalQuads);
  // A full list changes nothing, so no refit is needed.
  if (FCalibData.NumCalQuads >= kMaxCalQuads) {
    Invalidate();
    return false;
  }
  FCalibData.CalQuads[static_cast<size_t>(FCalibData.NumCalQuads++)] = Quad;
  AfterPointEdit(false);
  return true;
}

bool TGeoMap::AddCalibPoint(double Latit, double Longit, int PixPosX, int PixPosY) {
  if (FCalibModel != cmBiquadraticPn && FCalibModel != cmConicConformal && FCalibModel != cmMillerCylindrical &&
      FCalibModel != cmEquiRect)
    RaiseComponentError<EQELGeoMapError>(*this,
                                         "current calibration model does not support this version of AddCalibPoint");
  if (!std::isfinite(Latit) || !std::isfinite(Longit)) return false;
  return AppendQuad(TCalQuad{Latit, Longit, PixPosX, PixPosY});
}

bool TGeoMap::AddCalibPoint(double Northing, double Easting, int Zone, THemisphere Hemisphere, int PixPosX,
                            int PixPosY) {
  if (FCalibModel != cmUTM)
    RaiseComponentError<EQELGeoMapError>(*this,
                                         "current calibration model does not support this version of AddCalibPoint");
  // One linear fit covers all UTM points, and eastings of different zones have different origins,
  // so they cannot be mixed. The zone and hemisphere must be set on the map before points are
  // added.
  if (Zone != FCalibData.UTMZone || (Hemisphere == hemiSouth) != FCalibData.UTMSouth)
    RaiseComponentError<EQELGeoMapError>(*this, "UTM zone parameter changed");
  if (!std::isfinite(Northing) || !std::isfinite(Easting)) return false;
  return AppendQuad(TCalQuad{Northing, Easting, PixPosX, PixPosY});
}

void TGeoMap::RemoveLinePoint(int LineIx, int PointIx) {
  TCalibData& d = FCalibData;
  TCalibLine& l = d.CalLines[static_cast<size_t>(LineIx)];
  // The last point fills the gap, so point order is not kept. Both indices must be valid and the
  // line must hold at least one point.
  l.CalPoints[static_cast<size_t>(PointIx)] = l.CalPoints[static_cast<size_t>(l.NumPoints - 1)];
  --l.NumPoints;
  if (l.NumPoints == 0) {
    // An emptied line is dropped the same way. The last line then takes this index, so a caller
    // must not go on using its old line reference or indices.
    d.CalLines[static_cast<size_t>(LineIx)] = d.CalLines[static_cast<size_t>(d.NumCalLines - 1)];
    --d.NumCalLines;
  }
}

// Needs an exact match of kind, value and pixel, and removes one point even if it was stored
// twice. It saves nothing for RestoreLastDeletedCalPoint.
bool TGeoMap::RemoveCalibPoint(TGratLineKind GratLineKind, double LineValue, int PixPosX, int PixPosY) {
  if (FCalibModel != cmParabolicIp)
    RaiseComponentError<EQELGeoMapError>(*this,
                                         "current calibration model does not support this version of RemoveCalibPoint");
  TCalibData& d = FCalibData;
  d.NumCalLines = std::clamp(d.NumCalLines, 0, kMaxCalLines);
  bool removed = false;
  for (int i = 0; i < d.NumCalLines && !removed; ++i) {
    TCalibLine& l = d.CalLines[static_cast<size_t>(i)];
    if (l.LineType != GratLineKind || l.LineValue != LineValue) continue;
    l.NumPoints = std::clamp(l.NumPoints, 0, kMaxCalPointsPerLine);
    for (int j = 0; j < l.NumPoints; ++j)
      if (l.CalPoints[static_cast<size_t>(j)] == TCalPoint{PixPosX, PixPosY}) {
        RemoveLinePoint(i, j);
        removed = true;
        break;
      }
    break;  // only the first line of that kind and value
  }
  AfterPointEdit(true);
  return removed;
}

// Removes the point nearest to the pixel, however far away it is, and keeps it for
// RestoreLastDeletedCalPoint.
bool TGeoMap::RemoveCalibPoint(int PixPosX, int PixPosY) {
  TCalibData& d = FCalibData;
  bool removed = false;
  // Works in double because squares of pixel distances can exceed an int: 50000 * 50000 is already
  // 2500000000.
  auto dist2 = [&](double x, double y) { return (x - PixPosX) * (x - PixPosX) + (y - PixPosY) * (y - PixPosY); };
  if (FCalibModel == cmParabolicIp) {
    d.NumCalLines = std::clamp(d.NumCalLines, 0, kMaxCalLines);
    int bl = -1, bp = -1;
    double best = 0;
    for (int i = 0; i < d.NumCalLines; ++i) {
      TCalibLine& l = d.CalLines[static_cast<size_t>(i)];
      l.NumPoints = std::clamp(l.NumPoints, 0, kMaxCalPointsPerLine);
      for (int j = 0; j < l.NumPoints; ++j) {
        const TCalPoint& p = l.CalPoints[static_cast<size_t>(j)];
        const double dd = dist2(p.X, p.Y);
        // The negative index admits the first point whatever its distance; on a tie the earlier
        // point stays.
        if (bl < 0 || dd < best) {
          best = dd;
          bl = i;
          bp = j;
        }
      }
    }
    if (bl >= 0) {
      const TCalibLine& l = d.CalLines[static_cast<size_t>(bl)];
      // The copy must be taken before RemoveLinePoint, which overwrites the slot. It holds a
      // one-point line, as kind and value are needed to add the point again.
      FParaIpOops = TCalibLine{};
      FParaIpOops.LineType = l.LineType;
      FParaIpOops.LineValue = l.LineValue;
      FParaIpOops.NumPoints = 1;
      FParaIpOops.CalPoints[0] = l.CalPoints[static_cast<size_t>(bp)];
      FRestoreParaIpOK = true;
      RemoveLinePoint(bl, bp);
      removed = true;
    }
  } else if (IsQuadModel(FCalibModel)) {
    d.NumCalQuads = std::clamp(d.NumCalQuads, 0, kMaxCalQuads);
    int bq = -1;
    double best = 0;
    for (int i = 0; i < d.NumCalQuads; ++i) {
      const TCalQuad& q = d.CalQuads[static_cast<size_t>(i)];
      const double dd = dist2(q.MapX, q.MapY);
      if (bq < 0 || dd < best) {
        best = dd;
        bq = i;
      }
    }
    if (bq >= 0) {
      // Saved before the last quad is moved into this slot.
      FBiQuadOops = d.CalQuads[static_cast<size_t>(bq)];
      FRestoreBiQuadOK = true;
      d.CalQuads[static_cast<size_t>(bq)] = d.CalQuads[static_cast<size_t>(d.NumCalQuads - 1)];
      --d.NumCalQuads;
      removed = true;
    }
  }
  AfterPointEdit(true);
  return removed;
}

// One step of undo for each kind of record. The point returns at the end of its list, not at its
// old place, and a line that vanished with its last point is created again by AddCalibPoint.
void TGeoMap::RestoreLastDeletedCalPoint() {
  if (FCalibModel == cmParabolicIp && FRestoreParaIpOK) {
    FRestoreParaIpOK = false;
    AddCalibPoint(FParaIpOops.LineType, FParaIpOops.LineValue, FParaIpOops.CalPoints[0].X, FParaIpOops.CalPoints[0].Y);
  } else if (IsQuadModel(FCalibModel) && FRestoreBiQuadOK) {
    FRestoreBiQuadOK = false;
    // Goes past AddCalibPoint because its forms differ by model, while the saved quad already has
    // the stored layout, UTM included.
    AppendQuad(FBiQuadOops);
  }
}

}  // namespace qel
