/*
 * Keeps a bitmap's pixels in one contiguous buffer and moves them to and from files, streams and
 * other graphics. The file methods of the base class only wrap a stream around the virtual
 * LoadFromStream and SaveToStream, which pass the encoding work to the BMP codec and report
 * through Progress. Operations that replace the pixels build the new data first where they can
 * fail, then put it in place.
 */
#include "qel/platform/graphics/bitmap.h"

#include <algorithm>
#include <new>

#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/internal/codecs.h"
#include "qel/platform/rtl/streams.h"

namespace qel {

using graphics_internal::BitmapAccess;
using graphics_internal::RawImage;

void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream f(FileName, fmOpenRead);
  LoadFromStream(&f);
}

void TGraphic::SaveToFile(const std::string& FileName) const {
  TMemoryStream m;
  SaveToStream(&m);
  TFileStream f(FileName, fmCreate);
  f.WriteBuffer(m.Memory(), m.Size());
}

// The product is taken in 64 bits before the division, which truncates: 3 of 8 rows give 37. An
// image of height 0 counts as finished, so it reports 100.
void TGraphic::Progress(TProgressStage Stage, int RowsDone, int Height) const {
  if (!OnProgress) return;
  const int pct = Height > 0 ? static_cast<int>(int64_t(RowsDone) * 100 / Height) : 100;
  const TRect r{0, 0, Width(), RowsDone};
  OnProgress(const_cast<TGraphic*>(this), Stage, static_cast<uint8_t>(std::clamp(pct, 0, 100)), false, r,
             std::string());
}

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

// The limit check and the allocation both come before any member changes, so a throw leaves the
// old picture intact. Going from 4 x 3 to 2 x 5 copies two pixels of each of three rows and leaves
// the last two rows white. Pointers from ScanLine are stale afterwards.
void TBitmap::SetSize(int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (AWidth == FWidth && AHeight == FHeight) return;
  if (int64_t(AWidth) * AHeight > graphics_internal::kMaxImagePixels) throw EOutOfResources("Out of system resources");
  std::vector<TColor> px;
  try {
    px.assign(size_t(AWidth) * size_t(AHeight), clWhite);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources("Out of system resources");
  }
  const int w = std::min(AWidth, FWidth), h = std::min(AHeight, FHeight);
  for (int y = 0; y < h; ++y) std::copy_n(FPixels.data() + size_t(y) * FWidth, w, px.data() + size_t(y) * AWidth);
  FPixels.swap(px);
  FWidth = AWidth;
  FHeight = AHeight;
}

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(this);
  return FCanvas.get();
}

TColor* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
  return FPixels.data() + size_t(Row) * FWidth;
}

const TColor* TBitmap::ScanLine(int Row) const {
  if (Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
  return FPixels.data() + size_t(Row) * FWidth;
}

// Decoding goes into a separate image, and only a completed read reaches Adopt; an exception from
// ReadBmp therefore passes by with the pixels untouched.
void TBitmap::LoadFromStream(TStream* Stream) {
  RawImage img;
  graphics_internal::ReadBmp(*Stream, img, [this](TProgressStage s, int r, int h) { Progress(s, r, h); });
  BitmapAccess::Adopt(*this, std::move(img));
}

void TBitmap::SaveToStream(TStream* Stream) const {
  graphics_internal::WriteBmp(*Stream, *this, [this](TProgressStage s, int r, int h) { Progress(s, r, h); });
}

void TBitmap::Assign(const TPersistent* Source) {
  if (Source == nullptr) {
    FPixels.clear();
    FPixels.shrink_to_fit();
    FWidth = FHeight = 0;
    return;
  }
  if (const auto* g = dynamic_cast<const TGraphic*>(Source)) {
    try {
      BitmapAccess::CopyPixels(*this, g->AsBitmap());
    } catch (const std::bad_alloc&) {
      throw EOutOfResources("Out of system resources");
    }
    return;
  }
  TPersistent::Assign(Source);
}

}  // namespace qel
