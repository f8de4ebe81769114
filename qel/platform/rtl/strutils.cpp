/*
 * Byte-wise string helpers: 1-based editing, case folding, comparison, trimming, integer text
 * conversion and translation between Windows-1252 and UTF-8. The functions keep no state; apart
 * from Delete and Insert, which edit their argument in place, string results are new strings. The
 * integer readers all go through ParseInt and differ only in range and in how they report failure.
 * Both code page directions share one table for 0x80..0x9F, so a change to it affects them
 * together.
 */
#include "qel/platform/rtl/strutils.h"

#include <algorithm>
#include <charconv>

#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/exceptions.h"

namespace qel {

// Offset only moves the start of the search, and the result still counts from the start of S:
// Pos("b", "abcb", 3) searches from offset 2, finds offset 3 and returns 4.
int Pos(std::string_view SubStr, std::string_view S, int Offset) {
  if (SubStr.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
  const auto p = S.find(SubStr, static_cast<size_t>(Offset - 1));
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string Copy(std::string_view S, int Index, int Count) {
  // Raising Index to 1 does not shorten Count, so Copy("abc", -1, 2) gives "ab". A Count beyond
  // the end is cut by substr.
  if (Index < 1) Index = 1;
  if (Count <= 0 || static_cast<size_t>(Index) > S.size()) return {};
  return std::string(S.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(Count)));
}

void Delete(std::string& S, int Index, int Count) {
  // Unlike Copy, an Index below 1 is not raised but makes the call do nothing. The size test also
  // keeps erase from throwing for a start past the end.
  if (Index < 1 || Count <= 0 || static_cast<size_t>(Index) > S.size()) return;
  S.erase(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

void Insert(std::string_view Source, std::string& S, int Index) {
  const int n = static_cast<int>(S.size());
  // n + 1 is the append position. The clamp keeps the offset within 0 .. n, outside which
  // std::string::insert throws.
  Index = std::clamp(Index, 1, n + 1);
  S.insert(static_cast<size_t>(Index - 1), Source);
}

std::string StringOfChar(char Ch, int Count) {
  return Count > 0 ? std::string(static_cast<size_t>(Count), Ch) : std::string();
}

char UpCase(char Ch) { return ascii::ToUpper(Ch); }
char LoCase(char Ch) { return ascii::ToLower(Ch); }

std::string UpperCase(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = UpCase(c);
  return r;
}

std::string LowerCase(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = LoCase(c);
  return r;
}

int CompareStr(std::string_view A, std::string_view B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    // Bytes are compared unsigned; where char is signed, accented letters (0xC0 and up) would
    // otherwise sort before ASCII.
    const int d = int(static_cast<unsigned char>(A[i])) - int(static_cast<unsigned char>(B[i]));
    if (d != 0) return d;
  }
  // With an equal common part the shorter string sorts first, so "ab" comes before "abc" and an
  // empty string before everything else.
  return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

// Folds to upper case while AnsiCompareText folds to lower, so the characters between 'Z' and 'a'
// order differently: '_' (95) sorts after 'A' (65) here but before 'a' (97) there. A list sorted
// by one must not be searched with the other.
int CompareText(std::string_view A, std::string_view B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    const int d = int(static_cast<unsigned char>(UpCase(A[i]))) - int(static_cast<unsigned char>(UpCase(B[i])));
    if (d != 0) return d;
  }
  return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

bool SameText(std::string_view A, std::string_view B) { return A.size() == B.size() && CompareText(A, B) == 0; }

char AnsiUpCase(char Ch) {
  const auto c = static_cast<unsigned char>(Ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  // Upper and lower case lie 32 apart here, except that 0xF7 is the division sign, not a letter.
  // 0xFF is left to the switch because 0xFF - 32 is 0xDF, the sharp s.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);  // š
    case 0x9C: return static_cast<char>(0x8C);  // œ
    case 0x9E: return static_cast<char>(0x8E);  // ž
    case 0xFF: return static_cast<char>(0x9F);  // ÿ
    default: return Ch;
  }
}

char AnsiLoCase(char Ch) {
  const auto c = static_cast<unsigned char>(Ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  // Mirror of the range in AnsiUpCase; 0xD7 is the multiplication sign and 0xDF, having no
  // one-byte partner, stays as it is.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
  switch (c) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return Ch;
  }
}

std::string AnsiUpperCase(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = AnsiUpCase(c);
  return r;
}

std::string AnsiLowerCase(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = AnsiLoCase(c);
  return r;
}

int AnsiCompareText(std::string_view A, std::string_view B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    const int d = int(static_cast<unsigned char>(AnsiLoCase(A[i]))) - int(static_cast<unsigned char>(AnsiLoCase(B[i])));
    if (d != 0) return d;
  }
  return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

int AnsiCompareStr(std::string_view A, std::string_view B) {
  const int d = AnsiCompareText(A, B);
  // The tie break gives strings that differ only in case a fixed order: "A" and "a" tie in the
  // first comparison, then 65 < 97 puts "A" first.
  return d != 0 ? d : CompareStr(A, B);
}

bool AnsiSameText(std::string_view A, std::string_view B) { return A.size() == B.size() && AnsiCompareText(A, B) == 0; }

std::string TrimLeft(std::string_view S) {
  size_t i = 0;
  while (i < S.size() && static_cast<unsigned char>(S[i]) <= ' ') ++i;
  return std::string(S.substr(i));
}

std::string TrimRight(std::string_view S) {
  size_t n = S.size();
  while (n > 0 && static_cast<unsigned char>(S[n - 1]) <= ' ') --n;
  return std::string(S.substr(0, n));
}

// The temporary from TrimRight lives until the whole expression ends, so the view TrimLeft takes
// of it stays valid.
std::string Trim(std::string_view S) { return TrimLeft(TrimRight(S)); }

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

std::string IntToHex(uint64_t Value, int Digits) {
  static const char hex[] = "0123456789ABCDEF";
  std::string r;
  // The do loop runs at least once, so 0 still yields one digit. Digits is a minimum: 0x1F with 4
  // gives "001F", while longer values are never cut.
  do {
    r.insert(r.begin(), hex[Value & 0xF]);
    Value >>= 4;
  } while (Value != 0);
  if (static_cast<int>(r.size()) < Digits) r.insert(0, static_cast<size_t>(Digits) - r.size(), '0');
  return r;
}

// Decimal or $hex text with optional sign and surrounding blanks, in 64 bits.
static bool ParseInt(std::string_view S, int64_t lo, int64_t hi, int64_t& out) {
  std::string t = Trim(S);
  std::string_view v = t;
  bool neg = false;
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
    neg = v[0] == '-';
    v.remove_prefix(1);
  }
  int base = 10;
  if (!v.empty() && v[0] == '$') {
    base = 16;
    v.remove_prefix(1);
  } else if (v.size() > 1 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    base = 16;
    v.remove_prefix(2);
  }
  // A lone sign or a bare prefix such as "$" has no digits and is refused.
  if (v.empty()) return false;
  uint64_t mag = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), mag, base);
  // The whole rest must be consumed, so "12a" and "1 2" fail. from_chars takes no sign for an
  // unsigned value, which also refuses "--5".
  if (ec != std::errc() || p != v.data() + v.size()) return false;
  if (neg) {
    // The magnitude may reach -lo. Adding 1 before negating avoids overflow when lo is INT64_MIN:
    // for INT32_MIN it gives 2147483647 + 1 = 2147483648.
    if (mag > static_cast<uint64_t>(-(lo + 1)) + 1) return false;
    out = mag == 0 ? 0 : static_cast<int64_t>(0 - mag);
  } else {
    // Hex text obeys the same limit as decimal: "$FFFFFFFF" does not fit a 32-bit read.
    if (mag > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(mag);
  }
  return true;
}

bool TryStrToInt(std::string_view S, int32_t& Value) {
  int64_t v = 0;
  // The result goes to a local first, so Value keeps its old content when this returns false.
  if (!ParseInt(S, INT32_MIN, INT32_MAX, v)) return false;
  Value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::string_view S) {
  int32_t v = 0;
  if (!TryStrToInt(S, v)) throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
  return v;
}

int64_t StrToInt64(std::string_view S) {
  int64_t v = 0;
  if (!ParseInt(S, INT64_MIN, INT64_MAX, v))
    throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
  return v;
}

int32_t StrToIntDef(std::string_view S, int32_t Default) {
  int32_t v = 0;
  // Default also covers numbers out of range, such as "3000000000".
  return TryStrToInt(S, v) ? v : Default;
}

// Code points of 0x80..0x9F; the five undefined bytes keep their C1 value.
static constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                             0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252ToCodePoint(unsigned char Ch) {
  return (Ch >= 0x80 && Ch <= 0x9F) ? char32_t(kCp1252High[Ch - 0x80]) : char32_t(Ch);
}

// Handles code points up to 0xFFFF, enough for the table's values. The euro sign 0x20AC takes the
// last branch and becomes E2 82 AC.
static void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp1252ToUtf8(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  for (char c : S) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

char CodePointToCp1252(char32_t CodePoint) {
  if (CodePoint < 0x80 || (CodePoint >= 0xA0 && CodePoint <= 0xFF)) return static_cast<char>(CodePoint);
  // Code points 0x80..0x9F come here too, and only those the table holds survive: 0x81 maps to
  // byte 0x81, but 0x80 gives '?' because that byte is the euro sign.
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == CodePoint) return static_cast<char>(0x80 + i);
  return '?';
}

std::string Utf8ToCp1252(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  size_t i = 0;
  while (i < S.size()) {
    const auto b = static_cast<unsigned char>(S[i]);
    int len = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      len = 1;
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07;
    }
    // A stray continuation byte leaves len at 0, and a sequence cut off by the end of S fails the
    // size test before its missing bytes are read.
    bool ok = len > 0 && i + static_cast<size_t>(len) <= S.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto cb = static_cast<unsigned char>(S[i + static_cast<size_t>(k)]);
      if ((cb & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cb & 0x3F);
    }
    // An overlong form is malformed too: it must not smuggle in the character it spells.
    static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF decodes to 0x2F, below the two-byte minimum of 0x80, and is refused.
    if (ok && cp < kMinForLength[len]) ok = false;
    if (!ok) {  // a stray byte stands for itself as one unknown character
      out += '?';
      ++i;
      continue;
    }
    out += CodePointToCp1252(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

}  // namespace qel
