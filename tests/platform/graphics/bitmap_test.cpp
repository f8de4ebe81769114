#include "qel/platform/graphics/bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/platform/graphics/canvas.h"
#include "qel/platform/rtl/streams.h"
#include "tests/platform/graphics/pictures.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using qeltest::Load;
using qeltest::PutLE;
using qeltest::SamePixels;
using qeltest::Saved;

// A bitmap file with a BITMAPINFOHEADER: Width x Height (negative: top-down), Bpp, the palette
// (ClrUsed entries written), Data (rows as stored) and, if given, another pixel offset.
std::string Bmp(int32_t Width, int32_t Height, int Bpp, const std::vector<uint32_t>& Palette, const std::string& Data,
                uint32_t Compression = 0, int64_t OffBits = -1, uint32_t ClrUsed = ~0u) {
  const uint32_t off = OffBits >= 0 ? uint32_t(OffBits) : uint32_t(14 + 40 + 4 * Palette.size());
  std::string s = "BM";
  PutLE(s, off + Data.size(), 4);
  PutLE(s, 0, 4);
  PutLE(s, off, 4);
  PutLE(s, 40, 4);
  PutLE(s, uint32_t(Width), 4);
  PutLE(s, uint32_t(Height), 4);
  PutLE(s, 1, 2);
  PutLE(s, Bpp, 2);
  PutLE(s, Compression, 4);
  PutLE(s, Data.size(), 4);
  PutLE(s, 3780, 4);
  PutLE(s, 3780, 4);
  PutLE(s, ClrUsed == ~0u ? Palette.size() : ClrUsed, 4);
  PutLE(s, 0, 4);
  for (uint32_t c : Palette) PutLE(s, c, 4);  // stored as blue, green, red, 0
  return s + Data;
}

TEST(BitmapTest, SizeKeepsPixelsAndWhitensNewOnes) {
  TBitmap b;
  EXPECT_TRUE(b.Empty());
  b.SetSize(2, 2);
  b.ScanLine(1)[1] = clRed;
  b.SetWidth(3);
  b.SetHeight(-4);  // negative counts as 0
  EXPECT_TRUE(b.Empty());
  b.SetSize(3, 3);
  EXPECT_EQ(b.ScanLine(2)[2], clWhite);
  b.ScanLine(1)[1] = clRed;
  b.SetSize(2, 3);
  EXPECT_EQ(b.ScanLine(1)[1], clRed);
  EXPECT_EQ(b.ScanLine(2)[1], clWhite);
  EXPECT_THROW(b.ScanLine(3), EInvalidGraphicOperation);
  EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
  // More pixels than the layer takes: refused before any memory is asked for.
  EXPECT_THROW(b.SetSize(100000, 100000), EOutOfResources);
  EXPECT_EQ(b.Width(), 2);
  // Assign copies pixels and format; nullptr empties.
  TBitmap c;
  b.SetPixelFormat(pf8bit);
  c.Assign(&b);
  EXPECT_TRUE(SamePixels(b, c));
  EXPECT_EQ(c.PixelFormat(), pf8bit);
  c.Assign(nullptr);
  EXPECT_TRUE(c.Empty());
  EXPECT_THROW(c.Assign(c.Canvas()), EConvertError);
}

