// Text toolbox: search and count, trimming, fields and tokens, case, values as text.
#include "qel/base/Qel_stringl/strings.h"

#include <algorithm>
#include <array>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/base/Qel_qelcolors.h"
#include "qel/base/Qel_stringl/format.h"
#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace {

// Stateless text routines over single-byte strings: they take views and hand back new strings,
// counts, flags or 1-based positions with 0 for "not found". Internally searches run on 0-based
// offsets with npos, and ToPos converts on the way out. Families of public overloads share one
// private worker: StringIx uses StringIxIn, Tokenize uses SplitTokens and CreateParList uses
// ParList. Searches that may ignore case go through TSearchPair and apply the offsets found in the
// lower-cased copy to the original text, so lower-casing must keep the byte length.
constexpr auto npos = std::string_view::npos;

bool IsControl(char Ch) { return static_cast<unsigned char>(Ch) < 32; }
using ascii::IsLower;
using ascii::IsUpper;

// Index 0 becomes position 1, which leaves 0 free for "not found"; callers test for npos before
// they convert.
int ToPos(size_t Index) { return static_cast<int>(Index) + 1; }

// Offset (0-based) of the N-th non-overlapping occurrence of Sub in S at or after From.
size_t NthOccurrence(std::string_view Sub, std::string_view S, size_t From, int64_t N) {
  // Stays npos when N is below 1, since the loop then never runs. For Sub "aa" in "aaaa" from 0
  // with N 2, the first hit at 0 moves From to 2 and the second hit at 2 is returned.
  size_t found = npos;
  for (int64_t k = 0; k < N; ++k) {
    if (From > S.size()) return npos;
    found = S.find(Sub, From);
    if (found == npos) return npos;
    From = found + Sub.size();
  }
  return found;
}

// Both texts lower-cased when asked; the views point into the owned copies then.
struct TSearchPair {
  // After lower-casing, Sub and Str refer to these members, so a copied pair would still point
  // into the object it came from. Build it in place as a local, and keep the caller's texts alive
  // while it is used.
  std::string OwnSub, OwnStr;
  std::string_view Sub, Str;
  TSearchPair(std::string_view ASub, std::string_view AStr, bool Lower) : Sub(ASub), Str(AStr) {
    if (!Lower) return;
    OwnSub = AnsiLowerCase(ASub);
    OwnStr = AnsiLowerCase(AStr);
    Sub = OwnSub;
    Str = OwnStr;
  }
};

// Linear search that returns the first match, so a duplicate further down the table is never
// reported. The exact branch compares views without building strings; the other lower-cases Str
// once and each entry as it is reached.
template <class Table>
int StringIxIn(std::string_view Str, bool CaseSensitive, const Table& T) {
  if (CaseSensitive) {
    int i = 1;
    for (const auto& e : T) {
      if (std::string_view(e) == Str) return i;
      ++i;
    }
    return 0;
  }
  const std::string key = AnsiLowerCase(Str);
  int i = 1;
  for (const auto& e : T) {
    if (AnsiLowerCase(e) == key) return i;
    ++i;
  }
  return 0;
}

// The set text with its macros expanded. The expansions hold no '/', so every replacement
// removes a "//" for good and the loop ends.
std::string ExpandCharSet(std::string_view CharSet) {
  // The counter is an int because a char-sized one could not pass 255 and the loop up to 255 would
  // not end. Characters are appended singly, so the NUL of range(0, 31) counts as part of the
  // text.
  auto range = [](int lo, int hi) {
    std::string s;
    for (int c = lo; c <= hi; ++c) s += static_cast<char>(c);
    return s;
  };
  const std::pair<std::string_view, std::string> macros[] = {
      {"//dig", range('0', '9')}, {"//lc", range('a', 'z')},    {"//uc", range('A', 'Z')},
      {"//31dwn", range(0, 31)},  {"//128up", range(128, 255)},
  };
  std::string s(CharSet);
  // After a pass that replaced something the whole table is tried again, until a pass finds no
  // macro. "//digx" becomes "0123456789x" in the first pass, and the second changes nothing.
  for (bool again = true; again;) {
    again = false;
    for (const auto& [name, chars] : macros) {
      for (size_t p; (p = s.find(name)) != npos;) {
        s.replace(p, name.size(), chars);
        again = true;
      }
    }
  }
  return s;
}

