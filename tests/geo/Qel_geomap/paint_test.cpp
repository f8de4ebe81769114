#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qel/geo/Qel_geomap.h"
#include "qel/platform/controls/application.h"
#include "qel/platform/graphics/graphics.h"
#include "qel/platform/rtl/numconv.h"
#include "tests/geo/Qel_geomap/geomap_peek.h"
#include "tests/support/fifo.h"

using namespace qel;

namespace {

struct TPaintPeek : TGeoMap {
  using TGeoMap::AuxBmp;
  using TGeoMap::FCacheMag;
  using TGeoMap::FImgCache;
  using TGeoMap::FLandMarks;
  using TGeoMap::FMTrace;
  using TGeoMap::FNumMTrace;
  using TGeoMap::Paint;
  TColor At(int X, int Y) { return AuxBmp->Canvas()->Pixels(X, Y); }
  TPoint PixelOf(double Lat, double Long) const {
    int x = 0, y = 0;
    EXPECT_TRUE(CalcPixelCoords(Lat, Long, x, y));
    return MapImageToControl(TPoint{x, y});
  }
};

void SavePicture(TPaintPeek& M, const std::string& Name) {
  TPngImage png;
  png.Assign(M.AuxBmp.get());
  png.SaveToFile((qeltest::GeoMapOutputFolder() / Name).string());
}

// The control's part of the picture (the off-screen bitmap keeps its largest size).
void SaveControlPicture(TPaintPeek& M, const std::string& Name) {
  TBitmap b;
  b.SetSize(M.Width(), M.Height());
  const TRect r{0, 0, M.Width(), M.Height()};
  b.Canvas()->CopyRect(r, M.AuxBmp->Canvas(), r);
  TPngImage png;
  png.Assign(&b);
  png.SaveToFile((qeltest::GeoMapOutputFolder() / Name).string());
}

// A white map of 10.5 .. 14.5 N, 20 .. 24 E, 600 x 400, shown at magnification 1.
void MakeMap(TPaintPeek& M) {
  M.SetBounds(0, 0, 640, 440);
  M.CreateEmptyMapInMemory(10.5, 20, 14.5, 24, 1, 1, 600, 400, false, nullptr);
  M.SetTopLeft(TPoint{0, 0});
}

}  // namespace

TEST(GeoMapPaint, EmptyMapShowsMessageAndFrame) {
  TPaintPeek m;
  m.SetBounds(0, 0, 200, 100);
  m.AddLandMark(1, 1, 0);
  m.ConstructInternalMapImg();
  EXPECT_EQ(m.AuxBmp->Width(), 200);
  EXPECT_EQ(m.At(100, 80), clSilver);
  EXPECT_EQ(m.At(0, 0), clBlack);  // the simple frame
  EXPECT_EQ(m.At(199, 99), clBlack);
  m.SetBounds(0, 0, 100, 50);
  m.ConstructInternalMapImg();
  EXPECT_EQ(m.AuxBmp->Width(), 200);  // never shrinks
}

