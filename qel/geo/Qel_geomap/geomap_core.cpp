// Construction, copying, properties, the view transform, the zoom ring and the clipboard copy.
#include <algorithm>
#include <cmath>

#include "qel/geo/Qel_geomap/geomap.h"
#include "qel/geo/Qel_geomap/internal/orientation.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/clipboard.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

// Keeps the state of a map control: which part of the map image shows, at what scale, and with
// which colours, landmarks and calibration. FTopLeft, in image pixels, and FMagnify together
// define the view; the coordinate conversions, centring, fitting and the zoom ring all work
// through these two. Setters store a value, often after limiting or refusing it, and mostly end in
// Invalidate, so drawing happens later and not inside the call. Resizing the map changes the image
// itself and so has to carry the calibration points along, while copying to the clipboard reads
// the already composed AuxBmp.
constexpr std::string_view kGeoMapNoMemory = "insufficient memory";
// Landmark storage grows in whole blocks of this size, so the vector's size is a capacity;
// FNumLandMarks tells how many entries are in use.
constexpr size_t kLandMarkBlock = 1000;

// A NaN, an infinity, zero or a negative number fails here. Scales must pass before they reach
// FMagnify, which the view code divides by.
bool PositiveFinite(double X) { return std::isfinite(X) && X > 0.0; }

}  // namespace

// The closing edge, from corner 3 to corner 0, sets the reference sign, and the other three edges
// must give the same one. Comparing signs with each other, not with a fixed value, lets the
// corners run in either direction. A position exactly on an edge gives 0 and counts as outside.
bool PositionInMap(double Latitude, double Longitude, const TCornerArray& Corners) {
  // The signs of the edge tests, taken exactly: rounded products lose the sign of a position
  // near an edge, and overflow or underflow for coordinates beyond about 1e154 or below 1e-154.
  // A position or corner that is not a finite number gives the sign 0 in the tests it enters,
  // and so lies in no map.
  const TCoords& c0 = Corners[0];
  const TCoords& c3 = Corners[3];
  const int s = geomap_internal::ExactCrossSumSign(c3.Latit, c0.Latit, c0.Longit, Longitude, c3.Longit, c0.Longit,
                                                   Latitude, c0.Latit);
  if (s == 0) return false;
  for (size_t k = 0; k < 3; ++k) {
    const TCoords& a = Corners[k];
    const TCoords& b = Corners[k + 1];
    const int t = geomap_internal::ExactCrossSumSign(a.Latit, b.Latit, b.Longit, Longitude, a.Longit, b.Longit,
                                                     Latitude, b.Latit);
    if (t != s) return false;
  }
  return true;
}

TGeoMap::TGeoMap(TComponent* AOwner) : TCustomControl(AOwner) {
  // Paint covers the whole surface (or, with SuppressPaint, must leave it as it is): no erase.
  TControlStyle style = ControlStyle();
  style.Include(csOpaque);
  SetControlStyle(style);
  SetBounds(Left(), Top(), 500, 400);
  FEmptyMsg = "GeoMap: empty";
  // One block is allocated up front although no landmark exists yet; a failed allocation is
  // reported as EQELGeoMapError with the memory message.
  AllocOrRaise<EQELGeoMapError>(
      *this, [this] { FLandMarks.resize(kLandMarkBlock); }, kGeoMapNoMemory);
  FLMClassVisible.fill(true);
  FMTrace.resize(5000);
  FDefaultLM.SymbolProps.Kind = lmCross;
  FDefaultLM.SymbolProps.Size = 7;
  FDefaultLM.SymbolProps.FGColor = clBlue;
  FDefaultLM.SymbolProps.BGColor = clWhite;
  FDefaultLM.SymbolProps.Length = 10;
  FDefaultLM.Caption.Size = 8;
  FDefaultLM.Caption.FontName = "MS Sans Serif";
  FDefaultLM.Caption.FGColor = clBlack;
  FDefaultLM.Caption.BGColor = clWhite;
  FDefaultLM.Caption.Transparent = true;
  FDefaultLM.Caption.dy = 8;
  FDefaultLM.Caption.HAlignment = taCenter;
  FDefaultLM.Caption.VAlignment = vaTop;
  // Empties the ring and records the starting view as its first entry, so the members it reads,
  // FTopLeft and FMagnify, must have their initial values by now.
  ClearZoomHistory();
  GrafBmp = std::make_unique<TBitmap>();
  AuxBmp = std::make_unique<TBitmap>();
  AuxBmp->SetPixelFormat(pf15bit);
  FImgCache = std::make_unique<TBitmap>();
  FImgCache->SetPixelFormat(pf15bit);
  FCacheAA = FAntiAlias;
  FGratMat = std::make_unique<TMatrix>();
  FGratMat->Resize(5, 1);
}

