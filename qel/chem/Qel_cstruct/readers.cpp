// Readers of MDL CTAB, molfile and SD records and of the two clear-text blocks.
#include <cmath>
#include <string>
#include <string_view>

#include "qel/base/Qel_streams/textscan.h"
#include "qel/base/Qel_stringl/strings.h"
#include "qel/chem/Qel_CData/elements.h"
#include "qel/chem/Qel_cstruct/ctab.h"
#include "qel/chem/Qel_cstruct/internal/access.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

using cstruct_internal::TCTabAccess;
using cstruct_internal::TReadCoords;

namespace {

// Lines of a text file or a stream, CR LF and LF alike. With StopAtRecordEnd, the line "$$$$"
// is handed out and ends the input, so an SD record never reads into the next one.
class CTabLineSource {
 public:
  explicit CTabLineSource(TextFile& f, bool StopAtRecordEnd = false) : FFile(&f), FStopAtEnd(StopAtRecordEnd) {}
  explicit CTabLineSource(TStream* s) : FStream(s) {}

  bool Next(std::string& Line) {
    Line.clear();
    if (FPending) {
      FPending = false;
      Line = std::move(FPendingLine);
      return true;
    }
    if (FEnded) return false;
    if (FFile != nullptr) {
      if (FFile->Eof()) return Finish();
      FFile->ReadLn(Line);
    } else {
      if (FStream == nullptr) return Finish();
      bool eos = false;
      Line = ReadLnStream(FStream, eos, 0);
      if (eos) {
        FEnded = true;
        if (Line.empty()) return false;
      }
    }
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (FStopAtEnd && Line == "$$$$") {
      FEnded = true;
      FRecordEnd = true;
    }
    return true;
  }
  // The start of the next line (up to Count characters) without taking the line; false at the
  // end of the input. A stream that cannot seek back hands the line out once more from Next
  // instead, so within one read nothing is lost.
  bool Peek(std::string& Head, size_t Count) {
    Head.clear();
    if (FPending) {
      Head = FPendingLine.substr(0, Count);
      return true;
    }
    if (FEnded) return false;
    if (FFile != nullptr) {
      if (FFile->Eof()) return false;
      Head = FFile->PeekLine(Count);
      return true;
    }
    if (FStream == nullptr) return false;
    const int64_t pos = FStream->Position();
    std::string line;
    if (!Next(line)) return false;
    Head = line.substr(0, Count);
    if (pos >= 0 && FStream->Seek(pos, soBeginning) == pos) {
      FEnded = false;
      return true;
    }
    FPendingLine = std::move(line);
    FPending = true;
    return true;
  }
  // True once the line "$$$$" was handed out.
  bool RecordEnded() const { return FRecordEnd; }
  bool Ended() const { return FEnded; }

