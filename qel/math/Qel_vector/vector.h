// TVector: a resizable, 1-based sequence of doubles (always at least one element) with events.
//
// Ranges LowElem..HighElem are normalised by MakeValidElemRange unless a method says otherwise:
// 0, 0 is the whole vector, bounds outside are clamped, reversed bounds exchanged. Index errors
// never raise: getters give 0, setters ignore the call. Every store through SetVal fires
// OnChange; operations that write the storage directly fire it once at the end; a change of
// size fires OnChange, then OnResize.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_vector/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/streams.h"

namespace qel {

class TIntVector;
namespace vector_internal {
struct Access;
}

class QELNUMORIX_EXPORT TVector : public TComponent {
 public:
  // One element holding 0; IsEmpty true; no event.
  explicit TVector(TComponent* AOwner = nullptr);
  ~TVector() override;

  // From a TVector (or descendant): size, IsEmpty, elements and the three handlers, without
  // any event. Other sources go to the inherited Assign (EConvertError).
  void Assign(const TPersistent* Source) override;

  // Properties

  int NrOfElem() const { return FNElem; }
  // Resizes only for n >= 1 different from NrOfElem.
  void SetVecSize(int n);
  double Leng() const { return CalcVecLeng(); }
  // Square root of the sum of squares.
  double CalcVecLeng() const;
  // Scales the vector to length x (fires OnChange); a zero vector stays as it is, silently.
  void SetVecLeng(double x);
  // True until data is set by SetVal, Fill, FillSerial or a random fill; Clear sets it again.
  bool IsEmpty() const { return FIsEmpty; }
  void SetIsEmpty(bool Value) { FIsEmpty = Value; }
  double Elem(int i) const { return GetVal(i); }
  // Element at the 1-based position; 0 outside 1..NrOfElem.
  double GetVal(int Elem) const { return Elem >= 1 && Elem <= FNElem ? FVec[static_cast<size_t>(Elem - 1)] : 0.0; }
  // Ignored outside 1..NrOfElem; otherwise stores, clears IsEmpty and fires OnChange.
  void SetVal(int Elem, double Value) {
    if (Elem < 1 || Elem > FNElem) return;
    FVec[static_cast<size_t>(Elem - 1)] = Value;
    FIsEmpty = false;
    Changed();
  }

  // Sizing and ranges

  // True when the size is NE afterwards (NE unchanged: no event); false for NE < 1. Keeps the
  // first elements, new ones are 0; fires OnChange, then OnResize. Raises EQELVectorError
  // "not enough memory" when the storage cannot be allocated.
  bool Resize(int NE);
  // 0, 0 gives 1..NrOfElem; bounds are clamped into 1..NrOfElem (result -1 when one had to
  // be), then exchanged when reversed. Result 0 or -1.
  int MakeValidElemRange(int& LowElem, int& HighElem) const;

  // Events (each fires only when a handler is assigned)

  void Changed() {
    if (OnChange) OnChange(this);
  }
  void Resized() {
    if (OnResize) OnResize(this);
  }
  void SortExchange(uint8_t ExchgWhat, int index1, int index2, int first, int last) {
    if (OnSortExchange) OnSortExchange(this, ExchgWhat, index1, index2, first, last);
  }

  // True when the vector holds at most two distinct values (exact comparison), which v1 and v2
  // receive in the order found; fewer than two elements: false with v1 = v2 = 0.
  bool IsDichotomous(double& v1, double& v2) const;

  // Copies