TGeoMap::~TGeoMap() = default;

// Copies from another TGeoMap; any other source goes to the base class. The fields are listed by
// hand, so a new member that belongs to the copied state needs its own line here.
void TGeoMap::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGeoMap*>(Source);
  if (src == nullptr) {
    TCustomControl::Assign(Source);
    return;
  }
  // Copying a map onto itself would change nothing, so it ends before any allocation or bitmap
  // work.
  if (src == this) return;
  const size_t n = static_cast<size_t>(std::max(src->FNumLandMarks, 0));
  // Rounds up to whole blocks: 1000 landmarks give 999 / 1000 * 1000 + 1000 = 1000, and 1001 give
  // 2000. Zero is handled apart, because n is unsigned and n - 1 would wrap to a huge number.
  const size_t capacity = n == 0 ? kLandMarkBlock : (n - 1) / kLandMarkBlock * kLandMarkBlock + kLandMarkBlock;
  std::vector<TLandMark> marks;
  // The landmark copy is built in a local vector first. If memory runs out, the exception leaves
  // before any member of this map has changed.
  AllocOrRaise<EQELGeoMapError>(
      *this,
      [&] {
        marks.resize(capacity);
        // The count is capped by the source vector's size, so a count larger than the storage
        // can't read past its end.
        std::copy_n(src->FLandMarks.begin(), std::min(n, src->FLandMarks.size()), marks.begin());
      },
      kGeoMapNoMemory);
  AuxBmp->Assign(src->AuxBmp.get());
  FImgCache->Assign(src->FImgCache.get());
  GrafBmp->Assign(src->GrafBmp.get());
  FGratMat->Assign(src->FGratMat.get());
  // Moving hands over the finished buffer without a second copy, and the count is set right after
  // it so that the two agree.
  FLandMarks = std::move(marks);
  FNumLandMarks = src->FNumLandMarks;
  FCacheMag = src->FCacheMag;
  FCacheAA = src->FCacheAA;
  FCacheMagLimit = src->FCacheMagLimit;
  FDefaultLM = src->FDefaultLM;
  FColorBakGnd = src->FColorBakGnd;
  FFrameStyle = src->FFrameStyle;
  FFrameColor = src->FFrameColor;
  FColorGratLine = src->FColorGratLine;
  FColorGratPoints = src->FColorGratPoints;
  FColBlackLine = src->FColBlackLine;
  FColGrayLine = src->FColGrayLine;
  FColWhiteLine = src->FColWhiteLine;
  FEmptyMsg = src->FEmptyMsg;
  FLButtonWasDown = src->FLButtonWasDown;
  FLMClassVisible = src->FLMClassVisible;
  FLMRandSampleLimit = src->FLMRandSampleLimit;
  FMapImgName = src->FMapImgName;
  FMapImgWidth = src->FMapImgWidth;
  FMapImgHeight = src->FMapImgHeight;
  FMagnify = src->FMagnify;
  FZoomState = src->FZoomState;
  FMouseBoxState = src->FMouseBoxState;
  FMouseBoxX1 = src->FMouseBoxX1;
  FMouseBoxX2 = src->FMouseBoxX2;
  FMouseBoxY1 = src->FMouseBoxY1;
  FMouseBoxY2 = src->FMouseBoxY2;
  FWindOldCornerX = src->FWindOldCornerX;
  FWindOldCornerY = src->FWindOldCornerY;
  FWindAnchorX = src->FWindAnchorX;
  FWindAnchorY = src->FWindAnchorY;
  FShowGrat = src->FShowGrat;
  FTopLeft = src->FTopLeft;
  FCalibModel = src->FCalibModel;
  FBiQuadOops = src->FBiQuadOops;
  FParaIpOops = src->FParaIpOops;
  FRestoreBiQuadOK = src->FRestoreBiQuadOK;
  FRestoreParaIpOK = src->FRestoreParaIpOK;
  FSuppressPaint = src->FSuppressPaint;
  FConfinePan = src->FConfinePan;
  FMouseAction = src->FMouseAction;
  FRubberBandOn = src->FRubberBandOn;
  FSelectRectOn = src->FSelectRectOn;
  FRubberBAnchorX = src->FRubberBAnchorX;
  FRubberBAnchorY = src->FRubberBAnchorY;
  FRubberBandOldX = src->FRubberBandOldX;
  FRubberBandOldY = src->FRubberBandOldY;
  FAntiAlias = src->FAntiAlias;
  FGratLineDist = src->FGratLineDist;
  FUTMGridDist = src->FUTMGridDist;
  FCalibData = src->FCalibData;
  FEquRectSPPL = src->FEquRectSPPL;
  FEquRectPLSP = src->FEquRectPLSP;
  FCalParsPLSP = src->FCalParsPLSP;
  FCalParsSPPL = src->FCalParsSPPL;
  FMillercylPar = src->FMillercylPar;
  FConicPars = src->FConicPars;
  FHighLM = src->FHighLM;
  FHighLMColFG = src->FHighLMColFG;
  FHighLMColBG = src->FHighLMColBG;
  FHighLMTrans = src->FHighLMTrans;
  FTopLeftXAnchor = src->FTopLeftXAnchor;
  FTopLeftYAnchor = src->FTopLeftYAnchor;
  FZoomStack = src->FZoomStack;
  FZStackPoi = src->FZStackPoi;
  FCalDatName = src->FCalDatName;
  MouseAnchorX = src->MouseAnchorX;
  MouseAnchorY = src->MouseAnchorY;
  FLastMClickPosX = src->FLastMClickPosX;
  FLastMClickPosY = src->FLastMClickPosY;
  FLastMMousePosX = src->FLastMMousePosX;
  FLastMMousePosY = src->FLastMMousePosY;
  FGratRowFitted = src->FGratRowFitted;
  FAllowImgOutside = src->FAllowImgOutside;
  Invalidate();
}

