/*
 * Checks the ASCII character functions against plain search strings for all 256 byte values. Each
 * pass first derives the expected classes from the strings, then compares the functions' answers
 * with them, printing the byte's number on a failure.
 */
#include "qel/platform/rtl/chars.h"

#include <gtest/gtest.h>

#include <string_view>

namespace qel {
namespace {

// char is signed here: bytes above 127 arrive as negative values and must fall in no class.
TEST(AsciiClasses, EveryByteFallsInExactlyItsClasses) {
  // A string_view made from a literal leaves out the closing NUL, so byte 0 is found in none of
  // these strings.
  constexpr std::string_view kDigits = "0123456789";
  constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
  constexpr std::string_view kHex = "0123456789ABCDEFabcdef";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool digit = kDigits.find(c) != std::string_view::npos;
    const bool upper = kUpper.find(c) != std::string_view::npos;
    const bool lower = kLower.find(c) != std::string_view::npos;
    const auto hex = kHex.find(c);
    EXPECT_EQ(ascii::IsDigit(c), digit) << b;
    EXPECT_EQ(ascii::IsLetter(c), upper || lower) << b;
    EXPECT_EQ(ascii::IsLetterOrDigit(c), upper || lower || digit) << b;
    EXPECT_EQ(ascii::IsHexDigit(c), hex != std::string_view::npos) << b;
    // 'A' sits at index 10 and is worth 10; 'a' sits at index 16, so 6 comes off to give 10 too.
    EXPECT_EQ(ascii::HexDigitValue(c), hex == std::string_view::npos ? -1 : int(hex < 16 ? hex : hex - 6)) << b;
    EXPECT_EQ(ascii::IsIdentStart(c), upper || lower || c == '_') << b;
    EXPECT_EQ(ascii::IsIdentChar(c), upper || lower || digit || c == '_') << b;
    EXPECT_EQ(ascii::ToUpper(c), lower ? static_cast<char>(b - 32) : c) << b;
    EXPECT_EQ(ascii::ToLower(c), upper ? static_cast<char>(b + 32) : c) << b;
  }
}

}  // namespace
}  // namespace qel