 private:
  bool Finish() {
    FEnded = true;
    return false;
  }
  TextFile* FFile = nullptr;
  TStream* FStream = nullptr;
  bool FStopAtEnd = false;
  bool FEnded = false;
  bool FRecordEnd = false;
  bool FPending = false;
  std::string FPendingLine;
};

// Integer text with blanks around it; anything that does not convert gives 0. Saturates far
// outside every count and code a reader accepts.
int32_t CTabParseInt(std::string_view s) {
  size_t i = 0, e = s.size();
  while (i < e && s[i] == ' ') ++i;
  while (e > i && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  bool neg = false;
  if (i < e && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == e) return 0;
  int64_t v = 0;
  for (; i < e; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    if (v < 100000000000LL) v = v * 10 + (s[i] - '0');
  }
  if (neg) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Columns From..To (1-based, inclusive) of a line; what the line lacks is empty.
std::string_view CTabColumns(std::string_view Line, size_t From, size_t To) {
  if (Line.size() < From) return {};
  return Line.substr(From - 1, To - From + 1);
}

int32_t CTabIntField(std::string_view Line, size_t From, size_t To) {
  return CTabParseInt(CTabColumns(Line, From, To));
}

// A finite real or 0.
double CTabFiniteReal(std::string_view s, bool& Converted) {
  double v = 0;
  int code = 0;
  Val(Trim(s), v, code);
  Converted = code == 0;
  return std::isfinite(v) ? v : 0.0;
}

double CTabRealField(std::string_view Line, size_t From, size_t To) {
  bool ok = false;
  return CTabFiniteReal(CTabColumns(Line, From, To), ok);
}

// Free-format fields of one line: numbers separated by bytes of code 32 or below.
class CTabLineFields {
 public:
  explicit CTabLineFields(std::string_view Line) : FLine(Line) {}

  // False when the line has no further field; a field that is not a number raises the
  // text-file layer's error for a malformed number.
  bool Real(double& v) {
    std::string_view tok;
    if (!Token(tok)) return false;
    bool ok = false;
    v = CTabFiniteReal(tok, ok);
    if (!ok) RaiseInOutError(106);
    return true;
  }
  bool Int(int32_t& v) {
    std::string_view tok;
    if (!Token(tok)) return false;
    double d = 0;
    int code = 0;
    Val(tok, d, code);
    if (code != 0 || d != std::trunc(d) || tok.find_first_of(".eE") != std::string_view::npos) RaiseInOutError(106);
    v = CTabParseInt(tok);
    return true;
  }
  // The next Count bytes as they stand (fewer at the end of the line).
  std::string_view Chars(size_t Count) {
    const std::string_view s = FLine.substr(FPos, std::min(Count, FLine.size() - FPos));
    FPos += s.size();
    return s;
  }

 private:
  bool Token(std::string_view& Tok) {
    while (FPos < FLine.size() && static_cast<unsigned char>(FLine[FPos]) <= ' ') ++FPos;
    if (FPos >= FLine.size()) return false;
    const size_t start = FPos;
    while (FPos < FLine.size() && static_cast<unsigned char>(FLine[FPos]) > ' ') ++FPos;
    Tok = FLine.substr(start, FPos - start);
    return true;
  }
  std::string_view FLine;
  size_t FPos = 0;
};

int8_t CTabChargeOfCode(int32_t Code) {
  if (Code >= 1 && Code <= 7) return static_cast<int8_t>(4 - Code);
  return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(Code) & 0xFFu));
}

// Nominal mass plus the isotope's difference; kept within the field (a negative sum is 0).
uint16_t CTabMassNumber(int32_t AtNum, int32_t MassDiff) {
  const int64_t m = int64_t{IntAtWeight(AtNum)} + MassDiff;
  return static_cast<uint16_t>(m < 0 ? 0 : (m > 65535 ? 65535 : m));
}

void CTabSetAtom(CTElem& e, std::string_view Symbol, int32_t MassDiff, int32_t ChargeCode) {
  const int32_t z = AtomicNumber(Trim(Symbol));
  e.AtNum = static_cast<uint8_t>(z >= 0 && z <= 255 ? z : 0);
  e.AtWeight = CTabMassNumber(e.AtNum, MassDiff);
  e.Charge = CTabChargeOfCode(ChargeCode);
}

// One bond line's values, checked: false when the partners are not two distinct atoms of the
// table. A type outside 1..4 becomes single and clears Result, so every occupied slot holds a
// bond type (0 marks an empty slot, and a ring closed by a type-0 bond is no bond to the search).
bool CTabAcceptBond(int32_t a, int32_t b, int32_t& Type, int32_t NAtoms, bool& Result) {
  if (Type < 1 || Type > 4) {
    Type = 1;
    Result = false;
  }
  if (a < 1 || a > NAtoms || b < 1 || b > NAtoms || a == b) {
    Result = false;
    return false;
  }
  return true;
}

// An integer with blanks around it and nothing else; false for anything else (an empty field too).
bool CTabStrictInt(std::string_view s, int32_t& v) {
  size_t i = 0, e = s.size();
  while (i < e && s[i] == ' ') ++i;
  while (e > i && s[e - 1] == ' ') --e;
  size_t d = i;
  if (d < e && (s[d] == '+' || s[d] == '-')) ++d;
  if (d == e || e - d > 9) return false;
  for (size_t k = d; k < e; ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  v = CTabParseInt(s.substr(i, e - i));
  return true;
}

bool CTabStartsWith(std::string_view Line, std::string_view Prefix) { return Line.substr(0, Prefix.size()) == Prefix; }

// What a line does in a CTAB's property block: "M  END" ends it; "M  " and "V  " lines are
// properties of one line; "A  " and "G  " lines take the line after them as their text;
// "S  SKP" skips the number of lines in its columns 7-9. Any other line is no property and ends
// the block too.
enum class CTabPropKind : uint8_t { None, End, Line, WithText, Skip };

CTabPropKind CTabPropertyKind(std::string_view Line) {
  if (CTabStartsWith(Line, "M  END")) return CTabPropKind::End;
  if (CTabStartsWith(Line, "M  ") || CTabStartsWith(Line, "V  ")) return CTabPropKind::Line;
  if (CTabStartsWith(Line, "A  ") || CTabStartsWith(Line, "G  ")) return CTabPropKind::WithText;
  if (CTabStartsWith(Line, "S  SKP")) return CTabPropKind::Skip;
  return CTabPropKind::None;
}

// The lines an "S  SKP" line skips; 0 when its count does not convert.
int32_t CTabSkipCount(std::string_view Line) {
  int32_t n = 0;
  return CTabStrictInt(CTabColumns(Line, 7, 9), n) && n > 0 ? n : 0;
}

// One property line. "M  CHG", "M  RAD" and "M  ISO" hold a count (columns 7-9) and that many
// entries (eight at most as written) of an atom number and a value (entry k from 0: columns
// 11-13 + 8k and 15-17 + 8k). The first "M  CHG" or "M  RAD" line clears the charges the atom
// lines gave (the table keeps no radicals, so a radical line does nothing more), even with a
// count of 0; a charge entry (-15..15) sets its atom's charge. An "M  ISO" entry (1..999)
// replaces its atom's mass number; the other atoms keep the atom lines' mass differences. A line
// whose count does not convert (or is negative) is ignored, and so is an entry the line does not
// hold whole, or with an atom outside the table or a value outside its range, and every other
// property line.
void CTabPropertyLine(TCTab& t, std::string_view Line, bool& ChargesCleared) {
  const bool charge = CTabStartsWith(Line, "M  CHG");
  const bool radical = CTabStartsWith(Line, "M  RAD");
  if (!charge && !radical && !CTabStartsWith(Line, "M  ISO")) return;
  int32_t count = 0;
  if (!CTabStrictInt(CTabColumns(Line, 7, 9), count) || count < 0) return;
  if ((charge || radical) && !ChargesCleared) {
    for (int32_t i = 1; i <= t.NAtoms(); ++i) TCTabAccess::Atom(t, i).Charge = 0;
    ChargesCleared = true;
  }
  if (radical) return;
  for (int32_t k = 0; k < count; ++k) {
    const size_t col = 11 + 8 * static_cast<size_t>(k);
    if (Line.size() < col + 6) break;  // the line ends before the entry's value
    int32_t atom = 0, value = 0;
    if (!CTabStrictInt(CTabColumns(Line, col, col + 2), atom) ||
        !CTabStrictInt(CTabColumns(Line, col + 4, col + 6), value))
      continue;
    if (atom < 1 || atom > t.NAtoms()) continue;
    CTElem& e = TCTabAccess::Atom(t, atom);
    if (charge && value >= -15 && value <= 15) e.Charge = static_cast<int8_t>(value);
    if (!charge && value >= 1 && value <= 999) e.AtWeight = static_cast<uint16_t>(value);
  }
}

// The fixed-column CTAB from its counts line.
bool CTabReadMDL(TCTab& t, CTabLineSource& src) {
  std::string line;
  if (!src.Next(line)) return false;
  const int32_t atoms = CTabIntField(line, 1, 3);
  const int32_t bonds = CTabIntField(line, 4, 6);
  if (atoms < 1 || atoms > kMaxCTabAtoms) return false;
  bool result = true;
  t.Clear();
  TCTabAccess::SetCount(t, atoms);
  TReadCoords xyz{};
  bool complete = true;
  for (int32_t i = 1; i <= atoms; ++i) {
    if (!src.Next(line)) {
      complete = false;
      break;
    }
    xyz[i - 1] = {CTabRealField(line, 1, 10), CTabRealField(line, 11, 20), CTabRealField(line, 21, 30)};
    CTabSetAtom(TCTabAccess::Atom(t, i), CTabColumns(line, 32, 34), CTabIntField(line, 35, 36),
                CTabIntField(line, 37, 39));
  }
  for (int32_t j = 1; complete && j <= bonds; ++j) {
    if (!src.Next(line)) {
      complete = false;
      break;
    }
    const int32_t a = CTabIntField(line, 1, 3), b = CTabIntField(line, 4, 6);
    int32_t type = CTabIntField(line, 7, 9);
    if (CTabAcceptBond(a, b, type, atoms, result)) t.EnterConn(a, b, type);
  }
  if (!complete) return false;  // the input ended early: atoms kept, bonds one-sided
  t.MakeSymmetricConnections();
  cstruct_internal::RescaleReadCoords(t, xyz);
  // The property block, up to its end line or the first line that is no property line, which
  // is left for the next read.
  bool cleared = false;
  std::string head;
  while (src.Peek(head, 6)) {
    const CTabPropKind kind = CTabPropertyKind(head);
    if (kind == CTabPropKind::None) break;
    src.Next(line);
    if (kind == CTabPropKind::End) break;
    if (kind == CTabPropKind::WithText) {
      src.Next(line);
    } else if (kind == CTabPropKind::Skip) {
      for (int32_t n = CTabSkipCount(line); n > 0 && src.Next(line); --n) {
      }
    } else {
      CTabPropertyLine(t, line, cleared);
    }
  }
  return result;
}

// Clear-text tag search: from each "/" the text up to the next blank (or line end), its first
// eight characters compared with the tag.
bool CTabFindTag(TextFile& f, std::string_view Tag) {
  char c = 0;
  for (;;) {
    bool slash = false;
    while (!f.Eof()) {
      f.Read(c);
      if (c == '/') {
        slash = true;
        break;
      }
    }
    if (!slash) return false;
    std::string word;
    while (!f.Eof()) {
      f.Read(c);
      if (c == '\r' || c == '\n') break;
      if (word.size() < 8) word += c;
      if (c == ' ') break;
    }
    if (word.find(Tag) != std::string::npos) return true;
  }
}

// Name lines of a clear-text block: each without its first character, appended to the name.
// False when the file ends first.
bool CTabReadNameLines(TextFile& f, int64_t Count, std::string& Name) {
  std::string line;
  for (int64_t i = 0; i < Count; ++i) {
    if (f.Eof()) return false;
    f.ReadLn(line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1) Name.append(line, 1, std::string::npos);
  }
  return true;
}

// Partners of a clear-text atom outside 1..NAtoms are dropped (the slots stay packed).
bool CTabDropBadPartners(CTElem& e, int32_t NAtoms) {
  bool ok = true;
  BondListType conn{}, typ{};
  size_t n = 0;
  for (size_t k = 0; k < e.ConnTo.size(); ++k) {
    if (e.ConnTo[k] == 0) continue;
    if (e.ConnTo[k] > NAtoms) {
      ok = false;
      continue;
    }
    conn[n] = e.ConnTo[k];
    typ[n++] = e.TypConn[k];
  }
  e.ConnTo = conn;
  e.TypConn = typ;
  return ok;
}

uint8_t CTabByteOf(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFFu); }

// A partner index as written: values outside 0..255 cannot name an atom and count as bad.
uint8_t CTabPartnerOf(int32_t v, bool& ok) {
  if (v < 0 || v > 255) {
    ok = false;
    return 0;
  }
  return static_cast<uint8_t>(v);
}

}  // namespace

