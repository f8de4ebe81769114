/*
 * Answers element queries from constant tables. Most lookups go through one range-checked row
 * access and turn a missing row into zero or an empty text; radii and X-ray lines have shorter
 * tables and check their own ranges. The full electron configuration is derived from the short
 * one, and the energy-window search collects matching lines before sorting them together with
 * their elements.
 */
#include "qel/chem/Qel_CData/elements.h"

#include "qel/chem/Qel_CData/internal/tables.h"
#include "qel/math/Qel_openarrays/algorithms.h"

namespace qel {

namespace {

using CData_internal::ElementRows;
using CData_internal::kNumElements;

const CData_internal::TElementRow* ElementRowOf(int32_t Z) {
  return (Z >= 1 && Z <= kNumElements) ? &ElementRows[Z - 1] : nullptr;
}

}  // namespace

std::string CElemSymb(int32_t Z) {
  const auto* r = ElementRowOf(Z);
  return r ? std::string(r->Symbol) : std::string();
}

std::string CElemName(int32_t Z) {
  const auto* r = ElementRowOf(Z);
  return r ? std::string(r->Name) : std::string();
}

// Scans the rows in order of Z, so the cost grows with the atomic number found.
int32_t AtomicNumber(std::string_view Symbol) {
  for (int32_t z = 1; z <= kNumElements; ++z)
    if (ElementRows[z - 1].Symbol == Symbol) return z;
  return 0;
}

int32_t IntAtWeight(int32_t Z) {
  const auto* r = ElementRowOf(Z);
  return r ? r->NominalMass : 0;
}

double ExactAtWeight(int32_t Z) {
  const auto* r = ElementRowOf(Z);
  return r ? r->ExactMass : 0.0;
}

double ChemAtWeight(int32_t Z) {
  const auto* r = ElementRowOf(Z);
  return r ? r->AverageWeight : 0.0;
}

double VDWRadius(int32_t Z) {
  if (Z < 1 || Z > CData_internal::kNumVDWRadii) return 0.0;
  // The table holds hundredths of an Angstrom: an entry of 150 gives 1.5.
  return CData_internal::VDWRadii[Z - 1] * 0.01;
}

int32_t NumOuterElectrons(int32_t Z) {
  const auto* r = ElementRowOf(Z);
  return r ? r->OuterElectrons : 0;
}

std::string ShortElectronConfig(int32_t Z) {
  const auto* r = ElementRowOf(Z);
  return r ? std::string(r->ShortConfig) : std::string();
}

std::string FullElectronConfig(int32_t Z) {
  std::string s = ShortElectronConfig(Z);
  // Only a leading core is replaced, and at most one. A configuration without a core, or the empty
  // text of an invalid Z, passes through unchanged.
  for (const auto& c : CData_internal::CoreExpansions) {
    if (s.starts_with(c.Core)) {
      s.replace(0, c.Core.size(), c.Full);
      break;
    }
  }
  return s;
}

void PerSysCoord(int32_t Z, int32_t& Col, int32_t& Row) {
  Col = 0;
  Row = 0;
  if (!ElementRowOf(Z)) return;
  using CData_internal::kLayoutCols;
  for (int32_t cell = 0; cell < CData_internal::kLayoutRows * kLayoutCols; ++cell) {
    if (CData_internal::PeriodicLayout[cell] == Z) {
      // Cells are stored row by row, 18 to a row: cell 20 is column 2, row 1.
      Col = cell % kLayoutCols;
      Row = cell / kLayoutCols;
      return;
    }
  }
}

int32_t GetEDXLines(int32_t Z, double& Ka, double& La, double& Ma) {
  Ka = La = Ma = 0.0;
  // The first record belongs to Z = 4, so Z = 4 gives index 0 and Z = 92 gives 88, the last one.
  const int32_t ix = Z - CData_internal::kFirstEDXElement;
  if (ix < 0 || ix >= CData_internal::kNumEDXRecords) return -1;
  const auto& rec = CData_internal::EDXLines[ix];
  Ka = rec.Ka;
  La = rec.La;
  Ma = rec.Ma;
  return (Ka > 0) + (La > 0) + (Ma > 0);
}

int32_t GetEDXLines(double ELow, double EHigh, TDoubleArray& Energies, TIntArray& AtNums) {
  TDoubleArray energies;
  TIntArray atNums;
  energies.reserve(184);
  atNums.reserve(184);
  for (const auto& rec : CData_internal::EDXLines) {
    for (double e : {rec.Ka, rec.La, rec.Ma}) {
      // The test e > 0 drops absent lines, which are stored as 0 and would otherwise match a
      // window starting at or below 0.
      if (e > 0 && ELow <= e && e <= EHigh) {
        energies.push_back(e);
        atNums.push_back(rec.Z);
      }
    }
  }
  TIntArray from;
  SortArray(true, energies, from);
  AtNums.resize(atNums.size());
  // The sort moved only the energies; from[k] is the 1-based former position of the k-th energy
  // and brings its element along.
  for (size_t k = 0; k < atNums.size(); ++k) AtNums[k] = atNums[static_cast<size_t>(from[k]) - 1];
  Energies = std::move(energies);
  return static_cast<int32_t>(Energies.size());
}

}  // namespace qel
