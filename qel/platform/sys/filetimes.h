// Windows file times on Linux: a TFileTime counts 100-ns ticks since 1601-01-01 UTC. Times are
// read through statx (the creation time only where the file system records one) and written
// through futimens (Linux cannot set a creation time).
#pragma once

#include <cstdint>

#include "qel/platform/qelrtl_export.h"

namespace qel {

struct TFileTime {
  uint32_t dwLowDateTime = 0;
  uint32_t dwHighDateTime = 0;
};

constexpr uint64_t FileTimeTicks(TFileTime T) { return (uint64_t{T.dwHighDateTime} << 32) | T.dwLowDateTime; }
constexpr TFileTime MakeFileTime(uint64_t Ticks) {
  return TFileTime{static_cast<uint32_t>(Ticks), static_cast<uint32_t>(Ticks >> 32)};
}

// Ticks between 1601-01-01 and 1970-01-01.
inline constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;

// A Unix time (seconds and nanoseconds) as file time; times before 1601 give 0.
QELRTL_EXPORT TFileTime UnixToFileTime(int64_t Seconds, int64_t Nanoseconds);
// The reverse, for futimens.
QELRTL_EXPORT void FileTimeToUnix(TFileTime T, int64_t& Seconds, int64_t& Nanoseconds);

struct TFileTimes {
  bool HasCreationTime = false;  // false where the file system keeps none (CreationTime is 0)
  TFileTime CreationTime;
  TFileTime LastAccessTime;
  TFileTime LastWriteTime;
};

// The times of an open file; false (errno set) when they cannot be read.
QELRTL_EXPORT bool GetFileTimesOfHandle(int Fd, TFileTimes& Times);
// Sets the access and modification times of an open file; a null pointer leaves that time.
// False (errno set) on failure.
QELRTL_EXPORT bool SetFileTimesOfHandle(int Fd, const TFileTime* LastAccessTime, const TFileTime* LastWriteTime);

}  // namespace qel
