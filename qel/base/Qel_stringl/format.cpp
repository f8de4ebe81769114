#include "qel/base/Qel_stringl/format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "qel/base/Qel_stringl/strings.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

int AbsWidth(int Width) {
  return static_cast<int>(std::min<int64_t>(std::llabs(static_cast<int64_t>(Width)), INT32_MAX));
}

int AddWidth(int Width, int Extra) {
  return static_cast<int>(std::clamp<int64_t>(int64_t(Width) + Extra, INT32_MIN, INT32_MAX));
}

// Number of digits before the point of |x| > 0 (floor(log10|x|) + 1), exact at powers of ten.
int DigitsBeforePoint(double ax) {
  int e = static_cast<int>(std::floor(std::log10(ax))) + 1;
  if (e - 1 >= -22 && e - 1 <= 22) {
    if (std::pow(10.0, e - 1) > ax)
      --e;
    else if (e <= 22 && std::pow(10.0, e) <= ax)
      ++e;
  }
  return e;
}

}  // namespace

std::string strff(double x, int Width, int Decimals) {
  std::string s;
  if (Decimals == -2) {
    s = StrExp(x, AddWidth(AbsWidth(Width), 2));
    const auto p = s.find('E');
    if (p != std::string::npos && s.size() == p + 6 && (s[p + 1] == '+' || s[p + 1] == '-')) {
      const bool fits = s[p + 2] == '0' && s[p + 3] == '0';
      s.erase(p + 2, 2);
      if (!fits) s.assign(s.size(), '*');
    }
  } else {
    s = StrFixed(x, AbsWidth(Width), Decimals);
  }
  if (Width < 0) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') s[i++] = '0';
    if (i < s.size() && s[i] == '-') {
      s[i] = '0';
      s[0] = '-';
    }
  }
  return s;
}

std::string strffForcePlus(double x, int Width, int Decimals) {
  std::string s = strff(x, Width, Decimals);
  if (!(x >= 0)) return s;
  size_t blanks = 0;
  while (blanks + 1 < s.size() && s[blanks] == ' ') ++blanks;
  if (blanks > 0) {
    s[blanks - 1] = '+';
  } else if (s.size() >= 2 && s[0] == '0' && s[1] != '.') {
    s[0] = '+';  // zero-padded: the first pad digit gives way to the sign
  } else {
    s.insert(0, 1, '+');  // also a lone "0", which must keep its digit
  }
  return s;
}

std::string FormatData(double x, int Width, int Decimals) {
  static constexpr double kLimit[9] = {999999999.0, 9999999.9, 999999.99, 99999.999, 9999.9999,
                                       999.99999,   99.999999, 9.9999999, 0.99999999};
  if (Decimals >= 0 && Decimals <= 8) {
    const double ax = std::fabs(x);
    if (ax <= kLimit[Decimals] && (x == 0 || ax >= std::pow(10.0, -Decimals))) return StrFixed(x, Width, Decimals);
  }
  return strff(x, AddWidth(Width, 6), -2);
}

std::string SigDigStr(double x, int Width, int SigDigits) {
  const int n = SigDigits;
  // A negative count asks for the exponent form; -1 stands for all of them (no n - 1 overflow).
  if (x == 0) return StrFixed(x, Width, n <= 0 ? (n == 0 ? 0 : -1) : n - 1);
  // Infinities and NaN have no digit count: the conversion's own text.
  if (!std::isfinite(x)) return StrFixed(x, Width, 0);
  const int e = DigitsBeforePoint(std::fabs(x));
  if (n < e) return (int64_t(Width) - 1 >= e) ? StrFixed(x, Width, 0) : strff(x, std::max(Width, AddWidth(n, 6)), -2);
  if (int64_t(n) - Width + 3 > e) return strff(x, std::max(Width, AddWidth(n, 6)), -2);
  return StrFixed(x, Width, n - e);
}

std::string SigDigStr(double x, int Width, int SigDigits, bool StripBlanksFlag) {
  std::string s = SigDigStr(x, Width, SigDigits);
  return StripBlanksFlag ? StripLTBlanks(s) : s;
}

std::string AutoFormatData(double x, int SigDigits) {
  const int n = std::clamp(SigDigits, 2, 16);
  std::string s;
  if (x == 0) {
    s = strff(x, 1, n - 1);
  } else {
    // log10 is exact at powers of ten, where ln|x| / ln 10 may fall just short.
    const double L = std::log10(std::fabs(x));
    if (n - 1 > L && L > -1)
      s = strff(x, 1, n - static_cast<int>(Trunc(L)) - 1);
    else
      s = strff(x, n + 6, -2);
  }
  return StripLTBlanks(s);
}

std::string AutoFormatData(double x, int SigDigits, bool CommaAsDecPoint) {
  std::string s = AutoFormatData(x, SigDigits);
  if (CommaAsDecPoint) std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

std::string IntToStrGrouped(int64_t Value, char Sep) {
  const uint64_t mag = Value < 0 ? 0u - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
  const std::string digits = std::to_string(mag);
  std::string s;
  s.reserve(digits.size() + digits.size() / 3 + 1);
  if (Value < 0) s += '-';
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s += Sep;
    s += digits[i];
  }
  return s;
}

