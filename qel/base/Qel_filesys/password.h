// Pronounceable passwords, drawn from the operating system's secure random source.
#pragma once

#include <string>

#include "qel/base/qelfundix_export.h"

namespace qel {

// N clamped to 4 .. 14 characters: alternating consonants and vowels (a leading vowel when N is
// odd) with a two-digit number inserted after the sixth letter (appended to shorter words).
QELFUNDIX_EXPORT std::string InventPassword(int N);
// InventPassword(N), then among its first N characters (N as passed): with MixedCase each
// lower-case letter becomes upper case with probability 1/2; with SpecialChars each character
// is replaced with probability 1/5 by one of "_!$%#=" or a digit, all 16 equally likely.
QELFUNDIX_EXPORT std::string InventPassword(int N, bool MixedCase, bool SpecialChars);

}  // namespace qel