  // Size and elements of VecSource (element by element, one OnChange each, then one more);
  // nil does nothing.
  void Clone(const TVector* VecSource);
  // Source elements SrcElemLo..SrcElemHi (1-based; 0, 0 for all) to DestElem onwards through
  // SetVal, dropping positions beyond the vector; then OnChange. Result 0; -1 nil source;
  // -2 a source bound outside; -3 DestElem outside 1..NrOfElem (also when both apply).
  int CopyFrom(const TVector* Src, int SrcElemLo, int SrcElemHi, int DestElem);
  // The same from an array (0-based indices; an empty array gives -1).
  int CopyFrom(const TDoubleArray& Src, int SrcElemLo, int SrcElemHi, int DestElem);
  // SrcArray[FirstCol..LastCol][Row] to DestElem onwards; indices clamped into the array.
  void CopyFrom2DArrayRow(const TDouble2DArray& SrcArray, int Row, int FirstCol, int LastCol, int DestElem);
  // SrcArray[Col][FirstRow..LastRow] to DestElem onwards; indices clamped into the array.
  void CopyFrom2DArrayColumn(const TDouble2DArray& SrcArray, int Col, int FirstRow, int LastRow, int DestElem);
  // DestArray gets length HighElem - LowElem + 1 + DestElem (DestElem below 0 taken as 0), its
  // leading entries kept, and the range from DestArray[DestElem] on.
  void CopyToArray(TDoubleArray& DestArray, int LowElem, int HighElem, int DestElem) const;
  // Into a column (AsColumn) or a row of DestArray from [DestCol][DestRow] (both clamped);
  // DestArray is not resized, what does not fit is dropped.
  void CopyToArray(TDouble2DArray& DestArray, int LowElem, int HighElem, int DestCol, int DestRow, bool AsColumn) const;

  // Element-wise arithmetic and fills

  // Elem[i] += OtherVec.Elem[i] (fires OnChange); nil does nothing; a size mismatch raises
  // "vectors have different dimensions".
  void Add(const TVector* OtherVec);
  void Subtract(const TVector* OtherVec);
  void SMult(double scalar);
  void AbsVal();
  void Fill(double value);
  // Elem[1] := Offset, then each element the previous plus Diff.
  void FillSerial(double Offset, double Diff);
  // Zeros, IsEmpty true, OnChange.
  void Clear();
  // Uniform deviates of the process-wide generator in [RangeLow, RangeHigh).
  void FillRandomUniform(double RangeLow, double RangeHigh);
  // Normal deviates of GRandom.
  void FillRandomGauss(double Mean, double StdDev);
  // Reverses the order; fires OnChange, also for one element.
  void Mirror();
  // Reseeds the process-wide generator from the clock, then n exchanges of two random
  // positions; no event.
  void ShuffleElems();
  // Subtracts the mean (of MeanVar) from every element and returns it; no event.
  double MeanCenter();
  // (x - mean) / stddev for every element when stddev (root of MeanVar's variance) > 0; no event.
  void Standardize(double& mean, double& stddev);
  // (x - Median) / QuantDiff when QuantDiff = |Median - Percentile(RefQuant)| > 0; no event.
  void QNormalize(double RefQuant, double& Median, double& QuantDiff);

  // Sorting and searching

  // Comb sort of RangeFirst..RangeLast (0, 0: all; reversed bounds exchanged, then clamped).
  // Every exchange fires OnSortExchange(0, i, i + gap, 0, 0); OnChange once at the end. A range
  // of fewer than two elements returns at once. No progress steps.
  void SortElems(bool Ascending, int RangeFirst, int RangeLast);
  // First position of the range nearest to value; 0 when no distance is below uc_MaxDouble.
  int Find(int LowElem, int HighElem, double value) const;
  // First position of the range holding value exactly; 0 when none does.
  int FindExact(int LowElem, int HighElem, double value) const;
  // Binary search of a vector sorted in the given direction: the position of Value, else of
  // the nearer of the last two candidates (ties to the upper one).
  int FindInSortedVector(bool Ascending, double Value) const;

  // Two vectors

