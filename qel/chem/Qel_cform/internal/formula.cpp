/*
 * Turns formula text into a list of element entries, each with atomic number, mass number and
 * count, and derives text, weights and comparisons from that list. Both parsers read one entry at
 * a time with ScanNextFormPart, passing a 1-based position along, and store it through
 * AppendEntry; ScanMolFormula adds the multipliers of groups in parentheses. The source text is
 * kept apart from the entries, and editing an entry does not rewrite it. Positions and entry
 * numbers count from 1 at the interface, while the arrays start at 0.
 */
#include "qel/chem/Qel_cform/internal/formula.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/chem/Qel_CData/elements.h"
#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/strutils.h"

namespace qel::cform_internal {

namespace {

bool FormulaIsSeparator(char c) { return c == ' ' || c == ',' || c == '.'; }

// Digits accumulate saturated, so a long digit run cannot overflow; the caller refuses what
// does not fit its field.
int64_t FormulaAddDigit(int64_t v, char c) {
  // The old value is at most the 32-bit maximum, so ten times it plus a digit fits easily in 64
  // bits before it is cut back.
  v = v * 10 + (c - '0');
  return std::min<int64_t>(v, std::numeric_limits<int32_t>::max());
}

// The Z whose upper-cased symbol is Sym (already upper case); 0 when none.
int32_t FormulaElementOfUpperSymbol(std::string_view Sym) {
  for (int32_t z = 1; z <= kMaxAtomicNumber; ++z)
    if (UpperCase(CElemSymb(z)) == Sym) return z;
  return 0;
}

}  // namespace

// Water, matching the initial text "H2O" and the length of 2 set in the class; the three have to
// agree.
TFormulaCore::TFormulaCore() {
  FAtNum[0] = 1;
  FAtWgt[0] = 1;
  FAtCnt[0] = 2;
  FAtNum[1] = 8;
  FAtWgt[1] = 16;
  FAtCnt[1] = 1;
}

void TFormulaCore::SetNumAtoms(int32_t Value) {
  // Only the length changes. Entries cut off keep their values and reappear when the length is
  // raised again, unless the arrays were emptied in between.
  if (Value >= 1 && Value <= kMaxFormulaEntries) FBFLeng = Value;
}

int32_t TFormulaCore::AtNum(int32_t idx) const {
  return (idx >= 1 && idx <= FBFLeng) ? FAtNum[static_cast<size_t>(idx) - 1] : 0;
}
int32_t TFormulaCore::AtWgt(int32_t idx) const {
  return (idx >= 1 && idx <= FBFLeng) ? FAtWgt[static_cast<size_t>(idx) - 1] : 0;
}
int32_t TFormulaCore::AtCnt(int32_t idx) const {
  return (idx >= 1 && idx <= FBFLeng) ? FAtCnt[static_cast<size_t>(idx) - 1] : 0;
}

void TFormulaCore::SetAtNum(int32_t idx, int32_t Value) {
  if (idx < 1 || idx > FBFLeng || Value < 1 || Value > kMaxAtomicNumber) return;
  FAtNum[static_cast<size_t>(idx) - 1] = static_cast<uint8_t>(Value);
}
void TFormulaCore::SetAtWgt(int32_t idx, int32_t Value) {
  if (idx < 1 || idx > FBFLeng || Value < 0 || Value > kMaxFormulaField) return;
  FAtWgt[static_cast<size_t>(idx) - 1] = static_cast<uint16_t>(Value);
}
void TFormulaCore::SetAtCnt(int32_t idx, int32_t Value) {
  if (idx < 1 || idx > FBFLeng || Value < 0 || Value > kMaxFormulaField) return;
  FAtCnt[static_cast<size_t>(idx) - 1] = static_cast<uint16_t>(Value);
}

void TFormulaCore::EmptyEntries() {
  FBFLeng = 0;
  FAtNum = {};
  FAtWgt = {};
  FAtCnt = {};
}

void TFormulaCore::Clear() {
  FFormulStr.clear();
  EmptyEntries();
}

void TFormulaCore::SetMolFormula(std::string_view Value) {
  // The text is stored as given even if parsing stops early, so it may contain more than the
  // entries do.
  FFormulStr = Value;
  EmptyEntries();
  ScanMolFormula(Value);
}

bool TFormulaCore::AppendEntry(int32_t AtNr, int64_t AtWt, int64_t Count) {
  // 20 entries at most; mass numbers and counts must fit their 16-bit fields.
  if (FBFLeng >= kMaxFormulaEntries) return false;
  // The 64-bit arguments let a multiplied count be checked before it is narrowed: "(C300)300"
  // yields 90000, which is refused instead of wrapping round.
  if (AtWt < 0 || AtWt > kMaxFormulaField || Count < 0 || Count > kMaxFormulaField) return false;
  const auto i = static_cast<size_t>(FBFLeng);
  FAtNum[i] = static_cast<uint8_t>(AtNr);
  FAtWgt[i] = static_cast<uint16_t>(AtWt);
  FAtCnt[i] = static_cast<uint16_t>(Count);
  ++FBFLeng;
  return true;
}

// A small state machine: 0 nothing read yet, 1 mass number, 2 separator after it, 3 symbol, 4
// separator after the symbol, 5 count. On return index stands at the first character not used,
// where the next call continues. AtNr receives the atomic number and AtNum the count; on failure
// the three outputs stay untouched.
bool TFormulaCore::ScanNextFormPart(std::string_view s, int32_t& index, int32_t& AtNr, int32_t& AtWt, int32_t& AtNum) {
  int state = 0;
  int64_t mass = 0;
  int64_t count = 0;
  std::string sym;
  bool done = false;
  while (!done && index >= 1 && index <= static_cast<int32_t>(s.size())) {
    // Case is ignored and adjoining letters form one symbol, so "CO" is read as cobalt; carbon and
    // oxygen need a count or separator between them, as in "C1O" or "C O".
    const char c = UpCase(s[static_cast<size_t>(index) - 1]);
    // A parenthesis ends the entry without being consumed, which leaves it for ScanMolFormula to
    // handle.
    if (c == '(' || c == ')') break;
    const bool digit = ascii::IsDigit(c);
    const bool letter = c >= 'A' && c <= 'Z';
    const bool sep = FormulaIsSeparator(c);
    switch (state) {
      case 0:
        if (digit) {
          mass = c - '0';
          state = 1;
        } else if (letter) {
          sym += c;
          state = 3;
        }
        break;
      case 1:
        if (digit) {
          mass = FormulaAddDigit(mass, c);
        } else if (letter) {
          sym += c;
          state = 3;
        } else if (sep) {
          state = 2;
        }
        break;
      case 2:
        if (letter) {
          sym += c;
          state = 3;
        } else if (digit) {
          // A second number before any symbol ends the scan, and the empty symbol then makes the
          // call fail.
          done = true;
        }
        break;
      case 3:
        if (letter) {
          sym += c;
        } else if (digit) {
          count = c - '0';
          state = 5;
        } else if (sep) {
          state = 4;
        }
        break;
      case 4:
        // After a separator a letter starts the next entry, but a digit still counts for this one:
        // in "H 16O" the 16 becomes the count of H. AsString guards against this when it writes
        // mass numbers.
        if (letter) {
          done = true;
        } else if (digit) {
          count = c - '0';
          state = 5;
        }
        break;
      default:  // 5: the count
        if (digit)
          count = FormulaAddDigit(count, c);
        else if (letter || sep)
          done = true;
        break;
    }
    if (!done) ++index;
  }
  if (sym.empty()) return false;
  const int32_t z = sym == "D" ? 1 : FormulaElementOfUpperSymbol(sym);
  if (z == 0) return false;
  AtNr = z;
  // A written mass number takes precedence, even for D; without one, D gets 2 and other symbols
  // the element's default.
  if (mass != 0)
    AtWt = static_cast<int32_t>(mass);
  else
    AtWt = sym == "D" ? 2 : IntAtWeight(z);
  // A count of 0, whether absent or written, becomes 1.
  AtNum = count != 0 ? static_cast<int32_t>(count) : 1;
  return true;
}

// The multiplier of a group stands behind it, so it is looked up at the opening parenthesis and
// applied to each entry as it is appended. In "(C1H3)2" the 2 is found first, then C is stored
// with 2 and H with 6. A part that cannot be read ends the scan, and the entries stored before it
// remain.
void TFormulaCore::ScanMolFormula(std::string_view mform) {
  EmptyEntries();
  int64_t multiplier = 1;
  int32_t pos = 1;
  const auto len = static_cast<int32_t>(mform.size());
  bool ok = true;
  while (ok && pos <= len) {
    const char c = mform[static_cast<size_t>(pos) - 1];
    if (c == '(') {
      const size_t close = mform.find(')', static_cast<size_t>(pos));
      if (close != std::string_view::npos) {
        // close is 0-based and positions here are 1-based, so adding 2 gives the character after
        // the parenthesis.
        int p = static_cast<int>(close) + 2;
        // A group without a number after it counts once.
        int q = p;
        while (q <= len && mform[static_cast<size_t>(q) - 1] == ' ') ++q;
        if (q <= len && (mform[static_cast<size_t>(q) - 1] == '+' || mform[static_cast<size_t>(q) - 1] == '-')) ++q;
        const bool hasNumber = q <= len && ascii::IsDigit(mform[static_cast<size_t>(q) - 1]);
        const int32_t m = ScanDecimalInString(mform, p);
        multiplier = hasNumber ? m : 1;
      }
      ++pos;
    } else if (c == ')') {
      multiplier = 1;
      ++pos;
      int p = pos;
      ScanDecimalInString(mform, p);
      // The number was already used at the opening parenthesis and is only skipped here; the max
      // keeps pos from ever moving back.
      pos = std::max(pos, p);
    } else {
      int32_t atNr = 0, atWt = 0, count = 0;
      ok = ScanNextFormPart(mform, pos, atNr, atWt, count);
      if (ok) ok = AppendEntry(atNr, atWt, count * multiplier);
    }
  }
}

void TFormulaCore::ReadFromString(std::string_view Instring) {
  EmptyEntries();
  int32_t pos = 1;
  // Each successful call has consumed at least a symbol, so the loop ends at the latest with the
  // text.
  for (;;) {
    int32_t atNr = 0, atWt = 0, count = 0;
    if (!ScanNextFormPart(Instring, pos, atNr, atWt, count)) break;
    if (count > 0 && !AppendEntry(atNr, atWt, count)) break;
  }
}

// Gives an empty string for an entry that cannot be shown, which AsString relies on to recognise
// such entries. Unless fmt is 1 the mass number is lost, except that hydrogen of mass 2 is written
// as D.
std::string TFormulaCore::ChemElem(int32_t AtNum, int32_t AtWgt, int32_t AtCnt, uint8_t fmt) {
  if (AtNum < 1 || AtNum > kMaxAtomicNumber || AtCnt <= 0) return {};
  const std::string symbol = (AtNum == 1 && AtWgt == 2) ? std::string("D") : CElemSymb(AtNum);
  const std::string count = AtCnt > 1 ? IntToStr(AtCnt) : std::string();
  if (fmt == 1) return IntToStr(AtWgt) + symbol + count;
  return symbol + count;
}

std::string TFormulaCore::AsString(int32_t fmt) const {
  if (FBFLeng <= 0 || FBFLeng > kMaxFormulaEntries) return {};
  const auto fmtByte = static_cast<uint8_t>(fmt);
  std::string out;
  for (int32_t i = 1; i <= FBFLeng; ++i) {
    const auto k = static_cast<size_t>(i) - 1;
    std::string part = ChemElem(FAtNum[k], FAtWgt[k], FAtCnt[k], fmtByte);
    if (fmtByte == 1 && FAtCnt[k] == 1 && !part.empty()) {
      // A count of 1 is written when another entry follows: its mass number would be read as
      // this entry's count ("1H 16O " is H16 O).
      for (int32_t j = i + 1; j <= FBFLeng; ++j) {
        const auto l = static_cast<size_t>(j) - 1;
        if (!ChemElem(FAtNum[l], FAtWgt[l], FAtCnt[l], fmtByte).empty()) {
          part += '1';
          break;
        }
      }
    }
    out += part;
    out += ' ';
  }
  return out;
}

// Goes by atomic number alone, as does ExactMolWgt, so D2O weighs the same as H2O in both;
// NominalMolWgt uses the stored mass numbers and gives 20 and 18.
double TFormulaCore::ChemMolWgt() const {
  double sum = 0;
  for (int32_t i = 0; i < FBFLeng; ++i) sum += ChemAtWeight(FAtNum[i]) * FAtCnt[i];
  return sum;
}

double TFormulaCore::ExactMolWgt() const {
  double sum = 0;
  for (int32_t i = 0; i < FBFLeng; ++i) sum += ExactAtWeight(FAtNum[i]) * FAtCnt[i];
  return sum;
}

int32_t TFormulaCore::NominalMolWgt() const {
  // A single entry can reach 65535 times 65535, beyond 32 bits, so the sum is kept in 64 bits and
  // capped at the end.
  int64_t sum = 0;
  for (int32_t i = 0; i < FBFLeng; ++i) sum += int64_t{FAtWgt[i]} * FAtCnt[i];
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// Adds this formula's counts and subtracts the other's per element and mass number, so order and
// repeated entries do not matter. The result is 0 for equal, 1 if this one has only surplus, 2 if
// the other has, -1 if both have, and -2 if either is empty. H2O against H2O2 leaves -1 for oxygen
// and returns 2; D2O against H2O returns -1.
int32_t TFormulaCore::CompareTo(const TFormulaCore& Other) const {
  if (FBFLeng <= 0 || Other.FBFLeng <= 0) return -2;
  std::map<std::pair<int32_t, int32_t>, int64_t> tally;
  for (int32_t i = 0; i < FBFLeng; ++i) tally[{FAtNum[i], FAtWgt[i]}] += FAtCnt[i];
  for (int32_t i = 0; i < Other.FBFLeng; ++i) tally[{Other.FAtNum[i], Other.FAtWgt[i]}] -= Other.FAtCnt[i];
  bool positive = false, negative = false;
  for (const auto& [key, count] : tally) {
    positive |= count > 0;
    negative |= count < 0;
  }
  if (!positive && !negative) return 0;
  if (!positive) return 2;
  if (!negative) return 1;
  return -1;
}

}  // namespace qel::cform_internal