void TGeoMap::AssignTo(TPersistent* Dest) const {
  // The base class gets its turn only when the helper returns false.
  if (!AssignToSameClass(*this, Dest)) TCustomControl::AssignTo(Dest);
}

// --- Properties ----------------------------------------------------------------------------------

void TGeoMap::SetAntiAlias(bool Value) {
  FAntiAlias = Value;
  Invalidate();
}

void TGeoMap::SetCacheMagLimit(double Value) {
  // The upper bound of 2/3 is the same value the repaint test below uses, so the two have to
  // change together.
  FCacheMagLimit = std::clamp(Value, 0.0, 2.0 / 3.0);
  // Every comparison with NaN is false, so clamp would hand a NaN through; this line turns it into
  // 0.
  if (std::isnan(Value)) FCacheMagLimit = 0.0;
  // The limit can't exceed 2/3, so at a magnification of 2/3 or more a change of it needs no
  // repaint.
  if (FMagnify < 2.0 / 3.0) Invalidate();
}

void TGeoMap::SetColorBackGnd(TColor Value) {
  FColorBakGnd = Value;
  Invalidate();
}

void TGeoMap::SetColorGraticule(TColor Value) {
  FColorGratLine = Value;
  Invalidate();
}

void TGeoMap::SetColorCalibPoints(TColor Value) {
  FColorGratPoints = Value;
  Invalidate();
}

