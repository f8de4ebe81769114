/*
 * Builds the process's screen object on the first call of Screen(), filling its sorted font list
 * once.
 */
#include "qel/platform/graphics/screen.h"

#include "qel/platform/graphics/internal/fonts.h"

namespace qel {

TScreen::TScreen() {
  FFonts.SetSorted(true);
  for (const std::string& name : graphics_internal::InstalledFontNames()) FFonts.Add(name);
}

TScreen* Screen() {
  static TScreen screen;
  return &screen;
}

}  // namespace qel
