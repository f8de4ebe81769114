// The records of the SD files Debian's rdkit-data ships and of the chemistry fuzz corpus, read
// into tables, for the tests (and the generators) that hold the library to recorded or outside
// results on real structures.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "qel/chem/Qel_cstruct.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/support/temp_dir.h"

namespace qeltest {

inline const char* const kRDKitSDFiles[] = {
    "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "/usr/share/RDKit/Data/NCI/first_200.props.sdf", "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf"};

// The files of kRDKitSDFiles that are not there, separated by blanks ("" when all are).
inline std::string MissingRDKitSDFiles() {
  std::string missing;
  for (const char* fn : kRDKitSDFiles)
    if (!std::filesystem::exists(fn)) missing += std::string(missing.empty() ? "" : " ") + fn;
  return missing;
}

// CI sets CI=true; there a missing input is a failure, not a reason to skip.
inline bool UnderCI() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// Tables by (file name, record number).
using TableList = std::map<std::pair<std::string, int>, std::unique_ptr<qel::TCTab>>;

// Every record of an SD file that has atoms.
inline void ReadSDRecords(const std::string& Path, const std::string& Name, TableList& Out) {
  qel::TextFile f(Path);
  f.Reset();
  qel::TProps props;
  for (int record = 1; !f.Eof(); ++record) {
    auto t = std::make_unique<qel::TCTab>();
    t->ReadFromMDLSDFile(f, props);
    if (t->NAtoms() > 0) Out[{Name, record}] = std::move(t);
  }
}

// A corpus file read as the fuzz target reads it: its first byte picks the reader. Its tables
// are named "corpus/" and the file name.
inline void ReadCorpusFile(const std::filesystem::path& Path, TableList& Out) {
  std::ifstream in(Path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return;
  TempDir dir;
  const std::string fn = dir.File("corpus.txt");
  WriteBytes(fn, bytes.substr(1));
  const std::string name = "corpus/" + Path.filename().string();
  qel::TextFile f(fn);
  f.Reset();
  auto t = std::make_unique<qel::TCTab>();
  try {
    switch (static_cast<unsigned char>(bytes[0]) % 5) {
      case 0: t->ReadFromMDLCTabFile(f); break;
      case 1: t->ReadFromMDLMolFile(f); break;
      case 2: ReadSDRecords(fn, name, Out); return;
      case 3: t->ReadFromClearTextFile(f); break;
      default: t->ReadFromClearTextFileCTABG(f); break;
    }
  } catch (const qel::EInOutError&) {
  }
  if (t->NAtoms() > 0) Out[{name, 1}] = std::move(t);
}

// tests/fuzz/corpus/chem in the source tree.
inline std::filesystem::path ChemCorpus() {
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / "corpus" / "chem";
}

}  // namespace qeltest
