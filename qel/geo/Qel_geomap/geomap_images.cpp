// Map images, saving a map, and the synthetic maps.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "qel/base/Qel_filesys.h"
#include "qel/base/Qel_stringl.h"
#include "qel/geo/Qel_geomap/calfiles.h"
#include "qel/geo/Qel_geomap/geomap.h"
#include "qel/geo/Qel_geomap/internal/gridlines.h"
#include "qel/geo/Qel_geomap/internal/imagesize.h"
#include "qel/math/Qel_math1.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/images.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

namespace {

// Loads, replaces, renames and saves the map image, and builds synthetic maps with a matching
// calibration. A file or a caller's bitmap ends up in GrafBmp, after which TakeMapBitmapSize
// brings the stored size, AuxBmp and the scroll origin into line with it. Both synthetic builders
// check and normalise their arguments, draw on a temporary bitmap and derive nine quads from the
// same bounds. One then writes image and calibration to disk and loads them back, while the other
// installs both directly in memory.
constexpr const char* kUnknownMapImg = "$unknown$";
constexpr const char* kSyntheticDataID = "Qel_geomap_caldata";

// Changes only the ASCII letters, whatever the locale, so the other bytes of a file name stay as
// they are.
std::string MapLowerAZ(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The directory part of a name (with its separator), "" for none.
std::string MapFileDir(const std::string& Name) { return Name.substr(0, Name.size() - StripPath(Name).size()); }

// The extension of the file-name part, with its dot.
std::string MapFileExt(const std::string& Name) { return Name.substr(StripExtension(Name).size()); }

// The grid, frames and labels of a synthetic map.
void DrawSyntheticGrid(TCanvas* C, double LatLow, double LongLow, double LatHigh, double LongHigh, double dLat,
                       double dLong, int Wid, int Hgt) {
  C->MoveTo(30, 30);
  C->LineTo(Wid - 30, 30);
  C->LineTo(Wid - 30, Hgt - 30);
  C->LineTo(30, Hgt - 30);
  C->LineTo(30, 30);
  C->Pen()->SetStyle(psDot);
  C->MoveTo(26, 26);
  C->LineTo(Wid - 26, 26);
  C->LineTo(Wid - 26, Hgt - 26);
  C->LineTo(26, Hgt - 26);
  C->LineTo(26, 26);
  C->Pen()->SetStyle(psDash);
  C->Pen()->SetColor(clSilver);
  // Picks the label format from the grid step: 2 is whole and gives degrees, 0.5 gives degrees and
  // minutes, and 0.05 (three minutes) gives degrees, minutes and seconds.
  auto format = [](double Step) {
    if (Step <= 0.06) return dfDegMinSec;
    return Step == std::trunc(Step) ? dfDeg : dfDegMin;
  };
  // Rows and columns in double: a grid far outside the frame is only skipped. A range of zero
  // width, or one that does not end, has no grid lines. A step finer than a pixel draws a line
  // per row or column instead of one per step (they would fall on the same pixels).
  const bool latGrid = std::isfinite(LatLow) && std::isfinite(LatHigh) && LatHigh > LatLow;
  const bool longGrid = std::isfinite(LongLow) && std::isfinite(LongHigh) && LongHigh > LongLow;
  const TDegreeFormat latFormat = format(dLat);
  const auto parallel = [&](double phi) {
    // Rows count downwards, so the latitude fraction is subtracted from the bottom. With Hgt 400
    // and a range of 40 to 50, latitude 45 lands on 400 - 170 - 30 = 200.
    const double rr = Hgt - std::nearbyint((phi - LatLow) / (LatHigh - LatLow) * (Hgt - 60)) - 30;
    // Written as a negated range test so that NaN is skipped too. Lines that would fall on the
    // frame itself are also left out, and the cast to int below sees only values inside the
    // bitmap.
    if (!(rr > 30 && rr < Hgt - 30)) return;
    const int r = static_cast<int>(rr);
    C->MoveTo(30, r);
    C->LineTo(Wid - 30, r);
    const std::string label = " " + DegreeToStr(std::fabs(phi), latFormat, 0) + (phi < 0 ? " S " : " N ");
    const int th = C->TextHeight(label);
    C->TextOut(36, r - th / 2, label);
    C->TextOut(Wid - C->TextWidth(label) - 36, r - th / 2, label);
  };
  // The start is a multiple of the step near the low bound, so lines fall on round values. With
  // LatLow 47.3 and a step of 0.5 it is 47.0, which lies below the frame and is dropped by the row
  // test.
  if (latGrid)
    geomap_internal::ForEachGridLine(dLat * std::trunc(LatLow / dLat), dLat, LatLow, LatHigh, Hgt - 60.0, parallel);
  const TDegreeFormat longFormat = format(dLong);
  const auto meridian = [&](double lambda) {
    const double cc = std::nearbyint((lambda - LongLow) / (LongHigh - LongLow) * (Wid - 60)) + 30;
    if (!(cc > 30 && cc < Wid - 30)) return;
    const int c = static_cast<int>(cc);
    C->MoveTo(c, 30);
    C->LineTo(c, Hgt - 30);
    const std::string label = " " + DegreeToStr(std::fabs(lambda), longFormat, 0) + (lambda < 0 ? " W " : " E ");
    const int tw = C->TextWidth(label);
    // Longitude labels are centred on their line and placed beyond the outer frame, which runs 26
    // pixels from the edge.
    C->TextOut(c - tw / 2, 24 - C->TextHeight(label), label);
    C->TextOut(c - tw / 2, Hgt - 24, label);
  };
  if (longGrid)
    geomap_internal::ForEachGridLine(dLong * std::trunc(LongLow / dLong), dLong, LongLow, LongHigh, Wid - 60.0,
                                     meridian);
}

// Bounds are finite numbers whose spans are finite too (-1e308 .. 1e308 is not): the grid, the
// quads and the fits all divide and multiply by the spans.
constexpr const char* kSyntheticBadBounds = "bounds of a synthetic map must be finite and span a finite range";

bool SyntheticBoundsUsable(double LatLow, double LongLow, double LatHigh, double LongHigh) {
  // Testing the spans covers the bounds as well: an infinite or NaN bound makes its difference
  // infinite or NaN.
  return std::isfinite(LatHigh - LatLow) && std::isfinite(LongHigh - LongLow);
}

void NormaliseSyntheticArgs(double& LatLow, double& LongLow, double& LatHigh, double& LongHigh, double& dLat,
                            double& dLong, int& Wid, int& Hgt) {
  // Swapping reversed bounds keeps the spans from being negative, which the grid and the quads
  // rely on.
  if (LatLow > LatHigh) std::swap(LatLow, LatHigh);
  if (LongLow > LongHigh) std::swap(LongLow, LongHigh);
  // The negated comparison also replaces a NaN step with 1.
  if (!(dLat > 0)) dLat = 1;
  if (!(dLong > 0)) dLong = 1;
  // A side of at least 100 leaves 40 pixels or more inside the two margins of 30, so the scaled
  // drawing area cannot become zero or negative.
  Wid = std::max(Wid, 100);
  Hgt = std::max(Hgt, 100);
}

// The record of a synthetic map: corners, WGS 84 and nine quads over the framed area
// (Margin 30) or the whole bitmap (Margin 0).
TCalibData SyntheticCalibData(const std::string& MapFName, double LatLow, double LongLow, double LatHigh,
                              double LongHigh, int Wid, int Hgt, bool Framed) {
  TCalibData d;
  d.MapFName = MapFName;
  d.Caption = "Map generated by TGeoMap";
  d.Corners[gcoTopLeft] = TCoords{LatHigh, LongLow};
  d.Corners[gcoBottomLeft] = TCoords{LatLow, LongLow};
  d.Corners[gcoBottomRight] = TCoords{LatLow, LongHigh};
  d.Corners[gcoTopRight] = TCoords{LatHigh, LongHigh};
  d.UTMZone = -1;
  d.Ellipsoid = gelWGS84;
  d.NumCalQuads = 9;
  // k times half the span for k = 0, 1, 2, the very values of k * span / 2, without forming
  // 2 * span (beyond the largest double for the widest spans, which the document cannot hold).
  const double latSteps[3] = {0.0, (LatHigh - LatLow) / 2, LatHigh - LatLow};
  const double longSteps[3] = {0.0, (LongHigh - LongLow) / 2, LongHigh - LongLow};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Quads run from south to north in i and from west to east in j. For example i = 2, j = 3 is
      // index 5, the middle of the eastern edge.
      TCalQuad& q = d.CalQuads[static_cast<size_t>((i - 1) * 3 + j - 1)];
      q.Latitude = LatLow + latSteps[i - 1];
      q.Longitude = LongLow + longSteps[j - 1];
      if (Framed) {
        // The quads sit on the frame drawn by DrawSyntheticGrid, so this margin must match the one
        // used there. With Wid 800 the columns are 30, 400 and 770.
        q.MapX = RoundInt((j - 1) * (Wid - 60) / 2.0 + 30);
        q.MapY = RoundInt(Hgt - 30 - (i - 1) * (Hgt - 60) / 2.0);
      } else {
        // Without a frame the bounds belong to the bitmap's edges: with Wid 800 the columns are 0,
        // 400 and 800.
        q.MapX = RoundInt(Wid * (j - 1) / 2.0);
        q.MapY = RoundInt(Hgt - Hgt * (i - 1) / 2.0);
      }
    }
  return d;
}

}  // namespace

