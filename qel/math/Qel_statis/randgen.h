// Random numbers whose distribution follows a density tabulated over an interval.
#pragma once

#include <cstdint>
#include <vector>

#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

// The interval [LowBorder, HighBorder] is cut into Resolution cells; cell i (1-based) starts at
// Lambda(i) and holds the density value Probability(i), meant to lie in 0..1. Random draws by
// acceptance-rejection with linear interpolation between neighbouring cells (the last cell
// falls to 0), from the process-wide generator: not for several threads at once.
class QELNUMORIX_EXPORT TRandGen : public TComponent {
 public:
  // Resolution 500, every cell 1.0, borders 0.
  explicit TRandGen(TComponent* AOwner = nullptr);
  ~TRandGen() override;

  double LowBorder() const { return FLowBorder; }
  void SetLowBorder(double Value) { FLowBorder = Value; }
  double HighBorder() const { return FHighBorder; }
  void SetHighBorder(double Value) { FHighBorder = Value; }
  int32_t Resolution() const { return FResolution; }
  // Clamps to 10..4000 and resets every cell to 1.0 (the shape is lost).
  void SetResolution(int32_t value);

  // Cell Idx, 1..Resolution; 0 outside.
  double Probability(int32_t Idx) const { return GetProbability(Idx); }
  double GetProbability(int32_t Idx) const;
  // Stores Value clamped to 0..1 in cell Idx; ignored outside 1..Resolution.
  void SetProbability(int32_t Idx, double Value);
  // Start of cell ix; LowBorder below 1, HighBorder above Resolution.
  double Lambda(int32_t ix) const { return GetLambda(ix); }
  double GetLambda(int32_t ix) const;
  // The cell holding Value: 0 below the interval, Resolution + 1 above it and at HighBorder
  // (and, for equal borders, above LowBorder).
  int32_t IndexOfLambda(double Value) const;

  // One random number (at most 100001 candidates; the last one when none is accepted).
  double Random() { return GetRandNum(); }
  double GetRandNum();

  // Maps the smallest cell to 0 and the largest to 1, unless all are equal.
  void Normalize();
  // Divides every cell by the largest; false, with nothing changed, when that is 0 or a cell
  // holds a value that is not finite.
  bool Standardize();

  // Shapes: every cell := f(its start). Only the normal shape peaks at 1 and the uniform one
  // is 1; the others are densities, to be brought into 0..1 by Standardize or Normalize.
  // Degrees of freedom below 1 give a table of zeros. Where the density is unbounded at 0
  // (chi-square with one degree of freedom, F with one in the numerator, Weibull below shape 1)
  // the start misstates the cells whose start lies less than a cell width from 0 (infinite,
  // huge just above 0, 0 just below): those hold the values that give them, under the draws'
  // interpolation, their probability F(end) - F(start), F the distribution function; the cell
  // holding 0 shares its value with the cell before it, whose interpolation rises to it, and
  // the two together get that probability. A start where the density routine gives no finite double
  // (starts below about 1e-300) gives its cell a value from its probability too.
  // Every other cell holds f(start).
  void NormalDistri(double m, double s);
  void tDistri(int32_t df);
  void Chi2Distri(int32_t df);
  void FDistri(int32_t df1, int32_t df2);
  void WeibullDistri(double beta, double eta);
  void UniformDistri();

 private:
  template <class F>
  void FillShape(F f);
  // The same, with cdf the distribution function for the cells next to a pole at 0.
  template <class F, class CDF>
  void FillShape(F f, CDF cdf, bool poleAtZero);

  double FLowBorder = 0;
  double FHighBorder = 0;
  int32_t FResolution = 500;
  std::vector<double> FDistVec;
};

}  // namespace qel
