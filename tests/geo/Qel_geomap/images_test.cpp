#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "qel/geo/Qel_geomap.h"
#include "qel/platform/graphics/graphics.h"
#include "qel/platform/rtl/streams.h"
#include "tests/geo/Qel_geomap/geomap_peek.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

void WriteBlankBmp(const std::string& Name, int W, int H) {
  TBitmap b;
  b.SetPixelFormat(pf1bit);
  b.SetSize(W, H);
  b.SaveToFile(Name);
}

std::string ImageErrorOf(TGeoMap& M, const std::string& Name) {
  try {
    M.SetMapImgName(Name);
  } catch (const EQELGeoMapError& e) {
    return e.what();
  }
  return "(nothing raised)";
}

// A calibration document in Folder naming the map image Map.
std::string WriteDocNaming(const std::string& Folder, const std::string& Map) {
  const std::string name = Folder + "/doc.xml";
  const std::string doc =
      "<geomap sig=\"Zavrellon\" id=\"\" model=\"equirect\" map=\"" + Map + "\" caption=\"\">\r\n</geomap>\r\n";
  qeltest::WriteBytes(name, doc);
  return name;
}

}  // namespace

TEST(GeoMapImages, PixelLimitIsCheckedBeforeDecoding) {
  qeltest::TempDir dir;
  TGeoMap m;
  m.SetName("GeoMap1");
  WriteBlankBmp(dir.File("ok.bmp"), 2000, 1500);
  WriteBlankBmp(dir.File("big.bmp"), 2001, 1500);
  m.SetMapImgName(dir.File("ok.bmp"));
  EXPECT_EQ(m.MapImgFile(), dir.File("ok.bmp"));
  EXPECT_EQ(m.MapImgWidth(), 2000);
  EXPECT_EQ(m.MapImgHeight(), 1500);
  const std::string limit =
      "Component \"GeoMap1\": Cannot use map image, maximum of 3000000 pixels exceeded (size of map is ";
  EXPECT_EQ(ImageErrorOf(m, dir.File("big.bmp")), limit + "2001 x 1500)");
  EXPECT_EQ(m.MapImgFile(), dir.File("ok.bmp"));
  EXPECT_EQ(m.MapBitmap()->Width(), 2000);  // the refused image never reached the bitmap
  // Headers that claim a huge image with hardly any data behind them: the size decides first.
  std::string bmp = "BM" + std::string(12, '\0');
  bmp += std::string("\x28\0\0\0", 4) + std::string("\xa0\x0f\0\0", 4) + std::string("\xa0\x0f\0\0", 4) +
         std::string("\x01\0\x18\0", 4) + std::string(24, '\0');
  qeltest::WriteBytes(dir.File("huge.bmp"), bmp);
  EXPECT_EQ(ImageErrorOf(m, dir.File("huge.bmp")), limit + "4000 x 4000)");
  const std::string jpeg = std::string("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x11\x08\x0f\xa0\x0f\xa0\x03", 18) +
                           std::string(9, '\x01') + std::string("\xff\xd9", 2);
  qeltest::WriteBytes(dir.File("huge.JPG"), jpeg);
  EXPECT_EQ(ImageErrorOf(m, dir.File("huge.JPG")), limit + "4000 x 4000)");
  EXPECT_EQ(m.MapBitmap()->Width(), 2000);
}

