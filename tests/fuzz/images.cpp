// The image file readers: BMP, PNG and JPEG (each refuses what is not its own). An image that
// was read is written as PNG and read back: the same pixels. A failed read leaves the image as
// it was.
#include "qel/platform/graphics/images.h"

#include <cstring>

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/drawtools.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "tests/fuzz/fuzz.h"

namespace {

bool SamePixels(const qel::TBitmap& A, const qel::TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  qel::TBitmap a, b;  // ScanLine needs bitmaps of our own
  a.Assign(&A);
  b.Assign(&B);
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), sizeof(qel::TColor) * static_cast<size_t>(a.Width())) != 0)
      return false;
  return true;
}

// Loads the input into G (which holds a 2 x 1 image beforehand); true when it was read.
bool LoadImage(qel::TGraphic& G, const std::string& Input) {
  qel::TBitmap before;
  before.SetSize(2, 1);
  G.Assign(&before);
  qel::TStringStream s(Input);
  try {
    G.LoadFromStream(&s);
    return true;
  } catch (const qel::EInvalidGraphic&) {
    qelfuzz::Check(SamePixels(G.AsBitmap(), before), "a failed image read changed the image");
    return false;
  }
}

void PngRoundTrip(const qel::TGraphic& G) {
  if (G.Empty()) return;
  qel::TPngImage png;
  png.Assign(&G);
  qel::TStringStream s;
  png.SaveToStream(&s);
  s.SetPosition(0);
  qel::TPngImage back;
  back.LoadFromStream(&s);
  qelfuzz::Check(SamePixels(back.AsBitmap(), G.AsBitmap()), "an image written as PNG reads back different");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string input(reinterpret_cast<const char*>(Data), Size);
  qel::TBitmap bmp;
  if (LoadImage(bmp, input)) PngRoundTrip(bmp);
  qel::TPngImage png;
  if (LoadImage(png, input)) PngRoundTrip(png);
  qel::TJPEGImage jpeg;
  if (LoadImage(jpeg, input)) PngRoundTrip(jpeg);
  return 0;
}
