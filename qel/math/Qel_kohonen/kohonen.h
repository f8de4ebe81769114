// TKohonen: a self-organising map of SizeX x SizeY cells, each a weight vector of NrOfInSens
// inputs, trained on the rows of a matrix with a shrinking square neighbourhood and a falling
// learning rate (optionally on a torus), then mapping an input to its best-matching cell.
#pragma once

#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/events.h"
#include "qel/math/Qel_kohonen/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TMatrix;
class TVector;

class QELNUMORIX_EXPORT TKohonen : public TComponent {
 public:
  // A 1 x 1 map of one input with random weights in -0.1..0.1.
  explicit TKohonen(TComponent* AOwner = nullptr);
  ~TKohonen() override;

  int InitialNeighbors() const { return FMaxNeighb; }
  void SetInitialNeighbors(int Value) { FMaxNeighb = Value; }
  const std::string& Comment() const { return FComment; }
  void SetComment(const std::string& Value) { FComment = Value; }
  int NrOfTrnSteps() const { return FMaxSteps; }
  // Values <= 0 are ignored (the schedule divides by the count).
  void SetNrOfTrnSteps(int Value);
  double InitialAlpha() const { return FMaxAlpha; }
  void SetInitialAlpha(double Value) { FMaxAlpha = Value; }
  bool Cyclic() const { return FCyclic; }
  void SetCyclic(bool Value) { FCyclic = Value; }

  // The setters ignore values <= 0; otherwise the weights become zeros of the new size.
  int SizeX() const { return FSizeX; }
  void SetSizeX(int Value);
  int SizeY() const { return FSizeY; }
  void SetSizeY(int Value);
  int NrOfInSens() const { return FNrInSens; }
  // Also discards the training data (zeros, same number of objects) and the scaling.
  void SetNrOfInSens(int Value);

  // A copy of M (inputs as columns, objects as rows); the weights become zeros and the scaling
  // is reset. Nil is ignored.
  const TMatrix* TrainData() const { return FDataMat; }
  void SetTrainData(const TMatrix* M);
  // Standardises the training columns in place and keeps their means and deviations; a constant
  // column stays raw and is read raw by ApplyIt and Weights as well.
  void StandardizeData();

  // The weight in the units of the raw data; 0.0 outside the map.
  double Weights(int ix, int iy, int wi) const;

  // Step 1, random weights, then ContinueTraining.
  void Trainit();
  // Trains from the current step on (at least one step).
  void ContinueTraining();
  // Asks training to stop after the current step.
  void AbortTraining() { FAbort = true; }

  // The cell nearest to InData (raw units; missing elements read 0) and the squared distance in
  // standardised units; the first cell wins ties, and there is always a cell.
  void ApplyIt(const TVector* InData, int& BestIx, int& BestIy, double& Distance) const;

  TOnPercentDoneEvent OnFeedback;

 private:
  void RandomizeWeights();
  void NewWeights();
  void ResetScaling();
  size_t Cell(int x, int y) const {
    return (static_cast<size_t>(x - 1) * static_cast<size_t>(FSizeY) + static_cast<size_t>(y - 1)) *
           static_cast<size_t>(FNrInSens);
  }

  int FMaxNeighb = 2;
  std::string FComment;
  int FCurNeighb = 2;
  int FMaxSteps = 200;
  int FCurStep = 1;
  double FMaxAlpha = 1.0;
  double FCurAlpha = 1.0;
  // Weights of cell (x, y): FSizeY * NrOfInSens values from Cell(x, y), input fastest.
  std::vector<double> FKohMat;
  int FSizeX = 1, FSizeY = 1, FNrInSens = 1, FNrTrnObj = 1;
  TVector* MeanVec = nullptr;
  TVector* StdDevVec = nullptr;
  bool FCyclic = false;
  bool FAbort = false;
  TMatrix* FDataMat = nullptr;
};

}  // namespace qel
