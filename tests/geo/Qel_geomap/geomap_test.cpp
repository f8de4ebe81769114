#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <boost/multiprecision/cpp_int.hpp>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>

#include "qel/geo/Qel_geomap.h"
#include "qel/geo/Qel_geomap/internal/orientation.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/graphics/graphics.h"
#include "tests/geo/Qel_geomap/geomap_peek.h"

using namespace qel;
using qeltest::GiveMapImage;
using qeltest::TGeoMapPeek;

TEST(GeoMapCore, CreatedInCode) {
  TGeoMapPeek m;
  EXPECT_EQ(m.Width(), 500);
  EXPECT_EQ(m.Height(), 400);
  EXPECT_EQ(m.Magnification(), 1.0);
  EXPECT_EQ(m.MouseAction(), maPan);
  EXPECT_TRUE(m.AllowPan());
  EXPECT_TRUE(m.ConfinePanToMapImage());
  EXPECT_TRUE(m.AntiAlias());
  EXPECT_EQ(m.EmptyMsg(), "GeoMap: empty");
  EXPECT_EQ(m.LMRandomDisplayThreshold(), 20000);
  EXPECT_TRUE(m.LMClassVisible(0) && m.LMClassVisible(255));
  EXPECT_EQ(m.ColorGraticule(), 0xFF0000);
  EXPECT_EQ(m.ColorCalibPoints(), 0x0000FF);
  EXPECT_EQ(m.ColorBackGnd(), 0xC0C0C0);
  EXPECT_EQ(m.FrameStyle(), fsSimple);
  EXPECT_EQ(m.CalibModel(), cmUndefined);
  EXPECT_EQ(m.CacheMagLimit(), 2.0 / 3.0);
  EXPECT_EQ(m.FLandMarks.size(), 1000u);
  EXPECT_EQ(m.LandMarkDefault().SymbolProps.Kind, lmCross);
  EXPECT_EQ(m.LandMarkDefault().SymbolProps.Size, 7);
  EXPECT_EQ(m.LandMarkDefault().Caption.FontName, "MS Sans Serif");
  EXPECT_EQ(m.LandMarkDefault().Caption.dy, 8);
  EXPECT_EQ(m.GratMat()->NrOfColumns(), 5);
  EXPECT_EQ(m.GratMat()->NrOfRows(), 1);
  EXPECT_EQ(m.MapImgFile(), "");
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{0, 0, 1.0}));
  m.SetAllowPan(false);
  EXPECT_EQ(m.MouseAction(), maNone);
}

TEST(GeoMapCore, SettersClampAndIgnore) {
  TGeoMap m;
  struct {
    double set, want;
  } grat[] = {{100, 60}, {-5, 0}, {12.5, 12.5}};
  for (auto c : grat) {
    m.SetGratLineDist(c.set);
    EXPECT_EQ(m.GratLineDist(), c.want);
  }
  m.SetUTMGridDist(20000000);
  EXPECT_EQ(m.UTMGridDist(), 10000000);
  m.SetUTMGridDist(-3);
  EXPECT_EQ(m.UTMGridDist(), 0);
  m.SetCacheMagLimit(5);
  EXPECT_EQ(m.CacheMagLimit(), 2.0 / 3.0);
  m.SetCacheMagLimit(-1);
  EXPECT_EQ(m.CacheMagLimit(), 0.0);
  m.SetLMRandomDisplayThreshold(500);
  EXPECT_EQ(m.LMRandomDisplayThreshold(), 20000);
  m.SetLMRandomDisplayThreshold(5000);
  EXPECT_EQ(m.LMRandomDisplayThreshold(), 5000);
  m.ClearCalibData();
  EXPECT_EQ(m.UTMZone(), -1);
  for (int z : {61, 0, -1}) {
    m.SetUTMZone(z);
    EXPECT_EQ(m.UTMZone(), -1);
  }
  m.SetUTMZone(60);
  EXPECT_EQ(m.UTMZone(), 60);
  m.SetUTMHemisphere(hemiSouth);
  EXPECT_TRUE(m.CalibData().UTMSouth);
  EXPECT_EQ(m.UTMHemisphere(), hemiSouth);
  m.SetHighLightLandMark(3);  // no landmarks
  EXPECT_EQ(m.HighLightLandMark(), 0);
  // A magnification must be a positive finite number.
  for (double bad : {0.0, -2.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    m.SetMagnification(bad);
    EXPECT_EQ(m.Magnification(), 1.0);
  }
  m.SetMagnification(2.5);
  EXPECT_EQ(m.Magnification(), 2.5);
  EXPECT_EQ(m.LandMarkData(1).Latitude, 0.0);
  EXPECT_FALSE(m.LMClassVisible(256));
}

TEST(GeoMapCore, ZoomRing) {
  TGeoMap m;
  m.ClearZoomHistory();
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{0, 0, 1.0}));
  EXPECT_EQ(m.ZoomStack(-1), TgmZoomStackEntry{});
  m.SetTopLeft(TPoint{7, 8});
  m.ZoomHistory(-1);  // empty entry: nothing
  EXPECT_EQ(m.TopLeft(), (TPoint{7, 8}));
  // The cleared ring holds view 1; views 2 .. 17 follow.
  for (int i = 2; i <= 17; ++i) {
    m.SetTopLeft(TPoint{i, 2 * i});
    m.SetMagnification(i);
    m.ZoomStateOnStack();
  }
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{17, 34, 17.0}));
  EXPECT_EQ(m.ZoomStack(-15), (TgmZoomStackEntry{2, 4, 2.0}));
  for (int bad : {1, -16}) {
    EXPECT_EQ(m.ZoomStack(bad), TgmZoomStackEntry{});
    m.ZoomHistory(bad);
    EXPECT_EQ(m.TopLeft(), (TPoint{17, 34}));
  }
  m.ZoomHistory(-2);
  EXPECT_EQ(m.TopLeft(), (TPoint{15, 30}));
  EXPECT_EQ(m.Magnification(), 15.0);
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{17, 34, 17.0}));  // no push
  m.SetLoading(true);
  m.ZoomStateOnStack();
  m.SetLoading(false);
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{17, 34, 17.0}));
}