// Each item is written with a comma behind it, and the last comma is then turned into ']' or
// dropped. For 1, 2, 3 with MaxItems 2 and Brackets the text grows to "[1,2,...," and ends as
// "[1,2,...]". MaxItems of 0 or less means no limit.
template <class T, class Fmt>
std::string ParList(std::span<const T> Data, bool AppendComma, int MaxItems, bool Brackets, Fmt Format) {
  std::string s = Brackets ? "[" : "";
  size_t n = Data.size();
  if (MaxItems > 0 && static_cast<size_t>(MaxItems) < n) n = static_cast<size_t>(MaxItems);
  for (size_t i = 0; i < n; ++i) {
    s += Format(Data[i]);
    s += ',';
  }
  // An empty list needs a comma of its own: without it the closing step would overwrite '[' or
  // call pop_back on an empty string. With it the results are "[]" and "".
  if (n == 0) s += ',';
  if (n < Data.size()) s += "...,";
  if (Brackets)
    s.back() = ']';
  else
    s.pop_back();
  if (AppendComma) s += ',';
  return s;
}

// The limit of 999 splits plus the rest appended at the end gives at most 1000 tokens. A delimiter
// at the end yields a final empty token: "a,b," gives "a", "b" and "". Str must not view an
// element of Tokens, because Tokens is cleared before Str is read.
int SplitTokens(std::string_view Str, std::string_view Delim, const char* EscChar, TStrArray& Tokens) {
  constexpr size_t kMaxSplits = 999;
  Tokens.clear();
  size_t from = 0;
  if (!Delim.empty()) {
    while (Tokens.size() < kMaxSplits) {
      // With the escape character '\', the text "a\,b,c" has its first comma at offset 2 behind
      // the escape, so the search moves on to offset 4 and the token is "a\,b". The escape stays
      // in the token; Tokenize removes it later.
      size_t p = Str.find(Delim, from);
      // An escaped delimiter is no split point; the text before the current token does not count.
      while (EscChar != nullptr && p != npos && p > from && Str[p - 1] == *EscChar) p = Str.find(Delim, p + 1);
      if (p == npos) break;
      Tokens.emplace_back(Str.substr(from, p - from));
      from = p + Delim.size();
    }
  }
  Tokens.emplace_back(Str.substr(from));
  return static_cast<int>(Tokens.size());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Search and count

int StringIx(std::string_view Str, std::span<const std::string> Table) { return StringIxIn(Str, true, Table); }
int StringIx(std::string_view Str, std::span<const std::string_view> Table) { return StringIxIn(Str, true, Table); }
int StringIx(std::string_view Str, std::initializer_list<std::string_view> Table) {
  return StringIxIn(Str, true, Table);
}
int StringIx(std::string_view Str, bool CaseSensitive, std::span<const std::string> Table) {
  return StringIxIn(Str, CaseSensitive, Table);
}
int StringIx(std::string_view Str, bool CaseSensitive, std::span<const std::string_view> Table) {
  return StringIxIn(Str, CaseSensitive, Table);
}
int StringIx(std::string_view Str, bool CaseSensitive, std::initializer_list<std::string_view> Table) {
  return StringIxIn(Str, CaseSensitive, Table);
}

int NumberedPos(std::string_view SubStr, std::string_view Str, int StartPos, int N, bool IgnoreCase) {
  // An empty SubStr would be found again and again at the same place.
  if (SubStr.empty() || N < 1) return 0;
  const TSearchPair t(SubStr, Str, IgnoreCase);
  // Turns the 1-based start into an offset. For "ab" in "abcabab" with StartPos 2 and N 2, the
  // search starts at offset 1, hits 3 and 5, and position 6 is returned.
  const size_t from = StartPos < 1 ? 0 : static_cast<size_t>(StartPos) - 1;
  const size_t p = NthOccurrence(t.Sub, t.Str, from, N);
  return p == npos ? 0 : ToPos(p);
}

// Reverses both texts and searches forward, so the N-th hit from the left there is the N-th from
// the right here. For "ab" in "ababab" with StartPos 5 and N 1, the search for "ba" starts at
// offset 1, hits 2, and the result is 6 - 2 - 2 + 1 = 3. The occurrence at 5 is passed over
// because it ends at 6.
int NumberedPosBw(std::string_view SubStr, std::string_view Str, int StartPos, int N, bool IgnoreCase) {
  if (SubStr.empty() || Str.empty() || N < 1) return 0;
  const TSearchPair t(SubStr, Str, IgnoreCase);
  const std::string rsub(t.Sub.rbegin(), t.Sub.rend());
  const std::string rstr(t.Str.rbegin(), t.Str.rend());
  const auto len = static_cast<int64_t>(Str.size());
  // The clamp needs an upper bound of at least 1, which the early return for an empty Str
  // guarantees. len - start then skips the characters to the right of StartPos in the reversed
  // text.
  const int64_t start = std::clamp<int64_t>(StartPos, 1, len);
  const size_t q = NthOccurrence(rsub, rstr, static_cast<size_t>(len - start), N);
  if (q == npos) return 0;
  // q counts the characters to the right of the occurrence, so taking q and the length of SubStr
  // from len gives the 0-based start, and 1 makes it a position.
  return static_cast<int>(len - static_cast<int64_t>(q) - static_cast<int64_t>(SubStr.size()) + 1);
}

int PosLast(std::string_view SubStr, std::string_view Str) {
  if (SubStr.empty()) return 0;
  size_t last = npos;
  // Not the same as rfind, which would accept an overlapping hit: for "aa" in "aaa" this loop
  // gives position 1, while rfind would lead to 2.
  for (size_t p = Str.find(SubStr); p != npos; p = Str.find(SubStr, p + SubStr.size())) last = p;
  return last == npos ? 0 : ToPos(last);
}

int CountStringInString(std::string_view SubStr, std::string_view Str, bool CaseSensitive) {
  if (SubStr.empty()) return 0;
  const TSearchPair t(SubStr, Str, !CaseSensitive);
  int count = 0;
  for (size_t p = t.Str.find(t.Sub); p != npos; p = t.Str.find(t.Sub, p + t.Sub.size())) ++count;
  return count;
}

int CountCharInString(char Ch, std::string_view Str, bool CaseSensitive) {
  if (!CaseSensitive) {
    const char u = AnsiUpCase(Ch);
    return static_cast<int>(std::count_if(Str.begin(), Str.end(), [u](char c) { return AnsiUpCase(c) == u; }));
  }
  return static_cast<int>(std::count(Str.begin(), Str.end(), Ch));
}

int CountControlChars(std::string_view Str) {
  return static_cast<int>(std::count_if(Str.begin(), Str.end(), IsControl));
}

// A run is counted only when a separator follows it, so a word that reaches the end of the text is
// left out: "one two" gives 1 and "one two." gives 2. Single characters do not count, so "a bc "
// gives 1.
int CountWords(std::string_view Str) {
  int words = 0, run = 0;
  for (char c : Str) {
    if (WordSeps.Contains(c)) {
      if (run >= 2) ++words;
      run = 0;
    } else {
      ++run;
    }
  }
  return words;
}

int FindFirstNonBlank(std::string_view Str) {
  const size_t p = Str.find_first_not_of(' ');
  return p == npos ? 0 : ToPos(p);
}

int FindFirstDigit(std::string_view Str) {
  const size_t p = Str.find_first_of("0123456789");
  return p == npos ? 0 : ToPos(p);
}

// The empty check is needed because find_first_not_of also returns npos for an empty text.
bool TestAllChar(std::string_view Str, char Ch) { return !Str.empty() && Str.find_first_not_of(Ch) == npos; }

bool StringContains(std::string_view Str, std::string_view CharSet) {
  // The set copies the characters into its bits while it is constructed, so the temporary expanded
  // string may go away afterwards.
  const TCharSet set(ExpandCharSet(CharSet));
  return std::any_of(Str.begin(), Str.end(), [&set](char c) { return set.Contains(c); });
}

bool StringContainsOtherThan(std::string_view Str, std::string_view CharSet) {
  const TCharSet set(ExpandCharSet(CharSet));
  return std::any_of(Str.begin(), Str.end(), [&set](char c) { return !set.Contains(c); });
}

bool EqualAnsiStrings(std::string_view S1, std::string_view S2) { return AnsiSameText(S1, S2); }

bool IsDigit(char Ch) { return ascii::IsDigit(Ch); }
bool IsLetter(char Ch) { return ascii::IsLetter(Ch); }
bool IsDigitLetter(char Ch) { return ascii::IsLetterOrDigit(Ch); }
bool IsHexChar(char Ch) { return ascii::IsHexDigit(Ch); }

bool IsUmlaut(char Ch) {
  switch (static_cast<unsigned char>(Ch)) {
    case 0xE4:
    case 0xF6:
    case 0xFC:
    case 0xC4:
    case 0xD6:
    case 0xDC:
    case 0xDF: return true;
    default: return false;
  }
}

bool IsAllHex(std::string_view Str) { return std::all_of(Str.begin(), Str.end(), IsHexChar); }
bool IsAllDec(std::string_view Str) { return std::all_of(Str.begin(), Str.end(), IsDigit); }

// Characters other than letters and digits break a run of capitals but are not held against it.
// "PCs" has a longest run of 2 against 1 other and passes; "USAbcd" has 3 against 3 and fails.
bool IsAbbreviation(std::string_view Str) {
  int longest = 0, run = 0, others = 0;
  for (char c : Str) {
    if (IsUpper(c)) {
      longest = std::max(longest, ++run);
    } else {
      run = 0;
      if (IsLower(c) || IsDigit(c)) ++others;
    }
  }
  return longest > 1 && others < longest;
}

// ---------------------------------------------------------------------------------------------
// Trimming, padding, cutting

std::string StripLTBlanks(std::string_view Str) {
  const size_t b = Str.find_first_not_of(' ');
  if (b == npos) return {};
  // b is valid here, so at least one non-blank exists and find_last_not_of cannot return npos.
  return std::string(Str.substr(b, Str.find_last_not_of(' ') - b + 1));
}

std::string StripLeadingBlanks(std::string_view Str) {
  // The loop tests i + 1 against the size, so it stops at the last character and an empty text is
  // left alone. Three blanks give one blank here, where StripLTBlanks gives an empty text.
  size_t i = 0;
  while (i + 1 < Str.size() && Str[i] == ' ') ++i;
  return std::string(Str.substr(i));
}

std::string StripTrailingBlanks(std::string_view Str) { return StripTrailingChars(' ', Str); }

std::string StripLeadingChars(char Ch, std::string_view Str) {
  // A text made only of Ch becomes empty here, unlike in StripTrailingChars, which keeps one
  // character.
  const size_t b = Str.find_first_not_of(Ch);
  return b == npos ? std::string() : std::string(Str.substr(b));
}

std::string StripTrailingChars(char Ch, std::string_view Str) {
  // Stopping at 1 keeps the last remaining character even if it is Ch: stripping '0' from "000"
  // leaves "0".
  size_t n = Str.size();
  while (n > 1 && Str[n - 1] == Ch) --n;
  return std::string(Str.substr(0, n));
}

std::string RemoveCharInString(std::string_view Str, char Ch) {
  std::string s;
  for (char c : Str)
    if (c != Ch) s += c;
  return s;
}

std::string RemoveMultiChars(std::string_view Str, char Ch) {
  std::string s;
  // The comparison looks at the preceding source character, not at the output, so just the first
  // of each run passes: "a,,,b" gives "a,b" for a comma.
  for (size_t i = 0; i < Str.size(); ++i)
    if (Str[i] != Ch || i == 0 || Str[i - 1] != Ch) s += Str[i];
  return s;
}

std::string RemoveControlChars(std::string_view Str) {
  std::string s;
  for (char c : Str)
    if (!IsControl(c)) s += c;
  return s;
}

std::string ReplaceControlChars(std::string_view Str, char Ch) {
  std::string s(Str);
  for (char& c : s)
    if (IsControl(c)) c = Ch;
  return s;
}

std::string ReplaceCharInString(std::string_view Str, char OldCh, char NewCh) {
  std::string s(Str);
  std::replace(s.begin(), s.end(), OldCh, NewCh);
  return s;
}

std::string ReplaceStringInString(std::string_view Str, std::string_view OldStr, std::string_view NewStr,
                                  bool IgnoreCase) {
  // An empty OldStr would match forever at the same place.
  if (OldStr.empty()) return std::string(Str);
  // Inserted text is never searched again, so searching the original text gives the same places.
  const TSearchPair t(OldStr, Str, IgnoreCase);
  std::string out;
  size_t from = 0;
  // Hits are located in t.Str, but the text between them is copied from Str, so the parts not
  // replaced keep their case. Replacing "x" by "--" in "AXbx" with IgnoreCase gives "A--b--".
  for (size_t p; (p = t.Str.find(t.Sub, from)) != npos; from = p + OldStr.size()) {
    out.append(Str.substr(from, p - from));
    out.append(NewStr);
  }
  out.append(Str.substr(from));
  return out;
}

// An empty path stays empty and does not turn into a lone backslash.
std::string EnsureTrailingBkSlash(std::string_view Str) { return EnsureTrailingChar('\\', Str); }

std::string EnsureTrailingChar(char Ch, std::string_view Str) {
  std::string s(Str);
  if (!s.empty() && s.back() != Ch) s += Ch;
  return s;
}

std::string EnsureLeadingChar(char Ch, std::string_view Str) {
  std::string s(Str);
  if (!s.empty() && s.front() != Ch) s.insert(s.begin(), Ch);
  return s;
}

std::string LeftString(std::string_view Str, Byte Width) {
  if (Str.size() >= Width) return std::string(Str.substr(0, Width));
  return std::string(Str) + std::string(Width - Str.size(), ' ');
}

std::string RightString(std::string_view Str, Byte Width) {
  // A text that is too long loses its right end, as in LeftString: "abcdef" with Width 4 gives
  // "abcd", while "ab" gives two blanks and "ab".
  if (Str.size() >= Width) return std::string(Str.substr(0, Width));
  return std::string(Width - Str.size(), ' ') + std::string(Str);
}

std::string CenterString(std::string_view Str, Byte Width) {
  if (Str.size() >= Width) return std::string(Str.substr(0, Width));
  // With an odd number of blanks the extra one goes to the right: "abc" in Width 6 gets 1 before
  // and 2 after.
  const size_t before = (Width - Str.size()) / 2;
  return std::string(before, ' ') + std::string(Str) + std::string(Width - Str.size() - before, ' ');
}

std::string AbbrevString(std::string_view Str, int MaxLen) {
  // The sign is tested first because the cast would turn a negative MaxLen into a huge size.
  // "abcdefgh" with MaxLen 5 gives "abc.."; a MaxLen below 2 still gives "..", which is longer
  // than asked.
  if (MaxLen >= 0 && static_cast<size_t>(MaxLen) >= Str.size()) return std::string(Str);
  // Compared before subtracting: MaxLen - 2 would overflow for the most negative MaxLen.
  return Copy(Str, 1, MaxLen < 2 ? 0 : MaxLen - 2) + "..";
}

std::string MultiChar(char Ch, int Count) { return std::string(static_cast<size_t>(std::clamp(Count, 1, 255)), Ch); }

std::string ReverseString(std::string_view Str) { return std::string(Str.rbegin(), Str.rend()); }

std::string SortableNumericString(std::string_view Str, char Ch, int Width) {
  const std::string s = StripLTBlanks(Str);
  const size_t p = s.find(Ch);
  // For "12.5" with '.' and Width 5, the point is at position 3, so 2 blanks put it in column 5.
  // The 64-bit subtraction cannot overflow for a very negative Width, and a point already beyond
  // Width simply gets no blanks.
  int64_t blanks = p == npos ? Width : int64_t{Width} - ToPos(p);
  return std::string(static_cast<size_t>(std::max<int64_t>(blanks, 0)), ' ') + s;
}

std::string BinString(bool Flag, std::string_view TrueText, std::string_view FalseText) {
  return std::string(Flag ? TrueText : FalseText);
}

// ---------------------------------------------------------------------------------------------
// Fields, words and tokens

std::string ExtractAfterTrigger(std::string_view Str, std::string_view Trigger, bool Strip) {
  // An empty result can mean that Trigger is missing or that nothing stands on this side of it;
  // the caller cannot tell the two apart.
  std::string before, after;
  SplitString(Str, Trigger, Strip, before, after);
  return after;
}

std::string ExtractBeforeTrigger(std::string_view Str, std::string_view Trigger, bool Strip) {
  std::string before, after;
  SplitString(Str, Trigger, Strip, before, after);
  return before;
}

void SplitString(std::string_view Str, std::string_view Trigger, bool Strip, std::string& Before, std::string& After) {
  const size_t p = Trigger.empty() ? npos : Str.find(Trigger);
  if (p == npos) {
    Before.clear();
    After.clear();
    return;
  }
  // Before is written while Str is still needed for After, so Str must not be a view into either
  // output string.
  Before = Str.substr(0, p);
  After = Str.substr(p + Trigger.size());
  if (Strip) {
    Before = StripLTBlanks(Before);
    After = StripLTBlanks(After);
  }
}

std::string ExtractWordFromString(std::string_view Str, int Pos) {
  // Left uninitialised on purpose: the other overload sets both on each of its paths.
  int startPos, endPos;
  return ExtractWordFromString(Str, Pos, startPos, endPos);
}

std::string ExtractWordFromString(std::string_view Str, int Pos, int& StartPos, int& EndPos) {
  if (Pos < 1 || static_cast<size_t>(Pos) > Str.size()) {
    StartPos = EndPos = 0;
    return {};
  }
  const auto at = [Str](size_t p) { return Str[p - 1]; };  // 1-based
  if (WordSeps.Contains(at(static_cast<size_t>(Pos)))) {
    StartPos = EndPos = Pos;
    return std::string(1, at(static_cast<size_t>(Pos)));
  }
  // Both ends grow outwards from Pos until a separator or the end of the text. In "one two" with
  // Pos 6, lo moves to 5 and hi to 7, which gives "two".
  size_t lo = static_cast<size_t>(Pos), hi = lo;
  while (lo > 1 && !WordSeps.Contains(at(lo - 1))) --lo;
  while (hi < Str.size() && !WordSeps.Contains(at(hi + 1))) ++hi;
  StartPos = static_cast<int>(lo);
  EndPos = static_cast<int>(hi);
  return std::string(Str.substr(lo - 1, hi - lo + 1));
}

std::string ExtractSubString(std::string_view Str, int Index, std::string_view Delim) {
  if (Index < 0) return {};
  // An empty delimiter splits nothing (searching for it would never advance).
  if (Delim.empty()) return Index == 0 ? std::string(Str) : std::string();
  size_t from = 0;
  // Each round handles field k, which starts at from. For "a;b;" split at ";", Index 1 gives "b";
  // Index 2 gives the empty field after the last delimiter, which looks the same as an Index past
  // the end.
  for (int k = 0;; ++k) {
    const size_t p = Str.find(Delim, from);
    if (k == Index) return std::string(Str.substr(from, p == npos ? npos : p - from));
    if (p == npos) return {};
    from = p + Delim.size();
  }
}

int Tokenize(std::string_view Str, std::string_view Delim, TStrArray& Tokens) {
  return SplitTokens(Str, Delim, nullptr, Tokens);
}

int Tokenize(std::string_view Str, std::string_view Delim, char EscChar, TStrArray& Tokens) {
  const int n = SplitTokens(Str, Delim, &EscChar, Tokens);
  const std::string esc(1, EscChar);
  const std::string escDelim = esc + std::string(Delim);
  // The split has to come first, since the escapes still in the text decide where it happens. With
  // '\' as the escape, "a\,b,c" is split into "a\,b" and "c", and the first then becomes "a,b".
  for (std::string& t : Tokens) {
    t = ReplaceStringInString(t, esc + esc, esc, true);
    t = ReplaceStringInString(t, escDelim, Delim, true);
  }
  return n;
}

TCSVDelimiters DetectCSVDelimiter(std::string_view Line) {
  auto best = csvUnknown;
  int64_t bestCount = 0;
  // Each value from csvUnknown to csvTab is used as an index, so CSVDELIMITERS needs an entry for
  // each of them. Characters inside quoted fields are counted like the others.
  for (int d = csvUnknown; d <= csvTab; ++d) {
    const auto count = static_cast<int64_t>(std::count(Line.begin(), Line.end(), CSVDELIMITERS[d]));
    if (count > bestCount) {
      best = static_cast<TCSVDelimiters>(d);
      bestCount = count;
    }
  }
  return best;
}

// Pos carries the state between calls. For "ab\r\ncd" in mode 0 the first call drops the CR, ends
// at the LF and returns "ab" with Pos 5; the second returns "cd" with Eos true. Mode 2 would give
// an empty line between them, because CR and LF each end a line. Tabs are below 32 and are dropped
// as well.
std::string ReadLnString(std::string_view Str, int& Pos, bool& Eos, int EOLMode) {
  std::string line;
  Eos = false;
  if (Pos < 1) Pos = 1;
  // Starts afresh with each call, so modes 3 and 4 recognise a pair only when both characters are
  // read in the same call.
  char prev = '\0';
  for (;;) {
    if (static_cast<size_t>(Pos) > Str.size()) {
      Eos = true;
      break;
    }
    const char c = Str[static_cast<size_t>(Pos) - 1];
    ++Pos;
    if (!IsControl(c)) {
      line += c;
    } else {
      // A break inside the switch leaves only the switch, so the flag carries the decision out to
      // the loop.
      bool ends = false;
      switch (EOLMode) {
        case 0: ends = c == '\n'; break;
        case 1: ends = c == '\r'; break;
        case 2: ends = c == '\r' || c == '\n'; break;
        case 3: ends = c == '\r' && prev == '\n'; break;
        case 4: ends = c == '\n' && prev == '\r'; break;
        default: break;
      }
      if (ends) break;
    }
    prev = c;
  }
  return line;
}

// ---------------------------------------------------------------------------------------------
// Case and character conversions

std::string ChangeCase(std::string_view Str) {
  std::string s(Str);
  // A character that UpCase leaves alone is either a capital or no letter; LoCase then lowers the
  // first and leaves the second as it is.
  for (char& c : s) c = UpCase(c) == c ? LoCase(c) : UpCase(c);
  return s;
}

std::string CapitalizeString(std::string_view Str) {
  std::string s(Str);
  bool wordStart = true;
  // Digits and codes above 127 also use up the word start, so "3rd floor" gives "3rd Floor". Any
  // other character starts a new word, the apostrophe included: "don't" gives "Don'T".
  for (char& c : s) {
    if (IsLetter(c) || static_cast<unsigned char>(c) > 127) {
      if (wordStart) c = UpCase(c);
      wordStart = false;
    } else if (IsDigit(c)) {
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return s;
}

std::string ExpandDiphthongs(std::string_view Str) {
  std::string s;
  for (size_t i = 0; i < Str.size(); ++i) {
    // Byte 0xC4 followed by "rger" gives "Aerger", and followed by "RGER" gives "AERGER". At the
    // end of the text there is no next character and the capital E is used.
    const auto c = static_cast<unsigned char>(Str[i]);
    // A capital umlaut is followed by a small e inside a capitalised word, else by a capital E.
    const char e = i + 1 < Str.size() && IsLower(Str[i + 1]) ? 'e' : 'E';
    switch (c) {
      case 0xE4: s += "ae"; break;
      case 0xF6: s += "oe"; break;
      case 0xFC: s += "ue"; break;
      case 0xDF: s += "ss"; break;
      case 0xB5: s += 'u'; break;
      case 0xC4: s += 'A', s += e; break;
      case 0xD6: s += 'O', s += e; break;
      case 0xDC: s += 'U', s += e; break;
      default: s += Str[i]; break;
    }
  }
  return s;
}

std::string ReduceStringToAZ09(std::string_view Str) {
  std::string s(Str);
  for (char& c : s)
    if (!IsDigitLetter(c)) c = '_';
  return s;
}

std::string ReduceStringToFN83CompliantChars(std::string_view Str) {
  // Backslash, colon and blank are not in the set, so pass a bare name and not a path. The length
  // of the name and the number of dots are not checked.
  static constexpr TCharSet kAllowed("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&'()-.@^_`{}~");
  std::string s(Str);
  for (char& c : s)
    if (!kAllowed.Contains(c)) c = '_';
  return s;
}

std::string ProcessHexChars(std::string_view Str) {
  std::string s;
  size_t i = 0;
  while (i < Str.size()) {
    if (Str[i] == '\\' && i + 1 < Str.size()) {
      if (Str[i + 1] == '#') {
        // i + 2 is at most the text size here, so substr cannot throw; near the end hex may hold
        // one character or none. "\#41x" takes "41", appends "A" and continues at "x".
        const std::string_view hex = Str.substr(i + 2, 2);
        int pos = 1;
        s += static_cast<char>(ScanHexInString(hex, pos) & 0xFF);
        // Advances by what was really taken, so a cut-off sequence does not run past the end. Both
        // characters are consumed whether or not they are hex digits.
        i += 2 + hex.size();
        continue;
      }
      // Consuming both backslashes together keeps the second from opening a hex sequence: two
      // backslashes followed by "#41" come out as one backslash and the plain text "#41".
      if (Str[i + 1] == '\\') {
        s += '\\';
        i += 2;
        continue;
      }
    }
    s += Str[i++];
  }
  return s;
}

std::string ConvertToTabs(std::string_view Str, bool ColonTab, bool PlusMinusTab) {
  // One pass leaves no pair of blanks: a tab never forms a new pair.
  std::string s = ReplaceStringInString(Str, "  ", "\t", false);
  // Runs after the pairs are gone, so it meets only single blanks: a colon with two blanks already
  // has its tab, and one with three keeps a blank behind the tab.
  if (ColonTab) s = ReplaceStringInString(s, ": ", ":\t", false);
  if (PlusMinusTab) s = ReplaceStringInString(s, " +/-", "\t+/-", false);
  return s;
}

// ---------------------------------------------------------------------------------------------
// Values as text

std::string BoolToStr(bool Value, int Mode) {
  static constexpr std::string_view kTexts[8][2] = {
      {"TRUE", "FALSE"}, {"T", "F"},   {".T.", ".F."}, {"1", "0"},
      {"-1", "0"},       {"FF", "00"}, {"YES", "NO"},  {"GOOD", "BAD"},
  };
  // Keeps the table index in range; each row holds the text for true first and the one for false
  // second.
  if (Mode < 0 || Mode > 7) Mode = 0;
  return std::string(kTexts[Mode][Value ? 0 : 1]);
}

TTriState StrToTriState(std::string_view Str) {
  // "0" is deliberately absent from both lists below and ends as tsUndefined. The texts
  // TriStateToStr produces in its three modes are therefore all read back as the same state.
  const std::string s = StripLTBlanks(AnsiLowerCase(Str));
  if (s == "true" || s == "1" || s == "+1" || s == "yes") return tsTrue;
  if (s == "false" || s == "-1" || s == "no") return tsFalse;
  return tsUndefined;
}

std::string TriStateToStr(TTriState State, int Mode) {
  static constexpr std::string_view kTexts[3][3] = {
      // tsFalse, tsTrue, tsUndefined
      {"false", "true", ""},
      {"-1", "1", "0"},
      {"no", "yes", "unknown"},
  };
  if (Mode < 0 || Mode > 2) Mode = 0;
  // A State above tsUndefined gives an empty text instead of an index past the row. The columns
  // depend on the numeric order of the enum values.
  return State <= tsUndefined ? std::string(kTexts[Mode][State]) : std::string();
}

std::string CreateParList(const TIntArray& Data, bool AppendComma, int MaxItems, bool Brackets) {
  // The explicit span selects the overload that does the work; passing Data itself would call this
  // function again without end.
  return CreateParList(std::span<const int32_t>(Data), AppendComma, MaxItems, Brackets);
}

std::string CreateParList(std::span<const int32_t> Data, bool AppendComma, int MaxItems, bool Brackets) {
  return ParList(Data, AppendComma, MaxItems, Brackets, [](int32_t v) { return IntToStr(v); });
}

std::string CreateParList(std::span<const TColor> Data, bool AppendComma, int MaxItems, bool Brackets,
                          bool ColorNames) {
  return ParList(Data, AppendComma, MaxItems, Brackets,
                 [ColorNames](TColor c) { return ColorNames ? ObtainColorName(c) : ColorToHexStr(c); });
}

std::string CreateParList(std::span<const bool> Data, bool AppendComma, int MaxItems, bool Brackets) {
  return ParList(Data, AppendComma, MaxItems, Brackets, [](bool b) { return BoolToStr(b, 0); });
}

std::string CreateParList(std::span<const Boolean> Data, bool AppendComma, int MaxItems, bool Brackets) {
  return ParList(Data, AppendComma, MaxItems, Brackets, [](Boolean b) { return BoolToStr(b, 0); });
}

std::string CreateParList(const TDoubleArray& Data, bool AppendComma, int MaxItems, int SigDigits, bool Brackets) {
  // The span conversion picks the other overload here too, which avoids endless recursion.
  return CreateParList(std::span<const double>(Data), AppendComma, MaxItems, SigDigits, Brackets);
}

std::string CreateParList(std::span<const double> Data, bool AppendComma, int MaxItems, int SigDigits, bool Brackets) {
  return ParList(Data, AppendComma, MaxItems, Brackets, [SigDigits](double v) { return AutoFormatData(v, SigDigits); });
}

}  // namespace qel
