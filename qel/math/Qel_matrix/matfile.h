// The matrix binary file: one format of fixed 4096-byte records for every matrix kind. Record 0
// is the header, the records after it hold the cells. Integers are 32-bit signed, cells IEEE
// doubles, both little-endian.
//
//   offset  size  field
//        0     4  NrColumns    x extent
//        4     4  NrRows       y extent
//        8     4  NrLayers     z extent (0 for a two-dimensional matrix)
//       12     4  NrTimeSlots  t extent (0 for two- and three-dimensional matrices)
//       16   256  DataID       length byte (0..255), then the characters
//      272     4  Format       1 cells are doubles, 2 cells are 32-bit integers
//      276  3820  reserved
//
// Cells of a four-dimensional file, 512 to a record from record 1 on: time slot outermost, then
// layer, row and column (column fastest); cell (x, y, z, t) has the running number
// k = (((t - 1) NrLayers + z - 1) NrRows + y - 1) NrColumns + x - 1. The layer (z, t) is the run of
// NrColumns x NrRows cells from k0 = ((t - 1) NrLayers + z - 1) NrColumns NrRows on.
//
// The library reads these files (the headers through each class's ReadBinaryHeader, the cells of
// four-dimensional files here and in TMat4D) and writes none. Every reader checks the header
// against the file before it uses it: cells the file does not hold are never asked for, so a
// truncated or corrupted file gives the reader's code, never memory sized by a bad header. The
// cell readers take only files whose Format is 1: cells of another type cannot be read as doubles.
#pragma once

#include <string>

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_matrix/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Reads the layer (Layer, TSlot) into Data, sized NrColumns x NrRows of the file
// (Data[x - 1][y - 1]). 0; -1 TSlot outside 1..NrTimeSlots; -2 Layer outside 1..NrLayers (wins
// over -1); -3 any failure while reading (a missing or short file, Format not 1), Data then
// unchanged.
QELNUMORIX_EXPORT int Read4DLayer(const std::string& FName, int Layer, int TSlot, TDouble2DArray& Data);
// Adds the layer (Layer, TSlot) cell by cell to Data, which must have NrColumns columns of
// NrRows rows. 0; -1 Layer outside 1..NrLayers; -2 TSlot outside 1..NrTimeSlots (wins over -1);
// -3 Data of another size (an empty Data never fits); -4 any failure while reading (Format not
// 1 included). Data is changed only when the result is 0. No progress is reported.
QELNUMORIX_EXPORT int Read4DLayerAndAccumulate(const std::string& FName, int Layer, int TSlot, TDouble2DArray& Data);

}  // namespace qel