TEST(GeoMapCore, ViewTransformPanAndCentre) {
  TGeoMap m;
  GiveMapImage(m, 1000, 800);
  m.SetMagnification(2);
  m.SetTopLeft(TPoint{10, 20});
  EXPECT_EQ(m.ControlToMapImage(TPoint{5, 7}), (TPoint{12, 24}));  // 2.5 and 3.5 round to even
  EXPECT_EQ(m.MapImageToControl(TPoint{12, 24}), (TPoint{4, 8}));
  m.SetTopLeft(TPoint{900, 700});
  m.PanMapToFillWindow();
  EXPECT_EQ(m.TopLeft(), (TPoint{750, 600}));
  m.BringMapPixelToCenter(TPoint{100, 100});
  EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));
  m.BringMapPixelToCenter(TPoint{500, 400});
  EXPECT_EQ(m.TopLeft(), (TPoint{375, 300}));
  m.ZoomFitPage();
  EXPECT_EQ(m.Magnification(), 0.5);
  EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));
  // An image smaller than the visible area stays at the top-left corner.
  TGeoMap small;
  GiveMapImage(small, 100, 50);
  small.SetTopLeft(TPoint{30, 40});
  small.PanMapToFillWindow();
  EXPECT_EQ(small.TopLeft(), (TPoint{0, 0}));
  // Without an image nothing changes.
  TGeoMap empty;
  empty.SetMagnification(3);
  empty.ZoomFitPage();
  empty.ResizeMap(600);
  EXPECT_EQ(empty.Magnification(), 3.0);
}

TEST(GeoMapCore, PositionInMapIsStrictlyInside) {
  const TCornerArray c{TCoords{48, 6}, TCoords{45, 6}, TCoords{45, 12}, TCoords{48, 12}};
  EXPECT_TRUE(PositionInMap(46, 8, c));
  EXPECT_FALSE(PositionInMap(48, 6, c));  // a corner
  EXPECT_FALSE(PositionInMap(46, 6, c));  // an edge
  EXPECT_FALSE(PositionInMap(49, 8, c));
  EXPECT_FALSE(PositionInMap(46, 13, c));
  // Nothing that is not a finite number lies inside, nor anything in a map with such a corner.
  const double nan = std::nan(""), inf = INFINITY;
  for (const auto& [lat, lon] : {std::pair{nan, nan}, std::pair{nan, 8.0}, std::pair{46.0, nan}, std::pair{inf, 8.0},
                                 std::pair{-inf, 8.0}, std::pair{46.0, inf}, std::pair{inf, -inf}})
    EXPECT_FALSE(PositionInMap(lat, lon, c)) << lat << " " << lon;
  for (size_t k = 0; k < 4; ++k) {
    TCornerArray bad = c;
    bad[k].Longit = nan;
    EXPECT_FALSE(PositionInMap(46, 8, bad)) << k;
    for (const double v : {inf, -inf}) {
      bad = c;
      bad[k].Latit = v;
      EXPECT_FALSE(PositionInMap(46, 8, bad)) << k << " " << v;
    }
  }
}

