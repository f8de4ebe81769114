#include "qel/platform/graphics/printers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/images.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p = Printer();
    saved = p->OutputFolder();
    p->SetOutputFolder(dir.Path().string());
    p->SetPageSize(40, 30);
  }
  void TearDown() override {
    if (p->Printing()) p->Abort();
    p->SetOutputFolder(saved);
    p->SetPageSize(1240, 1754);
    p->SetTitle("");
  }
  qeltest::TempDir dir;
  TPrinter* p = nullptr;
  std::string saved;
};

TEST_F(PrinterTest, PagesBecomePngFiles) {
  EXPECT_EQ(p->PageWidth(), 40);
  EXPECT_EQ(p->PixelsPerInch(), 150);
  p->SetTitle("map/../of x");  // only a file stem: nothing in it names another folder
  p->BeginDoc();
  EXPECT_TRUE(p->Printing());
  EXPECT_EQ(p->PageNumber(), 1);
  TCanvas* c = p->Canvas();
  c->Pen()->SetColor(clRed);
  c->MoveTo(0, 0);
  c->LineTo(10, 0);
  p->NewPage();
  EXPECT_EQ(p->PageNumber(), 2);
  EXPECT_EQ(c, p->Canvas());
  EXPECT_EQ(c->Pixels(0, 0), clWhite);  // a new page is blank
  c->SetPixels(39, 29, clBlue);
  p->EndDoc();
  EXPECT_FALSE(p->Printing());
  ASSERT_EQ(p->PageFiles().size(), 2u);
  EXPECT_EQ(p->PageFiles()[0], dir.File("map____of_x-p001.png"));
  EXPECT_EQ(p->PageFiles()[1], dir.File("map____of_x-p002.png"));
  TPngImage page;
  page.LoadFromFile(p->PageFiles()[0]);
  EXPECT_EQ(page.Width(), 40);
  EXPECT_EQ(page.Height(), 30);
  EXPECT_EQ(page.AsBitmap().ScanLine(0)[9], clRed);
  EXPECT_EQ(page.AsBitmap().ScanLine(0)[10], clWhite);
  page.LoadFromFile(p->PageFiles()[1]);
  EXPECT_EQ(page.AsBitmap().ScanLine(29)[39], clBlue);
  // The printer's font measures at its resolution.
  TTextMetric tm;
  c->Font()->SetSize(8);
  ASSERT_TRUE(c->GetTextMetrics(tm));
  EXPECT_EQ(tm.tmHeight, 20);
}

TEST_F(PrinterTest, DocumentStates) {
  EXPECT_THROW(p->EndDoc(), EPrinter);
  EXPECT_THROW(p->NewPage(), EPrinter);
  EXPECT_THROW(p->Abort(), EPrinter);
  p->BeginDoc();
  EXPECT_THROW(p->BeginDoc(), EPrinter);
  EXPECT_THROW(p->SetPageSize(10, 10), EPrinter);
  p->NewPage();
  p->Abort();
  EXPECT_TRUE(p->Aborted());
  EXPECT_FALSE(p->Printing());
  // The page written before the abort stays; the aborted one is not written.
  EXPECT_EQ(p->PageFiles().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(p->PageFiles()[0]));
  EXPECT_FALSE(std::filesystem::exists(dir.File("qelprint-p002.png")));
  // A folder that cannot be written ends the document with the file error.
  p->SetOutputFolder(dir.File("missing"));
  p->BeginDoc();
  EXPECT_THROW(p->EndDoc(), EFCreateError);
  EXPECT_FALSE(p->Printing());
}

}  // namespace
}  // namespace qel
