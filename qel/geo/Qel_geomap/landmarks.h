// Drawing of landmark symbols.
#pragma once

#include "qel/geo/Qel_geomap/unit.h"
#include "qel/geo/qelterrix_export.h"

namespace qel {

class TCanvas;

// Draws one symbol centred on the pixel (X, Y) with the canvas's pen and brush; changes their
// colours (and the brush style for the transparent circle) without restoring them.
QELTERRIX_EXPORT void DrawLandMarkSymbolOnCanvas(TCanvas* Canvas, int X, int Y, TLandMarkElement Kind, TColor FGColor,
                                                 TColor BGColor, int Size, int Direction, int Length, bool Transparent);

}  // namespace qel