namespace {

using boost::multiprecision::cpp_int;

// A finite double times 2^1074, a whole number, read from its bits.
cpp_int TimesTwoTo1074(double X) {
  const uint64_t bits = std::bit_cast<uint64_t>(X);
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  cpp_int v = exponent == 0 ? cpp_int(fraction) : cpp_int(fraction | (uint64_t{1} << 52)) << (exponent - 1);
  return bits >> 63 ? cpp_int(-v) : v;
}

using TCrossSum = std::array<double, 8>;

// The sign of (V0 - V1)(V2 - V3) + (V4 - V5)(V6 - V7) in big integers.
int BigCrossSumSign(const TCrossSum& V) {
  std::array<cpp_int, 8> w;
  for (size_t i = 0; i < 8; ++i) w[i] = TimesTwoTo1074(V[i]);
  const cpp_int s = (w[0] - w[1]) * (w[2] - w[3]) + (w[4] - w[5]) * (w[6] - w[7]);
  return s.sign();
}

int ExactSign(const TCrossSum& V) {
  return geomap_internal::ExactCrossSumSign(V[0], V[1], V[2], V[3], V[4], V[5], V[6], V[7]);
}

// The side of the position against the edge from corner A to corner B, as the map's test forms it.
TCrossSum EdgeTest(TCoords A, TCoords B, double Lat, double Long) {
  return {A.Latit, B.Latit, B.Longit, Long, A.Longit, B.Longit, Lat, B.Latit};
}

// The four sign tests of the quadrilateral, in big integers.
bool BigPositionInMap(double Lat, double Long, const TCornerArray& C) {
  const int s = BigCrossSumSign({C[3].Latit, C[0].Latit, C[0].Longit, Long, C[3].Longit, C[0].Longit, Lat, C[0].Latit});
  for (size_t k = 0; k < 3; ++k)
    if (BigCrossSumSign(EdgeTest(C[k], C[k + 1], Lat, Long)) * s <= 0) return false;
  return true;
}

// Small whole numbers scaled by 2^Shift stay exact from the smallest subnormal up to the largest
// double: the positions of the tests below, at every scale a double spans.
TCoords Scaled(double Lat, double Long, int Shift) { return TCoords{std::ldexp(Lat, Shift), std::ldexp(Long, Shift)}; }

// Moves X by Steps units in the last place.
double Ulps(double X, int Steps) {
  for (; Steps > 0; --Steps) X = std::nextafter(X, HUGE_VAL);
  for (; Steps < 0; ++Steps) X = std::nextafter(X, -HUGE_VAL);
  return X;
}

}  // namespace

