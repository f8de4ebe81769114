#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "qel/base/Qel_filesys.h"
#include "qel/platform/rtl/random.h"

namespace qel {
namespace {

constexpr std::string_view kVowels = "aeiouy";
constexpr std::string_view kConsonants = "bcdfghjklmnpqrstvwxz";

bool In(std::string_view Set, char C) { return Set.find(C) != std::string_view::npos; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Letters alternate consonant and vowel (a leading vowel for odd N), two digits after the
// sixth letter or at the end.
bool WellFormed(const std::string& P, int N) {
  if (static_cast<int>(P.size()) != N) return false;
  const size_t letters = static_cast<size_t>(N - 2);
  const size_t at = letters < 6 ? letters : 6;
  if (!IsDigit(P[at]) || !IsDigit(P[at + 1])) return false;
  const std::string word = P.substr(0, at) + P.substr(at + 2);
  const size_t odd = word.size() % 2;
  if (odd == 1 && !In(kVowels, word[0])) return false;
  for (size_t i = odd; i < word.size(); i += 2)
    if (!In(kConsonants, word[i]) || !In(kVowels, word[i + 1])) return false;
  return true;
}

TEST(Password, Lengths) {
  struct {
    int N;
    int Length;
  } const cases[] = {{3, 4}, {-7, 4}, {4, 4}, {5, 5}, {8, 8}, {9, 9}, {13, 13}, {14, 14}, {20, 14}};
  for (const auto& c : cases)
    for (int i = 0; i < 50; ++i) {
      const std::string p = InventPassword(c.N);
      ASSERT_TRUE(WellFormed(p, c.Length)) << c.N << " " << p;
    }
}

TEST(Password, DrawsAreSpreadEvenly) {
  // Every vowel, consonant and two-digit number turns up; none dominates.
  std::array<int, 256> seen{};
  std::array<int, 100> numbers{};
  for (int i = 0; i < 4000; ++i) {
    const std::string p = InventPassword(8);
    for (int k = 0; k < 6; ++k) ++seen[static_cast<unsigned char>(p[k])];
    ++numbers[(p[6] - '0') * 10 + (p[7] - '0')];
  }
  for (char c : kVowels) EXPECT_GT(seen[static_cast<unsigned char>(c)], 1500) << c;     // expected 2000
  for (char c : kConsonants) EXPECT_GT(seen[static_cast<unsigned char>(c)], 400) << c;  // expected 600
  for (int n = 0; n < 100; ++n) {
    EXPECT_GT(numbers[n], 10) << n;  // expected 40
    EXPECT_LT(numbers[n], 90) << n;
  }
}

TEST(Password, NotFromTheReproducibleGenerator) {
  // The process-wide generator repeats itself after a reseed; a password must not.
  const int32_t seed = RandSeed();
  SetRandSeed(12345);
  const std::string a = InventPassword(14, true, true);
  SetRandSeed(12345);
  const std::string b = InventPassword(14, true, true);
  SetRandSeed(seed);
  EXPECT_NE(a, b);
}

TEST(Password, MixedCaseAndSpecials) {
  int upper = 0, special = 0, total = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string p = InventPassword(10, true, false);
    ASSERT_EQ(p.size(), 10u);
    for (char c : p) upper += (c >= 'A' && c <= 'Z');
    const std::string s = InventPassword(10, false, true);
    for (char c : s) special += In("_!$%#=", c);
    total += 10;
  }
  // Half of 8 letters turn upper case; a fifth of the characters are replaced, 6 of 16 by a sign.
  EXPECT_NEAR(upper / 2000.0, 4.0, 0.3);
  EXPECT_NEAR(special / static_cast<double>(total), 0.2 * 6 / 16, 0.015);
  // Only the first N characters (N as passed) are changed.
  for (int i = 0; i < 200; ++i) {
    const std::string p = InventPassword(2, true, true);
    ASSERT_EQ(p.size(), 4u);
    ASSERT_TRUE(IsDigit(p[2]) && IsDigit(p[3])) << p;
    EXPECT_TRUE(In(kConsonants, p[0]) || In(kConsonants, static_cast<char>(p[0] | 0x20)) ||
                In("_!$%#=0123456789", p[0]));
  }
  EXPECT_EQ(InventPassword(0, true, true).size(), 4u);
  EXPECT_EQ(InventPassword(30, true, true).size(), 14u);
}

}  // namespace
}  // namespace qel