TEST(GeoMapPaint, GraticuleSpacing) {
  struct Case {
    const char* name;
    double dist;
    std::vector<double> on, off;  // latitudes with and without a parallel
  };
  const Case cases[] = {
      {"automatic", 0, {11, 12, 13, 14}, {11.5, 12.5}},
      {"every 2 degrees", 2, {12, 14}, {11, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPaintPeek m;
    MakeMap(m);
    m.SetGratLineDist(c.dist);
    m.SetShowGraticule(sgLines);
    m.ConstructInternalMapImg();
    for (double lat : c.on) {
      const TPoint p = m.PixelOf(lat, 21.3);
      EXPECT_EQ(m.At(p.X, p.Y), clBlue) << lat;
    }
    for (double lat : c.off) {
      const TPoint p = m.PixelOf(lat, 21.3);
      EXPECT_NE(m.At(p.X, p.Y), clBlue) << lat;
    }
  }
}

// A spacing finer than a pixel (the property admits anything above 0; 1/GratLineDist lines per
// degree would take hours at 1e-9): a family draws no more lines than it spans pixels, so the
// picture is the one of any spacing finer than a pixel (here about half a pixel, drawn line by
// line). For a person to look at:
// test-output/geomap_graticule_fine.png (the map covered by lines).
TEST(GeoMapPaint, GraticuleFinerThanAPixel) {
  // The map of MakeMap, and one south and west of the origin.
  const auto south = [](TPaintPeek& M, bool South) {
    if (South) M.CreateEmptyMapInMemory(-14.5, -24, -10.5, -20, 1, 1, 600, 400, false, nullptr);
  };
  for (const bool s : {false, true})
    for (const double dist : {1e-5, 1e-9, 1e-300}) {
      SCOPED_TRACE(dist);
      SCOPED_TRACE(s ? "south-west" : "north-east");
      TPaintPeek ref;
      MakeMap(ref);
      south(ref, s);
      ref.SetShowGraticule(sgLines);
      ref.SetGratLineDist(4.0 / 600 / 2.1);
      ref.ConstructInternalMapImg();
      const auto paint = [&](TPaintPeek& M) {
        MakeMap(M);
        south(M, s);
        M.SetShowGraticule(sgLines);
        M.SetGratLineDist(dist);
        M.ConstructInternalMapImg();
      };
      ASSERT_EQ(qeltest::InChildWithin(
                    [&] {
                      TPaintPeek m;
                      paint(m);
                      return 0;
                    },
                    60),
                0);
      TPaintPeek m;
      paint(m);
      if (dist == 1e-9 && !s) SavePicture(m, "geomap_graticule_fine.png");
      int differ = 0, blue = 0;
      for (int y = 2; y < 398; ++y)
        for (int x = 2; x < 598; ++x) {
          differ += m.At(x, y) != ref.At(x, y);
          blue += m.At(x, y) == clBlue;
        }
      EXPECT_EQ(differ, 0);
      EXPECT_EQ(blue, 396 * 596);
    }
}

namespace {

// The graticule as the plain loop over every grid value draws it (neither clipped to the view
// nor thinned): N points a line, conic meridians straight from LatLow to LatHigh.
void PlainGraticule(const TPaintPeek& M, TCanvas* C, double Dist, int N) {
  const TCornerArray& k = M.CalibData().Corners;
  const double latLow = std::min(k[gcoBottomLeft].Latit, k[gcoBottomRight].Latit);
  const double latHigh = std::max(k[gcoTopLeft].Latit, k[gcoTopRight].Latit);
  const double longLow = std::min(k[gcoTopLeft].Longit, k[gcoBottomLeft].Longit);
  const double longHigh = std::max(k[gcoTopRight].Longit, k[gcoBottomRight].Longit);
  const double f = 1.0 / Dist;
  C->Pen()->SetColor(M.ColorGraticule());
  const auto polyline = [&](double Lat0, double Long0, double Lat1, double Long1, int Points) {
    const TPoint p0 = M.PixelOf(Lat0, Long0);
    C->MoveTo(p0.X, p0.Y);
    for (int i = 1; i <= Points; ++i) {
      const TPoint p = M.PixelOf(Lat0 + i * (Lat1 - Lat0) / Points, Long0 + i * (Long1 - Long0) / Points);
      C->LineTo(p.X, p.Y);
    }
  };
  for (double phi = std::trunc(latLow * f) / f; phi < latHigh; phi += 1.0 / f) polyline(phi, longLow, phi, longHigh, N);
  for (double lambda = std::trunc(longLow * f) / f; lambda < longHigh; lambda += 1.0 / f) {
    if (M.CalibModel() != cmConicConformal) {
      polyline(latLow, lambda, latHigh, lambda, N);
      continue;
    }
    const TPoint p0 = M.PixelOf(latLow, lambda), p1 = M.PixelOf(latHigh, lambda);
    C->MoveTo(p0.X, p0.Y);
    C->LineTo(p1.X, p1.Y);
  }
}

// Pixels of the two pictures that differ, the frame left out.
int PictureDifference(TPaintPeek& A, TPaintPeek& B) {
  int differ = 0;
  for (int y = 2; y < A.Height() - 2; ++y)
    for (int x = 2; x < A.Width() - 2; ++x) differ += A.At(x, y) != B.At(x, y);
  return differ;
}

}  // namespace

// A strip map 20 degrees and 20000 pixels long (0.001 degree a pixel) with lines 0.9 pixels
// apart: every pixel row (or column) of the strip has a line. Magnified 4 times, those lines lie
// 4 control pixels apart and each must show: the family of 22222 lines is not thinned as a whole
// (a cap over its whole extent would drop about every fifth line in view), only the part in view
// counts, so a scan line across the family meets every line. A spacing of 1e-9 at magnification
// 1e6 stays bounded. For a person
// to look at: test-output/geomap_graticule_magnified.png (the strip 4 times magnified, a line on
// every map pixel both ways).
TEST(GeoMapPaint, GraticuleAtHighMagnificationDrawsEveryLineApart) {
  for (const bool parallels : {true, false}) {
    SCOPED_TRACE(parallels ? "parallels" : "meridians");
    TPaintPeek m, ref;
    for (TPaintPeek* p : {&m, &ref}) {
      p->SetBounds(0, 0, 640, 440);
      if (parallels)
        p->CreateEmptyMapInMemory(0, 10, 20, 10.1, 1, 1, 100, 20000, false, nullptr);
      else
        p->CreateEmptyMapInMemory(10, 0, 10.1, 20, 1, 1, 20000, 100, false, nullptr);
      p->SetMagnification(4);
      p->SetTopLeft(parallels ? TPoint{-20, 10003} : TPoint{10003, -20});
    }
    m.SetShowGraticule(sgLines);
    m.SetGratLineDist(0.0009);
    m.ConstructInternalMapImg();
    // Across the strip, between two lines of the other family: a line on each map pixel, 4
    // control pixels apart, nothing between.
    int lines = 0, between = 0;
    for (int t = 2; t < (parallels ? 438 : 638); ++t) {
      const bool blue = (parallels ? m.At(202, t) : m.At(t, 202)) == clBlue;
      (t % 4 == 0 ? lines : between) += blue;
    }
    EXPECT_EQ(lines, parallels ? 109 : 159);
    EXPECT_EQ(between, 0);
    // The same as the plain loop draws it.
    ref.OnBeforeRenderData = [&](TObject*, TCanvas* C) { PlainGraticule(ref, C, 0.0009, 10); };
    ref.ConstructInternalMapImg();
    EXPECT_EQ(PictureDifference(m, ref), 0);
    if (parallels) SaveControlPicture(m, "geomap_graticule_magnified.png");
  }
  ASSERT_EQ(qeltest::InChildWithin(
                [] {
                  TPaintPeek m;
                  MakeMap(m);
                  m.SetMagnification(1e6);
                  m.SetTopLeft(TPoint{300, 200});
                  m.SetShowGraticule(sgLines);
                  m.SetGratLineDist(1e-9);
                  m.ConstructInternalMapImg();
                  return 0;
                },
                60),
            0);
}

// Clipping the families to the view keeps every line that shows: zoomed and panned pictures of
// straight, curved, converging and fitted graticules are those of the plain loop. For a person
// to look at: test-output/geomap_graticule_zoomed_<model>.png (equirect, conic, biquadratic,
// utm).
TEST(GeoMapPaint, ZoomedGraticuleIsThePlainLoops) {
  const auto conic = [](TPaintPeek& M) {
    qeltest::GiveMapImage(M, 600, 300);
    M.SetCalibModel(cmConicConformal);
    TCalibData d = M.CalibData();
    // Meridians radiate from (300, -5000); parallels are circles about it.
    for (double lat : {45.0, 46.5, 48.0})
      for (double lon : {6.0, 8.0, 10.0, 11.5}) {
        const double r = (lat - 98.0) / -0.01, theta = (lon - 9.0) / 51.5;
        d.CalQuads[static_cast<size_t>(d.NumCalQuads++)] =
            TCalQuad{lat, lon, RoundInt(300 + r * std::sin(theta)), RoundInt(-5000 + r * std::cos(theta))};
      }
    M.SetCalibData(d);
    M.RecalcCalibration();
  };
  // A turned and bent sheet whose two fits (pixels of a position, position of a pixel) do not
  // quite agree: the quads lie off any biquadratic (terms of the third and fourth degree).
  const auto biquadratic = [](TPaintPeek& M) {
    qeltest::GiveMapImage(M, 600, 400);
    M.SetCalibModel(cmBiquadraticPn);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) {
        const double lat = 44 + i * 0.5, lon = 8 + j * 0.75;
        const double x = 40 + j * 105 + i * 20 + 6 * (j - 2) * (j - 2) + 2.5 * (j - 2) * (j - 2) * (j - 2) * (i - 2);
        const double y = 360 - i * 80 + j * 10 - 4 * (i - 2) * (i - 2) + 2.5 * (i - 2) * (i - 2) * (i - 2) * (j - 2);
        M.AddCalibPoint(lat, lon, RoundInt(x), RoundInt(y));
      }
  };
  const auto utm = [](TPaintPeek& M) {
    qeltest::GiveMapImage(M, 600, 400);
    M.SetCalibModel(cmUTM);
    M.SetUTMZone(33);
    M.AddCalibPoint(5300000.0, 300000.0, 33, hemiNorth, 0, 0);
    M.AddCalibPoint(5060000.0, 300000.0, 33, hemiNorth, 0, 400);
    M.AddCalibPoint(5060000.0, 660000.0, 33, hemiNorth, 600, 400);
    M.AddCalibPoint(5300000.0, 660000.0, 33, hemiNorth, 600, 0);
  };
  const auto equirect = [](TPaintPeek& M) { MakeMap(M); };
  struct Case {
    const char* name;  // and the picture's, when saved
    std::function<void(TPaintPeek&)> make;
    int points;  // per line
    double dist;
    double mag;
    TPoint topLeft;
    bool save;
  };
  const Case cases[] = {
      {"equirect", equirect, 10, 0.01, 7, {250, 150}, true},
      {"equirect, a corner and beyond", equirect, 10, 0.01, 7, {-30, 360}, false},
      {"conic", conic, 100, 0.05, 3, {150, 80}, true},
      {"conic", conic, 100, 0.01, 40, {420, 120}, false},
      {"conic, the apex in view: the whole families", conic, 100, 0.25, 0.05, {-3000, -6000}, false},
      {"biquadratic", biquadratic, 100, 0.02, 5, {200, 150}, true},
      {"biquadratic, the fits far apart", biquadratic, 100, 0.005, 8, {560, 350}, false},
      {"biquadratic, the fits apart", biquadratic, 100, 0.005, 60, {560, 20}, false},
      {"utm", utm, 10, 0.05, 4, {300, 200}, true},
      {"utm", utm, 10, 0.01, 50, {17, 333}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.mag);
    TPaintPeek m, ref;
    for (TPaintPeek* p : {&m, &ref}) {
      p->SetBounds(0, 0, 640, 440);
      c.make(*p);
      p->SetMagnification(c.mag);
      p->SetTopLeft(c.topLeft);
    }
    m.SetShowGraticule(sgLines);
    m.SetGratLineDist(c.dist);
    m.ConstructInternalMapImg();
    ref.OnBeforeRenderData = [&](TObject*, TCanvas* C) { PlainGraticule(ref, C, c.dist, c.points); };
    ref.ConstructInternalMapImg();
    int blue = 0;
    for (int y = 2; y < 438; ++y)
      for (int x = 2; x < 638; ++x) blue += m.At(x, y) == clBlue;
    EXPECT_GT(blue, 200);  // lines in view
    EXPECT_EQ(PictureDifference(m, ref), 0);
    if (c.save) SaveControlPicture(m, std::string("geomap_graticule_zoomed_") + c.name + ".png");
  }
}

TEST(GeoMapPaint, LandMarksClassesHandlerAndBorder) {
  TPaintPeek m;
  MakeMap(m);
  m.AddLandMark(12, 21, 0, lmSquare, 0, "", 0, 0, clRed, clYellow, 4, false, 0, 0);
  m.AddLandMark(13, 22, 0, lmSquare, 1, "", 0, 0, clRed, clYellow, 4, false, 0, 0);
  m.AddLandMark(14, 23, 0, lmSquare, 0, "", 0, 7, clRed, clYellow, 4, false, 0, 0);
  m.SetLMClassVisible(1, false);
  std::vector<TPoint> asked;
  m.OnDrawLandmark = [&](TObject*, bool& Handled, TCanvas*, TPoint P, const TLandMark& LM) {
    asked.push_back(P);
    Handled = LM.Tag == 7;
  };
  m.ConstructInternalMapImg();
  const TPoint p1 = m.PixelOf(12, 21), p2 = m.PixelOf(13, 22), p3 = m.PixelOf(14, 23);
  EXPECT_EQ(m.At(p1.X, p1.Y), clYellow);
  EXPECT_EQ(m.At(p1.X - 3, p1.Y - 3), clRed);
  EXPECT_EQ(m.At(p2.X, p2.Y), clWhite);  // class hidden
  EXPECT_EQ(m.At(p3.X, p3.Y), clWhite);  // the host drew it
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], p1);
  // Highlighted: drawn in the highlight colours after the others, asked once more.
  m.SetHighLightLandMark(1);
  m.SetHighLightProperties(clLime, clNavy, false);
  m.ConstructInternalMapImg();
  EXPECT_EQ(m.At(p1.X, p1.Y), clNavy);
  EXPECT_EQ(asked.size(), 5u);
}

