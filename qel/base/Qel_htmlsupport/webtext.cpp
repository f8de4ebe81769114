/*
 * Counts words outside HTML tags, cuts an address back to its directory, and converts text to and
 * from URL per-cent escapes. The routines keep nothing between calls: the tag state of the word
 * counter belongs to the caller, who passes the same flag in again. Encoding asks NeedsEscape
 * about each byte, while decoding feeds the result of one DecodePass into a second.
 */
#include "qel/base/Qel_htmlsupport/webtext.h"

#include "qel/base/Qel_stringl/strings.h"
#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace {

// Reserved characters of RFC 3986, the per-cent sign and the blank. Control characters are
// escaped as well: raw CR and LF in an address let its text split an HTTP request or header.
constexpr bool NeedsEscape(char C) {
  // As a signed char, a byte from 128 up would be negative and pass the control-character test; as
  // unsigned it stays unescaped.
  const auto u = static_cast<unsigned char>(C);
  if (u < 32 || u == 127) return true;
  switch (C) {
    case ':':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
    case '@':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case '%':
    case ' ': return true;
    default: return false;
  }
}

std::string DecodePass(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at the end stays as it is. For "%41" hi is 4
    // and lo is 1, giving 65, "A".
    const int hi = (S[i] == '%' && i + 2 < S.size()) ? ascii::HexDigitValue(S[i + 1]) : -1;
    const int lo = hi >= 0 ? ascii::HexDigitValue(S[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += S[i];
    }
  }
  return out;
}

}  // namespace

int CountWordsHTML(std::string_view Instring, bool SkipNumbers, bool& InTag) {
  int words = 0;
  size_t run = 0;
  char first = 0;
  for (const char c : Instring) {
    if (c == '<') {
      InTag = true;
    } else if (c == '>') {
      InTag = false;
    }
    if (InTag) continue;  // inside a tag an open run stays open
    if (WordSeps.Contains(c)) {
      // "ab<b>cd " gives 2: the run "ab" outlasts the tag and counts at ">", "cd" counts at the
      // blank.
      if (run >= 2 && !(SkipNumbers && ascii::IsDigit(first))) ++words;
      run = 0;
    } else {
      if (run == 0) first = c;
      ++run;
    }
  }
  return words;
}

std::string ExtractHTTPPath(std::string_view URL) {
  std::string r(URL);
  const size_t scheme = LowerCase(URL).find("http://");
  if (scheme != std::string::npos) r.erase(0, scheme + 7);
  const size_t slash = r.rfind('/');
  if (slash == std::string::npos) return {};
  r.resize(slash + 1);
  return r;
}

std::string URLEncode(std::string_view S) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(S.size());
  for (const char c : S) {
    if (NeedsEscape(c)) {
      const auto u = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string URLDecode(std::string_view S) { return DecodePass(DecodePass(S)); }

}  // namespace qel
