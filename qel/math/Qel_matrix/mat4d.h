// TMat4D: a four-dimensional matrix of doubles with 1-based cells (column x, row y, layer z,
// time slot t), always at least 1 x 1 x 1 x 1, with change, resize, progress and read events.
// One (column, row) position across the layers of a time slot is a pixel.
//
// Cell access never raises: GetVal gives 0.0 outside the block and SetVal ignores the call.
// Every store through SetVal fires OnChange; operations that write the cells directly fire it
// once at the end, unless they say otherwise. A change of size fires OnChange, then OnResize.
// Ranged operations take LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot,
// HighTimeSlot, each pair made valid by the validators below unless the operation says
// otherwise, and visit the cells column outermost, time slot innermost.
//
// Long operations report about a hundred times per call: the size operations through
// OnPercentDone, the mirrors, Clone, the statistics and CopyFrom through the process-wide
// ProcStat and MathFeedBackProc. Only Transpose reads AbortMathProc.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_matrix/unit.h"
#include "qel/math/Qel_matrix/xmltags.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TMat3D;
class TMatrix;
class TVector;
namespace matrix_internal {
struct Access;
}

// One value read from a four-dimensional matrix file: the four 1-based indices and the value.
using TOnReadMat4DElementEvent = std::function<void(TObject* Sender, int ix, int iy, int il, int it, double Value)>;

class QELNUMORIX_EXPORT TMat4D : public TComponent {
 public:
  // One cell holding 0.0; no event.
  explicit TMat4D(TComponent* AOwner = nullptr);
  ~TMat4D() override;

  // From a TMat4D: the sizes, DataID, the cells and the four handlers, without any event.
  // Other sources go to the inherited Assign (EConvertError).
  void Assign(const TPersistent* Source) override;

  // Properties

  const std::string& DataID() const { return FDataID; }
  void SetDataID(const std::string& Value) { FDataID = Value; }
  int NrOfColumns() const { return FNumX; }
  int NrOfRows() const { return FNumY; }
  int NrOfLayers() const { return FNumZ; }
  int NrOfTimeSlots() const { return FNumT; }
  // Resize in one dimension; n below 1 is taken as 1.
  void SetNCols(int n);
  void SetNRows(int n);
  void SetNLayers(int n);
  void SetNTSlots(int n);
  double Elem(int Nx, int Ny, int Nz, int Nt) const { return GetVal(Nx, Ny, Nz, Nt); }
  // Cell (column Nx, row Ny, layer Nz, time slot Nt); 0.0 outside the block.
  double GetVal(int Nx, int Ny, int Nz, int Nt) const {
    return InRange(Nx, Ny, Nz, Nt) ? FMat[Index(Nx, Ny, Nz, Nt)] : 0.0;
  }
  // Stores the cell and fires OnChange; ignored (no event) outside the block.
  void SetVal(int Nx, int Ny, int Nz, int Nt, double Value) {
    if (!InRange(Nx, Ny, Nz, Nt)) return;
    FMat[Index(Nx, Ny, Nz, Nt)] = Value;
    Changed();
  }

  // Ranges: 0, 0 becomes 1..count with result 0; each bound outside 1..count is clamped and
  // makes the result -1; reversed bounds are exchanged, which only the row validator reports
  // (-1).
  int MakeValidColRange(int& LowCol, int& HighCol) const;
  int MakeValidRowRange(int& LowRow, int& HighRow) const;
  int MakeValidLayerRange(int& LowLayer, int& HighLayer) const;
  int MakeValidTSlotRange(int& LowTSlot, int& HighTSlot) const;

  // Linear addresses of the cells of one time slot, layers fastest, then columns, then rows:
  // ((iy - 1) * NrOfColumns + ix - 1) * NrOfLayers + il - 1. Lin3DAddr gives -2 when a time
  // slot holds more than 2147483647 cells, -1 for an index outside the block.
  int Lin3DAddr(int ix, int iy, int il) const;
  // The inverse; false for an address outside 0 .. cells of a time slot - 1.
  bool ConvertLinTo3DAddr(int LinAddr, int& ix, int& iy, int& il) const;
  // Mebibytes of cell data: NrOfColumns / 1048576 * NrOfRows * NrOfLayers * NrOfTimeSlots * 8.
  double MemoryConsumed() const;

  // Size

