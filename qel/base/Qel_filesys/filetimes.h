// File times and sizes. Dates are TDateTime values in UTC (file times are not converted to
// local time). Linux keeps no settable creation time: SetFileDates ignores Created, and
// GetFileDates reports it where the file system records one (0 elsewhere).
#pragma once

#include <cstdint>
#include <string>

#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/datetime.h"
#include "qel/platform/sys/filetimes.h"

namespace qel {

// (ticks - 94353120000000000) / 864000000000, the ticks read as unsigned.
QELFUNDIX_EXPORT TDateTime FileTimeToDateTime(TFileTime FileTime);
// Round(DateTime * 864000000000 + 94353120000000000).
QELFUNDIX_EXPORT TFileTime DateTimeToFileTime(TDateTime DateTime);

// Opens the existing file for writing and sets those times that are not exactly 0: 0, or -1
// when the file cannot be opened (or its times cannot be set).
QELFUNDIX_EXPORT int SetFileDates(const std::string& Name, TDateTime Created, TDateTime Accessed, TDateTime Modified);
// Opens the file the same way (so a read-only file gives -1) and reads its times: 0, or -1
// with all three 0.
QELFUNDIX_EXPORT int GetFileDates(const std::string& Name, TDateTime& Created, TDateTime& Accessed,
                                  TDateTime& Modified);
// Size in bytes of the first file (no directory) matching the name, which may hold the
// wildcards * and ? in its file-name part; -1 when none matches.
QELFUNDIX_EXPORT int64_t GetFileSize(const std::string& Name);

}  // namespace qel
