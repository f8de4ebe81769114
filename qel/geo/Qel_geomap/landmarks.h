// Drawing of landmark symbols.
#pragma once

#include "qel/geo/Qel_geomap/unit.h"
#include "qel/geo/qelterrix_export.h"

namespace qel {

class TCanvas;

// Draws one symbol centred on the pixel (X, Y) with the canvas's pen and brush; changes their
// colours without restoring them. The brush style is the caller's and stays so: the transparent
// circle clears it for its own outline only.
QELTERRIX_EXPORT void DrawLandMarkSymbolOnCanvas(TCanvas* Canvas, int X, int Y, TLandMarkElement Kind, TColor FGColor,
                                                 TColor BGColor, int Size, int Direction, int Length, bool Transparent);

}  // namespace qel
