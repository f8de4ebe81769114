// Clustering (k-means, agglomerative, reduction to centres) and nearest-neighbour methods on
// the rows of a matrix (rows are the objects, columns the variables).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "qel/base/Qel_qelbase/enums.h"
#include "qel/base/Qel_qelbase/events.h"
#include "qel/math/Qel_matrix/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

class TMatrix;
class TVector;
class TIntVector;
class TIntMatrix;

// A host's distance of the data row ix (1-based) to the query.
using TCalcDistFunc = double (*)(int ix);

enum TClusterMethod : uint8_t { cmSingleLink, cmCompleteLink, cmWard, cmAvgLink, cmFlexLink, cmUpgma };
inline constexpr std::array<std::string_view, 6> ClusterMethodID = {"single linkage",    "complete linkage",
                                                                    "Ward's method",     "average linkage",
                                                                    "flexible strategy", "unweighted pair group"};

// The weighting of the neighbours in EstimateByKNN.
enum TKnnWMode : uint8_t { kwmGauss, kwmAverage, kwmMedian, kwmLinear, kwmBiQuad };

namespace math2 {
// (Mean1 - Mean2)^2 / max(StdDev1^2 + StdDev2^2, 1e-6). In a namespace of its own: the
// statistics unit defines a routine of the same name and parameters.
QELNUMORIX_EXPORT double CalcFishQ(double Mean1, double Mean2, double StdDev1, double StdDev2);
}  // namespace math2

// MeanDist[r] := the mean Euclidean distance of row r to its k nearest rows of the range, row r
// itself included, for every row r of LowRow..HighRow (clamped to the matrix, reversed bounds
// exchanged). k is clamped to 1..50 and to the number of rows; a range shorter than k leaves
// 1.7e38 (uc_MaxReal) in the missing places, which enter the mean. MeanDist is indexed by the
// row number and not resized.
QELNUMORIX_EXPORT void MeanDistanceKNN(const TMatrix* DataMat, int k, int LowRow, int HighRow, TVector* MeanDist);

// Reduces the rows LowRow..HighRow (clamped, reversed bounds exchanged) to NumCenters (clamped
// to 1..the rows of the range) by merging the closest pair (squared Euclidean distance; the
// first pair of smallest distance) into its weighted mean until that many are left; one
// progress step per merge. Centers' first NumCenters rows receive the centres (as many columns
// as Centers has); MeanDist the mean distance of each centre to its nearest other one (1e5 for
// a single centre). DataMat is not changed.
QELNUMORIX_EXPORT void FindCenters(const TMatrix* DataMat, int LowRow, int HighRow, int NumCenters, TMatrix* Centers,
                                   double& MeanDist);

// k-means with NumClusters clusters of all rows (the two integers after DataMat are not used).
// Seed <= 0 starts from the first NumClusters objects, Seed > 0 reseeds the process-wide
// generator and starts from objects drawn with it. Centers (resized to the columns x
// NumClusters), ClusterIx (resized to the rows) and ClusterSizes (NumClusters) receive the
// result, the clusters numbered by decreasing size. One progress step per iteration;
// AbortMathProc is polled (not cleared) after each: an abort returns -1 with the state of the
// last iteration, not renumbered. Result: the sum of the squared distances of the objects to
// their centres; -1 for a nil argument or NumClusters below 1. Raises EQELMath2Error when
// NumClusters exceeds the number of objects (nothing touched) and when the 1001st iteration
// still moved an object (the results are filled first).
QELNUMORIX_EXPORT double kMeansClustering(const TMatrix* DataMat, int Unused1, int Unused2, int NumClusters, int Seed,
                                          TMatrix* Centers, TIntVector* ClusterIx, TIntVector* ClusterSizes);
// The same with Seed 0 and the cluster sizes not returned.
QELNUMORIX_EXPORT double kMeansClustering(const TMatrix* DataMat, int Unused1, int Unused2, int NumClusters,
                                          TMatrix* Centers, TIntVector* ClusterIx);
// Estimated progress steps of a k-means run: the nearest integer (halves to even) of
// 0.18232 sqrt(ab) - 0.00092427 a - 0.00017557 ac + 0.38775 sqrt(ac) - 108, at least 20, with
// ab and ac wrapping 32-bit products (a negative one counts as 0 under the roots).
QELNUMORIX_EXPORT int kMeansEstimatedSteps(int a, int b, int c);

// Neighbors' rows 1..k' (k' = min(k, 100, rows of DataMat)) := the row number (column 1) and
// the distance (column 2) of the k' rows of LowRow..HighRow (clamped to the matrix, reversed
// bounds exchanged) nearest to the query, nearest first, among equal distances the later row
// first. Distances from DistFunc when given, else Euclidean over Query's elements. Places the
// range leaves empty hold row 0 and distance 1.7e38 (uc_MaxReal). Neighbors is not resized.
QELNUMORIX_EXPORT void FindNearestNeighbors(int k, const TMatrix* DataMat, int LowRow, int HighRow,
                                            const TVector* Query, TMatrix* Neighbors, TCalcDistFunc DistFunc);

// The target value of Query estimated from Targets[row] of its k nearest rows (k at most the
// rows of DataMat and 100, as many as FindNearestNeighbors lists): Gauss weights exp(-(Param d / md)^2), plain average,
// median, linear weights 1 - d / md / Param (positive ones only; 0 when none), or a local quadratic regression (0 when
// it fails). md, the mean distance of the neighbours, goes to MeanDist (0.001 stands for 0 in the weights). k below 1,
// a nil argument: Estimate and MeanDist 0.
QELNUMORIX_EXPORT void EstimateByKNN(const TMatrix* DataMat, const TVector* Targets, int k, TKnnWMode WMode,
                                     double Param, const TVector* Query, double& Estimate, double& MeanDist);

// Agglomerative clustering of the rows of DataMat by the distances of CalcDistMat (DistMode;
// dmUserDef asks OnCalcDist, which stands in for DataMat's OnCalcDistance during the call).
// Dendrogram (3 columns, one row per merge: the two cluster identifiers merged and the new
// identifier n + s; 1..n are the objects), MergeDist (the distance of each merge) and NodePos
// (the position of each of the 2n - 1 nodes in a drawing) are resized where needed. The
// Lance-Williams update of Method (FlexParam clamped to 0.5..1.0 for cmFlexLink) uses the
// distances from before each merge. ProcStat grows by 1 per merge and FeedbackProc (not
// MathFeedBackProc) hears of each. Clears AbortMathProc and polls it before each merge: 0 done,
// -1 aborted (the results cleared to 0).
// Cost: the distances of all pairs of objects, n (n - 1) / 2 doubles (half an n x n matrix: 64 MB
// for 4000 objects), which the platform's work-buffer cache keeps for the next call up to n =
// 5,793 (workbuffers.h: at most 32 buffers, 128 MiB in all, for the whole process), so that
// repeated calls do not fault that memory in again; a host sees it as resident memory (95.5 MiB
// after 5000 objects). n (n - 1) / 2 distances, then per merge a pass over the slots and a
// scan of the row of each slot whose nearest later slot moved: about n^2 steps for typical data,
// n^3 at worst.
QELNUMORIX_EXPORT int AgglomClustering(TObject* Sender, TMatrix* DataMat, TDistMode DistMode, TClusterMethod Method,
                                       double FlexParam, TIntMatrix* Dendrogram, TVector* MergeDist, TVector* NodePos,
                                       TFeedbackProc FeedbackProc, const TOnCalcDistanceEvent& OnCalcDist);

}  // namespace qel
