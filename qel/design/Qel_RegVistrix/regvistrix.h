// Registration of the GUI components on the palette page "Qel-Gui" and the bitmap file-name
// editor of TMeter's image properties.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "qel/design/Qel_RegVistrix/designintf.h"

namespace qel {

// Lets the designer pick a bitmap file for a string property.
class QELVISTRIX_EXPORT TFDFileNameProperty : public TStringProperty {
 public:
  // Shows an open-file dialog starting at the current value; a confirmed choice becomes the value.
  void Edit() override;
  // The inherited attributes and paDialog (the designer's ellipsis button).
  TPropertyAttributes GetAttributes() const override;
};

// A palette bitmap the package carries: 16 x 16 pixels, named by the class name in capitals.
struct TPaletteBitmapResource {
  std::string_view ResourceName;
  int32_t ColorBits;  // 4 (16 colours) or 8 (256 colours)
};

// The resource of each registered class, in registration order.
QELVISTRIX_EXPORT std::span<const TPaletteBitmapResource> PaletteBitmapResources();

// Called once by the development environment when it loads the package.
QELVISTRIX_EXPORT void Register();

}  // namespace qel
