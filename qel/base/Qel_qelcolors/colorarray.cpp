#include "qel/base/Qel_qelcolors/colorarray.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/base/Qel_qelcolors/colors.h"
#include "qel/base/Qel_qelcolors/tables.h"
#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

constexpr int kDefaultSize = 1000;

// A palette line: blanks at the ends, an optional '$', then nothing but hex digits.
bool ParseHexLine(std::string_view Line, TColor& Value) {
  const auto b = Line.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  const auto e = Line.find_last_not_of(' ');
  std::string_view s = Line.substr(b, e - b + 1);
  std::string_view digits = s[0] == '$' ? s.substr(1) : s;
  if (digits.empty() || digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos) return false;
  int pos = 1;
  Value = ScanHexInString(s, pos);
  return true;
}

// Two decimal integers separated by blanks, each with at least one digit.
bool ParseHeader(std::string_view Line, int& First, int& Last) {
  // The scanner returns 0 for "no number" too: a number is there when the scan ended on a digit.
  auto scan = [Line](int& Pos, int& Value) {
    const int before = Pos;
    Value = ScanDecimalInString(Line, Pos);
    if (Pos <= before || Pos - 2 >= static_cast<int>(Line.size())) return false;
    return ascii::IsDigit(Line[static_cast<size_t>(Pos - 2)]);
  };
  int pos = 1;
  if (!scan(pos, First)) return false;
  return scan(pos, Last);
}

}  // namespace

TColorArray::TColorArray(TComponent* AOwner) : TComponent(AOwner) {
  AllocOrRaise<EQELColArrayError>(*this, [&] {
    FColArray.assign(kDefaultSize, 0);
    FColArrayBak.assign(kDefaultSize, 0);
  });
  FNColors = kDefaultSize;
  FillByInterpolation(0, ColorArray_Rainbow);
  Backup();
}

TColorArray::~TColorArray() = default;

void TColorArray::Assign(const TPersistent* Source) {
  if (AssignSameClass(*this, Source, [&](const TColorArray& src) {
        FColArray = src.FColArray;
        FColArrayBak = src.FColArrayBak;
        FNColors = src.FNColors;
      }))
    return;
  TComponent::Assign(Source);
}

void TColorArray::AssignTo(TPersistent* Dest) const {
  if (AssignToSameClass(*this, Dest)) return;
  TComponent::AssignTo(Dest);
}

bool TColorArray::IsEqual(const TColorArray* OtherColorArray) const {
  return OtherColorArray != nullptr && OtherColorArray->FNColors == FNColors && OtherColorArray->FColArray == FColArray;
}

void TColorArray::SetSize(int n) {
  if (n > 0 && n != FNColors) Resize(n);
}

bool TColorArray::Resize(int n) {
  if (n == FNColors) return true;
  if (n < 1) return false;
  // Room for both arrays first: when that fails, both keep their entries and length.
  AllocOrRaise<EQELColArrayError>(
      *this,
      [&] {
        FColArray.reserve(static_cast<size_t>(n));
        FColArrayBak.reserve(static_cast<size_t>(n));
      },
      "not enough memory");
  FColArray.resize(static_cast<size_t>(n), 0);
  FColArrayBak.resize(static_cast<size_t>(n), 0);
  FNColors = n;
  Changed();
  return true;
}

TColor TColorArray::GetColorElem(int ix) const {
  if (FColArray.empty()) return 0;
  ix = std::clamp(ix, 1, static_cast<int>(FColArray.size()));
  return FColArray[static_cast<size_t>(ix - 1)];
}

void TColorArray::SetColorElem(int ix, TColor Value) {
  if (ix < 1 || ix > FNColors) return;
  FColArray[static_cast<size_t>(ix - 1)] = Value;
  Changed();
}

void TColorArray::Fill(TColor Color) {
  std::fill(FColArray.begin(), FColArray.end(), Color);
  Changed();
}

void TColorArray::FillByInterpolation(int DiscreteLevels, std::span<const TColor> Colors) {
  if (Colors.size() < 2) return;
  const double m = static_cast<double>(Colors.size() - 1);
  const int last = static_cast<int>(Colors.size()) - 2;  // highest index that has a successor
  const double n = FNColors;
  for (int i = 1; i <= FNColors; ++i) {
    double k = i;
    if (DiscreteLevels > 0)
      k = static_cast<double>(Round(static_cast<double>(Round(i / n * DiscreteLevels)) * (n / DiscreteLevels)));
    // With more colours than entries a quantised k of 0 would point before the first colour.
    const int idx = std::clamp(static_cast<int>(Trunc((k - 1) * m / n)), 0, last);
    const double f = k * m / n - idx;
    FColArray[static_cast<size_t>(i - 1)] =
        InterpolateColor(Colors[static_cast<size_t>(idx)], Colors[static_cast<size_t>(idx) + 1], f);
  }
  Changed();
}

void TColorArray::LogTransform(double Gamma) {
  // NaN counts as 0 (no change).
  const double g = Gamma > 0 ? std::min(Gamma, 1.0) : 0.0;
  const int n = FNColors;
  // A single entry has nothing to stretch (and ln(1) = 0 would divide by zero).
  if (n > 1) {
    const std::vector<TColor> src(FColArray);
    const double lnN = std::log(static_cast<double>(n));
    for (int i = 1; i <= n; ++i) {
      int64_t j = Round(std::log(static_cast<double>(i)) * g * n / lnN + (1 - g) * (i - 1)) + 1;
      j = std::clamp<int64_t>(j, 1, n);
      FColArray[static_cast<size_t>(i - 1)] = src[static_cast<size_t>(j - 1)];
    }
  }
  Changed();
}

