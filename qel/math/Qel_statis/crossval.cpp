/*
 * Repeatedly splits the rows of two matrices into a random test set and a training set, has the
 * host's handlers build and apply a model, and sums up the prediction errors per response column.
 * Execute drives it all: it zeroes the result vectors, then loops until each row has been in a
 * test set whose model was built, or the run is aborted. The getters only derive ratios from those
 * vectors, so they mean something only after a completed Execute. A value of -1 in the vectors
 * marks results that no longer count.
 */
#include "qel/math/Qel_statis/crossval.h"

#include <cmath>
#include <vector>

#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_statis/classifier.h"
#include "qel/math/Qel_vector/intvector.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace {

// Model creations that may fail in a row before Execute gives up: a handler that never
// succeeds would otherwise keep the run drawing test sets for ever.
constexpr int32_t kCVMaxCreateFailures = 100;

// The counter holds objects already handed to the apply handler, so a failed model creation does
// not advance the percentage; 2 of 8 gives 25.
int32_t CVPercentDone(int32_t counter, int32_t n) { return RoundInt(static_cast<double>(counter) / n * 100); }

void CVIncrement(TIntVector& v, int32_t ix) { v.SetVal(ix, v.GetVal(ix) + 1); }

// Restores the running flag however Execute ends (handlers may raise, or run Execute again).
class TCVRunningFlag {
 public:
  // The previous value is saved instead of assuming false, so a nested Execute leaves the flag
  // true for the outer run.
  explicit TCVRunningFlag(bool& flag) : FFlag(flag), FPrevious(flag) { FFlag = true; }
  ~TCVRunningFlag() { FFlag = FPrevious; }
  // A copy would restore the flag a second time, at the end of its own life.
  TCVRunningFlag(const TCVRunningFlag&) = delete;
  TCVRunningFlag& operator=(const TCVRunningFlag&) = delete;

 private:
  bool& FFlag;
  bool FPrevious;
};

}  // namespace

TCrossValidator::TCrossValidator(TComponent* AOwner)
    : TComponent(AOwner),
      FPress(std::make_unique<TVector>()),
      FTPCnt(std::make_unique<TIntVector>()),
      FFPCnt(std::make_unique<TIntVector>()),
      FTNCnt(std::make_unique<TIntVector>()),
      FFNCnt(std::make_unique<TIntVector>()),
      FXMat(std::make_unique<TMatrix>()),
      FYMat(std::make_unique<TMatrix>()) {}

// Defaulted here because the header only forward-declares the matrix and vector classes, and
// destroying the unique_ptr members needs the full types.
TCrossValidator::~TCrossValidator() = default;

void TCrossValidator::SetTestSize(int32_t n) {
  // The lower limit keeps Execute finite: a test size of 0 would never use up any object.
  FTestSize = n < 1 ? 1 : n;
  MarkResultsInvalid();
}

void TCrossValidator::MarkResultsInvalid() {
  // A sum of squares cannot be negative, so GetRMSEP can recognise -1 as the invalid mark.
  FPress->Fill(-1);
  FTPCnt->Fill(-1);
  FFPCnt->Fill(-1);
  FTNCnt->Fill(-1);
  FFNCnt->Fill(-1);
}

void TCrossValidator::SetXMat(const TMatrix* Value) {
  // The second test skips a pointless self-assignment when the caller passes XMat() back.
  if (Value != nullptr && Value != FXMat.get()) FXMat->Assign(Value);
}

void TCrossValidator::SetYMat(const TMatrix* Value) {
  if (Value != nullptr && Value != FYMat.get()) FYMat->Assign(Value);
}