TEST(GeoMapPaint, CaptionOffsets) {
  TPaintPeek m;
  MakeMap(m);
  TLandMark d = m.LandMarkDefault();
  d.Caption.HAlignment = taCenter;
  d.Caption.VAlignment = vaCenter;
  d.Caption.Transparent = false;
  d.Caption.BGColor = clAqua;
  d.Caption.dx = 0;
  d.Caption.dy = 30;
  d.Caption.FontName = "DejaVu Sans";
  m.SetLandMarkDefault(d);
  m.AddLandMark(12, 22, 0, "Caption", 10, clBlack);
  m.ConstructInternalMapImg();
  const TPoint p = m.PixelOf(12, 22);
  TCanvas* c = m.AuxBmp->Canvas();
  c->Font()->SetName("DejaVu Sans");
  c->Font()->SetSize(10);
  const int w = c->TextWidth("Caption"), h = c->TextHeight("Caption");
  if (w == 0) GTEST_SKIP() << "no font file";
  // Centred both ways: the text box starts at (P.X - w div 2, P.Y + dy - h div 2).
  const int x0 = p.X - w / 2, y0 = p.Y + 30 - h / 2;
  EXPECT_EQ(m.At(x0, y0), clAqua);
  EXPECT_EQ(m.At(x0 - 1, y0), clWhite);
  EXPECT_EQ(m.At(x0 + w - 1, y0 + h - 1), clAqua);
  EXPECT_EQ(m.At(x0 + w, y0 + h), clWhite);
}

TEST(GeoMapPaint, CacheAtSmallMagnifications) {
  TPaintPeek m;
  MakeMap(m);
  m.SetMagnification(0.5);
  m.ConstructInternalMapImg();
  EXPECT_EQ(m.FCacheMag, 0.5);
  EXPECT_EQ(m.FImgCache->Width(), 300);
  EXPECT_EQ(m.FImgCache->Height(), 200);
  m.FImgCache->Canvas()->SetPixels(5, 5, clRed);  // a rebuild would overwrite it
  m.ConstructInternalMapImg();
  EXPECT_EQ(m.FImgCache->Canvas()->Pixels(5, 5), clRed);
  m.SetAntiAlias(false);
  m.ConstructInternalMapImg();
  EXPECT_EQ(m.FImgCache->Canvas()->Pixels(5, 5), clWhite);
  TPaintPeek one;
  MakeMap(one);
  one.ConstructInternalMapImg();
  EXPECT_EQ(one.FCacheMag, 0.0);
}