// Every depth reads back what was written: exactly at 24 and 32 bits and for palettes that hold
// every colour; the packed 16-bit forms keep colours they can represent.
TEST(BitmapTest, FileRoundTrips) {
  TBitmap many;
  qeltest::Colourful(many, 13, 7);  // odd width: rows are padded
  for (const TPixelFormat f : {pfDevice, pf24bit, pf32bit}) {
    many.SetPixelFormat(f);
    TBitmap back;
    Load(back, Saved(many));
    EXPECT_TRUE(SamePixels(many, back)) << int(f);
    EXPECT_EQ(back.PixelFormat(), f == pf32bit ? pf32bit : pf24bit);
  }
  const struct {
    TPixelFormat Format;
    std::vector<TColor> Colors;
  } cases[] = {{pf1bit, {clRed, clNavy}},
               {pf4bit, {clRed, clNavy, clWhite, clBlack, RGB(1, 2, 3), clTeal, clOlive}},
               {pf8bit, {clRed, clNavy, clWhite, RGB(1, 2, 3), RGB(200, 100, 50), RGB(7, 7, 7)}},
               {pf15bit, {clRed, clBlack, RGB(8, 16, 255), clWhite}},
               {pf16bit, {clRed, clBlack, RGB(8, 4, 255), clWhite}}};
  for (const auto& k : cases) {
    TBitmap b;
    b.SetSize(11, 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 11; ++x) b.ScanLine(y)[x] = k.Colors[size_t(x * 3 + y) % k.Colors.size()];
    b.SetPixelFormat(k.Format);
    TBitmap back;
    Load(back, Saved(b));
    EXPECT_TRUE(SamePixels(b, back)) << int(k.Format);
    EXPECT_EQ(back.PixelFormat(), k.Format);
  }
  // Too many colours for a palette: the nearest of a fixed one.
  many.SetPixelFormat(pf8bit);
  TBitmap back;
  Load(back, Saved(many));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      const TColor a = many.ScanLine(y)[x], b = back.ScanLine(y)[x];
      EXPECT_LE(std::abs(GetRValue(a) - GetRValue(b)), 19);
      EXPECT_LE(std::abs(GetGValue(a) - GetGValue(b)), 19);
      EXPECT_LE(std::abs(GetBValue(a) - GetBValue(b)), 43);
    }
  // An empty bitmap round-trips as empty.
  TBitmap empty, filled;
  filled.SetSize(2, 2);
  Load(filled, Saved(empty));
  EXPECT_TRUE(filled.Empty());
}

TEST(BitmapTest, ReadsTheOtherLayouts) {
  // Top-down 8-bit with a short palette.
  TBitmap b;
  Load(b, Bmp(3, -2, 8, {0xFF0000, 0x0000FF}, std::string("\0\1\0\0\1\1\1\0", 8)));
  EXPECT_EQ(qeltest::Picture(b), qeltest::Rows({"rbr", "bbb"}));
  // 4-bit, bottom-up.
  Load(b, Bmp(3, 2, 4, {0x000000, 0xFFFFFF}, std::string("\x01\x00\0\0\x10\x10\0\0", 8)));
  EXPECT_EQ(qeltest::Picture(b), qeltest::Rows({".#.", "#.#"}));
  EXPECT_EQ(b.PixelFormat(), pf4bit);
  // 32 bits with bit fields (8 bits of red at the top).
  std::string data;
  PutLE(data, 0xFF000000u, 4);
  PutLE(data, 0x0000FF00u, 4);
  std::string fields = Bmp(2, 1, 32, {0xFF000000u, 0x00FF0000u, 0x0000FF00u}, data, 3, -1, 0);
  Load(b, fields);
  EXPECT_EQ(b.ScanLine(0)[0], clRed);
  EXPECT_EQ(b.ScanLine(0)[1], clBlue);
  // A core header (OS/2 1.x): 24 bits, 3-byte palette entries not needed.
  std::string core = "BM";
  PutLE(core, 26 + 4, 4);
  PutLE(core, 0, 4);
  PutLE(core, 26, 4);
  PutLE(core, 12, 4);
  PutLE(core, 1, 2);
  PutLE(core, 1, 2);
  PutLE(core, 1, 2);
  PutLE(core, 24, 2);
  core += std::string("\x00\x00\xFF\x00", 4);
  Load(b, core);
  EXPECT_EQ(b.ScanLine(0)[0], clRed);
  // Palette indices beyond the palette give black rather than reading past it.
  Load(b, Bmp(2, 1, 8, {0xFFFFFF}, std::string("\0\x07\0\0", 4)));
  EXPECT_EQ(qeltest::Picture(b), qeltest::Rows({".#"}));
}