namespace cstruct_internal {

void RescaleReadCoords(TCTab& t, const TReadCoords& xyz) {
  const int32_t n = t.NAtoms();
  std::array<double, 3> mn{1e10, 1e10, 1e10}, mx{-1e10, -1e10, -1e10};
  for (int32_t i = 0; i < n; ++i)
    for (int d = 0; d < 3; ++d) {
      mn[d] = std::min(mn[d], xyz[i][d]);
      mx[d] = std::max(mx[d], xyz[i][d]);
    }
  const double f = mx[0] - mn[0] > 1e-6 ? 800.0 / (mx[0] - mn[0]) : 0.0;
  const double g = mx[1] - mn[1] > 1e-6 ? 600.0 / (mx[1] - mn[1]) : 0.0;
  double factor = std::max(f, g);
  for (int32_t i = 0; i < n; ++i)
    for (int d = 0; d < 3; ++d)
      if ((xyz[i][d] - mn[d]) * factor > 32767.0) factor = 32767.0 / (xyz[i][d] - mn[d]);
  for (int32_t i = 0; i < n; ++i)
    for (int d = 0; d < 3; ++d)
      TCTabAccess::Atom(t, i + 1).Coords[d] = static_cast<float>(Round((xyz[i][d] - mn[d]) * factor));
}

}  // namespace cstruct_internal