void TGeoMap::CheckMapImgPixels(int64_t W, int64_t H) const {
  // The 64-bit parameters keep the product from overflowing: 70000 x 70000 is already beyond a
  // 32-bit int.
  if (W * H > kMaxMapImgPixels)
    RaiseComponentError<EQELGeoMapError>(*this, "Cannot use map image, maximum of " + std::to_string(kMaxMapImgPixels) +
                                                    " pixels exceeded (size of map is " + std::to_string(W) + " x " +
                                                    std::to_string(H) + ")");
}

// Must follow each change of GrafBmp, because the stored size and AuxBmp would otherwise still
// describe the previous image.
void TGeoMap::TakeMapBitmapSize() {
  FMapImgWidth = GrafBmp->Width();
  FMapImgHeight = GrafBmp->Height();
  AuxBmp->SetSize(FMapImgWidth, FMapImgHeight);
  FTopLeft = TPoint{};
}

// Requested is the name that is remembered, OpenName the file that is read. OnMapImageRequest may
// redirect the latter without changing the name kept in FMapImgName.
void TGeoMap::LoadMapImage(const std::string& Requested, const std::string& OpenName) {
  std::string fileName = OpenName;
  if (OnMapImageRequest) OnMapImageRequest(this, fileName);
  FCacheMag = 0;
  std::error_code ec;
  if (!fileName.empty() && std::filesystem::is_regular_file(fileName, ec)) {
    const std::string ext = MapLowerAZ(MapFileExt(fileName));
    int64_t w = 0, h = 0;
    if (ext == ".jpg" || ext == ".jpeg") {
      // The size in the header is checked first, so an oversized image is refused before it is
      // decoded. If the header gives no size, the check after loading still catches it, before
      // GrafBmp is touched.
      if (geomap_internal::JpegHeaderSize(fileName, w, h)) CheckMapImgPixels(w, h);
      TJPEGImage jpeg;
      jpeg.OnProgress = OnDataLoading;
      jpeg.LoadFromFile(fileName);
      CheckMapImgPixels(jpeg.Width(), jpeg.Height());
      GrafBmp->Assign(&jpeg);
    } else if (ext == ".bmp") {
      if (geomap_internal::BmpHeaderSize(fileName, w, h)) CheckMapImgPixels(w, h);
      TBitmap bmp;
      bmp.OnProgress = OnDataLoading;
      bmp.LoadFromFile(fileName);
      CheckMapImgPixels(bmp.Width(), bmp.Height());
      GrafBmp->Assign(&bmp);
    }
    CheckMapImgPixels(GrafBmp->Width(), GrafBmp->Height());
    FMapImgName = Requested;
    TakeMapBitmapSize();
  } else {
    // An empty name or a missing file is not an error: the map is left without an image name and
    // with a size of 0 x 0.
    FMapImgName.clear();
    FMapImgWidth = 0;
    FMapImgHeight = 0;
  }
  Invalidate();
}

