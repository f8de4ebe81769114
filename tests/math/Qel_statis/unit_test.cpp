/*
 * Pins the numeric values behind the significance-level enumerators and a few others, and checks
 * that a statistics error can be caught as an EQELError with its message intact.
 */
#include <gtest/gtest.h>

#include "qel/math/Qel_statis.h"

namespace qel {
namespace {

TEST(StatisUnit, SignificanceLevelsAndTheirValues) {
  EXPECT_EQ(NUMERICSIGNIFLEVEL[Dot20], 0.2);
  EXPECT_EQ(NUMERICSIGNIFLEVEL[Dot15], 0.15);
  EXPECT_EQ(NUMERICSIGNIFLEVEL[Dot10], 0.1);
  EXPECT_EQ(NUMERICSIGNIFLEVEL[Dot05], 0.05);
  EXPECT_EQ(NUMERICSIGNIFLEVEL[Dot01], 0.01);
  const TSignifLevelEx ex[] = {Dot001, Dot002, Dot005, Dot010, Dot020, Dot050, Dot100, Dot200, Dot500};
  const double want[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5};
  for (int i = 0; i < 9; ++i) {
    // These enumerators must count up from 0 without gaps, because each one serves directly as the
    // index into NUMERICSIGLEVEL.
    EXPECT_EQ(ex[i], i);
    EXPECT_EQ(NUMERICSIGLEVEL[ex[i]], want[i]);
  }
  EXPECT_EQ(ttHeteroScedastic, 2);
  EXPECT_EQ(rmRR, 2);
  EXPECT_EQ(scmStandardize, 1);
}

TEST(StatisUnit, ErrorsBelongToTheFamily) {
  try {
    throw EQELStatisError("DeanDixonTest: too few data");
  } catch (const EQELError& e) {
    EXPECT_EQ(e.Message(), "DeanDixonTest: too few data");
  }
}

}  // namespace
}  // namespace qel
