// The pattern matcher of the string unit: a small regular-expression language compiled into a
// fixed table of at most 64 tokens, and a search for its first match in a text.
//
// Language: literal runs, "." (any character), sets "[a-z]" with ranges and "[^...]" negation,
// groups "(abc)" (literal only, no nesting, no alternation), the repetitions "*", "+", "?" after
// a character, an any, a set or a group (an empty group repeats any character: "()*" is ".*"),
// "^" at the start and "$" at the end. A backslash takes
// the next character literally; "\#hh" is replaced by the character of hex code hh before the
// pattern is parsed. A repetition inside the pattern is lazy; the last token is greedy.
//
// Compile results (LastError): 0 no error; 1..9 the classic pattern errors (see
// GrepErrorText); 10 more than 64 tokens; 11 more than 255 characters in a literal run or a
// group; 12 a backslash at the end of the pattern. A pattern that ends inside a set gives 6,
// one that ends inside a group 8. The tokens built before the error stay in use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qel/base/Qel_stringl/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

enum TGrepTokenAct : uint8_t { taNormal, taAnyByte, taEol, taBol, taSet, taMult0, taMult1, taOpti };

// In a set token a flag per character code ('*' member, ' ' not); in a string token the
// characters at 1..NumChars (index 0 unused).
using TCharArr256 = std::array<char, 256>;

struct QELFUNDIX_EXPORT TGrepToken {
  TGrepTokenAct Action = taNormal;
  // taNormal: length of the string (0: empty group); taSet: -1; repetitions: the item, 0 any
  // character, -1 a set, 1 or more a string.
  int32_t NumChars = 0;
  TCharArr256 Params{};
  // Text position at which the token last passed its start test during a search.
  int32_t ValidFrom = 0;
};

// Tokens 1..64 of a pattern, at indices 0..63.
using TRegExp = std::array<TGrepToken, 64>;

// Reason text of a compile result: "no errors" for 0, "" for a code that is not defined.
QELFUNDIX_EXPORT std::string GrepErrorText(int Code);

class QELFUNDIX_EXPORT TGrep : public TComponent {
 public:
  static constexpr int MaxRegExpTokens = 64;
  static constexpr int MaxTokenChars = 255;

  explicit TGrep(TComponent* AOwner = nullptr);

  bool IgnoreCase() const { return FIgnoreCase; }
  // Stores the flag and compiles the stored pattern again; never raises (see LastError).
  void SetIgnoreCase(bool Value);
  const std::string& RegExp() const { return FRegExpStr; }
  // Stores and compiles the pattern; raises EQELStringlError on a compile error when
  // StopOnError is set (the pattern stays stored either way).
  void SetRegExp(const std::string& Value);
  // First text position (1-based) the search tries; values below 1 count as 1.
  int SearchStartPos() const { return FSrcStartPos; }
  void SetSearchStartPos(int Value) { FSrcStartPos = Value; }
  bool StopOnError() const { return FStopOnError; }
  void SetStopOnError(bool Value) { FStopOnError = Value; }

  // First and last position of the last match found (0 after a failed search).
  int MatchStartPos() const { return FMatchStartPos; }
  int MatchEndPos() const { return FMatchEndPos; }
  int NrOfRegExpTokens() const { return FLengRegExp; }
  int LastError() const { return FError; }

  // Copy of token regix, the index limited to 1..NrOfRegExpTokens (below 1 gives token 1).
  TGrepToken GetRegExpToken(int regix) const;
  TGrepToken RegExpToken(int regix) const { return GetRegExpToken(regix); }

  // Builds the token table from Pattern; returns the compile result, also kept in LastError.
  int CompileRegExp(const std::string& Pattern);
  // Searches Instring from SearchStartPos on. On a match MatchPos = MatchStartPos = its first
  // position and MatchEndPos its last: start - 1 for an empty match, except that a pattern
  // that ends in "^" ends at 1 ("^" on an empty text gives 1..1). Otherwise false and all three
  // are 0. An empty token table matches nothing.
  bool MatchString(const std::string& Instring, int& MatchPos);
  // Writes the token table and the compile result to a text file (CR LF lines); raises
  // EInOutError when the file cannot be written.
  void PrintRegExp(const std::string& FName) const;

 private:
  // The search's inner steps: hidden, so that the library calls and inlines them directly.
  QELFUNDIX_NO_EXPORT bool MatchToken(int p, int k);
  QELFUNDIX_NO_EXPORT bool ItemAt(const TGrepToken& t, int p) const;
  QELFUNDIX_NO_EXPORT bool Stands(const TGrepToken& t, int p) const;
  QELFUNDIX_NO_EXPORT size_t FailedBit(int k, int p) const;
  QELFUNDIX_NO_EXPORT bool Failed(int k, int p) const;
  QELFUNDIX_NO_EXPORT void MarkFailed(int k, int p);
  QELFUNDIX_NO_EXPORT void MarkChainFailed(int k, int From, int To, int Step);

  int32_t FLengRegExp = 0;
  bool FStopOnError = true;
  TRegExp FregExp{};
  std::string FRegExpStr;
  bool FIgnoreCase = false;
  int32_t FError = 0;
  int32_t FMatchEndPos = 0;
  int32_t FMatchStartPos = 0;
  int32_t FSrcStartPos = 1;

  // State of a running search. A (token, position) pair that failed once fails again, which
  // bounds the search: a repetition's walk stops at the first position already known to fail.
  // What is remembered: per repetition token the furthest-reaching run of hand-over positions
  // known to fail (a few integers, whatever the text), and, only once the search has tried
  // more pairs than a fixed multiple of the positions it covers (backtracking that repeats
  // itself), one bit per token and position from the start then tried on, grown as the
  // search reaches further. Ordinary searches thus pay for neither time nor memory.
  struct TFailedRun {
    int32_t From = 0, To = -1;  // positions From, From + Step, ... To
  };
  std::string_view FText;
  int FLen = 0;
  int FFirst = 1;
  int64_t FTries = 0;
  int64_t FTriesAllowed = 0;
  bool FBitsOn = false;
  std::array<TFailedRun, 64> FRuns{};
  std::vector<uint64_t> FFailed;
};

}  // namespace qel
