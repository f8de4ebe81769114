// Tests of whether groups differ: chi-square tests of contingency tables and binned
// distributions, the median test, Bartlett's and Levene's tests of equal variances, one-way
// analysis of variance and Friedman's rank test. Statistics come back through the reference
// parameters; negative results are refusals. Sums of squares are formed from deviations, so a
// constant offset in the data does not change them.
#pragma once

#include <cstdint>

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

class TVector;
class TIntVector;
class TMatrix;

// Contingency tables are indexed [column][row] and carry their margins in the last column and
// row (the grand total in the last cell), as TDataTable::CreateContingencyTable makes them.

// Chi-square test of independence over the inner cells. 0 done; -1 fewer than 3 columns or
// rows, or columns of unequal length (chi2 = p = 0). A grand total of 0 gives chi2 0, p 1.
QELNUMORIX_EXPORT int32_t Chi2OfContTab(const TInt2DArray& table, double& chi2, double& p);
// Yates-corrected chi-square of a 2 x 2 table with margins (3 x 3); the correction stops at 0
// when |ad - bc| < N/2. 0 done; -1 not 3 x 3 (chi2 and p untouched for an empty table, else 0);
// -2 a margin is 0 (chi2 = p = 0).
QELNUMORIX_EXPORT int32_t Chi2OfContTabYates(const TInt2DArray& table, double& chi2, double& p);
// Chi-square comparison of the observed bins1 with the reference bins2, bins merged from the
// first on until the reference count of a group exceeds 5. 0 done; -1 lengths differ, -2 an
// empty array (n1 = n2 = 0 on both); -3 a distribution without counts (n1, n2 set; chi2, p, df
// untouched). A single group gives df 0 and p 1.
QELNUMORIX_EXPORT int32_t PerformChi2DistComp(const TIntArray& bins1, const TIntArray& bins2, double& chi2, double& p,
                                              int32_t& df, int32_t& n1, int32_t& n2);
// Median test of two samples against their common median: the plain and Yates chi-square of
// the group-by-side table and Fisher's two-sided probability (-1.0 when the exact test refuses
// the table). 0 done; -1 an empty sample; -2 the Yates step refused (chi2Yates = pYates = 0).
QELNUMORIX_EXPORT int32_t MedianTest(const TDoubleArray& data1, const TDoubleArray& data2, double& chi2, double& p,
                                     double& chi2Yates, double& pYates, double& pFisher);
// Bartlett's test: group i is data[i][0 .. n[i] - 1]. The p-value; -1.0 when data and n differ
// in length or an n[i] exceeds the length of data[i], -2.0 when an n[i] < 6 (chi2 untouched on
// both). Fewer than two groups give chi2 0 and p 1.
QELNUMORIX_EXPORT double BartlettTest(const TDouble2DArray& data, const TIntArray& n, double& chi2);
// Levene's test on the absolute deviations from the group means. The p-value; -4.0 lengths
// differ, -1.0 fewer than two groups, -2.0 no fewer groups than values (F untouched on these);
// -3.0 with F 0 when every deviation is 0. F is uc_MaxReal (p 0) when only the within-group
// variation is 0.
QELNUMORIX_EXPORT double LeveneTest(const TVector& data, const TIntVector& groups, double& F);
// One-way analysis of variance; codes, F and p as LeveneTest (outputs untouched on -4, -1, -2).
QELNUMORIX_EXPORT double Anova1F(const TVector& data, const TIntVector& groups, double& ssBetween, double& ssWithin,
                                 double& ssTotal, int32_t& dfBetween, int32_t& dfWithin, int32_t& dfTotal, double& F);
// Friedman's test with the columns as treatments and the rows as blocks, corrected for ties.
// The p-value; -1.0 for fewer than 3 columns (chi2 untouched). Rows that are all tied give
// chi2 0 and p 1.
QELNUMORIX_EXPORT double FriedmanTest(const TMatrix& data, double& chi2);

}  // namespace qel