TEST(GeoMapImages, MissingRedirectedAndOtherImages) {
  qeltest::TempDir dir;
  WriteBlankBmp(dir.File("real.bmp"), 30, 20);
  TGeoMap m;
  m.SetMapImgName(dir.File("real.bmp"));
  m.SetMapImgName(dir.File("none.bmp"));
  EXPECT_EQ(m.MapImgFile(), "");
  EXPECT_EQ(m.MapImgWidth(), 0);
  EXPECT_EQ(m.MapImgHeight(), 0);
  m.OnMapImageRequest = [&](TObject*, std::string& name) { name = dir.File("real.bmp"); };
  m.SetMapImgName("/somewhere/else.bmp");
  EXPECT_EQ(m.MapImgFile(), "/somewhere/else.bmp");
  EXPECT_EQ(m.MapImgWidth(), 30);
  m.OnMapImageRequest = nullptr;
  // An existing file of another kind loads nothing and keeps the picture.
  qeltest::WriteBytes(dir.File("notes.txt"), "text");
  m.SetMapImgName(dir.File("notes.txt"));
  EXPECT_EQ(m.MapImgFile(), dir.File("notes.txt"));
  EXPECT_EQ(m.MapImgWidth(), 30);
  // A JPEG round trip through SaveMap.
  m.SetMapImgName(dir.File("real.bmp"));
  m.SaveMap(dir.File("x.png"), "id");
  EXPECT_EQ(m.MapImgFile(), "x.jpg");
  EXPECT_TRUE(fs::exists(dir.File("x.xml")));
  EXPECT_TRUE(fs::exists(dir.File("x.jpg")));
  TGeoMap back;
  EXPECT_TRUE(back.LoadCalDataFromXML(dir.File("x.xml"), "ID"));
  EXPECT_EQ(back.CalibData().MapFName, "x.jpg");
  EXPECT_EQ(back.MapImgWidth(), 30);  // found beside the document
  TBitmap tooBig;
  tooBig.SetSize(3001, 1000);
  EXPECT_THROW(m.SetMapBitMap(&tooBig), EQELGeoMapError);
  EXPECT_EQ(m.MapImgFile(), "x.jpg");
  TBitmap fine;
  fine.SetSize(3000, 1000);
  m.SetMapBitMap(&fine);
  EXPECT_EQ(m.MapImgFile(), "$unknown$");
  EXPECT_EQ(m.MapImgWidth(), 3000);
}

