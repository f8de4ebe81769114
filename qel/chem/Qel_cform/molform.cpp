/*
 * Connects the formula control to its formula core: display settings live in the control, while
 * the text and the entries are kept in FCore, to which the formula calls are passed on. Calls that
 * load, search or clear the formula end in RepaintIt; the setters for single entries do not, so a
 * caller that uses them finishes with ShowIt. Paint reads the settings and the core afresh each
 * time.
 */
#include "qel/chem/Qel_cform/molform.h"

#include "qel/chem/Qel_cform/internal/formula.h"
#include "qel/platform/graphics/colors.h"

namespace qel {

// SetBounds keeps the position and gives a starting size; Paint later changes the height to twice
// that of the small font's text.
TMolForm::TMolForm(TComponent* AOwner)
    : TGraphicControl(AOwner), FColorBkg(clBtnFace), FCore(std::make_unique<cform_internal::TFormulaCore>()) {
  SetBounds(Left(), Top(), 120, 28);
}

// Defined here because the unique_ptr needs the complete TFormulaCore to delete it, and the header
// only declares that class.
TMolForm::~TMolForm() = default;

void TMolForm::RepaintIt() {
  // Transparent painting lays the glyphs over whatever is on the surface, so painting at once
  // would mix the old formula with the new one.
  if (FTransparent)
    Invalidate();
  else
    Repaint();
}

void TMolForm::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  RepaintIt();
}

void TMolForm::SetColorBkg(TColor Value) {
  if (Value == FColorBkg) return;
  FColorBkg = Value;
  Repaint();
}

void TMolForm::SetColorTxt(TColor Value) {
  if (Value == FColorTxt) return;
  FColorTxt = Value;
  Repaint();
}

void TMolForm::SetUseDeuterium(bool Value) {
  if (Value == FUseDeuterium) return;
  FUseDeuterium = Value;
  RepaintIt();
}

void TMolForm::SetShowAsText(bool Value) {
  if (Value == FShowAsText) return;
  FShowAsText = Value;
  RepaintIt();
}

void TMolForm::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  // Turning transparent must bring back what the solid background covered, which drawing the
  // glyphs alone cannot do.
  if (Value)
    Invalidate();
  else
    Repaint();
}

void TMolForm::SetIsotopeVis(TIsotVisib Value) {
  if (Value == FIsotVis) return;
  FIsotVis = Value;
  RepaintIt();
}

int32_t TMolForm::NumAtoms() const { return FCore->NumAtoms(); }
void TMolForm::SetNumAtoms(int32_t Value) { FCore->SetNumAtoms(Value); }
int32_t TMolForm::AtNum(int32_t idx) const { return FCore->AtNum(idx); }
int32_t TMolForm::AtWgt(int32_t idx) const { return FCore->AtWgt(idx); }
int32_t TMolForm::AtCnt(int32_t idx) const { return FCore->AtCnt(idx); }
// Writes beyond NumAtoms are ignored, so set the count first, then the entries, then call ShowIt.
void TMolForm::SetAtNum(int32_t idx, int32_t Value) { FCore->SetAtNum(idx, Value); }
void TMolForm::SetAtWgt(int32_t idx, int32_t Value) { FCore->SetAtWgt(idx, Value); }
void TMolForm::SetAtCnt(int32_t idx, int32_t Value) { FCore->SetAtCnt(idx, Value); }

void TMolForm::SetMolFormula(std::string_view Value) {
  FCore->SetMolFormula(Value);
  RepaintIt();
}

void TMolForm::ScanMolFormula(std::string_view mform) {
  FCore->ScanMolFormula(mform);
  RepaintIt();
}

void TMolForm::ReadFromString(std::string_view Instring) {
  FCore->ReadFromString(Instring);
  RepaintIt();
}

bool TMolForm::ScanNextFormPart(std::string_view Instring, int32_t& index, int32_t& AtNr, int32_t& AtWt,
                                int32_t& AtNum) {
  return cform_internal::TFormulaCore::ScanNextFormPart(Instring, index, AtNr, AtWt, AtNum);
}

std::string TMolForm::AsString(int32_t fmt) const { return FCore->AsString(fmt); }

std::string TMolForm::ChemElem(int32_t AtNum, int32_t AtWgt, int32_t AtCnt, uint8_t fmt) const {
  return cform_internal::TFormulaCore::ChemElem(AtNum, AtWgt, AtCnt, fmt);
}

double TMolForm::ChemMolWgt() const { return FCore->ChemMolWgt(); }
double TMolForm::ExactMolWgt() const { return FCore->ExactMolWgt(); }
int32_t TMolForm::NominalMolWgt() const { return FCore->NominalMolWgt(); }

int32_t TMolForm::CompareTo(const TMolForm* OtherFormula) const {
  if (OtherFormula == nullptr) return -2;
  return FCore->CompareTo(*OtherFormula->FCore);
}

bool TMolForm::InitFindFormula(double mass, double tol, const TFormulaRec& LowF, const TFormulaRec& HighF) {
  return FCore->InitFindFormula(mass, tol, LowF, HighF);
}

bool TMolForm::FindFormulaNominalMass(bool CheckPlausibility) { return FindFormulaIntern(true, CheckPlausibility); }
bool TMolForm::FindFormulaExactMass(bool CheckPlausibility) { return FindFormulaIntern(false, CheckPlausibility); }

bool TMolForm::FindFormulaIntern(bool Nominal, bool CheckPlausibility) {
  const bool found = FCore->FindFormulaIntern(Nominal, CheckPlausibility);
  // A miss repaints too, so a loop that runs until false asks for one repaint per solution and one
  // more at the end.
  RepaintIt();
  return found;
}

void TMolForm::Clear() {
  FCore->Clear();
  RepaintIt();
}

void TMolForm::ShowIt() { RepaintIt(); }

void TMolForm::Assign(const TPersistent* Source) {
  // The fields are copied directly, since the setters would repaint for each changed one. A new
  // display setting must be added to this list.
  const bool done = AssignSameClass(*this, Source, [this](const TMolForm& src) {
    FAlignment = src.FAlignment;
    FColorBkg = src.FColorBkg;
    FColorTxt = src.FColorTxt;
    FUseDeuterium = src.FUseDeuterium;
    FShowAsText = src.FShowAsText;
    FTransparent = src.FTransparent;
    FIsotVis = src.FIsotVis;
    // Each control owns its core, so the contents are copied and the pointer stays.
    FCore->CopyFrom(*src.FCore);
    RepaintIt();
  });
  if (!done) TGraphicControl::Assign(Source);
}

void TMolForm::AssignTo(TPersistent* Dest) const {
  if (!AssignToSameClass(*this, Dest)) TGraphicControl::AssignTo(Dest);
}

}  // namespace qel
