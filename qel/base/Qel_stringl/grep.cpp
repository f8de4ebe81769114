#include "qel/base/Qel_stringl/grep.h"

#include <algorithm>
#include <climits>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

namespace {

constexpr int kErrStart = 1;
constexpr int kErrCircumflex = 2;
constexpr int kErrAfterEol = 3;
constexpr int kErrEmptySet = 4;
constexpr int kErrCircumflexInSet = 5;
constexpr int kErrSetBrackets = 6;
constexpr int kErrMinus = 7;
constexpr int kErrGroupBrackets = 8;
constexpr int kErrRepetition = 9;
constexpr int kErrTooManyTokens = 10;
constexpr int kErrTooManyChars = 11;
constexpr int kErrTrailingBackslash = 12;

constexpr std::string_view kErrorTexts[] = {
    "no errors",
    "reg.exp. must not start with $, *, ?, or +",
    "circumflex not allowed here",
    "no character allowed after end of line",
    "empty set",
    "circumflex has to be quoted in set",
    "mismatch of set brackets",
    "minus not allowed here",
    "mismatch of group brackets",
    "*, ?, + have to be applied to groups or sets only",
    "too many tokens in reg.exp. (at most 64)",
    "too many characters in string or group (at most 255)",
    "backslash at end of reg.exp.",
};

constexpr char kMember = '*';
constexpr char kNonMember = ' ';

// Replaces every "\#hh" by the character of hex code hh. A replacement may form a new escape
// with what follows it ("\#5C#41" gives "A"), and an escape whose backslash follows another
// backslash stays as written. Building the result left to right and feeding each replacement
// back in as the next input character gives what repeated searches from the start would give,
// in linear time.
std::string ExpandHexEscapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  int pending = -1;
  for (;;) {
    char c;
    if (pending >= 0) {
      c = static_cast<char>(pending);
      pending = -1;
    } else if (i < s.size()) {
      c = s[i++];
    } else {
      break;
    }
    const size_t m = out.size();
    if (c == '#' && m >= 1 && out[m - 1] == '\\' && !(m >= 2 && out[m - 2] == '\\')) {
      out.pop_back();
      const std::string_view digits = s.substr(i, 2);
      i += digits.size();
      int pos = 1;
      pending = ScanHexInString(digits, pos) & 0xFF;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// The pattern parser: a state machine over the prepared pattern that fills the token table.
class TGrepCompiler {
 public:
  TGrepCompiler(TRegExp& Tokens, int32_t& Count, std::string_view Pattern)
      : FTokens(Tokens), FCount(Count), FPat(Pattern) {}

  int Run() {
    while (FPos < FPat.size()) {
      const int err = Step(FPat[FPos++]);
      if (err != 0) return err;
    }
    // A pattern cut off inside a set or a group is reported rather than half used.
    if (FState == S2 || FState == S3) return kErrSetBrackets;
    if (FState == S5) return kErrGroupBrackets;
    return 0;
  }

 private:
  enum TState { S0, S1, S2, S3, S4, S5, S6, S7 };

  TGrepToken& Cur() { return FTokens[FCount - 1]; }

  int NewToken(TGrepTokenAct Action, int32_t NumChars) {
    if (FCount >= TGrep::MaxRegExpTokens) return kErrTooManyTokens;
    ++FCount;
    Cur() = TGrepToken{};
    Cur().Action = Action;
    Cur().NumChars = NumChars;
    return 0;
  }

  int NewLiteral(char c) {
    if (const int err = NewToken(taNormal, 1)) return err;
    Cur().Params[1] = c;
    return 0;
  }

  int NewSet() {
    if (const int err = NewToken(taSet, -1)) return err;
    Cur().Params.fill(kNonMember);
    FNegate = false;
    FHavePrev = false;
    return 0;
  }

  int Append(char c) {
    TGrepToken& t = Cur();
    if (t.NumChars >= TGrep::MaxTokenChars) return kErrTooManyChars;
    ++t.NumChars;
    t.Params[t.NumChars] = c;
    return 0;
  }

  // Appending after an any, a bol or a repetition starts a new string token.
  int AppendInRun(char c) {
    if (Cur().Action != taNormal) {
      if (const int err = NewToken(taNormal, 0)) return err;
    }
    return Append(c);
  }

  bool TakeEscaped(char& c) {
    if (FPos >= FPat.size()) return false;
    c = FPat[FPos++];
    return true;
  }

  void Member(unsigned char c) {
    Cur().Params[c] = kMember;
    FPrev = c;
    FHavePrev = true;
  }

  int Range() {
    if (FPos >= FPat.size()) return kErrSetBrackets;
    // "[^-x]": there is no lower end to start from.
    if (!FHavePrev) return kErrMinus;
    unsigned char lo = FPrev;
    unsigned char hi = static_cast<unsigned char>(FPat[FPos++]);
    if (hi < lo) std::swap(lo, hi);
    for (int c = lo; c <= hi; ++c) Cur().Params[c] = kMember;
    FPrev = lo;
    return 0;
  }

  void EndSet() {
    if (FNegate) {
      for (char& f : Cur().Params) f = (f == kMember) ? kNonMember : kMember;
    }
    FNegate = false;
  }

  int Repeat(TGrepTokenAct Op) {
    TGrepToken& t = Cur();
    if (FState == S1) {
      if (t.Action == taNormal && t.NumChars > 1) {
        const char last = t.Params[t.NumChars];
        if (FCount >= TGrep::MaxRegExpTokens) return kErrTooManyTokens;
        --t.NumChars;
        NewToken(Op, 1);
        Cur().Params[1] = last;
      } else if (t.Action == taNormal) {
        t.Action = Op;
      } else if (t.Action == taSet) {
        t.Action = Op;
        t.NumChars = -1;
      } else if (t.Action == taAnyByte) {
        t.Action = Op;
        t.NumChars = 0;
      } else {
        return kErrRepetition;
      }
    } else {
      if (t.Action == taNormal) {
        // The group keeps its NumChars: an empty group becomes a repetition of any
        // character ("()*" is ".*").
        t.Action = Op;
      } else if (t.Action == taSet) {
        t.Action = Op;
        t.NumChars = -1;
      } else {
        return kErrRepetition;
      }
    }
    return 0;
  }

  static TGrepTokenAct RepeatOp(char c) { return c == '*' ? taMult0 : c == '+' ? taMult1 : taOpti; }

  // Characters that start a new token after a set or a group (S4, S6).
  int AfterItem(char c) {
    char e;
    switch (c) {
      case '$': FState = S7; return NewToken(taEol, 0);
      case '(': FState = S5; return NewToken(taNormal, 0);
      case ')': return kErrGroupBrackets;
      case '*':
      case '+':
      case '?': return Repeat(RepeatOp(c));
      case '.': FState = S1; return NewToken(taAnyByte, 0);
      case '[': FState = S2; return NewSet();
      case '\\':
        if (!TakeEscaped(e)) return kErrTrailingBackslash;
        FState = S1;
        return NewLiteral(e);
      case ']': return kErrSetBrackets;
      case '^': return kErrCircumflex;
      case '-':
        if (FState == S4) return kErrMinus;
        FState = S1;
        return NewLiteral(c);
      default: FState = S1; return NewLiteral(c);
    }
  }

  int Step(char c) {
    char e;
    switch (FState) {
      case S0:
        switch (c) {
          case '$':
          case '*':
          case '+':
          case '?': return kErrStart;
          case '(': FState = S5; return NewToken(taNormal, 0);
          case ')': return kErrGroupBrackets;
          case '.': FState = S1; return NewToken(taAnyByte, 0);
          case '[': FState = S2; return NewSet();
          case '\\':
            if (!TakeEscaped(e)) return kErrTrailingBackslash;
            FState = S1;
            return NewLiteral(e);
          case ']': return kErrSetBrackets;
          case '^': FState = S1; return NewToken(taBol, 0);
          default: FState = S1; return NewLiteral(c);
        }
      case S1:
        switch (c) {
          case '$': FState = S7; return NewToken(taEol, 0);
          case '(': FState = S5; return NewToken(taNormal, 0);
          case ')': return kErrGroupBrackets;
          case '*':
          case '+':
          case '?': return Repeat(RepeatOp(c));
          case '.': return NewToken(taAnyByte, 0);
          case '[': FState = S2; return NewSet();
          case '\\':
            if (!TakeEscaped(e)) return kErrTrailingBackslash;
            return AppendInRun(e);
          case ']': return kErrSetBrackets;
          case '^': return kErrCircumflex;
          default: return AppendInRun(c);
        }
      case S2:
      case S3:
        if (FState == S2) {
          FState = S3;
          switch (c) {
            case ']': return kErrEmptySet;
            case '^': FNegate = true; return 0;
            case '-': return kErrMinus;
            default: break;
          }
        } else {
          switch (c) {
            case ']':
              EndSet();
              FState = S4;
              return 0;
            case '^': return kErrCircumflexInSet;
            case '-': return Range();
            default: break;
          }
        }
        if (c == '\\') {
          if (!TakeEscaped(e)) return kErrTrailingBackslash;
          c = e;
        }
        Member(static_cast<unsigned char>(c));
        return 0;
      case S4:
      case S6: return AfterItem(c);
      case S5:
        switch (c) {
          case ')': FState = S6; return 0;
          case '^': return kErrCircumflex;
          case '\\':
            if (!TakeEscaped(e)) return kErrTrailingBackslash;
            return Append(e);
          default: return Append(c);
        }
      case S7: return kErrAfterEol;
    }
    return 0;
  }

  TRegExp& FTokens;
  int32_t& FCount;
  std::string_view FPat;
  size_t FPos = 0;
  TState FState = S0;
  bool FNegate = false;
  bool FHavePrev = false;
  unsigned char FPrev = 0;
};

std::string_view ActionLabel(TGrepTokenAct Action) {
  switch (Action) {
    case taNormal: return " taNormal: ";
    case taAnyByte: return "taAnyByte: ";
    case taEol: return "    taEol: ";
    case taBol: return "    taBol: ";
    case taSet: return "    taSet: ";
    case taMult0: return "  taMult0: ";
    case taMult1: return "  taMult1: ";
    case taOpti: return "   taOpti: ";
  }
  return "           ";
}

void AppendMembers(std::string& s, const TGrepToken& t) {
  for (int c = 0; c < 256; ++c) {
    if (t.Params[c] == kMember) s.push_back(static_cast<char>(c));
  }
}

void AppendChars(std::string& s, const TGrepToken& t) {
  const int n = std::clamp(t.NumChars, 0, TGrep::MaxTokenChars);
  s.append(t.Params.data() + 1, static_cast<size_t>(n));
}

}  // namespace

std::string GrepErrorText(int Code) {
  if (Code < 0 || Code >= static_cast<int>(std::size(kErrorTexts))) return "";
  return std::string(kErrorTexts[Code]);
}

TGrep::TGrep(TComponent* AOwner) : TComponent(AOwner) {}

void TGrep::SetIgnoreCase(bool Value) {
  FIgnoreCase = Value;
  CompileRegExp(FRegExpStr);
}

void TGrep::SetRegExp(const std::string& Value) {
  FRegExpStr = Value;
  const int err = CompileRegExp(FRegExpStr);
  if (FStopOnError && err != 0) {
    RaiseComponentError<EQELStringlError>(*this, "error in regular expression - " + GrepErrorText(err));
  }
}

TGrepToken TGrep::GetRegExpToken(int regix) const {
  regix = std::min(regix, static_cast<int>(FLengRegExp));
  regix = std::max(regix, 1);
  return FregExp[static_cast<size_t>(regix - 1)];
}

int TGrep::CompileRegExp(const std::string& Pattern) {
  FError = 0;
  const std::string prepared = ExpandHexEscapes(FIgnoreCase ? LowerCase(Pattern) : Pattern);
  FLengRegExp = 0;
  FregExp.fill(TGrepToken{});
  FError = TGrepCompiler(FregExp, FLengRegExp, prepared).Run();
  return FError;
}

// ---------------------------------------------------------------------------------------------
// Matching

bool TGrep::Stands(const TGrepToken& t, int p) const {
  const int n = t.NumChars;
  if (p < 1 || n > FLen - p + 1) return false;
  if (n == 1) return FText[static_cast<size_t>(p - 1)] == t.Params[1];
  return FText.compare(static_cast<size_t>(p - 1), static_cast<size_t>(n),
                       std::string_view(t.Params.data() + 1, static_cast<size_t>(n))) == 0;
}

// Is the repeated item of t at p? Any character, a member of the set, or the string.
bool TGrep::ItemAt(const TGrepToken& t, int p) const {
  if (t.NumChars == 0) return p <= FLen;
  if (t.NumChars < 0) {
    return p <= FLen && t.Params[static_cast<unsigned char>(FText[static_cast<size_t>(p - 1)])] == kMember;
  }
  return Stands(t, p);
}

namespace {
bool IsRepetition(const TGrepToken& t) { return t.Action == taMult0 || t.Action == taMult1 || t.Action == taOpti; }
int ItemWidth(const TGrepToken& t) { return t.NumChars > 0 ? t.NumChars : 1; }
}  // namespace

// Bit of the pair (k, p); positions before the start the bits were switched on at are never
// reached again.
size_t TGrep::FailedBit(int k, int p) const {
  return static_cast<size_t>(p - FFirst) * static_cast<size_t>(FLengRegExp) + static_cast<size_t>(k - 1);
}

bool TGrep::Failed(int k, int p) const {
  const TGrepToken& t = FregExp[static_cast<size_t>(k - 1)];
  if (IsRepetition(t)) {
    const TFailedRun& r = FRuns[static_cast<size_t>(k - 1)];
    if (p >= r.From && p <= r.To && (p - r.From) % ItemWidth(t) == 0) return true;
  }
  if (!FBitsOn) return false;
  const size_t bit = FailedBit(k, p);
  const size_t word = bit >> 6;
  return word < FFailed.size() && ((FFailed[word] >> (bit & 63)) & 1u);
}

void TGrep::MarkFailed(int k, int p) {
  if (!FBitsOn) return;
  const size_t bit = FailedBit(k, p);
  const size_t word = bit >> 6;
  if (word >= FFailed.size()) FFailed.resize(word + 1);  // geometric growth, zero-filled
  FFailed[word] |= uint64_t{1} << (bit & 63);
}

// The hand-over positions From, From + Step, ... To of repetition token k all fail. The run
// is joined to the one kept when they touch; otherwise the one reaching further is kept.
void TGrep::MarkChainFailed(int k, int From, int To, int Step) {
  TFailedRun& r = FRuns[static_cast<size_t>(k - 1)];
  const bool samePhase = r.To >= r.From && (From - r.From) % Step == 0;
  if (samePhase && From <= r.To + Step && To >= r.From - Step) {
    r.From = std::min(r.From, From);
    r.To = std::max(r.To, To);
  } else if (To > r.To) {
    r.From = From;
    r.To = To;
  }
  if (FBitsOn)
    for (int q = From; q <= To; q += Step) MarkFailed(k, q);
}

// Does the pattern from token k on match the text at position p (1 .. Length + 1)?
//
// A (token, position) pair that failed once fails again, so it is recorded and not tried
// twice. For a repetition this goes further: every position q of its hand-over chain from p
// hands over to a part of the same chain, so when the chain from p fails, every q on it has
// failed too, and a walk along the chain can stop at the first q known to fail. Each token is
// thus tried at most once per position, and each chain position is walked over a bounded
// number of times, which keeps the search linear in the text length per token instead of
// exponential in the number of repetitions.
bool TGrep::MatchToken(int p, int k) {
  // Backtracking that goes over the same pairs again switches the bits on.
  if (++FTries > FTriesAllowed && !FBitsOn) FBitsOn = true;
  if (Failed(k, p)) return false;
  TGrepToken& t = FregExp[static_cast<size_t>(k - 1)];
  const bool last = k == FLengRegExp;
  const int w = ItemWidth(t);

  bool pass = false;
  switch (t.Action) {
    case taNormal: pass = Stands(t, p); break;
    case taAnyByte: pass = p <= FLen; break;
    case taEol: pass = p > FLen && last; break;
    case taBol: pass = p == 1; break;
    case taSet: pass = ItemAt(t, p); break;
    case taMult0: pass = true; break;  // zero repetitions, also behind the last character
    case taMult1: pass = ItemAt(t, p); break;
    case taOpti: pass = true; break;
  }
  if (!pass) {
    if (IsRepetition(t))
      MarkChainFailed(k, p, p, w);
    else
      MarkFailed(k, p);
    return false;
  }
  t.ValidFrom = p;

  if (last) {
    switch (t.Action) {
      case taNormal: FMatchEndPos = p + t.NumChars - 1; break;
      case taAnyByte:
      case taSet: FMatchEndPos = p; break;
      case taEol: FMatchEndPos = FLen; break;
      case taBol: FMatchEndPos = 1; break;
      case taMult0:
      case taMult1: {
        int q = p;
        while (ItemAt(t, q)) q += w;
        FMatchEndPos = q - 1;
        break;
      }
      case taOpti: FMatchEndPos = ItemAt(t, p) ? p + w - 1 : p - 1; break;
    }
    return true;
  }

  switch (t.Action) {
    case taNormal:
      if (MatchToken(p + t.NumChars, k + 1)) return true;
      break;
    case taAnyByte:
    case taSet:
      if (MatchToken(p + 1, k + 1)) return true;
      break;
    case taBol:
      if (MatchToken(1, k + 1)) return true;
      break;
    case taEol: break;  // only ever the last token
    case taOpti:
      if (MatchToken(p, k + 1)) return true;
      if (ItemAt(t, p) && MatchToken(p + w, k + 1)) return true;
      MarkChainFailed(k, p, p, w);
      return false;
    case taMult0:
    case taMult1: {
      int q = t.Action == taMult0 ? p : p + w;
      for (;;) {
        if (MatchToken(q, k + 1)) return true;
        if (q != p && Failed(k, q)) break;
        if (!ItemAt(t, q)) break;
        q += w;
      }
      MarkChainFailed(k, p, q, w);
      return false;
    }
  }
  MarkFailed(k, p);
  return false;
}

bool TGrep::MatchString(const std::string& Instring, int& MatchPos) {
  FMatchStartPos = 0;
  FMatchEndPos = 0;
  MatchPos = 0;
  // Positions are 32-bit; a text they cannot address is not searched.
  if (Instring.size() > static_cast<size_t>(INT_MAX - 2)) return false;
  const int len = static_cast<int>(Instring.size());

  if (FLengRegExp == 1 && FregExp[0].Action == taMult0) {
    if (len > 0 && len < FSrcStartPos) return false;
    MatchPos = FMatchStartPos = 1;
    FMatchEndPos = len;
    return true;
  }
  if (FLengRegExp == 0) return false;

  std::string lowered;
  if (FIgnoreCase) lowered = LowerCase(Instring);
  FText = FIgnoreCase ? std::string_view(lowered) : std::string_view(Instring);
  FLen = len;

  // Start positions run to Length + 1, where a pattern that needs no character can match.
  const int first = std::max(FSrcStartPos, 1);
  FFailed.clear();
  FRuns.fill(TFailedRun{});
  FBitsOn = false;
  FTries = 0;
  // Plain backtracking tries each token at most once per position; twice that, and the
  // search has been going over the same ground.
  FTriesAllowed = 2 * (int64_t{FLengRegExp} + 1) * (int64_t{len} - first + 2) + 1024;
  const int lastStart = FregExp[0].Action == taBol ? std::min(first, len + 1) : len + 1;
  bool found = false;
  for (int i = first; i <= lastStart && !found; ++i) {
    if (!FBitsOn) FFirst = i;
    found = MatchToken(i, 1);
  }

  FText = {};
  // Keep the bits for the next search unless a long search made them large.
  if (FFailed.capacity() > (size_t{1} << 16)) {
    std::vector<uint64_t>().swap(FFailed);
  } else {
    FFailed.clear();
  }
  if (!found) {
    FMatchEndPos = 0;
    return false;
  }
  MatchPos = FMatchStartPos = FregExp[0].ValidFrom;
  return true;
}

void TGrep::PrintRegExp(const std::string& FName) const {
  TextFile f;
  f.AssignFile(FName);
  f.Rewrite();
  for (int k = 0; k < FLengRegExp; ++k) {
    const TGrepToken& t = FregExp[static_cast<size_t>(k)];
    std::string line(ActionLabel(t.Action));
    switch (t.Action) {
      case taNormal: AppendChars(line, t); break;
      case taSet: AppendMembers(line, t); break;
      case taMult0:
      case taMult1:
      case taOpti:
        if (t.NumChars < 0) {
          line += "(set) ";
          AppendMembers(line, t);
        } else if (t.NumChars > 0) {
          line += "(string) ";
          AppendChars(line, t);
        } else {
          line += "(anychar) ";
        }
        break;
      default: break;
    }
    f.WriteLn(line);
  }
  f.WriteLn(GrepErrorText(FError));
  f.CloseFile();
}

}  // namespace qel
