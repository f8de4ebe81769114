// The feature-matrix file ("#featdef" / "#featvals" sections). A matrix that was read is
// written, read again and written again: both texts are the same.
#include <fstream>
#include <iterator>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/fuzz/fuzz.h"

namespace {

std::string FeatFileText(const std::string& FileName) {
  std::ifstream f(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fn = qelfuzz::PutFile("features.txt", qelfuzz::AsText(Data, Size));
  qel::TFeatureMatrix m;
  if (m.Load(fn) != 0) return 0;
  // A matrix read from a file (even in part) has values the writer can write.
  const std::string first = qelfuzz::ScratchDir::File("features-1.txt");
  const std::string second = qelfuzz::ScratchDir::File("features-2.txt");
  m.Save(first);
  qel::TFeatureMatrix again;
  qelfuzz::Check(again.Load(first) == 0, "a written feature matrix does not read");
  again.Save(second);
  qelfuzz::Check(FeatFileText(first) == FeatFileText(second), "a written feature matrix reads back different");
  return 0;
}
