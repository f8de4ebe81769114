#include "qel/base/Qel_streams/textscan.h"

#include <algorithm>
#include <cstdint>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/base/Qel_streams/internal/bytesource.h"
#include "qel/base/Qel_streams/internal/lines.h"
#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

using namespace streams_internal;

namespace {

bool IsLineEndChar(char C) { return C == '\r' || C == '\n'; }

enum CharClass : uint8_t { ccSep, ccSign, ccBlank, ccDigit, ccE, ccOther };

// The float scanner's transitions with the stream's differences: an exponent marker or sign
// followed by anything but what may come next fails. 0 marks "E" (6 or 9 by AllowExp).
constexpr int8_t kNext[9][6] = {
    {},                       // unused
    {4, 2, 1, 3, -1, -1},     // 1 start
    {4, -1, -1, 3, -1, -1},   // 2 after sign
    {4, 9, 9, 3, 0, 9},       // 3 integer digits
    {-1, 9, 9, 5, 0, 9},      // 4 after separator
    {-1, 9, 9, 5, 0, 9},      // 5 fraction digits
    {-1, 7, -1, 8, -1, -1},   // 6 after E
    {-1, -1, -1, 8, -1, -1},  // 7 after exponent sign
    {9, 9, 9, 8, 9, 9},       // 8 exponent digits
};

constexpr int kMaxExponentText = 4200;

CharClass Classify(char C, int DecPChar) {
  if (ascii::IsDigit(C)) return ccDigit;
  switch (C) {
    case '.': return (DecPChar == 1 || DecPChar == 3) ? ccSep : ccOther;
    case ',': return (DecPChar == 2 || DecPChar == 3) ? ccSep : ccOther;
    case '+':
    case '-': return ccSign;
    case ' ':
    case '\t':
    case '\n':
    case '\r': return ccBlank;
    case 'E':
    case 'e': return ccE;
    default: return ccOther;
  }
}

}  // namespace

std::string ReadLnStream(TStream* Stream, bool& Eos, int EOLMode) {
  std::string line;
  Eos = false;
  TStreamByteSource src(Stream);
  char c = 0;
  for (;;) {
    const char prev = c;
    if (!src.Next(c)) {
      Eos = true;
      return line;
    }
    line += c;
    if (EndsLine(EOLMode, c, prev)) break;
  }
  for (int i = 0; i < 2 && !line.empty() && IsLineEndChar(line.back()); ++i) line.pop_back();
  return line;
}

bool FindInStream(TStream* Stream, Byte Value) {
  TStreamByteSource src(Stream);
  return src.SkipThrough(static_cast<char>(Value));
}

std::string ReadStreamUntil(TStream* Stream, std::string_view Pattern, int& Code) {
  Code = -1;
  const std::string pattern = LowerCase(Pattern);
  std::string text;
  if (pattern.empty()) return ReadRest(Stream);
  // Byte by byte up to the end of the first match, so the stream stops right after it whether
  // or not it can seek; a match can only end on the pattern's last character.
  const char last = pattern.back();
  const size_t m = pattern.size();
  TStreamByteSource src(Stream);
  char c = 0;
  while (src.Next(c)) {
    text += c;
    if (ascii::ToLower(c) != last || text.size() < m) continue;
    if (SameText(std::string_view(text).substr(text.size() - m), pattern)) {
      Code = 0;
      break;
    }
  }
  return text;
}

Integer ScanStreamDecimal(TStream* Stream) {
  TStreamByteSource src(Stream);
  char c = 0;
  bool ok = false;
  do {
    ok = src.Next(c);
  } while (ok && (c == ' ' || c == '\n' || c == '\r'));
  if (!ok) return 0;
  const bool neg = c == '-';
  if (c == '-' || c == '+') ok = src.Next(c);
  uint32_t value = 0;
  while (ok && ascii::IsDigit(c)) {
    value = value * 10u + static_cast<uint32_t>(c - '0');
    ok = src.Next(c);
  }
  return static_cast<int32_t>(neg ? 0u - value : value);
}

Double ScanStreamFPNum(TStream* Stream, bool AllowExp, int DecPChar) {
  TStreamByteSource src(Stream);
  std::string number;
  int64_t exponent = 0;  // saturates above the limit; only its size matters
  int state = 1;
  while (state >= 1 && state <= 8) {
    char c = 0;
    const bool got = src.Next(c);
    const CharClass cls = got ? Classify(c, DecPChar) : ccOther;
    int next = kNext[state][cls];
    if (next == 0) next = AllowExp ? 6 : 9;
    if (cls == ccDigit && next == 8) {
      if (state == 6 || state == 7) exponent = 0;
      exponent = std::min<int64_t>(exponent * 10 + (c - '0'), kMaxExponentText + 1);
    }
    state = next;
    // Blanks never become part of the number text.
    if (state >= 1 && state <= 8 && exponent <= kMaxExponentText && static_cast<unsigned char>(c) > 32)
      number += c == ',' ? '.' : ascii::ToUpper(c);
  }
  if (state != 9) return 0.0;
  // The text now holds only what the string scanner accepts whole; it converts and clamps.
  int pos = 1;
  return ScanFloatInString(number, true, dsDot, pos);
}

int64_t CountLinesInStream(TStream* Stream) {
  int64_t lines = 0;
  char buf[65536];
  for (;;) {
    const int64_t n = Stream->Read(buf, sizeof buf);
    if (n <= 0) break;
    lines += std::count(buf, buf + n, '\n');
  }
  return lines;
}

}  // namespace qel