TEST(GeoMapPaint, SamplingAboveTheThreshold) {
  TPaintPeek m;
  MakeMap(m);
  m.SetLMRandomDisplayThreshold(2000);
  for (int i = 0; i < 3000; ++i) m.AddLandMark(11 + (i % 50) * 0.05, 21 + (i / 50) * 0.03, 0);
  int drawn = 0;
  m.OnDrawLandmark = [&](TObject*, bool& Handled, TCanvas*, TPoint, const TLandMark&) {
    ++drawn;
    Handled = true;
  };
  m.ConstructInternalMapImg();
  EXPECT_GT(drawn, 1700);  // about 2000 of 3000
  EXPECT_LT(drawn, 2300);
}

TEST(GeoMapPaint, SuppressPaintAndInvisible) {
  TPaintPeek m;
  MakeMap(m);
  m.ConstructInternalMapImg();
  m.AuxBmp->Canvas()->SetPixels(50, 50, clRed);
  m.SetSuppressPaint(true);
  m.Paint();
  EXPECT_EQ(m.At(50, 50), clRed);
  m.SetSuppressPaint(false);
  m.SetVisible(false);
  m.ConstructInternalMapImg();
  EXPECT_EQ(m.At(50, 50), clRed);  // only trace and frame
  EXPECT_EQ(m.At(0, 0), clBlack);
}

std::vector<TColor> SurfacePixels(const TGeoMap& M) {
  const TBitmap& b = M.Surface();
  std::vector<TColor> px;
  for (int y = 0; y < b.Height(); ++y) px.insert(px.end(), b.ScanLine(y), b.ScanLine(y) + b.Width());
  return px;
}

// The screen itself (the control's surface) through the control layer's repaint, which erases
// first unless the control covers its surface. For a person to look at:
// test-output/geomap_repaint_suppressed.png, the screen after a suppressed repaint (the map, not
// white).
TEST(GeoMapPaint, SuppressedRepaintLeavesTheScreen) {
  TPaintPeek m;
  MakeMap(m);
  m.SetShowGraticule(sgLines);
  m.Repaint();
  const std::vector<TColor> shown = SurfacePixels(m);
  const TPoint p = m.PixelOf(12, 21.3);
  ASSERT_EQ(m.Surface().ScanLine(p.Y)[p.X], clBlue);  // a parallel on the screen
  m.SetSuppressPaint(true);
  m.AddLandMark(12, 22, 0);  // a change that asks for a paint
  m.Repaint();
  Application()->ProcessMessages();
  TPngImage png;
  png.Assign(&m.Surface());
  png.SaveToFile((qeltest::GeoMapOutputFolder() / "geomap_repaint_suppressed.png").string());
  EXPECT_TRUE(SurfacePixels(m) == shown);
  // Unsuppressed, the repaint shows the change and covers the whole surface.
  m.SetSuppressPaint(false);
  m.Repaint();
  EXPECT_FALSE(SurfacePixels(m) == shown);
  EXPECT_EQ(m.Surface().ScanLine(p.Y)[p.X], clBlue);
}

TEST(GeoMapPaint, MouseTrace) {
  TPaintPeek m;
  MakeMap(m);
  m.FMTrace[0] = TColoredPoint{10, 100, 0, clRed};
  m.FMTrace[1] = TColoredPoint{100, 100, 1, clRed};  // ends a stroke
  m.FMTrace[2] = TColoredPoint{100, 150, 0, clGreen};
  m.FMTrace[3] = TColoredPoint{200, 150, 0, clGreen};
  m.FNumMTrace = 4;
  m.ConstructInternalMapImg();
  EXPECT_EQ(m.At(50, 100), clRed);
  EXPECT_EQ(m.At(100, 125), clWhite);
  EXPECT_EQ(m.At(150, 150), clGreen);
}

// For a person to look at: test-output/geomap_render.png, a calibrated map with graticule,
// calibration marks, landmarks of every kind with rotated captions and a highlight.
TEST(GeoMapPaint, RenderedPicture) {
  TPaintPeek m;
  MakeMap(m);
  m.SetShowGraticule(sgPointsAndLines);
  m.SetGratLineDist(0.5);
  TLandMark d = m.LandMarkDefault();
  d.Caption.FontName = "DejaVu Sans";
  d.Caption.dy = 14;
  m.SetLandMarkDefault(d);
  for (int k = 0; k < 9; ++k) {
    const double lat = 11 + (k % 3) * 1.2, lon = 20.6 + (k / 3) * 1.2;
    m.AddLandMark(lat, lon, 0, static_cast<TLandMarkElement>(k), 0, "", 0, 0, clBlue, clYellow, 8, k % 2 == 1, 30, 25);
    TLandMark lm = m.LandMarkData(m.NumLandMarks());
    lm.Caption.Text = std::string(LMTypeNames[static_cast<size_t>(k)]);
    lm.Caption.Size = 9;
    lm.Caption.HAlignment = taCenter;
    lm.Caption.Direction = k == 4 ? 30 : 0;
    m.SetLandMarkData(m.NumLandMarks(), lm);
  }
  m.SetHighLightLandMark(5);
  m.ConstructInternalMapImg();
  SavePicture(m, "geomap_render.png");
  const TPoint p = m.PixelOf(11, 20.6);  // the plus
  EXPECT_EQ(m.At(p.X, p.Y - 8), clBlue);
  const TPoint t = m.PixelOf(13.4, 20.6);  // the filled triangle, drawn after a transparent caption
  EXPECT_EQ(m.At(t.X, t.Y), clYellow);
}

// A transparent circle clears the brush for its outline only: the filled symbols after it, with
// or without a caption, are filled. For a person to look at:
// test-output/geomap_after_transparent_circle.png (a hollow circle, then a filled square, a
// filled triangle with a caption and a filled circle, all with yellow insides).
TEST(GeoMapPaint, FilledSymbolsAfterATransparentCircle) {
  TPaintPeek m;
  MakeMap(m);
  m.AddLandMark(12, 21, 0, lmCircle, 0, "", 0, 0, clRed, clYellow, 8, true, 0, 0);
  m.AddLandMark(12, 22, 0, lmSquare, 0, "", 0, 0, clRed, clYellow, 8, false, 0, 0);
  m.AddLandMark(13, 21, 0, lmTriangle, 0, "", 0, 0, clRed, clYellow, 10, false, 0, 0);
  TLandMark lm = m.LandMarkData(3);
  lm.Caption.Text = "filled";
  lm.Caption.FontName = "DejaVu Sans";
  m.SetLandMarkData(3, lm);
  m.AddLandMark(13, 22, 0, lmCircle, 0, "", 0, 0, clRed, clYellow, 8, false, 0, 0);
  m.ConstructInternalMapImg();
  SavePicture(m, "geomap_after_transparent_circle.png");
  const TPoint hollow = m.PixelOf(12, 21);
  EXPECT_EQ(m.At(hollow.X, hollow.Y), clWhite);
  for (const auto& [lat, lon] : {std::pair{12.0, 22.0}, std::pair{13.0, 21.0}, std::pair{13.0, 22.0}}) {
    const TPoint p = m.PixelOf(lat, lon);
    EXPECT_EQ(m.At(p.X, p.Y), clYellow) << lat << " " << lon;
  }
  EXPECT_EQ(m.AuxBmp->Canvas()->Brush()->Style(), bsSolid);
}

