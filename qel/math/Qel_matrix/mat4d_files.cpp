// TMat4D: the readers of four-dimensional binary files and the data fingerprint.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qel/math/Qel_matrix/internal/matfile.h"
#include "qel/math/Qel_matrix/mat4d.h"
#include "qel/math/Qel_vector/fingerprint.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// Percent of Count done out of Total, as the progress events give it.
int PercentOf(int64_t Count, int64_t Total) {
  return static_cast<int>(Round(static_cast<double>(Count) * 100.0 / static_cast<double>(Total)));
}

// Cells delivered to the events are read this many at a time.
constexpr size_t kChunkCells = 8192;

}  // namespace

bool TMat4D::ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, int& NrLayers, int& NrTimeSlots,
                              std::string& DataID, int& Format) {
  mi::TMatFileHeader h;
  if (!mi::ReadHeaderOf(FName, h)) return false;
  NrColumns = h.NrColumns;
  NrRows = h.NrRows;
  NrLayers = h.NrLayers;
  NrTimeSlots = h.NrTimeSlots;
  DataID = h.DataID;
  Format = h.Format;
  return h.NrLayers > 0 && h.NrTimeSlots > 0 && h.Format == 1;
}

int TMat4D::ReadBinary(const std::string& FName, int TSlotStart, int TSlotEnd) {
  mi::TMatFile f(FName);
  const mi::TMatFileHeader h = f.ReadHeader();
  int lo = TSlotStart, hi = TSlotEnd;
  if (lo > h.NrTimeSlots) return -1;
  if (hi > h.NrTimeSlots) hi = h.NrTimeSlots;
  if (TSlotStart <= 0 || TSlotEnd <= 0) {
    lo = 1;
    hi = h.NrTimeSlots;
  }
  // Cells of another type would be delivered as meaningless doubles.
  if (h.Format != 1) RaiseInOutError(106);
  const int64_t nt = int64_t{hi} - lo + 1;
  if (h.NrColumns < 1 || h.NrRows < 1 || h.NrLayers < 1 || nt < 1) return 0;
  const int64_t perSlot = mi::CellCount({h.NrColumns, h.NrRows, h.NrLayers});
  const int64_t total = mi::CellCount({perSlot, nt});
  const int64_t first = mi::CellCount({perSlot, int64_t{lo} - 1});
  // Nothing is delivered from a file that does not hold every cell asked for.
  if (perSlot < 0 || total < 0 || first < 0 || !f.HoldsCells(first, total)) RaiseInOutError(100);

  const int64_t step = std::max<int64_t>(total / 100, 1);
  std::vector<double> buf(static_cast<size_t>(std::min<int64_t>(total, kChunkCells)));
  size_t at = buf.size();  // next unread cell of buf
  int64_t count = 0;
  for (int it = 1; it <= nt; ++it)
    for (int il = 1; il <= h.NrLayers; ++il)
      for (int iy = 1; iy <= h.NrRows; ++iy)
        for (int ix = 1; ix <= h.NrColumns; ++ix) {
          ++count;
          if (count % step == 0) PercDone(this, PercentOf(count, total));
          if (at == buf.size()) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(kChunkCells, total - (count - 1)));
            buf.resize(n);
            f.ReadCells(first + count - 1, buf.data(), n);
            at = 0;
          }
          ReadElement(this, ix, iy, il, it, buf[at++]);
        }
  return 0;
}

int TMat4D::ReadLayer(const std::string& FName, int Layer, int TSlot) {
  try {
    mi::TMatFile f(FName);
    const mi::TMatFileHeader h = f.ReadHeader();
    int code = 0;
    if (TSlot < 1 || TSlot > h.NrTimeSlots || TSlot > FNumT) code = -1;
    if (Layer < 1 || Layer > h.NrLayers || Layer > FNumZ) code = -2;
    if (h.NrColumns != FNumX || h.NrRows != FNumY) code = -3;
    if (code != 0) return code;
    int64_t first = 0, n = 0;
    if (h.Format != 1 || !mi::LayerSpan(h, Layer, TSlot, first, n) || !f.HoldsCells(first, n)) return -4;
    // The layer is read whole before a cell is stored, so a failure leaves the matrix as it was;
    // it is no larger than the matrix's own layer.
    std::vector<double> layer(static_cast<size_t>(n));
    f.ReadCells(first, layer.data(), layer.size());

    const size_t nx = static_cast<size_t>(FNumX), ny = static_cast<size_t>(FNumY);
    const size_t strideY = static_cast<size_t>(FNumZ) * static_cast<size_t>(FNumT);
    const size_t strideX = ny * strideY;
    if (OnPercentDone) {
      // Row by row as the file holds them, each hundredth announced before its cell is stored.
      // The handler may resize the matrix: each store checks the extents as they are then.
      const int64_t step = std::max<int64_t>(n / 100, 1);
      int64_t count = 0;
      for (size_t y = 0; y < ny; ++y)
        for (size_t x = 0; x < nx; ++x) {
          ++count;
          if (count % step == 0) PercDone(this, PercentOf(count, n));
          const int cx = static_cast<int>(x) + 1, cy = static_cast<int>(y) + 1;
          if (InRange(cx, cy, Layer, TSlot)) FMat[Index(cx, cy, Layer, TSlot)] = layer[y * nx + x];
        }
    } else {
      double* cells = FMat.data() + Index(1, 1, Layer, TSlot);
      // Column by column: the stores of a column run through the matrix at one stride, which
      // the processor streams, while the column's cells of the layer (one per row) stay cached
      // for the next column.
      for (size_t x = 0; x < nx; ++x) {
        double* col = cells + x * strideX;
        const double* src = layer.data() + x;
        for (size_t y = 0; y < ny; ++y) col[y * strideY] = src[y * nx];
      }
    }
    Changed();
    return 0;
  } catch (...) {
    return -4;
  }
}

std::string TMat4D::CRCofData() { return CRCofData(1); }

std::string TMat4D::CRCofData(int Sample) {
  int s = Sample;
  if (s > FNumZ / 2) s = FNumZ / 2;
  if (s < 1) s = 1;
  const int64_t n = int64_t{FNumX} * FNumY;
  const int64_t step = std::max<int64_t>(n / 100, 1);
  TCellFingerprint<double> fp;
  int64_t count = 0;
  for (int ix = 1; ix <= FNumX; ++ix)
    for (int iy = 1; iy <= FNumY; ++iy) {
      ++count;
      if (count % step == 0) PercDone(this, PercentOf(count, n));
      // The handler may have resized the matrix: the pixel is read as the extents are now.
      if (!InRange(ix, iy, 1, 1)) continue;
      // The time slots of a layer follow each other in the buffer.
      const size_t nt = static_cast<size_t>(FNumT);
      for (int il = s; il <= FNumZ; il += s) fp.Add(FMat.data() + Index(ix, iy, il, 1), nt);
    }
  return fp.Text();
}

}  // namespace qel