// Damaged or hostile files are refused with EInvalidGraphic, before any memory for pixels is
// taken, and the bitmap keeps what it held.
TEST(BitmapTest, RefusesMalformedFiles) {
  const std::string good = Bmp(2, 2, 24, {}, std::string(16, '\0'));
  std::string badSig = good, badHeader = good, planes = good, depth = good, rle = good;
  badSig[0] = 'X';
  badHeader[14] = 41;
  planes[26] = 2;
  depth[28] = 7;
  rle[30] = 1;
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated header", good.substr(0, 30)},
      {"truncated pixels", good.substr(0, good.size() - 1)},
      {"signature", badSig},
      {"header size", badHeader},
      {"planes", planes},
      {"depth", depth},
      {"run-length compression", rle},
      {"huge in a tiny file", Bmp(100000, 100000, 24, {}, std::string(16, '\0'))},
      {"large in a tiny file", Bmp(10000, 10000, 24, {}, std::string(16, '\0'))},
      {"lowest height", Bmp(1, INT32_MIN, 24, {}, std::string(16, '\0'))},
      {"negative width", Bmp(-2, 2, 24, {}, std::string(16, '\0'))},
      {"palette count above the depth", Bmp(2, 1, 8, {}, std::string(1024 + 4, '\0'), 0, 14 + 40 + 1024, 300)},
      {"palette count above the depth (4 bits)", Bmp(2, 1, 4, std::vector<uint32_t>(17), std::string(4, '\0'))},
      {"palette over the pixels", Bmp(2, 1, 8, {1, 2, 3}, std::string(8, '\0'), 0, 14 + 40 + 4)},
      {"pixels inside the header", Bmp(2, 1, 24, {}, std::string(64, '\0'), 0, 20)},
      {"pixels beyond the end", Bmp(2, 1, 24, {}, std::string(8, '\0'), 0, 1 << 30)},
      {"bit fields at 24 bits", Bmp(2, 1, 24, {}, std::string(8, '\0'), 3)},
  };
  for (const auto& k : cases) {
    TBitmap b;
    qeltest::Colourful(b, 3, 3);
    TBitmap before;
    before.Assign(&b);
    EXPECT_THROW(Load(b, k.Bytes), EInvalidGraphic) << k.Name;
    EXPECT_TRUE(SamePixels(before, b)) << k.Name;
  }
}

TEST(BitmapTest, FilesAndProgress) {
  qeltest::TempDir dir;
  TBitmap b, back;
  qeltest::Colourful(b, 40, 30);
  std::vector<std::pair<TProgressStage, int>> events;
  b.OnProgress = [&](TObject* Sender, TProgressStage Stage, uint8_t Pct, bool, const TRect&, const std::string&) {
    EXPECT_EQ(Sender, &b);
    events.emplace_back(Stage, Pct);
  };
  b.SaveToFile(dir.File("a.bmp"));
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), std::make_pair(psStarting, 0));
  EXPECT_EQ(events.back(), std::make_pair(psEnding, 100));
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].first, psRunning);
    EXPECT_LE(events[i - 1].second, events[i].second);
  }
  back.LoadFromFile(dir.File("a.bmp"));
  EXPECT_TRUE(SamePixels(b, back));
  EXPECT_THROW(back.LoadFromFile(dir.File("missing.bmp")), EFOpenError);
  EXPECT_THROW(b.SaveToFile(dir.File("no/such/folder.bmp")), EFCreateError);
  // A file that is not a bitmap is left as it was on disk and in memory.
  qeltest::WriteBytes(dir.File("text.bmp"), "hello");
  EXPECT_THROW(back.LoadFromFile(dir.File("text.bmp")), EInvalidGraphic);
  EXPECT_TRUE(SamePixels(b, back));
}

}  // namespace
}  // namespace qel