// For a person to look at: test-output/geomap_utm.png, a UTM-calibrated map with a 1 km grid.
TEST(GeoMapPaint, UTMGrid) {
  TPaintPeek m;
  m.SetBounds(0, 0, 640, 440);
  qeltest::GiveMapImage(m, 600, 400);
  m.SetCalibModel(cmUTM);
  m.SetUTMZone(33);
  m.AddCalibPoint(5300000.0, 500000.0, 33, hemiNorth, 0, 0);
  m.AddCalibPoint(5296000.0, 500000.0, 33, hemiNorth, 0, 400);
  m.AddCalibPoint(5296000.0, 506000.0, 33, hemiNorth, 600, 400);
  m.AddCalibPoint(5300000.0, 506000.0, 33, hemiNorth, 600, 0);
  m.SetUTMGridDist(1000);
  m.SetShowGraticule(sgPointsAndUTMGrid);
  m.ConstructInternalMapImg();
  SavePicture(m, "geomap_utm.png");
  EXPECT_EQ(m.At(300, 215), clBlue);  // easting 503000
  EXPECT_EQ(m.At(350, 200), clBlue);  // northing 5298000
  EXPECT_EQ(m.At(350, 215), clWhite);
  EXPECT_EQ(m.At(300, 420), clSilver);  // no grid outside the image
  // Scrolled: the grid stays on the image, not on the control's old image box.
  m.SetTopLeft(TPoint{100, 0});
  m.ConstructInternalMapImg();
  EXPECT_EQ(m.At(550, 300), clSilver);
  int shifted = 0;
  for (int y = 150; y < 250; ++y) shifted += m.At(200, y) == clBlue;
  EXPECT_GT(shifted, 0);
}

TEST(GeoMapPaint, MarkersAndDegenerateGraticules) {
  // Two quads: no lines, but both markers.
  TPaintPeek m;
  m.SetBounds(0, 0, 400, 300);
  qeltest::GiveMapImage(m, 400, 300);
  m.SetCalibModel(cmEquiRect);
  m.AddCalibPoint(45.0, 10.0, 100, 100);
  m.AddCalibPoint(44.0, 12.0, 300, 200);
  m.SetShowGraticule(sgPointsAndLines);
  m.ConstructInternalMapImg();
  EXPECT_EQ(m.At(100, 100), clRed);  // marker centre
  EXPECT_EQ(m.At(100, 90), clRed);   // its outer diamond
  EXPECT_EQ(m.At(300, 200), clRed);
  // All corners on one parallel: the automatic spacing ends.
  TCalibData d = m.CalibData();
  for (TCoords& c : d.Corners) c.Latit = 45.0;
  d.NumCalQuads = 3;
  d.CalQuads[2] = TCalQuad{45.0, 11.0, 200, 100};
  m.SetCalibData(d);
  m.ConstructInternalMapImg();
  SUCCEED();
}

TEST(GeoMapPaint, SamplingThirtyThousandKeepsTheHighlight) {
  TPaintPeek m;
  MakeMap(m);
  ASSERT_EQ(m.LMRandomDisplayThreshold(), 20000);
  for (int i = 0; i < 30000; ++i) m.AddLandMark(11 + (i % 200) * 0.015, 21 + (i / 200) * 0.015, 0);
  m.SetHighLightLandMark(30000);
  m.SetHighLightProperties(clFuchsia, clFuchsia, false);
  const TLandMark* last = &m.FLandMarks[29999];
  int drawn = 0;
  // Only the highlight draws itself: whatever the sampling did, it must show in its colour.
  m.OnDrawLandmark = [&](TObject*, bool& Handled, TCanvas*, TPoint, const TLandMark& L) {
    ++drawn;
    Handled = &L != last;
  };
  m.ConstructInternalMapImg();
  EXPECT_GT(drawn, 19500);  // each with probability 2/3: about 20000
  EXPECT_LT(drawn, 20500);
  const TPoint p = m.PixelOf(last->Latitude, last->Longitude);
  EXPECT_EQ(m.At(p.X, p.Y), clFuchsia);
}

// Trace points with bit 1 of Flag draw by exclusive-or, so a stroke drawn twice is gone again;
// the pen returns to copy after each segment.
TEST(GeoMapPaint, MouseTraceExclusiveOr) {
  TPaintPeek m;
  MakeMap(m);
  m.FMTrace[0] = TColoredPoint{10, 100, 0, clRed};
  m.FMTrace[1] = TColoredPoint{100, 100, 3, clRed};  // exclusive-or, ends the stroke
  m.FMTrace[2] = TColoredPoint{10, 100, 0, clRed};
  m.FMTrace[3] = TColoredPoint{60, 100, 2, clRed};
  m.FMTrace[4] = TColoredPoint{60, 150, 0, clGreen};
  m.FNumMTrace = 5;
  m.ConstructInternalMapImg();
  EXPECT_EQ(m.At(30, 100), clWhite);  // drawn twice
  EXPECT_EQ(m.At(80, 100), clAqua);   // white xor red
  EXPECT_EQ(m.At(60, 125), clGreen);  // copied
  EXPECT_EQ(m.AuxBmp->Canvas()->Pen()->Mode(), pmCopy);
}

