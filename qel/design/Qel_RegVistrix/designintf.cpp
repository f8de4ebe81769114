/*
 * Registration calls append to or overwrite one process-wide record, while open dialogs go through
 * a single replaceable provider pointer that starts at a built-in fallback.
 */
#include "qel/design/Qel_RegVistrix/designintf.h"

namespace qel {

namespace {

class TCancellingOpenDialogProvider final : public TOpenDialogProvider {
 public:
  bool Run(TOpenDialog& Dialog) override {
    (void)Dialog;
    return false;
  }
};

TCancellingOpenDialogProvider gDefaultOpenDialogProvider;
TOpenDialogProvider* gOpenDialogProvider = &gDefaultOpenDialogProvider;

}  // namespace

// Built on the first call, so registrations made during static initialisation elsewhere still find
// a constructed record.
TDesignRecord& DesignRecord() {
  static TDesignRecord record;
  return record;
}

void ForceDemandLoadState(TDemandLoadState State) { DesignRecord().DemandLoadState = State; }

// Registering the same page twice adds a second entry; nothing is merged.
void RegisterComponents(std::string_view Page, const std::vector<TComponentClass>& Classes) {
  DesignRecord().Pages.push_back(TPalettePage{std::string(Page), Classes});
}

void RegisterPropertyEditor(std::string_view PropertyType, TComponentClass ComponentClass,
                            std::string_view PropertyName, const TPropertyEditorClass& EditorClass) {
  DesignRecord().PropertyEditors.push_back(
      TRegisteredPropertyEditor{std::string(PropertyType), ComponentClass, std::string(PropertyName), EditorClass});
}

TOpenDialogProvider* SetOpenDialogProvider(TOpenDialogProvider* Provider) {
  // The built-in provider is reported as nullptr, so handing the result back later restores it.
  TOpenDialogProvider* old = gOpenDialogProvider == &gDefaultOpenDialogProvider ? nullptr : gOpenDialogProvider;
  gOpenDialogProvider = Provider != nullptr ? Provider : &gDefaultOpenDialogProvider;
  return old;
}

// The pointer is never null, but an installed provider must outlive its use here.
bool TOpenDialog::Execute() { return gOpenDialogProvider->Run(*this); }

}  // namespace qel
