// The canvas: drawing on a bitmap with a pen, a brush and a font.
//
// Coordinates are pixels, (0, 0) the top-left pixel; whatever falls outside the bitmap is
// clipped. The rules are those of the classic platform: a line leaves out its end pixel; a
// rectangle or ellipse covers its bounding box without the right column and the bottom row
// (one pixel less on either when the pen is psClear); a figure's outline is drawn with the pen
// and its inside with the brush (bsClear leaves the inside alone), both through the pen mode;
// each pixel of a figure is touched once, so drawing a figure twice with pmXor restores the
// picture. Polygons are filled by the alternate (even-odd) rule.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "qel/platform/graphics/drawtools.h"
#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/types.h"

namespace qel {

class TBitmap;
class TGraphic;

// How CopyRect, Draw and StretchDraw combine source S, pattern P (the brush colour) and
// destination D: the ternary raster operation codes of the classic platform, any of the 256.
using TCopyMode = int32_t;
inline constexpr TCopyMode cmBlackness = 0x00000042;
inline constexpr TCopyMode cmDstInvert = 0x00550009;    // ~D
inline constexpr TCopyMode cmMergeCopy = 0x00C000CA;    // P & S
inline constexpr TCopyMode cmMergePaint = 0x00BB0226;   // ~S | D
inline constexpr TCopyMode cmNotSrcCopy = 0x00330008;   // ~S
inline constexpr TCopyMode cmNotSrcErase = 0x001100A6;  // ~(S | D)
inline constexpr TCopyMode cmPatCopy = 0x00F00021;      // P
inline constexpr TCopyMode cmPatInvert = 0x005A0049;    // P ^ D
inline constexpr TCopyMode cmPatPaint = 0x00FB0A09;     // P | ~S | D
inline constexpr TCopyMode cmSrcAnd = 0x008800C6;       // S & D
inline constexpr TCopyMode cmSrcCopy = 0x00CC0020;      // S
inline constexpr TCopyMode cmSrcErase = 0x00440328;     // S & ~D
inline constexpr TCopyMode cmSrcInvert = 0x00660046;    // S ^ D
inline constexpr TCopyMode cmSrcPaint = 0x00EE0086;     // S | D
inline constexpr TCopyMode cmWhiteness = 0x00FF0062;

// Stretch modes: HALFTONE averages the source area that each pixel covers; COLORONCOLOR takes
// the nearest source pixel. BLACKONWHITE and WHITEONBLACK are taken as COLORONCOLOR.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
inline constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
inline constexpr int STRETCH_HALFTONE = HALFTONE;

// Bits of TTextMetric::tmPitchAndFamily; TMPF_FIXED_PITCH set means a variable pitch.
inline constexpr uint8_t TMPF_FIXED_PITCH = 0x01;
inline constexpr uint8_t TMPF_VECTOR = 0x02;
inline constexpr uint8_t TMPF_TRUETYPE = 0x04;
inline constexpr uint8_t FF_ROMAN = 0x10;
inline constexpr uint8_t FF_SWISS = 0x20;
inline constexpr uint8_t FF_MODERN = 0x30;

// Metrics of the canvas's font in pixels.
struct QELRTL_EXPORT TTextMetric {
  int32_t tmHeight = 0;  // ascent + descent
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;  // tmHeight - character height
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmWeight = 0;  // 400 regular, 700 bold
  uint8_t tmItalic = 0;
  uint8_t tmUnderlined = 0;
  uint8_t tmStruckOut = 0;
  uint8_t tmPitchAndFamily = 0;
};

class QELRTL_EXPORT TCanvas : public TPersistent {
 public:
  // Draws on Target (nullptr: draws nothing until a target is set; the font still measures).
  explicit TCanvas(TBitmap* Target = nullptr);
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBitmap* Target() const { return FTarget; }
  void SetTarget(TBitmap* Value) { FTarget = Value; }