  // False, with nothing changed and no event, for a count below 1 or the current size.
  // Otherwise keeps the cells inside both extents (new ones 0.0), fires OnChange, then
  // OnResize, and gives true. Raises "not enough memory on heap" when the cells cannot be held.
  bool Resize(int Nc, int Nr, int Nl, int Nt);
  // Resize; when it gave true, Fill(0.0) follows.
  bool ResizeAndClear(int Nc, int Nr, int Nl, int Nt);
  // Keeps the made-valid block only; reports through OnPercentDone up to 100, then fires
  // OnChange and OnResize (also when the block is the whole matrix).
  void Cut(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeslot,
           int HighTimeslot);
  // Keeps every Div-th position of each dimension from Offset mod Div on (0-based), giving
  // (count - offset - 1) div Div + 1 positions. With Average, each result cell is the sum of its
  // Div block (positions outside the matrix skipped) divided by the product of the four
  // divisors; without, the block's first cell (0.0 outside the matrix). Reports through
  // OnPercentDone, then fires OnChange and OnResize. A divisor below 1 changes nothing.
  void Resample(int XDiv, int XOffset, int YDiv, int YOffset, int ZDiv, int ZOffset, int TDiv, int TOffset,
                bool Average);
  // Exchanges columns and rows in every layer and time slot, reporting through OnPercentDone;
  // OnChange, then OnResize, and true. Polls AbortMathProc before each column of its two
  // passes: an abort gives false and leaves the matrix as it was (no event). Raises "not enough
  // memory on heap" when the working copy cannot be held.
  bool Transpose();
  // Reverse the order of the columns, rows, layers or time slots, stepping ProcStat about a
  // hundred times; OnChange at the end, also for a single entry.
  void MirrorColumns();
  void MirrorRows();
  void MirrorLayers();
  void MirrorTimeSlots();
  // The sizes and cells of MatSource (Resize, then the cells without per-cell events), stepping
  // ProcStat about a hundred times; OnChange. DataID and handlers stay. Nil does nothing.
  void Clone(const TMat4D* MatSource);

  // Fills (each fires OnChange once, except FillSerial)

  void Fill(double value);
  // Cells (i, i, i, i) for i = 1..min(counts).
  void FillDiag(double value);
  // Offset, then each cell the previous plus Diff, column fastest, then row, layer, time slot;
  // no event.
  void FillSerial(double Offset, double Diff);
  // That layer in every time slot; a layer outside the block does nothing.
  void FillLayer(int Layer, double value);
  // One layer of one time slot, columns outer, rows inner: Mode 0 par1; 1 par1 + (par2 - par1)
  // * u, u uniform from the process-wide generator; 2 par1 + par2 * g, g from GRandom. Result 0;
  // -1 layer outside, -2 time slot outside, -3 another Mode (the last failing test wins; nothing
  // filled).
  int FillLayer(int Layer, int TimeSlot, int Mode, double par1, double par2);
  // RangeLow + (RangeHigh - RangeLow) * u and Mean + StdDev * g, drawn column outermost, time
  // slot innermost.
  void FillRandomUniform(double RangeLow, double RangeHigh);
  void FillRandomGauss(double Mean, double StdDev);

  // Statistics over a range (nothing changes, no event). Those that report step ProcStat every
  // Trunc(columns * rows / 100) + 1 (column, row) positions of the range.

