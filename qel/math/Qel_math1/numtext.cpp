/*
 * Converts integers and floating-point numbers to text and parses some of it back, without shared
 * mutable state. The power-of-two bases share one digit extractor, and the hex readers share a
 * strict parser followed by a byte assembler. The exponent and engineering formats edit the text
 * of the general number formatters, so they depend on its exact layout.
 */
#include "qel/math/Qel_math1/numtext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/Qel_stringl/format.h"
#include "qel/math/Qel_math1/rounding.h"
#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The low n digits of Value in base 2^Shift.
std::string PowerOfTwoDigits(int32_t Value, int n, int Shift) {
  // The unsigned copy shifts in zeros, so negative values show their bit pattern: -1 in 11 octal
  // digits is 37777777777, its top digit holding just two bits.
  const uint32_t v = static_cast<uint32_t>(Value);
  const uint32_t mask = (1u << Shift) - 1;
  std::string s(static_cast<size_t>(n), '0');
  for (int i = 0; i < n; ++i) {
    const int bit = i * Shift;
    // Shifting a 32-bit value by 32 or more is undefined.
    if (bit >= 32) break;
    s[static_cast<size_t>(n - 1 - i)] = kDigits[(v >> bit) & mask];
  }
  return s;
}

struct TRomanPair {
  int32_t Value;
  const char* Text;
};
// The subtractive pairs are entries of their own, which lets a greedy walk work. Values must
// ascend, because Roman starts at the last entry.
constexpr TRomanPair kRoman[13] = {{1, "I"},   {4, "IV"},  {5, "V"},    {9, "IX"},  {10, "X"},   {40, "XL"}, {50, "L"},
                                   {90, "XC"}, {100, "C"}, {400, "CD"}, {500, "D"}, {900, "CM"}, {1000, "M"}};

// Exact powers of a thousand for the groups -6 .. 4.
constexpr double kThousands[11] = {1e-18, 1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 1e0, 1e3, 1e6, 1e9, 1e12};
// The zero entry stands for the group without a letter; EEngStr skips it.
constexpr char kSILetters[11] = {'a', 'f', 'p', 'n', 'u', 'm', '\0', 'k', 'M', 'G', 'T'};

int SatAdd(int a, int b) { return static_cast<int>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX)); }

// Parses exactly 2 * N hex digits into N bytes in text order; false on any other text.
template <size_t N>
bool ParseHexBytes(std::string_view s, uint8_t (&Bytes)[N]) {
  if (s.size() != 2 * N) return false;
  // All characters are checked before any byte is written, so a failed parse leaves Bytes
  // untouched.
  for (size_t i = 0; i < 2 * N; ++i)
    if (!ascii::IsHexDigit(s[i])) return false;
  for (size_t i = 0; i < N; ++i)
    Bytes[i] = static_cast<uint8_t>((ascii::HexDigitValue(s[2 * i]) << 4) | ascii::HexDigitValue(s[2 * i + 1]));
  return true;
}

// Bytes in text order to the value: most significant first, or lowest address first.
template <class U, size_t N>
U BytesToBits(const uint8_t (&Bytes)[N], bool MostSignificantFirst) {
  // Each byte enters at the bottom and pushes earlier ones up, so the first one taken ends up most
  // significant.
  U v = 0;
  for (size_t i = 0; i < N; ++i) {
    const size_t k = MostSignificantFirst ? i : N - 1 - i;
    v = static_cast<U>((v << 8) | Bytes[k]);
  }
  return v;
}

}  // namespace

std::string Decimal(int32_t Value, uint8_t Digits) { return ZeroPaddedIntStr(Value, Digits); }

std::string Hex(int32_t Value, uint8_t Digits) { return FormatHexDigits(static_cast<uint32_t>(Value), Digits); }

std::string Octal(int32_t Value, uint8_t Digits) { return PowerOfTwoDigits(Value, std::clamp<int>(Digits, 1, 11), 3); }

std::string Bin(int32_t Value, uint8_t Digits) { return PowerOfTwoDigits(Value, std::clamp<int>(Digits, 1, 32), 1); }

std::string Roman(int32_t n) {
  std::string s;
  if (n < 1 || n >= 30000) return s;
  // 1994 takes M, CM, XC and IV, leaving 994, 94, 4 and 0.
  for (int i = 12; i >= 0; --i) {
    while (n >= kRoman[i].Value) {
      s += kRoman[i].Text;
      n -= kRoman[i].Value;
    }
  }
  return s;
}

int32_t StrToIntDefault(std::string_view s, int32_t Default) { return s.empty() ? Default : StrToIntDef(s, Default); }