// Inside a quadrilateral of huge or tiny corners: products of 1e155 overflow and of 1e-155
// underflow, yet the formula's answer holds at every scale. A twin of the shape at each power of
// two from the smallest subnormal to the largest double: the point strictly inside, a point on
// an edge, a corner and a point outside; a non-convex twin keeps the formula's answer.
TEST(GeoMapCore, PositionInMapAtEveryScale) {
  const TCornerArray huge{TCoords{1e155, -1e155}, TCoords{-1e155, -2e155}, TCoords{-1e155, 1e155},
                          TCoords{2e155, 1e155}};
  EXPECT_TRUE(PositionInMap(0, -1e155, huge));
  TCornerArray tiny = huge;
  for (TCoords& c : tiny) c = TCoords{c.Latit * 1e-150, c.Longit * 1e-150};
  EXPECT_TRUE(PositionInMap(0, -1e5, tiny));
  const TCornerArray maxed{TCoords{DBL_MAX / 2, -DBL_MAX / 2}, TCoords{-DBL_MAX / 2, -DBL_MAX},
                           TCoords{-DBL_MAX / 2, DBL_MAX / 2}, TCoords{DBL_MAX, DBL_MAX / 2}};
  EXPECT_TRUE(PositionInMap(0, -DBL_MAX / 2, maxed));
  EXPECT_FALSE(PositionInMap(DBL_MAX, DBL_MAX / 2, maxed));  // a corner
  // (lat, long) in whole numbers: the first shape, and a dart with its reflex corner at 2, where
  // (1, 2) lies inside the dart but beyond the line of the edge 1-2: outside by the tests.
  struct Point {
    double lat, lon;
    bool inside;
  };
  struct Shape {
    std::array<std::pair<double, double>, 4> corners;
    std::array<Point, 5> points;
  };
  const Shape shapes[] = {
      {{{{2, -2}, {-2, -4}, {-2, 2}, {4, 2}}},
       {{{0, -2, true}, {0, -3, false}, {-2, 2, false}, {6, 0, false}, {1, 1, true}}}},
      {{{{4, 0}, {0, 0}, {1, 1}, {0, 4}}},
       {{{2, 1, true}, {1, 2, false}, {1, 1, false}, {3, 3, false}, {-1, 1, false}}}},
  };
  for (const Shape& sh : shapes)
    for (int shift = -1074; shift <= 1020; ++shift) {
      TCornerArray c{};
      for (size_t k = 0; k < 4; ++k) c[k] = Scaled(sh.corners[k].first, sh.corners[k].second, shift);
      for (const Point& p : sh.points) {
        const TCoords q = Scaled(p.lat, p.lon, shift);
        ASSERT_EQ(PositionInMap(q.Latit, q.Longit, c), p.inside) << shift << " " << p.lat << " " << p.lon;
      }
    }
}

// The exact sign against big integers, over random and adversarial values: doubles of every
// exponent, positions on a line through two others and a few units in the last place off it at
// every scale, values near the largest double (differences overflow), subnormals (products
// underflow) and mixtures of all sizes; and PositionInMap against the four tests in big integers
// over quadrilaterals convex or not, with positions on their corners and edges and next to them.
TEST(GeoMapCore, ExactCrossSumSignAgainstBigIntegers) {
  std::mt19937_64 rng(20240611);
  const auto uniform = [&rng](double Lo, double Hi) { return std::uniform_real_distribution<double>(Lo, Hi)(rng); };
  const auto whole = [&rng](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(rng); };
  const auto anyDouble = [&rng] {
    for (;;) {
      const double v = std::bit_cast<double>(rng());
      if (std::isfinite(v)) return v;
    }
  };
  const auto sized = [&](int Kind) {
    switch (Kind) {
      case 0: return anyDouble();
      case 1: return uniform(-1, 1) * DBL_MAX;
      case 2: return whole(-1 << 20, 1 << 20) * std::numeric_limits<double>::denorm_min();
      case 3: return std::ldexp(uniform(-1, 1), whole(-1074, 1024));
      default: return uniform(-1000, 1000);
    }
  };
  const auto collinear = [&] {
    // A, B and A + t (B - A) in whole numbers, scaled alike, each coordinate nudged by a few ulps
    // now and then.
    const double a1 = whole(-1000, 1000), a2 = whole(-1000, 1000), b1 = whole(-1000, 1000), b2 = whole(-1000, 1000);
    const int t = whole(-3, 3);
    const int shift = whole(-1074, 1000);
    std::array<double, 6> v{a1, a2, b1, b2, a1 + t * (b1 - a1), a2 + t * (b2 - a2)};
    for (double& x : v) x = std::ldexp(x, shift);
    for (double& x : v)
      if (whole(0, 3) == 0) x = Ulps(x, whole(-3, 3));
    return EdgeTest(TCoords{v[0], v[1]}, TCoords{v[2], v[3]}, v[4], v[5]);
  };
  int mismatches = 0, zeros = 0, cases = 0;
  const auto check = [&](const TCrossSum& V) {
    const int want = BigCrossSumSign(V);
    if (ExactSign(V) != want && ++mismatches <= 10)
      ADD_FAILURE() << V[0] << " " << V[1] << " " << V[2] << " " << V[3] << " " << V[4] << " " << V[5] << " " << V[6]
                    << " " << V[7] << ": want " << want;
    zeros += want == 0;
    ++cases;
  };
  for (int i = 0; i < 10000; ++i) {
    for (int kind = 0; kind <= 4; ++kind) {
      TCrossSum v{};
      for (double& x : v) x = sized(kind);
      check(v);
    }
    TCrossSum mixed{};
    for (double& x : mixed) x = sized(whole(0, 4));
    check(mixed);
    check(collinear());
  }
  // The cancelling products of the smallest and the largest doubles.
  const double tiny = std::numeric_limits<double>::denorm_min();
  for (const TCrossSum& v : {TCrossSum{tiny, 0, tiny, 0, -tiny, 0, tiny, 0},
                             TCrossSum{DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, DBL_MAX},
                             TCrossSum{DBL_MAX, 0, tiny, 0, -tiny, 0, DBL_MAX, 0},
                             TCrossSum{DBL_MAX, tiny, DBL_MAX, tiny, -DBL_MAX, tiny, DBL_MAX, -tiny}})
    check(v);
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(zeros, 1500);  // exactly on the line, where rounded products most often give a sign
  // Quadrilaterals of whole numbers at a random scale, convex or not, and positions on a grid
  // over them (corners and edges included), some a few ulps off.
  int positionMismatches = 0, inside = 0;
  for (int i = 0; i < 3000; ++i) {
    const int shift = whole(-1074, 1015);
    TCornerArray c{};
    for (TCoords& k : c) k = Scaled(whole(-8, 8), whole(-8, 8), shift);
    for (int j = 0; j < 8; ++j) {
      TCoords p = Scaled(whole(-8, 8), whole(-8, 8), shift);
      if (whole(0, 1) == 0) p = TCoords{Ulps(p.Latit, whole(-2, 2)), Ulps(p.Longit, whole(-2, 2))};
      const bool want = BigPositionInMap(p.Latit, p.Longit, c);
      inside += want;
      if (PositionInMap(p.Latit, p.Longit, c) != want && ++positionMismatches <= 10)
        ADD_FAILURE() << "shift " << shift << " position " << p.Latit << " " << p.Longit << ": want " << want;
    }
  }
  EXPECT_EQ(positionMismatches, 0);
  EXPECT_GT(inside, 1000);
}