void TGeoMap::SetColorFrame(TColor Value) {
  FFrameColor = Value;
  Invalidate();
}

void TGeoMap::SetConfinePanToMapImage(bool Value) {
  FConfinePan = Value;
  // Only switching the limit on moves the view; switching it off leaves the map where it is.
  if (Value) PanMapToFillWindow();
}

void TGeoMap::SetEmptyMsg(const std::string& Value) {
  FEmptyMsg = Value;
  Invalidate();
}

void TGeoMap::SetFrameStyle(TFrameStyle Value) {
  if (Value == FFrameStyle) return;
  FFrameStyle = Value;
  Invalidate();
}

void TGeoMap::SetGratLineDist(double Value) {
  // NaN is tested first because clamp would let it pass. Other values are limited, not refused: 75
  // becomes 60 and -1 becomes 0.
  FGratLineDist = std::isnan(Value) ? 0.0 : std::clamp(Value, 0.0, 60.0);
  Invalidate();
}

void TGeoMap::SetUTMGridDist(int Value) {
  FUTMGridDist = std::clamp(Value, 0, 10000000);
  Invalidate();
}

void TGeoMap::SetUTMZone(int Value) {
  // A zone outside 1 to 60 is ignored and the old one stays, unlike the grid distances above,
  // which are pulled into range.
  if (Value >= 1 && Value <= 60) FCalibData.UTMZone = Value;
}

void TGeoMap::SetShowGraticule(TShowGrat Value) {
  if (Value == FShowGrat) return;
  FShowGrat = Value;
  Invalidate();
}

void TGeoMap::SetHighLightLandMark(int Value) {
  // Landmark numbers start at 1, so 0 means that none is highlighted. A number past the last
  // landmark also ends up as 0.
  if (Value < 0 || Value > FNumLandMarks) Value = 0;
  if (Value == FHighLM) return;
  FHighLM = Value;
  Invalidate();
}

// Works out the latitude from the stored click position on each call. An invalid conversion gives
// 0.0, which is also a real latitude, so a caller can't tell the two apart from the result.
double TGeoMap::LastClickLatitude() const {
  bool valid = false;
  const double v = CalcLatitude(FLastMClickPosX, FLastMClickPosY, valid);
  return valid ? v : 0.0;
}

double TGeoMap::LastClickLongitude() const {
  bool valid = false;
  const double v = CalcLongitude(FLastMClickPosX, FLastMClickPosY, valid);
  return valid ? v : 0.0;
}

void TGeoMap::SetLMRandomDisplayThreshold(int Value) {
  // Values up to 1000 are ignored without notice; 1001 is the smallest threshold that is accepted.
  if (Value <= 1000 || Value == FLMRandSampleLimit) return;
  FLMRandSampleLimit = Value;
  Invalidate();
}

void TGeoMap::SetMagnification(double Value) {
  // A refused value leaves the old scale in force; a zero would make the divisions by FMagnify in
  // the view code meaningless.
  if (!PositiveFinite(Value)) return;
  FMagnify = Value;
  Invalidate();
}

void TGeoMap::SetSuppressPaint(bool Value) {
  if (Value == FSuppressPaint) return;
  FSuppressPaint = Value;
  // Switching suppression off asks for a repaint, so that changes made in the meantime become
  // visible. Switching it on must leave the surface as it is.
  if (!Value) Invalidate();
}

void TGeoMap::SetTopLeft(TPoint Value) {
  FTopLeft = Value;
  Invalidate();
}

// Index counts from 1, so 1 reads element 0. An index out of range gives a default landmark and no
// error. The result is a copy: changing it has no effect on the map until it goes back through
// SetLandMarkData.
TLandMark TGeoMap::LandMarkData(int Index) const {
  if (Index < 1 || Index > FNumLandMarks) return TLandMark{};
  return FLandMarks[static_cast<size_t>(Index - 1)];
}

