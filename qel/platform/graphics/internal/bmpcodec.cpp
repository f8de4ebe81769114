// Bitmap files (BMP) of our own: BITMAPCOREHEADER and BITMAPINFOHEADER (and its V2 .. V5
// extensions), uncompressed or with bit fields.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "qel/platform/graphics/internal/codecs.h"

namespace qel::graphics_internal {

namespace {

[[noreturn]] void Bad(const std::string& Why) { throw EInvalidGraphic("Bitmap image is not valid: " + Why); }

// Assembled byte by byte, so the result depends on neither the host's byte order nor the alignment
// of p.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

constexpr uint32_t kBiRgb = 0, kBiBitFields = 3, kBiAlphaBitFields = 6;

// One colour channel of a packed pixel, scaled to 0 .. 255.
struct Channel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint64_t Max = 0;
  explicit Channel(uint32_t M = 0) : Mask(M) {
    if (M == 0) return;
    Shift = std::countr_zero(M);
    // The largest value between the lowest and highest set bit: mask 0x7C00 gives Shift 10 and Max
    // 31. The shift is done in 64 bits because a mask of all 32 bits needs 1 << 32.
    Max = (uint64_t(1) << std::bit_width(M >> Shift)) - 1;
  }
  uint32_t Get(uint32_t V) const {
    // An empty mask leaves Max at 0; the channel then reads as 0 instead of dividing by zero.
    if (Max == 0) return 0;
    const uint64_t v = (V & Mask) >> Shift;
    // Adding half of Max rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132.
    return static_cast<uint32_t>((v * 255 + Max / 2) / Max);
  }
};

}  // namespace

// A short read counts as truncated data, and Kind starts the message. A Count of zero or less
// leaves both the stream and Buf alone.
void ReadExact(TStream& St, void* Buf, int64_t Count, const char* Kind) {
  if (Count <= 0) return;
  if (St.Read(Buf, Count) != Count) throw EInvalidGraphic(std::string(Kind) + " image is not valid: data ends early");
}

