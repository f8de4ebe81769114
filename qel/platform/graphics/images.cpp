/*
 * Both image classes wrap an FBitmap and leave the file formats to the codec functions. Loading
 * decodes into a local RawImage and hands it to FBitmap only at the end, so a decoder that throws
 * leaves the previous picture in place.
 */
#include "qel/platform/graphics/images.h"

#include <algorithm>

#include "qel/platform/graphics/internal/codecs.h"

namespace qel {

using graphics_internal::BitmapAccess;
using graphics_internal::RawImage;

void TJPEGImage::SetCompressionQuality(int Value) { FQuality = std::clamp(Value, 1, 100); }

void TJPEGImage::LoadFromStream(TStream* Stream) {
  RawImage img;
  graphics_internal::ReadJpeg(*Stream, img, [this](TProgressStage s, int r, int h) { Progress(s, r, h); });
  BitmapAccess::Adopt(FBitmap, std::move(img));
}

void TJPEGImage::SaveToStream(TStream* Stream) const {
  graphics_internal::WriteJpeg(*Stream, FBitmap, FQuality,
                               [this](TProgressStage s, int r, int h) { Progress(s, r, h); });
}

void TJPEGImage::Assign(const TPersistent* Source) {
  // Null passes this test on purpose and reaches FBitmap.Assign, which empties the image.
  if (Source != nullptr && dynamic_cast<const TGraphic*>(Source) == nullptr) {
    TPersistent::Assign(Source);  // the clipboard, or an error
    return;
  }
  // The quality travels only from another JPEG image; other sources, and null, keep the present
  // one.
  if (const auto* j = dynamic_cast<const TJPEGImage*>(Source)) FQuality = j->FQuality;
  FBitmap.Assign(Source);
  FBitmap.SetPixelFormat(pf24bit);
}

void TPngImage::LoadFromStream(TStream* Stream) {
  RawImage img;
  graphics_internal::ReadPng(*Stream, img, [this](TProgressStage s, int r, int h) { Progress(s, r, h); });
  BitmapAccess::Adopt(FBitmap, std::move(img));
}

void TPngImage::SaveToStream(TStream* Stream) const {
  graphics_internal::WritePng(*Stream, FBitmap, [this](TProgressStage s, int r, int h) { Progress(s, r, h); });
}

void TPngImage::Assign(const TPersistent* Source) {
  if (Source != nullptr && dynamic_cast<const TGraphic*>(Source) == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  FBitmap.Assign(Source);
  // Whatever depth the source had, the image ends up as 24 bits.
  FBitmap.SetPixelFormat(pf24bit);
}

}  // namespace qel
