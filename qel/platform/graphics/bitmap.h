// Graphics with pixels: the abstract graphic and the bitmap.
//
// Every bitmap keeps its pixels in memory as contiguous rows of 32-bit values in the TColor
// layout 0x00BBGGRR (high byte zero), top row first, whatever its pixel format; the format only
// decides the depth a bitmap file is written with. New and grown areas are white.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qel/platform/graphics/drawtools.h"
#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/types.h"

namespace qel {

class TCanvas;
class TStream;
class TBitmap;

namespace graphics_internal {
struct BitmapAccess;
}

// pfDevice and pfCustom write 24 bits per pixel.
enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

enum TProgressStage : uint8_t { psStarting, psRunning, psEnding };

// Progress of loading or saving an image: psStarting (0), psRunning (rising percentages),
// psEnding (100). R is the rectangle of rows done so far; Msg is empty.
using TProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                                          const TRect& R, const std::string& Msg)>;

// An image that can be loaded, saved and drawn on a canvas. Files are encoded in memory first,
// so an image that cannot be written never truncates an existing file; a failed load leaves
// the graphic as it was.
class QELRTL_EXPORT TGraphic : public TPersistent {
 public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }

  // Files are opened as file streams (their errors are EFOpenError and EFCreateError);
  // malformed image data raises EInvalidGraphic.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;
  // From and to the stream's current position.
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) const = 0;

  TProgressEvent OnProgress;

  // The pixels a canvas draws; valid until the graphic changes.
  virtual const TBitmap& AsBitmap() const = 0;

 protected:
  // Fires OnProgress (when assigned) for Rows of Height rows done.
  void Progress(TProgressStage Stage, int RowsDone, int Height) const;
};

class QELRTL_EXPORT TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;

  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  // Negative sizes count as 0. Kept pixels stay where they are; new ones are white. A size
  // whose pixels do not fit in memory raises EOutOfResources and changes nothing.
  void SetWidth(int Value) { SetSize(Value, FHeight); }
  void SetHeight(int Value) { SetSize(FWidth, Value); }
  void SetSize(int AWidth, int AHeight);

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value) { FPixelFormat = Value; }

  // The canvas that draws on this bitmap, owned by it.
  TCanvas* Canvas();

  // Row Row (0 = top) of Width() pixels; EInvalidGraphicOperation outside 0 .. Height - 1.
  TColor* ScanLine(int Row);
  const TColor* ScanLine(int Row) const;

  // Reads a bitmap file (BMP: 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed or with bit
  // fields); its size, palette and offsets are checked against the data before any memory is
  // taken. Other data raises EInvalidGraphic ("Bitmap image is not valid ...").
  void LoadFromStream(TStream* Stream) override;
  // Writes a bitmap file with the depth of PixelFormat: 1, 4 and 8 bits take a palette of the
  // bitmap's own colours when they fit, else a fixed one (black and white; the 16 VGA colours;
  // 3-3-2 levels of red, green and blue) with the nearest colour; 15 and 16 bits are 5-5-5 and
  // 5-6-5; everything else 24 bits.
  void SaveToStream(TStream* Stream) const override;

  // A nullptr empties the bitmap; a graphic or the clipboard gives its pixels.
  void Assign(const TPersistent* Source) override;

  const TBitmap& AsBitmap() const override { return *this; }

 private:
  friend struct graphics_internal::BitmapAccess;

  int FWidth = 0;
  int FHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  std::vector<TColor> FPixels;
  std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace qel
