// TGeoMap: a raster map shown at a magnification and scroll position, calibrated by one of six
// models, converting between control pixels, map-image pixels and latitude and longitude.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase.h"
#include "qel/geo/Qel_geomap/unit.h"
#include "qel/geo/qelterrix_export.h"
#include "qel/platform/controls/control.h"
#include "qel/platform/graphics/bitmap.h"

namespace qel {

class TMatrix;
class TStream;
class TextFile;

namespace geomap_internal {
class TCalLineSource;
}

// True when the position lies strictly inside the (convex) quadrilateral of the corners: on the
// same side of each of the edges 0-1, 1-2, 2-3 and 3-0, taken in that direction (for corners
// that are not convex, the answer of these four tests). The tests' signs are exact for every
// finite position and corner (checked against big-integer arithmetic), so a position on an edge
// is outside at any scale. Never true for a position, or in corners, that are not finite
// numbers. Cost: four 2 x 2 determinants in double with an error bound, about 1.3 times the
// rounded ones (18 ns against 14 ns a call); a determinant the bound cannot decide (a position
// within a few units in the last place of an edge's line, or coordinates beyond about 1e154) is
// summed exactly as integers, about 80 ns.
QELTERRIX_EXPORT bool PositionInMap(double Latitude, double Longitude, const TCornerArray& Corners);

// The largest map image, in pixels.
inline constexpr int64_t kMaxMapImgPixels = 3000000;

class QELTERRIX_EXPORT TGeoMap : public TCustomControl {
 public:
  explicit TGeoMap(TComponent* AOwner = nullptr);
  ~TGeoMap() override;

  void Assign(const TPersistent* Source) override;

  // --- Properties ------------------------------------------------------------------------------
  bool AllowPan() const { return FMouseAction == maPan; }
  void SetAllowPan(bool Value) { FMouseAction = Value ? maPan : maNone; }
  bool AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(bool Value);
  TCalibModel CalibModel() const { return FCalibModel; }
  void SetCalibModel(TCalibModel Value);
  double CacheMagLimit() const { return FCacheMagLimit; }
  void SetCacheMagLimit(double Value);
  TColor ColorBackGnd() const { return FColorBakGnd; }
  void SetColorBackGnd(TColor Value);
  TColor ColorGraticule() const { return FColorGratLine; }
  void SetColorGraticule(TColor Value);
  TColor ColorCalibPoints() const { return FColorGratPoints; }
  void SetColorCalibPoints(TColor Value);
  TColor ColorFrame() const { return FFrameColor; }
  void SetColorFrame(TColor Value);
  bool ConfinePanToMapImage() const { return FConfinePan; }
  void SetConfinePanToMapImage(bool Value);
  const std::string& EmptyMsg() const { return FEmptyMsg; }
  void SetEmptyMsg(const std::string& Value);
  TFrameStyle FrameStyle() const { return FFrameStyle; }
  void SetFrameStyle(TFrameStyle Value);
  // 0 .. 60 degrees, 0 automatic. A spacing finer than a pixel costs no more than one of a
  // pixel: each family is clipped to the part the control shows and draws at most a line per
  // control pixel of that part (65536 at most; a line falling on the pixels of the one before
  // is not drawn again), at any magnification.
  double GratLineDist() const { return FGratLineDist; }
  void SetGratLineDist(double Value);
  int UTMGridDist() const { return FUTMGridDist; }
  void SetUTMGridDist(int Value);
  int UTMZone() const { return FCalibData.UTMZone; }
  void SetUTMZone(int Value);
  THemisphere UTMHemisphere() const { return FCalibData.UTMSouth ? hemiSouth : hemiNorth; }
  void SetUTMHemisphere(THemisphere Value) { FCalibData.UTMSouth = Value == hemiSouth; }
  TMouseActMode MouseAction() const { return FMouseAction; }
  void SetMouseAction(TMouseActMode Value) { FMouseAction = Value; }
  TColor MouseTraceColor() const { return FColorMTrace; }
  void SetMouseTraceColor(TColor Value) { FColorMTrace = Value; }
  bool MouseTraceInvert() const { return FMTraceInvert; }
  void SetMouseTraceInvert(bool Value) { FMTraceInvert = Value; }
  TShowGrat ShowGraticule() const { return FShowGrat; }
  void SetShowGraticule(TShowGrat Value);