bool TCTab::ReadFromMDLCTabFile(TextFile& f) {
  CTabLineSource src(f);
  return CTabReadMDL(*this, src);
}

bool TCTab::ReadFromMDLCTabStream(TStream* InStream) {
  CTabLineSource src(InStream);
  return CTabReadMDL(*this, src);
}

namespace {
bool CTabReadMolFrom(TCTab& t, CTabLineSource& src) {
  std::string name, skip;
  src.Next(name);
  src.Next(skip);
  src.Next(skip);
  const bool result = CTabReadMDL(t, src);
  t.SetStrucName(name);
  return result;
}
}  // namespace

bool TCTab::ReadFromMDLMolFile(TextFile& f) {
  CTabLineSource src(f);
  return CTabReadMolFrom(*this, src);
}

bool TCTab::ReadFromMDLMolStream(TStream* InStream) {
  CTabLineSource src(InStream);
  return CTabReadMolFrom(*this, src);
}

namespace {

// The item name of an SD data header: "> <NAME>" and the common forms with blanks, a number
// or a "(n)" around it (">  <NAME>  (1)", "> 25 <NAME>"); empty for any other line.
std::string CTabSDHeaderName(const std::string& Line) {
  const std::string s = UpperCase(Trim(Line));
  if (s.empty() || s[0] != '>') return {};
  const size_t lt = s.find('<', 1);
  if (lt == std::string::npos) return {};
  const size_t gt = s.find('>', lt + 1);
  if (gt == std::string::npos) return {};
  return s.substr(lt + 1, gt - lt - 1);
}

}  // namespace

