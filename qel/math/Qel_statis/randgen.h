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
  // Start of cell ix, LowBorder + (ix - 1) (HighBorder - LowBorder) / Resolution; LowBorder
  // below 1, HighBorder above Resolution. Where that overflows (borders apart by more than
  // about DBL_MAX / Resolution), (1 - s) LowBorder + s HighBorder with s = (ix - 1) /
  // Resolution: finite and within finite borders.
  double Lambda(int32_t ix) const { return GetLambda(ix); }
  double GetLambda(int32_t ix) const;
  // The cell holding Value: 0 below the interval, Resolution + 1 above it and at HighBorder
  // (and, for equal borders, above LowBorder). Borders of any finite width.
  int32_t IndexOfLambda(double Value) const;

  // One random number (at most 100001 candidates; the last one when none is accepted), placed
  // in its cell as Lambda places the cells, and finite and within finite borders.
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
  // the start misstates the cells next to 0 (infinite, huge just above 0), and those cells take
  // their values from F, the distribution function:
  // - LowBorder at or above 0, by less than a cell width: the first cell holds the value that
  //   gives it, under the draws' interpolation, its probability F(end) - F(start).
  // - LowBorder below 0: nothing is drawn below 0, at any resolution. The node at 0, or the one
  //   ending the cell that holds 0, is 0, and the next node gives the two cells after it,
  //   together, the probability from 0 to their end. One node cannot give each cell its own
  //   probability: the first draws less, the second more (chi-square 1 over [-10, 10], 500
  //   cells: 9.8 % of the draws below 0.04, 15.9 % by the density; 22.3 % below 0.08 for
  //   both). Where 0 lies inside a cell, that cell draws nothing and its probability from 0
  //   moves into the next two (chi-square 1 over [-0.001, 10], 500 cells: none below 0.019
  //   against 11.0 %, 8.8 % below 0.039 against 15.7 %, 19.2 % below 0.059 for both). With 0
  //   within the last two cells nothing is left to draw from: the table holds zeros, as the F
  //   shape's does for any df1.
  // Figures from the table's interpolated density (10^6 draws agree), against mpmath: at 500
  // cells, chi-square 1 over [-10, 10], F(1, 5) over [-5, 10] and Weibull 0.5 over [-2, 5] keep
  // the mean of the density on [0, HighBorder] within 0.3 % and the share below its median
  // within 0.001 of 0.5 (0.04 % and 0.0003 at 4000 cells).
  // Draws inside a cell follow a straight line, so a shape holding much of its probability in
  // the first cell after 0 loses its form there. Weibull (eta 1) over [0, 5], 500 cells, share
  // of the draws below the true median: 0.502 for shape 0.3 (28 % of the probability in the
  // first cell), 0.501 for 0.2 (44 %), 0.024 for 0.1 (68 %; 0.155 at 4000 cells), 2e-6 for 0.05
  // (83 %; 1.5e-5 at 4000 cells). Over [-2, 5], where the first cell after 0 rises from 0:
  // 0.437 for 0.2 (0.500 at 4000 cells), none for 0.1 and 0.05 at either resolution, whose
  // means lie 3.7 % and 9.2 % high (0.3 % and 1.0 % at 4000 cells).
  // A start where the density routine gives no finite double (starts below about 1e-300) gives
  // its cell a value from its probability too. Every other cell holds f(start).
  void NormalDistri(double m, double s);
  void tDistri(int32_t df);
  void Chi2Distri(int32_t df);
  void FDistri(int32_t df1, int32_t df2);
  void WeibullDistri(double beta, double eta);
  void UniformDistri();

 private:
  // Low + t (High - Low) / Resolution, finite and within the borders for finite borders.
  double Position(double t) const;
  // (High - Low) / Resolution, finite for finite borders.
  double CellWidth() const;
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
