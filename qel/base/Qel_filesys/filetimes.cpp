/*
 * Converts between file time ticks and day-based dates, and reads or sets the times and reads the
 * size of files. The times go through a handle opened for writing, even when they are only read. A
 * date of exactly 0 stands for "not given" when setting and "not known" when reading.
 */
#include "qel/base/Qel_filesys/filetimes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "qel/base/Qel_filesys/internal/fsutil.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

using namespace filesys_internal;

namespace {

// 86400 seconds of 10000000 ticks each, so a tick is 100 nanoseconds.
constexpr double kTicksPerDay = 864000000000.0;
// 109205 days of kTicksPerDay; this tick count converts to date 0, and one day more to 1.0.
constexpr double kTicksTo1899 = 94353120000000000.0;

// For writing, as the times are set through the handle; a fifo must not block the call.
int OpenForTimes(const std::string& Name) { return ::open(Name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }

}  // namespace

TDateTime FileTimeToDateTime(TFileTime FileTime) {
  // Tick counts between 2^56 and 2^57, where present dates lie, are 16 apart in a double, so a
  // round trip can be off by a few ticks.
  return (static_cast<double>(FileTimeTicks(FileTime)) - kTicksTo1899) / kTicksPerDay;
}

TFileTime DateTimeToFileTime(TDateTime DateTime) {
  return MakeFileTime(static_cast<uint64_t>(Round(DateTime * kTicksPerDay + kTicksTo1899)));
}

int SetFileDates(const std::string& Name, TDateTime Created, TDateTime Accessed, TDateTime Modified) {
  (void)Created;  // Linux cannot set a creation time.
  TFd fd(OpenForTimes(Name));
  if (!fd.Valid()) return -1;
  const TFileTime a = DateTimeToFileTime(Accessed), m = DateTimeToFileTime(Modified);
  // Checked after the open, so a file that cannot be opened gives -1 even when there is nothing to
  // set.
  if (Accessed == 0 && Modified == 0) return 0;
  return SetFileTimesOfHandle(fd.Get(), Accessed != 0 ? &a : nullptr, Modified != 0 ? &m : nullptr) ? 0 : -1;
}

int GetFileDates(const std::string& Name, TDateTime& Created, TDateTime& Accessed, TDateTime& Modified) {
  Created = Accessed = Modified = 0;
  TFd fd(OpenForTimes(Name));
  TFileTimes t;
  if (!fd.Valid() || !GetFileTimesOfHandle(fd.Get(), t)) return -1;
  if (t.HasCreationTime) Created = FileTimeToDateTime(t.CreationTime);
  Accessed = FileTimeToDateTime(t.LastAccessTime);
  Modified = FileTimeToDateTime(t.LastWriteTime);
  return 0;
}

int64_t GetFileSize(const std::string& Name) {
  std::string dir, mask;
  SplitMask(ExpandPath(Name), dir, mask);
  if (mask.empty()) return -1;
  TFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!d.Valid()) return -1;
  std::vector<TDirEntry> entries;
  if (mask.find_first_of("*?") == std::string::npos) {
    // Without wildcards the name is its own only candidate and the directory need not be listed.
    entries.push_back(TDirEntry{mask});
  } else if (!ListDirectory(d.Get(), entries)) {
    return -1;
  }
  for (const auto& e : entries) {
    struct stat st {};
    // Flag 0 follows links, so a link counts with its target's size, and a dangling one is passed
    // over. The listing is sorted, so the lowest matching name in byte order wins.
    if (!MatchesMask(e.Name, mask) || ::fstatat(d.Get(), e.Name.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode)) continue;
    return static_cast<int64_t>(st.st_size);
  }
  return -1;
}

}  // namespace qel
