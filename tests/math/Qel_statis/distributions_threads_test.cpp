// KSPValue's exact branch with its products on the worker pool.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_statis/distributions.h"
#include "tests/support/child.h"
#include "tests/support/cpu_levels.h"
#include "tests/support/fork_host.h"
#include "tests/support/matrix_cells.h"
#include "tests/support/one_processor.h"
#include "tests/support/sanitizers.h"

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

// Against the matrix power in long double (tools/gen_ks_refs.py): within 6.1e-14 at n = 10^4,
// where the products run on the pool.
TEST(KSPValueThreads, ExactBranchAgainstLongDoubleReference) {
  const KSRecord rows[] = {
#include "tests/math/Qel_statis/ks_large_refs.inc"
  };
  for (const KSRecord& r : rows) {
    if (2 * static_cast<int>(r.n * r.d) + 1 >= 128) {
      EXPECT_NEAR(KSPValue(r.n, r.d), r.p, 6.1e-14) << "n " << r.n << " d " << r.d;
    }
  }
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

// A host that forks while its other threads loop products gets children that compute: each
// child forms a product in a large work buffer and a p-value from the kept KS matrices, and
// ends (one that blocks is killed after 30 s and counts as failed). The products are small, so
// the threads are often inside the locks of the work-buffer cache and of the KS matrices.
// Not under AddressSanitizer: its allocator takes no fork handlers, so a child forked while a
// looping thread allocates can block in its own first allocation.
#ifndef QEL_TEST_ASAN
TEST(KSPValueThreads, AChildForkedWhileThreadsLoopProductsFinishes) {
  TMatrix a, b;
  qeltest::FillRandom(a, 2, 128, 1);
  qeltest::FillRandom(b, 128, 2, 2);
  TMatrix want;
  ASSERT_TRUE(a.Multiply(&b, &want));
  const double p = KSPValue(5, 0.3);
  std::atomic<bool> stop{false};
  std::vector<std::thread> loops;
  for (int t = 0; t < 4; ++t)
    loops.emplace_back([&, t] {
      TMatrix x, y, c;
      qeltest::FillRandom(x, 2, 128, 1);
      qeltest::FillRandom(y, 128, 2, 2);
      while (!stop.load(std::memory_order_relaxed)) {
        if (t % 2 == 0) {
          x.Multiply(&y, &c);
        } else {
          KSPValue(1, 0.5);  // a 1 x 1 matrix: little else than the kept matrices' lock
        }
      }
    });
  int failed = 0;
  for (int child = 0; child < 20; ++child) {
    const auto r = qeltest::InChildWithin(
        [&] {
          TMatrix c;
          return a.Multiply(&b, &c) && qeltest::SameBits(qeltest::CellsOf(c), qeltest::CellsOf(want)) &&
                         KSPValue(5, 0.3) == p
                     ? 0
                     : 1;
        },
        30);
    if (r != 0) ++failed;
  }
  stop = true;
  for (std::thread& t : loops) t.join();
  EXPECT_EQ(failed, 0);
}
#endif

// The locks of the kept KS matrices and of the work-buffer cache have their fork handlers from
// the libraries' load on, before the host's: a host whose own prepare handler takes its lock H,
// and whose thread holds H while it asks for p-values or products, gets forks that return.
TEST(KSPValueThreads, AForkReturnsWhileAThreadComputesUnderTheHostsLock) {
  TMatrix a, b, c;
  qeltest::FillRandom(a, 200, 200, 1);
  qeltest::FillRandom(b, 200, 200, 2);
  struct Case {
    std::string call;
    std::function<void()> work;
  };
  const Case cases[] = {
      {"KSPValue", [] { KSPValue(1, 0.5); }},
      {"product of 200 x 200", [&] { a.Multiply(&b, &c); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    qeltest::ExpectZeroInFreshProcess([&k] { return qeltest::ForksWhileAThreadWorksUnderTheHostsLock(k.work); });
  }
}

}  // namespace
}  // namespace qel