  TPen* Pen() { return &FPen; }
  TBrush* Brush() { return &FBrush; }
  TFont* Font() { return &FFont; }
  const TPen* Pen() const { return &FPen; }
  const TBrush* Brush() const { return &FBrush; }
  const TFont* Font() const { return &FFont; }
  // Copies the settings of the given tool.
  void SetPen(const TPen* Value) { FPen.Assign(Value); }
  void SetBrush(const TBrush* Value) { FBrush.Assign(Value); }
  void SetFont(const TFont* Value) { FFont.Assign(Value); }

  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(TPoint Value) { FPenPos = Value; }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  int StretchBltMode() const { return FStretchBltMode; }
  // Returns the previous mode; unknown modes are ignored (result 0).
  int SetStretchBltMode(int Mode);
  // The bitmap's rectangle (empty without a target).
  TRect ClipRect() const;

  void MoveTo(int X, int Y) { FPenPos = TPoint{X, Y}; }
  // A line from the pen position to (X, Y) without that end pixel (width 1); wider pens draw
  // round ends. The pen position moves to (X, Y).
  void LineTo(int X, int Y);
  // Lines through the points in turn, without the last point's pixel; the pen position stays.
  void Polyline(std::span<const TPoint> Points);
  void Polyline(std::initializer_list<TPoint> Points) {
    Polyline(std::span<const TPoint>(Points.begin(), Points.size()));
  }
  // The closed outline through the points, its inside filled with the brush.
  void Polygon(std::span<const TPoint> Points);
  void Polygon(std::initializer_list<TPoint> Points) {
    Polygon(std::span<const TPoint>(Points.begin(), Points.size()));
  }
  // Reversed corners are put in order.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  // Fills R (without right column and bottom row) with the brush colour, whatever the pen
  // mode; nothing with bsClear or an empty rectangle.
  void FillRect(const TRect& R);

  // The pixel's colour, -1 outside the bitmap. Setting ignores the pen mode and places
  // outside the bitmap.
  TColor Pixels(int X, int Y) const;
  void SetPixels(int X, int Y, TColor Color);

  // Writes Windows-1252 text with the cell's top-left corner at (X, Y) (rotated about that
  // point by the font's orientation), over a background in the brush colour unless the brush
  // is bsClear; glyphs take the font colour and ignore the pen mode. The pen position moves
  // to (X + TextWidth(Text), Y).
  void TextOut(int X, int Y, const std::string& Text);
  // Extent of the text unrotated: the sum of the glyph advances and the font's cell height.
  TSize TextExtent(const std::string& Text) const;
  int TextWidth(const std::string& Text) const { return TextExtent(Text).cx; }
  int TextHeight(const std::string& Text) const { return TextExtent(Text).cy; }
  // False when no font file is found (text then measures 0 and draws nothing).
  bool GetTextMetrics(TTextMetric& TM) const;

  // Copies Source of Canvas's bitmap onto Dest of this one through CopyMode, stretched by the
  // stretch mode when the sizes differ (a negative width or height mirrors). A pixel whose
  // source lies wholly outside the source bitmap stays as it is (with HALFTONE, one whose source
  // area lies partly outside takes the mean of the part inside). Source and destination may be
  // the same bitmap and overlap.
  void CopyRect(const TRect& Dest, const TCanvas* Canvas, const TRect& Source);
  // The whole graphic at (X, Y), through CopyMode.
  void Draw(int X, int Y, const TGraphic* Graphic);
  // The whole graphic stretched onto Rect, through CopyMode and the stretch mode.
  void StretchDraw(const TRect& Rect, const TGraphic* Graphic);

 private:
  void StretchFrom(const TBitmap& Src, const TRect& Dest, const TRect& Source);

  TBitmap* FTarget;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
  TCopyMode FCopyMode = cmSrcCopy;
  int FStretchBltMode = COLORONCOLOR;
};

}  // namespace qel
