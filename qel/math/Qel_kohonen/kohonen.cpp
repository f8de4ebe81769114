/*
 * Trains a grid of weight vectors on the objects of a data matrix and then finds the cell closest
 * to a given input. Setting a size or new data zeroes the weights; Trainit randomises them and
 * restarts the step counter, while ContinueTraining carries on from the stored step.
 * StandardizeData, if used, belongs after SetTrainData and before training, because it rewrites
 * the columns and keeps the means and deviations with which ApplyIt and Weights convert between
 * raw and trained units. New data or a new number of inputs resets that scaling to mean 0 and
 * deviation 1.
 */
#include "qel/math/Qel_kohonen/kohonen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace {

// Dividing each product back detects a wrapped multiplication, and the limit of max / 8 leaves
// room for 8-byte weights. ny and ni must not be 0, since they are divisors.
size_t KohonenCellCount(int nx, int ny, int ni) {
  const auto a = static_cast<size_t>(nx), b = static_cast<size_t>(ny), c = static_cast<size_t>(ni);
  if (a * b / b != a || (a * b) * c / c != a * b || a * b * c > std::numeric_limits<size_t>::max() / 8)
    throw std::bad_alloc();
  return a * b * c;
}

// Squared distance of n weights from n inputs, inputs in order.
inline double KohonenDist(const double* w, const double* t, int n) {
  double d = 0.0;
  for (int i = 0; i < n; ++i) {
    const double e = w[i] - t[i];
    d += e * e;
  }
  return d;
}

// Whether d takes the lead from best: strictly smaller, or best is NaN and d is not.
inline bool KohonenBetter(double d, double best) { return d < best || (std::isnan(best) && !std::isnan(d)); }

}  // namespace

TKohonen::TKohonen(TComponent* AOwner) : TComponent(AOwner) {
  // The unique_ptr locals free the earlier objects if a later allocation throws; after release the
  // raw members own them until the destructor.
  auto mean = std::make_unique<TVector>(nullptr);
  auto sd = std::make_unique<TVector>(nullptr);
  auto data = std::make_unique<TMatrix>(nullptr);
  MeanVec = mean.release();
  StdDevVec = sd.release();
  FDataMat = data.release();
  FDataMat->Resize(1, 1);
  FDataMat->Fill(0.0);
  ResetScaling();
  NewWeights();
  RandomizeWeights();
}

TKohonen::~TKohonen() {
  delete FDataMat;
  delete StdDevVec;
  delete MeanVec;
}

void TKohonen::ResetScaling() {
  MeanVec->Resize(FNrInSens);
  MeanVec->Fill(0.0);
  StdDevVec->Resize(FNrInSens);
  StdDevVec->Fill(1.0);
}

void TKohonen::NewWeights() { FKohMat.assign(KohonenCellCount(FSizeX, FSizeY, FNrInSens), 0.0); }

// x, then y, then input: the order the generator's numbers are drawn in.
void TKohonen::RandomizeWeights() {
  // Maps a random number in 0..1 to -0.1..0.1; 0.75, for example, gives 0.05.
  for (double& w : FKohMat) w = (Random() - 0.5) * 0.2;
}

void TKohonen::SetNrOfTrnSteps(int Value) {
  if (Value > 0) FMaxSteps = Value;
}

void TKohonen::SetSizeX(int Value) {
  if (Value <= 0) return;
  // Called for its exception: an oversized grid is rejected before FSizeX changes.
  KohonenCellCount(Value, FSizeY, FNrInSens);
  FSizeX = Value;
  NewWeights();
}

void TKohonen::SetSizeY(int Value) {
  if (Value <= 0) return;
  KohonenCellCount(FSizeX, Value, FNrInSens);
  FSizeY = Value;
  NewWeights();
}

void TKohonen::SetNrOfInSens(int Value) {
  if (Value <= 0) return;
  KohonenCellCount(FSizeX, FSizeY, Value);
  FDataMat->Resize(Value, FNrTrnObj);
  FDataMat->Fill(0.0);
  // Must precede NewWeights and ResetScaling, which take their lengths from FNrInSens.
  FNrInSens = Value;
  NewWeights();
  ResetScaling();
}

void TKohonen::SetTrainData(const TMatrix* M) {
  if (M == nullptr) return;
  // Checked before Assign, so a matrix with too many columns leaves the old data and weights in
  // place.
  KohonenCellCount(FSizeX, FSizeY, M->NrOfColumns());
  FDataMat->Assign(M);
  FNrInSens = M->NrOfColumns();
  FNrTrnObj = M->NrOfRows();
  NewWeights();
  ResetScaling();
}

void TKohonen::StandardizeData() {
  FDataMat->StandardizeColumns(MeanVec, StdDevVec);
  // A constant column is left as it is; describe it as raw so that ApplyIt and Weights read it
  // in the units training saw.
  for (int w = 1; w <= FNrInSens; ++w)
    if (!(StdDevVec->GetVal(w) > 0.0)) {
      MeanVec->SetVal(w, 0.0);
      StdDevVec->SetVal(w, 1.0);
    }
}

double TKohonen::Weights(int ix, int iy, int wi) const {
  if (ix < 1 || ix > FSizeX || iy < 1 || iy > FSizeY || wi < 1 || wi > FNrInSens) return 0.0;
  // Undoes the standardisation: a stored 0.5 with deviation 2 and mean 10 reads as 11.
  return FKohMat[Cell(ix, iy) + static_cast<size_t>(wi - 1)] * StdDevVec->GetVal(wi) + MeanVec->GetVal(wi);
}

// The size and data setters leave FCurStep alone, so a fresh schedule after them needs this method
// rather than ContinueTraining.
void TKohonen::Trainit() {
  FCurStep = 1;
  RandomizeWeights();
  ContinueTraining();
}

