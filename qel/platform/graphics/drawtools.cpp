#include "qel/platform/graphics/drawtools.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "qel/platform/graphics/colors.h"

namespace qel {

namespace {

constexpr int kScreenPixelsPerInch = 96;

// a * b / c rounded half away from zero, as the classic platform scales font sizes; saturated
// to +-INT_MAX, so a size and a height can always be negated into each other.
int MulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  const int64_t p = int64_t(a) * b;
  const int64_t q = std::min<int64_t>((std::llabs(p) * 2 + std::llabs(c)) / (2 * std::llabs(int64_t(c))), INT_MAX);
  return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

}  // namespace

void TPen::Assign(const TPersistent* Source) {
  if (!AssignSameClass(*this, Source, [this](const TPen& s) {
        FColor = s.FColor;
        FWidth = s.FWidth;
        FStyle = s.FStyle;
        FMode = s.FMode;
      }))
    TPersistent::Assign(Source);
}

void TBrush::Assign(const TPersistent* Source) {
  if (!AssignSameClass(*this, Source, [this](const TBrush& s) {
        FColor = s.FColor;
        FStyle = s.FStyle;
      }))
    TPersistent::Assign(Source);
}

TFont::TFont()
    : FName("MS Sans Serif"),
      FHeight(-MulDiv(8, kScreenPixelsPerInch, 72)),
      FColor(clWindowText),
      FPixelsPerInch(kScreenPixelsPerInch) {}

int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int Value) { FHeight = -MulDiv(Value, FPixelsPerInch, 72); }

void TFont::Assign(const TPersistent* Source) {
  if (!AssignSameClass(*this, Source, [this](const TFont& s) {
        FName = s.FName;
        // The size carries over in points, as between devices of different resolution.
        FHeight = s.FPixelsPerInch == FPixelsPerInch ? s.FHeight : -MulDiv(s.Size(), FPixelsPerInch, 72);
        FStyle = s.FStyle;
        FColor = s.FColor;
        FOrientation = s.FOrientation;
        FQuality = s.FQuality;
      }))
    TPersistent::Assign(Source);
}

}  // namespace qel
