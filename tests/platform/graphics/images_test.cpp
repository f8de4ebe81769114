/*
 * Puts PNG and JPEG images through saving, loading and assignment, and checks the resulting pixels
 * or the exception raised. A generated bitmap is typically assigned to an image, saved, loaded
 * into another image and assigned back to a bitmap for comparison. PNG pixels must come back
 * exactly, while a decoded JPEG is held to error bounds. Malformed input is assembled from chunks
 * or made by altering a well-formed file, and refusing it must leave the earlier picture in place.
 */
#include "qel/platform/graphics/images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qel/platform/graphics/canvas.h"
#include "qel/platform/rtl/streams.h"
#include "tests/platform/graphics/pictures.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using qeltest::Load;
using qeltest::MakePng;
using qeltest::PngChunk;
using qeltest::PutBE;
using qeltest::SamePixels;
using qeltest::Saved;

// A smooth picture, as photographs and scanned maps are.
void Smooth(TBitmap& B, int W, int H) {
  B.SetSize(W, H);
  // Red and green rise from 0 to below 255 because x < W and y < H, and blue swings between 28 and
  // 228, so no cast to uint8_t wraps. A wrap would put a hard edge in the picture and raise the
  // JPEG error.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      B.ScanLine(y)[x] = RGB(uint8_t(x * 255 / W), uint8_t(y * 255 / H), uint8_t(128 + 100 * std::sin((x + y) / 9.0)));
}

TEST(PngImageTest, RoundTripIsExact) {
  TBitmap pic, back;
  qeltest::Colourful(pic, 37, 23);
  TPngImage png;
  png.Assign(&pic);
  EXPECT_EQ(png.Width(), 37);
  TPngImage again;
  Load(again, Saved(png));
  back.Assign(&again);
  EXPECT_TRUE(SamePixels(pic, back));
  EXPECT_EQ(back.PixelFormat(), pf24bit);
  TPngImage empty;
  TStringStream s;
  EXPECT_THROW(empty.SaveToStream(&s), EInvalidGraphicOperation);
}

// The colour types and depths of the format decode to the same pixels; alpha is laid on white.
TEST(PngImageTest, ReadsEveryColourType) {
  TBitmap b;
  // Each call replaces the picture in b, so the checks on one file must come before the next
  // decode.
  const auto decode = [&b](const std::string& File) {
    TPngImage png;
    Load(png, File);
    b.Assign(&png);
  };
  // 2 x 1: red, half-transparent blue.
  std::string rgba = std::string(1, '\0') + std::string("\xFF\x00\x00\xFF\x00\x00\xFF\x80", 8);
  // The leading zero is the row's filter byte, meaning no filter. Blue at alpha 128 over white
  // leaves 255 - 128 = 127 in red and green, while blue stays 255.
  decode(MakePng(2, 1, 8, 6, 0, rgba));
  EXPECT_EQ(b.ScanLine(0)[0], clRed);
  EXPECT_EQ(b.ScanLine(0)[1], RGB(127, 127, 255));
  // 16-bit grey.
  decode(MakePng(2, 1, 16, 0, 0, std::string("\0\xFF\xFF\x80\x00", 5)));
  EXPECT_EQ(b.ScanLine(0)[0], clWhite);
  // The 16-bit sample 0x8000 comes down to 128, its high byte.
  EXPECT_EQ(b.ScanLine(0)[1], RGB(128, 128, 128));
  // 2-bit palette with a transparent entry.
  const std::string plte = PngChunk("PLTE", std::string("\xFF\x00\x00\x00\x00\xFF\x00\x00\x00", 9)) +
                           PngChunk("tRNS", std::string("\xFF\xFF\x00", 3));
  // 0x18 is 00 01 10 00 in binary: three 2-bit indices, then two bits of padding. Entry 2 is black
  // with alpha 0, so the white behind it shows as a dot.
  decode(MakePng(3, 1, 2, 3, 0, std::string("\0\x18", 2), plte));  // indices 0, 1, 2
  EXPECT_EQ(qeltest::Picture(b), qeltest::Rows({"rb."}));
  // 1-bit grey, 9 pixels wide.
  decode(MakePng(9, 1, 1, 0, 0, std::string("\0\xAA\x80", 3)));
  // Set bits are white. 0xAA gives the first eight pixels, and the ninth is the top bit of a
  // second byte.
  EXPECT_EQ(qeltest::Picture(b), qeltest::Rows({".#.#.#.#."}));
  // Adam7 interlacing, 8-bit RGB: the passes put every pixel back in its place.
  const int w = 10, h = 9;
  const auto colour = [](int x, int y) { return RGB(uint8_t(x * 20), uint8_t(y * 25), uint8_t(x * y)); };
  // The first x and y of each pass, with its strides in step. The second pass starts at (4, 0)
  // with stride 8, so at 10 x 9 it holds just x = 4 in rows 0 and 8.
  const int start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
  const int step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
  std::string raw;
  for (int p = 0; p < 7; ++p) {
    // A pass without pixels has no rows in the data, so it must not add filter bytes either. At 10
    // x 9 all seven passes hold pixels.
    if (start[p][0] >= w || start[p][1] >= h) continue;
    for (int y = start[p][1]; y < h; y += step[p][1]) {
      raw += '\0';
      for (int x = start[p][0]; x < w; x += step[p][0]) {
        const TColor c = colour(x, y);
        raw += char(GetRValue(c));
        raw += char(GetGValue(c));
        raw += char(GetBValue(c));
      }
    }
  }
  decode(MakePng(w, h, 8, 2, 1, raw));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(b.ScanLine(y)[x], colour(x, y)) << x << "," << y;
}