TEST(GeoMapImages, DocumentImagesStayInTheDocumentsFolderAndKeepTheirSpelling) {
  qeltest::TempDir dir;
  fs::create_directory(dir.Path() / "maps");
  WriteBlankBmp(dir.File("outside.bmp"), 11, 11);
  WriteBlankBmp(dir.File("maps/Alps.BMP"), 12, 12);
  const std::string folder = dir.File("maps");
  TGeoMap m;
  struct {
    std::string map;
    int width;
  } cases[] = {{"Alps.BMP", 12},
               {folder + "/Alps.BMP", 12},
               {"../outside.bmp", 0},
               {dir.File("outside.bmp"), 0},
               {"sub/../Alps.BMP", 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    EXPECT_TRUE(m.LoadCalDataFromXML(WriteDocNaming(folder, c.map), ""));
    EXPECT_EQ(m.MapImgWidth(), c.width);
  }
  EXPECT_EQ(m.CalibData().MapFName, "sub/../alps.bmp");
  m.SetAllowMapImgOutsideDocFolder(true);
  EXPECT_TRUE(m.LoadCalDataFromXML(WriteDocNaming(folder, "../outside.bmp"), ""));
  EXPECT_EQ(m.MapImgWidth(), 11);
}

TEST(GeoMapImages, RenameKeepsDirectoryAndExtensionAndNeverOverwrites) {
  qeltest::TempDir dir;
  WriteBlankBmp(dir.File("old.bmp"), 5, 5);
  WriteBlankBmp(dir.File("taken.bmp"), 7, 7);
  TGeoMap m;
  EXPECT_FALSE(m.RenameMapImg("new"));  // no image
  m.SetMapImgName(dir.File("old.bmp"));
  EXPECT_FALSE(m.RenameMapImg(""));
  EXPECT_TRUE(m.RenameMapImg("new name.txt"));
  EXPECT_EQ(m.MapImgFile(), dir.File("new_name.bmp"));
  EXPECT_TRUE(fs::exists(dir.File("new_name.bmp")));
  EXPECT_FALSE(fs::exists(dir.File("old.bmp")));
  EXPECT_TRUE(m.RenameMapImg("taken"));
  EXPECT_TRUE(fs::exists(dir.File("new_name.bmp")));  // the other file was not replaced
  TBitmap t;
  t.LoadFromFile(dir.File("taken.bmp"));
  EXPECT_EQ(t.Width(), 7);
}

namespace {
int gDrawCalls = 0;
void DrawSyntheticData(TObject*, TCanvas* C, double, double, double, double, int Wid, int Hgt) {
  ++gDrawCalls;
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetColor(clRed);
  C->MoveTo(30, 30);
  C->LineTo(Wid - 30, Hgt - 30);
}
}  // namespace

TEST(GeoMapImages, SyntheticMaps) {
  TGeoMap m;
  gDrawCalls = 0;
  m.CreateEmptyMapInMemory(50, 6, 40, 12, 0, 2, 50, 300, true, DrawSyntheticData);
  EXPECT_EQ(gDrawCalls, 1);
  EXPECT_EQ(m.MapImgWidth(), 100);
  EXPECT_EQ(m.MapImgHeight(), 300);
  EXPECT_EQ(m.MapImgFile(), "$unknown$");
  EXPECT_EQ(m.CalibModel(), cmEquiRect);
  EXPECT_EQ(m.Caption(), "Map generated by TGeoMap");
  EXPECT_EQ(m.CalibData().CalQuads[0], (TCalQuad{40, 6, 30, 270}));
  EXPECT_EQ(m.CalibData().CalQuads[8], (TCalQuad{50, 12, 70, 30}));
  bool valid = false;
  EXPECT_NEAR(m.CalcLatitude(50, 150, valid), 45.0, 1e-9);  // the grid step of 0 became 1
  EXPECT_NEAR(m.CalcLongitude(50, 150, valid), 9.0, 1e-9);
  m.CreateEmptyMapInMemory(40, 6, 50, 12, 1, 2, 600, 400, false, nullptr);
  EXPECT_EQ(m.CalibData().CalQuads[8], (TCalQuad{50, 12, 600, 0}));
  EXPECT_EQ(m.MapBitmap()->ScanLine(200)[300], clWhite);  // no grid

  qeltest::TempDir dir;
  TGeoMap disk;
  disk.CreateAndLoadEmptyMap(dir.File("Synth.map"), 45.5, 5.75, 48.25, 10.5, 0.5, 1, 800, 500, DrawSyntheticData);
  EXPECT_EQ(gDrawCalls, 2);
  EXPECT_TRUE(fs::exists(dir.File("Synth.xml")));
  EXPECT_TRUE(fs::exists(dir.File("Synth.bmp")));
  EXPECT_EQ(disk.CalibModel(), cmBiquadraticPn);
  EXPECT_EQ(disk.MapImgWidth(), 800);
  EXPECT_EQ(disk.CalibData().MapFName, dir.File("synth.bmp"));
  int x = 0, y = 0;
  EXPECT_TRUE(disk.CalcPixelCoords(45.5, 5.75, x, y));
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 470);
  EXPECT_EQ(disk.MapBitmap()->ScanLine(30)[400], clBlack);  // the frame
  // For a person to look at: test-output/geomap_synthetic.png and geomap_synthetic_dms.png.
  TPngImage png;
  png.Assign(disk.MapBitmap());
  png.SaveToFile((qeltest::GeoMapOutputFolder() / "geomap_synthetic.png").string());
  m.CreateEmptyMapInMemory(47.02, 11.01, 47.1, 11.12, 0.02, 0.025, 600, 400, true, nullptr);
  png.Assign(m.MapBitmap());
  png.SaveToFile((qeltest::GeoMapOutputFolder() / "geomap_synthetic_dms.png").string());
}