  // Cells with RangeLow <= value <= RangeHigh; no progress.
  int CountValues(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
                  int HighTimeSlot, double RangeLow, double RangeHigh) const;
  // The first cell nearest to Value; all four indices 0 when none is nearer than uc_MaxDouble.
  // No progress.
  void Find(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
            int HighTimeSlot, double Value, int& ColIx, int& RowIx, int& LayerIx, int& TimeSlotIx) const;
  // Presets uc_MaxReal and -uc_MaxReal, which only strictly smaller (larger) cells replace.
  void MinMax(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
              int HighTimeSlot, double& Minimum, double& Maximum) const;
  // Sample variance (divisor n - 1) for three or more cells, 1.0 for fewer; never negative. From
  // sums shifted by the first cell of the range: accurate as TMatrix::MeanVar states, whatever
  // the offset (tests measure it against exact values).
  void MeanVar(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
               int HighTimeSlot, double& Mean, double& Variance) const;
  double Sum(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
             int HighTimeSlot) const;
  double SquaredSum(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
                    int HighTimeSlot) const;
  // The cell of rank round(prob * n / 100) (halves to even, at most n - 1, 0-based) of the n
  // cells, exactly; prob is clamped into 0..100. Fifteen cells drawn from the process-wide
  // generator name a candidate value, which is the answer without a selection when the rank
  // falls among the cells equal to it. No interpolation.
  double Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                    int LowTimeSlot, int HighTimeSlot) const;
  // The same over SampleSize cells drawn with replacement after reseeding the process-wide
  // generator from the clock; the exact form when SampleSize is below 1 or not below n.
  double Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                    int LowTimeSlot, int HighTimeSlot, int SampleSize) const;
  // The sampling form with the drawn values equal to AbundantVal set aside (AbundantVal when
  // the rank falls among them); the exact form without sampling.
  double Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                    int LowTimeSlot, int HighTimeSlot, int SampleSize, double AbundantVal) const;

  // Copies. Destinations outside this matrix are dropped. Nil matrices and vectors do nothing.

  // MatSource's made-valid range, cell (x, y, z, t) to (x - SrcLowCol + DestCol, ...), through
  // SetVal (one OnChange per stored cell), stepping ProcStat; OnChange at the end. A copy within
  // this matrix reads the cells as they were.
  void CopyFrom(const TMat4D* MatSource, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow, int SrcLowLayer,
                int SrcHighLayer, int SrcLowTSlot, int SrcHighTSlot, int DestCol, int DestRow, int DestLayer,
                int DestTSlot);
  // DestMat := the made-valid range of one time slot, [x - LowCol][y - LowRow][z - LowLay].
  // 0; -1 a time slot outside (DestMat untouched).
  int CopyTimeSlotToArray(TDouble3DArray& DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLay,
                          int HighLay, int TimeSlot) const;
  // DestMat resized to the made-valid range and filled through its SetVal. Raises "specified
  // time slot beyond data range".
  void CopyTimeSlotToMat3D(TMat3D* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLay, int HighLay,
                           int TimeSlot) const;
  // DestMat resized to the made-valid range and filled through its SetVal. Raises "specified
  // layer beyond data range", then "specified time slot beyond data range".
  void CopyLayerToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int Layer,
                         int TimeSlot) const;
  // DestArray := the made-valid range of one layer, [x - LowCol][y - LowRow]. 0; -1 layer
  // outside, -2 time slot outside (the last failing test wins; DestArray untouched).
  int CopyLayerToArray(TDouble2DArray& DestArray, int LowCol, int HighCol, int LowRow, int HighRow, int Layer,
                       int TimeSlot) const;
  // SrcArray[i][j] to (Col + i, Row + j) of one layer through SetVal (one OnChange per stored
  // cell). 0; -1 layer outside, -2 time slot outside (the last failing test wins).
  int CopyArrayToLayer(const TDouble2DArray& SrcArray, int Col, int Row, int Layer, int TimeSlot);
  // SrcMat's cells (c, r), the range made valid against this matrix's columns and rows, to
  // (c - SrcLowCol + LayLowCol, r - SrcLowRow + LayLowRow) of one layer; no event. Raises
  // "specified layer beyond data range", then "specified time slot beyond data range".
  void CopyMatrixToLayer(const TMatrix* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow, int Layer,
                         int TimeSlot, int LayLowCol, int LayLowRow);
  // SrcMat's made-valid range, cell (x, y, z) to (x - SrcLowCol + DestCol, ..., TimeSlot); no
  // event. Raises "specified time slot beyond data range".
  void CopyMat3DToTimeSlot(const TMat3D* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                           int SrcLowLay, int SrcHighLay, int TimeSlot, int DestCol, int DestRow, int DestLayer);
  // SrcMat[i][j][k] for the 0-based ranges (a pair of zeros: the whole dimension; a reversed
  // pair copies nothing) to (i - SrcLowCol + DestCol, ..., TimeSlot); no event. 0; the last
  // failing of -1 a column bound outside SrcMat, -2 a row bound, -3 a layer bound, -4 TimeSlot,
  // -5 DestCol, -6 DestRow, -7 DestLayer outside this matrix.
  int CopyArrayToTimeSlot(const TDouble3DArray& SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                          int SrcLowLay, int SrcHighLay, int TimeSlot, int DestCol, int DestRow, int DestLayer);
  // Src's elements 1.. to the layers FirstLayer.. of one pixel, as many as fit; no event. 0; the
  // first failing of -4 TimeSlot, -3 FirstLayer, -2 Row, -1 Col outside.
  int CopyVectorToPixel(const TVector* Src, int Col, int Row, int FirstLayer, int TimeSlot);
  // Src[0..] to the layers FirstLayer.., as many as fit; no event. 0; the last failing of -1
  // Col, -2 Row, -3 FirstLayer, -4 TimeSlot outside.
  int Copy1DArrayToPixel(const TDoubleArray& Src, int Col, int Row, int FirstLayer, int TimeSlot);
  // Dest := the NrOfLayers cells of one pixel. 0; the first failing of -3 TimeSlot, -2 Row,
  // -1 Col outside.
  int CopyPixelTo1DArray(TDoubleArray& Dest, int Col, int Row, int TimeSlot) const;
  // The same into a vector sized with SetVecSize and filled through its SetVal.
  int CopyPixelToVector(TVector* Dest, int Col, int Row, int TimeSlot) const;

  // Layer arithmetic (no event unless said)

  // Every cell (x, y, z, t) of the range times FactorArray[x - 1][y - 1]. A pair of zeros is the
  // whole dimension and a reversed pair is exchanged, but bounds outside are refused. 0; -1
  // FactorArray is not NrOfColumns x NrOfRows; -2 column, -3 row, -4 layer, -5 time-slot bound
  // outside (the last failing test wins; nothing changed).
  int MultiplyLayersByArray(const TDouble2DArray& FactorArray, int LowCol, int HighCol, int LowRow, int HighRow,
                            int LowLayer, int HighLayer, int LowTimeSlot, int HighTimeSlot);
  // Cell (x, y, Layer, TimeSlot) += Src[x - 1][y - 1], then OnChange. 0; -1 Src is not
  // NrOfColumns x NrOfRows, -2 layer, -3 time slot outside (the last failing test wins).
  int AccumulateLayer(int Layer, int TimeSlot, const TDouble2DArray& Src);

  // Layer reductions into DestMat, resized to the made-valid column and row ranges and cleared
  // (both with their events on this thread). Each destination cell reduces the values of its
  // (column, row) position over the layer and time-slot ranges: the mean, the largest (from
  // -uc_MaxReal), the smallest (from uc_MaxReal) or the population standard deviation. The
  // deviation comes from sums shifted by the position's first value (first layer and time
  // slot), accurate as TMatrix::MeanVar states for its n values: a large common offset costs
  // no digits (tests measure it against exact values).
  //
  // NThreads is limited to 1 .. the processor count (the default). With one thread everything
  // runs on the caller's thread and ProcStat steps every Trunc(cells / 100) + 1 cells. With
  // more, min(NThreads, columns) workers at a time each take one destination column, store its
  // cells through DestMat->SetVal (so DestMat's OnChange fires on the worker threads,
  // concurrently) and add 100 / columns to ProcStat under the call's own lock; MathFeedBackProc
  // is called only on the caller's thread. AbortMathProc is not read. Neither matrix may be
  // changed in size while a call runs. An exception raised by DestMat's handler on a worker
  // stops the handing out of columns and is raised again on the caller's thread. Nil DestMat
  // does nothing.
  void MeanOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                            int HighLayer, int LowTimeSlot, int HighTimeSlot, int NThreads) const;
  void MeanOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                            int HighLayer, int LowTimeSlot, int HighTimeSlot) const;
  void MaximumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                               int HighLayer, int LowTimeSlot, int HighTimeSlot, int NThreads) const;
  void MaximumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                               int HighLayer, int LowTimeSlot, int HighTimeSlot) const;
  void MinimumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                               int HighLayer, int LowTimeSlot, int HighTimeSlot, int NThreads) const;
  void MinimumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                               int HighLayer, int LowTimeSlot, int HighTimeSlot) const;
  void StdDevOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                              int HighLayer, int LowTimeSlot, int HighTimeSlot, int NThreads) const;
  void StdDevOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                              int HighLayer, int LowTimeSlot, int HighTimeSlot) const;

  // ---- Binary files, data fingerprint (mat4d_files.cpp) ----
  //
  // The file format is described in matfile.h. The readers check the header against the file
  // before they use it, and read only files whose Format is 1.

  // As TMatrix::ReadBinaryHeader, with the layer and time-slot counts; true for the header of a
  // four-dimensional matrix of doubles (NrLayers and NrTimeSlots above 0, Format 1).
  static bool ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, int& NrLayers, int& NrTimeSlots,
                               std::string& DataID, int& Format);
  // Delivers the cells of the time slots TSlotStart..TSlotEnd of the file to OnReadElement (time
  // slot outermost, then layer, row, column; the time-slot index counting from 1 at TSlotStart),
  // firing OnPercentDone every hundredth of them; the matrix is not changed. TSlotEnd beyond the
  // file's is its last; TSlotStart or TSlotEnd <= 0 reads every time slot. 0; -1 (nothing
  // delivered) for a TSlotStart beyond the file's time slots. A missing or unreadable file, one
  // shorter than the cells asked for, or Format not 1 raises EInOutError before any delivery.
  int ReadBinary(const std::string& FName, int TSlotStart, int TSlotEnd);
  // Reads the layer (Layer, TSlot) of the file into the same layer and time slot of the matrix,
  // firing OnPercentDone every hundredth of its cells and OnChange once at the end. 0; -1 TSlot
  // outside the file's time slots or the matrix's; -2 Layer outside the file's layers or the
  // matrix's; -3 columns or rows differ from the matrix's (each later code wins); -4 any failure
  // while reading (a missing or short file, Format not 1), the matrix then unchanged.
  int ReadLayer(const std::string& FName, int Layer, int TSlot);
  // CRCofData(1).
  std::string CRCofData();
  // 64 hex digits: the eight byte lanes of the cells, column outermost, then row, layer and time
  // slot innermost, taking only the layers whose number is a multiple of Sample (lowered to
  // NrOfLayers div 2, then raised to 1). Fires OnPercentDone every hundredth of the (column,
  // row) positions.
  std::string CRCofData(int Sample);
  // ---- (end of binary files, data fingerprint) ----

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
  TOnReadMat4DElementEvent OnReadElement;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  // Fire OnPercentDone and OnReadElement with this matrix as sender (Sender is not passed on).
  void PercDone(TObject* Sender, int Percent);
  void ReadElement(TObject* Sender, int ix, int iy, int il, int it, double Value);

  // ---- Matrix XML tags (xmltags.cpp) ----
  // As TMatrix::ProcessXmlTag, with numplanes and numtimeslots announcing the layers and time
  // slots and the index attributes ix, iy, il and it.
  int ProcessXmlTag(TMatXmlTag Tag, const std::string& Attributes, const std::string& Content);
  bool FirstCell = false;
  // ---- (end of matrix XML tags) ----

 private:
  friend struct matrix_internal::Access;

  // Where cell (x, y, z, t) (1-based) of a block of NX x NY x NZ x NT cells lies in the buffer:
  // the one function that fixes the layout. Time slot fastest, then layer, row, and column
  // slowest, so the values that a pixel reduction, a fill or a scan in column-to-time-slot
  // order reads follow each other.
  static size_t Offset(int NX, int NY, int NZ, int NT, int x, int y, int z, int t) {
    static_cast<void>(NX);
    return ((static_cast<size_t>(x - 1) * static_cast<size_t>(NY) + static_cast<size_t>(y - 1)) *
                static_cast<size_t>(NZ) +
            static_cast<size_t>(z - 1)) *
               static_cast<size_t>(NT) +
           static_cast<size_t>(t - 1);
  }
  size_t Index(int Nx, int Ny, int Nz, int Nt) const { return Offset(FNumX, FNumY, FNumZ, FNumT, Nx, Ny, Nz, Nt); }
  bool InRange(int Nx, int Ny, int Nz, int Nt) const {
    return Nx >= 1 && Nx <= FNumX && Ny >= 1 && Ny <= FNumY && Nz >= 1 && Nz <= FNumZ && Nt >= 1 && Nt <= FNumT;
  }

  int FNumX = 1;
  int FNumY = 1;
  int FNumZ = 1;
  int FNumT = 1;
  // The extents announced by XML tags.
  int FAuxNx = 0;
  int FAuxNy = 0;
  int FAuxNz = 0;
  int FAuxNt = 0;
  std::string FDataID;
  // The cells, at Index(x, y, z, t).
  std::vector<double> FMat;
};

// Free copies. The bounds are taken as they are: a reversed range, bounds (or a layer) outside
// the source, or a nil matrix do nothing.

// Source[i][j][layer] for the 0-based ranges to cell (i - FirstCol + 1, j - FirstRow + 1) of
// Dest, resized with its Resize and filled through its SetVal.
QELNUMORIX_EXPORT void CopyArr3DLayerToMatrix(const TDouble3DArray& Source, TMatrix* Dest, int FirstCol, int LastCol,
                                              int FirstRow, int LastRow, int Layer);
// Source's cells (c, r) for the 1-based ranges to Dest[c - FirstCol][r - FirstRow] (Dest sized to
// the range).
QELNUMORIX_EXPORT void CopyMatrixToArray(const TMatrix* Source, TDouble2DArray& Dest, int FirstCol, int LastCol,
                                         int FirstRow, int LastRow);
// Source[i][j][layer] for the 0-based ranges to Dest[i - FirstCol][j - FirstRow] (Dest sized to
// the range).
QELNUMORIX_EXPORT void CopyArr3DLayerToArr2D(const TDouble3DArray& Source, TDouble2DArray& Dest, int FirstCol,
                                             int LastCol, int FirstRow, int LastRow, int Layer);

}  // namespace qel