TEST(PngImageTest, RefusesMalformedFiles) {
  TBitmap pic;
  qeltest::Colourful(pic, 20, 20);
  TPngImage src;
  src.Assign(&pic);
  const std::string good = Saved(src);
  std::string badCrc = good, badSig = good;
  // The signature takes 8 bytes, then IHDR has 4 of length, 4 of type and 13 of data, so its CRC
  // fills bytes 29 to 32 and this flips a bit of it. The first 33 bytes are therefore the
  // signature and the whole IHDR chunk.
  badCrc[30] ^= 1;  // inside the IHDR chunk
  badSig[1] = 'Q';
  // One filter byte and one RGB pixel, enough for a 1 x 1 picture. A size of 16000 x 16000 would
  // need about 768 million bytes, so the header alone must not decide how much is accepted.
  const std::string rows(4, '\0');
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"empty", ""},
      {"signature", badSig},
      {"header CRC", badCrc},
      {"truncated", good.substr(0, good.size() / 2)},
      {"no image data", good.substr(0, 33) + PngChunk("IEND", "")},
      {"huge in a tiny file", MakePng(1000000, 1000000, 8, 2, 0, rows)},
      {"large in a tiny file", MakePng(16000, 16000, 8, 2, 0, rows)},
      {"large interlaced in a tiny file", MakePng(16000, 16000, 8, 2, 1, rows)},
      {"zero width", MakePng(0, 5, 8, 2, 0, rows)},
      {"bad depth", MakePng(1, 1, 7, 2, 0, rows)},
      {"palette without PLTE", MakePng(1, 1, 8, 3, 0, std::string(2, '\0'))},
      {"short rows", MakePng(4, 4, 8, 2, 0, std::string(20, '\0'))},
  };
  for (const auto& k : cases) {
    TPngImage png;
    // The image already holds a picture, so the comparison below can tell whether a failed load
    // disturbed it.
    png.Assign(&pic);
    EXPECT_THROW(Load(png, k.Bytes), EInvalidGraphic) << k.Name;
    TBitmap after;
    after.Assign(&png);
    EXPECT_TRUE(SamePixels(pic, after)) << k.Name;
  }
}