// Offsets count from the stream's position on entry, so a bitmap may start in the middle of a
// stream. Header, palette and sizes are all checked before Out is touched; after that only a
// failed seek, a short read, the allocation or the progress callback can leave it half filled.
void ReadBmp(TStream& St, RawImage& Out, const ProgressFn& Progress) {
  const int64_t start = St.Position();
  const int64_t avail = St.Size() - start;
  // 18 bytes are the 14-byte file header plus the size field that opens the next header.
  if (start < 0 || avail < 18) Bad("file too short");
  uint8_t fh[18];
  ReadExact(St, fh, 18, "Bitmap");
  if (fh[0] != 'B' || fh[1] != 'M') Bad("no bitmap signature");
  const uint32_t offBits = Le32(fh + 10);
  const uint32_t hsize = Le32(fh + 14);
  if (hsize != 12 && hsize != 40 && hsize != 52 && hsize != 56 && hsize != 108 && hsize != 124)
    Bad("unknown header size " + std::to_string(hsize));
  if (14 + int64_t(hsize) > avail) Bad("header beyond the end of the data");
  // The size field already read is put back at the front, so that the offsets into ih are those of
  // the header itself. Bytes beyond a short header stay 0.
  uint8_t ih[124] = {};
  Put32(ih, hsize);
  ReadExact(St, ih + 4, hsize - 4, "Bitmap");

  int64_t width, height;
  int bpp;
  uint32_t compression = kBiRgb, clrUsed = 0;
  uint32_t masks[4] = {};
  int64_t pos = 14 + hsize;  // offset of what follows the header
  int palEntry = 4;
  // The 12-byte core header has unsigned 16-bit dimensions and palette entries of three bytes; its
  // rows therefore always run bottom-up.
  if (hsize == 12) {
    width = Le16(ih + 4);
    height = Le16(ih + 6);
    if (Le16(ih + 8) != 1) Bad("plane count is not 1");
    bpp = Le16(ih + 10);
    palEntry = 3;
  } else {
    width = static_cast<int32_t>(Le32(ih + 4));
    height = static_cast<int32_t>(Le32(ih + 8));
    if (Le16(ih + 12) != 1) Bad("plane count is not 1");
    bpp = Le16(ih + 14);
    compression = Le32(ih + 16);
    clrUsed = Le32(ih + 32);
    if (hsize >= 52) {
      masks[0] = Le32(ih + 40);
      masks[1] = Le32(ih + 44);
      masks[2] = Le32(ih + 48);
    }
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    Bad("unsupported bit depth " + std::to_string(bpp));
  const bool bitFields = compression == kBiBitFields || compression == kBiAlphaBitFields;
  if (compression != kBiRgb && !(bitFields && (bpp == 16 || bpp == 32)))
    Bad("unsupported compression " + std::to_string(compression));
  if (bitFields && hsize == 40) {
    // The masks follow the header.
    const int n = compression == kBiAlphaBitFields ? 4 : 3;
    // A fourth mask, for alpha, is read and skipped: pos must move past it, but no channel uses
    // it.
    if (pos + 4 * n > avail) Bad("bit fields beyond the end of the data");
    uint8_t mb[16];
    ReadExact(St, mb, 4 * n, "Bitmap");
    for (int i = 0; i < 3; ++i) masks[i] = Le32(mb + 4 * i);
    pos += 4 * n;
  }
  if (width < 0) Bad("negative width");
  const bool topDown = height < 0;
  // Held in 64 bits, so even the lowest 32-bit height can be negated.
  if (topDown) height = -height;
  // One zero dimension empties the image altogether, so W and H agree that there are no pixels.
  if (width == 0 || height == 0) width = height = 0;
  if (width * height > kMaxImagePixels)
    Bad("too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");

  // The palette follows the header (and masks) and ends before the pixels.
  uint32_t palette[256] = {};
  if (bpp <= 8) {
    const uint32_t maxColors = 1u << bpp;
    if (clrUsed > maxColors)
      Bad("palette of " + std::to_string(clrUsed) + " colours at " + std::to_string(bpp) + " bits");
    // A count of 0 stands for the full palette, 16 entries at 4 bits. With the check above, n is
    // at most 256, which is what pb and palette hold.
    const uint32_t n = clrUsed == 0 ? maxColors : clrUsed;
    const int64_t bytes = int64_t(n) * palEntry;
    if (pos + bytes > int64_t(offBits) || pos + bytes > avail)
      Bad("palette overlaps the pixels or the end of the data");
    uint8_t pb[256 * 4];
    ReadExact(St, pb, bytes, "Bitmap");
    // File entries are blue, green, red. Entries past n stay black, so a pixel with an index
    // beyond a short palette still reads inside the array.
    for (uint32_t i = 0; i < n; ++i) palette[i] = RGB(pb[i * palEntry + 2], pb[i * palEntry + 1], pb[i * palEntry]);
  }
  if (int64_t(offBits) < pos) Bad("pixel offset inside the header");
  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits take 9 bytes and are stored in 12.
  const int64_t stride = ((width * bpp + 31) / 32) * 4;
  // Comes before the allocation below, so the memory asked for stays in proportion to the data
  // present.
  if (int64_t(offBits) > avail || stride * height > avail - int64_t(offBits))
    Bad("pixel data beyond the end of the data");

  Channel ch[3];
  // Without bit fields 16-bit pixels are 5-5-5; this also overrides masks taken from a longer
  // header.
  if (bpp == 16 && !bitFields) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  if (bitFields || bpp == 16)
    for (int i = 0; i < 3; ++i) ch[i] = Channel(masks[i]);
  Out.W = static_cast<int>(width);
  Out.H = static_cast<int>(height);
  // The 5-5-5 masks give pf15bit even when the file spelled them out; all other 16-bit layouts are
  // reported as pf16bit.
  Out.Format = bpp == 1    ? pf1bit
               : bpp == 4  ? pf4bit
               : bpp == 8  ? pf8bit
               : bpp == 16 ? (masks[1] == 0x03E0 && masks[0] == 0x7C00 && masks[2] == 0x1F ? pf15bit : pf16bit)
               : bpp == 24 ? pf24bit
                           : pf32bit;
  Out.Px.assign(size_t(width * height), 0);
  // An explicit seek, because the file may leave a gap between palette and pixels.
  if (St.Seek(start + offBits, soBeginning) != start + int64_t(offBits)) Bad("cannot reach the pixels");
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  ProgressSteps steps(Progress, Out.H);
  for (int64_t i = 0; i < height; ++i) {
    ReadExact(St, row.data(), stride, "Bitmap");
    // Files are bottom-up unless the height was negative: with 3 rows, the first one read lands in
    // row 2.
    TColor* dst = Out.Px.data() + (topDown ? i : height - 1 - i) * width;
    const uint8_t* p = row.data();
    switch (bpp) {
      case 1:
      case 4:
      case 8: {
        const int perByte = 8 / bpp, mask = (1 << bpp) - 1;
        for (int64_t x = 0; x < width; ++x) {
          // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0.
          const int shift = 8 - bpp * (1 + int(x % perByte));
          dst[x] = palette[(p[x / perByte] >> shift) & mask];
        }
        break;
      }
      case 16:
        for (int64_t x = 0; x < width; ++x) {
          const uint32_t v = Le16(p + 2 * x);
          dst[x] = RGB(ch[0].Get(v), ch[1].Get(v), ch[2].Get(v));
        }
        break;
      case 24:
        for (int64_t x = 0; x < width; ++x) dst[x] = RGB(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
        break;
      default:
        if (bitFields)
          for (int64_t x = 0; x < width; ++x) {
            const uint32_t v = Le32(p + 4 * x);
            dst[x] = RGB(ch[0].Get(v), ch[1].Get(v), ch[2].Get(v));
          }
        else
          for (int64_t x = 0; x < width; ++x) dst[x] = RGB(p[4 * x + 2], p[4 * x + 1], p[4 * x]);
        break;
    }
    steps.Row(static_cast<int>(i + 1));
  }
  steps.Done();
}

namespace {

// The palette of a 1-, 4- or 8-bit file and the index of each colour.
class PaletteMap {
 public:
  // Collects the distinct colours in order of appearance; if they fit, the palette is exact. One
  // colour too many ends the scan and a fixed palette takes over. The scan relies on the rows
  // lying one after another from ScanLine(0).
  PaletteMap(const TBitmap& B, int Bpp) : FBpp(Bpp) {
    const size_t maxColors = size_t(1) << Bpp;
    const int64_t n = int64_t(B.Width()) * B.Height();
    const TColor* px = B.Height() > 0 ? B.ScanLine(0) : nullptr;
    for (int64_t i = 0; i < n && FExact; ++i) {
      const uint32_t c = static_cast<uint32_t>(px[i]) & kRGBMask;
      if (FIndex.count(c) != 0) continue;
      if (FColors.size() == maxColors) {
        FExact = false;
        break;
      }
      FIndex.emplace(c, static_cast<uint8_t>(FColors.size()));
      FColors.push_back(c);
    }
    if (FExact) {
      // At least one entry, as a stored count of 0 would mean a full palette and ReadBmp would
      // find no room for it before the pixels.
      if (FColors.empty()) FColors.push_back(0);
      return;
    }
    // The indices gathered so far point into the abandoned palette and must go, or Index would
    // return them.
    FIndex.clear();
    FColors.clear();
    if (Bpp == 1) {
      FColors = {0x000000, 0xFFFFFF};
    } else if (Bpp == 4) {
      FColors = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    } else {
      // Three bits of red, three of green, two of blue, from the top down; Index packs its result
      // the same way, so the two must change together.
      for (uint32_t i = 0; i < 256; ++i)
        FColors.push_back(static_cast<uint32_t>(RGB(static_cast<uint8_t>((i >> 5) * 255 / 7),
                                                    static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                                                    static_cast<uint8_t>((i & 3) * 255 / 3))));
    }
  }

  const std::vector<uint32_t>& Colors() const { return FColors; }

  // With an exact palette the lookup finds each colour of the bitmap. After the fallback FIndex
  // starts empty and serves as a cache of the matches computed below.
  uint8_t Index(uint32_t C) {
    C &= kRGBMask;
    if (auto it = FIndex.find(C); it != FIndex.end()) return it->second;
    const uint32_t r = C & 0xFF, g = (C >> 8) & 0xFF, b = (C >> 16) & 0xFF;
    uint8_t ix = 0;
    if (FBpp == 1) {
      // The weights add up to 1000, so the threshold is a brightness of 128 out of 255.
      ix = (r * 299 + g * 587 + b * 114) >= 128000 ? 1 : 0;
    } else if (FBpp == 8) {
      // Each channel is rounded to its nearest level: red 200 gives (1400 + 127) / 255 = 5, stored
      // as 5 << 5.
      ix = static_cast<uint8_t>((((r * 7 + 127) / 255) << 5) | (((g * 7 + 127) / 255) << 2) | ((b * 3 + 127) / 255));
    } else {
      uint32_t best = ~0u;
      for (size_t i = 0; i < FColors.size(); ++i) {
        const int dr = int(r) - int(FColors[i] & 0xFF), dg = int(g) - int((FColors[i] >> 8) & 0xFF),
                  db = int(b) - int((FColors[i] >> 16) & 0xFF);
        const uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
        // The strict comparison keeps the lower index on a tie.
        if (d < best) best = d, ix = static_cast<uint8_t>(i);
      }
    }
    // The limit bounds the cache's memory; colours beyond it are worked out again each time.
    if (FIndex.size() < 65536) FIndex.emplace(C, ix);
    return ix;
  }

 private:
  int FBpp;
  bool FExact = true;
  std::vector<uint32_t> FColors;
  std::unordered_map<uint32_t, uint8_t> FIndex;
};

}  // namespace

// Writes a 40-byte header with a positive height, hence the rows bottom-up. The palette is settled
// first, because its size decides where the pixels start.
void WriteBmp(TStream& St, const TBitmap& B, const ProgressFn& Progress) {
  int bpp;
  switch (B.PixelFormat()) {
    case pf1bit: bpp = 1; break;
    case pf4bit: bpp = 4; break;
    case pf8bit: bpp = 8; break;
    case pf15bit:
    case pf16bit: bpp = 16; break;
    case pf32bit: bpp = 32; break;
    default: bpp = 24; break;
  }
  const bool fields565 = B.PixelFormat() == pf16bit;
  const int64_t w = B.Width(), h = B.Height();
  std::unique_ptr<PaletteMap> pal;
  if (bpp <= 8) pal = std::make_unique<PaletteMap>(B, bpp);
  const uint32_t nColors = pal ? static_cast<uint32_t>(pal->Colors().size()) : 0;
  const int64_t stride = ((w * bpp + 31) / 32) * 4;
  // For 256 colours this is 54 + 1024 = 1078; for 5-6-5 pixels 54 + 12 = 66.
  const uint32_t offBits = 14 + 40 + (fields565 ? 12 : 0) + 4 * nColors;

  std::vector<uint8_t> head(offBits, 0);
  uint8_t* p = head.data();
  p[0] = 'B';
  p[1] = 'M';
  // Sizes too big for the 32-bit field are capped, not wrapped; ReadBmp does not consult them.
  Put32(p + 2, static_cast<uint32_t>(std::min<int64_t>(offBits + stride * h, 0xFFFFFFFF)));
  Put32(p + 10, offBits);
  Put32(p + 14, 40);
  Put32(p + 18, static_cast<uint32_t>(w));
  Put32(p + 22, static_cast<uint32_t>(h));
  Put16(p + 26, 1);
  Put16(p + 28, static_cast<uint32_t>(bpp));
  Put32(p + 30, fields565 ? kBiBitFields : kBiRgb);
  Put32(p + 34, static_cast<uint32_t>(std::min<int64_t>(stride * h, 0xFFFFFFFF)));
  Put32(p + 38, 3780);  // 96 pixels per inch
  Put32(p + 42, 3780);
  Put32(p + 46, nColors);
  uint8_t* q = p + 54;
  if (fields565) {
    // Red, green and blue masks right behind the header, where ReadBmp looks for them when the
    // header has 40 bytes.
    Put32(q, 0xF800);
    Put32(q + 4, 0x07E0);
    Put32(q + 8, 0x001F);
    q += 12;
  }
  for (uint32_t i = 0; i < nColors; ++i) {
    const uint32_t c = pal->Colors()[i];
    q[4 * i] = static_cast<uint8_t>(c >> 16);
    q[4 * i + 1] = static_cast<uint8_t>(c >> 8);
    q[4 * i + 2] = static_cast<uint8_t>(c);
  }
  St.WriteBuffer(head.data(), offBits);

  std::vector<uint8_t> row(static_cast<size_t>(stride));
  ProgressSteps steps(Progress, B.Height());
  for (int64_t i = 0; i < h; ++i) {
    const TColor* src = B.ScanLine(static_cast<int>(h - 1 - i));
    // Needed for each row: palette indices are ORed into the bytes, and the padding and the fourth
    // byte of 32-bit pixels are not written elsewhere.
    std::fill(row.begin(), row.end(), 0);
    switch (bpp) {
      case 1:
      case 4:
      case 8: {
        const int perByte = 8 / bpp;
        for (int64_t x = 0; x < w; ++x)
          row[size_t(x / perByte)] |=
              static_cast<uint8_t>(pal->Index(static_cast<uint32_t>(src[x])) << (8 - bpp * (1 + int(x % perByte))));
        break;
      }
      case 16:
        for (int64_t x = 0; x < w; ++x) {
          const uint32_t c = static_cast<uint32_t>(src[x]);
          const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
          // The low bits are cut off, not rounded: (255, 128, 0) as 5-6-5 becomes 31, 32, 0, that
          // is 0xFC00.
          Put16(row.data() + 2 * x, fields565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                              : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        }
        break;
      default: {
        // 24 or 32 bits: blue, green, red (and a zero byte).
        const int64_t bytes = bpp / 8;
        for (int64_t x = 0; x < w; ++x) {
          const uint32_t c = static_cast<uint32_t>(src[x]);
          uint8_t* px = row.data() + bytes * x;
          px[0] = static_cast<uint8_t>(c >> 16);
          px[1] = static_cast<uint8_t>(c >> 8);
          px[2] = static_cast<uint8_t>(c);
        }
        break;
      }
    }
    St.WriteBuffer(row.data(), stride);
    steps.Row(static_cast<int>(i + 1));
  }
  steps.Done();
}

}  // namespace qel::graphics_internal