TEST(GeoMapImages, CalibrationFileProperty) {
  qeltest::TempDir dir;
  TGeoMap m;
  m.CreateEmptyMapInMemory(40, 6, 50, 12, 1, 1, 300, 200, true, nullptr);
  WriteBlankBmp(dir.File("img.bmp"), 40, 30);
  m.SetMapImgName(dir.File("img.bmp"));
  m.SaveCalDataAsXML(dir.File("cal.xml"), "");
  TGeoMap other;
  other.SetCalDatName(dir.File("cal.xml"));
  EXPECT_EQ(other.CalibDataFile(), dir.File("cal.xml"));
  EXPECT_EQ(other.CalibModel(), cmEquiRect);
  EXPECT_EQ(other.MapImgWidth(), 40);
  other.SetCalDatName(dir.File("none.xml"));
  EXPECT_EQ(other.CalibDataFile(), dir.File("cal.xml"));
  EXPECT_EQ(other.MapImgFile(), "");
  EXPECT_EQ(other.MapImgWidth(), 0);
  // A synthetic map over an empty range draws no grid and divides by nothing.
  other.CreateEmptyMapInMemory(45, 7, 45, 7, 1, 1, 200, 100, true, nullptr);
  EXPECT_EQ(other.MapImgWidth(), 200);
}

TEST(GeoMapImages, LoadingReportsProgressAndClearForgetsTheImage) {
  qeltest::TempDir dir;
  WriteBlankBmp(dir.File("p.bmp"), 64, 48);
  TBitmap b;
  b.SetSize(64, 48);
  TJPEGImage jpeg;
  jpeg.Assign(&b);
  jpeg.SaveToFile(dir.File("p.jpeg"));
  for (const std::string name : {"p.bmp", "p.jpeg"}) {
    SCOPED_TRACE(name);
    TGeoMap m;
    std::vector<int> stages;
    m.OnDataLoading = [&](TObject*, TProgressStage s, uint8_t, bool, const TRect&, const std::string&) {
      stages.push_back(s);
    };
    m.SetMapImgName(dir.File(name));
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), psStarting);
    EXPECT_EQ(stages.back(), psEnding);
    EXPECT_EQ(m.MapImgHeight(), 48);
    m.SetCalibModel(cmEquiRect);
    m.AddCalibPoint(1.0, 2.0, 3, 4);
    m.Clear();
    EXPECT_EQ(m.MapImgFile(), "");
    EXPECT_EQ(m.MapImgWidth(), 0);
    EXPECT_EQ(m.CalibModel(), cmUndefined);
    EXPECT_EQ(m.CalibData().NumCalQuads, 0);
    EXPECT_EQ(m.MapBitmap()->Width(), 64);  // the pixels stay
  }
}

// A grid step finer than a pixel, down to one that no longer advances the value (1e-15 on 40
// degrees) or would mean 10^13 lines (1e-12): the paint ends, drawing at most one line per pixel
// row or column, so the frame's inside looks as with any other step finer than a pixel (here
// about two lines per pixel), apart from the labels. For a person to look at:
// test-output/geomap_synthetic_fine_*.png.
TEST(GeoMapImages, SyntheticGridFinerThanAPixel) {
  struct Case {
    const char* Name;
    double dLat, dLong;
  };
  const Case cases[] = {{"fine_lat", 1e-15, 1}, {"fine_long", 1, 1e-15}, {"fine_both", 1e-12, 1e-5}};
  const int wid = 600, hgt = 400;
  // Reference steps of about half a pixel, drawn line by line.
  const double halfRow = 10.0 / (hgt - 60) / 2.1, halfColumn = 10.0 / (wid - 60) / 2.1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto make = [&](TGeoMap& M) {
      M.CreateEmptyMapInMemory(40, 10, 50, 20, c.dLat, c.dLong, wid, hgt, true, nullptr);
    };
    ASSERT_EQ(qeltest::InChildWithin(
                  [&] {
                    TGeoMap m;
                    make(m);
                    return 0;
                  },
                  60),
              0);
    TGeoMap fine, ref;
    make(fine);
    ref.CreateEmptyMapInMemory(40, 10, 50, 20, c.dLat < 1 ? halfRow : 1, c.dLong < 1 ? halfColumn : 1, wid, hgt, true,
                               nullptr);
    TPngImage png;
    png.Assign(fine.MapBitmap());
    png.SaveToFile((qeltest::GeoMapOutputFolder() / ("geomap_synthetic_" + std::string(c.Name) + ".png")).string());
    // Inside the frame, away from the labels of the parallels (left and right), the pictures
    // are the same; the meridians' labels lie outside the frame.
    int differ = 0, silverRows = 0;
    for (int y = 31; y < hgt - 30; ++y) {
      const TColor* a = fine.MapBitmap()->ScanLine(y);
      const TColor* b = ref.MapBitmap()->ScanLine(y);
      bool silver = false;
      for (int x = 160; x < wid - 160; ++x) {
        differ += a[x] != b[x];
        silver = silver || a[x] == clSilver;
      }
      silverRows += silver;
    }
    EXPECT_EQ(differ, 0);
    // Every row inside the frame carries a parallel (the meridians' dash gaps are white and,
    // at every column, would hide the parallels in the gap rows).
    if (c.dLong == 1) {
      EXPECT_EQ(silverRows, hgt - 61);
    }
  }
  // The file-based form draws the same grid.
  qeltest::TempDir dir;
  ASSERT_EQ(qeltest::InChildWithin(
                [&] {
                  TGeoMap disk;
                  disk.CreateAndLoadEmptyMap(dir.File("Fine.map"), 40, 10, 50, 20, 1e-15, 1e-15, 300, 200, nullptr);
                  return disk.MapImgWidth() == 300 ? 0 : 1;
                },
                60),
            0);
}

