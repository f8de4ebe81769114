/*
 * Builds a password from random consonant-vowel pairs and a two-digit number. The longer overload
 * starts from that result and changes characters in place, so the length stays the same.
 */
#include "qel/base/Qel_filesys/password.h"

#include <algorithm>
#include <string_view>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/platform/rtl/chars.h"
#include "qel/platform/sys/securerandom.h"

namespace qel {

namespace {

constexpr std::string_view kVowels = "aeiouy";
constexpr std::string_view kConsonants = "bcdfghjklmnpqrstvwxz";
constexpr std::string_view kSpecials = "_!$%#=0123456789";

char Pick(std::string_view From) { return From[SecureRandomBelow(static_cast<uint32_t>(From.size()))]; }

}  // namespace

std::string InventPassword(int N) {
  N = std::clamp(N, 4, 14);
  std::string s;
  if (N % 2 == 1) s += Pick(kVowels);
  // The pairs leave room for the two digits: N = 9 gives one leading vowel, three pairs and the
  // number, 1 + 6 + 2 = 9.
  for (int i = 0; i < N / 2 - 1; ++i) {
    s += Pick(kConsonants);
    s += Pick(kVowels);
  }
  const auto number = static_cast<int32_t>(SecureRandomBelow(100));
  s.insert(std::min<size_t>(6, s.size()), ZeroPaddedIntStr(number, 2));
  return s;
}

std::string InventPassword(int N, bool MixedCase, bool SpecialChars) {
  std::string s = InventPassword(N);
  // N is the caller's value here, not the clamped one: 2 still yields four characters, of which
  // the first two may change.
  const size_t n = N < 0 ? 0 : std::min(s.size(), static_cast<size_t>(N));
  for (size_t i = 0; i < n; ++i) {
    if (MixedCase && ascii::IsLower(s[i]) && SecureRandomBelow(2) == 1) s[i] = ascii::ToUpper(s[i]);
    if (SpecialChars && SecureRandomBelow(5) == 0) s[i] = Pick(kSpecials);
  }
  return s;
}

}  // namespace qel