void TKohonen::ContinueTraining() {
  // Drops an earlier abort request, which would otherwise end this run after one step.
  FAbort = false;
  const int ni = FNrInSens;
  const int nobj = std::min(FNrTrnObj, FDataMat->NrOfRows());
  // The objects one after the other, inputs contiguous.
  std::vector<double> data(static_cast<size_t>(nobj) * static_cast<size_t>(ni));
  for (int o = 1; o <= nobj; ++o)
    for (int w = 1; w <= ni; ++w)
      data[static_cast<size_t>(o - 1) * static_cast<size_t>(ni) + static_cast<size_t>(w - 1)] = FDataMat->GetVal(w, o);
  // Held across all steps, so it is valid only while FKohMat keeps its storage.
  double* const W = FKohMat.data();
  do {
    // Radius and learning rate both shrink with the square of the remaining share of steps. At
    // step 100 of 200, f is 0.5 and f * f 0.25, so FMaxNeighb = 9 gives a radius of 3 and
    // FMaxAlpha = 1 a rate of 0.25.
    const double f = static_cast<double>(FMaxSteps - FCurStep) / FMaxSteps;
    FCurNeighb = static_cast<int>(
        std::clamp<int64_t>(Round((static_cast<double>(FMaxNeighb) - 1.0) * f * f + 1.0), INT32_MIN, INT32_MAX));
    FCurAlpha = FMaxAlpha * f * f;
    // A negative radius would skip even the winner; 0 still trains that one cell.
    int rx = std::max(FCurNeighb, 0);
    int ry = rx;
    if (FCyclic) {
      // On the torus the window of 2 * rx + 1 columns has to stay narrower than the grid, or
      // wrapping would update a cell twice for one object. Ten columns allow rx = 4, that is nine
      // columns.
      if (FCurNeighb >= FSizeX / 2) rx = FSizeX / 2 - 1;
      if (FCurNeighb >= FSizeY / 2) ry = FSizeY / 2 - 1;
      rx = std::max(rx, 0);
      ry = std::max(ry, 0);
    }
    // Ranges beyond the grid cost nothing more than the grid.
    rx = std::min(rx, FSizeX);
    ry = std::min(ry, FSizeY);
    for (int o = 0; o < nobj; ++o) {
      const double* T = data.data() + static_cast<size_t>(o) * static_cast<size_t>(ni);
      int bx = 1, by = 1;
      double dmin = 0.0;
      bool first = true;
      for (int x = 1; x <= FSizeX; ++x)
        for (int y = 1; y <= FSizeY; ++y) {
          // Finds the winner before any weight moves for this object; on a tie the earlier cell
          // stays.
          const double d = KohonenDist(W + Cell(x, y), T, ni);
          if (first || KohonenBetter(d, dmin)) {
            first = false;
            dmin = d;
            bx = x;
            by = y;
          }
        }
      for (int x0 = bx - rx; x0 <= bx + rx; ++x0) {
        int x = x0;
        if (FCyclic) {
          // One wrap is enough because rx is below the grid width here.
          if (x < 1) x += FSizeX;
          if (x > FSizeX) x -= FSizeX;
        }
        if (x < 1 || x > FSizeX) continue;
        for (int y0 = by - ry; y0 <= by + ry; ++y0) {
          int y = y0;
          if (FCyclic) {
            if (y < 1) y += FSizeY;
            if (y > FSizeY) y -= FSizeY;
          }
          if (y < 1 || y > FSizeY) continue;
          double* c = W + Cell(x, y);
          const double d = KohonenDist(c, T, ni);
          // The winner has d equal to dmin and gets the full rate; other cells get less the worse
          // they match. A difference of 9 gives FCurAlpha / 4.
          const double h = FCurAlpha / (std::sqrt(std::max(d - dmin, 0.0)) + 1.0);
          for (int w = 0; w < ni; ++w) c[w] += h * (T[w] - c[w]);
        }
      }
    }
    // Runs before the FAbort test, so a handler that calls AbortTraining stops the run in this
    // same step.
    if (OnFeedback) OnFeedback(this, static_cast<int>(Round(static_cast<double>(FCurStep) * 100.0 / FMaxSteps)));
    // Counted before the break, so that a later ContinueTraining resumes with the next step
    // instead of repeating this one.
    ++FCurStep;
    if (FAbort) break;
  } while (FCurStep < FMaxSteps);
  FAbort = false;
}

void TKohonen::ApplyIt(const TVector* InData, int& BestIx, int& BestIy, double& Distance) const {
  const int ni = FNrInSens;
  // The input goes through the same scaling as the training columns, because the weights live in
  // those units.
  std::vector<double> z(static_cast<size_t>(ni));
  for (int w = 1; w <= ni; ++w) {
    const double v = InData != nullptr ? InData->GetVal(w) : 0.0;
    const double sd = StdDevVec->GetVal(w);
    const double centred = v - MeanVec->GetVal(w);
    // A deviation of 0 would divide by zero, so such an input is only centred.
    z[static_cast<size_t>(w - 1)] = sd != 0.0 ? centred / sd : centred;
  }
  Distance = uc_MaxDouble;
  BestIx = 1;
  BestIy = 1;
  bool first = true;
  for (int x = 1; x <= FSizeX; ++x)
    for (int y = 1; y <= FSizeY; ++y) {
      const double d = KohonenDist(FKohMat.data() + Cell(x, y), z.data(), ni);
      // The first cell stands even when its distance overflows, so there is always a winner.
      if ((first && !(d < Distance)) || KohonenBetter(d, Distance)) {
        Distance = d;
        BestIx = x;
        BestIy = y;
      }
      first = false;
    }
}

}  // namespace qel
