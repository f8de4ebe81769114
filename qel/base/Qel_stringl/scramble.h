// Scrambling: a reversible byte substitution. The tables are process-wide; start-up fills them
// with InitScramble(ScrambleStartupSeed).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qel/base/qelfundix_export.h"

namespace qel {

inline constexpr int32_t ScrambleStartupSeed = 1931452787;

// Re-seeds the process-wide random generator with Seed and draws a permutation of 1..255
// (0 stays 0) and its inverse.
QELFUNDIX_EXPORT void InitScramble(int32_t Seed);
QELFUNDIX_EXPORT std::string Scramble(std::string_view Str);
QELFUNDIX_EXPORT std::string DeScramble(std::string_view Str);

}  // namespace qel
