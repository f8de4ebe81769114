// Drawing of landmark symbols.
#pragma once

#include "qel/geo/Qel_geomap/unit.h"
#include "qel/geo/qelterrix_export.h"

namespace qel {

class TCanvas;

// Draws one symbol centred on the pixel (X, Y) with the canvas's pen and brush; changes their
// colours without restoring them. The brush style is the caller's and stays so: the transparent
// circle clears it for its own outline only. Any position, size and length is drawn: a symbol
// reaching beyond the integer range is clipped far off the canvas and shows on it what its
// lines, fills and rim put there (a circle's rim beyond the range as chords of at most 16
// pixels, at most 4097 points).
QELTERRIX_EXPORT void DrawLandMarkSymbolOnCanvas(TCanvas* Canvas, int X, int Y, TLandMarkElement Kind, TColor FGColor,
                                                 TColor BGColor, int Size, int Direction, int Length, bool Transparent);

}  // namespace qel
