// The database files: opened for one operation and closed again. Every failure raises
// EInOutError with the run-time code of the system error (100 for reading beyond the end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel::geodb_internal {

class TDbFile {
 public:
  enum TOpen { opRead, opReadWrite, opCreate };

  // opRead and opReadWrite need an existing file; opCreate creates or empties it.
  TDbFile(const std::string& Name, TOpen Mode);
  ~TDbFile();
  TDbFile(const TDbFile&) = delete;
  TDbFile& operator=(const TDbFile&) = delete;

  // Creates the file empty when it does not exist; true when it did. Any other failure to
  // open it (a file that exists but cannot be read) raises and leaves the file alone.
  static bool EnsureExists(const std::string& Name);

  int64_t Size() const;
  // Exactly Count bytes, or EInOutError 100.
  void ReadAt(int64_t Offset, void* Dest, size_t Count) const;
  // Up to Count bytes; fewer only at the end of the file.
  size_t ReadSome(int64_t Offset, void* Dest, size_t Count) const;
  void WriteAt(int64_t Offset, const void* Src, size_t Count);
  void Truncate(int64_t Size);
  void Close();

 private:
  int FHandle = -1;
};

// Last modification time of an existing file, in local time; false when it cannot be read.
bool FileInfo(const std::string& Name, double& ModifiedLocal, int64_t& Size);

}  // namespace qel::geodb_internal
