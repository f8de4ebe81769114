#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "qel/geo/Qel_geomap.h"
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
  }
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
