// Compressed image files: JPEG (through libjpeg-turbo) and PNG (through libpng). Each image
// holds its decoded pixels; assigning a bitmap to it and saving compresses them, loading it
// and assigning it to a bitmap decodes them.
#pragma once

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/qelrtl_export.h"

namespace qel {

// Quality of a JPEG image that nobody set (1 .. 100).
inline constexpr int kDefaultJPEGQuality = 90;

class QELRTL_EXPORT TJPEGImage : public TGraphic {
 public:
  int Width() const override { return FBitmap.Width(); }
  int Height() const override { return FBitmap.Height(); }

  // 1 .. 100; values outside are clamped. Baseline JPEG with 4:2:0 chroma subsampling.
  int CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(int Value);

  // Baseline and progressive JPEG in grey, YCbCr, RGB or CMYK; truncated or malformed data
  // raises EInvalidGraphic ("JPEG image is not valid: ..."), as do images above 2^28 pixels.
  void LoadFromStream(TStream* Stream) override;
  // An empty image raises EInvalidGraphicOperation.
  void SaveToStream(TStream* Stream) const override;

  // Takes the pixels of a graphic or of the clipboard; nullptr empties the image.
  void Assign(const TPersistent* Source) override;
  const TBitmap& AsBitmap() const override { return FBitmap; }

 private:
  TBitmap FBitmap;
  int FQuality = kDefaultJPEGQuality;
};

class QELRTL_EXPORT TPngImage : public TGraphic {
 public:
  int Width() const override { return FBitmap.Width(); }
  int Height() const override { return FBitmap.Height(); }

  // Every colour type and bit depth; transparent parts are laid on white. Malformed or
  // truncated data raises EInvalidGraphic ("PNG image is not valid: ..."), as do images above
  // 2^28 pixels and images whose data is too short for their size.
  void LoadFromStream(TStream* Stream) override;
  // Writes 8-bit RGB; an empty image raises EInvalidGraphicOperation.
  void SaveToStream(TStream* Stream) const override;

  void Assign(const TPersistent* Source) override;
  const TBitmap& AsBitmap() const override { return FBitmap; }

 private:
  TBitmap FBitmap;
};

}  // namespace qel
