/*
 * Implements a tagged value whose number sits in a shared 64-bit payload, whose text sits in one
 * of two strings, and whose array, if it has one, is a separately owned block. The conversions
 * switch on VarType() rather than on FType, so an array matches no scalar case and raises
 * EVariantError. Text is converted to numbers through Val, with UTF-16 first narrowed to
 * Windows-1252. VarArrayCreate fixes an array's bounds and element count together, and the index
 * operators rely on the two agreeing.
 */
#include "qel/platform/rtl/variant.h"

#include <charconv>
#include <cmath>

#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

// Items holds High - Low + 1 elements, or none when High is below Low. The defaults describe an
// empty array.
struct Variant::ArrayData {
  int Low = 0;
  int High = -1;
  TVarType ElemType = varVariant;
  std::vector<Variant> Items;
};

// Defined here because the header only declares ArrayData, and delete needs the complete type to
// destroy Items.
void Variant::ArrayDeleter::operator()(ArrayData* P) const { delete P; }

// The array is copied in depth: duplicating Items copies each element through this same
// constructor, nested arrays included, so two variants never share one.
Variant::Variant(const Variant& Other)
    : FType(Other.FType),
      FStr(Other.FStr),
      FWStr(Other.FWStr),
      FArray(Other.FArray ? new ArrayData(*Other.FArray) : nullptr) {
  // The union members overlap in the same eight bytes, so this one assignment carries a signed,
  // unsigned or real payload alike.
  FUInt = Other.FUInt;
}

Variant& Variant::operator=(const Variant& Other) {
  if (this != &Other) {
    // The copy is finished before the old content goes. An exception while copying leaves this
    // variant unchanged, and assigning an element of its own array (v = v[0]) works although that
    // array is then released.
    Variant copy(Other);
    *this = std::move(copy);
  }
  return *this;
}

Variant::~Variant() = default;
// A move takes the strings and the array but leaves the source's type code and payload as they
// were.
Variant::Variant(Variant&&) noexcept = default;
Variant& Variant::operator=(Variant&&) noexcept = default;

Variant Variant::Null() {
  Variant v;
  v.FType = varNull;
  return v;
}

Variant Variant::Date(double V) {
  Variant v(V);
  v.FType = varDate;
  return v;
}

Variant Variant::OfType(TVarType Type, int64_t Payload) {
  Variant v;
  // The mask drops the varArray bit, since only FArray makes a variant an array.
  v.FType = Type & varTypeMask;
  v.FInt = Payload;
  return v;
}

// FType stays varEmpty for an array built by VarArrayCreate; the code comes from the element type,
// so an array of varInteger reports 0x2003.
TVarType Variant::VarType() const { return FArray ? TVarType(varArray | FArray->ElemType) : FType; }

[[noreturn]] static void NotAnArray() { throw EVariantError("Variant is not an array"); }

int Variant::LowBound() const {
  if (!FArray) NotAnArray();
  return FArray->Low;
}

int Variant::HighBound() const {
  if (!FArray) NotAnArray();
  return FArray->High;
}

Variant& Variant::operator[](int Index) {
  if (!FArray) NotAnArray();
  // With High below Low every index fails this test, so an empty array is never accessed.
  if (Index < FArray->Low || Index > FArray->High) throw EVariantError("Variant or safe array index out of bounds");
  // Widened before subtracting, because Index - Low can exceed an int when Low is far below zero.
  // With bounds -2 .. 3, index 1 is slot 3.
  return FArray->Items[static_cast<size_t>(static_cast<int64_t>(Index) - FArray->Low)];
}

const Variant& Variant::operator[](int Index) const { return const_cast<Variant&>(*this)[Index]; }

static std::string TypeName(TVarType t) {
  // Tested before the switch, as an array's code also carries its element type and would match
  // none of the cases.
  if (t & varArray) return "Array";
  switch (t) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varBoolean: return "Boolean";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "Cardinal";
    case varInt64: return "Int64";
    case varUInt64: return "UInt64";
    case varString: return "String";
    case varUString: return "UnicodeString";
    default: return "Unknown";
  }
}

[[noreturn]] static void CannotConvert(TVarType from, const char* to) {
  throw EVariantError("Could not convert variant of type (" + TypeName(from) + ") into type (" + to + ")");
}

// Strings hold Windows-1252: a character it lacks becomes '?', a surrogate pair one '?'.
static std::string NarrowUtf16(const std::u16string& s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Steps onto the low half of a pair, so that the pair yields one character instead of two. An
    // unpaired surrogate is passed on by itself.
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
    r += CodePointToCp1252(s[i]);
  }
  return r;
}