void TColorArray::MirrorColors() {
  std::reverse(FColArray.begin(), FColArray.end());
  Changed();
}

void TColorArray::InvertColors() {
  for (TColor& c : FColArray) c = InvertColor(c);
  Changed();
}

void TColorArray::ReverseRGB() {
  for (TColor& c : FColArray) c = ReverseRGBColor(c);
  Changed();
}

void TColorArray::Backup() { FColArrayBak = FColArray; }

void TColorArray::Restore() {
  FColArray = FColArrayBak;
  Changed();
}

int TColorArray::ColorToIndex(TColor cl, double& distance) const {
  distance = 1;
  int result = 1;
  for (int i = 0; i < FNColors; ++i) {
    const double d = RGBColorDistance(FColArray[static_cast<size_t>(i)], cl);
    if (d < distance) {
      distance = d;
      result = i + 1;
    }
  }
  return result;
}

void TColorArray::CopyFrom(const TColorArray* ColArraySource, int SourceElemLo, int SourceElemHi, int DestElem) {
  if (ColArraySource == nullptr) return;
  const int srcSize = ColArraySource->Size();
  int lo = std::clamp(SourceElemLo, 1, srcSize);
  int hi = std::clamp(SourceElemHi, 1, srcSize);
  if (hi < lo) std::swap(lo, hi);
  // Read the whole range first, so a copy within the same table does not read what it wrote.
  std::vector<TColor> part;
  part.reserve(static_cast<size_t>(hi - lo + 1));
  for (int ix = lo; ix <= hi; ++ix) part.push_back(ColArraySource->GetColorElem(ix));
  for (int k = 0; k <= hi - lo; ++k) {
    const int64_t dest = int64_t{DestElem} + k;
    if (dest >= 1 && dest <= FNColors) FColArray[static_cast<size_t>(dest - 1)] = part[static_cast<size_t>(k)];
  }
  Changed();
}

bool TColorArray::ReadFromOpenTextFile(TextFile& F, bool AdjustSize) {
  int first = 0, last = 0;
  bool result = false;
  try {
    if (F.Eof()) return false;
    std::string line;
    F.ReadLn(line);
    if (!ParseHeader(line, first, last)) return false;
  } catch (const EInOutError&) {
    return false;
  }
  if (AdjustSize) {
    // The entry lines are read first, only as many as the file has. A header whose entries
    // (first .. last, a line each) or whose growth of the table (every new entry filled by a
    // line) the file cannot hold is refused before anything is allocated: a few bytes must not
    // make the table take gigabytes.
    std::vector<std::pair<bool, TColor>> lines;
    bool readError = false;
    try {
      for (int64_t ix = first; ix <= last && !F.Eof(); ++ix) {
        std::string line;
        F.ReadLn(line);
        TColor c = 0;
        const bool ok = ParseHexLine(line, c);
        lines.emplace_back(ok, c);
      }
    } catch (const EInOutError&) {
      readError = true;
    }
    const auto held = static_cast<int64_t>(lines.size());
    if (int64_t{last} - first + 1 > held || int64_t{last} - FNColors > held) return false;
    // A file routine reports a table it cannot hold as a failed read instead of raising.
    try {
      Resize(last);
    } catch (const EQELColArrayError&) {
    }
    if (FNColors >= last) {
      result = !readError;
      for (int64_t k = 0; k < held; ++k) {
        const int64_t ix = first + k;
        if (ix >= 1 && ix <= FNColors && lines[static_cast<size_t>(k)].first)
          FColArray[static_cast<size_t>(ix - 1)] = lines[static_cast<size_t>(k)].second;
      }
    }
    Changed();
    return result;
  }
  if (FNColors >= last) {
    result = true;
    try {
      // Lines missing at the end of the file leave their entries unchanged.
      for (int64_t ix = first; ix <= last && !F.Eof(); ++ix) {
        std::string line;
        F.ReadLn(line);
        TColor c;
        if (ix >= 1 && ix <= FNColors && ParseHexLine(line, c)) FColArray[static_cast<size_t>(ix - 1)] = c;
      }
    } catch (const EInOutError&) {
      result = false;
    }
  }
  Changed();
  return result;
}

bool TColorArray::LoadFromFile(const std::string& FileName, bool AdjustSize) {
  TextFile f;
  try {
    f.AssignFile(FileName);
    f.Reset();
  } catch (const EInOutError&) {
    return false;
  }
  const bool ok = ReadFromOpenTextFile(f, AdjustSize);
  try {
    f.CloseFile();
  } catch (const EInOutError&) {
  }
  return ok;
}

bool TColorArray::WriteToOpenTextFile(TextFile& F, int FirstElem, int LastElem) const {
  if (FirstElem > LastElem) std::swap(FirstElem, LastElem);
  FirstElem = std::max(FirstElem, 1);
  LastElem = std::min(LastElem, FNColors);
  try {
    F.WriteLn(std::to_string(FirstElem) + " " + std::to_string(LastElem));
    for (int ix = FirstElem; ix <= LastElem; ++ix) F.WriteLn(ColorToHexStr(FColArray[static_cast<size_t>(ix - 1)]));
  } catch (const EInOutError&) {
    return false;
  }
  return true;
}

bool TColorArray::StoreOnFile(int FirstElem, int LastElem, const std::string& FileName) const {
  TextFile f;
  try {
    f.AssignFile(FileName);
    f.Rewrite();
  } catch (const EInOutError&) {
    return false;
  }
  bool ok = WriteToOpenTextFile(f, FirstElem, LastElem);
  try {
    f.CloseFile();  // the buffered tail is written here
  } catch (const EInOutError&) {
    ok = false;
  }
  return ok;
}

void TColorArray::Changed() {
  if (OnChange) OnChange(this);
}

}  // namespace qel