void TGeoMap::SetMapImgName(const std::string& FileName) { LoadMapImage(FileName, FileName); }

void TGeoMap::SetMapBitMap(const TBitmap* Bitmap) {
  FCacheMag = 0;
  // The check comes before the assignment, so a bitmap that is too large raises while GrafBmp and
  // the image name are still the old ones.
  if (Bitmap != nullptr) CheckMapImgPixels(Bitmap->Width(), Bitmap->Height());
  GrafBmp->Assign(Bitmap);
  FMapImgName = kUnknownMapImg;
  TakeMapBitmapSize();
  Invalidate();
}

bool TGeoMap::RenameMapImg(const std::string& NewName) {
  // Only the stem of the new name counts. Directory and extension are taken over from the current
  // image, so the file stays in its place and keeps its format.
  const std::string stem = StripExtension(StripPath(ReduceStringToFN83CompliantChars(NewName)));
  const std::string target = MapFileDir(FMapImgName) + stem + MapFileExt(FMapImgName);
  std::error_code ec;
  if (FMapImgName.empty() || stem.empty() || !std::filesystem::exists(FMapImgName, ec)) return false;
  // Never over another file: the link fails when the name is taken.
  if (::link(FMapImgName.c_str(), target.c_str()) == 0) ::unlink(FMapImgName.c_str());
  FMapImgName = target;
  return true;
}

