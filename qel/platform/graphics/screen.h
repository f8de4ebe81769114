// The screen as far as drawing needs it: its resolution and the fonts text can be drawn with.
#pragma once

#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/stringlist.h"

namespace qel {

class QELRTL_EXPORT TScreen : public TObject {
 public:
  TScreen();
  // The font names that draw (sorted, case-insensitive): the DejaVu families found and the
  // Windows names mapped to them. Empty when no DejaVu font file is installed.
  const TStringList& Fonts() const { return FFonts; }
  int PixelsPerInch() const { return 96; }

 private:
  TStringList FFonts;
};

// The process's screen.
QELRTL_EXPORT TScreen* Screen();

}  // namespace qel