void TGeoMap::SetLandMarkData(int Index, const TLandMark& Value) {
  if (Index < 1 || Index > FNumLandMarks) return;
  FLandMarks[static_cast<size_t>(Index - 1)] = Value;
  Invalidate();
}

bool TGeoMap::LMClassVisible(int ClassIx) const {
  // The range test comes first and short-circuits, so a class outside 0 to 255 reads as not
  // visible and never indexes the array.
  return ClassIx >= 0 && ClassIx <= 255 && FLMClassVisible[static_cast<size_t>(ClassIx)];
}

void TGeoMap::SetLMClassVisible(int ClassIx, bool Value) {
  if (ClassIx < 0 || ClassIx > 255) return;
  FLMClassVisible[static_cast<size_t>(ClassIx)] = Value;
  Invalidate();
}

// --- View ------------------------------------------------------------------------------------

TPoint TGeoMap::ControlToMapImage(TPoint P) const {
  // Divides by the scale, then adds the image pixel at the top left. With FMagnify 2 and
  // FTopLeft.X 100, control x 50 gives 25 + 100 = 125.
  return TPoint{WrapAdd(RoundInt(P.X / FMagnify), FTopLeft.X), WrapAdd(RoundInt(P.Y / FMagnify), FTopLeft.Y)};
}

TPoint TGeoMap::MapImageToControl(TPoint P) const {
  // The reverse of ControlToMapImage: (125 - 100) * 2 = 50. Rounding makes the round trip inexact:
  // at scale 4 and offset 0, control x 51 maps to image x 13 and back to 52. Subtracting as double
  // keeps far apart integers from overflowing.
  return TPoint{RoundInt((double(P.X) - FTopLeft.X) * FMagnify), RoundInt((double(P.Y) - FTopLeft.Y) * FMagnify)};
}

// Pulls FTopLeft back so that the image fills the window where it is large enough. It requests no
// repaint itself.
void TGeoMap::PanMapToFillWindow() {
  // The largest left edge that still fills the window. An image 1000 wide in a control 500 wide at
  // scale 1 gives 500, so a left edge of 700 becomes 500.
  const double w = FMapImgWidth - Width() / FMagnify;
  const double h = FMapImgHeight - Height() / FMagnify;
  if (FTopLeft.X > w) FTopLeft.X = RoundInt(w);
  if (FTopLeft.Y > h) FTopLeft.Y = RoundInt(h);
  // Must follow the upper limit. An image narrower than the window makes w negative, and this step
  // then puts the image at the left edge instead of at a negative offset.
  FTopLeft.X = std::max(FTopLeft.X, 0);
  FTopLeft.Y = std::max(FTopLeft.Y, 0);
}

void TGeoMap::BringMapPixelToCenter(TPoint P) {
  // Half the window, measured in image pixels, is taken off so that P lands in the middle. The
  // confinement that follows applies whatever FConfinePan says, so a pixel near the image's border
  // may end up off centre.
  FTopLeft = TPoint{WrapSub(P.X, RoundInt(Width() / FMagnify / 2)), WrapSub(P.Y, RoundInt(Height() / FMagnify / 2))};
  PanMapToFillWindow();
  Invalidate();
}

void TGeoMap::BringLocationToCenter(double Latitude, double Longitude) {
  int x = 0;
  int y = 0;
  // A location without pixel coordinates leaves the view alone, with no sign to the caller.
  if (!CalcPixelCoords(Latitude, Longitude, x, y)) return;
  const int hx = RoundInt(Width() / FMagnify / 2);
  const int hy = RoundInt(Height() / FMagnify / 2);
  // Limits the left edge to the image in 64 bits, so the differences can't overflow. With x 900,
  // hx 250 and an image 1000 wide, min(650, 500) gives 500. The max with 0 is outermost, so an
  // image smaller than the window starts at 0.
  const int64_t X = std::max<int64_t>(std::min<int64_t>(int64_t(x) - hx, int64_t(GrafBmp->Width()) - 2 * hx), 0);
  const int64_t Y = std::max<int64_t>(std::min<int64_t>(int64_t(y) - hy, int64_t(GrafBmp->Height()) - 2 * hy), 0);
  FTopLeft = TPoint{static_cast<int32_t>(X), static_cast<int32_t>(Y)};
  Invalidate();
}

