// KSPValue's exact branch with its products on the worker pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "qel/math/Qel_statis/distributions.h"
#include "tests/support/cpu_levels.h"
#include "tests/support/one_processor.h"

namespace qel {
namespace {

struct KSRecord {
  int32_t n;
  double d, p;
};
constexpr KSRecord kKSRecords[] = {
#include "tests/math/Qel_statis/ks_exact_record.inc"
};

// The record (tools/gen_statis_record.cpp ks) holds to the bit however the products are split:
// every cell is one running sum. All rows (m = 2 trunc(n d) + 1 up to 549) at the machine's CPU
// level; at the others (whose products are slower) those of m = 128 .. 160, the smallest split
// into blocks (the unthreaded tests take the ones below at every level).
TEST(KSPValueThreads, ExactBranchAsRecorded) {
  qeltest::ForEachCpuLevel([&](TCpuLevel level) {
    for (const KSRecord& r : kKSRecords) {
      const int m = 2 * static_cast<int>(r.n * r.d) + 1;
      if ((m >= 128 && m <= 160) || level == CpuLevelDetected()) {
        EXPECT_EQ(KSPValue(r.n, r.d), r.p) << "n " << r.n << " d " << r.d;
      }
    }
  });
}

// On one processor the products stay on the caller's thread, with the same cells.
TEST(KSPValueThreads, OneProcessorGivesTheRecord) {
  std::vector<double> got;
  ASSERT_TRUE(qeltest::OnOneProcessor([&] {
    for (const KSRecord& r : kKSRecords)
      if (r.n >= 3000 && r.n <= 5000) got.push_back(KSPValue(r.n, r.d));
  }));
  size_t i = 0;
  for (const KSRecord& r : kKSRecords) {
    if (r.n >= 3000 && r.n <= 5000) {
      EXPECT_EQ(got.at(i++), r.p) << "n " << r.n << " d " << r.d;
    }
  }
}

// Hosts asking from several threads at once: one call takes the matrices kept from the last,
// the others make their own; each gets its record.
TEST(KSPValueThreads, CallsFromSeveralThreads) {
  std::vector<KSRecord> rows;
  for (const KSRecord& r : kKSRecords)
    if (r.n >= 150 && r.n <= 5000) rows.push_back(r);
  std::vector<std::vector<double>> got(4);
  std::vector<std::thread> hosts;
  for (size_t t = 0; t < got.size(); ++t)
    hosts.emplace_back([&, t] {
      for (size_t k = 0; k < rows.size(); ++k) {
        const KSRecord& r = rows[(k + 5 * t) % rows.size()];
        got[t].push_back(KSPValue(r.n, r.d));
      }
    });
  for (std::thread& h : hosts) h.join();
  for (size_t t = 0; t < got.size(); ++t)
    for (size_t k = 0; k < rows.size(); ++k) {
      const KSRecord& r = rows[(k + 5 * t) % rows.size()];
      EXPECT_EQ(got[t][k], r.p) << "thread " << t << " n " << r.n << " d " << r.d;
    }
}

}  // namespace
}  // namespace qel
