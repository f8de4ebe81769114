/*
 * Drives TGeoAtlas with small calibration documents written to a temporary folder. A registered
 * map has a slot counted from 1, and its selector item is one lower; selecting a slot loads that
 * map into the one TGeoMap that CurrentMap returns. The outline tests call that map's
 * OnDataRendered handler themselves with the canvas of a white bitmap and then examine the pixels.
 * The mouse tests send control messages to the map or the buttons and watch the atlas's own
 * events, cursor and selection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qel/geo/Qel_geoatlas.h"
#include "qel/platform/controls/application.h"
#include "qel/platform/controls/cursors.h"
#include "qel/platform/graphics/graphics.h"
#include "tests/geo/Qel_geomap/geomap_peek.h"
#include "tests/support/temp_dir.h"

using namespace qel;

namespace {

// A calibration document of a map covering Lat0 .. Lat1, Long0 .. Long1.
std::string WriteCal(qeltest::TempDir& Dir, const std::string& Name, const std::string& Caption, double Res,
                     double Lat0 = 40, double Long0 = 10, double Lat1 = 50, double Long1 = 20) {
  // The corners are written top left, bottom left, bottom right, top right. The resolution is
  // written as given and not derived from them, so a test can put maps of the same area in
  // whatever zoom order it needs.
  const std::string path = Dir.File(Name);
  std::ofstream f(path);
  f << "<?xml version=\"1.0\"?>\n<geomap sig=\"Zavrellon\" vers=\"1.0\" id=\"\" model=\"equirect\" map=\"img.bmp\" "
       "caption=\""
    << Caption << "\">\n<corners>\n[" << Lat1 << "," << Long0 << "] [" << Lat0 << "," << Long0 << "] [" << Lat0 << ","
    << Long1 << "] [" << Lat1 << "," << Long1 << "]\n</corners>\n<resolution>" << Res
    << "</resolution>\n<calquads npoints=\"3\">\n[" << Lat1 << "," << Long0 << ",0,0] [" << Lat0 << "," << Long0
    << ",0,100] [" << Lat0 << "," << Long1 << ",100,100]\n</calquads>\n</geomap>\n";
  return path;
}

std::vector<std::string> Items(TGeoAtlas& A) {
  std::vector<std::string> v;
  for (int i = 0; i < A.MapSelector()->Items()->Count(); ++i) v.push_back(A.MapSelector()->Items()->Strings(i));
  return v;
}

}  // namespace

TEST(GeoAtlas, RegisteringAndTheSelector) {
  qeltest::TempDir dir;
  TGeoAtlas a;
  EXPECT_EQ(a.Width(), 480);
  EXPECT_TRUE(a.PointerButton()->Down());
  EXPECT_EQ(a.ZoomButton()->Left(), 32);
  EXPECT_EQ(a.MapSelector()->Left(), 68);
  const std::string p1 = WriteCal(dir, "First.xml", "First map", 100);
  const std::string p2 = WriteCal(dir, "Second.xml", "", 50);
  ASSERT_TRUE(a.RegisterMap(p1));
  ASSERT_TRUE(a.RegisterMap(p2));
  // The same path now holds another caption, resolution and area; registering it again must
  // refresh slot 1 and not add a third.
  WriteCal(dir, "First.xml", "Renamed", 90, 41, 11, 49, 19);
  ASSERT_TRUE(a.RegisterMap(p1));  // same entry, as given
  EXPECT_EQ(a.NumRegMaps(), 2);
  EXPECT_EQ(a.Maps(1).Caption, "Renamed");
  EXPECT_EQ(a.Maps(1).Resolution, 90);
  EXPECT_EQ(a.Maps(1).Corners[gcoTopLeft].Latit, 49);
  // The file name comes back in lower case, although the document was registered as First.xml.
  EXPECT_EQ(a.Maps(1).MapFName, dir.File("first.xml"));
  // A map without a caption is listed by its file name.
  EXPECT_EQ(Items(a), (std::vector<std::string>{"Renamed", a.Maps(2).MapFName}));
  EXPECT_EQ(a.MapSelector()->ItemIndex(), -1);
  std::ofstream(dir.File("junk.xml")) << "not a calibration\n";
  // A file that is no calibration and a file that does not exist are both refused with false and
  // take no slot.
  EXPECT_FALSE(a.RegisterMap(dir.File("junk.xml")));
  EXPECT_FALSE(a.RegisterMap(dir.File("missing.xml")));
  EXPECT_EQ(a.NumRegMaps(), 2);
  // Slots outside the valid range give an empty record, so callers may ask without checking first.
  EXPECT_EQ(a.Maps(0).MapFName, "");
  EXPECT_EQ(a.Maps(201).Resolution, 0);
}

TEST(GeoAtlas, AtMost200Maps) {
  qeltest::TempDir dir;
  TGeoAtlas a;
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(a.RegisterMap(WriteCal(dir, "m" + std::to_string(i) + ".xml", "", 10)));
  EXPECT_FALSE(a.RegisterMap(WriteCal(dir, "extra.xml", "", 10)));
  // A known path must be recognised before the limit counts, otherwise a full atlas could no
  // longer refresh its maps.
  EXPECT_TRUE(a.RegisterMap(dir.File("m7.xml")));  // a refresh still works
  EXPECT_EQ(a.NumRegMaps(), 200);
  // The files are numbered from 0 and the slots from 1, so slot 200 holds m199.
  EXPECT_EQ(a.Maps(200).MapFName, dir.File("m199.xml"));
}

TEST(GeoAtlas, ZoomInAndOut) {
  qeltest::TempDir dir;
  TGeoAtlas a;
  a.RegisterMap(WriteCal(dir, "r100.xml", "", 100));
  a.RegisterMap(WriteCal(dir, "r50.xml", "", 50));
  a.RegisterMap(WriteCal(dir, "r10.xml", "", 10));
  // This map does not contain the point 45, 15. If position were ignored, its resolution of 70
  // would win when zooming in from 100 or out from 50.
  a.RegisterMap(WriteCal(dir, "far.xml", "", 70, -10, -10, -5, -5));
  struct Case {
    bool in;
    double res;
    int want;  // selector item + 1, 0 when nothing fits
  };
  // Zooming in takes the coarsest of the finer maps, so 100 leads to 50. From 52 it leads to 10,
  // as 50 is too close to count as finer. A resolution of 0 when zooming in gives the coarsest map
  // there.
  const Case cases[] = {{true, 100, 2}, {true, 52, 3},  {true, 10, 0},  {true, 0, 1},
                        {false, 10, 2}, {false, 50, 1}, {false, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in ? "in " : "out ") + std::to_string(c.res));
    // Clearing the selection makes a failed zoom visible: the item stays -1, which the check below
    // turns into the 0 of the table.
    a.MapSelector()->SetItemIndex(-1);
    const bool ok = c.in ? a.ZoomIn(45, 15, c.res) : a.ZoomOut(45, 15, c.res);
    EXPECT_EQ(ok, c.want != 0);
    EXPECT_EQ(a.MapSelector()->ItemIndex() + 1, c.want);
  }
}

TEST(GeoAtlas, UnregisteringTheSelectedMap) {
  qeltest::TempDir dir;
  TGeoAtlas a;
  for (const char* n : {"a.xml", "b.xml", "c.xml"}) a.RegisterMap(WriteCal(dir, n, n, 10));
  ASSERT_TRUE(a.SelectMap(2));
  // c.xml moves down into slot 2, which is item 1, and is loaded in place of the map removed.
  a.UnregisterMap(2);
  EXPECT_EQ(a.NumRegMaps(), 2);
  EXPECT_EQ(a.MapSelector()->ItemIndex(), 1);
  EXPECT_EQ(a.CurrentMap()->Caption(), "c.xml");
  // Slot 2 is now the last one, so nothing moves into its place: the selection is cleared, but the
  // loaded map stays as it was.
  a.UnregisterMap(2);
  EXPECT_EQ(a.MapSelector()->ItemIndex(), -1);
  EXPECT_EQ(a.CurrentMap()->Caption(), "c.xml");
  // A slot that is not in use is ignored.
  a.UnregisterMap(5);
  EXPECT_EQ(a.NumRegMaps(), 1);
  EXPECT_FALSE(a.SelectMap(2));
}

TEST(GeoAtlas, MapImageRequestsLookBesideTheCalibration) {
  qeltest::TempDir dir;
  TGeoAtlas a;
  a.RegisterMap(WriteCal(dir, "a.xml", "", 10));
  std::string name = "/elsewhere/img.bmp";
  a.CurrentMap()->OnMapImageRequest(a.CurrentMap(), name);
  EXPECT_EQ(name, "/elsewhere/img.bmp");  // nothing selected yet
  a.SelectMap(1);
  // With a map selected, only the file name is kept from the request and the folder of the
  // calibration document is put before it.
  a.CurrentMap()->OnMapImageRequest(a.CurrentMap(), name);
  EXPECT_EQ(name, dir.File("img.bmp"));
}

TEST(GeoAtlas, OutlinesOfTheOtherMaps) {
  qeltest::TempDir dir;
  TGeoAtlas a;
  a.RegisterMap(WriteCal(dir, "big.xml", "", 100, 40, 10, 50, 20));
  a.RegisterMap(WriteCal(dir, "small.xml", "", 10, 42, 12, 48, 18));
  TGeoMap* m = a.CurrentMap();
  m->SetBounds(0, 0, 400, 300);
  // Gives the view a calibrated 400 by 300 picture of the same area as big.xml without needing an
  // image file.
  m->CreateEmptyMapInMemory(40, 10, 50, 20, 1, 1, 400, 300, false, nullptr);
  // big.xml becomes the selected map, which leaves small.xml as the only one to outline.
  a.MapSelector()->SetItemIndex(0);
  struct Case {
    bool visible;
    TColor want;
  };
  for (const Case c : {Case{true, clRed}, Case{false, clWhite}}) {
    a.SetMapOutlineColor(clRed);
    a.SetMapOutlineVisible(c.visible);
    TBitmap b;
    b.SetSize(400, 300);
    TCanvas* cv = b.Canvas();
    cv->Brush()->SetColor(clWhite);
    cv->FillRect(TRect{0, 0, 400, 300});
    m->OnDataRendered(m, cv);
    int x = 0, y = 0;
    // Latitude 45 is halfway between the corners at 42 and 48, so this tests the line and not just
    // an end point.
    ASSERT_TRUE(m->CalcPixelCoords(45, 12, x, y));  // on the small map's western edge
    const TPoint p = m->MapImageToControl(TPoint{x, y});
    EXPECT_EQ(cv->Pixels(p.X, p.Y), c.want);
    // Longitude 10 is the western edge of big.xml itself, so red beside it would mean that the
    // selected map was outlined too.
    ASSERT_TRUE(m->CalcPixelCoords(45, 10, x, y));  // the selected map draws no outline
    const TPoint q = m->MapImageToControl(TPoint{x, y});
    EXPECT_EQ(cv->Pixels(q.X + 1, q.Y), clWhite);
  }
}

namespace {

// A calibration document with the given corners (top left, bottom left, bottom right, top right)
// and calibration quads "[lat,long,x,y] ...".
std::string WriteCalDoc(qeltest::TempDir& Dir, const std::string& Name, const TCornerArray& Corners,
                        const std::string& Quads, int NumQuads) {
  const std::string path = Dir.File(Name);
  std::ofstream f(path);
  // Seventeen significant digits carry a double through text unchanged. With fewer, the corners
  // read back could land on other pixels than the ones the test expects.
  f.precision(17);
  f << "<?xml version=\"1.0\"?>\n<geomap sig=\"Zavrellon\" vers=\"1.0\" id=\"\" model=\"equirect\" map=\"img.bmp\" "
       "caption=\""
    << Name << "\">\n<corners>\n";
  for (const TCoords& c : Corners) f << "[" << c.Latit << "," << c.Longit << "] ";
  f << "\n</corners>\n<resolution>10</resolution>\n";
  // A map that is only outlined needs its corners but no calibration points, so the block can be
  // left out.
  if (NumQuads > 0) f << "<calquads npoints=\"" << NumQuads << "\">\n" << Quads << "\n</calquads>\n";
  f << "</geomap>\n";
  return path;
}

}  // namespace

// The outline of map B over a map A turned by 30 degrees, magnified until B's corners lie far
// beyond the canvas's integer range: B's top edge keeps its place and direction (24.83 degrees
// from the view's top-left map pixel; 24.57 degrees, 2 / 70001 of a map pixel off it, for a long
// edge). For a person to look at: test-output/geoatlas_outline_<magnification>.png (1e7, 3e7, 1e8, 1e300; one line
// from the top-left corner down to the right).
TEST(GeoAtlas, OutlinesKeepPlaceAndDirectionAtAnyMagnification) {
  qeltest::TempDir dir;
  TGeoAtlas a;
  // Three quads determine A's conversions exactly, so that positions of B's corners taken from
  // A's pixels convert back to those pixels.
  const TCornerArray boxA{TCoords{48, 6}, TCoords{45, 6}, TCoords{45, 12}, TCoords{48, 12}};
  // One degree east moves (87, 50) pixels and one degree north (50, -87), both about 100 pixels
  // long; atan(50 / 87) is the turn of about 30 degrees.
  ASSERT_TRUE(a.RegisterMap(WriteCalDoc(dir, "a.xml", boxA, "[46.5,9,300,150] [46.5,10,387,200] [47.5,9,350,63]", 3)));
  ASSERT_TRUE(a.SelectMap(1));
  TGeoMap* m = a.CurrentMap();
  m->SetBounds(0, 0, 400, 300);
  a.SetMapOutlineColor(clRed);
  struct Case {
    const char* name;
    TPoint corners[4];  // B's in A's pixels: top left, bottom left, bottom right, top right
    TPoint topLeft;
    std::vector<double> mags;
  };
  // The short edge starts exactly at the view's corner, so it stays in view at whatever
  // magnification. The long one passes slightly beside it and moves down as the magnification
  // grows; at 1e7 it would enter about 286 pixels down and cross too few columns to measure, hence
  // only two magnifications.
  const Case cases[] = {
      {"short",
       {{176, 114}, {145, 181}, {212, 212}, {243, 145}},
       {176, 114},
       {1e6, 3e6, 1e7, 3e7, 1e8, 1e9, 1e12, 1e100, 1e300}},
      {"long", {{-30000, -13000}, {-33200, -6000}, {36801, 26000}, {40001, 19000}}, {-3754, -1002}, {1e6, 3e6}},
  };
  for (const Case& c : cases) {
    TCornerArray boxB{};
    // Each corner goes from pixel to position and back and must return to the same pixel;
    // otherwise the line computed below would not be the one drawn.
    for (size_t k = 0; k < 4; ++k) {
      bool valid = false;
      boxB[k].Latit = m->CalcLatitude(c.corners[k], valid);
      boxB[k].Longit = m->CalcLongitude(c.corners[k], valid);
      TPoint back{};
      ASSERT_TRUE(m->CalcPixelCoords(boxB[k].Latit, boxB[k].Longit, back.X, back.Y));
      ASSERT_EQ(back, c.corners[k]);
    }
    ASSERT_TRUE(a.RegisterMap(WriteCalDoc(dir, "b.xml", boxB, "", 0)));
    // The top edge in control pixels: dy x - dx y = -mag e, e the cross product of its ends
    // relative to the view.
    const TPoint p = c.corners[0], q = c.corners[3];
    const long double dx = q.X - p.X, dy = q.Y - p.Y;
    // For the long edge the products are -839871998 and -839872000, so e is 2 and the line meets x
    // = 0 at 2 * mag / 70001, about 28.6 pixels down at 1e6. For the short edge e is 0.
    const long double e = (long double)(p.Y - c.topLeft.Y) * dx - (long double)(p.X - c.topLeft.X) * dy;
    for (const double mag : c.mags) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(mag));
      m->SetMagnification(mag);
      m->SetTopLeft(c.topLeft);
      TBitmap b;
      b.SetSize(400, 300);
      TCanvas* cv = b.Canvas();
      cv->Brush()->SetColor(clWhite);
      cv->FillRect(TRect{0, 0, 400, 300});
      m->OnDataRendered(m, cv);
      if (std::string(c.name) == "short" && (mag == 1e7 || mag == 3e7 || mag == 1e8 || mag == 1e300)) {
        char name[64];
        // Splits the magnification for the file name: 3e7 has a logarithm of about 7.48, which
        // gives exponent 7 and mantissa 3.
        const int ex = int(std::floor(std::log10(mag)));
        std::snprintf(name, sizeof name, "geoatlas_outline_%.0fe%d.png", mag / std::pow(10.0, ex), ex);
        TPngImage png;
        png.Assign(&b);
        png.SaveToFile((qeltest::GeoMapOutputFolder() / name).string());
      }
      // Every red pixel lies on the edge, every column it crosses has one, and the least-squares
      // direction through them is the edge's.
      double sx = 0, sy = 0, sxx = 0, sxy = 0, n = 0, off = 0;
      int columns = 0, hit = 0;
      for (int x = 0; x < 400; ++x) {
        // This is the edge's exact height in column x, from the equation above solved for y.
        const long double want = (dy * x + (long double)mag * e) / dx;
        bool found = false;
        for (int y = 0; y < 300; ++y) {
          if (cv->Pixels(x, y) != clRed) continue;
          off = std::max(off, std::fabs(double(y - want)));
          found = true;
          sx += x;
          sy += y;
          sxx += double(x) * x;
          sxy += double(x) * y;
          ++n;
        }
        // Rows 0 and 299 are left out, because rounding there may put the pixel just outside the
        // bitmap.
        if (want >= 1 && want <= 298) {
          ++columns;
          hit += found;
        }
      }
      EXPECT_LE(off, 1.0);
      // Without a minimum of columns, an empty canvas would pass the other two checks.
      EXPECT_GT(columns, 100);
      EXPECT_EQ(hit, columns);
      const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
      // Over 400 columns 0.05 degrees is about a third of a pixel, so this catches a slight tilt
      // that the one-pixel limit lets through.
      EXPECT_NEAR(std::atan(slope) * 180 / M_PI, std::atan2(double(dy), double(dx)) * 180 / M_PI, 0.05);
    }
    a.UnregisterMap(2);
  }
}

// A corner that cannot be converted is skipped. When it is the first corner of the paint, the
// outline starts at the next one instead of joining it to where earlier drawing left the pen.
TEST(GeoAtlas, OutlineStartsAtTheFirstConvertedCorner) {
  qeltest::TempDir dir;
  TGeoAtlas a;
  // B's top-right corner lies far outside the fitted lines of a parabolic map.
  const TCornerArray boxB{TCoords{47.8, 6.5}, TCoords{46.2, 6.5}, TCoords{46.2, 7.5}, TCoords{-500, 600}};
  // No map is selected, so this one is outlined over the map calibrated by hand below.
  ASSERT_TRUE(a.RegisterMap(WriteCalDoc(dir, "b.xml", boxB, "", 0)));
  TGeoMap* m = a.CurrentMap();
  m->SetBounds(0, 0, 400, 300);
  qeltest::GiveMapImage(*m, 600, 300);
  m->SetCalibModel(cmParabolicIp);
  // The parallels are bent: the last term is 90000 / 9000 = 10 at x = 0 and x = 600 and 0 at x =
  // 300, so 47 degrees runs through y = 110, 100, 110.
  for (double lat : {46.0, 47.0, 48.0})
    for (int x : {0, 300, 600})
      m->AddCalibPoint(gtlParallel, lat, x, int((48 - lat) * 100 + (x - 300) * (x - 300) / 9000));
  // The meridians are straight and upright, 6 degrees at x = 0 and 8 degrees at x = 200.
  for (double lon : {6.0, 8.0})
    for (int y : {0, 150, 300}) m->AddCalibPoint(gtlMeridian, lon, int((lon - 6) * 100), y);
  TPoint px[4];
  // The test depends on this split: three corners convert and the fourth does not.
  for (size_t k = 0; k < 3; ++k) ASSERT_TRUE(m->CalcPixelCoords(boxB[k].Latit, boxB[k].Longit, px[k].X, px[k].Y));
  ASSERT_FALSE(m->CalcPixelCoords(boxB[3].Latit, boxB[3].Longit, px[3].X, px[3].Y));
  a.SetMapOutlineColor(clRed);
  TBitmap b;
  b.SetSize(400, 300);
  TCanvas* cv = b.Canvas();
  cv->Brush()->SetColor(clWhite);
  cv->FillRect(TRect{0, 0, 400, 300});
  // Parks the pen in the far corner. An outline that began with a line instead of a move would
  // leave a long red stroke from here and raise the count.
  cv->MoveTo(399, 0);
  m->OnDataRendered(m, cv);
  int red = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) red += cv->Pixels(x, y) == clRed;
  // The left edge (top left to bottom left) and the bottom edge, nothing else.
  const int want = std::max(std::abs(px[1].Y - px[0].Y), std::abs(px[1].X - px[0].X)) +
                   std::max(std::abs(px[2].Y - px[1].Y), std::abs(px[2].X - px[1].X));
  EXPECT_EQ(red, want);
  EXPECT_EQ(cv->Pixels(px[0].X, px[0].Y), clRed);
}

TEST(GeoAtlas, DrawnGlyphsCursorsAndEmptyMessage) {
  TGeoAtlas a;
  for (TSpeedButton* b : {a.PointerButton(), a.ZoomButton()}) {
    EXPECT_EQ(b->Glyph()->Width(), 32);  // a normal and a greyed glyph
    EXPECT_EQ(b->Glyph()->Height(), 16);
  }
  EXPECT_EQ(a.PointerButton()->Glyph()->Canvas()->Pixels(0, 0), clBlack);  // the arrow's tip
  struct Case {
    TCursor n;
    const char* name;
  };
  // Both cursors are looked up by number in the shared screen list, where they must be present
  // once an atlas exists.
  for (const Case c : {Case{1000, "CURGEOZOOM"}, Case{1001, "CURGEOHAND"}}) {
    const HCURSOR h = ScreenCursors()->Cursors(c.n);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Name, c.name);
    ASSERT_NE(h->Image, nullptr);
    EXPECT_EQ(h->Image->Width(), 16);
  }
  EXPECT_EQ(a.CurrentMap()->EmptyMsg(), "TGeoAtlas: Empty");
  // For a person to look at: test-output/geoatlas_glyphs.png, both glyph strips and both cursors
  // at four times their size.
  TBitmap sheet;
  // Two glyph strips of 32 pixels and two cursors of 16 make 96, enlarged four times.
  sheet.SetSize(4 * 96, 4 * 16);
  const TBitmap* parts[4] = {a.PointerButton()->Glyph(), a.ZoomButton()->Glyph(),
                             ScreenCursors()->Cursors(1000)->Image.get(), ScreenCursors()->Cursors(1001)->Image.get()};
  int x0 = 0;
  // Dividing by 4 repeats each source pixel in a 4 by 4 block. The parts start at x = 0, 128, 256
  // and 320.
  for (const TBitmap* b : parts) {
    for (int y = 0; y < 4 * 16; ++y)
      for (int x = 0; x < 4 * b->Width(); ++x) sheet.ScanLine(y)[x0 + x] = b->ScanLine(y / 4)[x / 4];
    x0 += 4 * b->Width();
  }
  TPngImage png;
  png.Assign(&sheet);
  png.SaveToFile((qeltest::GeoMapOutputFolder() / "geoatlas_glyphs.png").string());
}

namespace {

// A speed button clicks when the mouse is released over it, so both messages are needed, at a
// point inside the button.
void PressButton(TSpeedButton* B) {
  B->Perform(TControlMessage::MouseDown(mbLeft, {}, 3, 3));
  B->Perform(TControlMessage::MouseUp(mbLeft, {}, 3, 3));
}

}  // namespace

TEST(GeoAtlas, ButtonsSwitchModeCursorAndFireInOrder) {
  TGeoAtlas a;
  std::vector<std::string> log;
  // The sender is compared with the atlas, so an event passed on with the button as its sender
  // shows up as "click?".
  a.OnClick = [&](TObject* s) { log.push_back(s == &a ? "click" : "click?"); };
  a.OnZoomButClick = [&](TObject*) { log.emplace_back("zoom"); };
  a.OnPointerButClick = [&](TObject*) { log.emplace_back("pointer"); };
  PressButton(a.ZoomButton());
  EXPECT_TRUE(a.ZoomButton()->Down());
  EXPECT_FALSE(a.PointerButton()->Down());
  EXPECT_EQ(a.Cursor(), 1000);
  // Panning is switched off while zooming, and the pointer button has to switch it on again.
  EXPECT_FALSE(a.CurrentMap()->AllowPan());
  PressButton(a.PointerButton());
  EXPECT_EQ(a.Cursor(), crHandPoint);
  EXPECT_TRUE(a.CurrentMap()->AllowPan());
  // The general click comes before the button's own event, and a handler may rely on that order.
  EXPECT_EQ(log, (std::vector<std::string>{"click", "zoom", "click", "pointer"}));
}

TEST(GeoAtlas, MapMouseEventsReachTheAtlas) {
  TGeoAtlas a;
  TGeoMap* m = a.CurrentMap();
  m->SetBounds(0, 0, 400, 300);
  std::vector<std::string> log;
  // A leading "?" marks an event whose sender is not the atlas, so comparing the log checks
  // sender, order and coordinates together.
  auto add = [&](TObject* s, const std::string& what, int X, int Y) {
    log.push_back((s == &a ? "" : "?") + what + " " + std::to_string(X) + "," + std::to_string(Y));
  };
  a.OnMouseDown = [&](TObject* s, TMouseButton, TShiftState, int X, int Y) { add(s, "down", X, Y); };
  a.OnMouseMove = [&](TObject* s, TShiftState, int X, int Y) { add(s, "move", X, Y); };
  a.OnMouseUp = [&](TObject* s, TMouseButton, TShiftState, int X, int Y) { add(s, "up", X, Y); };
  a.OnClick = [&](TObject* s) { add(s, "click", 0, 0); };
  a.OnDblClick = [&](TObject* s) { add(s, "dbl", 0, 0); };
  m->Perform(TControlMessage::MouseDown(mbRight, {ssRight}, 10, 20));
  m->Perform(TControlMessage::MouseMove({ssRight}, 11, 21));
  m->Perform(TControlMessage::MouseUp(mbRight, {}, 12, 22));
  m->Perform(TControlMessage::Click());
  m->Perform(TControlMessage::DblClick());
  // The coordinates arrive as the map received them. Click and double click carry no position and
  // are logged as 0,0.
  EXPECT_EQ(log, (std::vector<std::string>{"down 10,20", "move 11,21", "up 12,22", "click 0,0", "dbl 0,0"}));
}

TEST(GeoAtlas, ClicksZoomOnlyInZoomMode) {
  qeltest::TempDir dir;
  TGeoAtlas a;
  a.RegisterMap(WriteCal(dir, "r100.xml", "", 100));
  a.RegisterMap(WriteCal(dir, "r50.xml", "", 50));
  TGeoMap* m = a.CurrentMap();
  m->SetBounds(0, 0, 400, 300);
  ASSERT_TRUE(a.SelectMap(1));
  // Returns the selected slot, counted from 1, after a full press and release at one point.
  auto click = [&](TMouseButton B) {
    m->Perform(TControlMessage::MouseDown(B, {}, 50, 50));
    m->Perform(TControlMessage::MouseUp(B, {}, 50, 50));
    return a.MapSelector()->ItemIndex() + 1;
  };
  EXPECT_EQ(click(mbLeft), 1);  // pointer mode
  PressButton(a.ZoomButton());
  m->SetMagnification(1);
  // The left button goes from resolution 100 to 50; a second click finds nothing finer and keeps
  // the selection, and the right button goes back to the coarser map.
  EXPECT_EQ(click(mbLeft), 2);
  EXPECT_EQ(click(mbLeft), 2);  // nothing finer
  EXPECT_EQ(click(mbRight), 1);
}