TEST(JPEGImageTest, RoundTripWithinTolerance) {
  TBitmap pic, back;
  Smooth(pic, 64, 48);
  TJPEGImage jpg;
  EXPECT_EQ(jpg.CompressionQuality(), kDefaultJPEGQuality);
  EXPECT_EQ(kDefaultJPEGQuality, 90);
  jpg.Assign(&pic);
  const std::string file = Saved(jpg);
  TJPEGImage again;
  Load(again, file);
  back.Assign(&again);
  ASSERT_EQ(back.Width(), 64);
  ASSERT_EQ(back.Height(), 48);
  // Gives the mean and the largest absolute difference from pic, taken per channel over 64 * 48 *
  // 3 = 9216 samples.
  const auto error = [&](const TBitmap& B) {
    double sum = 0;
    int worst = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const TColor a = pic.ScanLine(y)[x], b = B.ScanLine(y)[x];
        for (const int d : {GetRValue(a) - GetRValue(b), GetGValue(a) - GetGValue(b), GetBValue(a) - GetBValue(b)}) {
          sum += std::abs(d);
          worst = std::max(worst, std::abs(d));
        }
      }
    return std::make_pair(sum / (64 * 48 * 3), worst);
  };
  const auto [mean, worst] = error(back);
  EXPECT_LT(mean, 2.0);
  EXPECT_LT(worst, 24);
  // A lower quality gives a smaller file and a larger error.
  jpg.SetCompressionQuality(10);
  // The quality takes effect on saving: the same image, without a new Assign, now writes a smaller
  // file.
  const std::string small = Saved(jpg);
  EXPECT_LT(small.size(), file.size());
  Load(again, small);
  back.Assign(&again);
  EXPECT_GT(error(back).first, mean);
  // A value above the range is clamped to 100, not refused.
  jpg.SetCompressionQuality(500);
  EXPECT_EQ(jpg.CompressionQuality(), 100);
  TJPEGImage empty;
  TStringStream s;
  EXPECT_THROW(empty.SaveToStream(&s), EInvalidGraphicOperation);
}

TEST(JPEGImageTest, RefusesMalformedFiles) {
  TBitmap pic;
  Smooth(pic, 64, 48);
  TJPEGImage src;
  src.Assign(&pic);
  const std::string good = Saved(src);
  // The frame header (SOF0) holds the height and width after its marker, length and precision.
  const size_t sof = good.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  const auto withSize = [&](int W, int H) {
    std::string s = good;
    // The marker and length take 2 bytes each and the precision 1, which puts the height at 5 and
    // the width at 7, high byte first. 16000 is 0x3E80, written as 3E 80. The scan data still
    // belongs to 64 x 48.
    s[sof + 5] = char(H >> 8), s[sof + 6] = char(H & 0xFF);
    s[sof + 7] = char(W >> 8), s[sof + 8] = char(W & 0xFF);
    return s;
  };
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"empty", ""},
      {"not a JPEG", "GIF89a and more text"},
      {"header only", good.substr(0, sof + 10)},
      {"truncated in the scan", good.substr(0, good.size() * 2 / 3)},
      {"huge in a tiny file", withSize(65000, 65000)},
      {"large in a tiny file", withSize(16000, 16000)},
      {"zero height", withSize(64, 0)},
  };
  for (const auto& k : cases) {
    TJPEGImage jpg;
    jpg.Assign(&pic);
    EXPECT_THROW(Load(jpg, k.Bytes), EInvalidGraphic) << k.Name;
    TBitmap after;
    after.Assign(&jpg);
    // An exact comparison works even for a JPEG, because Assign keeps the pixels as they are and
    // the loss comes with saving and loading.
    EXPECT_TRUE(SamePixels(pic, after)) << k.Name;
  }
}

