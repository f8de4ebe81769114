#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix.h"

namespace qel {
namespace {

TEST(QelBaseGlobals, StateAfterStartUp) {
  EXPECT_LT(Qel_qelbase_Unit.Counter(), 0);  // the package load ran the unit
  EXPECT_EQ(ProcStat.load(), 0.0);
  EXPECT_EQ(LastProcStat, 0.0);
  EXPECT_FALSE(AbortMathProc.load());
  EXPECT_EQ(MathFeedBackProc, nullptr);
}

TEST(QelBaseGlobals, SecondPackageLoadKeepsProgress) {
  ProcStat = 5.0;
  qelfundix_Initialize();  // as a second package requiring qelfundix would
  EXPECT_EQ(ProcStat.load(), 5.0);
  qelfundix_Finalize();
  EXPECT_EQ(ProcStat.load(), 5.0);
  EXPECT_LT(Qel_qelbase_Unit.Counter(), 0);
  ProcStat = 0.0;
}

}  // namespace
}  // namespace qel