// For a person to look at: test-output/geomap_parabolic.png (fitted curves of a bent sheet) and
// test-output/geomap_conic.png (straight converging meridians, curved parallels).
TEST(GeoMapPaint, ParabolicCurvesAndConicMeridians) {
  {
    TPaintPeek m;
    m.SetBounds(0, 0, 640, 440);
    qeltest::GiveMapImage(m, 600, 300);
    m.SetCalibModel(cmParabolicIp);
    // Parallels y = (48 - lat)*100 + (x - 300)^2/9000; meridians 6 and 8 are columns 0 and 200.
    for (double lat : {46.0, 47.0, 48.0})
      for (int x : {0, 300, 600})
        m.AddCalibPoint(gtlParallel, lat, x, RoundInt((48 - lat) * 100 + (x - 300) * (x - 300) / 9000.0));
    for (double lon : {6.0, 8.0})
      for (int y : {0, 150, 300}) m.AddCalibPoint(gtlMeridian, lon, RoundInt((lon - 6) * 100), y);
    // Two points only: markers, no curve.
    m.AddCalibPoint(gtlMeridian, 10.0, 400, 0);
    m.AddCalibPoint(gtlMeridian, 10.0, 400, 300);
    m.SetShowGraticule(sgPointsAndLines);
    m.ConstructInternalMapImg();
    SavePicture(m, "geomap_parabolic.png");
    EXPECT_EQ(m.At(150, 202), clBlue);  // parallel 46 bent by 2.5 at column 150
    EXPECT_EQ(m.At(150, 200), clWhite);
    EXPECT_EQ(m.At(200, 250), clBlue);  // meridian 8
    EXPECT_EQ(m.At(400, 150), clWhite);
    EXPECT_EQ(m.At(400, 300), clRed);  // the two-point line's marker
  }
  {
    TPaintPeek m;
    m.SetBounds(0, 0, 640, 440);
    qeltest::GiveMapImage(m, 600, 300);
    m.SetCalibModel(cmConicConformal);
    TCalibData d = m.CalibData();
    // Meridians radiate from (300, -5000); parallels are circles about it.
    for (double lat : {45.0, 46.5, 48.0})
      for (double lon : {6.0, 8.0, 10.0, 11.5}) {
        const double r = (lat - 98.0) / -0.01, theta = (lon - 9.0) / 51.5;
        d.CalQuads[static_cast<size_t>(d.NumCalQuads++)] =
            TCalQuad{lat, lon, RoundInt(300 + r * std::sin(theta)), RoundInt(-5000 + r * std::cos(theta))};
      }
    m.SetCalibData(d);
    m.RecalcCalibration();
    m.SetShowGraticule(sgLines);
    m.ConstructInternalMapImg();
    SavePicture(m, "geomap_conic.png");
    // Meridian 10 is a straight line through its points at 45.5 and 47.5 within a pixel.
    for (double lat : {45.5, 47.5}) {
      const TPoint p = m.PixelOf(lat, 10.0);
      EXPECT_TRUE(m.At(p.X - 1, p.Y) == clBlue || m.At(p.X, p.Y) == clBlue || m.At(p.X + 1, p.Y) == clBlue);
    }
    const TPoint c = m.PixelOf(46.0, 9.0);  // a parallel at its crown
    EXPECT_TRUE(m.At(c.X, c.Y - 1) == clBlue || m.At(c.X, c.Y) == clBlue || m.At(c.X, c.Y + 1) == clBlue);
  }
}

// The fitted curves step once per image column across the view; a view shrunk far below a pixel
// per column (the magnification admits any positive value; W/m steps per curve would not end at
// 1e-9) steps once per control pixel, and the picture of a mildly shrunk view is that of every
// column within a pixel.
TEST(GeoMapPaint, ParabolicCurvesOnAShrunkView) {
  const auto make = [](TPaintPeek& M, double Mag) {
    M.SetBounds(0, 0, 640, 440);
    qeltest::GiveMapImage(M, 600, 300);
    M.SetCalibModel(cmParabolicIp);
    for (double lat : {46.0, 47.0, 48.0})
      for (int x : {0, 300, 600})
        M.AddCalibPoint(gtlParallel, lat, x, RoundInt((48 - lat) * 100 + (x - 300) * (x - 300) / 9000.0));
    for (double lon : {6.0, 8.0})
      for (int y : {0, 150, 300}) M.AddCalibPoint(gtlMeridian, lon, RoundInt((lon - 6) * 100), y);
    M.SetShowGraticule(sgLines);
    M.SetMagnification(Mag);
  };
  for (const double mag : {1e-6, 1e-9, 1e-300})
    ASSERT_EQ(qeltest::InChildWithin(
                  [&] {
                    TPaintPeek m;
                    make(m, mag);
                    m.ConstructInternalMapImg();
                    return 0;
                  },
                  60),
              0)
        << mag;
  // At a third of a pixel per column, every curve pixel lies within a pixel of one the
  // column-by-column trace draws, and the other way round.
  TPaintPeek m, ref;
  make(m, 1.0 / 3);
  make(ref, 1.0 / 3);
  m.ConstructInternalMapImg();
  ref.SetShowGraticule(sgNone);
  ref.OnBeforeRenderData = [&](TObject*, TCanvas* C) {
    // Parallel 47 and meridian 8, traced image column by image column.
    C->Pen()->SetColor(clBlue);
    C->MoveTo(0, RoundInt((100 + (0 - 300) * (0 - 300) / 9000.0) / 3));
    for (int x = 1; x <= 1920; ++x) C->LineTo(RoundInt(x / 3.0), RoundInt((100 + (x - 300.0) * (x - 300) / 9000) / 3));
  };
  ref.ConstructInternalMapImg();
  SavePicture(m, "geomap_parabolic_shrunk.png");
  const auto nearBlue = [](TPaintPeek& P, int X, int Y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (P.At(X + dx, Y + dy) == clBlue) return true;
    return false;
  };
  int traced = 0;
  for (int y = 1; y < 439; ++y)
    for (int x = 1; x < 639; ++x)
      if (ref.At(x, y) == clBlue) {
        ++traced;
        EXPECT_TRUE(nearBlue(m, x, y)) << x << "," << y;
      }
  EXPECT_GT(traced, 150);
}

// A turned caption must not leave its angle or smoothing on the canvas font for the next one.
TEST(GeoMapPaint, TurnedCaptionFontIsNotInherited) {
  TPaintPeek m;
  MakeMap(m);
  m.AddLandMark(12, 22, 0, "turned", 10, clBlack);
  TLandMark lm = m.LandMarkData(1);
  lm.Caption.Direction = 45;
  m.SetLandMarkData(1, lm);
  m.AddLandMark(13, 22, 0, "level", 10, clBlack);
  std::vector<int> seen;
  m.OnDrawLandmark = [&](TObject*, bool&, TCanvas* C, TPoint, const TLandMark&) {
    seen.push_back(C->Font()->Orientation());
    seen.push_back(C->Font()->Quality());
  };
  m.AuxBmp->Canvas()->Font()->SetQuality(fqNonAntialiased);
  m.ConstructInternalMapImg();
  EXPECT_EQ(seen, (std::vector<int>{0, fqNonAntialiased, 0, fqNonAntialiased}));
}