void TGeoMap::ZoomFitPage() {
  if (FMapImgWidth == 0 || FMapImgHeight == 0) return;
  // The smaller ratio makes both sides fit: a 1000 by 1000 image in a 500 by 400 control gives
  // min(0.5, 0.4) = 0.4.
  const double m = std::min(double(Width()) / FMapImgWidth, double(Height()) / FMapImgHeight);
  // A control without width or height gives a ratio of 0, and the present view then stays.
  if (!PositiveFinite(m)) return;
  FMagnify = m;
  FTopLeft = TPoint{};
  Invalidate();
}

// Scales the map image itself, not just its display, and moves the calibration points with it. The
// factor and the resulting size are checked before anything is changed.
void TGeoMap::ResizeMap(double Factor) {
  if (!PositiveFinite(Factor)) return;
  const int64_t w = Round(GrafBmp->Width() * Factor);
  const int64_t h = Round(GrafBmp->Height() * Factor);
  if (w > INT32_MAX || h > INT32_MAX) return;
  // SetMagnification refuses 0, so this recorded cache scale can't equal any scale set there.
  FCacheMag = 0;
  TBitmap scaled;
  scaled.SetSize(static_cast<int>(w), static_cast<int>(h));
  TCanvas* c = scaled.Canvas();
  c->SetStretchBltMode(FAntiAlias ? HALFTONE : COLORONCOLOR);
  c->SetCopyMode(cmSrcCopy);
  c->CopyRect(TRect{0, 0, static_cast<int>(w), static_cast<int>(h)}, GrafBmp->Canvas(),
              TRect{0, 0, GrafBmp->Width(), GrafBmp->Height()});
  GrafBmp->Assign(&scaled);
  // The counts are limited to the array sizes before they are used as loop bounds, as they are
  // here for lines, points and quads.
  const int lines = std::clamp(FCalibData.NumCalLines, 0, kMaxCalLines);
  for (int i = 0; i < lines; ++i) {
    TCalibLine& l = FCalibData.CalLines[static_cast<size_t>(i)];
    for (int j = 0; j < std::clamp(l.NumPoints, 0, kMaxCalPointsPerLine); ++j) {
      TCalPoint& p = l.CalPoints[static_cast<size_t>(j)];
      // Image positions scale with the bitmap so that each point stays on the same map feature: x
      // 200 at factor 0.5 becomes 100. Rounding to whole pixels means repeated resizing can shift
      // points slightly.
      p.X = RoundInt(p.X * Factor);
      p.Y = RoundInt(p.Y * Factor);
    }
  }
  for (int i = 0; i < std::clamp(FCalibData.NumCalQuads, 0, kMaxCalQuads); ++i) {
    TCalQuad& q = FCalibData.CalQuads[static_cast<size_t>(i)];
    q.MapX = RoundInt(q.MapX * Factor);
    q.MapY = RoundInt(q.MapY * Factor);
  }
  // The fitted calibration rests on the old pixel positions, so it is recalculated once all points
  // have moved.
  RecalcCalibration();
  FMapImgWidth = GrafBmp->Width();
  FMapImgHeight = GrafBmp->Height();
  AuxBmp->SetSize(FMapImgWidth, FMapImgHeight);
  FTopLeft = TPoint{};
  Invalidate();
}

void TGeoMap::ResizeMap(int LongerEdge) {
  const int edge = std::max(FMapImgWidth, FMapImgHeight);
  if (edge <= 0) return;
  // Passing a double selects the other overload. A longer edge of 500 for a 2000 by 1000 image
  // gives the factor 0.25; a zero or negative edge gives a factor that the overload refuses.
  ResizeMap(double(LongerEdge) / edge);
}

