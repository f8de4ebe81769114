// Molfiles of searches that show the search's faults and costs (tests/chem/Qel_cstruct/data):
// aziridine closed by a bond of type 0, and symmetric structures whose walk backtracks long
// (a 30-rung ladder, a 6 x 8 grid, eicosane with explicit hydrogens renumbered, C60 with one
// double bond against all-single C60, a K8 fragment with a triple bond against K8). The tests
// and the benchmark share them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "qel/chem/Qel_cstruct.h"
#include "qel/platform/rtl/streams.h"

namespace qeltest {

// The text of data/<Name>.mol; empty when it is missing.
inline std::string SearchCaseText(const std::string& Name) {
  const std::filesystem::path p = std::filesystem::path(__FILE__).parent_path() / "data" / (Name + ".mol");
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The molfile read into t (false when it is missing or the reader refuses it).
inline bool ReadSearchCase(const std::string& Name, qel::TCTab& t) {
  const std::string text = SearchCaseText(Name);
  if (text.empty()) return false;
  qel::TStringStream s(text);
  return t.ReadFromMDLMolStream(&s);
}

}  // namespace qeltest
