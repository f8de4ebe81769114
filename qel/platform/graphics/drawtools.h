// The drawing tools of a canvas (pen, brush, font) and the exceptions of the graphics layer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/types.h"

namespace qel {

// Image data that cannot be read (malformed, truncated, oversized or of an unsupported kind).
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EInvalidGraphic, Exception);
// An operation that the graphic cannot do in its state (saving an empty image, a bad scan line).
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EInvalidGraphicOperation, Exception);
// Memory for pixels could not be had.
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EOutOfResources, EOutOfMemory);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EPrinter, Exception);

struct QELRTL_EXPORT TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// Lines of width 1 follow the style; wider pens draw solid (as the classic platform does).
// psInsideFrame draws as psSolid.
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// How the pen (and the brush of filled figures) combines with the pixels: P the pen colour,
// D the pixel, bitwise on the 24 colour bits.
enum TPenMode : uint8_t {
  pmBlack,        // 0
  pmWhite,        // all ones
  pmNop,          // D
  pmNot,          // ~D
  pmCopy,         // P
  pmNotCopy,      // ~P
  pmMergePenNot,  // P | ~D
  pmMaskPenNot,   // P & ~D
  pmMergeNotPen,  // ~P | D
  pmMaskNotPen,   // ~P & D
  pmMerge,        // P | D
  pmNotMerge,     // ~(P | D)
  pmMask,         // P & D
  pmNotMask,      // ~(P & D)
  pmXor,          // P ^ D
  pmNotXor        // ~(P ^ D)
};

enum TBrushStyle : uint8_t { bsSolid, bsClear };

// Horizontal alignment of text.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles.
class QELRTL_EXPORT TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> Styles) {
    for (TFontStyle s : Styles) FBits = static_cast<uint8_t>(FBits | (1u << s));
  }
  constexpr bool Contains(TFontStyle S) const { return (FBits >> S) & 1u; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr void Include(TFontStyle S) { FBits = static_cast<uint8_t>(FBits | (1u << S)); }
  constexpr void Exclude(TFontStyle S) { FBits = static_cast<uint8_t>(FBits & ~(1u << S)); }
  constexpr uint8_t Bits() const { return FBits; }
  friend constexpr TFontStyles operator+(TFontStyles A, TFontStyles B) { return FromBits(A.FBits | B.FBits); }
  friend constexpr TFontStyles operator-(TFontStyles A, TFontStyles B) { return FromBits(A.FBits & ~B.FBits); }
  friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

 private:
  static constexpr TFontStyles FromBits(unsigned Bits) {
    TFontStyles s;
    s.FBits = static_cast<uint8_t>(Bits & 0x0Fu);
    return s;
  }
  uint8_t FBits = 0;
};

// fqNonAntialiased renders glyphs in two levels; every other quality smooths their edges.
enum TFontQuality : uint8_t {
  fqDefault,
  fqDraft,
  fqProof,
  fqNonAntialiased,
  fqAntialiased,
  fqClearType,
  fqClearTypeNatural
};

class QELRTL_EXPORT TPen : public TPersistent {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // Width in pixels; values below 1 draw as 1.
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value) { FStyle = Value; }
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value) { FMode = Value; }

  void Assign(const TPersistent* Source) override;

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

class QELRTL_EXPORT TBrush : public TPersistent {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value) { FStyle = Value; }

  void Assign(const TPersistent* Source) override;

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// A font by its Windows name. Text is drawn with the DejaVu fonts: "Arial", "MS Sans Serif",
// "Tahoma", "Verdana", ... take DejaVu Sans, "Times New Roman" and its kin DejaVu Serif,
// "Courier New" and its kin DejaVu Sans Mono; unknown names take DejaVu Sans. Italic is drawn
// slanted. The size is kept as the height in pixels: Size = -Height * 72 / PixelsPerInch; a
// negative height is the character height, a positive one the cell height (ascent + descent).
class QELRTL_EXPORT TFont : public TPersistent {
 public:
  TFont();

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  // Point size, rounded.
  int Size() const;
  void SetSize(int Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // Angle of the text's base line in tenths of a degree, counter-clockwise.
  int Orientation() const { return FOrientation; }
  void SetOrientation(int Value) { FOrientation = Value; }
  // Resolution that converts between Size and Height (96, the screen's, unless set).
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality Value) { FQuality = Value; }

  void Assign(const TPersistent* Source) override;

 private:
  std::string FName;
  int FHeight;
  TFontStyles FStyle;
  TColor FColor;
  int FOrientation = 0;
  int FPixelsPerInch;
  TFontQuality FQuality = fqDefault;
};

}  // namespace qel