  const TCalibData& CalibData() const { return FCalibData; }
  void SetCalibData(const TCalibData& Value) { FCalibData = Value; }
  const std::string& CalibDataFile() const { return FCalDatName; }
  void SetCalDatName(const std::string& FileName);
  const std::string& Caption() const { return FCalibData.Caption; }
  void SetCaption(const std::string& Value) { FCalibData.Caption = Value; }
  int HighLightLandMark() const { return FHighLM; }
  void SetHighLightLandMark(int Value);
  const TLandMark& LandMarkDefault() const { return FDefaultLM; }
  void SetLandMarkDefault(const TLandMark& Value) { FDefaultLM = Value; }
  // CalcLatitude / CalcLongitude of the last click pixel; 0 when not computable.
  double LastClickLatitude() const;
  double LastClickLongitude() const;
  int LastClickPosX() const { return FLastMClickPosX; }
  int LastClickPosY() const { return FLastMClickPosY; }
  int LastMousePosX() const { return FLastMMousePosX; }
  int LastMousePosY() const { return FLastMMousePosY; }
  int LMRandomDisplayThreshold() const { return FLMRandSampleLimit; }
  void SetLMRandomDisplayThreshold(int Value);
  double Magnification() const { return FMagnify; }
  // A magnification that is not a positive finite number is ignored. Any other is drawn: what
  // lies beyond the canvas's integer coordinates is clipped (markers, symbols and lines keep
  // their places and directions), and a side of the view narrower than half a map pixel shows
  // the one map pixel it starts in.
  void SetMagnification(double Value);
  const std::string& MapImgFile() const { return FMapImgName; }
  void SetMapImgName(const std::string& FileName);
  int MapImgWidth() const { return FMapImgWidth; }
  int MapImgHeight() const { return FMapImgHeight; }
  TBitmap* MapBitmap() const { return GrafBmp.get(); }
  void SetMapBitMap(const TBitmap* Bitmap);
  int NumLandMarks() const { return FNumLandMarks; }
  int NumMTracePoints() const { return FNumMTrace; }
  bool SuppressPaint() const { return FSuppressPaint; }
  void SetSuppressPaint(bool Value);
  TPoint TopLeft() const { return FTopLeft; }
  void SetTopLeft(TPoint Value);
  TZoomState ZoomState() const { return FZoomState; }
  // Whether a map image named by a calibration document may lie outside the document's folder
  // (false: such an image is taken as missing). Names set through MapImgFile are not affected.
  bool AllowMapImgOutsideDocFolder() const { return FAllowImgOutside; }
  void SetAllowMapImgOutsideDocFolder(bool Value) { FAllowImgOutside = Value; }

  // Array properties: landmark i (1-based; outside 1 .. NumLandMarks a read gives an all-zero
  // landmark and a write does nothing), class visibility 0 .. 255, zoom ring index -15 .. 0.
  TLandMark LandMarkData(int Index) const;
  void SetLandMarkData(int Index, const TLandMark& Value);
  bool LMClassVisible(int ClassIx) const;
  void SetLMClassVisible(int ClassIx, bool Value);
  TgmZoomStackEntry ZoomStack(int Index) const { return GetZoomStackEntry(Index); }

  // --- View ----------------------------------------------------------------------------------
  // Rescales the map image and every stored calibration pixel; a factor that is not a positive
  // finite number is ignored, as is an edge length without an image.
  void ResizeMap(double Factor);
  void ResizeMap(int LongerEdge);
  void ZoomHistory(int Index);
  void ClearZoomHistory();
  void ZoomStateOnStack();
  TgmZoomStackEntry GetZoomStackEntry(int Index) const;
  TPoint ControlToMapImage(TPoint P) const;
  TPoint MapImageToControl(TPoint P) const;
  void PanMapToFillWindow();
  void BringMapPixelToCenter(TPoint P);
  void BringLocationToCenter(double Latitude, double Longitude);
  void ZoomFitPage();
  bool IsPositionWithinMap(double Latitude, double Longitude) const;
  void SetHighLightProperties(TColor ColorFG, TColor ColorBG, bool Transparent);
  void Clear();
  void CopyToClipboard();
  void DoZoomPanEvent();
  void DoSelectRectEvent(int Layer, double LoX, double LoY, double HiX, double HiY);

