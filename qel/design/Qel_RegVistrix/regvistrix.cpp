/*
 * Puts the GUI components on the designer's palette and gives two string properties of TMeter a
 * file-dialog editor. Register passes on the class list first, then a factory from which editors
 * are made; such an editor reads and writes the property through GetValue and SetValue. The bitmap
 * table is separate data, so a class added to or moved in one list needs the same change in the
 * other.
 */
#include "qel/design/Qel_RegVistrix/regvistrix.h"

#include <memory>

namespace qel {

void TFDFileNameProperty::Edit() {
  // The application object owns no components here; the dialog goes with this scope.
  auto dlg = std::make_unique<TOpenDialog>(nullptr);
  dlg->SetFilter("Windows Bitmap Files|*.bmp|All Files|*.*");
  dlg->SetFileName(GetValue());
  // A cancelled dialog leaves the property untouched.
  if (dlg->Execute()) SetValue(dlg->FileName());
}

TPropertyAttributes TFDFileNameProperty::GetAttributes() const {
  // Starting from the inherited set keeps what TStringProperty already offers.
  TPropertyAttributes a = TStringProperty::GetAttributes();
  a.Include(paDialog);
  return a;
}

namespace {
constexpr TPaletteBitmapResource kRegVistrixBitmaps[] = {
    {"TMETER", 8},      {"TMARKSEL", 8},        {"TCOLSEL", 8},         {"TGRADFILL", 8},  {"TNTABED", 8},
    {"TNUMLAB", 8},     {"TNUMIO", 8},          {"TNUMIO2", 8},         {"TONOFFBUT", 4},  {"TMINICAL", 8},
    {"TROTLAB", 4},     {"TSEVENSEG", 4},       {"TPROGBAR", 8},        {"TRASTERLAB", 8}, {"TFOLDERTREE", 8},
    {"TTHUMBNAILS", 8}, {"TREPORTLISTVIEW", 8}, {"TREPSPEEDBUTTON", 8}, {"TRLDATA", 4}};
}  // namespace

std::span<const TPaletteBitmapResource> PaletteBitmapResources() { return kRegVistrixBitmaps; }

void Register() {
  using namespace vistrixrt;
  ForceDemandLoadState(static_cast<TDemandLoadState>(1));
  RegisterComponents("Qel-Gui", {TMeter, TMarkSel, TColSel, TGradFill, TNTabEd, TNumLab, TNumIO, TNumIO2, TOnOffBut,
                                 TMiniCal, TRotLab, TSevenSeg, TProgBar, TRasterLab, TFolderTree, TThumbnails,
                                 TReportListView, TRepSpeedButton, TRLData});
  // The factory makes a new editor on each call, owned by the caller.
  const TPropertyEditorClass editor{"TFDFileNameProperty",
                                    [] { return std::unique_ptr<TStringProperty>(new TFDFileNameProperty); }};
  RegisterPropertyEditor("string", TMeter, "AnchorImage", editor);
  RegisterPropertyEditor("string", TMeter, "BackgroundImg", editor);
}

}  // namespace qel
