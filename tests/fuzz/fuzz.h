// What the fuzz targets share: the entry point's declaration, a scratch folder for readers that
// take a file by name, and the check that ends a run with a report.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace qelfuzz {

inline std::string_view AsText(const uint8_t* Data, size_t Size) { return {reinterpret_cast<const char*>(Data), Size}; }

// One folder per process, removed at exit; readers get their input as files in it.
class ScratchDir {
 public:
  static const std::filesystem::path& Path() {
    static ScratchDir dir;
    return dir.FPath;
  }
  static std::string File(const std::string& Name) { return (Path() / Name).string(); }

 private:
  ScratchDir() {
    const auto base = std::filesystem::temp_directory_path();
    for (int k = 0;; ++k) {
      FPath = base / ("qel_fuzz_" + std::to_string(::getpid()) + "_" + std::to_string(k));
      if (std::filesystem::create_directory(FPath)) break;
    }
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  std::filesystem::path FPath;
};

// Writes Bytes to the scratch file Name (replacing it) and returns its full name.
inline std::string PutFile(const std::string& Name, std::string_view Bytes) {
  const std::string fn = ScratchDir::File(Name);
  std::ofstream f(fn, std::ios::binary | std::ios::trunc);
  f.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  return fn;
}

// A broken promise of the library (a round trip that does not hold): abort, so that both the
// fuzzer and the replay report the input.
[[noreturn]] inline void Fail(const char* What) {
  std::fprintf(stderr, "fuzz check failed: %s\n", What);
  std::abort();
}
inline void Check(bool Ok, const char* What) {
  if (!Ok) Fail(What);
}

// Splits the input into the parts a multi-file reader needs, at a separator line the seeds use.
inline constexpr std::string_view kPartSeparator = "\n--qelfuzz-part--\n";

}  // namespace qelfuzz