std::string strf(double x, int Width, int Decimals) {
  if (Decimals != -2) return StrFixed(x, Width, Decimals);
  // Two extra characters make up for the two exponent digits erased below; the sum saturates for
  // extreme widths.
  std::string s = StrExp(x, SatAdd(Width, 2));
  const auto p = s.find('E');
  if (p != std::string::npos && s.size() == p + 6 && (s[p + 1] == '+' || s[p + 1] == '-')) {
    // An exponent such as +0100 loses non-zero digits in the cut, so the whole field becomes
    // asterisks.
    const bool fits = s[p + 2] == '0' && s[p + 3] == '0';
    s.erase(p + 2, 2);
    if (!fits) s.assign(s.size(), '*');
  }
  return s;
}

std::string EEngStr(double x, int Digits) {
  Digits = std::clamp(Digits, -9, 9);
  // One significant digit stands before the point, so d counts the others and keeps the sign that
  // selects the letter's place.
  const int d = std::abs(Digits) >= 2 ? (Digits > 0 ? Digits - 1 : Digits + 1) : 0;
  const int ad = std::abs(d);
  // Zero and non-finite values have no usable logarithm.
  if (x == 0 || !std::isfinite(x)) return strff(x, 1, ad);
  const bool neg = x < 0;
  const double a = std::fabs(x);
  // log10 is exact at powers of ten, so 1000 falls into the k group and not below it.
  const double l = std::log10(a);
  const int e = IntNeg(l);
  // The clamp keeps g inside both tables; 1e15 therefore stays in group 4 as 1000 T.
  const int g = std::clamp(IntNeg(l / 3), -6, 4);
  const double m = a / kThousands[g + 6];
  // Digits before the point use up decimals: 47000 with Digits = 3 has e = 4 and g = 1, leaving 2
  // - 1 = 1 decimal, "47.0k". The floor at 0 keeps strff from seeing a negative count.
  std::string text = strff(m, 1, std::max(ad - (e - 3 * g), 0));
  if (g != 0) {
    const char letter = kSILetters[g + 6];
    const auto dot = text.find('.');
    if (d < 0 && dot != std::string::npos)
      text[dot] = letter;
    else
      text += letter;
  }
  return neg ? "-" + text : text;
}

std::string MakeEFormat(double x, int Width, int Digits) {
  Digits = std::clamp(Digits, 2, 15);
  Width = std::clamp(Width, 8, 40);
  if (!std::isfinite(x)) return StrFixed(x, Width, 0);
  const std::string s = StrExp(x, Digits + 8);  // sign, d, '.', Digits - 1 digits, 'E', sign, 4 digits
  std::string t;
  t.reserve(static_cast<size_t>(Digits) + 8);
  t += s[0];
  t += "0.";
  t += s[1];
  // Digits - 1 digits remain after the point, so this count also copies the 'E'.
  t.append(s, 3, static_cast<size_t>(Digits));
  // All four exponent digits are read, so exponents of three digits stay correct.
  int e = std::atoi(s.c_str() + s.size() - 4);
  if (s[s.size() - 5] == '-') e = -e;
  // Moving the point one place left raises the exponent by one: 1.2345E+0003 becomes 0.12345E+04.
  // Zero keeps exponent 0.
  if (x != 0) ++e;
  t += e >= 0 ? '+' : '-';
  const int ae = std::abs(e);
  if (ae < 10) t += '0';
  t += std::to_string(ae);
  if (static_cast<int>(t.size()) < Width) t.insert(0, static_cast<size_t>(Width) - t.size(), ' ');
  return t;
}

std::string FPNumToHex(double x) {
  // Shifting the integer image makes the text independent of the machine's byte order; 1.0 gives
  // 3FF0000000000000.
  const uint64_t v = std::bit_cast<uint64_t>(x);
  std::string s(16, '0');
  for (int i = 0; i < 16; ++i) s[static_cast<size_t>(15 - i)] = kDigits[(v >> (4 * i)) & 0xF];
  return s;
}

std::string FPNumToHex(float x) {
  const uint32_t v = std::bit_cast<uint32_t>(x);
  std::string s(8, '0');
  for (int i = 0; i < 8; ++i) s[static_cast<size_t>(7 - i)] = kDigits[(v >> (4 * i)) & 0xF];
  return s;
}

double HexToDouble(std::string_view s) { return HexToDouble(s, true); }

double HexToDouble(std::string_view s, bool MostSignificantFirst) {
  uint8_t bytes[8];
  if (!ParseHexBytes(s, bytes)) throw EQELError("HexToDouble: invalid hex string \"" + std::string(s) + "\"");
  // "3FF0000000000000" gives 1.0 when read most significant first, as does "000000000000F03F" in
  // the other order.
  return std::bit_cast<double>(BytesToBits<uint64_t>(bytes, MostSignificantFirst));
}

float HexToSingle(std::string_view s) { return HexToSingle(s, true); }

float HexToSingle(std::string_view s, bool MostSignificantFirst) {
  uint8_t bytes[4];
  if (!ParseHexBytes(s, bytes)) throw EQELError("HexToSingle: invalid hex string \"" + std::string(s) + "\"");
  return std::bit_cast<float>(BytesToBits<uint32_t>(bytes, MostSignificantFirst));
}

}  // namespace qel