namespace {

// The calibration marker by lines: cross and diamond 8 in Color, diamond 9 white, diamond 10 in
// Color, centred on (X, Y).
void PlainMarker(TCanvas* C, TColor Color, int X, int Y) {
  const auto diamond = [&](int R) {
    C->MoveTo(X - R, Y);
    C->LineTo(X, Y - R);
    C->LineTo(X + R, Y);
    C->LineTo(X, Y + R);
    C->LineTo(X - R, Y);
  };
  C->Pen()->SetColor(Color);
  C->MoveTo(X - 8, Y);
  C->LineTo(X + 8, Y);
  C->MoveTo(X, Y - 8);
  C->LineTo(X, Y + 8);
  diamond(8);
  C->Pen()->SetColor(clWhite);
  diamond(9);
  C->Pen()->SetColor(Color);
  diamond(10);
}

// Pixels of the two off-screen pictures that differ, all of them.
int WholePictureDifference(TPaintPeek& A, TPaintPeek& B) {
  if (A.AuxBmp->Width() != B.AuxBmp->Width() || A.AuxBmp->Height() != B.AuxBmp->Height()) return -1;
  int differ = 0;
  for (int y = 0; y < A.AuxBmp->Height(); ++y)
    for (int x = 0; x < A.AuxBmp->Width(); ++x) differ += A.At(x, y) != B.At(x, y);
  return differ;
}

}  // namespace

// Calibration markers at any magnification and scroll position: those within reach of the
// control are drawn where the lines put them, the others not at all (no line across the
// picture from a position beyond the integer range). The map of MakeMap has its nine quads on
// the map pixels 0, 300 and 600 across and 0, 200 and 400 down. For a person to look at:
// test-output/geomap_markers_1e7.png (one marker in the top-left corner, nothing else).
TEST(GeoMapPaint, CalibrationMarkersAtAnyMagnificationAndScroll) {
  struct Case {
    double mag;
    TPoint topLeft;
    int within;  // markers within reach of the control
  };
  const Case cases[] = {
      {1, {0, 0}, 9},         {1, {-20, -15}, 9},         {1, {-100, -20}, 6},
      {1, {-700, 0}, 0},      {1, {INT_MAX, INT_MIN}, 0}, {1, {INT_MIN, INT_MAX}, 0},
      {1e3, {300, 200}, 1},   {1e3, {301, 200}, 0},       {1e7, {300, 200}, 1},
      {1e7, {600, 0}, 1},     {1e12, {300, 200}, 1},      {1e12, {INT_MAX, 0}, 0},
      {1e300, {300, 200}, 1}, {1e300, {0, 400}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mag);
    SCOPED_TRACE(std::to_string(c.topLeft.X) + "," + std::to_string(c.topLeft.Y));
    TPaintPeek m, ref;
    for (TPaintPeek* p : {&m, &ref}) {
      MakeMap(*p);
      p->SetMagnification(c.mag);
      p->SetTopLeft(c.topLeft);
    }
    ASSERT_EQ(m.Magnification(), c.mag);
    m.SetShowGraticule(sgPoints);
    m.ConstructInternalMapImg();
    int within = 0;
    ref.OnBeforeRenderData = [&](TObject*, TCanvas* C) {
      const TCalibData& d = ref.CalibData();
      for (int i = 0; i < d.NumCalQuads; ++i) {
        const TCalQuad& q = d.CalQuads[static_cast<size_t>(i)];
        const double x = (double(q.MapX) - c.topLeft.X) * c.mag, y = (double(q.MapY) - c.topLeft.Y) * c.mag;
        if (x < -10 || x > 650 || y < -10 || y > 450) continue;
        ++within;
        PlainMarker(C, ref.ColorCalibPoints(), RoundInt(x), RoundInt(y));
      }
    };
    ref.ConstructInternalMapImg();
    EXPECT_EQ(within, c.within);
    EXPECT_EQ(WholePictureDifference(m, ref), 0);
    if (c.mag == 1e7 && c.topLeft.X == 300) SaveControlPicture(m, "geomap_markers_1e7.png");
  }
}

