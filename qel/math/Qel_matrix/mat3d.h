// TMat3D: a three-dimensional matrix of doubles with 1-based cells (column, row, layer), always
// at least 1 x 1 x 1, with change and resize events.
//
// Cell access never raises: GetVal gives 0.0 outside the cube and SetVal ignores the call.
// Every store through SetVal fires OnChange; operations that write the cells directly fire it
// once at the end (FillSerial fires nothing). A change of size fires OnChange, then OnResize.
// Ranged operations take LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, each pair made
// valid in its own dimension, and visit the cells column outermost, layer innermost.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/events.h"
#include "qel/math/Qel_matrix/unit.h"
#include "qel/math/Qel_matrix/xmltags.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TMatrix;
namespace matrix_internal {
struct Access;
}

class QELNUMORIX_EXPORT TMat3D : public TComponent {
 public:
  // One cell holding 0.0; no event.
  explicit TMat3D(TComponent* AOwner = nullptr);
  ~TMat3D() override;

  // Properties

  const std::string& DataID() const { return FDataID; }
  void SetDataID(const std::string& Value) { FDataID = Value; }
  int NrOfColumns() const { return FNumX; }
  int NrOfRows() const { return FNumY; }
  int NrOfLayers() const { return FNumZ; }
  // Resize in one dimension; n below 1 is taken as 1.
  void SetNCols(int n);
  void SetNRows(int n);
  void SetNLayers(int n);
  double Elem(int Nx, int Ny, int Nz) const { return GetVal(Nx, Ny, Nz); }
  // Cell (column Nx, row Ny, layer Nz); 0.0 outside the cube.
  double GetVal(int Nx, int Ny, int Nz) const { return InRange(Nx, Ny, Nz) ? FMat[Index(Nx, Ny, Nz)] : 0.0; }
  // Stores the cell and fires OnChange; ignored (no event) outside the cube.
  void SetVal(int Nx, int Ny, int Nz, double Value) {
    if (!InRange(Nx, Ny, Nz)) return;
    FMat[Index(Nx, Ny, Nz)] = Value;
    Changed();
  }

  // Size

  // False, with nothing changed and no event, for a count below 1 or the current size.
  // Otherwise keeps the cells inside both extents (new ones 0.0), fires OnChange, then
  // OnResize, and gives true. Raises "not enough memory on heap" when the cells cannot be held.
  bool Resize(int Nc, int Nr, int Nl);
  // Resize; when it gave true, Fill(0.0) follows.
  bool ResizeAndClear(int Nc, int Nr, int Nl);

  // Ranges: 0, 0 becomes 1..count with result 0; each bound outside 1..count is clamped and
  // makes the result -1; reversed bounds are exchanged, which only the row validator reports
  // (-1).
  int MakeValidColRange(int& LowCol, int& HighCol) const;
  int MakeValidRowRange(int& LowRow, int& HighRow) const;
  int MakeValidLayerRange(int& LowLayer, int& HighLayer) const;

  // Layers and copies

