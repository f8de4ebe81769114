// TIntVector: the 32-bit integer twin of TVector. It behaves as TVector does (see vector.h)
// with integer elements; integer sums, products and differences wrap around in 32 bits. Where
// the two differ, the comment says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_vector/unit.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/streams.h"

namespace qel {

class QELNUMORIX_EXPORT TIntVector : public TComponent {
 public:
  explicit TIntVector(TComponent* AOwner = nullptr);
  ~TIntVector() override;

  void Assign(const TPersistent* Source) override;

  // Properties

  int NrOfElem() const { return FNElem; }
  void SetIntVecSize(int n);
  // Read-only here.
  double Leng() const { return CalcVecLeng(); }
  double CalcVecLeng() const;
  bool IsEmpty() const { return FIsEmpty; }
  void SetIsEmpty(bool Value) { FIsEmpty = Value; }
  int32_t Elem(int i) const { return GetVal(i); }
  int32_t GetVal(int Elem) const { return Elem >= 1 && Elem <= FNElem ? FVec[static_cast<size_t>(Elem - 1)] : 0; }
  void SetVal(int Elem, int32_t Value) {
    if (Elem < 1 || Elem > FNElem) return;
    FVec[static_cast<size_t>(Elem - 1)] = Value;
    FIsEmpty = false;
    Changed();
  }

  // Sizing and ranges

  bool Resize(int NE);
  int MakeValidElemRange(int& LowElem, int& HighElem) const;

  // Events

  void Changed() {
    if (OnChange) OnChange(this);
  }
  void Resized() {
    if (OnResize) OnResize(this);
  }
  void SortExchange(uint8_t ExchgWhat, int index1, int index2, int first, int last) {
    if (OnSortExchange) OnSortExchange(this, ExchgWhat, index1, index2, first, last);
  }

  bool IsDichotomous(int32_t& v1, int32_t& v2) const;

  // Copies

  void Clone(const TIntVector* VecSource);
  int CopyFrom(const TIntVector* Src, int SrcElemLo, int SrcElemHi, int DestElem);
  int CopyFrom(const TIntArray& Src, int SrcElemLo, int SrcElemHi, int DestElem);
  void CopyFrom2DArrayRow(const TInt2DArray& SrcArray, int Row, int FirstCol, int LastCol, int DestElem);
  void CopyFrom2DArrayColumn(const TInt2DArray& SrcArray, int Col, int FirstRow, int LastRow, int DestElem);
  void CopyToArray(TIntArray& DestArray, int LowElem, int HighElem, int DestElem) const;
  void CopyToArray(TInt2DArray& DestArray, int LowElem, int HighElem, int DestCol, int DestRow, bool AsColumn) const;

  // Element-wise arithmetic and fills (no random fills, no centring or normalisation)

  void Add(const TIntVector* OtherVec);
  void Subtract(const TIntVector* OtherVec);
  void SMult(int32_t scalar);
  // The smallest integer stays itself.
  void AbsVal();
  void Fill(int32_t value);
  void FillSerial(int32_t Offset, int32_t Diff);
  void Clear();
  void Mirror();
  void ShuffleElems();

  // Sorting and searching

  void SortElems(bool Ascending, int RangeFirst, int RangeLast);
  int Find(int LowElem, int HighElem, int32_t value) const;
  int FindExact(int LowElem, int HighElem, int32_t value) const;
  int FindInSortedVector(bool Ascending, int32_t Value) const;

  // Two vectors

  // Wrapping 32-bit sum of products.
  int32_t DotProduct(const TIntVector* OtherVec) const;
  double PearsonCorrCoeff(const TIntVector* OtherVec) const;
  // Sum over i = 1..NrOfElem of Elem[i] * OtherVec.Elem[i + ElemShift] (positions outside
  // OtherVec read 0): the shift runs the other way from TVector's, and one overlapping
  // position counts. 0 for nil.
  int32_t Correlate(const TIntVector* OtherVec, int ElemShift) const;
  double EuclideanDistance(const TIntVector* OtherVec) const;

  // Statistics over a range (MeanVar and PearsonCorrCoeff accurate as TVector's state)

  // Wrapping 32-bit sum.
  int32_t Sum(int LowElem, int HighElem) const;
  // Presets 2147483647 and -2147483647.
  void MinMax(int LowElem, int HighElem, int32_t& Minimum, int32_t& Maximum) const;
  void MinMax(int LowElem, int HighElem, int32_t& Minimum, int32_t& Maximum, int& MinIx, int& MaxIx) const;
  void MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const;
  void SkewKurt(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const;
  void SkewKurtSample(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const;
  double HarmonicMean(int LowElem, int HighElem) const;
  double GeometricMean(int LowElem, int HighElem) const;
  int32_t Mode(int LowElem, int HighElem) const;
  bool Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const;
  double Percentile(double prob, int LowElem, int HighElem) const;
  // Integer bins: a BinWidth below 1 is taken as 1; |LastBin - FirstBin| div BinWidth + 1 bins;
  // a bin count outside 1..500 raises "Component \"Name.Histogram\": invalid number of bins".
  // Positions FirstElem..LastElem as in TVector::Histogram. True.
  bool Histogram(int FirstElem, int LastElem, int32_t FirstBin, int32_t LastBin, int32_t BinWidth, TIntArray& Histo,
                 int& Underflow, int& Overflow, int& MaxCnt) const;
  // Into a vector (false and unchanged for a nil Histo).
  bool Histogram(int FirstElem, int LastElem, int32_t FirstBin, int32_t LastBin, int32_t BinWidth, TIntVector* Histo,
                 int& Underflow, int& Overflow, int& MaxCnt) const;

  // ---- Storage: binary streams, plain text files, ASC files (intvector_storage.cpp) ----
  //
  // As TVector's (see vector.h), with these differences: the binary form holds lo, hi and the
  // elements as little-endian 32-bit integers; the text forms write decimal integers, and
  // numbers read from text are rounded half to even.

  void SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const;
  void SaveToStream(TStream* OutStream, int LowElem, int HighElem) const;
  bool LoadFromStream(TStream* InStream, bool AdjustVectorSize);
  // Reversed bounds are exchanged, FirstElem raised to 1 and LastElem lowered to NrOfElem, no
  // other normalisation (0, 0 writes "1 0" and no element).
  bool StoreOnFile(int FirstElem, int LastElem, const std::string& FileName) const;
  bool LoadFromFile(const std::string& FileName, bool AdjustVectorSize);
  // The comment for an empty Comment is "Exported by QEL TIntVector component: " and the file
  // name.
  int ExportAsASC(const std::string& FName, const std::string& Comment) const;
  int ImportASC(const std::string& FName, std::string& Comment);
  // ---- (end of storage) ----

  // ---- Data fingerprint (intvector_storage.cpp) ----
  // 32 hex digits: the four byte lanes of elements 1..NrOfElem (see fingerprint.h).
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
  std::vector<int32_t> FVec;
  bool FIsEmpty = true;
};

}  // namespace qel
