// A fresh directory under the system's temporary directory, removed with everything in it.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qeltest {

// Creates a directory on construction and deletes its whole tree on destruction, so paths from
// File() are usable only while the object lives.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, perhaps left by an earlier
    // process with the same id, and the next number is tried; other errors throw.
    for (;;) {
      FPath = base / ("qel_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
      if (std::filesystem::create_directory(FPath)) break;
    }
  }
  ~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::string File(const std::string& Name) const { return (FPath / Name).string(); }

 private:
  std::filesystem::path FPath;
};

inline void WriteBytes(const std::string& FileName, const std::string& Bytes) {
  std::ofstream f(FileName, std::ios::binary | std::ios::trunc);
  f.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadBytes(const std::string& FileName) {
  std::ifstream f(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace qeltest
