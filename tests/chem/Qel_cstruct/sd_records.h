// The records of the SD files Debian's rdkit-data ships and of the chemistry fuzz corpus, read
// into tables, for the tests (and the generators) that hold the library to recorded or outside
// results on real structures.
#pragma once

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
#include "tests/chem/Qel_cstruct/rdkit_data.h"
#include "tests/support/temp_dir.h"

namespace qeltest {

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