TEST(GeoMapCore, AssignCopiesLandmarksIntoBlocksOfAThousand) {
  for (int n : {0, 1000, 1001}) {
    TGeoMapPeek src;
    src.FLandMarks.resize(n <= 1000 ? 1000 : 2000);
    for (int i = 0; i < n; ++i) src.FLandMarks[static_cast<size_t>(i)].Latitude = i;
    src.FNumLandMarks = n;
    src.SetMagnification(3);
    src.SetCaption("copied");
    src.OnZoomPan = [](TObject*) {};
    GiveMapImage(src, 20, 10);
    TGeoMapPeek dst;
    dst.Assign(&src);
    EXPECT_EQ(dst.NumLandMarks(), n);
    EXPECT_EQ(dst.FLandMarks.size(), n <= 1000 ? 1000u : 2000u);
    if (n > 0) {
      EXPECT_EQ(dst.LandMarkData(n).Latitude, n - 1);
    }
    EXPECT_EQ(dst.Magnification(), 3.0);
    EXPECT_EQ(dst.Caption(), "copied");
    EXPECT_EQ(dst.MapBitmap()->Width(), 20);
    EXPECT_FALSE(dst.OnZoomPan);  // events stay
  }
  TGeoMap m;
  TBitmap b;
  EXPECT_THROW(m.Assign(&b), EConvertError);
}

TEST(GeoMapCore, CopyToClipboardFramesTheLastPicture) {
  TGeoMapPeek m;
  m.AuxBmp->SetSize(500, 400);
  m.AuxBmp->Canvas()->Brush()->SetColor(clGreen);
  m.AuxBmp->Canvas()->FillRect(TRect{0, 0, 500, 400});
  m.CopyToClipboard();
  TBitmap got;
  got.Assign(Clipboard());
  ASSERT_EQ(got.Width(), 500);
  ASSERT_EQ(got.Height(), 400);
  EXPECT_EQ(got.ScanLine(0)[0], clWhite);  // outermost ring: the new bitmap's colour
  EXPECT_EQ(got.ScanLine(1)[1], clBlack);  // the outline
  EXPECT_EQ(got.ScanLine(398)[498], clBlack);
  EXPECT_EQ(got.ScanLine(399)[499], clWhite);
  EXPECT_EQ(got.ScanLine(2)[2], clGreen);  // the copied picture
  EXPECT_EQ(got.ScanLine(397)[497], clGreen);
}
