// The formula model behind TMolForm: entries, parsers, texts, weights, comparison and the
// formula finder. The control adds the display settings and painting.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "qel/chem/Qel_cform/unit.h"

namespace qel::cform_internal {

inline constexpr int32_t kMaxFormulaField = 65535;

class TFormulaCore {
 public:
  TFormulaCore();

  // Entries in use, 0..20; SetNumAtoms takes 1..20 only.
  int32_t NumAtoms() const { return FBFLeng; }
  void SetNumAtoms(int32_t Value);

  // Read 0 outside 1..NumAtoms; writes outside are ignored (AtNum also outside 1..103, mass
  // numbers and counts outside 0..65535).
  int32_t AtNum(int32_t idx) const;
  int32_t AtWgt(int32_t idx) const;
  int32_t AtCnt(int32_t idx) const;
  void SetAtNum(int32_t idx, int32_t Value);
  void SetAtWgt(int32_t idx, int32_t Value);
  void SetAtCnt(int32_t idx, int32_t Value);

  const std::string& FormulaText() const { return FFormulStr; }
  // Keeps the text, empties the entries and parses it with ScanMolFormula.
  void SetMolFormula(std::string_view Value);
  // Empties the text and all 20 entries.
  void Clear();

  // Parses a formula with parentheses: "(C1H3)2" gives C 2, H 6.
  void ScanMolFormula(std::string_view mform);
  // Parses a formula without parentheses (a parenthesis ends it).
  void ReadFromString(std::string_view Instring);
  // Reads one entry from the 1-based position index; false when no element symbol is found.
  static bool ScanNextFormPart(std::string_view Instring, int32_t& index, int32_t& AtNr, int32_t& AtWt, int32_t& AtNum);

  // Entries 1..NumAtoms, each followed by a blank; fmt 1 writes mass numbers ("1H2 16O ").
  std::string AsString(int32_t fmt) const;
  static std::string ChemElem(int32_t AtNum, int32_t AtWgt, int32_t AtCnt, uint8_t fmt);

  double ChemMolWgt() const;
  double ExactMolWgt() const;
  int32_t NominalMolWgt() const;

  int32_t CompareTo(const TFormulaCore& Other) const;

  bool InitFindFormula(double mass, double tol, const TFormulaRec& LowF, const TFormulaRec& HighF);
  bool FindFormulaIntern(bool Nominal, bool CheckPlausibility);

  // Everything Assign copies.
  void CopyFrom(const TFormulaCore& Src) { *this = Src; }

 private:
  void EmptyEntries();
  // Appends an entry; false when the formula is full or a field does not fit.
  bool AppendEntry(int32_t AtNr, int64_t AtWt, int64_t Count);
  bool AdvanceCounts();

  int32_t FBFLeng = 2;
  std::array<int32_t, kMaxFormulaEntries> FPermutCnt{};
  double FMassBForm = 0;
  double FTolBForm = 0.05;
  std::string FFormulStr = "H2O";
  std::array<uint8_t, kMaxFormulaEntries> FAtNum{};
  std::array<uint16_t, kMaxFormulaEntries> FAtWgt{};
  std::array<uint16_t, kMaxFormulaEntries> FAtCnt{};
  TFormulaRec FLowBForm;
  TFormulaRec FHighBForm;
  // A set-up succeeded (none yet, or the last one was refused: the finders answer false).
  bool FFinderReady = false;
  // The last call's solution was the last candidate: the next call ends the pass with false.
  bool FFinderPassEnded = false;
};

}  // namespace qel::cform_internal
