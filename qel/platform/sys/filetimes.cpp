/*
 * Converts between Unix seconds with nanoseconds and 64-bit counts of 100 ns ticks from 1601, and
 * reads or sets the times of an open descriptor through those conversions.
 */
#include "qel/platform/sys/filetimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace qel {

namespace {

constexpr int64_t kTicksPerSecond = 10000000;

TFileTime FromStatx(const struct statx_timestamp& T) { return UnixToFileTime(T.tv_sec, T.tv_nsec); }

}  // namespace

TFileTime UnixToFileTime(int64_t Seconds, int64_t Nanoseconds) {
  // Seconds from 1601 to the year 60056 fit the 64-bit tick count; clamp the rest.
  constexpr int64_t kEpochSeconds = static_cast<int64_t>(kUnixEpochTicks / kTicksPerSecond);
  // The second taken off leaves room for the fraction, at most 9,999,999 ticks, so the sum below
  // cannot overflow.
  constexpr int64_t kMaxSeconds = static_cast<int64_t>(UINT64_MAX / kTicksPerSecond) - kEpochSeconds - 1;
  if (Seconds < -kEpochSeconds) return TFileTime{};
  if (Seconds > kMaxSeconds) return MakeFileTime(UINT64_MAX);
  if (Nanoseconds < 0 || Nanoseconds >= 1000000000) Nanoseconds = 0;
  return MakeFileTime(static_cast<uint64_t>(Seconds + kEpochSeconds) * kTicksPerSecond +
                      static_cast<uint64_t>(Nanoseconds / 100));
}

void FileTimeToUnix(TFileTime T, int64_t& Seconds, int64_t& Nanoseconds) {
  const uint64_t ticks = FileTimeTicks(T);
  // Whole seconds are split off before the epoch is subtracted, so Nanoseconds is never negative:
  // half a second before 1970 gives -1 and 500,000,000.
  Seconds = static_cast<int64_t>(ticks / kTicksPerSecond) - static_cast<int64_t>(kUnixEpochTicks / kTicksPerSecond);
  Nanoseconds = static_cast<int64_t>(ticks % kTicksPerSecond) * 100;
}

bool GetFileTimesOfHandle(int Fd, TFileTimes& Times) {
  struct statx st {};
  // The empty name with AT_EMPTY_PATH makes statx report on Fd itself.
  if (::statx(Fd, "", AT_EMPTY_PATH, STATX_ATIME | STATX_MTIME | STATX_BTIME, &st) != 0) return false;
  Times = TFileTimes{};
  // Not every file system records a birth time; the returned mask tells whether this one did.
  Times.HasCreationTime = (st.stx_mask & STATX_BTIME) != 0;
  if (Times.HasCreationTime) Times.CreationTime = FromStatx(st.stx_btime);
  Times.LastAccessTime = FromStatx(st.stx_atime);
  Times.LastWriteTime = FromStatx(st.stx_mtime);
  return true;
}

bool SetFileTimesOfHandle(int Fd, const TFileTime* LastAccessTime, const TFileTime* LastWriteTime) {
  struct timespec ts[2];
  // The order is the one futimens expects: access, then modification. A null pointer leaves that
  // time unchanged through UTIME_OMIT.
  const TFileTime* in[2] = {LastAccessTime, LastWriteTime};
  for (int i = 0; i < 2; ++i) {
    if (in[i] == nullptr) {
      ts[i].tv_sec = 0;
      ts[i].tv_nsec = UTIME_OMIT;
    } else {
      int64_t s = 0, ns = 0;
      FileTimeToUnix(*in[i], s, ns);
      ts[i].tv_sec = static_cast<time_t>(s);
      ts[i].tv_nsec = static_cast<long>(ns);
    }
  }
  return ::futimens(Fd, ts) == 0;
}

}  // namespace qel
