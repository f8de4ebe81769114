// TMolForm: the molecular formula control.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "qel/chem/Qel_cform/unit.h"
#include "qel/platform/controls/control.h"
#include "qel/platform/graphics/drawtools.h"

namespace qel {

namespace cform_internal {
class TFormulaCore;
}

// Entries are 1-based (1 .. NumAtoms). A new control holds water (H 1 2, O 16 1) and is 120 x 28
// pixels. "Repaint" below means Invalidate when transparent and painting at once otherwise.
class QELSTOIX_EXPORT TMolForm : public TGraphicControl {
 public:
  explicit TMolForm(TComponent* AOwner = nullptr);
  ~TMolForm() override;

  // --- Display settings (each setter stores a changed value and repaints) ---
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TColor ColorBkg() const { return FColorBkg; }
  void SetColorBkg(TColor Value);  // paints at once
  TColor ColorTxt() const { return FColorTxt; }
  void SetColorTxt(TColor Value);  // paints at once
  // Hydrogen of mass number 2 is painted "D".
  bool UseDeuterium() const { return FUseDeuterium; }
  void SetUseDeuterium(bool Value);
  // Paints the formula text as it was given.
  bool ShowAsText() const { return FShowAsText; }
  void SetShowAsText(bool Value);
  // Paints only the glyphs over what lies below.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TIsotVisib IsotopeVis() const { return FIsotVis; }
  void SetIsotopeVis(TIsotVisib Value);

  // --- The formula ---
  // Entries in use; SetNumAtoms takes 1..20 only.
  int32_t NumAtoms() const;
  void SetNumAtoms(int32_t Value);
  // Read 0 outside 1..NumAtoms; writes outside are ignored (AtNum also outside 1..103, mass
  // numbers and counts outside 0..65535); no repaint.
  int32_t AtNum(int32_t idx) const;
  int32_t AtWgt(int32_t idx) const;
  int32_t AtCnt(int32_t idx) const;
  void SetAtNum(int32_t idx, int32_t Value);
  void SetAtWgt(int32_t idx, int32_t Value);
  void SetAtCnt(int32_t idx, int32_t Value);

  // AsString(1): the entries with mass numbers, which read back as the same entries.
  std::string MolFormula() const { return AsString(1); }
  // Keeps the text, empties the entries, parses with ScanMolFormula and repaints.
  void SetMolFormula(std::string_view Value);

  // A formula with parentheses, which do not nest: "(C1H3)2" gives C 2, H 6. A group without a
  // number after it counts once. Parsing ends at the first part that is not an element, and at
  // a 21st entry or a mass number or count above 65535. Repaints.
  void ScanMolFormula(std::string_view mform);
  // A formula without parentheses (one ends it). Repaints.
  void ReadFromString(std::string_view Instring);
  // One entry from the 1-based position index, which is left on the character that ended it.
  // Two symbols must be separated by a count or by " ", "," or "." (C6H6, C H4). False when no
  // element is found.
  static bool ScanNextFormPart(std::string_view Instring, int32_t& index, int32_t& AtNr, int32_t& AtWt, int32_t& AtNum);
  // The entries, each followed by a blank: fmt 1 with mass numbers ("1H2 16O "), any other
  // without ("H2 O "). In fmt 1 a count of 1 is written when another entry follows ("1H1 16O "),
  // so that the text reads back. Empty with no entries.
  std::string AsString(int32_t fmt) const;
  // One entry as text ("1H2", "2D", "16O" with fmt 1; "H2", "O" otherwise); empty for an
  // element outside 1..103 or a count below 1.
  std::string ChemElem(int32_t AtNum, int32_t AtWgt, int32_t AtCnt, uint8_t fmt) const;

  double ChemMolWgt() const;
  double ExactMolWgt() const;  // from the elements' nominal isotopes
  int32_t NominalMolWgt() const;
  // -2 when either formula has no entries (or there is no other); 0 equal; 2 this one is
  // contained in the other; 1 it contains the other; -1 otherwise. Entries compare by element and
  // mass number.
  int32_t CompareTo(const TMolForm* OtherFormula) const;

  // The formula finder: tries counts from HighF's down to LowF's (the last entry fastest) for a
  // formula of the target mass. Each successful call leaves the formula found in the entries and
  // continues from the next candidate on the following call; a pass over the candidates ends
  // with one false (also when its last candidate is a solution), and the call after it starts
  // over. InitFindFormula answers false when HighF holds more than 20 entries; without a
  // successful set-up (a new control, or after a refused one) both finders answer false.
  // Cost: the search tries every candidate, the product over HighF's entries of
  // (HighF count - LowF count + 1) (1 where LowF's count is higher), each in time proportional to
  // the number of entries; a call that finds nothing goes through all of them. C 0..50, H 0..100,
  // N 0..10, O 0..20 are 51 x 101 x 11 x 21 = 1.19 million candidates.
  bool InitFindFormula(double mass, double tol, const TFormulaRec& LowF, const TFormulaRec& HighF);
  bool FindFormulaNominalMass(bool CheckPlausibility);
  bool FindFormulaExactMass(bool CheckPlausibility);
  // Nominal: the mass numbers times the counts equal the rounded target; otherwise the exact
  // masses lie within the tolerance. CheckPlausibility also asks N + 2 C + 2 >= H + halogens.
  bool FindFormulaIntern(bool Nominal, bool CheckPlausibility);

  // Empties the text and the entries and repaints.
  void Clear();
  void ShowIt();

  void Assign(const TPersistent* Source) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override;

 private:
  void RepaintIt();

  TAlignment FAlignment = taCenter;
  TColor FColorBkg;
  TColor FColorTxt = clBlack;
  bool FUseDeuterium = true;
  bool FShowAsText = false;
  bool FTransparent = false;
  TIsotVisib FIsotVis = ivSpecial;
  std::unique_ptr<cform_internal::TFormulaCore> FCore;
};

}  // namespace qel
