// Runs a fuzz target over files without libFuzzer: the sanitizer builds replay the seed corpus
// and the regression files of every finding through it. Arguments are files or folders (every
// file in a folder, in name order).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz.h"

namespace {

int ReplayOneFile(const std::filesystem::path& File) {
  std::ifstream f(File, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "cannot read %s\n", File.c_str());
    return 1;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // A copy of exactly the input's size, so that ASan sees any read past its end.
  std::vector<uint8_t> input(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.push_back(p);
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no input files\n");
    return 1;
  }
  int failed = 0;
  for (const auto& f : files) failed += ReplayOneFile(f);
  std::printf("%zu inputs replayed\n", files.size());
  return failed == 0 ? 0 : 1;
}