// --- Zoom ring -------------------------------------------------------------------------------

void TGeoMap::ZoomStateOnStack() {
  if (ComponentState().Contains(csLoading)) return;
  FZoomStack[static_cast<size_t>(FZStackPoi - 1)] = TgmZoomStackEntry{FTopLeft.X, FTopLeft.Y, FMagnify};
  FZStackPoi = FZStackPoi == 16 ? 1 : FZStackPoi + 1;
}

TgmZoomStackEntry TGeoMap::GetZoomStackEntry(int Index) const {
  // Index 0 is the latest view and -15 the oldest one kept.
  if (Index < -15 || Index > 0) return TgmZoomStackEntry{};
  int p = FZStackPoi + Index - 1;
  // Steps back across the start of the ring: with FZStackPoi at 1, index 0 gives p = 0, which
  // becomes 16, the slot written last.
  if (p < 1) p += 16;
  return FZoomStack[static_cast<size_t>(p - 1)];
}

void TGeoMap::ZoomHistory(int Index) {
  if (Index < -15 || Index > 0) return;
  const TgmZoomStackEntry e = GetZoomStackEntry(Index);
  // A slot not yet used equals the default entry and leaves the view unchanged. Going back neither
  // adds an entry nor moves FZStackPoi.
  if (e == TgmZoomStackEntry{} || !PositiveFinite(e.MagF)) return;
  FTopLeft = TPoint{e.Left, e.Top};
  FMagnify = e.MagF;
  Invalidate();
}

void TGeoMap::ClearZoomHistory() {
  FZoomStack.fill(TgmZoomStackEntry{});
  FZStackPoi = 1;
  // The current view becomes the first entry, so index 0 has something to return to, except while
  // the component is loading, when nothing is recorded.
  ZoomStateOnStack();
}

// --- Other methods ---------------------------------------------------------------------------

bool TGeoMap::IsPositionWithinMap(double Latitude, double Longitude) const {
  return PositionInMap(Latitude, Longitude, FCalibData.Corners);
}

void TGeoMap::SetHighLightProperties(TColor ColorFG, TColor ColorBG, bool Transparent) {
  FHighLMColFG = ColorFG;
  FHighLMColBG = ColorBG;
  FHighLMTrans = Transparent;
  Invalidate();
}

// Drops the calibration, the trace count and the image's name and size. The zero size makes
// ZoomFitPage and ResizeMap by longer edge return early.
void TGeoMap::Clear() {
  ClearCalibData();
  SetCalibModel(cmUndefined);
  FCalibData.MapFName.clear();
  FCalibData.Caption.clear();
  FNumMTrace = 0;
  FMapImgName.clear();
  FMapImgWidth = 0;
  FMapImgHeight = 0;
  Invalidate();
}

void TGeoMap::CopyToClipboard() {
  TBitmap b;
  b.SetSize(Width(), Height());
  TCanvas* c = b.Canvas();
  c->SetCopyMode(cmSrcCopy);
  // Right and bottom are exclusive: at width 500 columns 2 to 497 are copied, and the frame drawn
  // at columns 1 and 498 encloses them without covering any.
  const TRect r{2, 2, Width() - 2, Height() - 2};
  c->CopyRect(r, AuxBmp->Canvas(), r);
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetMode(pmCopy);
  c->MoveTo(1, 1);
  c->LineTo(Width() - 2, 1);
  c->LineTo(Width() - 2, Height() - 2);
  c->LineTo(1, Height() - 2);
  c->LineTo(1, 1);
  Clipboard()->Assign(&b);
}

void TGeoMap::DoZoomPanEvent() {
  if (OnZoomPan) OnZoomPan(this);
}

void TGeoMap::DoSelectRectEvent(int Layer, double LoX, double LoY, double HiX, double HiY) {
  if (OnSelectRect) OnSelectRect(this, Layer, LoX, LoY, HiX, HiY);
}

}  // namespace qel
