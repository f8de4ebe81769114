/*
 * Checks that CPU feature sets, the detected level, the level ceiling and the choice of a code
 * path agree with each other. The ceiling is shared state that both CpuFeatures and SelectCpuPath
 * depend on, so the tests that change it create a guard first.
 */
#include "qel/platform/rtl/cpu.h"

#include <gtest/gtest.h>

#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

// The three return different numbers, so calling the selected pointer shows which table entry was
// taken.
int Path1() { return 1; }
int Path2() { return 2; }
int Path3() { return 3; }

TEST(Cpu, LevelsNestAndDetectionIsConsistent) {
  EXPECT_EQ(kCpuV2 & kCpuV3, kCpuV2);
  EXPECT_EQ(kCpuV3 & kCpuV4, kCpuV3);
  for (int l = cpuBaseline; l < cpuX86V4; ++l) {
    const auto lower = CpuLevelAllows(static_cast<TCpuLevel>(l));
    const auto upper = CpuLevelAllows(static_cast<TCpuLevel>(l + 1));
    EXPECT_EQ(lower & upper, lower) << l;
  }
  const TCpuFeatures f = CpuFeaturesDetected();
  const TCpuLevel level = CpuLevelDetected();
  // Indexed by the level, so the order must follow the enum values from cpuBaseline up.
  const TCpuFeatures needs[] = {kCpuBaseline, kCpuV2, kCpuV3, kCpuV4};
  EXPECT_EQ(f & needs[level], needs[level]);
  // The top level has no next entry to read. Below it the next level must lack some feature, or
  // detection stopped too low.
  if (level < cpuX86V4) {
    EXPECT_NE(f & needs[level + 1], needs[level + 1]);
  }
  // Wide registers come only with the narrower ones.
  EXPECT_TRUE(!(f & cfAVX2) || (f & cfAVX));
  EXPECT_TRUE(!(f & cfAVX512F) || (f & cfAVX2));
}

TEST(Cpu, CeilingLimitsTheFeaturesAndThePaths) {
  qeltest::CpuCeilingGuard guard;
  const TCpuPath<int()> paths[] = {{kCpuV4, &Path1}, {kCpuV2 | cfPOPCNT, &Path2}, {kCpuBaseline, &Path3}};
  for (int l = cpuBaseline; l <= cpuX86V4; ++l) {
    const auto level = static_cast<TCpuLevel>(l);
    SetCpuLevelCeiling(level);
    EXPECT_EQ(CpuLevelCeiling(), level);
    EXPECT_EQ(CpuFeatures(), CpuFeaturesDetected() & CpuLevelAllows(level));
    const int expected = HasCpuFeatures(kCpuV4) ? 1 : HasCpuFeatures(kCpuV2) ? 2 : 3;
    EXPECT_EQ(SelectCpuPath(paths)(), expected) << l;
  }
  SetCpuLevelCeiling(cpuBaseline);
  EXPECT_EQ(CpuFeatures(), TCpuFeatures{0});
  EXPECT_EQ(SelectCpuPath(paths)(), 3);
  // The last path is the fallback, whatever it says it needs.
  const TCpuPath<int()> noBase[] = {{kCpuV2, &Path1}, {kCpuV4, &Path2}};
  // The ceiling is still at baseline, so neither entry's needs are met and the last one is
  // returned: 2, not 1.
  EXPECT_EQ(SelectCpuPath(noBase)(), 2);
}

TEST(Cpu, SetReturnsThePreviousCeiling) {
  qeltest::CpuCeilingGuard guard;
  SetCpuLevelCeiling(cpuX86V3);
  EXPECT_EQ(SetCpuLevelCeiling(cpuX86V2), cpuX86V3);
  EXPECT_EQ(SetCpuLevelCeiling(cpuX86V4), cpuX86V2);
}

}  // namespace
}  // namespace qel