bool TCrossValidator::Execute() {
  if (!FXMat || !FYMat) throw EQELStatisError("TCrossValidator.Execute: data matrix not assigned");
  if (FXMat->NrOfRows() != FYMat->NrOfRows())
    throw EQELStatisError("TCrossValidator.Execute: number of rows of XMat and YMat not equal");
  if (!OnModelApplyRequest) throw EQELStatisError("TCrossValidator: OnModelApplyRequest event is not assigned");
  if (!OnModelCreateRequest) throw EQELStatisError("TCrossValidator: OnModelCreateRequest event is not assigned");

  const int32_t n = FXMat->NrOfRows();
  const int32_t r = FYMat->NrOfColumns();
  const int32_t p = FXMat->NrOfColumns();
  // Ten rows allow at most 6 test objects, leaving 4 or more for training. The reduced size is
  // stored, so it also applies to later runs.
  if (FTestSize > n / 2 + 1) FTestSize = n / 2 + 1;

  // Flags of the objects 1..n (index 0 unused).
  std::vector<uint8_t> used(static_cast<size_t>(n) + 1, 0);
  std::vector<uint8_t> test(static_cast<size_t>(n) + 1, 0);
  TDoubleArray Predictors(static_cast<size_t>(p), 0.0);
  TDoubleArray Response(static_cast<size_t>(r), 0.0);
  TDoubleArray Thresh(static_cast<size_t>(r), 0.0);
  TIntArray TestList;
  TIntArray TrainList;
  int32_t counter = 0;
  int32_t nUsed = 0;
  int32_t failures = 0;

  FPress->SetVecSize(r);
  FPress->Fill(0);
  for (TIntVector* v : {FTPCnt.get(), FFPCnt.get(), FTNCnt.get(), FFNCnt.get()}) {
    v->SetIntVecSize(r);
    v->Fill(0);
  }
  bool abort = false;
  const TCVRunningFlag running(FIsRunning);

  do {
    std::fill(test.begin(), test.end(), uint8_t{0});
    // The last round takes whatever is left, so it may be smaller: 10 rows with size 3 give rounds
    // of 3, 3, 3 and 1.
    if (n - nUsed <= FTestSize) {
      for (int32_t o = 1; o <= n; ++o) {
        test[static_cast<size_t>(o)] = used[static_cast<size_t>(o)] ? 0 : 1;
        used[static_cast<size_t>(o)] = 1;
      }
      nUsed = n;
    } else {
      for (int32_t t = 0; t < FTestSize; ++t) {
        int32_t j = Random(n) + 1;
        while (used[static_cast<size_t>(j)]) j = j == n ? 1 : j + 1;
        used[static_cast<size_t>(j)] = 1;
        test[static_cast<size_t>(j)] = 1;
        ++nUsed;
      }
    }
    TestList.clear();
    TrainList.clear();
    // Training uses every object outside the current test set, including those tested in earlier
    // rounds. The ascending scan keeps both lists sorted.
    for (int32_t o = 1; o <= n; ++o) (test[static_cast<size_t>(o)] ? TestList : TrainList).push_back(o);

    // A handler that leaves Success alone counts as having failed.
    bool Success = false;
    OnModelCreateRequest(this, CVPercentDone(counter, n), TrainList, Success);
    if (Success) {
      failures = 0;
      for (int32_t o : TestList) {
        if (abort) break;
        ++counter;
        for (int32_t c = 1; c <= p; ++c) Predictors[static_cast<size_t>(c - 1)] = FXMat->GetVal(c, o);
        // Trims the arrays if the previous call lengthened them; shortened ones have already
        // raised below. Otherwise the handler sees the previous object's values in them.
        if (Response.size() != static_cast<size_t>(r)) Response.resize(static_cast<size_t>(r), 0.0);
        if (Thresh.size() != static_cast<size_t>(r)) Thresh.resize(static_cast<size_t>(r), 0.0);
        OnModelApplyRequest(this, CVPercentDone(counter, n), Predictors, Response, Thresh);
        if (Response.size() < static_cast<size_t>(r) || Thresh.size() < static_cast<size_t>(r))
          throw EQELStatisError(
              "TCrossValidator.Execute: OnModelApplyRequest left fewer responses or thresholds than YMat has columns");
        for (int32_t c = 1; c <= r; ++c) {
          const double y = FYMat->GetVal(c, o);
          const double yhat = Response[static_cast<size_t>(c - 1)];
          const double tau = Thresh[static_cast<size_t>(c - 1)];
          FPress->SetVal(c, FPress->GetVal(c) + (yhat - y) * (yhat - y));
          // Only a response of exactly 1.0 is positive; any other value belongs to the negative
          // class.
          if (y == 1.0) {
            CVIncrement(yhat > tau ? *FTPCnt : *FFNCnt, c);
          } else {
            // The operands are swapped so that a tie fails here as well: yhat = tau = 0.5 counts
            // as a false positive, and for a positive object as a false negative.
            CVIncrement(tau > yhat ? *FTNCnt : *FFPCnt, c);
          }
        }
        // Also asked after the very last object, so an abort at that point still discards the
        // whole run.
        if (OnCheckAbort) OnCheckAbort(this, abort);
      }
    } else {
      // Gives the test objects back, so that they can be drawn again and none is left out of the
      // results.
      for (int32_t o : TestList) used[static_cast<size_t>(o)] = 0;
      nUsed -= static_cast<int32_t>(TestList.size());
      if (++failures >= kCVMaxCreateFailures) abort = true;
    }
  } while (nUsed < n && !abort);

  if (abort) MarkResultsInvalid();
  return !abort;
}