std::string TimeString(double Seconds, uint8_t Format) {
  if (!(Seconds >= 0) || std::isinf(Seconds)) Seconds = 0;  // NaN and infinities read as no time
  const int64_t fullHours = Trunc(Seconds / 3600);
  const int64_t hours = fullHours % 65536;
  // The remainder comes from the full hour count; the wrap only shortens the hour field.
  const double r = Seconds - static_cast<double>(fullHours) * 3600;
  const int64_t minutes = Trunc(r / 60);
  const int64_t seconds = Trunc(r - static_cast<double>(minutes) * 60);
  const int64_t hundredths = Trunc(Frac(Seconds) * 100);
  auto d2 = [](int64_t v) {
    std::string s = StrInt(v, 2);
    if (s[0] == ' ') s[0] = '0';
    return s;
  };
  auto b2 = [](int64_t v) { return StrInt(v, 2); };
  switch (Format) {
    case 0: return d2(hours) + ":" + d2(minutes) + ":" + d2(seconds) + "." + d2(hundredths);
    case 1: return d2(hours) + ":" + d2(minutes) + ":" + d2(seconds);
    case 2: return b2(hours) + "h" + d2(minutes);
    case 3: return b2(hours) + "h" + d2(minutes) + "'" + d2(seconds) + "\"";
    case 4: return d2(hours) + ":" + d2(minutes);
    case 5: {
      const int64_t h = hours == 0 ? 12 : (hours > 12 ? hours - 12 : hours);
      return b2(h) + ":" + d2(minutes) + (hours < 12 ? "a" : "p");
    }
    default: return {};
  }
}

namespace {

std::string VariantItemToStr(const Variant& V) {
  if (V.IsArray()) {
    const TVarType elem = V.VarType() & varTypeMask;
    return elem == varVariant ? "array of variant" : "(unknown type: " + std::to_string(V.VarType()) + ")";
  }
  if (VarTypeIsInteger(V.VarType())) return std::to_string(V.IntValue());
  switch (V.VarType()) {
    case varNull: return "NULL";
    case varUInt64: return std::to_string(V.UIntValue());
    case varSingle:
    case varDouble: return strff(V.RealValue(), 12, -2);
    case varBoolean: return V.IntValue() != 0 ? "TRUE" : "FALSE";
    case varVariant: return "variant";
    case varString:
    case varUString: return V.AsString();
    default: return "(unknown type: " + std::to_string(V.VarType()) + ")";
  }
}

// Element Index of an array, or null when V is no array or Index is outside it (ragged input).
const Variant* Elem(const Variant* V, int64_t Index) {
  if (V == nullptr || !V->IsArray() || Index < V->LowBound() || Index > V->HighBound()) return nullptr;
  return &(*V)[static_cast<int>(Index)];
}

std::string ItemText(const Variant* V) { return V ? VariantItemToStr(*V) : std::string(); }

// Bounds of one level and the indices written (lo .. end - 1); 64-bit so that bounds near
// INT_MAX cannot overflow the loops.
struct Level {
  int64_t lo = 0, hi = -1, end = 0;
  bool more() const { return hi + 1 > end; }
};

Level MakeLevel(const Variant& A, int cap) {
  const int64_t lo = A.LowBound(), hi = A.HighBound();
  return {lo, hi, lo + std::clamp<int64_t>(hi - lo + 1, 0, cap)};
}

}  // namespace

std::string ConvertVariant(const Variant& V) {
  if (!V.IsArray()) return VariantItemToStr(V);
  // An array without elements has nothing to show (its first element cannot be read).
  if (V.HighBound() < 0 || V.HighBound() < V.LowBound()) return "undefined array";
  Level lv[3];
  int depth = 1;
  lv[0] = MakeLevel(V, 12);
  const Variant& first = *Elem(&V, lv[0].lo);
  if (first.IsArray()) {
    depth = 2;
    lv[1] = MakeLevel(first, 10);
    // An empty second level has no first element to look into.
    const Variant* second = Elem(&first, lv[1].lo);
    if (second != nullptr && second->IsArray()) {
      depth = 3;
      lv[2] = MakeLevel(*second, 3);
    }
  }
  std::string s = "Array";
  for (int d = 0; d < depth; ++d) {
    s += '[';
    s += std::to_string(lv[d].lo);
    s += ',';
    s += std::to_string(lv[d].hi);
    s += ']';
  }
  s += ":\r\n";

  auto line = [&](int64_t j, const int64_t* k) {
    std::string t;
    for (int64_t i = lv[0].lo; i < lv[0].end; ++i) {
      const Variant* e = Elem(Elem(&V, i), j);
      if (k != nullptr) e = Elem(e, *k);
      if (i > lv[0].lo) t += ",";
      t += ItemText(e);
    }
    if (lv[0].more()) t += "...";
    return t + "\r\n";
  };

  if (depth == 1) {
    bool wrote = false;
    for (int64_t i = lv[0].lo; i < lv[0].end; ++i) {
      const Variant& e = *Elem(&V, i);
      if (!e.IsArray() && e.VarType() == varVariant) continue;
      s += VariantItemToStr(e) + ",";
      wrote = true;
    }
    if (wrote) s.pop_back();  // the trailing comma
    if (lv[0].more()) s += "...";
  } else if (depth == 2) {
    for (int64_t j = lv[1].lo; j < lv[1].end; ++j) s += line(j, nullptr);
    if (lv[1].more()) s += " ......";
  } else {
    for (int64_t k = lv[2].lo; k < lv[2].end; ++k) {
      s += "layer " + std::to_string(k) + ":\r\n";
      for (int64_t j = lv[1].lo; j < lv[1].end; ++j) s += line(j, &k);
      if (lv[1].more()) s += " ......\r\n";
    }
    if (lv[2].more()) s += " ... more layers";
  }
  return s;
}

}  // namespace qel