// Landmark symbols of any size and arrow length, given through AddLandMark or SetLandMarkData
// (neither clamps as the documents do). Sizes 0 and 1000 go to the canvas as they are; a size or
// length beyond the integer range shows on the control exactly what the same symbol of size (or
// length) 2^29 shows, which the canvas draws as it is: both reach far beyond the control. A
// caption's font size beyond a million points draws the largest glyphs; a caption pushed beyond
// the integer range, or turned by INT_MAX degrees, is off the control. For a person to look at:
// test-output/geomap_landmark_huge_<kind>.png (each kind at size INT_MAX, filled: lines across
// the control for the plus and the cross, a wedge for the arrows, the fill colour over the whole
// control for the others (with the cross box's diagonals), nothing for the user-defined kind).
TEST(GeoMapPaint, LandmarkSymbolsOfAnySize) {
  constexpr int big = 1 << 29;
  const auto add = [](TPaintPeek& M, TLandMarkElement Kind, int Size, int Length, bool Transparent, bool BySetter) {
    if (!BySetter) {
      M.AddLandMark(12.5, 22, 0, Kind, 0, "", 0, 0, clRed, clYellow, Size, Transparent, 30, Length);
      return;
    }
    M.AddLandMark(12.5, 22, 0);
    TLandMark lm = M.LandMarkData(1);
    lm.SymbolProps = TSymbolProperties{Kind, Size, clRed, clYellow, Transparent, 30, Length};
    M.SetLandMarkData(1, lm);
  };
  for (int k = 0; k <= lmUserDef; ++k) {
    const auto kind = static_cast<TLandMarkElement>(k);
    const bool arrow = kind == lmArrowFrom || kind == lmArrowTo;
    for (const bool transparent : {false, true})
      for (const int size : {0, 1000, INT_MAX, INT_MIN})
        for (const int length : {25, INT_MAX, INT_MIN}) {
          if (!arrow && length != 25) continue;
          SCOPED_TRACE(std::string(LMTypeNames[static_cast<size_t>(k)]) + (transparent ? " transparent" : ""));
          SCOPED_TRACE(std::to_string(size) + " length " + std::to_string(length));
          TPaintPeek m;
          MakeMap(m);
          add(m, kind, size, length, transparent, transparent);
          m.ConstructInternalMapImg();
          if (size != INT_MAX && size != INT_MIN && length == 25) continue;
          const auto clampTo = [](int V) { return V == INT_MAX ? big : (V == INT_MIN ? -big : V); };
          TPaintPeek ref;
          MakeMap(ref);
          add(ref, kind, clampTo(size), clampTo(length), transparent, transparent);
          ref.ConstructInternalMapImg();
          EXPECT_EQ(WholePictureDifference(m, ref), 0);
          if (size == INT_MAX && length == 25 && !transparent)
            SaveControlPicture(m, "geomap_landmark_huge_" + std::string(LMTypeNames[static_cast<size_t>(k)]) + ".png");
        }
  }
  // Captions: font sizes beyond a million points all draw the largest glyphs.
  for (const int size : {1610612736, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(size);
    TPaintPeek m, ref;
    MakeMap(m);
    m.AddLandMark(12.5, 22, 0, "W", size, clBlack);
    m.ConstructInternalMapImg();
    MakeMap(ref);
    ref.AddLandMark(12.5, 22, 0, "W", size < 0 ? -1000000 : 1000000, clBlack);
    ref.ConstructInternalMapImg();
    EXPECT_EQ(WholePictureDifference(m, ref), 0);
  }
  for (const int offset : {INT_MAX, INT_MIN}) {
    SCOPED_TRACE(offset);
    TPaintPeek m, ref;
    for (TPaintPeek* p : {&m, &ref}) {
      MakeMap(*p);
      p->AddLandMark(12.5, 22, 0, "caption", 10, clBlack);
    }
    TLandMark lm = m.LandMarkData(1);
    lm.Caption.dx = offset;
    lm.Caption.dy = offset;
    lm.Caption.HAlignment = taRightJustify;
    lm.Caption.VAlignment = vaBottom;
    lm.Caption.Direction = offset;
    m.SetLandMarkData(1, lm);
    m.ConstructInternalMapImg();
    lm.Caption.Text = "";
    ref.SetLandMarkData(1, lm);
    ref.ConstructInternalMapImg();
    EXPECT_EQ(WholePictureDifference(m, ref), 0);
  }
}

// Where the view's map rectangle rounds to nothing on a side (magnification 1000 on a 600 x 400
// control: 0.6 by 0.4 map pixels), that side takes one map pixel: the pixel at TopLeft fills the
// control. A rectangle that does not round to nothing is stretched as it is. For a person to
// look at: test-output/geomap_magnified_pixel.png (one colour over the whole control) and
// geomap_magnified_2x2.png (four quadrants).
TEST(GeoMapPaint, MagnifiedPixelFillsTheControl) {
  // Neighbouring map pixels in clearly different colours.
  TBitmap img;
  img.SetSize(600, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x)
      img.Canvas()->SetPixels(x, y,
                              static_cast<TColor>((x * 37 % 256) | (y * 59 % 256) << 8 | ((x + y) * 101 % 256) << 16));
  const auto colourOf = [&](int X, int Y) { return img.Canvas()->Pixels(X, Y); };
  struct Case {
    double mag;
    TPoint topLeft;
    int across, down;  // map pixels shown
    const char* picture;
  };
  const Case cases[] = {
      {1e3, {5, 7}, 1, 1, "geomap_magnified_pixel.png"},  // 0.6 rounds to 1, 0.4 to 0
      {1.5e3, {599, 399}, 1, 1, nullptr},                 // 0.4 and 0.27: both to 0
      {1e7, {0, 0}, 1, 1, nullptr},
      {1e300, {17, 3}, 1, 1, nullptr},
      {250, {100, 100}, 2, 2, "geomap_magnified_2x2.png"},  // 2.4 and 1.6: stretched as they are
      {100, {10, 20}, 6, 4, nullptr},
  };
  for (const bool aa : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.mag);
      SCOPED_TRACE(aa);
      TPaintPeek m;
      m.SetBounds(0, 0, 600, 400);
      m.SetMapBitMap(&img);
      m.SetAntiAlias(aa);
      m.SetMagnification(c.mag);
      m.SetTopLeft(c.topLeft);
      m.ConstructInternalMapImg();
      if (c.picture != nullptr && aa) SaveControlPicture(m, c.picture);
      int wrong = 0;
      for (int y = 2; y < 398; ++y)
        for (int x = 2; x < 598; ++x)
          wrong += m.At(x, y) != colourOf(c.topLeft.X + x * c.across / 600, c.topLeft.Y + y * c.down / 400);
      EXPECT_EQ(wrong, 0);
    }
  // Beyond the integer range nothing of the image shows; the background stays.
  TPaintPeek far;
  far.SetBounds(0, 0, 600, 400);
  far.SetMapBitMap(&img);
  far.SetMagnification(1e3);
  far.SetTopLeft(TPoint{INT_MAX, INT_MAX});
  far.ConstructInternalMapImg();
  EXPECT_EQ(far.At(300, 200), clSilver);
}

// Lines whose ends lie beyond the integer range at a high magnification keep their direction.
// Each map has a line through the view's top-left map pixel that climbs two rows per column: a
// mouse trace segment, an easting line of a sheared UTM sheet and a fitted parallel; each is
// drawn from the control's corner two rows down per column across. For a person to look at:
// test-output/geomap_steep_<case>.png (one steep line from the corner).
TEST(GeoMapPaint, LinesBeyondTheIntegerRangeKeepTheirDirection) {
  const auto trace = [](TPaintPeek& M) {
    MakeMap(M);
    M.FMTrace[0] = TColoredPoint{300, 200, 0, clBlue};
    M.FMTrace[1] = TColoredPoint{600, 800, 0, clBlue};
    M.FNumMTrace = 2;
  };
  const auto utm = [](TPaintPeek& M) {
    M.SetBounds(0, 0, 640, 440);
    qeltest::GiveMapImage(M, 600, 400);
    M.SetCalibModel(cmUTM);
    M.SetUTMZone(33);
    // Pixel (dE / 10 + dS / 20, dS / 10) for dE metres east and dS metres south of the first:
    // the easting line 501000 runs from (100, 0) to (300, 400).
    for (const auto& [dE, dS] : {std::pair{0, 0}, std::pair{0, 4000}, std::pair{4000, 0}, std::pair{4000, 4000}})
      M.AddCalibPoint(5300000.0 - dS, 500000.0 + dE, 33, hemiNorth, dE / 10 + dS / 20, dS / 10);
    M.SetUTMGridDist(1000);
    M.SetShowGraticule(sgUTMGrid);
  };
  const auto parabolic = [](TPaintPeek& M) {
    M.SetBounds(0, 0, 640, 440);
    qeltest::GiveMapImage(M, 600, 400);
    M.SetCalibModel(cmParabolicIp);
    for (int x : {0, 100, 200}) M.AddCalibPoint(gtlParallel, 45.0, x, 2 * x);
    M.SetShowGraticule(sgLines);
  };
  struct Case {
    const char* name;  // and the picture's
    std::function<void(TPaintPeek&)> make;
    double mag;
    TPoint topLeft;
  };
  const Case cases[] = {
      {"trace", trace, 1e7, {300, 200}},
      {"utm", utm, 1e7, {150, 100}},
      {"parabolic", parabolic, 1e12, {100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPaintPeek m;
    c.make(m);
    m.SetMagnification(c.mag);
    m.SetTopLeft(c.topLeft);
    m.ConstructInternalMapImg();
    SaveControlPicture(m, std::string("geomap_steep_") + c.name + ".png");
    for (int x = 5; x < 215; x += 15) {
      EXPECT_EQ(m.At(x, 2 * x), clBlue) << x;
      EXPECT_NE(m.At(x, x), clBlue) << x;
    }
  }
}
