// Image file readers and writers. Readers check sizes and offsets against the data before they
// take memory, never read outside their buffers, and raise EInvalidGraphic for data they cannot
// use (or pass on the stream's own exception when reading fails); writers raise
// EInvalidGraphicOperation for an empty image.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/internal/raster.h"
#include "qel/platform/rtl/streams.h"

namespace qel::graphics_internal {

// Images with more pixels are refused (1 GiB of pixels).
inline constexpr int64_t kMaxImagePixels = int64_t(1) << 28;

using ProgressFn = std::function<void(TProgressStage Stage, int RowsDone, int Height)>;

struct RawImage {
  int W = 0;
  int H = 0;
  std::vector<TColor> Px;
  TPixelFormat Format = pf24bit;
};

// Reports rows every tenth of the image, so a loader fires about a dozen events.
class ProgressSteps {
 public:
  ProgressSteps(const ProgressFn& Fn, int Height) : FFn(Fn), FHeight(Height) {
    if (FFn) FFn(psStarting, 0, FHeight);
  }
  void Row(int RowsDone) {
    if (!FFn || FHeight <= 0) return;
    const int step = RowsDone * 10 / FHeight;
    if (step > FLast && RowsDone < FHeight) {
      FLast = step;
      FFn(psRunning, RowsDone, FHeight);
    }
  }
  void Done() {
    if (FFn) FFn(psEnding, FHeight, FHeight);
  }

 private:
  const ProgressFn& FFn;
  int FHeight;
  int FLast = 0;
};

// Reads exactly Count bytes or raises EInvalidGraphic with Kind ("Bitmap", "PNG", ...).
void ReadExact(TStream& St, void* Buf, int64_t Count, const char* Kind);

void ReadBmp(TStream& St, RawImage& Out, const ProgressFn& Progress);
void WriteBmp(TStream& St, const TBitmap& B, const ProgressFn& Progress);
void ReadPng(TStream& St, RawImage& Out, const ProgressFn& Progress);
void WritePng(TStream& St, const TBitmap& B, const ProgressFn& Progress);
void ReadJpeg(TStream& St, RawImage& Out, const ProgressFn& Progress);
void WriteJpeg(TStream& St, const TBitmap& B, int Quality, const ProgressFn& Progress);

// What the layer's own code may do to a bitmap beyond its public interface.
struct BitmapAccess {
  static Surface SurfaceOf(TBitmap& B) {
    return Surface{reinterpret_cast<uint32_t*>(B.FPixels.data()), B.FWidth, B.FHeight};
  }
  static const uint32_t* PixelsOf(const TBitmap& B) { return reinterpret_cast<const uint32_t*>(B.FPixels.data()); }
  // Takes over the decoded pixels (the canvas stays).
  static void Adopt(TBitmap& B, RawImage&& Img) {
    B.FPixels = std::move(Img.Px);
    B.FWidth = Img.W;
    B.FHeight = Img.H;
    B.FPixelFormat = Img.Format;
  }
  static void CopyPixels(TBitmap& Dest, const TBitmap& Source) {
    if (&Dest == &Source) return;
    Dest.FPixels = Source.FPixels;
    Dest.FWidth = Source.FWidth;
    Dest.FHeight = Source.FHeight;
    Dest.FPixelFormat = Source.FPixelFormat;
  }
};

}  // namespace qel::graphics_internal