  // --- Calibration ---------------------------------------------------------------------------
  // Not valid (and 0) where the calibration gives no finite number.
  double CalcLatitude(int X, int Y, bool& Valid) const;
  double CalcLongitude(int X, int Y, bool& Valid) const;
  double CalcLatitude(TPoint P, bool& Valid) const { return CalcLatitude(P.X, P.Y, Valid); }
  double CalcLongitude(TPoint P, bool& Valid) const { return CalcLongitude(P.X, P.Y, Valid); }
  // False, X and Y untouched, for a position that is not finite or whose pixel is not.
  bool CalcPixelCoords(double Latitude, double Longitude, int& X, int& Y) const;
  bool CalcPixelCoordsUTM(double Northing, double Easting, int& X, int& Y) const;
  int CalcUTMyFromNorthingX(double Northing, int X) const;
  int CalcUTMxFromEastingY(double Easting, int Y) const;
  bool RecalcGratMat();
  void RecalcCalibration();
  void ClearCalibData();
  void CalcBiquadraticCalibration();
  void CalcConicCalibration();
  void CalcMillerCylCalibration();
  void CalcEquiRectCalibration();
  void CalcExtentsAndResolution();
  void CalibQuality(double& QualX, double& QualY) const;
  // A value that is not finite (line value, latitude, longitude, northing, easting) is refused:
  // false, nothing added.
  bool AddCalibPoint(TGratLineKind GratLineKind, double LineValue, int PixPosX, int PixPosY);
  bool AddCalibPoint(double Latit, double Longit, int PixPosX, int PixPosY);
  bool AddCalibPoint(double Northing, double Easting, int Zone, THemisphere Hemisphere, int PixPosX, int PixPosY);
  bool RemoveCalibPoint(TGratLineKind GratLineKind, double LineValue, int PixPosX, int PixPosY);
  bool RemoveCalibPoint(int PixPosX, int PixPosY);
  void RestoreLastDeletedCalPoint();
  // The graticule matrix: 5 columns, a row per calibration line (kind, value, k0, k1, k2).
  const TMatrix* GratMat() const { return FGratMat.get(); }

  // --- Calibration documents and images ------------------------------------------------------
  // The writers refuse a record whose ellipsoid ordinal lies outside the table (no identifier
  // names it) before anything is written: an existing file keeps its bytes.
  void WriteCalDataToOpenXMLFile(TextFile& F, bool WriteHeader, const std::string& DataID);
  void SaveCalDataAsXML(const std::string& FileName, const std::string& DataID);
  void SaveCalDataAsXML(TStream* Stream, const std::string& DataID);
  // The readers refuse a document with a damaged number, or one that ends before "</geomap>",
  // as ParseCalibData does, raising the same reasons in the component form.
  bool ReadCalDataFromOpenXMLFile(TextFile& F, const std::string& DataID);
  bool LoadCalDataFromXML(const std::string& FileName, const std::string& DataID);
  bool LoadCalDataFromXML(TStream* Stream, const std::string& DataID);
  bool RenameMapImg(const std::string& NewName);
  void SaveMap(const std::string& FileName, const std::string& DataID);
  // Synthetic maps. A grid step finer than a pixel draws a line per framed row or column
  // instead of one per step (the labels of such lines overprint each other). Bounds that are
  // not finite, or whose span is not (-1e308 .. 1e308), raise EQELGeoMapError before anything
  // changes.
  void CreateAndLoadEmptyMap(const std::string& FileName, double LatLow, double LongLow, double LatHigh,
                             double LongHigh, double dLat, double dLong, int Wid, int Hgt,
                             TOnDrawMapDataEvent DrawProc);
  void CreateEmptyMapInMemory(double LatLow, double LongLow, double LatHigh, double LongHigh, double dLat, double dLong,
                              int Wid, int Hgt, bool ShowGrid, TOnDrawMapDataEvent DrawProc);

