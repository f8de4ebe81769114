#include "qel/platform/rtl/workbuffers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qel {
namespace {

// A large buffer given back serves the next request it fits, pages and all.
TEST(WorkBuffer, AReleasedBufferServesTheNextRequestItFits) {
  constexpr size_t kLarge = size_t{1} << 20;
  TWorkBuffer a(kLarge);
  EXPECT_GE(a.size(), kLarge);
  double* const kept = a.get();
  std::fill_n(kept, a.size(), 1.5);
  a.reset();
  EXPECT_FALSE(a);

  TWorkBuffer b(kLarge / 2);
  EXPECT_EQ(b.get(), kept);
  EXPECT_EQ(b.size(), kLarge);
  TWorkBuffer c(kLarge);
  EXPECT_NE(c.get(), kept);

  TWorkBuffer d = std::move(b);
  EXPECT_EQ(d.get(), kept);
  EXPECT_FALSE(b);
}

}  // namespace
}  // namespace qel