// Bounds that are not finite numbers, or whose span is not (-1e308 to 1e308), are refused by
// both synthetic maps before anything changes: no file is written and the map keeps its image
// and calibration. Spans of 2e307 are taken.
TEST(GeoMapImages, SyntheticMapBoundsMustBeFinite) {
  const double nan = std::nan(""), inf = INFINITY;
  struct Case {
    const char* Name;
    double LatLow, LongLow, LatHigh, LongHigh;
  };
  const Case cases[] = {
      {"LatLow NaN", nan, 6, 48, 12},
      {"LongLow NaN", 45, nan, 48, 12},
      {"LatHigh NaN", 45, 6, nan, 12},
      {"LongHigh NaN", 45, 6, 48, nan},
      {"LatLow -inf", -inf, 6, 48, 12},
      {"LongHigh inf", 45, 6, 48, inf},
      {"all inf", inf, inf, inf, inf},
      {"latitude span", -1e308, 6, 1e308, 12},
      {"longitude span", 45, 1e308, 48, -1e308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGeoMap m;
    m.CreateEmptyMapInMemory(45, 6, 48, 12, 1, 1, 300, 200, false, nullptr);
    const TCornerArray corners = m.CalibData().Corners;
    EXPECT_THROW(m.CreateEmptyMapInMemory(c.LatLow, c.LongLow, c.LatHigh, c.LongHigh, 1, 1, 400, 300, true, nullptr),
                 EQELGeoMapError);
    EXPECT_EQ(m.MapImgWidth(), 300);
    EXPECT_EQ(m.CalibData().Corners, corners);
    bool valid = false;
    EXPECT_NEAR(m.CalcLatitude(150, 100, valid), 46.5, 1e-9);
    EXPECT_TRUE(valid);
    qeltest::TempDir dir;
    EXPECT_THROW(m.CreateAndLoadEmptyMap(dir.File("Bad.map"), c.LatLow, c.LongLow, c.LatHigh, c.LongHigh, 1, 1, 400,
                                         300, nullptr),
                 EQELGeoMapError);
    EXPECT_FALSE(fs::exists(dir.File("Bad.xml")));
    EXPECT_FALSE(fs::exists(dir.File("Bad.bmp")));
    EXPECT_EQ(m.MapImgWidth(), 300);
  }
  TGeoMap wide;
  wide.CreateEmptyMapInMemory(-1e307, -1e307, 1e307, 1e307, 1, 1, 400, 300, true, nullptr);
  bool valid = false;
  const double lat = wide.CalcLatitude(200, 150, valid);
  EXPECT_TRUE(valid);
  EXPECT_TRUE(std::isfinite(lat));
}
