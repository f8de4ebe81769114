/*
 * Checks that the counter of Qel_stringl_Unit is already non-zero when a test body runs, without
 * the test starting the unit itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "qel/base/Qel_qelcolors.h"
#include "qel/base/Qel_stringl.h"
#include "qel/platform/rtl/random.h"
#include "qel/platform/rtl/stringlist.h"

namespace qel {
namespace {

using namespace std::string_view_literals;

TEST(StringUnit, StartedByThePackage) { EXPECT_NE(Qel_stringl_Unit.Counter(), 0); }

}  // namespace
}  // namespace qel