  // --- Landmarks ---------------------------------------------------------------------------
  // Class filters: -1 (and any value outside -1 .. 255) means every class.
  void AddLandMark(double Lat, double Long, double Altitude);
  void AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier, TDateTime Time);
  void AddLandMark(double Lat, double Long, double Altitude, const std::string& CaptionText, int CaptionSize,
                   TColor CaptionColor);
  void AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier, TDateTime Time,
                   const std::string& CaptionText, int CaptionSize, TColor CaptionColor);
  void AddLandMark(double Lat, double Long, double Altitude, TLandMarkElement Element, uint8_t ClassFlag,
                   const TLMIdentifier& Identifier, TDateTime Time, int Tag, TColor ColorFG, TColor ColorBG, int Size,
                   bool Transparent, int Direction, int Length);
  int RemoveLandMark(double Lat, double Long, int ClassFlag, double Radius);
  int RemoveLandMark(const TRectDouble& Rect, int ClassFlag);
  // Gives the index the removed landmark had, 0 when none was removed.
  int RemoveLandMark(double Lat, double Long, int ClassFlag);
  int RemoveLandMark(int LmIndex);
  int FindLandMark(double Lat, double Long, int ClassFlag) const;
  void RemoveLastLandMark();
  void RemoveAllLandMarks(uint8_t ClassFlag);
  void RemoveAllLandMarks();
  bool LoadLandMarks(const std::string& FName, const std::string& DataID);
  bool ReadLandMarksFromOpenXMLFile(TextFile& F, const std::string& DataID);

  // --- Rendering -----------------------------------------------------------------------------
  // Builds the whole picture of the control in AuxBmp.
  void ConstructInternalMapImg();
  void DrawMouseTrace(TBitmap* Bitmap);
  // The line from map-image pixel From to map-image pixel To on the canvas, without To itself,
  // through the view transform: where MapImageToControl of both ends fits the canvas's
  // coordinates, MoveTo and LineTo to those control pixels; otherwise the same line worked out in
  // 64 bits and clipped far outside the canvas, so it keeps its place and direction at every
  // magnification and scroll position. Costs what MoveTo and LineTo cost.
  void DrawMapImageLine(TCanvas* Canvas, TPoint From, TPoint To) const;

  // --- Mouse -----------------------------------------------------------------------------------
  // Waits, pumping the application's messages, for a rectangle drawn with the mouse; false when
  // it is cancelled (right button, MouseBoxAbort) or the input ends.
  bool MouseBox(int& xLo, int& yLo, int& xHi, int& yHi);
  void MouseBoxAbort() { FMouseBoxState = msNormal; }
  void ClearMouseTrace();
  // Trace point i (1-based) in longitude (X) and latitude (Y); Flag $FFFF when out of range or
  // not computable (X, Y then the pixel).
  TColoredPoint GetMTracePoint(int Index) const;
  TColoredPoint MouseTrace(int Index) const { return GetMTracePoint(Index); }

  // --- Events --------------------------------------------------------------------------------
  TOnRubberBandActionEvent OnBeginRubberBand;
  TOnRubberBandActionEvent OnContinueRubberBand;
  TOnRubberBandActionEvent OnEndRubberBand;
  TProgressEvent OnDataLoading;
  TRenderEvent OnBeforeRenderData;
  TRenderEvent OnDataRendered;
  TDrawLandMarkEvent OnDrawLandmark;
  TLandMarkActionEvent OnLandMarkAction;
  TSelectRectEvent OnSelectRect;
  TMapImgRequestEvent OnMapImageRequest;
  TZoomPanEvent OnZoomPan;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // Off-screen image of the whole control and the scaled image cache (rendering).
  std::unique_ptr<TBitmap> AuxBmp;
  std::unique_ptr<TBitmap> FImgCache;
  double FCacheMag = 0.0;
  bool FCacheAA = true;
  double FCacheMagLimit = 2.0 / 3.0;
  int32_t FNumLandMarks = 0;
  std::vector<TLandMark> FLandMarks;
  TLandMark FDefaultLM;
  TColor FColorBakGnd = clSilver;
  TFrameStyle FFrameStyle = fsSimple;
  TColor FFrameColor = clBlack;
  TColor FColorGratLine = clBlue;
  TColor FColorGratPoints = clRed;
  TColor FColBlackLine = clBlack;
  TColor FColGrayLine = clGray;
  TColor FColWhiteLine = clWhite;
  std::string FEmptyMsg;
  bool FLButtonWasDown = false;
  std::array<bool, 256> FLMClassVisible{};
  int32_t FLMRandSampleLimit = 20000;
  std::string FMapImgName;
  int32_t FMapImgWidth = 0;
  int32_t FMapImgHeight = 0;
  double FMagnify = 1.0;
  TZoomState FZoomState = zsNormal;
  TMouseBoxState FMouseBoxState = msNormal;
  int32_t FMouseBoxX1 = 0;
  int32_t FMouseBoxX2 = 0;
  int32_t FMouseBoxY1 = 0;
  int32_t FMouseBoxY2 = 0;
  std::vector<TColoredPoint> FMTrace;
  int32_t FNumMTrace = 0;
  TColor FColorMTrace = clWhite;
  bool FMTraceInvert = true;
  int32_t FWindOldCornerX = 0;
  int32_t FWindOldCornerY = 0;
  int32_t FWindAnchorX = 0;
  int32_t FWindAnchorY = 0;
  TShowGrat FShowGrat = sgNone;
  TPoint FTopLeft;
  TCalibModel FCalibModel = cmUndefined;
  TCalQuad FBiQuadOops;
  TCalibLine FParaIpOops;
  bool FRestoreBiQuadOK = false;
  bool FRestoreParaIpOK = false;
  bool FSuppressPaint = false;
  bool FConfinePan = true;
  TMouseActMode FMouseAction = maPan;
  bool FRubberBandOn = false;
  bool FSelectRectOn = false;
  int32_t FRubberBAnchorX = 0;
  int32_t FRubberBAnchorY = 0;
  int32_t FRubberBandOldX = 0;
  int32_t FRubberBandOldY = 0;
  bool FAntiAlias = true;
  double FGratLineDist = 0.0;
  int32_t FUTMGridDist = 0;
  TCalibData FCalibData;
  std::unique_ptr<TMatrix> FGratMat;
  std::array<std::array<double, 3>, 2> FEquRectSPPL{};
  std::array<std::array<double, 3>, 2> FEquRectPLSP{};
  std::array<std::array<double, 6>, 2> FCalParsPLSP{};
  std::array<std::array<double, 6>, 2> FCalParsSPPL{};
  std::array<std::array<double, 2>, 2> FMillercylPar{};  // (ky, dy), (kx, dx)
  std::array<double, 6> FConicPars{};                    // cx, cy, kphi, dphi, klambda, dlambda
  int32_t FHighLM = 0;
  TColor FHighLMColFG = clBlue;
  TColor FHighLMColBG = clYellow;
  bool FHighLMTrans = false;
  int32_t FTopLeftXAnchor = 0;
  int32_t FTopLeftYAnchor = 0;
  std::array<TgmZoomStackEntry, 16> FZoomStack{};
  int32_t FZStackPoi = 1;
  std::string FCalDatName;
  int32_t MouseAnchorX = 0;
  int32_t MouseAnchorY = 0;
  int32_t FLastMClickPosX = 0;
  int32_t FLastMClickPosY = 0;
  int32_t FLastMMousePosX = 0;
  int32_t FLastMMousePosY = 0;
  std::unique_ptr<TBitmap> GrafBmp;
  // Graticule rows that hold a fitted parabola (rows of lines with fewer than 3 points do not).
  std::vector<Boolean> FGratRowFitted;
  bool FAllowImgOutside = false;

 private:
  void XorFigure(bool Dotted, int X1, int Y1, int X2, int Y2, bool Line);
  void DrawGraticule(TCanvas* C);
  void DrawParabolicGraticule(TCanvas* C);
  void DrawUTMGrid(TCanvas* C);
  // The marker at the control pixel of a map pixel, unless it lies wholly off the canvas.
  void DrawCalibMarker(TCanvas* C, TPoint MapPixel);
  void DrawLandMarks(TCanvas* C);
  void DrawLandMarkCaption(TCanvas* C, TPoint P, const TLMTextProperties& Caption);
  bool LandMarkControlPixel(const TLandMark& LandMark, TPoint& P) const;
  bool LandMarkActionAllowed(TLandMarkAction Action, const TLandMark& LandMark);
  void AppendLandMark(const TLandMark& LandMark);
  void ResetLandMarkArray();
  int RemoveMarkedLandMarks(const std::function<bool(const TLandMark&)>& Condition);
  int RemoveOneLandMark(int Index);
  void ModelCalibration();
  void AfterPointEdit(bool RecalcMat);
  void LeastSquaresCalibration(int Terms, std::array<double, 6>* PixToPos, std::array<double, 6>* PosToPix);
  bool ParabolicLatLong(int X, int Y, bool Latitude, double& Result) const;
  // The UTM model's position of pixel (X, Y); false for a record set with a bad ellipsoid ordinal.
  bool UTMLatLong(int X, int Y, double& Latitude, double& Longitude) const;
  bool ParabolicPixel(double Latitude, double Longitude, int& X, int& Y) const;
  void RemoveLinePoint(int LineIx, int PointIx);
  bool AppendQuad(const TCalQuad& Quad);
  QELTERRIX_NO_EXPORT bool ReadCalData(geomap_internal::TCalLineSource& Source, const std::string& DataID,
                                       const std::string& DocFolder);
  QELTERRIX_NO_EXPORT std::vector<std::string> CalDocLinesOfMap(bool WriteHeader, const std::string& DataID,
                                                                bool StreamForm);
  void LoadMapImage(const std::string& Requested, const std::string& OpenName);
  void TakeMapBitmapSize();
  void CheckMapImgPixels(int64_t W, int64_t H) const;
};

}  // namespace qel
