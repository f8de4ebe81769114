#include "qel/design/Qel_RegVistrix/regvistrix.h"

#include <memory>

namespace qel {

void TFDFileNameProperty::Edit() {
  // The application object owns no components here; the dialog goes with this scope.
  auto dlg = std::make_unique<TOpenDialog>(nullptr);
  dlg->SetFilter("Windows Bitmap Files|*.bmp|All Files|*.*");
  dlg->SetFileName(GetValue());
  if (dlg->Execute()) SetValue(dlg->FileName());
}

TPropertyAttributes TFDFileNameProperty::GetAttributes() const {
  TPropertyAttributes a = TStringProperty::GetAttributes();
  a.Include(paDialog);
  return a;
}

void Register() {
  using namespace vistrixrt;
  ForceDemandLoadState(static_cast<TDemandLoadState>(1));
  RegisterComponents("Qel-Gui", {TMeter, TMarkSel, TColSel, TGradFill, TNTabEd, TNumLab, TNumIO, TNumIO2, TOnOffBut,
                                 TMiniCal, TRotLab, TSevenSeg, TProgBar, TRasterLab, TFolderTree, TThumbnails,
                                 TReportListView, TRepSpeedButton, TRLData});
  const TPropertyEditorClass editor{"TFDFileNameProperty",
                                    [] { return std::unique_ptr<TStringProperty>(new TFDFileNameProperty); }};
  RegisterPropertyEditor("string", TMeter, "AnchorImage", editor);
  RegisterPropertyEditor("string", TMeter, "BackgroundImg", editor);
}

}  // namespace qel
