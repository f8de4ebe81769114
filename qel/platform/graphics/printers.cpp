/*
 * Runs a document as a series of page bitmaps, each saved as a PNG file when it is finished.
 * BeginDoc opens the document, NewPage saves and restarts the page, and either EndDoc or Abort
 * closes it. FPrinting records whether a document is open, and CheckPrinting rejects calls made in
 * the wrong state.
 */
#include "qel/platform/graphics/printers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/images.h"
#include "qel/platform/rtl/chars.h"

namespace qel {

namespace {

// The title as a file-name stem: nothing in it can name another folder.
std::string FileStem(const std::string& Title) {
  std::string s;
  for (char c : Title) {
    // Replacement is byte by byte, so "Q1 / Report" becomes "Q1___Report", and different titles
    // can share a stem.
    const bool ok = ascii::IsLetterOrDigit(c) || c == '-' || c == '_';
    s += ok ? c : '_';
  }
  return s.empty() ? std::string("qelprint") : s;
}

}  // namespace

TPrinter::TPrinter() : FPage(std::make_unique<TBitmap>()) {
  std::error_code ec;
  FOutputFolder = std::filesystem::temp_directory_path(ec).string();
  if (ec) FOutputFolder = "/tmp";
  FPage->Canvas()->Font()->SetPixelsPerInch(FPixelsPerInch);
  FPage->Canvas()->Font()->SetSize(8);
}

TPrinter::~TPrinter() = default;

TCanvas* TPrinter::Canvas() { return FPage->Canvas(); }

void TPrinter::CheckPrinting(bool Expected) const {
  if (FPrinting && !Expected) throw EPrinter("Printing in progress");
  if (!FPrinting && Expected) throw EPrinter("Printer is not currently printing");
}

void TPrinter::SetPageSize(int Width, int Height) {
  CheckPrinting(false);
  FPageWidth = std::max(Width, 1);
  FPageHeight = std::max(Height, 1);
}

void TPrinter::SetPixelsPerInch(int Value) {
  CheckPrinting(false);
  FPixelsPerInch = std::max(Value, 1);
  TFont* f = FPage->Canvas()->Font();
  const int size = f->Size();
  f->SetPixelsPerInch(FPixelsPerInch);
  // The size is set again so that the font keeps it at the new resolution.
  f->SetSize(size);
}

void TPrinter::StartPage() {
  // A blank page; the bitmap exists only while a document is open.
  FPage->SetSize(0, 0);
  FPage->SetSize(FPageWidth, FPageHeight);
  FPage->Canvas()->MoveTo(0, 0);
}

void TPrinter::WritePage() {
  char suffix[32];
  std::snprintf(suffix, sizeof(suffix), "-p%03d.png", FPageNumber);
  // The title and folder are read for each page, so changing them during a document affects the
  // pages still to be written.
  const std::string name = (std::filesystem::path(FOutputFolder) / (FileStem(FTitle) + suffix)).string();
  TPngImage png;
  png.Assign(FPage.get());
  png.SaveToFile(name);
  // Listed only after saving, so a page whose saving throws is not recorded.
  FPageFiles.push_back(name);
}

void TPrinter::BeginDoc() {
  CheckPrinting(false);
  FPageFiles.clear();
  FAborted = false;
  FPageNumber = 1;
  StartPage();
  // Set last, so that an exception from StartPage leaves no document open.
  FPrinting = true;
}

void TPrinter::NewPage() {
  CheckPrinting(true);
  WritePage();
  ++FPageNumber;
  StartPage();
}

void TPrinter::EndDoc() {
  CheckPrinting(true);
  // Cleared before the write, so the document is closed even if saving the last page throws.
  FPrinting = false;
  WritePage();
  FPage->SetSize(0, 0);
}

void TPrinter::Abort() {
  CheckPrinting(true);
  FPrinting = false;
  FAborted = true;
  FPage->SetSize(0, 0);
}

TPrinter* Printer() {
  static TPrinter printer;
  return &printer;
}

}  // namespace qel