  // 0 for nil; a size mismatch raises "vectors have different dimensions".
  double DotProduct(const TVector* OtherVec) const;
  // Pearson's r over all elements; 0 for a size mismatch, fewer than 2 elements or no spread.
  double PearsonCorrCoeff(const TVector* OtherVec) const;
  // Sum of Elem[i] * OtherVec.Elem[i - ElemShift] over the overlap; 0 with fewer than two
  // overlapping positions or nil.
  double Correlate(const TVector* OtherVec, int ElemShift) const;
  // Raises EQELVectorError "EuclideanDistance: dimensions of vectors do not match" for a size
  // mismatch (or nil).
  double EuclideanDistance(const TVector* OtherVec) const;

  // Statistics over a range
  //
  // Accuracy (tests measure it against exact values): MeanVar, and with it MeanCenter and
  // Standardize, and PearsonCorrCoeff take sums shifted by the first element (TShiftedSums of
  // Qel_math1/moments.h), so a large common offset costs no digits. The sum of squared
  // deviations of n elements is within 2 (n + 2) u (1 + 2 z²) of its exact value, relatively:
  // u = 2^-53, z the first element's distance from the mean in standard deviations (divisor n),
  // at most √(n - 1); the mean is the shift plus the mean of the shifted elements; r is off by
  // at most 1.5 times the sum of the two vectors' bounds.

