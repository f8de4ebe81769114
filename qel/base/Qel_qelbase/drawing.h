// Drawing routines on a canvas: 3-D frames, rectangle outlines, data marks, printing a bitmap,
// and font checks. Each leaves the canvas's tools as it says; none raises for a mark or a frame
// outside the canvas (the canvas clips).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qel/base/Qel_qelbase/enums.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/rtl/types.h"

namespace qel {

// A frame of the given style: fsSimple an outline in C5; the 3-D styles two lines each side,
// top-left and bottom-right in two of C1..C4 (lowered C3/C1 outside, C4/C2 inside; raised
// C1/C4, C2/C3; embossed C1/C3, C3/C1; engraved C3/C1, C1/C3). The pen keeps the last colour;
// fsNone changes nothing.
QELFUNDIX_EXPORT void DrawFrame(TCanvas* Canvas, TFrameStyle FrameStyle, int X1, int Y1, int X2, int Y2, TColor C1,
                                TColor C2, TColor C3, TColor C4, TColor C5);
// Lines (X1,Y1) -> (X1,Y2) -> (X2,Y2) -> (X2,Y1) -> (X1,Y1) with the current pen.
QELFUNDIX_EXPORT void DrawRectangle(TCanvas* Canvas, int X1, int Y1, int X2, int Y2);

// Mark MarkType centred at (X, Y) in the pen colour: 0..51 figures (dots, crosses, squares,
// diamonds, circles, triangles ...; a few draw differently on the printer's canvas), 52..199
// and 210..255 the character of that code, 200..209 the digits 0..9. The figures keep the brush
// colour; hollow figures leave the brush solid; character marks leave the font colour at the
// pen colour and the brush clear.
QELFUNDIX_EXPORT void DrawMarkOnCanvas(TCanvas* Canvas, uint8_t MarkType, int X, int Y);
// A square bitmap of side 2 * Margin + 7 (Margin limited to 0..255) in BkgColor with the mark
// in MarkColor at its centre (Margin + 3, Margin + 3).
QELFUNDIX_EXPORT std::unique_ptr<TBitmap> CreateMarkAsBitmap(uint8_t MarkType, TColor MarkColor, TColor BkgColor,
                                                             int Margin);
// Copies the bitmap pixel for pixel onto the printer's page at (X, Y). A print job must be open.
QELFUNDIX_EXPORT void PrintBitmap(const TBitmap* Bitmap, int X, int Y);

// True when the font draws from a TrueType file; EQELError for a name the screen does not list.
QELFUNDIX_EXPORT bool FontIsTrueType(const std::string& FontName);
// Sets the font's point size as measured at the screen's resolution.
QELFUNDIX_EXPORT void SetCanvasFontSizeScaled(TCanvas* Canvas, int Size);

}  // namespace qel
