// The files of Debian's rdkit-data that the chemistry tests and generators read.
#pragma once

#include <string>
#include <vector>

namespace qeltest {

// A file of rdkit-data, by its path below the package's folder.
inline std::string RDKitDataFile(const std::string& Relative) { return "/usr/share/RDKit/" + Relative; }

// The package's SD files whose records the tests read.
inline std::vector<std::string> RDKitSDFiles() {
  std::vector<std::string> files;
  for (const char* f :
       {"Contrib/Fastcluster/testdata/cdk2.sdf", "Contrib/PBF/testData/egfr.sdf", "Data/NCI/first_200.props.sdf",
        "Projects/DbCLI/testData/bzr.sdf", "Projects/DbCLI/testData/pubchem.200.sdf"})
    files.push_back(RDKitDataFile(f));
  return files;
}

}  // namespace qeltest