bool TCTab::ReadFromMDLSDFile(TextFile& f, TProps& Props) {
  CTabLineSource src(f, true);
  std::string name, line;
  bool result = false, blocksRead = false;
  bool headerOk = src.Next(name) && !src.RecordEnded();
  headerOk = headerOk && src.Next(line) && !src.RecordEnded();
  headerOk = headerOk && src.Next(line) && !src.RecordEnded();
  headerOk = headerOk && src.Next(line) && !src.RecordEnded();
  const int32_t atoms = headerOk ? CTabIntField(line, 1, 3) : 0;
  const int32_t bonds = headerOk ? CTabIntField(line, 4, 6) : 0;
  if (atoms >= 1 && atoms <= kMaxCTabAtoms) {
    result = true;
    TCTabAccess::Reset(*this);
    FStrucName = name;
    FNumValidAtoms = atoms;
    TReadCoords xyz{};
    bool complete = true;
    for (int32_t i = 1; i <= atoms; ++i) {
      if (!src.Next(line) || src.RecordEnded()) {
        complete = false;
        break;
      }
      CTabLineFields fl(line);
      double x = 0, y = 0, z = 0;
      int32_t massDiff = 0, code = 0;
      bool whole = fl.Real(x) && fl.Real(y) && fl.Real(z);
      const std::string_view symbol = fl.Chars(3);
      whole = whole && fl.Int(massDiff) && fl.Int(code);
      if (!whole) result = false;  // a cut atom line: what it holds is kept
      xyz[i - 1] = {x, y, z};
      CTabSetAtom(Atom(i), symbol, massDiff, code);
    }
    for (int32_t j = 1; complete && j <= bonds; ++j) {
      if (!src.Next(line) || src.RecordEnded()) {
        complete = false;
        break;
      }
      CTabLineFields fl(line);
      int32_t a = 0, b = 0, type = 0;
      if (!(fl.Int(a) && fl.Int(b) && fl.Int(type))) {
        result = false;
        continue;
      }
      if (CTabAcceptBond(a, b, type, atoms, result)) EnterConn(a, b, type);
    }
    blocksRead = complete;
    if (complete) {
      MakeSymmetricConnections();
      cstruct_internal::RescaleReadCoords(*this, xyz);
    } else {
      result = false;
    }
  }
  for (TPropRec& p : Props) p.ID = "";
  // The property block of a complete CTAB runs to its end line or to the first line that is no
  // property line (a data header, say), which is then read as a data line.
  bool properties = blocksRead, cleared = false;
  while (src.Next(line) && !src.RecordEnded()) {
    if (properties) {
      const CTabPropKind kind = CTabPropertyKind(line);
      if (kind == CTabPropKind::End) {
        properties = false;
        continue;
      }
      if (kind == CTabPropKind::WithText) {
        src.Next(line);  // a "$$$$" here still ends the record
        continue;
      }
      if (kind == CTabPropKind::Skip) {
        for (int32_t n = CTabSkipCount(line); n > 0 && src.Next(line) && !src.RecordEnded(); --n) {
        }
        continue;
      }
      if (kind == CTabPropKind::Line) {
        CTabPropertyLine(*this, line, cleared);
        continue;
      }
      properties = false;
    }
    const std::string item = CTabSDHeaderName(line);
    if (item.empty()) continue;
    if (item == "CAS_RN" || item == "CASREGNR") {
      if (src.Next(line) && !src.RecordEnded()) SetCASNr(line);
      continue;
    }
    bool known = false;
    for (std::string_view code : SDDataCodes) known = known || item == code;
    if (!known) continue;
    if (!src.Next(line) || src.RecordEnded()) break;
    CTabLineFields fl(line);
    double v = 0;
    if (!fl.Real(v)) continue;  // an empty value line stores nothing
    for (TPropRec& p : Props)
      if (p.ID.empty()) {
        p.ID = item;
        p.Par = v;
        break;
      }
  }
  Changed();
  return result;
}

