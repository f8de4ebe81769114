// The matrix binary files: the header readers of every matrix class and the cell readers of
// four-dimensional files. The input is the header's first bytes (up to the reserved part, the
// rest of the record zeros), then the cells; the first two bytes choose layer and time slot.
#include <algorithm>

#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/fuzz/fuzz.h"

namespace {

constexpr size_t kMatHeaderUsed = 276;
constexpr size_t kMatRecord = 4096;
// Cells a fuzzed file may ask the matrix for: the file is small, the matrix would not be.
constexpr int64_t kMatMaxCells = int64_t{1} << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  const int layer = Data[0] % 8 - 1, tslot = Data[1] % 8 - 1;
  Data += 2;
  Size -= 2;
  const size_t head = std::min(Size, kMatHeaderUsed);
  std::string file(reinterpret_cast<const char*>(Data), head);
  // A header cut inside its used part gives a file shorter than a record.
  if (head == kMatHeaderUsed) file.resize(kMatRecord, '\0');
  file.append(reinterpret_cast<const char*>(Data + head), Size - head);
  const std::string fn = qelfuzz::PutFile("matrix.bin", file);

  int nc = 0, nr = 0, nl = 0, nt = 0, format = 0;
  std::string id;
  try {
    (void)qel::TMatrix::ReadBinaryHeader(fn, nc, nr, id, format);
    (void)qel::TIntMatrix::ReadBinaryHeader(fn, nc, nr, id, format);
    (void)qel::TMat3D::ReadBinaryHeader(fn, nc, nr, nl, nt, id, format);
    (void)qel::TMat4D::ReadBinaryHeader(fn, nc, nr, nl, nt, id, format);
  } catch (const qel::EInOutError&) {
    return 0;  // shorter than a record
  }
  qelfuzz::Check(id.size() <= 255, "a data identifier longer than its length byte");

  qel::TDouble2DArray layerData;
  (void)qel::Read4DLayer(fn, layer, tslot, layerData);
  qel::TDouble2DArray sum(std::clamp(nc, 0, 64), std::vector<double>(std::clamp(nr, 0, 64), 0.0));
  (void)qel::Read4DLayerAndAccumulate(fn, layer, tslot, sum);

  qel::TMat4D m;
  int64_t delivered = 0;
  m.OnReadElement = [&](qel::TObject*, int, int, int, int, double) { ++delivered; };
  try {
    (void)m.ReadBinary(fn, tslot, tslot + 1);
  } catch (const qel::EInOutError&) {
  }
  // The layer reader wants the file's extents in the matrix.
  if (nc > 0 && nr > 0 && nl > 0 && nt > 0 && int64_t{nc} * nr <= kMatMaxCells && int64_t{nl} * nt <= kMatMaxCells &&
      int64_t{nc} * nr * nl * nt <= kMatMaxCells && m.Resize(nc, nr, nl, nt))
    (void)m.ReadLayer(fn, layer, tslot);
  return 0;
}
