// Variant: a value of one of several types, tagged with the COM VARTYPE numbering, or a
// one-dimensional array of such values with its own bounds (arrays may nest).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qel/platform/qelrtl_export.h"

namespace qel {

using TVarType = uint16_t;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varString = 0x0100;   // byte string
inline constexpr TVarType varUString = 0x0102;  // UTF-16 string
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;

class QELRTL_EXPORT Variant {
 public:
  Variant() = default;
  Variant(int8_t V) : FType(varShortInt) { FInt = V; }
  Variant(uint8_t V) : FType(varByte) { FInt = V; }
  Variant(int16_t V) : FType(varSmallint) { FInt = V; }
  Variant(uint16_t V) : FType(varWord) { FInt = V; }
  Variant(int32_t V) : FType(varInteger) { FInt = V; }
  Variant(uint32_t V) : FType(varLongWord) { FInt = V; }
  Variant(int64_t V) : FType(varInt64) { FInt = V; }
  Variant(uint64_t V) : FType(varUInt64) { FUInt = V; }
  Variant(float V) : FType(varSingle) { FReal = V; }
  Variant(double V) : FType(varDouble) { FReal = V; }
  Variant(bool V) : FType(varBoolean) { FInt = V ? 1 : 0; }
  Variant(const char* V) : FType(varString), FStr(V) {}
  Variant(std::string V) : FType(varString), FStr(std::move(V)) {}
  Variant(std::u16string V) : FType(varUString), FWStr(std::move(V)) {}
  // Without it a u"..." literal would take the bool constructor.
  Variant(const char16_t* V) : FType(varUString), FWStr(V) {}

  Variant(const Variant& Other);
  Variant(Variant&&) noexcept;
  Variant& operator=(const Variant& Other);
  Variant& operator=(Variant&&) noexcept;
  ~Variant();

  static Variant Null();
  static Variant Date(double V);
  // A value of a type with no constructor of its own (currency as scaled integer, error code,
  // OLE string, interfaces): only its type code and an integer payload.
  static Variant OfType(TVarType Type, int64_t Payload = 0);

  // The type code; an array reports varArray or'ed with its element type.
  TVarType VarType() const;
  bool IsArray() const { return FArray != nullptr; }
  bool IsEmpty() const { return FType == varEmpty && !FArray; }
  bool IsNull() const { return FType == varNull; }

  // Array access; raises EVariantError when this is no array or the index is out of bounds.
  int LowBound() const;
  int HighBound() const;
  Variant& operator[](int Index);
  const Variant& operator[](int Index) const;

  // Conversions; raise EVariantError when the value cannot be converted.
  int64_t AsInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;
  std::string AsString() const;

  // Raw payload access by type.
  int64_t IntValue() const { return FInt; }
  uint64_t UIntValue() const { return FUInt; }
  double RealValue() const { return FReal; }
  const std::string& StrValue() const { return FStr; }
  const std::u16string& UStrValue() const { return FWStr; }

  friend Variant VarArrayCreate(int Low, int High, TVarType ElemType);

 private:
  struct ArrayData;
  struct ArrayDeleter {
    void operator()(ArrayData* P) const;
  };
  TVarType FType = varEmpty;
  union {
    int64_t FInt = 0;
    uint64_t FUInt;
    double FReal;
  };
  std::string FStr;
  std::u16string FWStr;
  std::unique_ptr<ArrayData, ArrayDeleter> FArray;
};

// A one-dimensional array Low .. High (High may be Low - 1 or less: an empty array whose
// bounds are still reported). Elements start empty, or as zero of ElemType.
QELRTL_EXPORT Variant VarArrayCreate(int Low, int High, TVarType ElemType);
// A varVariant array of the given values, bounds 0 .. n - 1.
QELRTL_EXPORT Variant VarArrayOf(const std::vector<Variant>& Values);
inline TVarType VarType(const Variant& V) { return V.VarType(); }
// The integer types whose value is held as a signed 64-bit payload (all but varUInt64).
constexpr bool VarTypeIsInteger(TVarType T) {
  return T == varSmallint || T == varInteger || T == varShortInt || T == varByte || T == varWord || T == varLongWord ||
         T == varInt64;
}
inline bool VarIsArray(const Variant& V) { return V.IsArray(); }
inline bool VarIsNull(const Variant& V) { return V.IsNull(); }
inline bool VarIsEmpty(const Variant& V) { return V.IsEmpty(); }
// Bounds of dimension Dim (only dimension 1 exists; nested arrays stand for more).
QELRTL_EXPORT int VarArrayLowBound(const Variant& V, int Dim);
QELRTL_EXPORT int VarArrayHighBound(const Variant& V, int Dim);

}  // namespace qel
