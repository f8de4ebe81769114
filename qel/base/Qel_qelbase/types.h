// Short strings, small records and the dynamic-array types shared by every unit.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/types.h"
#include "qel/platform/rtl/variant.h"

namespace qel {

// Short strings

// Text of at most N bytes; longer text is cut on assignment. File formats that store a short
// string write its own layout (length byte, then N bytes); this class only keeps the limit.
template <size_t N>
class TShortString {
 public:
  static constexpr size_t Capacity = N;

  TShortString() = default;
  TShortString(std::string_view s) : FText(s.substr(0, std::min(s.size(), N))) {}  // NOLINT
  TShortString(const std::string& s) : TShortString(std::string_view(s)) {}        // NOLINT
  TShortString(const char* s) : TShortString(std::string_view(s)) {}               // NOLINT

  TShortString& operator=(std::string_view s) {
    FText.assign(s.substr(0, std::min(s.size(), N)));
    return *this;
  }
  TShortString& operator=(const std::string& s) { return *this = std::string_view(s); }
  TShortString& operator=(const char* s) { return *this = std::string_view(s); }

  const std::string& str() const { return FText; }
  operator const std::string&() const { return FText; }  // NOLINT: implicit on purpose
  operator std::string_view() const { return FText; }    // NOLINT: implicit on purpose
  size_t size() const { return FText.size(); }
  bool empty() const { return FText.empty(); }

  friend bool operator==(const TShortString& a, std::string_view b) { return a.FText == b; }

 private:
  std::string FText;
};

using TNameStr = TShortString<50>;

// Records

struct QELFUNDIX_EXPORT TPointDouble {
  double X = 0;
  double Y = 0;
  friend constexpr bool operator==(const TPointDouble&, const TPointDouble&) = default;
};

// Four doubles; the corner accessors read and write the pairs (Left, Top) and (Right, Bottom).
struct QELFUNDIX_EXPORT TRectDouble {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;

  constexpr TPointDouble TopLeft() const { return {Left, Top}; }
  constexpr TPointDouble BottomRight() const { return {Right, Bottom}; }
  constexpr void SetTopLeft(const TPointDouble& p) {
    Left = p.X;
    Top = p.Y;
  }
  constexpr void SetBottomRight(const TPointDouble& p) {
    Right = p.X;
    Bottom = p.Y;
  }
  friend constexpr bool operator==(const TRectDouble&, const TRectDouble&) = default;
};

// Kept in arrays by several packages, so the layout is fixed: X, Y, Flag, 2 bytes padding, Color.
struct QELFUNDIX_EXPORT TColoredPoint {
  double X = 0;
  double Y = 0;
  uint16_t Flag = 0;
  TColor Color = 0;
};

// Column, row, layer and time slot of a four-dimensional matrix cell.
struct QELFUNDIX_EXPORT TCellPosition4D {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t L = 0;
  int32_t T = 0;
  friend constexpr bool operator==(const TCellPosition4D&, const TCellPosition4D&) = default;
};

static_assert(sizeof(TPointDouble) == 16 && sizeof(TRectDouble) == 32);
static_assert(sizeof(TColoredPoint) == 24 && offsetof(TColoredPoint, Flag) == 16 &&
              offsetof(TColoredPoint, Color) == 20);
static_assert(sizeof(TCellPosition4D) == 16);

// Corners of a quadrilateral.
using TQuad = std::array<TPoint, 4>;

using TBuf4096 = std::array<uint8_t, 4096>;
using TBuf16K = std::array<uint8_t, 16384>;
// Element type for addressing a raw memory block byte by byte: use a TDataBuffer* into the block.
using TDataBuffer = uint8_t;

// Dynamic arrays (0-based; multi-dimensional arrays are arrays of columns, [column][row]...)

using TDoubleArray = std::vector<double>;
using TDouble2DArray = std::vector<TDoubleArray>;
using TDouble3DArray = std::vector<TDouble2DArray>;
using TDouble4DArray = std::vector<TDouble3DArray>;
// The same type as TDouble3DArray; the name says the array holds separate 2D arrays.
using TArrayOfDouble2DArray = std::vector<TDouble2DArray>;
using TSingleArray = std::vector<float>;
using TIntArray = std::vector<int32_t>;
using TInt2DArray = std::vector<TIntArray>;
using TInt3DArray = std::vector<TInt2DArray>;
using TInt4DArray = std::vector<TInt3DArray>;
using TBoolArray = std::vector<Boolean>;  // one byte per element, never a bit set
using TBool2DArray = std::vector<TBoolArray>;
using TStrArray = std::vector<std::string>;
using TStr2DArray = std::vector<TStrArray>;
using TVariantArray = std::vector<Variant>;
using TPDblArray = std::vector<TPointDouble>;
using TPIntArray = std::vector<TPoint>;
using TBytes = std::vector<uint8_t>;

}  // namespace qel
