// Leave-n-out cross validation of a model that the host builds and applies through events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_statis/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TIntVector;
class TMatrix;
class TVector;

// ObjectList: the 1-based rows of the training objects, ascending. The handler sets Success
// when it has built a model from them.
using TOnModelCreateRequestEvent =
    std::function<void(TObject* Sender, int32_t PercentDone, const TIntArray& ObjectList, bool& Success)>;
// Predictors: the object's row of XMat (element c - 1 for column c). The handler stores the
// prediction for response column c in Response[c - 1] and its classification threshold in
// Thresh[c - 1]; both arrive with one element per column of YMat and must keep that length.
using TOnModelApplyRequestEvent =
    std::function<void(TObject* Sender, int32_t PercentDone, const TDoubleArray& Predictors, TDoubleArray& Response,
                       TDoubleArray& Thresh)>;

// XMat holds the predictors and YMat the responses, one object per row. Execute draws random
// test sets of SizeTestSet objects until every object has been tested once, asks the host to
// build a model from the rest and to predict each test object, and accumulates per response
// column the prediction error sum of squares and the confusion counts of a binary
// classification (the positive class is the response 1.0; a prediction is positive above
// its threshold, negative below it, and wrong when equal to it).
class QELNUMORIX_EXPORT TCrossValidator : public TComponent {
 public:
  // SizeTestSet 2; matrices 1 x 1 and result vectors of one element, all 0; no events.
  explicit TCrossValidator(TComponent* AOwner = nullptr);
  ~TCrossValidator() override;

  int32_t SizeTestSet() const { return FTestSize; }
  // Stores max(n, 1) and marks every result invalid (-1).
  void SetTestSize(int32_t n);
  bool IsExecuting() const { return FIsRunning; }

  // The validator's own matrices; the host resizes and fills them in place.
  TMatrix* XMat() const { return FXMat.get(); }
  TMatrix* YMat() const { return FYMat.get(); }
  // Copy size, cells, DataID, precisions and handlers of Value (as TMatrix::Assign) into the
  // validator's matrix; the caller keeps Value. Nil changes nothing.
  void SetXMat(const TMatrix* Value);
  void SetYMat(const TMatrix* Value);

  // Runs the cross validation: true when it ran to the end; false when the host aborted it
  // through OnCheckAbort or OnModelCreateRequest failed 100 times in a row, every result then
  // being -1. Raises EQELStatisError, before anything changes, when the row counts of XMat
  // and YMat differ or an event is unassigned, and when OnModelApplyRequest leaves Response
  // or Thresh shorter than YMat has columns. Exceptions of the handlers pass through.
  bool Execute();

  // Results per response column ix (1-based); every getter reads 0 for ix outside the results.
  // sqrt(PRESS / rows of XMat); -1 for a result marked invalid.
  double RMSEP(int32_t ix) const { return GetRMSEP(ix); }
  double GetRMSEP(int32_t ix) const;
  double Accuracy(int32_t ix) const { return GetAccuracy(ix); }
  double GetAccuracy(int32_t ix) const;
  double F1Score(int32_t ix) const { return GetF1Score(ix); }
  double GetF1Score(int32_t ix) const;
  double MatthewsCorr(int32_t ix) const { return GetMCC(ix); }
  double GetMCC(int32_t ix) const;
  int32_t TPCnt(int32_t ix) const { return GetTPCnt(ix); }
  int32_t GetTPCnt(int32_t ix) const;
  int32_t FPCnt(int32_t ix) const { return GetFPCnt(ix); }
  int32_t GetFPCnt(int32_t ix) const;
  int32_t TNCnt(int32_t ix) const { return GetTNCnt(ix); }
  int32_t GetTNCnt(int32_t ix) const;
  int32_t FNCnt(int32_t ix) const { return GetFNCnt(ix); }
  int32_t GetFNCnt(int32_t ix) const;
  // tp / (tp + fn) and tn / (tn + fp), 0 for an empty class; fp / (tn + fp) and
  // fn / (tp + fn), 1.0 for an empty class.
  double TPRate(int32_t ix) const { return GetTPRate(ix); }
  double GetTPRate(int32_t ix) const;
  double TNRate(int32_t ix) const { return GetTNRate(ix); }
  double GetTNRate(int32_t ix) const;
  double FPRate(int32_t ix) const { return GetFPRate(ix); }
  double GetFPRate(int32_t ix) const;
  double FNRate(int32_t ix) const { return GetFNRate(ix); }
  double GetFNRate(int32_t ix) const;

  TOnModelApplyRequestEvent OnModelApplyRequest;
  TOnModelCreateRequestEvent OnModelCreateRequest;
  // Asked after each tested object; setting Abort ends the run.
  TOnCheckAbortEvent OnCheckAbort;

 private:
  bool ValidIndex(int32_t ix) const;
  void MarkResultsInvalid();

  int32_t FTestSize = 2;
  std::unique_ptr<TVector> FPress;
  bool FIsRunning = false;
  std::unique_ptr<TIntVector> FTPCnt;
  std::unique_ptr<TIntVector> FFPCnt;
  std::unique_ptr<TIntVector> FTNCnt;
  std::unique_ptr<TIntVector> FFNCnt;
  std::unique_ptr<TMatrix> FXMat;
  std::unique_ptr<TMatrix> FYMat;
};

}  // namespace qel