  double Sum(int LowElem, int HighElem) const;
  // Presets 1.7e308 and -1.7e308, then the extremes of the range.
  void MinMax(int LowElem, int HighElem, double& Minimum, double& Maximum) const;
  // Also the positions of the first minimum and maximum (0 until found).
  void MinMax(int LowElem, int HighElem, double& Minimum, double& Maximum, int& MinIx, int& MaxIx) const;
  // Sample variance (divisor n - 1) for three or more values, 1.0 for fewer; never negative.
  void MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const;
  // Population skewness and excess kurtosis; 0, 0 for fewer than four values.
  void SkewKurt(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const;
  // The small-sample corrected forms; 0, 0 for fewer than four values.
  void SkewKurtSample(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const;
  // Raises "negative or zero argument passed to HarmonicMean" for an element <= 0.
  double HarmonicMean(int LowElem, int HighElem) const;
  // 0 when an element is 0; raises "negative argument passed to GeometricMean" for a
  // negative element anywhere in the range.
  double GeometricMean(int LowElem, int HighElem) const;
  // The most frequent value; the smallest among equally frequent ones.
  double Mode(int LowElem, int HighElem) const;
  // Quartiles at the positions (n + 1) * p of the sorted range, interpolated; true.
  bool Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const;
  // prob (clamped into 0..100) interpolated on the sorted range.
  double Percentile(double prob, int LowElem, int HighElem) const;
  // Counts positions FirstElem..LastElem (not normalised; positions outside read 0) into
  // round(|LastBin - FirstBin| / BinWidth) + 1 bins from FirstBin on. False (nothing changed)
  // for more than 500 bins or a BinWidth that is not above 0. A NaN falls into no bin.
  bool Histogram(int FirstElem, int LastElem, double FirstBin, double LastBin, double BinWidth, TIntArray& Histo,
                 int& Underflow, int& Overflow, int& MaxCnt) const;
  // The same into a vector, resized to the bin count and filled through CopyFrom; a refused
  // call (or a nil Histo) leaves it as it is and gives false.
  bool Histogram(int FirstElem, int LastElem, double FirstBin, double LastBin, double BinWidth, TIntVector* Histo,
                 int& Underflow, int& Overflow, int& MaxCnt) const;
  // Integral of the samples (taken at the abscissae 1..NrOfElem) from BoundLow to BoundHigh,
  // both clamped into 1..NrOfElem. NaN for a NaN bound.
  double Integrate(double BoundLow, double BoundHigh, TIntegMethod Method) const;

  // ---- Storage: binary streams, plain text files, ASC files (vector_storage.cpp) ----
  //
  // Binary form: lo and hi, then the elements lo..hi, all as little-endian 8-byte doubles (the
  // positions too). Plain text form: "lo hi", then one element per line; readers take
  // blank-separated tokens. ASC form: the four header lines of the ASC table, then one value per
  // line. A reader takes a size from a file only when the file holds the elements it announces.

  // Writes lo, hi and the elements of the made-valid range at the stream's position. A nil
  // OutStream gets a new TMemoryStream (the caller owns it). A failing write raises EWriteError.
  void SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const;
  // The same onto an existing stream (a file stream, or a memory stream held by value); nil does
  // nothing.
  void SaveToStream(TStream* OutStream, int LowElem, int HighElem) const;
  // Reads lo and hi (rounded half to even) from the position. False, with nothing changed and no
  // event, for a nil stream or one that ends within them. With AdjustVectorSize the size becomes
  // hi (not hi - lo + 1; a hi below 1, or a stream too short for elements lo..hi, keeps it).
  // When hi <= NrOfElem each element is stored through SetVal (positions outside are dropped)
  // and the result is true unless the stream ends first; otherwise nothing is read and the
  // result is false. OnChange fires once more at the end in both cases.
  bool LoadFromStream(TStream* InStream, bool AdjustVectorSize);
  // Creates or overwrites the file with "lo hi" and one element per line as Str(x:w:Precision):
  // Precision 0..20 fixed with that many decimals (w 1), -1 and -2 the exponent form in 13 and
  // 26 characters; a Precision below -2 is taken as 2, above 20 as 20. Reversed bounds are
  // exchanged, then the range made valid. False when the file cannot be created or written.
  bool StoreOnFile(int FirstElem, int LastElem, int Precision, const std::string& FileName) const;
  // Reads "lo hi", with AdjustVectorSize resizes to hi, and when hi <= NrOfElem stores one
  // number per position lo..hi through SetVal, then fires OnChange. A token that is not a number
  // is consumed and leaves its element unchanged. True when every position got its token; false
  // when the file cannot be read, its positions are no integers, hi exceeds the size, or the
  // file ends before hi (later elements stay as they were). Never raises.
  bool LoadFromFile(const std::string& FileName, bool AdjustVectorSize);
  // AutoDetect: the file is a plain list of numbers without the line of positions; the size
  // (with AdjustVectorSize) is the number of lines that hold a decimal digit, and elements
  // 1..NrOfElem are read as above. Without AutoDetect the form above.
  bool LoadFromFile(const std::string& FileName, bool AdjustVectorSize, bool AutoDetect);
  // Writes the ASC form with the values as strff(x, 12, Precision); the comment line is Comment
  // with line ends made blanks, or "Exported by QEL TVector component: " and the file name when
  // Comment is empty. 0; -1 when the file cannot be created. A later write failure raises
  // EInOutError.
  int ExportAsASC(const std::string& FName, int Precision, const std::string& Comment) const;
  // Reads an ASC file of one column (optional row attributes, row names and column names are
  // skipped; the values NAN and ### read as 0) into the vector, sized to its rows; Comment gets
  // the comment line. 0 all rows read; -1..-4 the header's codes; -5 a row attribute that is no
  // number; -6 a value that is no number (the vector keeps the rows up to that one); -7 two or
  // more columns; -8 no such file. An unreadable file raises EInOutError.
  int ImportASC(const std::string& FName, std::string& Comment);
  // ---- (end of storage) ----

  // ---- Data fingerprint (vector_storage.cpp) ----
  // 64 hex digits: the eight byte lanes of elements 1..NrOfElem (see fingerprint.h).
  std::string CRCofData() const;
  // ---- (end of data fingerprint) ----

  TNotifyEvent OnChange;
  TNotifyEvent OnResize;
  TSortExchgEvent OnSortExchange;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  friend struct vector_internal::Access;

  int FNElem = 1;
  bool FIsEmpty = true;
  std::vector<double> FVec;
};

}  // namespace qel
