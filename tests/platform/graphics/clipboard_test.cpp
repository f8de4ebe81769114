/*
 * Takes a bitmap and a JPEG through the one shared clipboard object and reads them back into a
 * bitmap and a PNG image, then checks that an emptied clipboard refuses to give a picture.
 */
#include "qel/platform/graphics/clipboard.h"

#include <gtest/gtest.h>

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/images.h"
#include "tests/platform/graphics/pictures.h"

namespace qel {
namespace {

TEST(ClipboardTest, HoldsACopyOfABitmap) {
  TClipboard* cb = Clipboard();
  EXPECT_EQ(cb, Clipboard());
  TBitmap pic;
  qeltest::Colourful(pic, 6, 4);
  cb->Assign(&pic);
  EXPECT_TRUE(cb->HasFormat(CF_BITMAP));
  EXPECT_FALSE(cb->HasFormat(CF_TEXT));
  // The clipboard keeps its own copy.
  TBitmap original;
  original.Assign(&pic);
  pic.ScanLine(0)[0] = clBlack;
  TBitmap back;
  back.Assign(cb);
  EXPECT_TRUE(qeltest::SamePixels(original, back));
  // Images take it too, and give theirs.
  TPngImage png;
  png.Assign(cb);
  EXPECT_TRUE(qeltest::SamePixels(original, png.AsBitmap()));
  TJPEGImage jpg;
  jpg.Assign(&pic);
  cb->Assign(&jpg);
  back.Assign(cb);
  EXPECT_EQ(back.ScanLine(0)[0], clBlack);
  // Emptied, it has nothing to give.
  cb->Clear();
  EXPECT_FALSE(cb->HasFormat(CF_BITMAP));
  EXPECT_THROW(back.Assign(cb), EInvalidGraphic);
  // The refused Assign leaves the bitmap as wide as the last successful one made it.
  EXPECT_EQ(back.Width(), 6);
  // The picture goes back first so that assigning null has something to remove.
  cb->Assign(&pic);
  cb->Assign(nullptr);
  EXPECT_FALSE(cb->HasFormat(CF_BITMAP));
  EXPECT_THROW(cb->Assign(pic.Canvas()), EConvertError);
}

}  // namespace
}  // namespace qel
