/*
 * Checks that scrambling is reversible and fixed by its seed. InitScramble prepares state that
 * later Scramble and DeScramble calls share, and it moves the random generator, whose seed the
 * fixture saves and restores.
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

// Scrambling

class ScrambleTest : public ::testing::Test {
 protected:
  void SetUp() override { saved = RandSeed(); }
  void TearDown() override { SetRandSeed(saved); }
  static std::string AllBytes() {
    std::string s;
    for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
    return s;
  }
  int32_t saved = 0;
};

TEST_F(ScrambleTest, PermutationReversibleAndSeeded) {
  InitScramble(123);
  const int32_t after = RandSeed();
  const std::string all = AllBytes();
  const std::string s = Scramble(all);
  EXPECT_EQ(s[0], '\0');
  std::string sorted = s;
  // Compares unsigned because char may be signed, which would sort 0x80 to 0xFF ahead of 0 and
  // never match AllBytes.
  std::sort(sorted.begin(), sorted.end(), [](char a, char b) { return uint8_t(a) < uint8_t(b); });
  EXPECT_EQ(sorted, all);  // a permutation
  EXPECT_NE(s, all);
  EXPECT_EQ(DeScramble(s), all);
  EXPECT_EQ(DeScramble(Scramble("Gr\xFC\xDF"
                                "e")),
            "Gr\xFC\xDF"
            "e");
  SetRandSeed(999);
  InitScramble(123);  // the generator is re-seeded: same tables, same state after
  EXPECT_EQ(RandSeed(), after);
  EXPECT_EQ(Scramble(all), s);
  InitScramble(124);
  EXPECT_NE(Scramble(all), s);
  // TearDown restores only the generator's seed, so the startup scrambling has to be set up again
  // here.
  InitScramble(ScrambleStartupSeed);
}

}  // namespace
}  // namespace qel
