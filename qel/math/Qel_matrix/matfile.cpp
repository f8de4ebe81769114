// The matrix binary file: the header readers of the matrix classes and the layer readers of
// four-dimensional files.
#include "qel/math/Qel_matrix/matfile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "qel/math/Qel_matrix/internal/matfile.h"
#include "qel/math/Qel_matrix/intmatrix.h"
#include "qel/math/Qel_matrix/mat3d.h"
#include "qel/math/Qel_matrix/matrix.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// Assigns the outputs before judging the header, so false has two meanings: no header was read and
// they are untouched, or they describe a file of another kind.
bool ReadHeader2D(const std::string& FName, int& NrColumns, int& NrRows, std::string& DataID, int& Format,
                  int AcceptedFormat) {
  mi::TMatFileHeader h;
  if (!mi::ReadHeaderOf(FName, h)) return false;
  NrColumns = h.NrColumns;
  NrRows = h.NrRows;
  DataID = h.DataID;
  Format = h.Format;
  return h.NrLayers == 0 && h.NrTimeSlots == 0 && h.Format == AcceptedFormat;
}

}  // namespace

bool TMatrix::ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, std::string& DataID,
                               int& Format) {
  return ReadHeader2D(FName, NrColumns, NrRows, DataID, Format, 1);
}

bool TIntMatrix::ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, std::string& DataID,
                                  int& Format) {
  return ReadHeader2D(FName, NrColumns, NrRows, DataID, Format, 2);
}

// A time slot count other than 0 gives false even when there are layers, so a four-dimensional
// file is not taken for a cube, though its extents are still handed out.
bool TMat3D::ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, int& NrLayers, int& NrTimeSlots,
                              std::string& DataID, int& Format) {
  mi::TMatFileHeader h;
  if (!mi::ReadHeaderOf(FName, h)) return false;
  NrColumns = h.NrColumns;
  NrRows = h.NrRows;
  NrLayers = h.NrLayers;
  NrTimeSlots = h.NrTimeSlots;
  DataID = h.DataID;
  Format = h.Format;
  return h.NrLayers > 0 && h.NrTimeSlots == 0 && h.Format == 1;
}

int Read4DLayer(const std::string& FName, int Layer, int TSlot, TDouble2DArray& Data) {
  try {
    mi::TMatFile f(FName);
    const mi::TMatFileHeader h = f.ReadHeader();
    int code = 0;
    // The layer test comes second and overwrites the code, so Layer 0 with TSlot 0 gives -2.
    if (TSlot < 1 || TSlot > h.NrTimeSlots) code = -1;
    if (Layer < 1 || Layer > h.NrLayers) code = -2;
    if (code != 0) return code;
    int64_t first = 0, count = 0;
    // The order matters: LayerSpan sets first and count, which HoldsCells then checks against the
    // file before anything is sized from the header.
    if (h.Format != 1 || !mi::LayerSpan(h, Layer, TSlot, first, count) || !f.HoldsCells(first, count)) return -3;
    // The file holds every cell, so the memory below is no more than the file's.
    const auto nc = static_cast<size_t>(h.NrColumns), nr = static_cast<size_t>(h.NrRows);
    TDouble2DArray fresh(nc, TDoubleArray(nr));
    // Whole rows at a time (about 256 KiB), each spread over the columns.
    const size_t rowsPerChunk = std::max<size_t>(1, 32768 / std::max<size_t>(nc, 1));
    std::vector<double> buf;
    // With 100 columns a chunk is 32768 / 100 = 327 rows, so 1000 rows are read as 327, 327, 327
    // and 19. Beyond 32768 columns each chunk is a single row.
    for (size_t y0 = 0; y0 < nr; y0 += rowsPerChunk) {
      const size_t rows = std::min(rowsPerChunk, nr - y0);
      buf.resize(rows * nc);
      f.ReadCells(first + static_cast<int64_t>(y0 * nc), buf.data(), buf.size());
      for (size_t x = 0; x < nc; ++x) {
        double* col = fresh[x].data() + y0;
        // The file runs along rows while Data is held by column: with nc = 3, the cell r = 1, x =
        // 2 comes from buf[5].
        for (size_t r = 0; r < rows; ++r) col[r] = buf[r * nc + x];
      }
    }
    // Swapped in only after the last read, so an exception in any chunk leaves the caller's array
    // alone.
    Data.swap(fresh);
    return 0;
  } catch (...) {
    return -3;
  }
}

// Unlike Read4DLayer, it never resizes Data, and the codes for a bad layer and a bad time slot are
// exchanged, so results of the two functions can't share one interpretation.
int Read4DLayerAndAccumulate(const std::string& FName, int Layer, int TSlot, TDouble2DArray& Data) {
  try {
    mi::TMatFile f(FName);
    const mi::TMatFileHeader h = f.ReadHeader();
    int code = 0;
    if (Layer < 1 || Layer > h.NrLayers) code = -1;
    if (TSlot < 1 || TSlot > h.NrTimeSlots) code = -2;
    if (code != 0) return code;
    // Every column is measured because the inner arrays may differ in length; the additions below
    // index them all by the length of Data[0], which also needs Data to be non-empty.
    const bool fits = !Data.empty() && static_cast<int64_t>(Data.size()) == h.NrColumns &&
                      std::all_of(Data.begin(), Data.end(),
                                  [&h](const TDoubleArray& c) { return static_cast<int64_t>(c.size()) == h.NrRows; });
    if (!fits) return -3;
    int64_t first = 0, count = 0;
    if (h.Format != 1 || !mi::LayerSpan(h, Layer, TSlot, first, count) || !f.HoldsCells(first, count)) return -4;
    // Read whole before anything is added, so a failure leaves Data as it was.
    std::vector<double> layer(static_cast<size_t>(count));
    f.ReadCells(first, layer.data(), layer.size());
    const size_t nc = Data.size(), nr = Data[0].size();
    for (size_t x = 0; x < nc; ++x) {
      double* col = Data[x].data();
      for (size_t y = 0; y < nr; ++y) col[y] += layer[y * nc + x];
    }
    return 0;
  } catch (...) {
    return -4;
  }
}

}  // namespace qel
