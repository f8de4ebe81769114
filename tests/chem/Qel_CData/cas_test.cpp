/*
 * Exercises CAS registry numbers held as plain integers whose last decimal digit is the check
 * digit. The cases cover validating that digit, placing the hyphens and parsing text back,
 * including what a failed parse leaves in its output.
 */
#include <gtest/gtest.h>

#include <string>

#include "qel/chem/Qel_CData.h"

namespace qel {
namespace {

// The other digits are weighted 1, 2, 3 and so on from the right: 7732185 gives 8 + 2 + 6 + 12 +
// 35 + 42 = 105, whose last digit is 5.
TEST(CASNumbers, CheckDigit) {
  const struct {
    int32_t n;
    bool ok;
  } cases[] = {{7732185, true}, {7732186, false}, {50000, true}, {50001, false},
               {0, true},       {5, false},       {71432, true}, {-7732185, false}};
  for (const auto& c : cases) EXPECT_EQ(CheckCASNr(c.n), c.ok) << c.n;
}

TEST(CASNumbers, Format) {
  EXPECT_EQ(FormatCASNr(7732185), "7732-18-5");
  EXPECT_EQ(FormatCASNr(50000), "50-00-0");
  EXPECT_EQ(FormatCASNr(0), "0-00-0");
  EXPECT_EQ(FormatCASNr(123), "0-12-3");
  EXPECT_EQ(FormatCASNr(2147483647), "2147483-64-7");
}

TEST(CASNumbers, ParseText) {
  const struct {
    const char* text;
    bool ok;
    int32_t n;  // value of n afterwards (it starts at -1)
  } cases[] = {
      {"  50-00-0  ", true, 50000}, {"50-00-0", true, 50000}, {"7732-18-5", true, 7732185},
      {"50-00-1", false, 50001},    {"50-000", false, -1},    {"5-000-0", false, -1},
      {"50-00-00", false, -1},      {"50--00-0", false, -1},  {"", false, -1},
      {"50-0a-0", false, 500},      {"\t50-00-0", false, 0},  {"99999999999-00-0", false, 2147483647},
      {"1-2-3-4", false, -1},
  };
  for (const auto& c : cases) {
    // A failed parse may still write n: a wrong check digit leaves 50001, while misplaced hyphens
    // leave the -1.
    int32_t n = -1;
    EXPECT_EQ(ConvertStrToCASNr(c.text, n), c.ok) << c.text;
    EXPECT_EQ(n, c.n) << c.text;
  }
}

}  // namespace
}  // namespace qel
