#include "qel/base/Qel_stringl/scramble.h"

#include "qel/platform/rtl/random.h"

namespace qel {

namespace {

// Forward table and its inverse, indexed by byte. Zero until start-up fills them.
constinit uint8_t gScramble[256] = {};
constinit uint8_t gDescramble[256] = {};

std::string Substitute(std::string_view Str, const uint8_t (&Table)[256]) {
  std::string s(Str);
  for (char& c : s) c = static_cast<char>(Table[static_cast<unsigned char>(c)]);
  return s;
}

}  // namespace

void InitScramble(int32_t Seed) {
  SetRandSeed(Seed);
  bool used[256] = {};
  gScramble[0] = gDescramble[0] = 0;
  for (int i = 1; i <= 255; ++i) {
    // The generator has full period, so every value of 1..255 comes up and the loop ends.
    int v;
    do {
      v = Random(255) + 1;
    } while (used[v]);
    used[v] = true;
    gScramble[i] = static_cast<uint8_t>(v);
    gDescramble[v] = static_cast<uint8_t>(i);
  }
}

std::string Scramble(std::string_view Str) { return Substitute(Str, gScramble); }

std::string DeScramble(std::string_view Str) { return Substitute(Str, gDescramble); }

}  // namespace qel
