// Text through FreeType with the DejaVu fonts: the mapping of font names to font files, metrics,
// advances and glyph rendering. One process-wide engine behind a lock; rendered glyphs are
// cached (the cache is emptied when it grows large).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/drawtools.h"
#include "qel/platform/graphics/internal/raster.h"

namespace qel::graphics_internal {

// Character heights above this many pixels are drawn at it.
inline constexpr int kMaxEmPixels = 2048;

enum FontFamily : uint8_t { ffSans, ffSerif, ffMono };

// DejaVu family of a font name (case-insensitive; unknown names give ffSans).
FontFamily FamilyOfName(std::string_view Name);

// The font names whose DejaVu file is installed.
std::vector<std::string> InstalledFontNames();

// False when no font file is found for the font.
bool FontMetrics(const TFont& Font, TTextMetric& TM);
// Sum of the unrotated glyph advances of the Windows-1252 text (0 without a font file).
int64_t TextAdvance(const TFont& Font, std::string_view Text);

struct TextStyle {
  uint32_t Color = 0;
  bool Opaque = false;  // fill the text cell first
  uint32_t Background = 0;
};

// Draws the text with the top-left corner of its cell at (X, Y), rotated about that point by
// the font's orientation; returns the advance (0 without a font file).
int64_t DrawText(const Surface& S, const TFont& Font, int X, int Y, std::string_view Text, const TextStyle& Style);

}  // namespace qel::graphics_internal