  // Resizes DestMat to the made-valid column and row ranges and stores the cells of Layer
  // through its SetVal (one OnChange of DestMat each). Raises "specified layer beyond data
  // range" for a layer outside the cube. Nil does nothing.
  void CopyLayerToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int Layer) const;
  // SrcMat's cells (c, r) of the given ranges (taken as they are; reversed pairs copy nothing)
  // to (c - SrcLowCol + LayLowCol, r - SrcLowRow + LayLowRow) in Layer, skipping targets outside
  // the layer; source cells outside SrcMat read 0.0. One OnChange at the end, also when nothing
  // was copied. Raises "specified layer beyond data range" for a layer outside the cube. Nil does
  // nothing.
  void CopyMatrixToLayer(const TMatrix* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow, int Layer,
                         int LayLowCol, int LayLowRow);
  // Size and cells of MatSource: Resize, every cell through SetVal (one OnChange each), then
  // OnChange. Nil does nothing.
  void Clone(const TMat3D* MatSource);

  // Fills of the whole cube (each fires OnChange once, except FillSerial)

  void Fill(double value);
  // Cells (i, i, i) for i = 1..min(counts).
  void FillDiag(double value);
  // RangeLow + (RangeHigh - RangeLow) * u, u uniform in [0, 1) from the process-wide generator.
  void FillRandomUniform(double RangeLow, double RangeHigh);
  // Mean + StdDev * g, g from GRandom.
  void FillRandomGauss(double Mean, double StdDev);
  // Offset, then each cell the previous plus Diff, layer fastest, then row, then column; no event.
  void FillSerial(double Offset, double Diff);

  // Search and statistics

  // The first cell nearest to Value; all three indices 0 when none is nearer than uc_MaxDouble.
  void Find(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, double Value, int& ColIx,
            int& RowIx, int& LayerIx) const;
  // Presets uc_MaxReal and -uc_MaxReal, then the extremes of the cells. Steps the progress
  // counter about a hundred times (never polls AbortMathProc).
  void MinMax(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, double& Minimum,
              double& Maximum) const;
  // Sample variance (divisor n - 1) for three or more cells, 1.0 for fewer; never negative.
  // Steps the progress counter as MinMax does. From sums shifted by the first cell of the range:
  // accurate as TMatrix::MeanVar states, whatever the offset (tests measure it against exact
  // values).
  void MeanVar(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, double& Mean,
               double& Variance) const;
  // The cell of rank round(prob * n / 100) (at most n - 1, 0-based) of the n cells; prob is
  // clamped into 0..100. No interpolation.
  double Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer) const;
  // The same over SampleSize cells drawn with replacement after reseeding the process-wide
  // generator from the clock; the exact form when SampleSize is below 1 or not below n.
  double Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                    int SampleSize) const;

  // Events (each fires only when a handler is assigned)

  void Changed() {
    if (OnChange) OnChange(this);
  }
  void Resized() {
    if (OnResize) OnResize(this);
  }

  TNotifyEvent OnChange;
  TNotifyEvent OnResize;
  TOnPercentDoneEvent OnPercentDone;

  // ---- Binary file header, data fingerprint (matfile.cpp, fingerprint.cpp) ----

  // As TMatrix::ReadBinaryHeader, with the layer and time-slot counts; true for the header of a
  // three-dimensional matrix of doubles (NrLayers above 0, NrTimeSlots 0, Format 1).
  static bool ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, int& NrLayers, int& NrTimeSlots,
                               std::string& DataID, int& Format);
  // 64 hex digits: the eight byte lanes of the cells, column outermost, then row, layer
  // innermost.
  std::string CRCofData() const;
  // ---- (end of binary file header, data fingerprint) ----

 protected:
  // ---- Matrix XML tags (xmltags.cpp) ----
  // As TMatrix::ProcessXmlTag, with numplanes announcing the layers and the index attributes
  // ix, iy and iz.
  int ProcessXmlTag(TMatXmlTag Tag, const std::string& Attributes, const std::string& Content);
  bool FirstCell = false;
  // ---- (end of matrix XML tags) ----

  // Fires OnPercentDone with this cube as sender (Sender is not passed on).
  void PercDone(TObject* Sender, int Percent);

 private:
  friend struct matrix_internal::Access;

  bool InRange(int Nx, int Ny, int Nz) const {
    return Nx >= 1 && Nx <= FNumX && Ny >= 1 && Ny <= FNumY && Nz >= 1 && Nz <= FNumZ;
  }
  size_t Index(int Nx, int Ny, int Nz) const {
    return (static_cast<size_t>(Nx - 1) * static_cast<size_t>(FNumY) + static_cast<size_t>(Ny - 1)) *
               static_cast<size_t>(FNumZ) +
           static_cast<size_t>(Nz - 1);
  }

  int FNumX = 1;
  int FNumY = 1;
  int FNumZ = 1;
  // The extents announced by XML tags.
  int FAuxNx = 0;
  int FAuxNy = 0;
  int FAuxNz = 0;
  std::string FDataID;
  // The cells, layer fastest, then row, then column: cell (x, y, z) at Index(x, y, z).
  std::vector<double> FMat;
};

}  // namespace qel