void TGeoMap::SaveMap(const std::string& FileName, const std::string& DataID) {
  // Set before the calibration is saved, and without a directory. For "out/town.xml" the name
  // becomes "town.jpg", and the files are out/town.xml and out/town.jpg.
  FMapImgName = StripExtension(StripPath(FileName)) + ".jpg";
  SaveCalDataAsXML(StripExtension(FileName) + ".xml", DataID);
  TJPEGImage jpeg;
  jpeg.OnProgress = OnDataLoading;
  jpeg.Assign(GrafBmp.get());
  jpeg.SaveToFile(MapFileDir(FileName) + FMapImgName);
}

void TGeoMap::CreateAndLoadEmptyMap(const std::string& FileName, double LatLow, double LongLow, double LatHigh,
                                    double LongHigh, double dLat, double dLong, int Wid, int Hgt,
                                    TOnDrawMapDataEvent DrawProc) {
  // Bad bounds raise before anything is drawn, written or cleared.
  if (!SyntheticBoundsUsable(LatLow, LongLow, LatHigh, LongHigh))
    RaiseComponentError<EQELGeoMapError>(*this, kSyntheticBadBounds);
  NormaliseSyntheticArgs(LatLow, LongLow, LatHigh, LongHigh, dLat, dLong, Wid, Hgt);
  const std::string calName = StripExtension(FileName) + ".xml";
  // Cuts the four characters of ".xml" again, so image and calibration share directory and stem.
  const std::string imgName = calName.substr(0, calName.size() - 4) + ".bmp";
  {
    TBitmap bmp;
    bmp.SetPixelFormat(pf4bit);
    bmp.SetSize(Wid, Hgt);
    TCanvas* c = bmp.Canvas();
    DrawSyntheticGrid(c, LatLow, LongLow, LatHigh, LongHigh, dLat, dLong, Wid, Hgt);
    // The callback draws after the grid and therefore on top of it. It receives the normalised
    // bounds and size, not necessarily the caller's.
    if (DrawProc != nullptr) DrawProc(this, c, LatLow, LongLow, LatHigh, LongHigh, Wid, Hgt);
    bmp.SaveToFile(imgName);
  }
  ClearCalibData();
  // Framed is fixed to true because this variant always draws the grid with its margin.
  const TCalibData record = SyntheticCalibData(imgName, LatLow, LongLow, LatHigh, LongHigh, Wid, Hgt, true);
  TextFile f(calName);
  f.Rewrite();
  WriteRawCalDataToOpenXMLFile(f, true, kSyntheticDataID, record, cmBiquadraticPn);
  f.CloseFile();
  // The map takes its state from the files just written. The id must be the one used for writing,
  // so that the block is found again.
  LoadCalDataFromXML(calName, kSyntheticDataID);
  Invalidate();
}

void TGeoMap::CreateEmptyMapInMemory(double LatLow, double LongLow, double LatHigh, double LongHigh, double dLat,
                                     double dLong, int Wid, int Hgt, bool ShowGrid, TOnDrawMapDataEvent DrawProc) {
  if (!SyntheticBoundsUsable(LatLow, LongLow, LatHigh, LongHigh))
    RaiseComponentError<EQELGeoMapError>(*this, kSyntheticBadBounds);
  NormaliseSyntheticArgs(LatLow, LongLow, LatHigh, LongHigh, dLat, dLong, Wid, Hgt);
  // Runs after normalisation, so it sees the final size, and before the bitmap of that size is
  // allocated.
  CheckMapImgPixels(Wid, Hgt);
  {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(Wid, Hgt);
    TCanvas* c = bmp.Canvas();
    if (ShowGrid) DrawSyntheticGrid(c, LatLow, LongLow, LatHigh, LongHigh, dLat, dLong, Wid, Hgt);
    if (DrawProc != nullptr) DrawProc(this, c, LatLow, LongLow, LatHigh, LongHigh, Wid, Hgt);
    // Copies the drawing into GrafBmp while the temporary bitmap still exists. The image gets the
    // placeholder name, the same one the record below carries.
    SetMapBitMap(&bmp);
  }
  ClearCalibData();
  // ShowGrid doubles as Framed: without the grid there is no margin, and the bounds apply to the
  // whole bitmap.
  const TCalibData record = SyntheticCalibData(kUnknownMapImg, LatLow, LongLow, LatHigh, LongHigh, Wid, Hgt, ShowGrid);
  SetCalibModel(cmEquiRect);
  // The record goes in after ClearCalibData, which would otherwise wipe it, and before
  // RecalcCalibration, which has to work on the new quads.
  FCalibData = record;
  RecalcCalibration();
  Invalidate();
}

}  // namespace qel
