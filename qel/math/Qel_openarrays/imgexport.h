// Colour grids: level numbers turned into colours, and a grid of colours written as an image.
#pragma once

#include <string>

#include "qel/base/Qel_qelcolors.h"
#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Every cell := the colour of its level in the table (levels clamped to 1..Size).
// -1 empty Data, -2 no table, else 0.
QELNUMORIX_EXPORT int ConvertToColorMap(TInt2DArray& Data, const TColorArray* ColorTable);

// Draws the colour grid [column][row] (colours 0x00BBGGRR) with every cell a Zoom x Zoom block
// and writes it by the file name's extension (case ignored): ".bmp", ".png" or ".jpg" (quality
// kDefaultJPEGQuality); an empty name puts it on the clipboard. Results: 0 done; -2 Zoom outside
// 1..10; -1 an extension other than these three, which wins over -2, or a name without
// extension, which does not; -3 a grid without columns or rows. Nothing is written unless the
// result is 0; errors of the file or the clipboard reach the caller.
QELNUMORIX_EXPORT int SaveArrayAsImg(const std::string& FileName, const TInt2DArray& Data, int Zoom);

}  // namespace qel