int64_t Variant::AsInt64() const {
  if (VarTypeIsInteger(VarType())) return FInt;
  switch (VarType()) {
    case varEmpty: return 0;
    // True is stored as 1 but converts to -1, the COM convention.
    case varBoolean: return FInt ? -1 : 0;
    case varUInt64:
      // Values above INT64_MAX would turn negative in the cast, so they raise instead.
      if (FUInt > static_cast<uint64_t>(INT64_MAX)) CannotConvert(VarType(), "Int64");
      return static_cast<int64_t>(FUInt);
    case varSingle:
    case varDouble:
    case varDate: return Round(FReal);
    case varString:
    case varUString: {
      double d = 0;
      int code = 0;
      const std::string s = FType == varString ? FStr : NarrowUtf16(FWStr);
      Val(s, d, code);
      if (code != 0) CannotConvert(VarType(), "Int64");
      return Round(d);
    }
    default: CannotConvert(VarType(), "Int64");
  }
}

double Variant::AsDouble() const {
  switch (VarType()) {
    case varSingle:
    case varDouble:
    case varDate: return FReal;
    case varUInt64: return static_cast<double>(FUInt);
    case varString:
    case varUString: {
      double d = 0;
      int code = 0;
      Val(FType == varString ? FStr : NarrowUtf16(FWStr), d, code);
      if (code != 0) CannotConvert(VarType(), "Double");
      return d;
    }
    case varEmpty:
    // Going through AsInt64 keeps the two numeric conversions in step: true gives -1.0 and empty
    // gives 0.0.
    case varBoolean: return static_cast<double>(AsInt64());
    default:
      if (VarTypeIsInteger(VarType())) return static_cast<double>(FInt);
      CannotConvert(VarType(), "Double");
  }
}

bool Variant::AsBoolean() const {
  switch (VarType()) {
    case varBoolean: return FInt != 0;
    case varString:
    case varUString: {
      const std::string s = FType == varString ? FStr : NarrowUtf16(FWStr);
      // Just these spellings count as words, "True" and "False" being what AsString writes. Other
      // text must be a number: "2" is true, "0" is false and "yes" raises.
      if (s == "True" || s == "TRUE" || s == "true") return true;
      if (s == "False" || s == "FALSE" || s == "false") return false;
      double d = 0;
      int code = 0;
      Val(s, d, code);
      if (code != 0) CannotConvert(VarType(), "Boolean");
      return d != 0.0;
    }
    case varSingle:
    case varDouble:
    case varDate: return FReal != 0.0;
    case varEmpty: return false;
    case varUInt64: return FUInt != 0;
    default:
      if (VarTypeIsInteger(VarType())) return FInt != 0;
      CannotConvert(VarType(), "Boolean");
  }
}

std::string Variant::AsString() const {
  switch (VarType()) {
    case varEmpty: return {};
    case varString: return FStr;
    case varUString: return NarrowUtf16(FWStr);
    case varBoolean: return FInt ? "True" : "False";
    case varUInt64: return std::to_string(FUInt);
    case varSingle:
    case varDouble:
    case varDate: {
      // The library's words for the non-finite values, as StrExp writes them.
      if (std::isnan(FReal)) return "Nan";
      if (std::isinf(FReal)) return FReal < 0 ? "-Inf" : "+Inf";
      // Shortest text that reads back to the same value of the stored type, in any locale.
      char buf[40];
      // A Single is held widened to double. Narrowing it first gives "0.1" for 0.1f, where the
      // double's own digits would read 0.10000000149011612.
      const auto r = FType == varSingle ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(FReal))
                                        : std::to_chars(buf, buf + sizeof buf, FReal);
      return std::string(buf, r.ptr);
    }
    default:
      if (VarTypeIsInteger(VarType())) return std::to_string(FInt);
      CannotConvert(VarType(), "String");
  }
}

Variant VarArrayCreate(int Low, int High, TVarType ElemType) {
  Variant v;
  v.FArray.reset(new Variant::ArrayData());
  v.FArray->Low = Low;
  v.FArray->High = High;
  v.FArray->ElemType = ElemType & varTypeMask;
  // Computed in 64 bits, as the span of two ints can overflow an int. Bounds 1 .. 3 give 3
  // elements; 5 .. 4 give 0, and the bounds are still kept.
  const int64_t n = static_cast<int64_t>(High) - Low + 1;
  if (n > 0) {
    // ElemType decides the starting values and the reported code. An element assigned later
    // through operator[] takes the type of the assigned value.
    Variant zero = (ElemType == varVariant || ElemType == varEmpty) ? Variant() : Variant::OfType(ElemType, 0);
    v.FArray->Items.assign(static_cast<size_t>(n), zero);
  }
  return v;
}

Variant VarArrayOf(const std::vector<Variant>& Values) {
  // An empty list gives bounds 0 .. -1, and the loop does not run.
  Variant v = VarArrayCreate(0, static_cast<int>(Values.size()) - 1, varVariant);
  for (size_t i = 0; i < Values.size(); ++i) v[static_cast<int>(i)] = Values[i];
  return v;
}

int VarArrayLowBound(const Variant& V, int Dim) {
  // The dimension is checked first, so a wrong Dim raises this error even when V is no array.
  if (Dim != 1) throw EVariantError("Variant array bounds error");
  return V.LowBound();
}

int VarArrayHighBound(const Variant& V, int Dim) {
  if (Dim != 1) throw EVariantError("Variant array bounds error");
  return V.HighBound();
}

}  // namespace qel
