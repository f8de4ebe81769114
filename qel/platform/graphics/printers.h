// A printer stand-in: each page is a bitmap that is written as a PNG file when the page is
// done, named "<title>-p<page>.png" (the title's characters other than letters, digits, '-'
// and '_' become '_'; an empty title gives "qelprint") in the output folder (the system's
// temporary folder unless set). Pages start white.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TBitmap;
class TCanvas;

class QELRTL_EXPORT TPrinter : public TObject {
 public:
  TPrinter();
  ~TPrinter() override;
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The canvas of the current page (its font measures at the printer's resolution); it draws
  // nothing while no document is open.
  TCanvas* Canvas();

  // Starts a document with page 1; EPrinter ("Printing in progress") while one is open.
  void BeginDoc();
  // Writes the current page and starts the next one.
  void NewPage();
  // Writes the last page and ends the document.
  void EndDoc();
  // Ends the document without writing the current page (pages written before stay).
  void Abort();

  bool Printing() const { return FPrinting; }
  bool Aborted() const { return FAborted; }
  int PageNumber() const { return FPageNumber; }
  // Page size in pixels: A4 at 150 pixels per inch (1240 x 1754) unless set.
  int PageWidth() const { return FPageWidth; }
  int PageHeight() const { return FPageHeight; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  // Settings of the stand-in; EPrinter while printing. Sizes below 1 become 1.
  void SetPageSize(int Width, int Height);
  void SetPixelsPerInch(int Value);

  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  const std::string& OutputFolder() const { return FOutputFolder; }
  void SetOutputFolder(const std::string& Value) { FOutputFolder = Value; }
  // The files written by the current or last document, in page order.
  const std::vector<std::string>& PageFiles() const { return FPageFiles; }

 private:
  void CheckPrinting(bool Expected) const;
  void StartPage();
  void WritePage();

  std::unique_ptr<TBitmap> FPage;
  bool FPrinting = false;
  bool FAborted = false;
  int FPageNumber = 0;
  int FPageWidth = 1240;
  int FPageHeight = 1754;
  int FPixelsPerInch = 150;
  std::string FTitle;
  std::string FOutputFolder;
  std::vector<std::string> FPageFiles;
};

// The process's printer.
QELRTL_EXPORT TPrinter* Printer();

}  // namespace qel
