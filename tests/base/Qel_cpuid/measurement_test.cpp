/*
 * Checks processor count, divider flag and clock measurement on the machine running the test. The
 * speed must be finite and positive on x86-64 and 0 elsewhere, and policy and nice value are read
 * before and after it.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <cerrno>
#include <cmath>

#include "qel/base/Qel_cpuid.h"

namespace qel {
namespace {

TEST(CpuMeasurement, CountAndDivider) {
  EXPECT_GE(CPU_Count(), 1);
  EXPECT_FALSE(CPU_FDIVBugPresent());
}

TEST(CpuMeasurement, Speed) {
  EXPECT_EQ(CPU_Speed(0), 0.0f);
  const int policy = ::sched_getscheduler(0);
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, 0);
  const float mhz = CPU_Speed(20);
#if defined(__x86_64__)
  EXPECT_TRUE(std::isfinite(mhz));
  EXPECT_GT(mhz, 0.0f);
#else
  EXPECT_EQ(mhz, 0.0f);
#endif
  // The measurement leaves the scheduling of the process alone.
  EXPECT_EQ(::sched_getscheduler(0), policy);
  EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), nice);
}

}  // namespace
}  // namespace qel