bool TCTab::ReadConnTabBody(TextFile& f) {
  if (f.Eof()) return false;
  int32_t L = 0, n = 0;
  f.Read(L, n);
  f.ReadLn();
  if (L <= 0) return false;
  bool result = true;
  Clear();
  bool stop = !CTabReadNameLines(f, int64_t{L} - 2 * int64_t{n}, FStrucName);
  if (stop) result = false;
  for (int32_t i = 1; !stop && i <= n; ++i) {
    if (f.SeekEof()) {  // the block ends early
      result = false;
      break;
    }
    CTElem e;
    int32_t num = 0, an = 0, aw = 0, atb = 0, ch = 0, k = 0;
    double x = 0, y = 0, z = 0;
    f.Read(num, an, aw, atb, ch);
    f.Read(x, y, z);
    f.Read(k);
    if (k < 0 || k > kMaxCTabBonds) {  // more neighbours than slots: the rest cannot be aligned
      result = false;
      break;
    }
    bool ok = true;
    for (int32_t s = 0; s < k; ++s) {
      int32_t c = 0;
      f.Read(c);
      e.ConnTo[s] = CTabPartnerOf(c, ok);
    }
    for (int32_t s = 0; s < k; ++s) {
      int32_t ty = 0;
      f.Read(ty);
      e.TypConn[s] = CTabByteOf(ty);
    }
    e.AtNum = CTabByteOf(an);
    e.AtWeight = static_cast<uint16_t>(static_cast<uint32_t>(aw) & 0xFFFFu);
    e.Attrib = CTabByteOf(atb);
    e.Charge = static_cast<int8_t>(CTabByteOf(ch));
    e.Coords = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    if (!CTabDropBadPartners(e, n) || !ok) result = false;
    if (!AddAtom(e)) result = false;
  }
  Changed();
  return result;
}

bool TCTab::ReadFromClearTextFile(TextFile& f) {
  if (!CTabFindTag(f, "CONTAB")) return false;
  const bool result = ReadConnTabBody(f);
  Changed();
  return result;
}

bool TCTab::ReadFromClearTextFileCTABG(TextFile& f) {
  if (!CTabFindTag(f, "CTABG")) return false;
  if (f.Eof()) return false;
  int32_t L = 0, n = 0;
  f.Read(L, n);
  f.ReadLn();
  if (L <= 0) return false;
  bool result = true;
  Clear();
  bool stop = !CTabReadNameLines(f, int64_t{L} - int64_t{n}, FStrucName);
  if (stop) result = false;
  for (int32_t i = 1; !stop && i <= n; ++i) {
    if (f.SeekEof()) {  // the block ends early
      result = false;
      break;
    }
    CTElem e;
    int32_t an = 0, aw = 0, atb = 0, ch = 0;
    double x = 0, y = 0;
    f.Read(an, aw, atb, ch);
    f.Read(x, y);
    bool ok = true;
    for (int32_t s = 0; s < 8; ++s) {
      int32_t c = 0;
      f.Read(c);
      e.ConnTo[s] = CTabPartnerOf(c, ok);
    }
    for (int32_t s = 0; s < 8; ++s) {
      int32_t ty = 0;
      f.Read(ty);
      e.TypConn[s] = CTabByteOf(ty);
    }
    e.AtNum = CTabByteOf(an);
    e.AtWeight = static_cast<uint16_t>(static_cast<uint32_t>(aw) & 0xFFFFu);
    e.Attrib = CTabByteOf(atb);
    e.Charge = static_cast<int8_t>(CTabByteOf(ch));
    e.Coords = {static_cast<float>(x), static_cast<float>(y), 0.0f};
    if (!CTabDropBadPartners(e, n) || !ok) result = false;
    if (!AddAtom(e)) result = false;
  }
  Changed();
  return result;
}

}  // namespace qel
