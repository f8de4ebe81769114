// The SD files of the rdkit-data package that the chemistry tests read.
#pragma once

#include <string>
#include <vector>

#include "tests/support/ci.h"

namespace qeltest {

// A file of rdkit-data, by its path below the package's folder.
inline std::string RDKitDataFile(const std::string& Relative) { return "/usr/share/RDKit/" + Relative; }

// True when every file of Paths (full paths) is there; otherwise the test is skipped (failed under
// CI) and should return.
inline bool HaveRDKitData(const std::vector<std::string>& Paths) { return HaveFiles(Paths, "rdkit-data"); }

}  // namespace qeltest
