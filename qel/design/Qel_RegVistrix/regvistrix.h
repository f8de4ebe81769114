// Registration of the GUI components on the palette page "Qel-Gui" and the bitmap file-name
// editor of TMeter's image properties.
#pragma once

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

// Called once by the development environment when it loads the package.
QELVISTRIX_EXPORT void Register();

}  // namespace qel