// Images read from a stream leave it just behind themselves, so several can follow each other.
TEST(ImagesTest, StreamsHoldSeveralImages) {
  TBitmap pic;
  qeltest::Colourful(pic, 9, 5);
  TPngImage png;
  png.Assign(&pic);
  TJPEGImage jpg;
  jpg.Assign(&pic);
  TStringStream s;
  jpg.SaveToStream(&s);
  png.SaveToStream(&s);
  pic.SaveToStream(&s);
  s.WriteString("tail");
  s.SetPosition(0);
  TJPEGImage j2;
  TPngImage p2;
  TBitmap b2;
  // The loads must follow the order of the saves, as each starts where the one before stopped. A
  // reader that took bytes beyond its own image would make the next one miss its signature.
  j2.LoadFromStream(&s);
  p2.LoadFromStream(&s);
  b2.LoadFromStream(&s);
  EXPECT_EQ(j2.Width(), 9);
  EXPECT_TRUE(SamePixels(pic, p2.AsBitmap()));
  EXPECT_TRUE(SamePixels(pic, b2));
  // Ten characters are asked for, but only the four of the tail are left.
  EXPECT_EQ(s.ReadString(10), "tail");
}

TEST(ImagesTest, FilesProgressAndAssignment) {
  qeltest::TempDir dir;
  TBitmap pic;
  Smooth(pic, 30, 20);
  TJPEGImage jpg;
  jpg.Assign(&pic);
  jpg.SaveToFile(dir.File("a.jpg"));
  TJPEGImage back;
  int starts = 0, ends = 0;
  back.OnProgress = [&](TObject* Sender, TProgressStage Stage, uint8_t Pct, bool, const TRect&, const std::string&) {
    EXPECT_EQ(Sender, &back);
    starts += Stage == psStarting;
    // An ending call counts only at 100 percent, so the check on ends covers both the number of
    // calls and the final percentage.
    ends += Stage == psEnding && Pct == 100;
  };
  back.LoadFromFile(dir.File("a.jpg"));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  // A progress handler that throws: the exception reaches the caller, nothing leaks.
  struct Stop {};
  back.OnProgress = [](TObject*, TProgressStage Stage, uint8_t, bool, const TRect&, const std::string&) {
    // Throwing in the running stage interrupts the load partway, so even this 30 x 20 picture must
    // report progress between start and end.
    if (Stage == psRunning) throw Stop{};
  };
  EXPECT_THROW(back.LoadFromFile(dir.File("a.jpg")), Stop);
  // Images take bitmaps and each other; anything else is refused.
  TPngImage png;
  png.Assign(&jpg);
  EXPECT_EQ(png.Width(), 30);
  png.Assign(nullptr);
  EXPECT_TRUE(png.Empty());
  // A canvas is an object but not a graphic, so it has no picture to convert.
  EXPECT_THROW(png.Assign(pic.Canvas()), EConvertError);
  EXPECT_THROW(jpg.SaveToFile(dir.File("missing/a.jpg")), EFCreateError);
}

// A FIFO named as an image is refused at once (a blocking open would wait for a writer).
TEST(ImagesTest, LoadingAFifoFailsAtOnce) {
  qeltest::TempDir dir;
  const std::string fifo = dir.File("a.png");
  ASSERT_TRUE(qeltest::MakeFifo(fifo));
  // The result is 1 when the load is refused and the image is still empty, 2 when it is refused
  // but the image holds something, and 0 when it goes through. The attempt runs in a child with a
  // time limit, so a blocking open cannot hang the test run.
  auto refused = [&](TGraphic& G) {
    return qeltest::InChildWithin([&] {
      try {
        G.LoadFromFile(fifo);
      } catch (const EFOpenError&) {
        return G.Empty() ? 1 : 2;
      }
      return 0;
    });
  };
  TBitmap bmp;
  TPngImage png;
  TJPEGImage jpg;
  EXPECT_EQ(refused(bmp), 1);
  EXPECT_EQ(refused(png), 1);
  EXPECT_EQ(refused(jpg), 1);
}

}  // namespace
}  // namespace qel