// FPress stands for all five result vectors, since Execute gives them the same length.
bool TCrossValidator::ValidIndex(int32_t ix) const { return ix >= 1 && ix <= FPress->NrOfElem(); }

double TCrossValidator::GetRMSEP(int32_t ix) const {
  if (!ValidIndex(ix)) return 0;
  const double press = FPress->GetVal(ix);
  if (press < 0) return -1;
  // The divisor is the current row count of XMat, so the matrix must keep its rows until the
  // results are read; a sum of 18 over 8 rows gives 1.5.
  return std::sqrt(press / FXMat->NrOfRows());
}

double TCrossValidator::GetAccuracy(int32_t ix) const {
  if (!ValidIndex(ix)) return 0;
  return CFAccuracy(FTPCnt->GetVal(ix), FFPCnt->GetVal(ix), FTNCnt->GetVal(ix), FFNCnt->GetVal(ix));
}

double TCrossValidator::GetF1Score(int32_t ix) const {
  if (!ValidIndex(ix)) return 0;
  return CFF1Score(FTPCnt->GetVal(ix), FFPCnt->GetVal(ix), FTNCnt->GetVal(ix), FFNCnt->GetVal(ix));
}

double TCrossValidator::GetMCC(int32_t ix) const {
  if (!ValidIndex(ix)) return 0;
  return CFMatthewsCorr(FTPCnt->GetVal(ix), FFPCnt->GetVal(ix), FTNCnt->GetVal(ix), FFNCnt->GetVal(ix));
}

int32_t TCrossValidator::GetTPCnt(int32_t ix) const { return FTPCnt->GetVal(ix); }
int32_t TCrossValidator::GetFPCnt(int32_t ix) const { return FFPCnt->GetVal(ix); }
int32_t TCrossValidator::GetTNCnt(int32_t ix) const { return FTNCnt->GetVal(ix); }
int32_t TCrossValidator::GetFNCnt(int32_t ix) const { return FFNCnt->GetVal(ix); }

double TCrossValidator::GetTPRate(int32_t ix) const {
  if (!ValidIndex(ix)) return 0;
  // Widened to 64 bits so that adding two counts cannot overflow.
  const int64_t tp = FTPCnt->GetVal(ix);
  const int64_t den = tp + FFNCnt->GetVal(ix);
  return den == 0 ? 0.0 : static_cast<double>(tp) / static_cast<double>(den);
}

double TCrossValidator::GetTNRate(int32_t ix) const {
  if (!ValidIndex(ix)) return 0;
  const int64_t tn = FTNCnt->GetVal(ix);
  const int64_t den = tn + FFPCnt->GetVal(ix);
  return den == 0 ? 0.0 : static_cast<double>(tn) / static_cast<double>(den);
}

double TCrossValidator::GetFPRate(int32_t ix) const {
  if (!ValidIndex(ix)) return 0;
  const int64_t fp = FFPCnt->GetVal(ix);
  const int64_t den = FTNCnt->GetVal(ix) + fp;
  // 1.0 for an empty class complements the 0 of GetTNRate, so the two rates still add up to 1;
  // GetFNRate pairs with GetTPRate in the same way.
  return den == 0 ? 1.0 : static_cast<double>(fp) / static_cast<double>(den);
}

double TCrossValidator::GetFNRate(int32_t ix) const {
  if (!ValidIndex(ix)) return 0;
  const int64_t fn = FFNCnt->GetVal(ix);
  const int64_t den = FTPCnt->GetVal(ix) + fn;
  return den == 0 ? 1.0 : static_cast<double>(fn) / static_cast<double>(den);
}

}  // namespace qel
