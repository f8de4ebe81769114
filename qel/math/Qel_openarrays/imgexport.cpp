#include "qel/math/Qel_openarrays/imgexport.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/clipboard.h"
#include "qel/platform/graphics/colors.h"
#include "qel/platform/graphics/images.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

int ConvertToColorMap(TInt2DArray& Data, const TColorArray* ColorTable) {
  if (Data.empty() || Data[0].empty()) return -1;
  if (ColorTable == nullptr) return -2;
  const size_t nr = Data[0].size();
  const int size = ColorTable->Size();
  for (TIntArray& col : Data) {
    const size_t n = std::min(nr, col.size());
    for (size_t r = 0; r < n; ++r) col[r] = ColorTable->GetColorElem(std::clamp(col[r], 1, std::max(size, 1)));
  }
  return 0;
}

namespace {

// The extension of the file name in lower case: from its last '.' after the last '/'.
std::string LowerExt(const std::string& FileName) {
  const size_t dot = FileName.rfind('.');
  if (dot == std::string::npos) return {};
  const size_t slash = FileName.rfind('/');
  if (slash != std::string::npos && slash > dot) return {};
  return LowerCase(std::string_view(FileName).substr(dot));
}

}  // namespace

int SaveArrayAsImg(const std::string& FileName, const TInt2DArray& Data, int Zoom) {
  int result = Zoom < 1 || Zoom > 10 ? -2 : 0;
  const std::string ext = LowerExt(FileName);
  const bool bmp = ext == ".bmp", png = ext == ".png", jpg = ext == ".jpg";
  if (!ext.empty() && !(bmp || png || jpg)) result = -1;
  if (result != 0) return result;
  // A name without extension is refused only once the zoom is known to be good.
  if (!FileName.empty() && ext.empty()) return -1;
  // Never reads column 0 of a grid without columns.
  if (Data.empty() || Data[0].empty()) return -3;

  const int64_t nc = static_cast<int64_t>(Data.size()), nr = static_cast<int64_t>(Data[0].size());
  auto side = [Zoom](int64_t n) { return static_cast<int>(std::min<int64_t>(n * Zoom, INT32_MAX)); };
  TBitmap image;
  image.SetPixelFormat(pf24bit);
  image.SetSize(side(nc), side(nr));  // raises EOutOfResources when it cannot be had
  const int w = image.Width();
  for (int64_t r = 0; r < nr; ++r) {
    TColor* row = image.ScanLine(static_cast<int>(r * Zoom));
    for (int64_t c = 0; c < nc; ++c) {
      const TIntArray& col = Data[static_cast<size_t>(c)];
      // A cell a ragged grid lacks stays white.
      const TColor colour = static_cast<size_t>(r) < col.size() ? ColorToRGB(col[static_cast<size_t>(r)]) : clWhite;
      std::fill_n(row + c * Zoom, Zoom, colour);
    }
    for (int k = 1; k < Zoom; ++k) std::copy_n(row, w, image.ScanLine(static_cast<int>(r * Zoom + k)));
  }

  if (FileName.empty()) {
    Clipboard()->Assign(&image);
  } else if (bmp) {
    image.SaveToFile(FileName);
  } else if (png) {
    TPngImage img;
    img.Assign(&image);
    img.SaveToFile(FileName);
  } else {
    TJPEGImage img;
    img.Assign(&image);
    img.SaveToFile(FileName);
  }
  return 0;
}

}  // namespace qel
